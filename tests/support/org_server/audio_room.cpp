/*
 * Keeps audio rooms for a hub and passes messages between their members. Hub calls arrive with the
 * caller's connection id, which serves as the peer id; _join and _leave change the three maps
 * together, and _toOthers tells the rest of the room. A peer is in one room at most. Leaving and
 * losing the connection take the same path through _leave.
 */
#include "org_server/audio_room.h"

#include "org_server/hub_server.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QJsonObject argumentOf(const QJsonArray& arguments)
{
    // A missing or non-object argument reads as an empty object, so the handlers see empty values
    // instead of failing here.
    return arguments.isEmpty() ? QJsonObject() : arguments.first().toObject();
}

} // namespace

AudioRoomHandler& AudioRoomHandler::install(HubServer& hub)
{
    // Installing twice on one hub returns the first handler, so the methods are registered once.
    if (auto* existing = hub.findChild<AudioRoomHandler*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new AudioRoomHandler(hub);
}

AudioRoomHandler::AudioRoomHandler(HubServer& hub) : QObject(&hub), _hub(hub)
{
    hub.onInvoke(u"JoinAudioRoom"_s, [this](const QJsonArray& arguments, const QString& from) {
        return _join(argumentOf(arguments), from);
    });
    hub.onInvoke(u"LeaveAudioRoom"_s, [this](const QJsonArray&, const QString& from) {
        // The member leaves before the answer is withheld, so the others are told in both cases.
        _leave(from);
        if (_leaveUnanswered)
            throw HubServer::NoAnswer();
        return QJsonValue();
    });
    // Builds a handler for one event. The sender's id comes from the connection, not from the
    // message, and only the listed keys are copied; a key missing from the message is missing from
    // the event too.
    const auto relay = [this](const QString& event, const QStringList& keys) {
        return [this, event, keys](const QJsonArray& arguments, const QString& from) {
            const QJsonObject in = argumentOf(arguments);
            const QString to = in.value("toPeerId"_L1).toString();
            const QString meeting = _meetingOf.value(from);
            // Only between members of one room.
            if (meeting.isEmpty() || _meetingOf.value(to) != meeting)
                return QJsonValue();
            QJsonObject out{{u"fromPeerId"_s, from}};
            for (const QString& key : keys)
                out.insert(key, in.value(key));
            _hub.send(to, event, QJsonArray{out});
            return QJsonValue();
        };
    };
    hub.onInvoke(u"RelaySdp"_s, relay(u"audioSdp"_s, {u"sdpType"_s, u"sdp"_s}));
    hub.onInvoke(u"RelayIce"_s, relay(u"audioIce"_s, {u"candidate"_s, u"sdpMid"_s, u"sdpMLineIndex"_s}));
    hub.onInvoke(u"UpdateMute"_s, [this](const QJsonArray& arguments, const QString& from) {
        const QString meeting = _meetingOf.value(from);
        // Without this check, the write to _info below would create an entry for a peer that is in
        // no room.
        if (meeting.isEmpty())
            return QJsonValue();
        const bool muted = argumentOf(arguments).value("isMuted"_L1).toBool();
        // Stored as well as announced, so that someone who joins later sees the current state in
        // the roster.
        _info[from].insert(u"isMuted"_s, muted);
        _toOthers(meeting, from, u"audioMuteChanged"_s, {{u"peerId"_s, from}, {u"isMuted"_s, muted}});
        return QJsonValue();
    });
    connect(&hub, &HubServer::clientDisconnected, this, [this](const QString& id) { _leave(id); });
}

QStringList AudioRoomHandler::members(const QString& meetingId) const
{
    return _rooms.value(meetingId);
}

QJsonValue AudioRoomHandler::_join(const QJsonObject& argument, const QString& peerId)
{
    const QString meeting = argument.value("meetingId"_L1).toString();
    if (meeting.isEmpty())
        throw std::runtime_error("meetingId is required.");
    // A member that joins again (after a reconnection) starts over.
    if (_meetingOf.contains(peerId))
        _leave(peerId);
    // Collected before the newcomer is added, so the roster holds only the others. If A is in the
    // room and B joins, B's answer lists A and A is told of B.
    QJsonArray existing;
    for (const QString& other : std::as_const(_rooms[meeting]))
        existing.append(_info.value(other));
    const QJsonObject info{{u"peerId"_s, peerId},
                           {u"userId"_s, u"user-"_s + peerId},
                           {u"displayName"_s, argument.value("displayName"_L1).toString()},
                           {u"email"_s, argument.value("email"_L1).toString()},
                           {u"role"_s, u"member"_s},
                           {u"isMuted"_s, true}};
    _toOthers(meeting, peerId, u"audioPeerJoined"_s, info);
    _rooms[meeting].append(peerId);
    _meetingOf.insert(peerId, meeting);
    _info.insert(peerId, info);
    emit memberJoined(meeting, peerId);
    // Comes after all changes and notices, so only the caller notices the missing answer.
    if (_joinUnanswered)
        throw HubServer::NoAnswer();
    return QJsonObject{{u"selfPeerId"_s, peerId},
                       {u"iceServersDetailed"_s, _iceServersDetailed},
                       {u"iceServers"_s, _iceServers},
                       {u"existingPeers"_s, existing}};
}

void AudioRoomHandler::_leave(const QString& peerId)
{
    // Taking the entry out makes a second call harmless: a disconnection after "LeaveAudioRoom"
    // finds no meeting and tells nobody.
    const QString meeting = _meetingOf.take(peerId);
    if (meeting.isEmpty())
        return;
    _rooms[meeting].removeAll(peerId);
    // Empty rooms are dropped, so _rooms holds only meetings with members.
    if (_rooms[meeting].isEmpty())
        _rooms.remove(meeting);
    _info.remove(peerId);
    _toOthers(meeting, peerId, u"audioPeerLeft"_s, {{u"peerId"_s, peerId}});
    emit memberLeft(meeting, peerId);
}

void AudioRoomHandler::_toOthers(const QString& meetingId, const QString& peerId, const QString& event,
                                 const QJsonObject& payload)
{
    const QStringList others = _rooms.value(meetingId);
    const QStringList open = _hub.connectionIds();
    for (const QString& other : others) {
        // Several connections can close together, so a room may still list one that the hub no
        // longer has.
        if (other != peerId && open.contains(other))
            _hub.send(other, event, QJsonArray{payload});
    }
}

} // namespace quorvel
