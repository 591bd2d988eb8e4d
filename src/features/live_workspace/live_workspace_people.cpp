// The people of the live workspace: the roster's rows and audio state, the board identities behind its
// subtitles, the invited list, the user's hand and the reactions sent to the room.

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/util/async.h"
#include "features/live/live_repository.h"
#include "features/live_workspace/live_workspace_controller.h"
#include "features/live_workspace/live_workspace_service.h"
#include "features/media/audio_meeting_service.h"
#include "features/media/live_media_controller.h"
#include "features/meetings/meetings_providers.h"
#include "features/meetings/meetings_repository.h"
#include "features/profile/board_repository.h"
#include "features/profile/profile_providers.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The common form for comparing people across the roster, the invited list and the board
// identities. Keys made any other way would miss entries in the hashes and sets built with it.
QString livePeopleEmailKey(const QString& email)
{
    return email.trimmed().toLower();
}

} // namespace

QList<LiveParticipant> LiveWorkspaceController::joinedPeople() const
{
    if (!_s.snapshot)
        return {};
    return dedupPeople(_s.snapshot->participants, _s.snapshot->participantSessionId);
}

// Invited people who are not in the room, matched by normalised email. With A, B and C invited and
// B joined, the result is A and C in their invited order. Entries without an email are left out on
// both sides, since they cannot be matched.
QList<ParticipantMin> LiveWorkspaceController::pendingInvited() const
{
    QSet<QString> joined;
    for (const LiveParticipant& p : joinedPeople()) {
        const QString email = livePeopleEmailKey(p.email);
        if (!email.isEmpty())
            joined.insert(email);
    }
    QList<ParticipantMin> pending;
    for (const ParticipantMin& invited : _s.invited) {
        const QString email = livePeopleEmailKey(invited.email);
        if (!email.isEmpty() && !joined.contains(email))
            pending.append(invited);
    }
    return pending;
}

// Gives none when this user has not joined the mesh, or when no peer matches the row. Otherwise
// muted outranks speaking: a peer flagged as both shows as muted.
LiveWorkspaceController::AudioIndicator
LiveWorkspaceController::audioIndicatorFor(const LiveParticipant& entry) const
{
    const AudioMeetingService* audio = _s.audio;
    if (!audio || !audio->joined())
        return AudioIndicator::none;
    const auto of = [](bool muted, bool speaking) {
        return muted ? AudioIndicator::muted : speaking ? AudioIndicator::speaking : AudioIndicator::idle;
    };
    // The user's own row is recognised by session id and read from the local service, not the peer
    // list. Going by session rather than email keeps it apart from a row where the same person has
    // joined from another device.
    if (!entry.sessionId.isEmpty() && _s.snapshot && entry.sessionId == _s.snapshot->participantSessionId)
        return of(audio->isMuted(), audio->speaking());
    const QString email = entry.email.toLower();
    if (email.isEmpty())
        return AudioIndicator::none;
    for (const AudioPeer& peer : audio->peers()) {
        if (peer.email.toLower() == email)
            return of(peer.isMuted, peer.speaking);
    }
    return AudioIndicator::none;
}

// An identity that was found but carries no board role is treated like a missing one, so callers
// need not test hasBoardRole themselves.
std::optional<UserBoardIdentity> LiveWorkspaceController::boardIdentityOf(const LiveParticipant& entry) const
{
    const auto found = _s.boardIdentities.constFind(livePeopleEmailKey(entry.email));
    if (found == _s.boardIdentities.constEnd() || !found->hasBoardRole)
        return std::nullopt;
    return *found;
}

QString LiveWorkspaceController::guestInviteSessionDay() const
{
    // The day the media controller holds takes precedence; the snapshot's day is used when there
    // is no controller or its day is empty.
    if (const LiveMediaController* media = _s.media; media && !media->sessionDayId().isEmpty())
        return media->sessionDayId();
    return _s.snapshot ? _s.snapshot->sessionDayId : QString();
}

void LiveWorkspaceController::maybeRefreshBoardIdentities(const LiveSnapshot& snap)
{
    QStringList emails;
    for (const LiveParticipant& p : snap.participants) {
        const QString email = livePeopleEmailKey(p.email);
        if (!email.isEmpty() && !emails.contains(email))
            emails.append(email);
    }
    // Sorting makes the key independent of roster order: participants arriving as B, A and later
    // as A, B give the same key, and no second lookup is made.
    emails.sort();
    const QString key = emails.join(u',');
    if (key == _s.boardIdentitiesKey)
        return;
    // The key is stored before the lookup starts, so snapshots that arrive while it runs do not
    // start it again. It also stays after a failure: the old identities are kept and the next
    // lookup waits for the set of emails to change.
    _s.boardIdentitiesKey = key;
    if (emails.isEmpty()) {
        if (!_s.boardIdentities.isEmpty() && _alive()) {
            _s.boardIdentities.clear();
            _rebuild();
        }
        return;
    }
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
    // the coroutine's frame, whereas captures would live in the temporary lambda and be gone once
    // the coroutine resumes after its first suspension.
    spawn([](QPointer<LiveWorkspaceController> self, std::shared_ptr<BoardRepository> board,
             QStringList asked) -> QCoro::Task<> {
        QHash<QString, UserBoardIdentity> found;
        try {
            found = co_await board->identities(asked);
        } catch (...) {
            co_return;
        }
        if (!self || !self->_alive())
            co_return;
        self->_s.boardIdentities = found;
        self->_rebuild();
    }(this, _scope.read(boardRepositoryProvider), emails));
}

QCoro::Task<> LiveWorkspaceController::toggleHand()
{
    if (!_s.snapshot || _s.snapshot->participantSessionId.isEmpty()) {
        toast(L10n::t(u"Join the meeting to raise your hand."_s));
        co_return;
    }
    const bool raised = !_s.handRaised;
    // The new hand state is shown before the server answers and is put back below if the call
    // fails. Raising from false shows true at once; an exception returns it to false with a toast.
    _s.handRaised = raised;
    _rebuild();
    QPointer<LiveWorkspaceController> self(this);
    const std::shared_ptr<LiveRepository> repository = _repository;
    const QString meetingId = _args.meetingId;
    const QString session = _s.snapshot->participantSessionId;
    bool failed = false;
    // _handRequests counts the calls in flight, and _handEpoch moves at both the start and the end
    // of a call. Code that notes the epoch before a wait can therefore tell that a hand change
    // began or finished meanwhile.
    ++_handEpoch;
    ++_handRequests;
    try {
        co_await repository->raiseHand(meetingId, session, raised);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    // The counters are settled before the outcome is looked at, so success, failure and a closed
    // workspace all leave _handRequests balanced.
    --_handRequests;
    ++_handEpoch;
    if (!failed || !_alive())
        co_return;
    _s.handRaised = !raised;
    _rebuild();
    toast(L10n::t(u"Could not update your hand."_s));
}

// The emoji and the name are each sent under two keys. The name is taken from the roster row with
// the user's own session and stays empty if there is no session or no such row.
QJsonObject LiveWorkspaceController::reactionPayload(const QString& emoji) const
{
    const QString session = _s.snapshot ? _s.snapshot->participantSessionId : QString();
    QString name;
    if (!session.isEmpty()) {
        for (const LiveParticipant& p : _s.snapshot->participants) {
            if (p.sessionId == session) {
                name = p.name;
                break;
            }
        }
    }
    return QJsonObject{{u"emoji"_s, emoji},
                       {u"reaction"_s, emoji},
                       {u"participantSessionId"_s, session},
                       {u"displayName"_s, name},
                       {u"participantName"_s, name}};
}

QCoro::Task<> LiveWorkspaceController::sendReaction(QString emoji)
{
    QPointer<LiveWorkspaceController> self(this);
    QPointer<LiveWorkspaceService> hub = _s.hub;
    // Stays false when there is no hub, so a missing connection and a failed broadcast end in the
    // same message to the user.
    bool sent = false;
    if (hub) {
        const QJsonObject payload = reactionPayload(emoji);
        const QString meetingId = _args.meetingId;
        sent = co_await hub->broadcastRoomEvent(meetingId, payload);
    }
    if (!self || !_alive())
        co_return;
    if (sent)
        toast(emoji + u' ' + L10n::t(u"sent"_s), kReactionSentDuration);
    else
        toast(L10n::t(u"Reactions need a live connection."_s), kReactionSentDuration);
}

QCoro::Task<> LiveWorkspaceController::inviteParticipant(QString email, QString name)
{
    email = email.trimmed();
    name = name.trimmed();
    if (email.isEmpty() || !_alive())
        co_return;
    QPointer<LiveWorkspaceController> self(this);
    const std::shared_ptr<MeetingsRepository> meetings = _scope.read(meetingsRepositoryProvider);
    const QString meetingId = _args.meetingId;
    // The exception is kept rather than handled in the catch block, so one liveness check covers
    // both outcomes before the controller is touched.
    std::exception_ptr failure;
    try {
        co_await meetings->addParticipant(meetingId, email, name);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !_alive())
        co_return;
    if (failure) {
        toast(L10n::f(u"Could not invite: {0}"_s, {userErrorMessage(failure)}));
        co_return;
    }
    const QString key = livePeopleEmailKey(email);
    const bool known = std::any_of(_s.invited.cbegin(), _s.invited.cend(), [&key](const ParticipantMin& p) {
        return livePeopleEmailKey(p.email) == key;
    });
    // The person is added locally so the list shows them at once, unless the email is already
    // there in any letter case. The refresh started next replaces the whole list with the
    // server's; if it fails, the local row remains.
    if (!known) {
        _s.invited.append(ParticipantMin{name, email, u"Member"_s});
        _rebuild();
    }
    spawn(refreshInvited());
    toast(L10n::f(u"Invited {0}"_s, {name.isEmpty() ? email : name}));
}

QCoro::Task<> LiveWorkspaceController::refreshInvited()
{
    if (_disposed)
        co_return;
    QPointer<LiveWorkspaceController> self(this);
    const std::shared_ptr<MeetingsRepository> meetings = _scope.read(meetingsRepositoryProvider);
    const QString meetingId = _args.meetingId;
    QList<ParticipantMin> invited;
    try {
        invited = co_await meetings->participantsMin(meetingId);
    } catch (...) {
        co_return;
    }
    if (!self || !_alive())
        co_return;
    _s.invited = invited;
    _rebuild();
}

} // namespace quorvel
