/*
 * Runs the signalling conversation over an HTTP listener: a plain request is answered by path and
 * token, an upgrade is judged by _checkUpgrade(), and an accepted socket goes to _adopt(). From
 * then on _onMessage() parses each binary message, records it, answers pings and passes it on
 * through requestReceived(). The token, the join answer and the switches are read at the moment of
 * use, so a script change affects the next request or client.
 */
#include "media_room_server/media_room_server.h"

#include "org_server/http_exchange.h"
#include "org_server/http_listener.h"
#include "org_server/test_response.h"

#include <QDateTime>
#include <QHostAddress>
#include <QWebSocket>

#include <stdexcept>

namespace quorvel::testing {

MediaRoomServer::MediaRoomServer(QString token, QObject* parent) : QObject(parent), _token(std::move(token))
{
    _listener = new HttpListener(
        [this](const RecordedRequest& request, std::shared_ptr<HttpExchange> exchange) {
            if (request.path != QLatin1String("/rtc/validate")) {
                exchange->respond(TestResponse::empty(404));
                return;
            }
            exchange->respond(request.bearerToken() == _token ? TestResponse::text("success")
                                                              : TestResponse::text("invalid token", 401));
        },
        [this](const RecordedRequest& request) { return _checkUpgrade(request); },
        [this](QWebSocket* socket, const RecordedRequest&) { _adopt(socket); }, this);
    // Port 0 lets the system choose a free port, so servers can run side by side; a result of 0
    // means that listening failed.
    if (_listener->listen(QHostAddress::LocalHost, 0) == 0)
        throw std::runtime_error("The media room server could not listen on 127.0.0.1.");

    _join.mutable_room()->set_sid("RM_board");
    _join.mutable_room()->set_name("board");
    _join.mutable_participant()->set_sid("PA_self");
    _join.mutable_participant()->set_identity("me");
    _join.set_server_version("1.8.0");
    _join.set_ping_interval(15);
    _join.set_ping_timeout(20);
}

MediaRoomServer::~MediaRoomServer()
{
    // Done here, while the members that the socket callbacks use still exist.
    dropConnections();
}

QString MediaRoomServer::url() const
{
    const QList<quint16> ports = _listener->serverPorts();
    return QStringLiteral("http://127.0.0.1:%1").arg(ports.isEmpty() ? 0 : ports.first());
}

void MediaRoomServer::send(const livekit::SignalResponse& response)
{
    // Deleted sockets stay in the list as null pointers, hence the check.
    for (const QPointer<QWebSocket>& socket : std::as_const(_sockets))
        if (socket)
            _sendTo(socket, response);
}

void MediaRoomServer::dropConnections()
{
    // The list is emptied first, so whatever runs during abort() already finds no sockets here.
    const QList<QPointer<QWebSocket>> sockets = std::exchange(_sockets, {});
    for (const QPointer<QWebSocket>& socket : sockets) {
        if (!socket)
            continue;
        socket->abort();
        socket->deleteLater();
    }
}

int MediaRoomServer::connectionCount() const
{
    int count = 0;
    // A socket that is closing may still be listed, so its state is checked too.
    for (const QPointer<QWebSocket>& socket : _sockets)
        count += socket && socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    return count;
}

QList<livekit::SignalRequest> MediaRoomServer::received(livekit::SignalRequest::MessageCase kind) const
{
    QList<livekit::SignalRequest> out;
    for (const livekit::SignalRequest& request : _received)
        if (request.message_case() == kind)
            out.append(request);
    return out;
}

int MediaRoomServer::_checkUpgrade(const RecordedRequest& request)
{
    // Recorded before the checks, so refused upgrades are kept too. The result is 0 to accept,
    // otherwise the HTTP status of the refusal.
    _upgrades.append(request);
    if (request.path != QLatin1String("/rtc"))
        return 404;
    return request.bearerToken() == _token ? 0 : 401;
}

void MediaRoomServer::_adopt(QWebSocket* socket)
{
    socket->setParent(this);
    _sockets.append(socket);
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, socket](const QByteArray& data) { _onMessage(socket, data); });
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    // The join answer goes out before clientConnected(), so anything a slot sends in reply to that
    // signal arrives after it.
    if (!_joinSilent) {
        livekit::SignalResponse response;
        *response.mutable_join() = _join;
        _sendTo(socket, response);
    }
    Q_EMIT clientConnected();
}

void MediaRoomServer::_onMessage(QWebSocket* socket, const QByteArray& data)
{
    livekit::SignalRequest request;
    if (!request.ParseFromArray(data.constData(), int(data.size()))) {
        // An unreadable message is only counted: it is not recorded and raises no signal.
        ++_badMessages;
        return;
    }
    _received.append(request);
    // The client's own timestamp is echoed so that it can work out the round trip. Pings are
    // recorded and signalled even when they go unanswered.
    if (request.has_ping_req() && _answerPings) {
        livekit::SignalResponse pong;
        pong.mutable_pong_resp()->set_last_ping_timestamp(request.ping_req().timestamp());
        pong.mutable_pong_resp()->set_timestamp(QDateTime::currentMSecsSinceEpoch());
        _sendTo(socket, pong);
    }
    Q_EMIT requestReceived(request);
}

void MediaRoomServer::_sendTo(QWebSocket* socket, const livekit::SignalResponse& response)
{
    const std::string bytes = response.SerializeAsString();
    // The length is passed explicitly because serialised messages may contain zero bytes.
    socket->sendBinaryMessage(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

} // namespace quorvel::testing
