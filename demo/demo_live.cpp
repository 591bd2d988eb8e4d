/*
 * Builds live meetings from JSON seeds, hands them to FakeLiveMeetings, and then keeps the running
 * one moving with timers. The constructor loads everything; after that the state lives in _live,
 * and the methods look a meeting up by id each time. Three timers drive the scripted people:
 * _player for the timeline, _pageTurner and _pointer for the chair. Changes to stored state are
 * made before they are announced, so a client that reloads on an event finds them. Requests to the
 * server are also watched, to spot members who are at a client and to lift refusals once an
 * invitation is accepted.
 */
#include "demo_live.h"

#include "demo_live_votes.h"

#include "org_server/fake_laser_hub.h"
#include "org_server/fake_live_meetings.h"
#include "org_server/test_org_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A path segment that picks a data file may only be a plain name.
bool isDemoPlainName(const QString& value)
{
    // Dots and slashes do not match, so an id such as "../x" cannot lead a file path out of its
    // folder. An empty id is refused too.
    static const QRegularExpression plain(u"^[A-Za-z0-9_-]+$"_s);
    return plain.match(value).hasMatch();
}

QJsonObject objectOfFile(const QByteArray& body)
{
    // Empty or malformed JSON becomes an empty object, so a seed that cannot be parsed reads as
    // one with no keys, and the loops over its lists do nothing.
    return QJsonDocument::fromJson(body).object();
}

QList<QJsonObject> objectList(const QJsonValue& list)
{
    // Anything but an array gives an empty list. An element that is not an object stays in the
    // list as an empty one.
    QList<QJsonObject> out;
    for (const QJsonValue& v : list.toArray())
        out.append(v.toObject());
    return out;
}

// A member of a live meeting from its seed: a demo user's name and token when the e-mail is one, and an
// unanswered or declined invitation ("rsvp") that the workspace's gate refuses until it is accepted.
testing::FakeLiveMember demoLiveMember(const QJsonObject& m, const QList<DemoUser>& users)
{
    const QString email = m.value(u"email"_s).toString();
    testing::FakeLiveMember member{.email = email,
                                   .name = m.value(u"name"_s).toString(),
                                   .role = m.value(u"role"_s).toString(u"Member"_s),
                                   .organizer = m.value(u"organizer"_s).toBool()};
    // The user's name replaces the seed's, but the e-mail keeps the seed's spelling, which is the
    // one the joined and presenterRequests sets use. Without a matching user the token is not set
    // here.
    for (const DemoUser& user : users) {
        if (user.email.compare(email, Qt::CaseInsensitive) == 0) {
            member.name = user.fullName;
            member.token = user.token;
        }
    }
    const QString rsvp = m.value(u"rsvp"_s).toString();
    if (!rsvp.isEmpty()) {
        // Both join answers have to be refused together, and _acceptOnRespond lifts both. It does
        // so only for codes that begin with "Rsvp"; a refusal with another code stays.
        member.joinAnswer = testing::LiveJoinAnswer::refused;
        member.olderJoinAnswer = testing::LiveJoinAnswer::refused;
        member.refusalCode = rsvp;
    }
    return member;
}

// Also the interval at which _playStep looks again while nobody is connected to the meeting's
// group.
constexpr int kDemoTimelineFirstStepMs = 8000;
// 160 steps of 50 ms make one lap last 8 seconds.
constexpr int kDemoPointerStepMs = 50;
// One lap of the chair's pointer takes this many steps.
constexpr int kDemoPointerLap = 160;

} // namespace

// The order of the steps matters: members are complete before chat lines look up their authors,
// and the running meeting is added to _live before the votes are built on its id and before the
// timeline looks for its own meeting.
DemoLive::DemoLive(const QList<DemoUser>& users, TestOrgServer& server, FileReader read)
    : _live(std::make_unique<testing::FakeLiveMeetings>(server, TestOrgServer::Auth::Bearer))
    , _users(users)
    , _read(read)
{
    const QJsonObject seed = objectOfFile(read(u"live/running.json"_s));
    const QString id = seed.value(u"meetingId"_s).toString();
    testing::FakeLiveMeeting meeting{
        .id = id,
        .title = seed.value(u"title"_s).toString(),
        .state = seed.value(u"state"_s).toString(),
        .sessionDayId = seed.value(u"sessionDayId"_s).toString(),
        .guests = objectList(seed.value(u"inTheRoom"_s)),
        .agendaItems = objectList(seed.value(u"agendaItems"_s)),
        .documents = objectOfFile(read(u"packs/"_s + id + u".json"_s)).value(u"documents"_s).toArray()};
    for (const QJsonObject& m : objectList(seed.value(u"members"_s))) {
        // Appended first, because the two checks below take the e-mail from members.last().
        meeting.members.append(demoLiveMember(m, users));
        if (m.value(u"inTheRoom"_s).toBool())
            meeting.joined.insert(meeting.members.last().email);
        // A member in the room who has asked to present: the presenter's banner shows the request.
        if (m.value(u"asksToPresent"_s).toBool())
            meeting.presenterRequests.insert(meeting.members.last().email);
    }
    // The guest invited to the meeting joins it with the token of the guest sign-in.
    for (const QJsonObject& guest :
         objectList(objectOfFile(read(u"account/guest_invitations.json"_s)).value(u"invitations"_s))) {
        if (guest.value(u"meetingId"_s).toString() == id)
            meeting.members.append({.email = guest.value(u"email"_s).toString(),
                                    .name = guest.value(u"name"_s).toString(),
                                    .role = u"Guest"_s,
                                    .token = guest.value(u"token"_s).toString()});
    }
    const QJsonObject presenting = seed.value(u"presenting"_s).toObject();
    meeting.controllerEmail = presenting.value(u"by"_s).toString();
    meeting.presentedDocumentId = presenting.value(u"documentArchiveId"_s).toString();
    meeting.presentedDocumentTitle = presenting.value(u"title"_s).toString();
    meeting.page = presenting.value(u"page"_s).toInt(1);
    // Remembers who presented at the start. The page and pointer timers compare the current
    // controller with it, so they pause when someone else takes over and go on when control
    // returns.
    _chairEmail = meeting.controllerEmail;
    // Defaults to 1 when the pack gives no count, and a single page keeps both of the chair's
    // timers from being created.
    _pageCount = objectOfFile(read(u"packs/"_s + id + u".json"_s)).value(u"pageCount"_s).toInt(1);
    const int turnEvery = presenting.value(u"turnPageEverySeconds"_s).toInt();
    for (const QJsonObject& state : objectList(seed.value(u"agendaStates"_s))) {
        const QString item = state.value(u"agendaItemId"_s).toString();
        // A state is stored for each listed item; if several are marked current, the last one
        // wins.
        meeting.agendaStates.insert(item, state.value(u"agendaState"_s).toString());
        if (state.value(u"isCurrent"_s).toBool())
            meeting.currentAgendaItemId = item;
    }
    int line = 0;
    for (QJsonObject chat : objectList(seed.value(u"chats"_s))) {
        // Seeded lines get chat-demo-1, chat-demo-2 and so on. Lines played later are numbered
        // from the list size plus 100, so with three seeded lines the next is chat-demo-103 and
        // cannot clash with them.
        chat.insert(u"id"_s, u"chat-demo-%1"_s.arg(++line));
        // The member's name overrides any name in the seed. An author who is not a member keeps
        // the createdByName given there, if there is one.
        for (const testing::FakeLiveMember& member : std::as_const(meeting.members)) {
            if (member.email == chat.value(u"createdBy"_s).toString())
                chat.insert(u"createdByName"_s, member.name);
        }
        meeting.chats.append(chat);
    }
    for (const QJsonObject& v : objectList(seed.value(u"votes"_s))) {
        testing::FakeLiveVote vote{.id = v.value(u"id"_s).toString(),
                                   .status = v.value(u"status"_s).toString(),
                                   .voteType = v.value(u"voteType"_s).toString(),
                                   .voteMode = v.value(u"voteMode"_s).toString(),
                                   .thresholdValue = v.value(u"thresholdValue"_s).toDouble(),
                                   .subject = v.value(u"subject"_s).toString(),
                                   .agendaItemId = v.value(u"agendaItemId"_s).toString(),
                                   .resultSummary = v.value(u"resultSummary"_s).toString()};
        const QJsonObject ballots = v.value(u"ballots"_s).toObject();
        for (auto it = ballots.begin(); it != ballots.end(); ++it)
            vote.ballots.insert(it.key(), it.value().toString());
        meeting.votes.append(vote);
    }
    // The invited who have not joined, the hands already up and the chair's two devices in the room.
    meeting.invited = objectList(seed.value(u"invited"_s));
    for (const QJsonValue& hand : seed.value(u"raisedHands"_s).toArray())
        meeting.raisedHands.insert(hand.toString());
    const QJsonObject devices = seed.value(u"devices"_s).toObject();
    for (auto it = devices.begin(); it != devices.end(); ++it)
        meeting.devices.insert(it.key(), it.value().toArray());
    // Last use of the local meeting; later changes go through the pointer that _live->meeting()
    // returns.
    _live->add(meeting);

    for (const QJsonObject& other :
         objectList(objectOfFile(read(u"live/others.json"_s)).value(u"meetings"_s))) {
        testing::FakeLiveMeeting extra{.id = other.value(u"meetingId"_s).toString(),
                                       .title = other.value(u"title"_s).toString(),
                                       .state = other.value(u"state"_s).toString(),
                                       .sessionDayId = other.value(u"sessionDayId"_s).toString()};
        // Its pack's documents, as the running meeting's: the reader finds the pack through the snapshot.
        if (other.value(u"hasPack"_s).toBool())
            extra.documents =
                objectOfFile(read(u"packs/"_s + extra.id + u".json"_s)).value(u"documents"_s).toArray();
        // Same helper as for the running meeting, so an "rsvp" here also refuses the member until
        // the invitation is accepted.
        for (const QJsonObject& m : objectList(other.value(u"members"_s)))
            extra.members.append(demoLiveMember(m, users));
        _live->add(extra);
    }

    // Needs a positive interval and at least two pages. The pointer depends on the same condition,
    // so a seed without turnPageEverySeconds has neither.
    if (turnEvery > 0 && _pageCount > 1) {
        _pageTurner = std::make_unique<QTimer>();
        QObject::connect(_pageTurner.get(), &QTimer::timeout, _pageTurner.get(),
                         [this, id] { _turnPage(id); });
        _pageTurner->start(turnEvery * 1000);
        // The chair sweeps a named pointer over the page, 20 moves a second.
        _pointer = std::make_unique<QTimer>();
        QObject::connect(_pointer.get(), &QTimer::timeout, _pointer.get(), [this, id] { _sweepPointer(id); });
        _pointer->start(kDemoPointerStepMs);
    }
    // The connection is bound to the server, not to this object, and the lambda uses `this`; the
    // object has to stay alive as long as the server can emit requestReceived.
    QObject::connect(&server, &TestOrgServer::requestReceived, &server,
                     [this](const RecordedRequest& request) {
                         _noteClient(request);
                         _acceptOnRespond(request);
                     });
    _votes = std::make_unique<DemoLiveVotes>(*_live, id, objectOfFile(read(u"live/virtual_votes.json"_s)));

    const QJsonObject timeline = objectOfFile(read(u"live/timeline.json"_s));
    _timelineMeeting = timeline.value(u"meetingId"_s).toString();
    _timeline = objectList(timeline.value(u"steps"_s));
    // A timeline that is empty or names an unknown meeting gets no player, so _playStep, which
    // uses _player unchecked, is never reached.
    if (!_timeline.isEmpty() && _live->meeting(_timelineMeeting)) {
        _player = std::make_unique<QTimer>();
        // Single shot, because each step has its own delay: _playStep must start the timer again
        // on every path that should continue the timeline.
        _player->setSingleShot(true);
        QObject::connect(_player.get(), &QTimer::timeout, _player.get(), [this] { _playStep(); });
        _player->start(kDemoTimelineFirstStepMs);
    }
}

// Defaulted here because the header only forward-declares the types that the unique_ptr members
// delete.
DemoLive::~DemoLive() = default;

void DemoLive::_noteClient(const RecordedRequest& request)
{
    const testing::FakeLiveMeeting* running = _live->meeting(_votes->meetingId());
    if (!running)
        return;
    for (const testing::FakeLiveMember& member : running->members) {
        // Members without a token are skipped; otherwise a request with an empty token would match
        // them all and end their scripted votes.
        if (!member.token.isEmpty() && member.token == request.bearerToken())
            _votes->votesForThemselves(member.email);
    }
}

void DemoLive::_acceptOnRespond(const RecordedRequest& request)
{
    // The captured segment is the meeting id: "/MeetingManagement/api/meetings/m1/respond" gives
    // "m1".
    static const QRegularExpression respond(u"^/MeetingManagement/api/meetings/([^/]+)/respond$"_s);
    const QRegularExpressionMatch match = respond.match(request.path);
    if (request.method != "POST" || !match.hasMatch())
        return;
    // Any other answer, or a body without "response", leaves the member's refusal as it is.
    if (request.json().toObject().value(u"response"_s).toString().compare(u"accept"_s, Qt::CaseInsensitive) !=
        0)
        return;
    testing::FakeLiveMeeting* meeting = _live->meeting(match.captured(1));
    if (!meeting)
        return;
    for (testing::FakeLiveMember& member : meeting->members) {
        // The caller is found by token, and only an invitation refusal is lifted. Clearing the
        // code also means that a repeated accept changes nothing.
        if (!member.token.isEmpty() && member.token == request.bearerToken() &&
            member.refusalCode.startsWith(u"Rsvp"_s)) {
            member.joinAnswer = testing::LiveJoinAnswer::accepted;
            member.olderJoinAnswer = testing::LiveJoinAnswer::accepted;
            member.refusalCode.clear();
        }
    }
}

void DemoLive::_playStep()
{
    testing::FakeLiveMeeting* meeting = _live->meeting(_timelineMeeting);
    if (!meeting || _timeline.isEmpty())
        return;
    // Nobody watches the room over the hub: the timeline waits.
    if (_live->groupOf(_timelineMeeting).isEmpty()) {
        // _nextStep has not moved yet, so the same step is played once someone connects. Returning
        // without this start would end the timeline for good.
        _player->start(kDemoTimelineFirstStepMs);
        return;
    }
    const QJsonObject step = _timeline.at(_nextStep);
    // Advanced before the step is played, so the delay started below is the afterSeconds of the
    // step to come. With three steps, index 2 is followed by 0. The first step's own delay
    // therefore counts only from the second round on.
    _nextStep = (_nextStep + 1) % int(_timeline.size());
    // Has to come before the join and leave code, which takes every action other than "join" for a
    // leave.
    if (_playPeopleStep(*meeting, step)) {
        _player->start(_timeline.at(_nextStep).value(u"afterSeconds"_s).toInt(15) * 1000);
        return;
    }
    const bool joins = step.value(u"action"_s).toString() == u"join"_s;
    const QString email = step.value(u"participantEmail"_s).toString();
    // Presence is kept in two places: members in the joined set, other people in the room by
    // presenceStatus in the guests list. An e-mail found in both is updated in both.
    bool known = meeting->member(email) != nullptr;
    if (known && joins)
        meeting->joined.insert(email);
    else if (known)
        meeting->joined.remove(email);
    for (QJsonObject& guest : meeting->guests) {
        if (guest.value(u"participantEmail"_s).toString() == email) {
            guest.insert(u"presenceStatus"_s, joins ? u"Joined"_s : u"Left"_s);
            known = true;
        }
    }
    // A stranger who joins becomes a new guest entry. A stranger who leaves changes no list,
    // though peerLeft is still sent for that e-mail.
    if (!known && joins) {
        meeting->guests.append(
            QJsonObject{{u"participantName"_s, step.value(u"participantName"_s).toString()},
                        {u"participantEmail"_s, email},
                        {u"roleName"_s, step.value(u"roleName"_s).toString(u"Member"_s)},
                        {u"presenceStatus"_s, u"Joined"_s}});
    }
    _live->sendToGroup(_timelineMeeting, joins ? u"peerJoined"_s : u"peerLeft"_s, QJsonArray{email});
    _player->start(_timeline.at(_nextStep).value(u"afterSeconds"_s).toInt(15) * 1000);
}

void DemoLive::_turnPage(const QString& meetingId)
{
    testing::FakeLiveMeeting* meeting = _live->meeting(meetingId);
    // The chair turns pages only while presenting and while someone watches.
    if (!meeting || meeting->controllerEmail != _chairEmail || meeting->presentedDocumentId.isEmpty() ||
        _live->groupOf(meetingId).isEmpty())
        return;
    // Pages run from 1 to _pageCount and wrap: with 12 pages, 3 goes to 4 and 12 goes back to 1.
    // The page is read from the meeting, so turning continues from wherever it currently stands.
    meeting->page = meeting->page % _pageCount + 1;
    _live->announce(meetingId, u"document.page.sync"_s, {{u"pageNo"_s, meeting->page}});
}

void DemoLive::_sweepPointer(const QString& meetingId)
{
    testing::FakeLiveMeeting* meeting = _live->meeting(meetingId);
    // Like _turnPage, but it waits for someone on the laser channel instead of the hub group. The
    // step counter stands still meanwhile, so the path resumes where it stopped.
    if (!meeting || meeting->controllerEmail != _chairEmail || meeting->presentedDocumentId.isEmpty() ||
        _live->laser().channelOf(meetingId).isEmpty())
        return;
    // A slow figure over the middle of the page.
    const double t = 2 * M_PI * (_pointerStep++ % kDemoPointerLap) / kDemoPointerLap;
    // Positions are fractions: x stays within 0.2 to 0.8 and y within 0.2 to 0.7. The doubled
    // angle in y draws a figure of eight. At step 20 of 160, t is a quarter of pi, which gives x
    // of about 0.71 and y of 0.7.
    _live->laser().point(meetingId, _chairEmail, 0.5 + 0.3 * std::sin(t), 0.45 + 0.25 * std::sin(2 * t),
                         true);
}

// True for every meeting _live knows, those from live/others.json included, whatever their state;
// _runs is the check for one in progress.
bool DemoLive::holds(const QString& meetingId) const
{
    return _live->meeting(meetingId) != nullptr;
}

QList<QJsonObject> DemoLive::addedFiles(const QString& meetingId) const
{
    QList<QJsonObject> files;
    if (const testing::FakeLiveMeeting* meeting = _live->meeting(meetingId)) {
        // Iterates over copies, so the added fileName goes into the result and not into the stored
        // attachments. An unknown meeting gives an empty list.
        for (QJsonObject attachment : meeting->attachments) {
            attachment.insert(u"fileName"_s, testing::FakeLiveMeetings::addedFileName(attachment));
            files.append(attachment);
        }
    }
    return files;
}

TestResponse DemoLive::snapshot(const RecordedRequest& request)
{
    return _live->snapshotAnswer(request);
}

TestResponse DemoLive::bootstrap(const RecordedRequest& request)
{
    return _live->bootstrapAnswer(request);
}

bool DemoLive::_playPeopleStep(testing::FakeLiveMeeting& meeting, const QJsonObject& step)
{
    const QString action = step.value(u"action"_s).toString();
    const QString email = step.value(u"participantEmail"_s).toString();
    const testing::FakeLiveMember* member = meeting.member(email);
    // Falls back to the e-mail when nobody is known by it. A guest entry with the same e-mail
    // overrides the member's name.
    QString name = member ? member->name : email;
    for (const QJsonObject& guest : std::as_const(meeting.guests)) {
        if (guest.value(u"participantEmail"_s).toString() == email)
            name = guest.value(u"participantName"_s).toString();
    }
    if (action == u"hand"_s || action == u"lower"_s) {
        if (action == u"hand"_s)
            meeting.raisedHands.insert(email);
        else
            meeting.raisedHands.remove(email);
        _live->announce(meeting.id, u"hand.raised"_s,
                        {{u"participantEmail"_s, email}, {u"isRaised"_s, action == u"hand"_s}});
        return true;
    }
    if (action == u"react"_s) {
        const QString emoji = step.value(u"emoji"_s).toString();
        // A reaction is announced but not stored, so someone who connects later does not see it.
        _live->announce(meeting.id, u"participant.reaction"_s,
                        {{u"emoji"_s, emoji}, {u"reaction"_s, emoji}, {u"displayName"_s, name}});
        return true;
    }
    if (action == u"chat"_s || action == u"voice"_s) {
        QJsonObject chat{{u"id"_s, u"chat-demo-%1"_s.arg(meeting.chats.size() + 100)},
                         {u"createdBy"_s, email},
                         {u"createdByName"_s, name},
                         {u"messageText"_s, step.value(u"text"_s).toString()},
                         {u"messageKind"_s, u"text"_s},
                         {u"sentOn"_s, QDateTime::currentDateTime().toString(Qt::ISODate)}};
        if (action == u"voice"_s) {
            // A missing clip drops the message but still returns true: with false, _playStep would
            // go on and treat the voice step as this person leaving the room.
            const QByteArray clip = _read(step.value(u"file"_s).toString());
            if (clip.isEmpty())
                return true;
            // The chat line is not appended yet, so the size gives the same number as the id
            // above. The clip is stored under the file name that ends voiceUrl; the two have to
            // agree for the clip to be found.
            const QString file = u"demo-voice-%1.m4a"_s.arg(meeting.chats.size() + 100);
            meeting.clips.insert(file, clip);
            chat.insert(u"messageKind"_s, u"voice"_s);
            chat.insert(u"voiceUrl"_s, u"/api/live-workspace/%1/chat/voice/%2"_s.arg(meeting.id, file));
            chat.insert(u"voiceDurationSeconds"_s, step.value(u"seconds"_s).toInt());
            chat.insert(u"voiceMimeType"_s, u"audio/mp4"_s);
        }
        meeting.chats.append(chat);
        _live->announce(meeting.id, u"chat.new"_s, {{u"createdBy"_s, email}});
        return true;
    }
    // Join and leave steps end up here and are carried out by _playStep.
    return false;
}

bool DemoLive::_runs(const QString& meetingId) const
{
    const testing::FakeLiveMeeting* meeting = _live->meeting(meetingId);
    // Reads the current state on each call, so a meeting that starts or ends during the run
    // changes sides in the routes below. An unknown id is not running.
    return meeting && meeting->state == u"InProgress"_s;
}

void DemoLive::routePeople(TestOrgServer& server)
{
    // The running meeting's invited list and adds are its own; other meetings keep their files.
    server.route(
        "GET", u"/api/meetings/{id}/participants-min"_s,
        [this](const RecordedRequest& r) {
            if (_runs(r.params.value(u"id"_s)))
                return _live->invitedAnswer(r);
            const QString id = r.params.value(u"id"_s);
            // The id comes from the request path and becomes part of a file name, hence the check
            // before reading. A refused id and an empty file both give an empty array, not an
            // error.
            const QByteArray file = isDemoPlainName(id)
                                        ? _read(u"meetings/by_id/"_s + id + u"/participants.json"_s)
                                        : QByteArray();
            return file.isEmpty() ? TestResponse::json(QJsonArray())
                                  : TestResponse::bytes(file, "application/json");
        },
        TestOrgServer::Auth::Bearer);
    server.route(
        "POST", u"/api/meetings/{id}/participants"_s,
        [this](const RecordedRequest& r) {
            if (_runs(r.params.value(u"id"_s)))
                return _live->addParticipantAnswer(r);
            // For a meeting not in progress the add is acknowledged but nothing is stored, so its
            // list stays as in the file.
            return TestResponse::json(QJsonObject{{u"success"_s, true}});
        },
        TestOrgServer::Auth::Bearer);
}

} // namespace quorvel
