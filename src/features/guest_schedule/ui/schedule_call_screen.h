#pragma once

#include "features/guest/scheduled_call.h"
#include "features/guest/scheduled_invitee.h"
#include "features/guest_schedule/ui/schedule_rules.h"
#include "features/messaging/chat_records.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QWidget>
#include <memory>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class AppChoiceChip;
class AppSectionLabel;
class BusyButtonFace;
class Clock;
class KitErrorPanel;
class KitText;
class PersonSearch;
class ProgressSpinner;
class ProviderScope;
class TapCard;
class ToggleSwitch;

// The form on which the member schedules a guest call for later (title, start, duration, the
// computer's time zone, agenda, lobby, members and outside guests to invite), or changes the time and
// details of a call already scheduled (`existing`; its invitees are managed on the call's page).
class ScheduleCallScreen : public QWidget {
    Q_OBJECT
public:
    // What the form closed with: the call stored by a new schedule, or true for saved changes.
    struct Outcome {
        std::optional<ScheduledCall> scheduled;
        bool saved = false;
    };

    ScheduleCallScreen(ProviderScope& scope, std::optional<ScheduledCall> existing = std::nullopt,
                       QWidget* parent = nullptr);
    ~ScheduleCallScreen() override;

    // Pushes the form for a new call and gives the call it stored, or none when left.
    static QCoro::Task<std::optional<ScheduledCall>> scheduleNew(ProviderScope& scope, QWidget* context);
    // Pushes the form for `call` and gives whether its changes were saved.
    static QCoro::Task<bool> edit(ProviderScope& scope, QWidget* context, ScheduledCall call);

    bool isEdit() const { return _existing.has_value(); }
    std::shared_ptr<Outcome> outcome() const { return _outcome; }
    std::optional<QDateTime> chosenStart() const { return _start; }
    int durationMinutes() const { return _duration; }
    bool lobbyEnabled() const { return _lobby; }
    QString timeZoneId() const { return _timeZone; }
    QString error() const { return _error; }
    bool isSaving() const { return _saving; }
    const QList<ChatContact>& searchResults() const;
    QStringList selectedKeys() const;
    QList<schedule_rules::FormGuest> guests() const { return _guests; }

    QCoro::Task<> pickDateTime();
    void setDuration(int minutes);
    void toggleInternal(const ChatContact& person);
    void addExternalEmail();
    void setGuestLanguage(const QString& email, const QString& lang);
    void removeGuest(const QString& email);
    QList<ScheduledInvitee> buildInvitees() const;
    QCoro::Task<> submit();

private:
    QCoro::Task<> _resolveTz();
    void _fillFromExisting();
    void _setError(const QString& error);
    void _showWhen();
    void _showDurations();
    void _showResults();
    void _showChips();
    void _showInviteeCount();
    void _showSaving();
    QWidget* _resultRow(const ChatContact& person);
    QWidget* _personChip(const QString& key, const ChatContact& person);
    QWidget* _guestChip(const schedule_rules::FormGuest& guest);

    ProviderScope& _scope;
    Clock& _clock;
    std::optional<ScheduledCall> _existing;
    std::shared_ptr<Outcome> _outcome = std::make_shared<Outcome>();

    std::optional<QDateTime> _start;
    int _duration = 30;
    bool _lobby = true;
    QString _timeZone = QStringLiteral("UTC");
    QList<QPair<QString, ChatContact>> _selected;
    QList<schedule_rules::FormGuest> _guests;
    bool _saving = false;
    QString _error;

    PersonSearch* _search = nullptr;
    QLineEdit* _title;
    QPlainTextEdit* _agenda;
    QLineEdit* _searchField = nullptr;
    ProgressSpinner* _searching = nullptr;
    QScrollArea* _resultsBox = nullptr;
    QVBoxLayout* _results = nullptr;
    QLineEdit* _email = nullptr;
    QWidget* _chips = nullptr;
    TapCard* _whenRow;
    KitText* _whenText;
    QList<AppChoiceChip*> _durationChips;
    KitText* _zoneText;
    AppSectionLabel* _inviteesLabel;
    ToggleSwitch* _lobbySwitch;
    KitErrorPanel* _errorBox;
    QPushButton* _submit;
    BusyButtonFace* _submitFace;
};

} // namespace quorvel
