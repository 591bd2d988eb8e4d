/*
 * Plays the server side of live meetings for tests: it holds meetings in memory, answers the HTTP
 * routes that join, read and change them, and tells connected clients what changed. A POST
 * registered through _write passes shared checks on the meeting, the caller and an earlier join,
 * reaches one handler that edits the meeting, and may then be announced to the meeting's hub
 * group. Snapshots are built afresh from the same meeting object for whoever asks. A join has to
 * come before the writes, since it fills the joined set on which both the checks and the session
 * ids rest.
 */
#include "org_server/fake_live_meetings.h"

#include "org_server/fake_laser_hub.h"
#include "org_server/hub_server.h"

#include <QDateTime>
#include <QJsonDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel::testing {

namespace {

// Prefix of the newer addresses. The {id} segment reaches a handler in r.params, where _meetingOf
// looks first.
const QString kWorkspace = u"/api/live-workspace/{id}"_s;
// What a snapshot gives as the document id while nothing is presented, instead of an empty string.
const QString kNoDocument = u"00000000-0000-0000-0000-000000000000"_s;

TestResponse liveMessage(int status, const QString& message)
{
    return TestResponse::json(QJsonObject{{u"message"_s, message}}, status);
}

TestResponse done()
{
    return TestResponse::json(QJsonObject{{u"success"_s, true}});
}

// A body that is not a JSON object reads as an empty one, so handlers see absent fields and their
// defaults.
QJsonObject bodyOf(const RecordedRequest& r)
{
    return r.json().toObject();
}

// A refusal as the server words it, in both languages.
QJsonObject refusalOf(const QString& code)
{
    static const QHash<QString, std::pair<QString, QString>> texts{
        {u"RsvpPending"_s,
         {u"Please answer the invitation before joining."_s, u"يرجى الرد على الدعوة قبل الانضمام."_s}},
        {u"RsvpDeclined"_s, {u"You declined this meeting."_s, u"لقد رفضت هذا الاجتماع."_s}},
        {u"NotInvited"_s, {u"You are not invited to this meeting."_s, u"أنت غير مدعو إلى هذا الاجتماع."_s}},
        {u"NotPublished"_s, {u"This meeting is not published yet."_s, u"لم يُنشر هذا الاجتماع بعد."_s}},
        {u"MeetingCancelled"_s, {u"This meeting was cancelled."_s, u"أُلغي هذا الاجتماع."_s}},
        {u"MeetingDeleted"_s, {u"This meeting was deleted."_s, u"حُذف هذا الاجتماع."_s}},
    };
    // A code outside the table still makes a refusal with its reasonCode, but with both messages
    // empty, since value() falls back to a default pair.
    const auto text = texts.value(code);
    return {{u"allowed"_s, false},
            {u"httpStatus"_s, 403},
            {u"reasonCode"_s, code},
            {u"messageEn"_s, text.first},
            {u"messageAr"_s, text.second}};
}

// The index fills the first group, padded to four digits: member 3 gets an id beginning 5e550003.
// The hash is reduced to at most 12 decimal digits and padded to 12, which keeps the last group's
// length constant.
QString sessionIdFor(const QString& meetingId, int index)
{
    // Stable per meeting and member, shaped like the server's ids.
    return u"5e55%1-0000-4000-8000-%2"_s.arg(index, 4, 10, QChar(u'0'))
        .arg(qHash(meetingId) % 1000000000000ULL, 12, 10, QChar(u'0'));
}

} // namespace

// Ignores case, unlike the joined set and the other e-mail comparisons here. Callers should go on
// with the returned member's own email, as _join does, so that later exact lookups match. Null
// when nobody has the address.
FakeLiveMember* FakeLiveMeeting::member(const QString& email)
{
    for (FakeLiveMember& m : members) {
        if (m.email.compare(email, Qt::CaseInsensitive) == 0)
            return &m;
    }
    return nullptr;
}

// Empty until the member has joined, so an empty session id means "not in the meeting" to the code
// that compares them. The number is the place in the member list counted from 1, so reordering
// members during a test changes their ids.
QString FakeLiveMeeting::sessionOf(const QString& email) const
{
    if (!joined.contains(email))
        return {};
    for (int i = 0; i < members.size(); ++i) {
        if (members[i].email == email)
            return sessionIdFor(id, i + 1);
    }
    return {};
}

FakeLiveMeetings::FakeLiveMeetings(TestOrgServer& server, TestOrgServer::Auth auth)
    : _server(server)
    , _auth(auth)
{
    // Both join addresses share _join, and both snapshot addresses share _snapshot; the flag says
    // whether the older address was called, which picks the scripted answer or the flat layout.
    _server.route(
        "POST", kWorkspace + u"/join"_s, [this](const RecordedRequest& r) { return _join(r, false); }, _auth);
    _server.route(
        "POST", u"/api/meetings/{id}/live/join"_s,
        [this](const RecordedRequest& r) { return _join(r, true); }, _auth);
    _server.route(
        "GET", kWorkspace + u"/snapshot"_s, [this](const RecordedRequest& r) { return _snapshot(r, false); },
        _auth);
    _server.route(
        "GET", u"/api/meetings/{id}/live/snapshot"_s,
        [this](const RecordedRequest& r) { return _snapshot(r, true); }, _auth);
    _server.route(
        "POST", kWorkspace + u"/bootstrap"_s, [this](const RecordedRequest& r) { return bootstrapAnswer(r); },
        _auth);
    _server.route(
        "GET", kWorkspace + u"/chat/voice/{file}"_s,
        [this](const RecordedRequest& r) {
            // Clips are found by the name that _uploadClip made up. An unknown meeting and an
            // unknown clip get the same 404.
            FakeLiveMeeting* m = _meetingOf(r);
            if (!m || !m->clips.contains(r.params.value(u"file"_s)))
                return liveMessage(404, u"No such voice note."_s);
            return TestResponse::bytes(m->clips.value(r.params.value(u"file"_s)), "audio/mp4");
        },
        _auth);
    // The pattern is more than an address: _announceWrite recognises the kind of write by how it
    // ends, so renaming a route here can silence its event.
    _write(kWorkspace + u"/state"_s, &FakeLiveMeetings::_state);
    _write(kWorkspace + u"/present-document"_s, &FakeLiveMeetings::_present);
    _write(kWorkspace + u"/assign-presenter"_s, &FakeLiveMeetings::_assign);
    _write(kWorkspace + u"/stop-presented-document"_s, &FakeLiveMeetings::_stop);
    _write(kWorkspace + u"/follow-presenter"_s, &FakeLiveMeetings::_follow);
    _write(kWorkspace + u"/sync-page"_s, &FakeLiveMeetings::_syncPage);
    _write(kWorkspace + u"/agenda-state"_s, &FakeLiveMeetings::_agendaState);
    _write(kWorkspace + u"/decisions"_s, &FakeLiveMeetings::_decision);
    _write(kWorkspace + u"/votes/launch"_s, &FakeLiveMeetings::_launchVote);
    _write(kWorkspace + u"/votes/submit"_s, &FakeLiveMeetings::_submitVote);
    _write(kWorkspace + u"/votes/{vote}/close"_s, &FakeLiveMeetings::_closeVote);
    _write(kWorkspace + u"/chat"_s, &FakeLiveMeetings::_chat);
    _write(kWorkspace + u"/chat/voice"_s, &FakeLiveMeetings::_uploadClip);
    // These addresses have no {id} segment, so the meeting comes from meetingId in the body or,
    // failing that, in the query.
    _write(u"/LiveMeeting/Presenter/Request"_s, &FakeLiveMeetings::_request);
    _write(u"/LiveMeeting/Presenter/CancelRequest"_s, &FakeLiveMeetings::_cancelRequest);
    _write(u"/LiveMeeting/Presenter/Decline"_s, &FakeLiveMeetings::_decline);
    _write(u"/LiveMeeting/Presenter/LockScreens"_s, &FakeLiveMeetings::_lock);
    _write(u"/LiveMeeting/AgendaTimer/{action}"_s, &FakeLiveMeetings::_agendaTimer);
    _write(u"/LiveMeeting/RaiseHand"_s, &FakeLiveMeetings::_hand);
    _write(u"/MeetingManagement/api/meetings/{id}/attachments/{kind}"_s, &FakeLiveMeetings::_attach);

    // The governance-live hub: each meeting's group hears the room events of the writes above.
    HubServer& hub = _server.hub(u"/hubs/governance-live"_s);
    hub.onInvoke(u"JoinMeetingGroup"_s, [this](const QJsonArray& arguments, const QString& connection) {
        QStringList& group = _groups[arguments.at(0).toString()];
        // Joining twice must leave one entry, otherwise the connection would hear every group
        // event twice.
        if (!group.contains(connection))
            group.append(connection);
        return QJsonValue();
    });
    hub.onInvoke(u"LeaveMeetingGroup"_s, [this](const QJsonArray& arguments, const QString& connection) {
        _groups[arguments.at(0).toString()].removeAll(connection);
        return QJsonValue();
    });
    // Relays a client's own event to the whole group, the sender included if it joined, in
    // whichever envelope is next in turn.
    hub.onInvoke(u"BroadcastRoomEvent"_s, [this](const QJsonArray& arguments, const QString&) {
        announce(arguments.at(0).toString(), arguments.at(1).toString(), arguments.at(2).toObject());
        return QJsonValue();
    });
    // A lost connection does not say which meetings it had joined, so it is taken out of every
    // group.
    QObject::connect(&hub, &HubServer::clientDisconnected, _hubListeners.get(),
                     [this](const QString& connection) {
                         for (QStringList& group : _groups)
                             group.removeAll(connection);
                     });
    // Comes last because the laser hub is handed this object and looks its meetings up here.
    _laser = std::make_unique<FakeLaserHub>(_server, *this);
}

FakeLiveMeetings::~FakeLiveMeetings()
{
    // The hub's handlers capture `this`, so they are removed before the object goes.
    HubServer& hub = _server.hub(u"/hubs/governance-live"_s);
    for (const QString& method : {u"JoinMeetingGroup"_s, u"LeaveMeetingGroup"_s, u"BroadcastRoomEvent"_s})
        hub.removeMethod(method);
}

void FakeLiveMeetings::sendToGroup(const QString& meetingId, const QString& target,
                                   const QJsonArray& arguments)
{
    HubServer& hub = _server.hub(u"/hubs/governance-live"_s);
    // Iterates over the list returned by value(), not the entry in _groups. A meeting without a
    // group gives an empty list and nothing is sent.
    for (const QString& connection : _groups.value(meetingId))
        hub.send(connection, target, arguments);
}

// Varies the form of each event so that clients have to cope with all of them. Three envelopes and
// two targets alternate independently, giving a cycle of six: event 0 has "type" on liveRoomEvent,
// event 1 "eventType" on governanceEvent, event 2 "kind" on liveRoomEvent, event 3 "type" on
// governanceEvent, and so on. A test that expects a particular form depends on how many events
// went before.
void FakeLiveMeetings::announce(const QString& meetingId, const QString& type, const QJsonObject& payload)
{
    const int shape = _announced++;
    QJsonObject envelope;
    switch (shape % 3) {
    case 0:
        envelope = {{u"type"_s, type}, {u"payload"_s, payload}, {u"meetingId"_s, meetingId}};
        break;
    case 1:
        // This form upper-cases the type, so "chat.new" arrives as "CHAT.NEW", and it names no
        // meeting.
        envelope = {{u"eventType"_s, type.toUpper()}, {u"data"_s, payload}};
        break;
    default:
        // The payload's fields lie at the top level here. "kind" is inserted afterwards and
        // therefore replaces a payload field of that name.
        envelope = payload;
        envelope.insert(u"kind"_s, type);
        break;
    }
    sendToGroup(meetingId, shape % 2 == 0 ? u"liveRoomEvent"_s : u"governanceEvent"_s, QJsonArray{envelope});
}

// Each meeting has its own allocation, so the returned reference and the pointers from meeting()
// stay valid when more meetings are added.
FakeLiveMeeting& FakeLiveMeetings::add(FakeLiveMeeting meeting)
{
    _meetings.push_back(std::make_unique<FakeLiveMeeting>(std::move(meeting)));
    return *_meetings.back();
}

FakeLiveMeeting* FakeLiveMeetings::meeting(const QString& id)
{
    for (const auto& m : _meetings) {
        if (m->id == id)
            return m.get();
    }
    return nullptr;
}

// Acts as if the server had lost the joins: session ids become empty and writes are answered with
// 400 until the member joins again. Everything else in the meeting stays.
void FakeLiveMeetings::forgetJoins(const QString& id)
{
    if (FakeLiveMeeting* m = meeting(id))
        m->joined.clear();
}

QString FakeLiveMeetings::_now() const
{
    // A set _fixedNow makes the times in chats and decisions predictable; otherwise it is the
    // current UTC time.
    return _fixedNow.isEmpty() ? QDateTime::currentDateTimeUtc().toString(Qt::ISODate) : _fixedNow;
}

FakeLiveMeeting* FakeLiveMeetings::_meetingOf(const RecordedRequest& r)
{
    // Route segment first, then body, then query. An id found earlier wins even if no such meeting
    // exists, and the result is then null.
    QString id = r.params.value(u"id"_s);
    if (id.isEmpty())
        id = bodyOf(r).value(u"meetingId"_s).toString();
    if (id.isEmpty())
        id = r.queryValue(u"meetingId"_s);
    return meeting(id);
}

// Finds the member whose token the request bears. Members with an empty token are passed over, so
// a request without a token cannot match one of them.
QString FakeLiveMeetings::_caller(const FakeLiveMeeting& m, const RecordedRequest& r) const
{
    const QString token = r.bearerToken();
    for (const FakeLiveMember& member : m.members) {
        if (!member.token.isEmpty() && member.token == token)
            return member.email;
    }
    // Without a token of its members the first member asks (tests that sign nobody in).
    return _auth == TestOrgServer::Auth::None && !m.members.isEmpty() ? m.members.first().email : QString();
}

// Registers a POST with the checks that the write handlers share, so a handler may rely on an
// existing meeting and on the e-mail of a joined member. The order decides the answer: unknown
// meeting 404, stranger 403, member who has not joined 400.
void FakeLiveMeetings::_write(const QString& pattern, Write write)
{
    _server.route(
        "POST", pattern,
        [this, write, pattern](const RecordedRequest& r) {
            FakeLiveMeeting* m = _meetingOf(r);
            if (!m)
                return liveMessage(404, u"Meeting not found."_s);
            const QString email = _caller(*m, r);
            if (email.isEmpty())
                return liveMessage(403, u"You are not a participant of this meeting."_s);
            if (!m->joined.contains(email))
                return liveMessage(400, u"Please join meeting first"_s);
            // Kept from before the handler runs, because _announceWrite must tell a real change of
            // state from a repeated one.
            const QString before = m->state;
            const TestResponse answer = (this->*write)(*m, email, r);
            // Only the status is looked at. The event follows the handler, so a client that
            // fetches a snapshot on hearing it sees the new values.
            if (answer.status < 300)
                _announceWrite(*m, pattern, before);
            return answer;
        },
        _auth);
}

// --- joining and snapshots ------------------------------------------------------------------------------

TestResponse FakeLiveMeetings::_join(const RecordedRequest& r, bool older)
{
    // A caller who is not a member is refused as NotInvited; for a member, the answer scripted for
    // the address in use decides.
    FakeLiveMeeting* m = _meetingOf(r);
    if (!m)
        return liveMessage(404, u"Meeting not found."_s);
    const QString email = _caller(*m, r);
    FakeLiveMember* member = m->member(email);
    if (!member)
        return TestResponse::json(refusalOf(u"NotInvited"_s), 403);
    switch (older ? member->olderJoinAnswer : member->joinAnswer) {
    case LiveJoinAnswer::refused:
        return TestResponse::json(refusalOf(member->refusalCode), 403);
    case LiveJoinAnswer::statusFalse:
        // The join is reported as not recorded and indeed is not: the member stays out of the
        // joined set, and their writes keep getting 400.
        return TestResponse::json(QJsonObject{{u"status"_s, false}, {u"message"_s, u"Join not recorded."_s}});
    case LiveJoinAnswer::acceptedEmpty:
        // Joined as in the plain accepted case, but without a body, so the client has to learn its
        // session id from a snapshot.
        m->joined.insert(member->email);
        return TestResponse::empty(204);
    case LiveJoinAnswer::accepted:
        break;
    }
    // Must come before sessionOf below, which returns an empty id for anyone not yet in the set.
    m->joined.insert(member->email);
    return TestResponse::json(
        QJsonObject{{u"joined"_s, true}, {u"participantSessionId"_s, m->sessionOf(member->email)}});
}

TestResponse FakeLiveMeetings::_snapshot(const RecordedRequest& r, bool flat)
{
    FakeLiveMeeting* m = _meetingOf(r);
    if (!m)
        return liveMessage(404, u"Meeting not found."_s);
    const QString email = _caller(*m, r);
    // The refusal rests on joinAnswer at both snapshot addresses; olderJoinAnswer matters for
    // joining only. A caller who is not a member is not refused and sees the meeting as a guest.
    const FakeLiveMember* member = m->member(email);
    if (member && member->joinAnswer == LiveJoinAnswer::refused)
        return TestResponse::json(refusalOf(member->refusalCode), 403);
    const QJsonObject snap = snapshot(*m, email, flat);
    // The "data" wrapper applies to the nested layout alone; the flat one is sent bare.
    return TestResponse::json(m->dataEnvelope && !flat ? QJsonObject{{u"data"_s, snap}} : snap);
}

TestResponse FakeLiveMeetings::snapshotAnswer(const RecordedRequest& r)
{
    return _snapshot(r, false);
}

TestResponse FakeLiveMeetings::bootstrapAnswer(const RecordedRequest& r)
{
    FakeLiveMeeting* m = _meetingOf(r);
    if (!m)
        return liveMessage(404, u"Meeting not found."_s);
    const QString email = _caller(*m, r);
    QString document;
    for (const QJsonValue& d : m->documents) {
        // Takes the first document, by documentArchiveId or else by id. With no documents the
        // selected id stays empty.
        document = d[u"documentArchiveId"_s].toString(d[u"id"_s].toString());
        break;
    }
    return TestResponse::json(
        QJsonObject{{u"selectedDocumentId"_s, document}, {u"snapshot"_s, snapshot(*m, email, false)}});
}

// The vote as one person sees it: the counts are the same for everybody, while canVote, hasVoted
// and myVoteValue depend on the e-mail.
QJsonObject FakeLiveMeetings::_vote(const FakeLiveMeeting& m, const FakeLiveVote& v,
                                    const QString& email) const
{
    int yes = 0;
    int no = 0;
    int abstain = 0;
    for (const QString& value : v.ballots) {
        // Each comparison adds 0 or 1. Ballots hold one value per member, so with five members and
        // ballots Approve, Approve and Abstain the result is yes 2, no 0, abstain 1, actual 3 and
        // pending 2.
        yes += value == u"Approve"_s;
        no += value == u"Reject"_s;
        abstain += value == u"Abstain"_s;
    }
    const bool member = std::any_of(m.members.begin(), m.members.end(),
                                    [&](const FakeLiveMember& x) { return x.email == email; });
    // canVote stays true for a member who has voted while the vote is open, because _submitVote
    // accepts a changed ballot; hasVoted makes the difference visible.
    return {{u"id"_s, v.id},
            {u"status"_s, v.status},
            {u"voteType"_s, v.voteType},
            {u"voteMode"_s, v.voteMode},
            {u"thresholdValue"_s, v.thresholdValue},
            {u"subject"_s, v.subject},
            {u"agendaItemId"_s, v.agendaItemId},
            {u"eligibleVoters"_s, int(m.members.size())},
            {u"actualVotes"_s, int(v.ballots.size())},
            {u"pendingCount"_s, int(m.members.size() - v.ballots.size())},
            {u"yesCount"_s, yes},
            {u"noCount"_s, no},
            {u"abstainCount"_s, abstain},
            {u"resultSummary"_s, v.resultSummary},
            {u"isAnonymous"_s, v.isAnonymous},
            {u"canVote"_s, member && v.status == u"Open"_s},
            {u"hasVoted"_s, v.ballots.contains(email)},
            {u"myVoteValue"_s, v.ballots.value(email)}};
}

// Builds everything from the meeting without changing it. The user and sync parts are made once
// and then either spread over the top level or nested, so a field added to one of them shows up in
// both layouts.
QJsonObject FakeLiveMeetings::snapshot(const FakeLiveMeeting& m, const QString& email, bool flat) const
{
    const FakeLiveMember* me = nullptr;
    for (const FakeLiveMember& x : m.members) {
        if (x.email == email)
            me = &x;
    }
    const QString mySession = m.sessionOf(email);
    // Empty when nobody presents and also when the presenter has not joined.
    const QString controllerSession = m.sessionOf(m.controllerEmail);
    QString controllerName;
    QJsonArray participants;
    for (const FakeLiveMember& x : m.members) {
        if (x.email == m.controllerEmail)
            controllerName = x.name;
        const bool in = m.joined.contains(x.email);
        // Someone invited but not joined is listed with an empty id, so clients cannot tell such
        // rows apart by id.
        participants.append(QJsonObject{{u"id"_s, m.sessionOf(x.email)},
                                        {u"participantName"_s, x.name},
                                        {u"participantEmail"_s, x.email},
                                        {u"roleName"_s, x.role},
                                        {u"isMuted"_s, false},
                                        {u"isHandRaised"_s, m.raisedHands.contains(x.email)},
                                        {u"presenceStatus"_s, in ? u"Joined"_s : u"Invited"_s},
                                        {u"hasRequestedToPresent"_s, m.presenterRequests.contains(x.email)}});
    }
    int guest = 0;
    for (const QJsonObject& g : m.guests) {
        QJsonObject entry = g;
        // Guests are numbered from 1 in list order, after the members, and this replaces an id the
        // test put in the entry. Guests of meeting m1 become guest-m1-1, guest-m1-2 and so on.
        entry.insert(u"id"_s, u"guest-%1-%2"_s.arg(m.id).arg(++guest));
        participants.append(entry);
    }
    QJsonArray agendaStates;
    for (const QJsonObject& item : m.agendaItems) {
        const QString id = item.value(u"id"_s).toString();
        // Lists only items that were given a state or are current. A current item without a state
        // appears with an empty agendaState.
        if (m.agendaStates.contains(id) || id == m.currentAgendaItemId)
            agendaStates.append(QJsonObject{{u"agendaItemId"_s, id},
                                            {u"agendaState"_s, m.agendaStates.value(id)},
                                            {u"isCurrent"_s, id == m.currentAgendaItemId}});
    }
    QJsonArray votes;
    for (const FakeLiveVote& v : m.votes)
        votes.append(_vote(m, v, email));
    QJsonArray chats;
    for (const QJsonObject& c : m.chats)
        chats.append(c);
    QJsonArray agenda;
    for (const QJsonObject& item : m.agendaItems)
        agenda.append(item);
    const bool organizer = me && me->organizer;
    const bool started = m.state == u"InProgress"_s;
    const QString document = m.presentedDocumentId.isEmpty() ? kNoDocument : m.presentedDocumentId;
    const QJsonObject assets{{u"agendaItems"_s, agenda}, {u"documents"_s, m.documents}};
    QJsonObject root{{u"meetingId"_s, m.id},
                     {u"title"_s, m.title},
                     {u"participants"_s, participants},
                     {u"chats"_s, chats},
                     {u"annotations"_s, QJsonArray()},
                     {u"agendaStates"_s, agendaStates},
                     {u"votes"_s, votes},
                     {u"meetingAssets"_s, assets},
                     {u"packVersion"_s, m.packVersion}};
    const QJsonObject user{{u"email"_s, email},
                           {u"isOrganizer"_s, organizer},
                           {u"canManageLifecycle"_s, organizer},
                           {u"canControlSync"_s, organizer || m.controllerEmail == email},
                           {u"canJoinNow"_s, started || organizer},
                           {u"participantSessionId"_s, mySession},
                           {u"myDevices"_s, m.devices.value(email)},
                           {u"role"_s, me ? me->role : u"Guest"_s},
                           {u"waitingForOrganizerStart"_s, !started && !organizer}};
    // The empty check matters: with no presenter, a person who has not joined also has an empty
    // session id, and the two would compare equal and make them the controller.
    const QJsonObject sync{
        {u"activePresentedDocumentArchiveId"_s, document},
        {u"activeDocumentTitle"_s, m.presentedDocumentTitle},
        {u"documentPageNumber"_s, m.page},
        {u"screensLocked"_s, m.screensLocked},
        {u"controllerSessionId"_s, controllerSession},
        {u"controllerName"_s, controllerName},
        {u"isControlledByCurrentUser"_s, !controllerSession.isEmpty() && controllerSession == mySession},
        {u"activeAgendaItemId"_s, m.currentAgendaItemId},
        {u"agendaTimer"_s, m.timer}};
    if (flat) {
        // The older address puts everything at the top.
        for (const QJsonObject& part : {user, sync}) {
            for (auto it = part.begin(); it != part.end(); ++it)
                root.insert(it.key(), it.value());
        }
        // Written after the spread parts. These repeat some values under the names this layout
        // uses, such as activeDocumentId beside activePresentedDocumentArchiveId.
        root.insert(u"state"_s, m.state);
        root.insert(u"sessionDayId"_s, m.sessionDayId);
        root.insert(u"activeDocumentId"_s, document);
        root.insert(u"activePresentedDocumentTitle"_s, m.presentedDocumentTitle);
        root.insert(u"presenterName"_s, controllerName);
        return root;
    }
    root.insert(u"session"_s, QJsonObject{{u"state"_s, m.state}, {u"sessionDayId"_s, m.sessionDayId}});
    root.insert(
        u"meeting"_s,
        QJsonObject{{u"title"_s, m.title}, {u"liveState"_s, m.state}, {u"presenterName"_s, controllerName}});
    root.insert(u"currentUser"_s, user);
    root.insert(u"syncState"_s, sync);
    root.insert(u"permissions"_s, QJsonObject{{u"canControlSync"_s, user.value(u"canControlSync"_s)}});
    return root;
}

// --- writes ------------------------------------------------------------------------------------------------

void FakeLiveMeetings::_announceWrite(const FakeLiveMeeting& m, const QString& pattern, const QString& before)
{
    static const QList<std::pair<QString, QString>> events{
        {u"/present-document"_s, u"document.presented"_s},
        {u"/stop-presented-document"_s, u"document.presentation.stopped"_s},
        {u"/assign-presenter"_s, u"document.presentation.updated"_s},
        {u"/agenda-state"_s, u"meeting.state"_s},
        {u"/chat"_s, u"chat.new"_s},
        {u"/RaiseHand"_s, u"hand.raised"_s},
        {u"/attachments/{kind}"_s, u"agenda.attachment.added"_s},
        // Requests to present and the lock change what the presenter's and the followers' snapshots say.
        {u"/Presenter/Request"_s, u"document.presentation.updated"_s},
        {u"/Presenter/CancelRequest"_s, u"document.presentation.updated"_s},
        {u"/Presenter/Decline"_s, u"document.presentation.updated"_s},
        {u"/Presenter/LockScreens"_s, u"document.presentation.updated"_s},
    };
    // The slash keeps "/agenda-state" out of this branch; that one is found in the table below.
    if (pattern.endsWith(u"/state"_s)) {
        // Only a change is told, so ending a finished meeting again sends nothing. This notice
        // carries the bare id under its own target and bypasses announce(), so it does not move
        // the envelope cycle on.
        if (m.state == u"Completed"_s && before != m.state)
            sendToGroup(m.id, u"meetingEnded"_s, QJsonArray{m.id});
        else if (m.state == u"InProgress"_s && before != m.state)
            announce(m.id, u"meeting.started"_s);
        return;
    }
    if (pattern.endsWith(u"/sync-page"_s)) {
        // Sends the page now stored in the meeting, not the number the request asked for.
        announce(m.id, u"document.page.sync"_s, {{u"pageNo"_s, m.page}});
        return;
    }
    if (pattern.contains(u"/AgendaTimer/"_s)) {
        announce(m.id, u"agenda.timer.updated"_s, m.timer);
        return;
    }
    // The leading slash in the suffixes matters: "/Presenter/CancelRequest" does not end with
    // "/Presenter/Request". Likewise "/chat/voice" does not end with "/chat", so an upload alone
    // announces no message.
    for (const auto& [suffix, type] : events) {
        if (pattern.endsWith(suffix)) {
            announce(m.id, type);
            return;
        }
    }
}

TestResponse FakeLiveMeetings::_state(FakeLiveMeeting& m, const QString&, const RecordedRequest& r)
{
    // The transition does not look at the current state, so a completed meeting can be started
    // again.
    const QString action = bodyOf(r).value(u"action"_s).toString();
    if (action == u"start"_s)
        m.state = u"InProgress"_s;
    else if (action == u"end"_s)
        m.state = u"Completed"_s;
    else
        return liveMessage(400, u"Unknown action."_s);
    return done();
}

TestResponse FakeLiveMeetings::_present(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r)
{
    const QJsonObject body = bodyOf(r);
    m.presentedDocumentId = body.value(u"documentArchiveId"_s).toString();
    // Cleared first, so presenting an id that is not among the documents leaves an empty title
    // instead of the previous document's.
    m.presentedDocumentTitle.clear();
    for (const QJsonValue& d : m.documents) {
        if (d[u"documentArchiveId"_s].toString(d[u"id"_s].toString()) == m.presentedDocumentId)
            m.presentedDocumentTitle = d[u"title"_s].toString(d[u"fileName"_s].toString());
    }
    // Starts at page 1 when the request names no page. Whoever presents also becomes the
    // controller, replacing an earlier one.
    m.page = body.value(u"currentPageNo"_s).toInt(1);
    m.controllerEmail = email;
    return done();
}

TestResponse FakeLiveMeetings::_assign(FakeLiveMeeting& m, const QString&, const RecordedRequest& r)
{
    const QString session = bodyOf(r).value(u"participantSessionId"_s).toString();
    for (const FakeLiveMember& x : m.members) {
        // An empty id has to be excluded, because members who have not joined have an empty
        // session and would match it. Being made presenter also settles the member's own request.
        if (!session.isEmpty() && m.sessionOf(x.email) == session) {
            m.controllerEmail = x.email;
            m.presenterRequests.remove(x.email);
            return done();
        }
    }
    return TestResponse::json(QJsonObject{{u"success"_s, false},
                                          {u"errorMessage"_s, u"That participant is not in the meeting."_s}});
}

TestResponse FakeLiveMeetings::_stop(FakeLiveMeeting& m, const QString&, const RecordedRequest&)
{
    m.presentedDocumentId.clear();
    m.presentedDocumentTitle.clear();
    m.controllerEmail.clear();
    // Back to the first page, so the next snapshot does not carry the old document's page.
    m.page = 1;
    return done();
}

// Accepted without recording anything: following does not show in snapshots.
TestResponse FakeLiveMeetings::_follow(FakeLiveMeeting&, const QString&, const RecordedRequest&)
{
    return done();
}

TestResponse FakeLiveMeetings::_request(FakeLiveMeeting& m, const QString& email, const RecordedRequest&)
{
    // A set, so asking twice leaves one request. It lasts until it is cancelled, declined or met
    // by _assign.
    m.presenterRequests.insert(email);
    return done();
}

TestResponse FakeLiveMeetings::_cancelRequest(FakeLiveMeeting& m, const QString& email,
                                              const RecordedRequest&)
{
    m.presenterRequests.remove(email);
    return done();
}

TestResponse FakeLiveMeetings::_decline(FakeLiveMeeting& m, const QString&, const RecordedRequest& r)
{
    const QString session = bodyOf(r).value(u"requesterSessionId"_s).toString();
    for (const FakeLiveMember& x : m.members) {
        if (m.sessionOf(x.email) == session)
            m.presenterRequests.remove(x.email);
    }
    return done();
}

TestResponse FakeLiveMeetings::_lock(FakeLiveMeeting& m, const QString&, const RecordedRequest& r)
{
    m.screensLocked = bodyOf(r).value(u"locked"_s).toBool();
    return done();
}

TestResponse FakeLiveMeetings::_syncPage(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r)
{
    // Turning pages is for the current controller; for others the page stays as it is.
    if (m.controllerEmail != email)
        return TestResponse::json(
            QJsonObject{{u"success"_s, false}, {u"message"_s, u"Not the presenter."_s}});
    // Without a usable pageNo the current page is kept.
    m.page = bodyOf(r).value(u"pageNo"_s).toInt(m.page);
    return TestResponse::empty(204);
}

TestResponse FakeLiveMeetings::_agendaState(FakeLiveMeeting& m, const QString&, const RecordedRequest& r)
{
    const QJsonObject body = bodyOf(r);
    const QString id = body.value(u"agendaItemId"_s).toString();
    if (id.isEmpty())
        return liveMessage(400, u"An agenda item is required."_s);
    m.agendaStates.insert(id, body.value(u"agendaState"_s).toString());
    // At most one item is current. Marking another moves the mark, while a write without isCurrent
    // removes it only if this very item had it.
    if (body.value(u"isCurrent"_s).toBool())
        m.currentAgendaItemId = id;
    else if (m.currentAgendaItemId == id)
        m.currentAgendaItemId.clear();
    return done();
}

TestResponse FakeLiveMeetings::_agendaTimer(FakeLiveMeeting& m, const QString&, const RecordedRequest& r)
{
    static const QHash<QString, QString> states{{u"Start"_s, u"Running"_s},
                                                {u"Pause"_s, u"Paused"_s},
                                                {u"Resume"_s, u"Running"_s},
                                                {u"Stop"_s, u"Stopped"_s}};
    const QString action = r.params.value(u"action"_s);
    if (!states.contains(action))
        return liveMessage(404, u"Unknown timer action."_s);
    const QJsonObject body = bodyOf(r);
    const int seconds = body.value(u"durationSeconds"_s).toInt();
    // The right-hand side is built before the assignment, so it still reads the old timer. Start
    // with 300 seconds gives 300 remaining; a later Pause without a duration keeps whatever is
    // left, say 240.
    m.timer = {{u"state"_s, states.value(action)},
               {u"agendaItemId"_s, body.value(u"agendaItemId"_s)},
               {u"remainingSeconds"_s, seconds > 0 ? seconds : m.timer.value(u"remainingSeconds"_s).toInt()}};
    return done();
}

TestResponse FakeLiveMeetings::_attach(FakeLiveMeeting& m, const QString&, const RecordedRequest& r)
{
    const QString kind = r.params.value(u"kind"_s);
    if (kind != u"whiteboard"_s && kind != u"from-library"_s)
        return liveMessage(404, u"Not found."_s);
    // The body is stored as sent, with the kind from the address set over any it contained;
    // addedFileName and agendaMap read it later.
    QJsonObject attachment = bodyOf(r);
    attachment.insert(u"kind"_s, kind);
    m.attachments.append(attachment);
    // Every added file raises the version, which is how a client that polls the version route
    // notices that the pack has changed.
    ++m.packVersion;
    return TestResponse::json(QJsonObject{{u"success"_s, true}, {u"packVersion"_s, m.packVersion}});
}

TestResponse FakeLiveMeetings::_hand(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r)
{
    // The value comes from the query string, and only the exact text "true" raises the hand;
    // anything else, or nothing, lowers it.
    if (r.queryValue(u"isRaised"_s) == u"true"_s)
        m.raisedHands.insert(email);
    else
        m.raisedHands.remove(email);
    return done();
}

TestResponse FakeLiveMeetings::_decision(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r)
{
    QJsonObject decision = bodyOf(r);
    // Set after copying the body, so the author and time are the server's even if the client sent
    // its own.
    decision.insert(u"recordedBy"_s, email);
    decision.insert(u"recordedOn"_s, _now());
    m.decisions.append(decision);
    return done();
}

TestResponse FakeLiveMeetings::_launchVote(FakeLiveMeeting& m, const QString&, const RecordedRequest& r)
{
    // One open vote per meeting. The conflict is reported in the body's errorCode, so a client
    // must read the body to notice it.
    for (const FakeLiveVote& v : m.votes) {
        if (v.status == u"Open"_s)
            return TestResponse::json(
                QJsonObject{{u"errorCode"_s, 409}, {u"errorMessage"_s, u"A vote is already open."_s}});
    }
    const QJsonObject body = bodyOf(r);
    // The vote is tied to the item that is current now, and to none if there is none. _next also
    // numbers chats and clips: if a vote takes 4, the following chat message is chat-5.
    FakeLiveVote vote{.id = u"lv-%1"_s.arg(_next++),
                      .voteType = body.value(u"voteType"_s).toString(),
                      .voteMode = body.value(u"voteMode"_s).toString(),
                      .thresholdValue = body.value(u"thresholdValue"_s).toDouble(),
                      .isAnonymous = body.value(u"isAnonymous"_s).toBool(),
                      .subject = body.value(u"subject"_s).toString(),
                      .agendaItemId = m.currentAgendaItemId};
    // Prepended, so snapshots list the newest vote first.
    m.votes.prepend(vote);
    return done();
}

TestResponse FakeLiveMeetings::_submitVote(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r)
{
    const QJsonObject body = bodyOf(r);
    const QString value = body.value(u"voteValue"_s).toString();
    for (FakeLiveVote& v : m.votes) {
        // The state of the vote is checked before the value, so a bad value sent to a closed vote
        // is answered as closed.
        if (v.id != body.value(u"liveVoteSessionId"_s).toString())
            continue;
        if (v.status != u"Open"_s)
            return TestResponse::json(
                QJsonObject{{u"success"_s, false}, {u"errorMessage"_s, u"The vote is closed."_s}});
        if (value != u"Approve"_s && value != u"Reject"_s && value != u"Abstain"_s)
            return liveMessage(400, u"Unknown vote value."_s);
        // Keyed by e-mail: voting again replaces the earlier choice and the number of ballots
        // stays the same.
        v.ballots.insert(email, value);
        return done();
    }
    return liveMessage(404, u"No such vote."_s);
}

TestResponse FakeLiveMeetings::_closeVote(FakeLiveMeeting& m, const QString&, const RecordedRequest& r)
{
    for (FakeLiveVote& v : m.votes) {
        if (v.id != r.params.value(u"vote"_s))
            continue;
        // Abstentions are not counted here, so they are absent from the summary text and do not
        // bear on the result.
        int yes = 0;
        int no = 0;
        for (const QString& value : v.ballots) {
            yes += value == u"Approve"_s;
            no += value == u"Reject"_s;
        }
        // The share of the members in favour must reach the threshold (a majority: more than half of
        // those who voted for or against).
        const double cast = yes + no;
        // With no vote for or against, the subject is rejected and the division is never reached.
        // A majority must be strict: 3 for and 2 against passes, 2 against 2 does not.
        const bool approved =
            cast > 0 && (v.voteMode == u"Majority"_s ? yes > no : yes / cast >= v.thresholdValue);
        v.status = u"Closed"_s;
        v.resultSummary = approved ? u"Approved (%1 for, %2 against)"_s.arg(yes).arg(no)
                                   : u"Rejected (%1 for, %2 against)"_s.arg(yes).arg(no);
        return done();
    }
    return liveMessage(404, u"No such vote."_s);
}

TestResponse FakeLiveMeetings::_chat(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r)
{
    const QJsonObject body = bodyOf(r);
    const QString text = body.value(u"messageText"_s).toString();
    const QString voiceUrl = body.value(u"voiceUrl"_s).toString();
    // Text of blanks alone counts as empty, but a voice message needs no text. The text is stored
    // untrimmed.
    if (text.trimmed().isEmpty() && voiceUrl.isEmpty())
        return liveMessage(400, u"The message is empty."_s);
    const FakeLiveMember* me = m.member(email);
    m.chats.append(QJsonObject{{u"id"_s, u"chat-%1"_s.arg(_next++)},
                               {u"createdBy"_s, email},
                               {u"createdByName"_s, me ? me->name : email},
                               {u"messageText"_s, text},
                               {u"messageKind"_s, body.value(u"messageKind"_s).toString(u"text"_s)},
                               {u"voiceUrl"_s, voiceUrl},
                               {u"voiceDurationSeconds"_s, body.value(u"voiceDurationSeconds"_s).toInt()},
                               {u"voiceMimeType"_s, body.value(u"voiceMimeType"_s).toString()},
                               {u"sentOn"_s, _now()}});
    return done();
}

TestResponse FakeLiveMeetings::_uploadClip(FakeLiveMeeting& m, const QString&, const RecordedRequest& r)
{
    const std::optional<MultipartPart> file = r.part(u"file"_s);
    if (!file || file->body.isEmpty())
        return liveMessage(400, u"No voice file."_s);
    // Keeps what follows the last slash of the file name and puts a number in front, so two
    // uploads of note.m4a do not overwrite each other: with _next at 7, "audio/note.m4a" becomes
    // clip-7-note.m4a.
    const QString name = u"clip-%1-%2"_s.arg(_next++).arg(file->fileName.section(u'/', -1));
    m.clips.insert(name, file->body);
    const std::optional<MultipartPart> duration = r.part(u"durationSeconds"_s);
    // Uploading adds no chat message. The client gets the address that the voice route serves and
    // sends it as voiceUrl in a chat write. A duration that is absent or not a number becomes 0.
    return TestResponse::json(
        QJsonObject{{u"voiceUrl"_s, u"/api/live-workspace/%1/chat/voice/%2"_s.arg(m.id, name)},
                    {u"voiceMimeType"_s, u"audio/mp4"_s},
                    {u"voiceDurationSeconds"_s, duration ? QString::fromUtf8(duration->body).toInt() : 0}});
}

// --- the pack's agenda map and version, and the ticking timer ----------------------------------------------

QString FakeLiveMeetings::addedFileName(const QJsonObject& attachment)
{
    // A whiteboard is called by its title; a library file has only its id to be named by.
    return attachment.value(u"kind"_s).toString() == u"whiteboard"_s
               ? attachment.value(u"title"_s).toString()
               : u"Library file %1"_s.arg(attachment.value(u"libraryFileId"_s).toString());
}

QJsonObject FakeLiveMeetings::agendaMap(const FakeLiveMeeting& m) const
{
    // Each item's cover page, then two pages per file added to it.
    QJsonArray navigation;
    // The next free page, carried through all items. With two items and one file on the first,
    // item 1 starts at page 1, its file at page 2 and item 2 at page 4.
    int page = 1;
    for (qsizetype i = 0; i < m.agendaItems.size(); ++i) {
        const QJsonObject& item = m.agendaItems[i];
        const int start = page++;
        QJsonArray files;
        for (const QJsonObject& a : m.attachments) {
            // The attachment's index counts from 0, while agendaIndex below counts from 1. An
            // attachment without an index reads as 0 and lands on the first item.
            if (a.value(u"agendaItemIndex"_s).toInt() != i)
                continue;
            files.append(QJsonObject{
                {u"fileName"_s, addedFileName(a)}, {u"startPageNumber"_s, page}, {u"isVoteEntry"_s, false}});
            page += 2;
        }
        navigation.append(QJsonObject{{u"agendaIndex"_s, int(i) + 1},
                                      {u"agendaTitle"_s, item.value(u"title"_s).toString()},
                                      {u"agendaStartPageNumber"_s, start},
                                      {u"attachments"_s, files}});
    }
    return {{u"navigation"_s, navigation}};
}

// Separate from the constructor, so a test has to call it before these two addresses answer from
// here. Both compute their answer per request and so reflect files attached later.
void FakeLiveMeetings::servePack()
{
    _server.route(
        "GET", kWorkspace + u"/agenda-navigation-map"_s,
        [this](const RecordedRequest& r) {
            FakeLiveMeeting* m = _meetingOf(r);
            return m ? TestResponse::json(agendaMap(*m)) : liveMessage(404, u"Meeting not found."_s);
        },
        _auth);
    _server.route(
        "GET", u"/MeetingManagement/DeliveryStatus/{id}/Version"_s,
        [this](const RecordedRequest& r) {
            FakeLiveMeeting* m = _meetingOf(r);
            return m ? TestResponse::json(QJsonObject{{u"currentVersion"_s, m->packVersion}})
                     : liveMessage(404, u"Meeting not found."_s);
        },
        _auth);
}

// One call stands for one second, so a test drives the clock itself. From 2 remaining, the first
// call leaves 1 and the second leaves 0 and turns the state to Elapsed; further calls skip the
// timer. Each counted second is announced.
void FakeLiveMeetings::tickTimers()
{
    for (const auto& m : _meetings) {
        if (m->timer.value(u"state"_s).toString() != u"Running"_s)
            continue;
        // A timer started without a duration may already be at 0; the lower bound keeps it there,
        // and it elapses on the first tick.
        const int left = std::max(0, m->timer.value(u"remainingSeconds"_s).toInt() - 1);
        m->timer.insert(u"remainingSeconds"_s, left);
        if (left == 0)
            m->timer.insert(u"state"_s, u"Elapsed"_s);
        announce(m->id, u"agenda.timer.updated"_s, m->timer);
    }
}

// Adds the address book and the invitation routes, which do not answer from here until this is
// called.
void FakeLiveMeetings::routePeople()
{
    _server.route(
        "GET", u"/api/users/active"_s,
        [this](const RecordedRequest&) {
            QJsonArray users;
            // Collected afresh per request. Someone who is a member of two meetings is listed
            // twice, and activeUsers come after the members.
            for (const auto& m : _meetings) {
                for (const FakeLiveMember& x : m->members)
                    users.append(QJsonObject{{u"fullName"_s, x.name}, {u"email"_s, x.email}});
            }
            for (const QJsonObject& u : activeUsers)
                users.append(u);
            return TestResponse::json(users);
        },
        _auth);
    _server.route(
        "GET", u"/api/meetings/{id}/participants-min"_s,
        [this](const RecordedRequest& r) { return invitedAnswer(r); }, _auth);
    _server.route(
        "POST", u"/api/meetings/{id}/participants"_s,
        [this](const RecordedRequest& r) { return addParticipantAnswer(r); }, _auth);
}

// Reads the invited list, which is separate from members: being listed here does not let a person
// join.
TestResponse FakeLiveMeetings::invitedAnswer(const RecordedRequest& r)
{
    const FakeLiveMeeting* m = meeting(r.params.value(u"id"_s));
    if (!m)
        return liveMessage(404, u"Meeting not found."_s);
    QJsonArray rows;
    for (const QJsonObject& p : m->invited)
        rows.append(p);
    return TestResponse::json(rows);
}

TestResponse FakeLiveMeetings::addParticipantAnswer(const RecordedRequest& r)
{
    FakeLiveMeeting* m = meeting(r.params.value(u"id"_s));
    if (!m)
        return liveMessage(404, u"Meeting not found."_s);
    const QJsonObject body = bodyOf(r);
    const QString email = body.value(u"email"_s).toString().trimmed();
    if (email.isEmpty())
        return liveMessage(400, u"An e-mail is needed."_s);
    // Compared without regard to case, after trimming. Inviting a known address again is answered
    // as success but adds no row and leaves the stored name as it was.
    const bool known = std::any_of(m->invited.cbegin(), m->invited.cend(), [&email](const QJsonObject& p) {
        return p.value(u"email"_s).toString().compare(email, Qt::CaseInsensitive) == 0;
    });
    if (!known)
        m->invited.append(QJsonObject{
            {u"name"_s, body.value(u"name"_s).toString()}, {u"email"_s, email}, {u"role"_s, u"Member"_s}});
    return done();
}

} // namespace quorvel::testing
