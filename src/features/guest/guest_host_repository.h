#pragma once

#include "core/errors/or_fallback.h"
#include "features/guest/call_invite.h"
#include "features/guest/create_invite_result.h"
#include "features/guest/host_call.h"
#include "features/guest/pending_guest.h"
#include "features/guest/scheduled_call.h"
#include "features/guest/scheduled_call_details.h"
#include "features/guest/scheduled_invitee.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <memory>
#include <optional>

namespace quorvel {

class HttpClient;

// The signed-in member's client for the calls they host with people who have no account: host
// sessions, invitations, the lobby, and calls planned ahead with their invitees. No operation throws:
// each failure gives the empty result it names. `arabic` chooses the language of the mails the server
// sends.
class GuestHostRepository {
public:
    // reportSilently: where the operations whose failures are worth a report (starting a scheduled
    // call, a lobby decision, a call's details) hand their errors.
    explicit GuestHostRepository(std::shared_ptr<HttpClient> http, FailureReport reportSilently = {});

    // --- host sessions: none when the server gives no session ---------------------------------------
    QCoro::Task<std::optional<HostSession>> startHostSession(std::optional<QString> title);
    QCoro::Task<std::optional<HostSession>> startScheduled(QString inviteId);
    // The member's host session of the call with this link code; none for a blank code (nothing is
    // asked), a call the member does not host, or any failure.
    QCoro::Task<std::optional<HostSession>> resumeByCode(QString code);

    // --- invitations and the lobby -------------------------------------------------------------------
    // targetKind "call" with a direct call's id, or "demo" with a live meeting's id and session day.
    QCoro::Task<CreateInviteResult> createInvite(QString targetKind, QString targetId, QString title,
                                                 std::optional<QString> sessionDayId = std::nullopt);
    QCoro::Task<QList<PendingGuest>> listGuests(QString inviteId);
    // The guest's status after the decision ("" when the server names none).
    QCoro::Task<std::optional<QString>> decide(QString inviteId, QString ticketId, bool admit);
    QCoro::Task<bool> removeGuest(QString inviteId, QString ticketId);
    QCoro::Task<bool> muteParticipant(QString inviteId, QString identity);
    QCoro::Task<bool> emailInvite(QString inviteId, QString email, bool arabic);

    // --- calls planned ahead -------------------------------------------------------------------------
    QCoro::Task<std::optional<ScheduledCall>> scheduleCall(QString title, QDateTime start,
                                                           int durationMinutes, QString timeZoneId,
                                                           bool lobbyEnabled, bool arabic, QString agenda,
                                                           QList<ScheduledInvitee> invitees);
    QCoro::Task<bool> reschedule(QString inviteId, QString title, QDateTime start, int durationMinutes,
                                 QString timeZoneId, bool lobbyEnabled, bool arabic, QString agenda);
    QCoro::Task<QList<ScheduledCall>> listScheduled(bool includePast);
    QCoro::Task<std::optional<ScheduledCallDetails>> scheduledDetails(QString inviteId);
    // No invitees: true, and nothing is sent.
    QCoro::Task<bool> addRecipients(QString inviteId, QList<ScheduledInvitee> invitees, bool arabic);
    QCoro::Task<bool> removeRecipient(QString inviteId, QString recipientId);
    QCoro::Task<bool> resendScheduled(QString inviteId, bool arabic);
    // Cancels a scheduled call.
    QCoro::Task<bool> revoke(QString inviteId);
    // Ends a hosted or scheduled call.
    QCoro::Task<bool> endScheduled(QString inviteId);

    // --- the call history ----------------------------------------------------------------------------
    QCoro::Task<QList<HostCall>> listMyCalls();

    // The sentence a refused invitation shows for an answer's status (0: no answer) and body.
    static QString _reason(int status, const QJsonValue& body);

private:
    QCoro::Task<std::optional<HostSession>> _hostSession(QString path, std::optional<QByteArray> body,
                                                         FailureReport report);
    // A write whose only result is whether the server answered 200.
    QCoro::Task<bool> _post(QString path, std::optional<QByteArray> body = std::nullopt);

    std::shared_ptr<HttpClient> _http;
    FailureReport _reportSilently;
};

} // namespace quorvel
