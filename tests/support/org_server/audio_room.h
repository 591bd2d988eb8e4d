#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace quorvel {

class HubServer;

// The organisation's audio rooms on one hub ("/hubs/audio-meeting"): a room per meeting id whose
// members are hub connections, each known to the others by its connection id as peer id.
//   "JoinAudioRoom"  answers the roster (own peer id, ICE lists, the members already there) and tells
//                    the others "audioPeerJoined";
//   "RelaySdp"/"RelayIce" pass the description or candidate to "toPeerId" as "audioSdp"/"audioIce"
//                    with "fromPeerId";
//   "UpdateMute"     tells the others "audioMuteChanged";
//   "LeaveAudioRoom" or a lost connection tell the others "audioPeerLeft".
// Only members of a meeting's room reach that room's members.
class AudioRoomHandler : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/hubs/audio-meeting";

    // Installs the methods on `hub`; lives as long as the hub (its child).
    static AudioRoomHandler& install(HubServer& hub);

    // What the roster names besides the members (both empty by default).
    void setIceServers(const QJsonArray& plain) { _iceServers = plain; }
    void setIceServersDetailed(const QJsonArray& detailed) { _iceServersDetailed = detailed; }
    // While set, "JoinAudioRoom" is never answered (the member is still added).
    void setJoinUnanswered(bool unanswered) { _joinUnanswered = unanswered; }
    // While set, "LeaveAudioRoom" is never answered (the member still leaves).
    void setLeaveUnanswered(bool unanswered) { _leaveUnanswered = unanswered; }

    // The peer ids in a meeting's room, in the order they joined.
    QStringList members(const QString& meetingId) const;
    // The meeting whose room holds the connection; empty when none.
    QString meetingOf(const QString& peerId) const { return _meetingOf.value(peerId); }

signals:
    void memberJoined(const QString& meetingId, const QString& peerId);
    void memberLeft(const QString& meetingId, const QString& peerId);

private:
    struct Member {
        QJsonObject info;
    };

    explicit AudioRoomHandler(HubServer& hub);
    QJsonValue _join(const QJsonObject& argument, const QString& peerId);
    void _leave(const QString& peerId);
    void _toOthers(const QString& meetingId, const QString& peerId, const QString& event,
                   const QJsonObject& payload);

    HubServer& _hub;
    QJsonArray _iceServers;
    QJsonArray _iceServersDetailed;
    bool _joinUnanswered = false;
    bool _leaveUnanswered = false;
    // meeting id -> peer ids in joining order; peer id -> meeting id and info.
    QHash<QString, QStringList> _rooms;
    QHash<QString, QString> _meetingOf;
    QHash<QString, QJsonObject> _info;
};

} // namespace quorvel
