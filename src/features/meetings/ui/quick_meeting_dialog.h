#pragma once

#include "features/meetings/quick_meeting_plan.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

class Clock;
class KitText;
class ProviderScope;
class TapCard;

// "Start a quick meeting": a title, a company workspace when the user works in two companies or more,
// and the span from this minute for 30 minutes, which From and To change. Start hands back what was
// chosen; Cancel, Escape and a tap outside close it without a result.
class QuickMeetingDialog : public QDialog {
    Q_OBJECT
public:
    QuickMeetingDialog(ProviderScope& scope, const Clock& clock, QWidget* parent = nullptr);

    // Set once Start was pressed.
    const std::optional<quick_meeting::QuickMeetingResult>& chosen() const { return _result; }

    const quick_meeting::Span& span() const { return _span; }
    void setFrom(const QDateTime& from);
    void setTo(const QDateTime& to);
    // The date picker and then the time picker for From or To; cancelling either changes nothing.
    QCoro::Task<> pickFrom();
    QCoro::Task<> pickTo();

    QLineEdit* titleField() const { return _title; }
    // Null while the company section is hidden.
    QComboBox* companyList() const;
    QComboBox* workspaceList() const;
    QPushButton* startButton() const { return _start; }
    QString fromText() const;
    QString toText() const;
    QString durationText() const;
    bool showsCompanySection() const;
    std::optional<QString> chosenCompany() const { return _company; }
    std::optional<QString> chosenWorkspace() const { return _workspace; }
    void chooseCompany(const QString& companyId);
    void chooseWorkspace(const QString& workspaceId);

    // "EEE d MMM • h:mm a" in the interface language.
    static QString formatRowTime(const QDateTime& time);

private:
    QCoro::Task<std::optional<QDateTime>> _pick(QDateTime current);
    void _companiesChanged();
    void _buildCompanySection();
    void _showTimes();
    void _updateStart();
    void _accept();

    ProviderScope& _scope;
    const Clock& _clock;
    quick_meeting::Span _span;
    QList<quick_meeting::CompanyChoice> _choices;
    std::optional<QString> _company;
    std::optional<QString> _workspace;
    bool _preselected = false;
    bool _watching = false;
    std::optional<quick_meeting::QuickMeetingResult> _result;

    QLineEdit* _title;
    QVBoxLayout* _companyHolder;
    QPointer<QWidget> _companySection;
    QPointer<QComboBox> _companyList;
    QPointer<QComboBox> _workspaceList;
    QPointer<QWidget> _workspaceBlock;
    TapCard* _fromRow;
    TapCard* _toRow;
    KitText* _fromValue;
    KitText* _toValue;
    KitText* _duration;
    QPushButton* _start;
};

} // namespace quorvel
