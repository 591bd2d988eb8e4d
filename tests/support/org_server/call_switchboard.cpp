/*
 * Plays the server side of calls on a hub: who is rung, who has joined, and when a call ends.
 * Connections are mapped to people through their access token, so one person may have several
 * connections. StartCall leads through _start to ring; the three answers lead to _answer, which
 * ends the call once nobody connected is left in it. Ended calls stay in _calls with their lists
 * emptied, and both hub calls and answerFor refuse them.
 */
#include "org_server/call_switchboard.h"

#include "org_server/hub_server.h"

#include <QJsonArray>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

CallSwitchboard::CallSwitchboard(HubServer& hub, QObject* parent) : QObject(parent), _hub(hub)
{
    hub.onInvoke(u"StartCall"_s, [this](const QJsonArray& arguments, const QString& connection) {
        return _start(arguments, connection);
    });
    // The three answers share one handler. It refuses unknown and ended calls here because _answer
    // uses the result of _find without checking it.
    for (const QString& answer : {u"Accept"_s, u"Decline"_s, u"Leave"_s}) {
        hub.onInvoke(answer, [this, answer](const QJsonArray& arguments, const QString& connection) {
            const QString callId = arguments.at(0).toString();
            const Call* c = _find(callId);
            if (!c || c->ended)
                throw std::runtime_error("No such call.");
            _answer(answer, callId, userOf(connection), connection);
            return QJsonValue();
        });
    }
    hub.onInvoke(u"AddParticipants"_s, [this](const QJsonArray& arguments, const QString& connection) {
        _addParticipants(arguments, connection);
        return QJsonValue();
    });
}

void CallSwitchboard::addPerson(const Person& person, const QString& token)
{
    // A person without a token can be rung and named as a caller, but no connection maps to them
    // through this call.
    _people.append(person);
    if (!token.isEmpty())
        _userByToken.insert(token, person.userId);
}

void CallSwitchboard::setThreadMembers(const QString& threadId, const QStringList& userIds)
{
    _threads.insert(threadId, userIds);
}

void CallSwitchboard::setThreadLookup(std::function<QStringList(const QString&)> lookup)
{
    _lookup = std::move(lookup);
}

QString CallSwitchboard::userOf(const QString& connectionId) const
{
    // A token that was not registered gives an empty user id, which callers treat as nobody.
    return _userByToken.value(_hub.accessToken(connectionId));
}

QStringList CallSwitchboard::connectionsOf(const QString& userId) const
{
    QStringList out;
    // Worked out anew on each call from the hub's open connections, so nothing has to be updated
    // when one closes.
    for (const QString& id : _hub.connectionIds()) {
        if (userOf(id) == userId)
            out.append(id);
    }
    return out;
}

const CallSwitchboard::Person* CallSwitchboard::_person(const QString& userId) const
{
    for (const Person& p : _people) {
        if (p.userId == userId)
            return &p;
    }
    return nullptr;
}

CallSwitchboard::Call* CallSwitchboard::_find(const QString& callId)
{
    // The pointer refers to an element of _calls and holds only until the list grows, which
    // happens in ring.
    for (Call& c : _calls) {
        if (c.callId == callId)
            return &c;
    }
    return nullptr;
}

std::optional<CallSwitchboard::Call> CallSwitchboard::call(const QString& callId) const
{
    for (const Call& c : _calls) {
        if (c.callId == callId)
            return c;
    }
    return std::nullopt;
}

void CallSwitchboard::_tell(const QStringList& userIds, const QString& notice, const QJsonObject& payload,
                            const QString& except)
{
    for (const QString& userId : userIds) {
        for (const QString& connection : connectionsOf(userId)) {
            // `except` is a single connection, not a person: the person's other connections still
            // get the notice. An empty value leaves nobody out.
            if (connection != except)
                _hub.send(connection, notice, QJsonArray{payload});
        }
    }
}

void CallSwitchboard::_ringPeople(const Call& call, const QStringList& userIds, int memberCount)
{
    // A caller who is not registered is still announced, with an empty name and photo.
    const Person* caller = _person(call.callerId);
    const QJsonObject payload{
        {u"callId"_s, call.callId},
        {u"threadId"_s, call.threadId},
        {u"roomName"_s, u"call-"_s + call.callId},
        {u"callerIdentity"_s, call.callerId},
        {u"callerName"_s, caller ? caller->name : QString()},
        {u"video"_s, call.video},
        {u"memberCount"_s, memberCount},
        {u"callerPhoto"_s, caller ? caller->photo : QString()},
    };
    _tell(userIds, u"incomingCall"_s, payload);
}

QString CallSwitchboard::ring(const QString& callerId, const QString& threadId, bool video,
                              const QStringList& calleeIds, int memberCount)
{
    Call c;
    c.callId = u"call-%1"_s.arg(_nextCall++);
    c.threadId = threadId;
    c.video = video;
    c.callerId = callerId;
    // The people called start in `ringing` and the caller in `joined`; accepting moves someone
    // from one to the other.
    c.ringing = calleeIds;
    c.joined = {callerId};
    _calls.append(c);
    // Without a given count, the callees plus the caller are counted: three callees give 4.
    _ringPeople(c, calleeIds, memberCount > 0 ? memberCount : int(calleeIds.size()) + 1);
    Q_EMIT callStarted(c.callId);
    return c.callId;
}

QJsonValue CallSwitchboard::_start(const QJsonArray& arguments, const QString& connectionId)
{
    // A prepared answer replaces the whole step, so no call is created and nobody is rung.
    if (_startAnswer)
        return *_startAnswer;
    const QString caller = userOf(connectionId);
    const QString threadId = arguments.at(0).toString();
    // Members set for the thread win over the lookup, even when that list is empty. With neither,
    // there are no members and the call is refused.
    QStringList members = _threads.contains(threadId) ? _threads.value(threadId)
                          : _lookup                   ? _lookup(threadId)
                                                      : QStringList();
    if (caller.isEmpty() || !members.contains(caller))
        return QJsonObject{{u"ok"_s, false}, {u"error"_s, u"Not a member of this conversation."_s}};
    // The caller is not rung. In a thread of A, B and C, a call from A rings B and C with a member
    // count of 3.
    members.removeAll(caller);
    const QString callId = ring(caller, threadId, arguments.at(1).toBool(), members);
    return QJsonObject{{u"ok"_s, true}, {u"callId"_s, callId}};
}

bool CallSwitchboard::answerFor(const QString& callId, const QString& userId, const QString& answer)
{
    const Call* c = _find(callId);
    if (!c || c->ended)
        return false;
    // No connection gave this answer, so "callHandled" goes to all of the person's connections.
    _answer(answer, callId, userId, QString());
    return true;
}

std::optional<CallSwitchboard::Person> CallSwitchboard::person(const QString& userId) const
{
    const Person* p = _person(userId);
    return p ? std::optional<Person>(*p) : std::nullopt;
}

void CallSwitchboard::_answer(const QString& answer, const QString& callId, const QString& userId,
                              const QString& connectionId)
{
    Call* c = _find(callId);
    const QJsonObject payload{{u"callId"_s, callId}, {u"userId"_s, userId}};
    // Whatever the answer, the person stops ringing. The result is kept because a decline is
    // announced only if they were still being rung.
    const bool wasRinging = c->ringing.removeAll(userId) > 0;
    if (answer == "Accept"_L1) {
        // Accepting again, for example on a second device, does not list the person twice.
        if (!c->joined.contains(userId))
            c->joined.append(userId);
        QStringList others = c->joined;
        others.removeAll(userId);
        _tell(others, u"callAccepted"_s, payload);
        // Tells the person's other connections to stop ringing; the one that answered is left out.
        _tell({userId}, u"callHandled"_s, {{u"callId"_s, callId}}, connectionId);
        Q_EMIT answered(callId, userId, u"accepted"_s);
    } else if (answer == "Decline"_L1) {
        if (wasRinging) {
            _tell(c->joined, u"callDeclined"_s, payload);
            _tell({userId}, u"callHandled"_s, {{u"callId"_s, callId}}, connectionId);
        }
        // Emitted even when the person was not being rung. A decline does not end the call, since
        // those who joined may still wait for others.
        Q_EMIT answered(callId, userId, u"declined"_s);
    } else {
        // Any answer other than "Accept" and "Decline" counts as leaving. If the caller leaves
        // before anyone accepts, `joined` becomes empty and the call ends for those still being
        // rung.
        c->joined.removeAll(userId);
        _tell(c->joined, u"participantLeft"_s, payload);
        Q_EMIT answered(callId, userId, u"left"_s);
        // The last one out, or only people left who are not on the line (such as the demo's colleague).
        const bool anyoneOnTheLine =
            std::any_of(c->joined.cbegin(), c->joined.cend(),
                        [this](const QString& id) { return !connectionsOf(id).isEmpty(); });
        if (!anyoneOnTheLine)
            endCall(callId);
    }
}

void CallSwitchboard::_addParticipants(const QJsonArray& arguments, const QString& connectionId)
{
    Call* c = _find(arguments.at(0).toString());
    // Only someone who has joined may add people; being rung is not enough.
    if (!c || c->ended || !c->joined.contains(userOf(connectionId)))
        throw std::runtime_error("No such call.");
    QStringList added;
    for (const QJsonValue& email : arguments.at(1).toArray()) {
        for (const Person& p : _people) {
            // Skips people already in the call, already ringing or named twice. Someone who
            // declined or left can be rung again, and an unknown address is ignored.
            if (p.email.compare(email.toString(), Qt::CaseInsensitive) == 0 &&
                !c->joined.contains(p.userId) && !c->ringing.contains(p.userId) && !added.contains(p.userId))
                added.append(p.userId);
        }
    }
    // Added before ringing so that the count includes them: two joined and one added give 3.
    c->ringing.append(added);
    _ringPeople(*c, added, int(c->joined.size() + c->ringing.size()));
}

void CallSwitchboard::endCall(const QString& callId)
{
    Call* c = _find(callId);
    if (!c || c->ended)
        return;
    // Set before anyone is told, so ending again returns early and the notice and the signal go
    // out once.
    c->ended = true;
    // Copied before the lists are cleared, so that people still being rung also learn that the
    // call is over.
    const QStringList everyone = c->joined + c->ringing;
    c->joined.clear();
    c->ringing.clear();
    _tell(everyone, u"callEnded"_s, {{u"callId"_s, callId}});
    Q_EMIT callEnded(callId);
}

} // namespace quorvel
