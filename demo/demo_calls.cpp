/*
 * Runs the demo's call hub: it fills a switchboard with members and colleagues, lets colleagues
 * ring signed-in members, and answers the call history route. The constructor loads people and
 * conversations before it connects any signal, so the handlers find a filled board. Hub
 * connections start and stop one timer per member; a due timer rings through ringFromColleague and
 * starts itself again. The switchboard's signals write and then amend entries in _logged, which
 * the history route reads together with a fixed pattern of past calls.
 */
#include "demo_calls.h"

#include "org_server/call_switchboard.h"
#include "org_server/recorded_request.h"
#include "org_server/test_org_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kHub = u"/hubs/call"_s;

// Takes whole seconds from the environment. An unset, unreadable or negative value gives
// kFirstRing, while 0 is accepted and makes the ring due at once.
std::chrono::milliseconds firstRingWait()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("QUORVEL_DEMO_RING_AFTER", &ok);
    if (ok && seconds >= 0)
        return std::chrono::seconds(seconds);
    return DemoCalls::kFirstRing;
}

} // namespace

// `users` is kept by reference, so the caller's list must outlive this object. `read` is used
// during construction and not kept.
DemoCalls::DemoCalls(const QList<DemoUser>& users, TestOrgServer& server, FileReader read)
    : _users(users)
    , _server(server)
    , _firstRing(firstRingWait())
{
    HubServer& hub = server.hub(kHub);
    QStringList tokens;
    for (const DemoUser& user : users)
        tokens.append(user.token);
    hub.setAcceptedTokens(tokens);
    _board = std::make_unique<CallSwitchboard>(hub);
    QStringList memberIds;
    for (const DemoUser& user : users) {
        _board->addPerson({user.id, user.fullName, user.email, QString()}, user.token);
        memberIds.append(user.id);
    }
    const QJsonObject data = QJsonDocument::fromJson(read(u"messaging/threads.json"_s)).object();
    for (const QJsonValue& c : data.value("colleagues"_L1).toArray()) {
        const QJsonObject colleague = c.toObject();
        _board->addPerson({colleague.value("userId"_L1).toString(), colleague.value("name"_L1).toString(),
                           colleague.value("email"_L1).toString(),
                           colleague.value("photoUrl"_L1).toString()});
    }
    for (const QJsonValue& t : data.value("threads"_L1).toArray()) {
        const QJsonObject thread = t.toObject();
        QStringList colleagues;
        for (const QJsonValue& id : thread.value("participants"_L1).toArray())
            colleagues.append(id.toString());
        // Members are left out of the stored list, so a size of 1 marks a direct conversation;
        // ringFromColleague and the history rely on that.
        _threads.append(
            {thread.value("threadId"_L1).toString(), colleagues, thread.value("title"_L1).toString()});
        _board->setThreadMembers(thread.value("threadId"_L1).toString(), memberIds + colleagues);
    }
    connect(_board.get(), &CallSwitchboard::callStarted, this, &DemoCalls::_log);
    connect(_board.get(), &CallSwitchboard::answered, this, &DemoCalls::_logAnswer);
    connect(_board.get(), &CallSwitchboard::callEnded, this, &DemoCalls::_logEnd);
    _routeHistory();
    connect(&hub, &HubServer::clientConnected, this, &DemoCalls::_onConnected);
    connect(&hub, &HubServer::clientDisconnected, this, &DemoCalls::_onDisconnected);
}

// Defined here because the header only forward-declares CallSwitchboard, and unique_ptr needs the
// complete type to delete it.
DemoCalls::~DemoCalls() = default;

// One call can give several entries: one for a calling member and one for each member it rings. If
// member A calls B and a colleague, A gets an outgoing entry, B an incoming one and the colleague
// none.
void DemoCalls::_log(const QString& callId)
{
    const std::optional<CallSwitchboard::Call> call = _board->call(callId);
    if (!call)
        return;
    const QJsonObject common{{u"callId"_s, callId},
                             {u"threadId"_s, call->threadId},
                             {u"video"_s, call->video},
                             {u"startedUtc"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
    // Colleagues are on the board as well, so an id has to be looked up among the demo's users
    // before it gets a history entry.
    const auto isMember = [this](const QString& userId) {
        return std::any_of(_users.cbegin(), _users.cend(), [&](const DemoUser& u) { return u.id == userId; });
    };
    // Missed until answered: the member's call until someone takes it, a ring until the member takes it.
    if (isMember(call->callerId)) {
        QJsonObject placed = common;
        placed.insert(u"outgoing"_s, true);
        placed.insert(u"missed"_s, true);
        _logged.append({call->callerId, callId, placed, {}});
    }
    const std::optional<CallSwitchboard::Person> caller = _board->person(call->callerId);
    for (const QString& userId : call->ringing) {
        if (!isMember(userId))
            continue;
        QJsonObject rung = common;
        rung.insert(u"callerName"_s, caller ? caller->name : QString());
        rung.insert(u"outgoing"_s, false);
        rung.insert(u"missed"_s, true);
        _logged.append({userId, callId, rung, {}});
    }
}

// Entries stay missed on other answers than "accepted". If A calls B and C and B accepts, the
// entries of A and B are marked and C's stays missed. Should C accept later, C's entry gets its
// own time while A's keeps the first.
void DemoCalls::_logAnswer(const QString& callId, const QString& userId, const QString& answer)
{
    if (answer != u"accepted"_s)
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (Logged& logged : _logged) {
        if (logged.callId != callId)
            continue;
        const bool outgoing = logged.entry.value(u"outgoing"_s).toBool();
        // Someone took the member's call, or the member took the one ringing them.
        if ((outgoing || logged.userId == userId) && !logged.answered.isValid()) {
            logged.answered = now;
            logged.entry.insert(u"missed"_s, false);
        }
    }
}

// An unanswered entry gets no duration, and one already set is kept. The minimum of 1 covers a
// call answered and ended within the same second, where secsTo gives 0.
void DemoCalls::_logEnd(const QString& callId)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (Logged& logged : _logged) {
        if (logged.callId == callId && logged.answered.isValid() &&
            !logged.entry.contains(u"durationSeconds"_s))
            logged.entry.insert(u"durationSeconds"_s, std::max<qint64>(1, logged.answered.secsTo(now)));
    }
}

void DemoCalls::_routeHistory()
{
    // The handler runs on each request and reads _logged and _threads as they are then, so it
    // needs this object to be alive whenever the route is called.
    _server.route(
        "GET", u"/api/call/history"_s,
        [this](const RecordedRequest& request) {
            // Calls of the last week with the direct conversations' colleagues, relative to now.
            struct Past {
                int minutesAgo;
                bool outgoing;
                bool missed;
                bool video;
                int seconds;
            };
            // Ordered from newest to oldest; 60 * 26 minutes is 26 hours ago. The missed calls
            // have 0 seconds, which leaves durationSeconds out of their entries.
            static const QList<Past> pattern{
                {25, false, true, true, 0},          {190, true, false, false, 312},
                {60 * 26, false, false, true, 1520}, {60 * 52, true, true, false, 0},
                {60 * 75, false, false, false, 45},  {60 * 24 * 6, true, false, true, 2710}};
            QList<Thread> direct;
            for (const Thread& t : std::as_const(_threads)) {
                if (t.colleagues.size() == 1)
                    direct.append(t);
            }
            QJsonArray calls;
            const DemoUser* member = demoUserWithToken(_users, request.bearerToken());
            // _logged has its newest entry last, so walking it backwards lists the member's latest
            // call first. Without a matching member only the pattern is returned.
            for (auto it = _logged.crbegin(); it != _logged.crend(); ++it) {
                if (member && it->userId == member->id)
                    calls.append(it->entry);
            }
            const QDateTime now = QDateTime::currentDateTimeUtc();
            // Past calls go round the direct conversations: with two of them, the six calls use 0,
            // 1, 0, 1, 0, 1. With none the loop does not run, which also keeps the modulo from
            // dividing by zero.
            for (int i = 0; i < pattern.size() && !direct.isEmpty(); ++i) {
                const Past& past = pattern.at(i);
                const Thread& thread = direct.at(i % direct.size());
                QJsonObject entry{
                    {u"callId"_s, u"hist-%1"_s.arg(i)},
                    {u"threadId"_s, thread.threadId},
                    {u"callerName"_s, past.outgoing ? QString() : thread.title},
                    {u"outgoing"_s, past.outgoing},
                    {u"missed"_s, past.missed},
                    {u"video"_s, past.video},
                    {u"startedUtc"_s, now.addSecs(-60LL * past.minutesAgo).toString(Qt::ISODate)}};
                if (past.seconds > 0)
                    entry.insert(u"durationSeconds"_s, past.seconds);
                calls.append(entry);
            }
            return TestResponse::json(QJsonObject{{u"calls"_s, calls}});
        },
        TestOrgServer::Auth::Bearer);
}

void DemoCalls::_onConnected(const QString& connectionId)
{
    const QString userId = _board->userOf(connectionId);
    if (userId.isEmpty())
        return;
    // Adds the member's record on the first connection; its timer is made below and reused on
    // later sign-ins.
    Member& member = _members[userId];
    // A second connection of the same member must not start the wait again.
    if (member.timer && member.timer->isActive())
        return;
    if (!member.timer) {
        member.timer = new QTimer(this);
        member.timer->setSingleShot(true);
        // Captures the id and not the `member` reference, which a later insert into the hash may
        // invalidate.
        connect(member.timer, &QTimer::timeout, this, [this, userId] { _ringDue(userId); });
    }
    // A new sign-in (or the first): the colleague rings a little later.
    member.timer->start(_firstRing);
}

// Checks all members, as it takes no connection id. A member with another open connection keeps
// the timer; a stopped one gets the first wait again in _onConnected.
void DemoCalls::_onDisconnected()
{
    // Signed out everywhere: no ringing until the next sign-in.
    for (auto it = _members.begin(); it != _members.end(); ++it) {
        if (it->timer && _board->connectionsOf(it.key()).isEmpty())
            it->timer->stop();
    }
}

// A ringing call counts too, so a colleague does not ring on top of a call still waiting for an
// answer.
bool DemoCalls::_inCall(const QString& userId) const
{
    for (const CallSwitchboard::Call& call : _board->calls()) {
        if (!call.ended && (call.joined.contains(userId) || call.ringing.contains(userId)))
            return true;
    }
    return false;
}

// Reached from the member's own timer, so `member.timer` is set. The timer restarts even when no
// ring was made: a member who is busy now is tried again after kRingEvery.
void DemoCalls::_ringDue(const QString& userId)
{
    Member& member = _members[userId];
    if (!_board->connectionsOf(userId).isEmpty() && !_inCall(userId))
        ringFromColleague(userId);
    member.timer->start(kRingEvery);
}

// With two direct conversations and one group, the turns are: 0 first direct, audio; 1 second
// direct, video; 2 group, audio; 3 second direct, video; 4 first direct, audio; 5 group, video.
// Returns an empty id when there is no conversation.
QString DemoCalls::ringFromColleague(const QString& userId)
{
    Member& member = _members[userId];
    const int turn = member.rings++;
    // Direct conversations by turns, and a group conversation the third time.
    QList<Thread> direct;
    QList<Thread> groups;
    for (const Thread& t : std::as_const(_threads))
        (t.colleagues.size() == 1 ? direct : groups).append(t);
    const bool group = turn % 3 == 2 && !groups.isEmpty();
    const QList<Thread>& pool = group || direct.isEmpty() ? groups : direct;
    if (pool.isEmpty())
        return {};
    const Thread& thread = pool.at(turn % pool.size());
    const bool video = turn % 2 == 1;
    // A group counts its colleagues plus the called member, so three colleagues give 4.
    const int memberCount = group ? int(thread.colleagues.size()) + 1 : 2;
    const QString callId =
        _board->ring(thread.colleagues.first(), thread.threadId, video, {userId}, memberCount);
    // Looks the call up again by id, since it may have ended or gone in the meantime. Two or more
    // people in `joined` mean it was taken and goes on.
    QTimer::singleShot(kGiveUp, this, [this, callId] {
        const std::optional<CallSwitchboard::Call> call = _board->call(callId);
        // Nobody answered: the colleague hangs up.
        if (call && !call->ended && call->joined.size() <= 1)
            _board->endCall(callId);
    });
    return callId;
}

} // namespace quorvel
