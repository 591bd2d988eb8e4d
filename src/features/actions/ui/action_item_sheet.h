#pragma once

#include "core/widgets/app_glyph.h"
#include "features/actions/action_assignee.h"
#include "features/actions/action_item_draft.h"
#include "features/actions/actions_routes.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorvel {

class AppSegmentedTabs;
class Clock;
class KitText;
class ProviderScope;

// The form of one action item inside its sheet: details, assignee, dates, reminder, status, notes and
// who can see it. It hands back a draft when saved and changes nothing on the server itself.
class ActionItemSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxContentWidth = 560;
    static constexpr double kMaxHeightShare = 0.92;
    static constexpr int kDaysUntilDefaultDue = 7;
    // The reminder choices besides none, in days before the due date.
    static const QList<int>& reminderChoices();

    using DirectoryLoader = std::function<QCoro::Task<QList<ActionAssignee>>()>;

    ActionItemSheet(const ActionItemDialogOptions& options, Clock& clock, DirectoryLoader directory,
                    QWidget* parent = nullptr);

    QString title() const;
    QString assigneeText() const;
    // The dates as the tiles show them ("5 Mar 2026").
    QString dueDateText() const;
    QString asOfText() const;
    QDateTime dueDate() const { return _due; }
    QDateTime asOf() const { return _asOf; }
    std::optional<int> reminderDays() const;
    QString status() const;
    bool sharedWithAll() const { return _shared; }
    bool showsRequired() const;

    QPlainTextEdit* detailsField() const { return _details; }
    QPlainTextEdit* notesField() const { return _notes; }
    QAbstractButton* assigneeTile() const { return _assigneeTile; }
    QAbstractButton* dueTile() const { return _dueTile; }
    QAbstractButton* asOfTile() const { return _asOfTile; }
    QComboBox* reminderBox() const { return _reminder; }
    QComboBox* statusBox() const { return _statusBox; }
    AppSegmentedTabs* accessChoice() const { return _access; }
    QPushButton* saveButton() const { return _save; }
    QPushButton* dismissButton() const { return _dismiss; }
    // The draft the sheet was saved with; none until then.
    const std::optional<ActionItemDraft>& result() const { return _result; }

    // What the date picker does with a picked day: the day at noon local time, so that the day stays
    // the same in UTC from UTC-11 to UTC+12.
    void setDueDay(QDate day);
    void setAsOfDay(QDate day);
    void setAssignee(const ActionAssignee& user);
    // Saves when the details are not blank; otherwise shows "Required".
    void save();

    // The first and last day the date picker offers for a time in the current year.
    static QDate firstPickableDay(QDate today);
    static QDate lastPickableDay(QDate today);

Q_SIGNALS:
    void finished();

private:
    QWidget* _header(const QString& title);
    QWidget* _form(const ActionItemDialogOptions& options);
    QWidget* _footer(bool readOnly, bool isEdit);
    QAbstractButton* _dateTile(const QString& objectName, AppGlyph icon, KitText** text);
    void _showDates();
    void _showAssignee();
    void _showAccess();
    void _detailsEdited();
    QCoro::Task<> _pickDate(bool due);
    QCoro::Task<> _pickAssignee();

    Clock& _clock;
    DirectoryLoader _directory;
    bool _readOnly;
    QString _initialStatus; // as it came: kept when the user leaves the status alone
    QString _assigneeName;
    QString _assigneeEmail;
    QDateTime _due;
    QDateTime _asOf;
    bool _shared = false;
    bool _submitted = false;
    std::optional<ActionItemDraft> _result;

    KitText* _title = nullptr;
    QPlainTextEdit* _details = nullptr;
    KitText* _required = nullptr;
    QAbstractButton* _assigneeTile = nullptr;
    KitText* _assigneeLabel = nullptr;
    QAbstractButton* _dueTile = nullptr;
    KitText* _dueText = nullptr;
    QAbstractButton* _asOfTile = nullptr;
    KitText* _asOfText = nullptr;
    QComboBox* _reminder = nullptr;
    QComboBox* _statusBox = nullptr;
    QPlainTextEdit* _notes = nullptr;
    AppSegmentedTabs* _access = nullptr;
    KitText* _accessNote = nullptr;
    QPushButton* _save = nullptr;
    QPushButton* _dismiss = nullptr;
};

// Opens the action item sheet over the window of `context` and gives the saved draft, or none when it
// was closed without saving. The assignee picker reads the directory through the actions repository.
QCoro::Task<std::optional<ActionItemDraft>> showActionItemDialog(QWidget* context, ProviderScope& scope,
                                                                 ActionItemDialogOptions options = {});

} // namespace quorvel
