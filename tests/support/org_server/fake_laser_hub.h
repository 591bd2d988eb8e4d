#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorvel {
class TestOrgServer;
}

namespace quorvel::testing {

class FakeLiveMeetings;
struct FakeLiveMeeting;

// The laser-pointer hub of the fake live meetings: "JoinLaser" answers the member's user id, colour and
// rights with the meeting's policy; "MoveLaser" is relayed to everyone in the meeting's pointer channel,
// the sender too; "SetParticipantLaser" of a member who may manage changes the policy and tells the
// channel; "LeaveLaser" and a lost connection tell the others the pointer is gone.
class FakeLaserHub {
public:
    static constexpr const char* kPath = "/hubs/laser-pointer";

    FakeLaserHub(TestOrgServer& server, FakeLiveMeetings& meetings);
    ~FakeLaserHub();

    // The user id the hub gives a member.
    static QString userIdOf(const QString& email)
    {
        return QStringLiteral("user-") + email.section(u'@', 0, 0);
    }
    // Moves the pointer of the member `email` for everyone in the meeting's channel (a virtual member's).
    void point(const QString& meetingId, const QString& email, double x, double y, bool visible);
    // Who is in a meeting's pointer channel.
    QStringList channelOf(const QString& meetingId) const { return _channels.value(meetingId); }

private:
    struct Pointer {
        QString meetingId;
        QString email;
    };
    QString _emailOf(const FakeLiveMeeting& m, const QString& connection) const;
    QJsonObject _moved(const FakeLiveMeeting& m, const QString& email, const QJsonValue& x,
                       const QJsonValue& y, const QJsonValue& visible) const;
    bool _mayManage(const FakeLiveMeeting& m, const QString& email) const;
    void _toChannel(const QString& meetingId, const QString& target, const QJsonObject& payload,
                    const QString& except = {});

    TestOrgServer& _server;
    FakeLiveMeetings& _meetings;
    QHash<QString, QStringList> _channels;
    QHash<QString, Pointer> _pointers; // connection → who points where
    std::unique_ptr<QObject> _listeners = std::make_unique<QObject>();
};

} // namespace quorvel::testing
