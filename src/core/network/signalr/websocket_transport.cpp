#include "core/network/signalr/websocket_transport.h"

#include "core/network/quorvel_http_overrides.h"
#include "core/network/signalr/deferred.h"
#include "core/network/signalr/hub_exception.h"
#include "core/util/clock.h"

#include <QNetworkRequest>
#include <QWebSocket>

namespace quorvel {

WebSocketTransport::WebSocketTransport(Clock& clock, std::chrono::milliseconds closeTimeout,
                                       qsizetype maxMessageSize, QObject* parent)
    : HubTransport(parent)
    , _clock(clock)
    , _closeTimeout(closeTimeout)
    , _maxMessageSize(maxMessageSize)
{
}

QUrl WebSocketTransport::webSocketUrl(const QUrl& hubUrl)
{
    QUrl url = hubUrl;
    if (url.scheme() == QLatin1String("https"))
        url.setScheme(QStringLiteral("wss"));
    else if (url.scheme() == QLatin1String("http"))
        url.setScheme(QStringLiteral("ws"));
    return url;
}

QCoro::Task<> WebSocketTransport::open(QUrl url, QString accessToken)
{
    QNetworkRequest request(webSocketUrl(url));
    if (!accessToken.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());

    QWebSocket* socket = createWebSocket(this);
    // Qt reads a whole message (2 GiB by default) before handing it out; past these limits it closes
    // the socket with 1009 instead.
    socket->setMaxAllowedIncomingFrameSize(quint64(_maxMessageSize));
    socket->setMaxAllowedIncomingMessageSize(quint64(_maxMessageSize));
    _socket = socket;
    _closeHandshake = false;
    const Deferred<void> opened;
    _opening = opened;
    connect(socket, &QWebSocket::connected, this, [this, opened] {
        _open = true;
        opened.resolve();
    });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, opened](QAbstractSocket::SocketError) {
                // errorString() may quote the URL with its tokens: keep only the reason after the last ": ".
                const QString reason = _socket ? _socket->errorString() : QString();
                opened.reject(HubException(QStringLiteral("WebSocket failed to connect: %1")
                                               .arg(reason.section(QStringLiteral(": "), -1))));
            });
    connect(socket, &QWebSocket::disconnected, this, [this, opened] {
        if (!opened.isSettled())
            opened.reject(HubException(QStringLiteral("WebSocket failed to connect.")));
        else
            _onDisconnected();
    });
    // Qt announces a close only when a close frame goes out, which it also does to answer the peer's.
    connect(socket, &QWebSocket::aboutToClose, this, [this] { _closeHandshake = true; });
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this](const QString& message) { Q_EMIT received(message.toUtf8()); });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this](const QByteArray& message) { Q_EMIT received(message); });
    socket->open(request);
    co_await opened;
}

void WebSocketTransport::_onDisconnected()
{
    const bool wasOpen = std::exchange(_open, false);
    if (_stopping || !wasOpen || !_socket)
        return;
    // Without a close frame the peer or the network vanished: Qt still reports its default code 1000
    // then, so the loss is named as the abnormal closure it is.
    const QWebSocketProtocol::CloseCode code =
        _closeHandshake ? _socket->closeCode() : QWebSocketProtocol::CloseCodeAbnormalDisconnection;
    QString error;
    if (code != QWebSocketProtocol::CloseCodeNormal) {
        const QString reason = _closeHandshake ? _socket->closeReason() : QString();
        error = QStringLiteral("WebSocket closed with status code: %1 (%2).")
                    .arg(int(code))
                    .arg(reason.isEmpty() ? QStringLiteral("no reason given") : reason);
    }
    if (code == QWebSocketProtocol::CloseCodeTooMuchData)
        Q_EMIT refused(error);
    else
        Q_EMIT lost(error);
}

QCoro::Task<> WebSocketTransport::send(QByteArray records)
{
    if (!_socket || !_open)
        throw HubException(QStringLiteral("WebSocket is not in the OPEN state."));
    _socket->sendTextMessage(QString::fromUtf8(records));
    co_return;
}

QCoro::Task<> WebSocketTransport::stop()
{
    _stopping = true;
    _open = false;
    // An upgrade still under way ends here, whatever the socket reports.
    _opening.reject(HubException(QStringLiteral("WebSocket was stopped."), HubException::Reason::Canceled));
    QPointer<QWebSocket> socket = _socket;
    if (!socket)
        co_return;
    if (socket->state() == QAbstractSocket::ConnectedState) {
        // Wait for the server's answer to the close, but not for ever.
        Deferred<void> closed;
        connect(socket.data(), &QWebSocket::disconnected, socket, [closed] { closed.resolve(); });
        ClockTimer* timer = _clock.createTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &ClockTimer::timeout, socket.data(), [closed] { closed.resolve(); });
        timer->start(_closeTimeout);
        socket->close(QWebSocketProtocol::CloseCodeNormal);
        co_await closed;
    }
    if (socket) {
        socket->abort();
        socket->deleteLater();
    }
}

} // namespace quorvel
