#pragma once

#include "features/meetings/delegate_candidate.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

class Clock;
class KitText;
class MeetingsRepository;

// What the delegate dialog gives back: the delegate's e-mail (trimmed, not empty), the note (trimmed,
// may be empty) and the day the delegation ends on its own, if any.
struct DelegateResult {
    QString email;
    QString note;
    std::optional<QDateTime> expiresOn;
};

// "Delegate attendance": the member to hand the meeting's attendance to (chosen from the members the
// server offers, or typed), an optional note and an optional day on which the delegation ends.
class DelegateDialog : public QDialog {
    Q_OBJECT
public:
    // The days the expiry may fall on, and the one the picker opens on.
    struct ExpiryRange {
        QDate first;
        QDate last;
        QDate initial;
    };
    static constexpr int kExpiryDays = 365;
    static ExpiryRange expiryRange(QDate today, std::optional<QDateTime> current);

    DelegateDialog(std::shared_ptr<MeetingsRepository> repository, QString meetingId, Clock& clock,
                   QWidget* parent = nullptr);

    bool isLoading() const { return _loading; }
    const QList<DelegateCandidate>& candidates() const { return _candidates; }
    // Null while loading and without candidates.
    QComboBox* candidateBox() const { return _candidateBox; }
    QLineEdit* emailField() const { return _email; }
    QPlainTextEdit* noteField() const { return _note; }
    const std::optional<QDateTime>& expiry() const { return _expiry; }
    // A picked day becomes the expiry: the start of that day, local time.
    void setExpiryDay(std::optional<QDate> day);
    QPushButton* expiryButton() const { return _expiryButton; }
    QPushButton* clearExpiryButton() const { return _clearExpiry; }
    QString expiryText() const;
    QPushButton* delegateButton() const { return _delegate; }
    QPushButton* cancelButton() const { return _cancel; }
    // Set once "Delegate" closed the dialog.
    const std::optional<DelegateResult>& delegateResult() const { return _result; }

    // Opens the dialog over the window of `context` and gives its result, or none when cancelled.
    static QCoro::Task<std::optional<DelegateResult>> ask(QWidget* context, DelegateDialog* dialog);

Q_SIGNALS:
    // The candidate list arrived (or failed) and the dialog shows it.
    void loaded();

private:
    QCoro::Task<> _load(std::shared_ptr<MeetingsRepository> repository, QString meetingId);
    void _showCandidates();
    void _showExpiry();
    QCoro::Task<> _pickExpiry();
    void _submit();

    Clock& _clock;
    bool _loading = true;
    QList<DelegateCandidate> _candidates;
    std::optional<QDateTime> _expiry;
    std::optional<DelegateResult> _result;

    QVBoxLayout* _candidateArea;
    QComboBox* _candidateBox = nullptr;
    QLineEdit* _email;
    QPlainTextEdit* _note;
    KitText* _expiryLabel;
    QPushButton* _expiryButton;
    QPushButton* _clearExpiry;
    QPushButton* _delegate;
    QPushButton* _cancel;
};

} // namespace quorvel
