#pragma once

#include "room_transport.h"

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace quorvel {

// When a joined session is lost it is joined again from scratch (new signalling connection, new
// WebRTC connections): the media server's ICE restart is never used and a session is never resumed.
struct ReconnectPolicy {
    // The wait before each attempt; their number is the number of attempts.
    QList<std::chrono::milliseconds> delays{std::chrono::milliseconds(0),    std::chrono::milliseconds(300),
                                            std::chrono::milliseconds(1200), std::chrono::milliseconds(2700),
                                            std::chrono::milliseconds(4800), std::chrono::milliseconds(7000),
                                            std::chrono::milliseconds(7000), std::chrono::milliseconds(7000),
                                            std::chrono::milliseconds(7000), std::chrono::milliseconds(7000)};
    // Each attempt's own join time-out.
    std::chrono::milliseconds attemptTimeout{15000};
};

// One media-room session as its owner sees it: joined once, joined again after a loss (the socket
// closed, no pong in time, a connection failed, or the server asked for a new join), and ended by the
// owner's leave, the server's leave or the last failed attempt.
class RoomSession : public QObject {
    Q_OBJECT
public:
    explicit RoomSession(std::shared_ptr<WebRtc> engine, ReconnectPolicy policy = {},
                         QObject* parent = nullptr);
    ~RoomSession() override;

    // Throws MediaRoomError when the first join fails.
    QCoro::Task<livekit::JoinResponse> connect(QString url, QString token, RoomConnectOptions options);
    // Leaves for good: the server is told, `disconnected` reports CLIENT_INITIATED.
    void leave();

    RoomTransport* transport() const { return _transport; }
    int maxAttempts() const { return int(_policy.delays.size()); }
    bool isReconnecting() const { return _reconnecting; }

Q_SIGNALS:
    void reconnecting();
    void reconnectAttempt(int attempt, int maximum);
    // A fresh transport replaced the lost one; its join follows. Handlers of its signals go on it now.
    void transportReplaced(quorvel::RoomTransport* transport);
    void reconnected(const livekit::JoinResponse& join);
    void disconnected(livekit::DisconnectReason reason);
    void dataReceived(const QByteArray& payload, const QString& topic, const QString& senderIdentity,
                      bool reliable);

private:
    void _wire();
    void _lost();
    void _serverLeave(const livekit::LeaveRequest& request);
    QCoro::Task<> _rejoin();
    void _end(livekit::DisconnectReason reason);

    std::shared_ptr<WebRtc> _engine;
    ReconnectPolicy _policy;
    RoomTransport* _transport;
    QString _url;
    QString _token;
    RoomConnectOptions _options;
    bool _reconnecting = false;
    bool _ended = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::function<void()> _abortWait;
};

} // namespace quorvel
