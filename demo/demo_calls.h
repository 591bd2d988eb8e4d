#pragma once

#include "demo_user.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

namespace quorvel {

class CallSwitchboard;
class TestOrgServer;

// The demo organisation's call hub ("/hubs/call"): the switchboard of the test organisation server
// with the demo's members (by their tokens) and colleagues (messaging/threads.json). Every member
// belongs to every conversation, so two signed-in members ring each other from any of them.
//
// A colleague rings each signed-in member: 45 seconds after the member's call hub connects
// (QUORVEL_DEMO_RING_AFTER, in seconds, sets this first wait), then every 10 minutes while the member
// is not in a call; audio and video by turns, the third time as a group call. A call nobody answers
// ends after 50 seconds ("callEnded").
//
// The call history ("/api/call/history") holds calls with the colleagues of the last days, missed, made
// and received, and on top the member's own calls since the server started: those they placed, and
// the colleagues' rings, missed or taken; a call someone answered shows how long it ran.
class DemoCalls : public QObject {
public:
    static constexpr std::chrono::seconds kFirstRing{45};
    static constexpr std::chrono::minutes kRingEvery{10};
    static constexpr std::chrono::seconds kGiveUp{50};

    using FileReader = std::function<QByteArray(const QString& file)>;

    DemoCalls(const QList<DemoUser>& users, TestOrgServer& server, FileReader read);
    ~DemoCalls() override;

    CallSwitchboard& switchboard() { return *_board; }
    // Rings `userId` from a colleague now, as the timer does; the call's id.
    QString ringFromColleague(const QString& userId);

private:
    struct Thread {
        QString threadId;
        QStringList colleagues;
        QString title;
    };
    struct Member {
        QTimer* timer = nullptr;
        int rings = 0;
    };

    // One call of a member's history since the server started.
    struct Logged {
        QString userId;
        QString callId;
        QJsonObject entry;
        QDateTime answered;
    };

    void _routeHistory();
    void _log(const QString& callId);
    void _logAnswer(const QString& callId, const QString& userId, const QString& answer);
    void _logEnd(const QString& callId);
    void _onConnected(const QString& connectionId);
    void _onDisconnected();
    void _ringDue(const QString& userId);
    bool _inCall(const QString& userId) const;

    const QList<DemoUser>& _users;
    TestOrgServer& _server;
    std::unique_ptr<CallSwitchboard> _board;
    QList<Thread> _threads;
    QHash<QString, Member> _members;
    std::chrono::milliseconds _firstRing;
    // Newest last.
    QList<Logged> _logged;
};

} // namespace quorvel
