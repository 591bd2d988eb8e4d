#pragma once

#include "core/network/signalr/deferred.h"
#include "core/network/signalr/hub_transport.h"

#include <QPointer>
#include <chrono>

class QWebSocket;

namespace quorvel {

class Clock;

// Records as WebSocket text frames. The access token travels only in the Authorization header of the
// upgrade request: a query item (what browsers must use, unable to set headers) ends up in proxy and
// server logs. A frame or message from the server longer than the record limit is refused as it
// arrives, before the socket holds more of it.
class WebSocketTransport final : public HubTransport {
    Q_OBJECT
public:
    // `closeTimeout`: how long `stop` waits for the server to answer the close before dropping the socket.
    WebSocketTransport(Clock& clock, std::chrono::milliseconds closeTimeout, qsizetype maxMessageSize,
                       QObject* parent = nullptr);

    QString name() const override { return QStringLiteral("WebSockets"); }
    bool inherentKeepAlive() const override { return false; }

    QCoro::Task<> open(QUrl url, QString accessToken) override;
    QCoro::Task<> send(QByteArray records) override;
    QCoro::Task<> stop() override;

    // http becomes ws, https becomes wss.
    static QUrl webSocketUrl(const QUrl& hubUrl);

private:
    void _onDisconnected();

    Clock& _clock;
    std::chrono::milliseconds _closeTimeout;
    qsizetype _maxMessageSize;
    QPointer<QWebSocket> _socket;
    Deferred<void> _opening;
    bool _open = false;
    bool _stopping = false;
    // Whether a close frame went out (ours, or the answer to the peer's) before the socket ended.
    bool _closeHandshake = false;
};

} // namespace quorvel
