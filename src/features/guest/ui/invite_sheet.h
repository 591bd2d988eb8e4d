#pragma once

#include "features/guest/call_invite.h"
#include "features/guest/pending_guest.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class QVBoxLayout;

namespace quorvel {

class Clock;
class ClockTimer;
class GuestHostRepository;
class ProviderScope;

// Which call an invitation sheet is for, and the invitation to show instead of creating one.
struct InviteSheetOptions {
    std::optional<CallInvite> existing{};
    QString targetKind = QStringLiteral("call");
    QString targetId{};
    std::optional<QString> sessionDayId{};
};

// Opens the invitation sheet for a call with outside guests over `context`; completes when it closes.
QCoro::Task<> showInviteSheet(ProviderScope& scope, QWidget* context, std::optional<QString> title,
                              InviteSheetOptions options = {});

// The content of the invitation sheet: it creates the invitation (or shows the one it is given), offers
// its PIN and link to copy, share, put in a calendar or e-mail, and, for an invitation with a lobby,
// lists the waiting and admitted guests with Admit, Deny and Remove, asking the server every 3 seconds
// while it is open.
class InviteSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kLobbyPoll{3000};
    // The calendar entry of a call starts at the press and lasts this long.
    static constexpr std::chrono::seconds kCalendarSpan{1800};
    static constexpr double kStartShare = 0.72;
    static constexpr double kMinShare = 0.40;
    static constexpr double kMaxShare = 0.95;

    InviteSheet(std::shared_ptr<GuestHostRepository> repository, Clock& clock, std::optional<QString> title,
                InviteSheetOptions options, QWidget* parent = nullptr);

    const std::optional<CallInvite>& invite() const { return _invite; }
    bool creating() const { return _creating; }
    bool failed() const { return _failed; }
    const QList<PendingGuest>& guests() const { return _guests; }
    bool inFlight(const QString& ticketId) const { return _inFlight.contains(ticketId); }

    // The invitation's text as it is shared: who invites, the link, and the PIN.
    static QString shareText(const CallInvite& invite);
    // Where the calendar file of an invitation is written: the private temporary folder, named after
    // the link code with the characters a file name may not hold replaced by "_".
    static QString calendarFilePath(const QString& linkCode);

    // The sheet's actions, as its buttons run them.
    QCoro::Task<> create();
    void copyPin();
    void copyLink();
    QCoro::Task<> share();
    QCoro::Task<> emailInvite();
    QCoro::Task<> addToGoogle();
    QCoro::Task<> addToOutlook();
    QCoro::Task<> decide(PendingGuest guest, bool admit);
    QCoro::Task<> remove(PendingGuest guest);

private:
    void _render();
    void _renderLobby();
    QWidget* _contentView();
    QWidget* _failedView();
    void _startLobbyPoll(const QString& inviteId);
    QCoro::Task<> _pull(QString inviteId);
    // The calendar entry's start and end, taken anew at each press: now and half an hour later.
    std::pair<QDateTime, QDateTime> _window() const;
    // The calendar entry's title: the invitation's, else "Quorvel call".
    QString _calendarTitle() const;
    // The guest's row, once its request has ended: kept with a message when the server did not agree.
    void _settle(const QString& ticketId, bool done);

    std::shared_ptr<GuestHostRepository> _repository;
    Clock& _clock;
    std::optional<QString> _title;
    InviteSheetOptions _options;

    std::optional<CallInvite> _invite;
    bool _creating = true;
    bool _failed = false;
    std::optional<QString> _failureText;
    QList<PendingGuest> _guests;
    QSet<QString> _inFlight;
    ClockTimer* _pollTimer = nullptr;

    QVBoxLayout* _column;
    QWidget* _view = nullptr;
    QWidget* _lobby = nullptr;
};

} // namespace quorvel
