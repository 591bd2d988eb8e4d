/*
 * Turns requests parsed by QAbstractHttpServer into RecordedRequest values and routes them to
 * three callbacks. A plain request goes to _onRequest with an exchange that can be answered later,
 * while an upgrade is first put to _onUpgrade. An accepted upgrade waits in _pendingUpgrades until
 * _takeWebSockets pairs it with its QWebSocket; a refused one leaves its status in _refusals for
 * missingHandler. Both tables use the peer port as key, since it stays the same from the request
 * to the WebSocket.
 */
#include "org_server/http_listener.h"

#include "org_server/http_exchange.h"
#include "org_server/multipart_parser.h"

#include <QHttpServerRequest>
#include <QTcpSocket>
#include <QWebSocket>

namespace quorvel {

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

RecordedRequest record(const QHttpServerRequest& request)
{
    RecordedRequest r;
    r.method = methodName(request.method());
    // rawPath keeps the percent-encoding that path loses: "/files/a%2Fb" stays as it is here but
    // becomes "/files/a/b" in path.
    r.rawPath = request.url().path(QUrl::FullyEncoded).toUtf8();
    r.path = request.url().path(QUrl::FullyDecoded);
    r.query = QUrlQuery(request.url());
    r.headers = request.headers();
    r.body = request.body();
    // Comes last because it needs the headers and body stored above.
    r.parts = parseMultipart(r.header("Content-Type"), r.body);
    return r;
}

bool wantsKeepAlive(const RecordedRequest& r)
{
    // HTTP/1.1 connections persist by default, so a missing Connection header means keep-alive.
    return !r.header("Connection").toLower().contains("close");
}

bool isWebSocketUpgrade(const QHttpServerRequest& request)
{
    return request.value("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
}

} // namespace

HttpListener::HttpListener(RequestSink onRequest, UpgradeCheck onUpgrade, WebSocketSink onWebSocket,
                           QObject* parent)
    : QAbstractHttpServer(parent)
    , _onRequest(std::move(onRequest))
    , _onUpgrade(std::move(onUpgrade))
    , _onWebSocket(std::move(onWebSocket))
{
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &HttpListener::_takeWebSockets);
}

void HttpListener::abortConnections()
{
    // The loop works on its own copy, because abort() emits signals at once and code run by them
    // may touch _sockets.
    const auto sockets = _sockets;
    _sockets.clear();
    for (const QPointer<QTcpSocket>& socket : sockets) {
        if (socket)
            socket->abort();
    }
}

bool HttpListener::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // Drops entries whose socket has been deleted. A keep-alive socket comes through here once per
    // request, hence the check for duplicates.
    _sockets.removeAll(nullptr);
    if (!_sockets.contains(socket))
        _sockets.append(socket);

    RecordedRequest r = record(request);
    if (isWebSocketUpgrade(request)) {
        // Returning true with nothing written lets the base class hand the socket to its WebSocket
        // server; returning false sends it to missingHandler, which answers the refusal instead.
        const int refusal = _onUpgrade(r);
        if (refusal == 0) {
            _pendingUpgrades.insert(socket->peerPort(), r);
            return true;
        }
        _refusals.insert(socket->peerPort(), refusal);
        return false;
    }
    _onRequest(r, std::make_shared<HttpExchange>(socket, wantsKeepAlive(r)));
    return true;
}

void HttpListener::missingHandler(const QHttpServerRequest&, QTcpSocket* socket)
{
    // take() also removes the entry, so a later request from the same port does not inherit it.
    // Without an entry it gives 0, which becomes 404.
    const int status = _refusals.take(socket->peerPort());
    HttpExchange(socket, false).respond(TestResponse::empty(status ? status : 404));
}

void HttpListener::_takeWebSockets()
{
    while (hasPendingWebSocketConnections()) {
        // release() passes ownership out of the unique_ptr, so the socket must be either deleted
        // here or handed to _onWebSocket.
        QWebSocket* socket = nextPendingWebSocketConnection().release();
        const auto pending = _pendingUpgrades.constFind(socket->peerPort());
        if (pending == _pendingUpgrades.constEnd()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Copied because erase() destroys the stored request before the callback uses it.
        const RecordedRequest r = *pending;
        _pendingUpgrades.erase(pending);
        _onWebSocket(socket, r);
    }
}

} // namespace quorvel
