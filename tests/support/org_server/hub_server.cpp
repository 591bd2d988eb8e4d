/*
 * Serves a JSON hub protocol over WebSockets or long polling and keeps the state of each client
 * connection. A Connection is made by _negotiate, or by adoptWebSocket when the client skipped
 * negotiation. Bytes from both transports meet in _receive, are cut into records and pass through
 * _handleRecord to the handshake, the method handlers or a waiting invokeClient. Outgoing records
 * pass through _deliver, which writes to the socket or fills the outbox that _flushPoll empties
 * into a held poll. _finish ends a Connection but leaves it in _connections, so pointers to it
 * stay valid while the server lives.
 */
#include "org_server/hub_server.h"

#include "org_server/completion_waiter.h"
#include "org_server/http_exchange.h"
#include "org_server/recorded_request.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebSocket>

#include <optional>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Ends each record. JSON escapes control characters inside strings, so well-formed JSON text does
// not contain this byte and _receive() can split on it without parsing.
constexpr char kRecordSeparator = '\x1e';
constexpr int kMessageInvocation = 1;
constexpr int kMessageCompletion = 3;
constexpr int kMessageStreamInvocation = 4;
constexpr int kMessageClose = 7;

QByteArray record(const QJsonObject& message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + kRecordSeparator;
}

QString randomId()
{
    // 16 random bytes, filled as four 32-bit words, become 22 characters of unpadded base64url.
    // That alphabet has no '+', '/' or '=', so the id can stand in a query string unescaped.
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The token a request presents: the bearer header (what non-browser clients send) or the
// "access_token" query item (what browsers must use for WebSockets).
QString presentedToken(const RecordedRequest& request)
{
    const QString bearer = request.bearerToken();
    return bearer.isEmpty() ? request.queryValue(u"access_token"_s) : bearer;
}

QString transportName(HubServer::Transport transport)
{
    return transport == HubServer::Transport::WebSockets ? u"WebSockets"_s : u"LongPolling"_s;
}

} // namespace

// One client's state. It stays after the end so that late requests can still be told apart: a
// long-polling client that ended gracefully gets 204 on its next poll, while a dropped one is
// marked forgotten, is skipped by _byKey() and gets 404.
struct HubServer::Connection {
    QString id;  // the public connection id hub code sees
    QString key; // what the client puts in ?id= (the connection token, or the id for negotiate v0)
    // Empty until the first poll or a WebSocket claims the connection; not changed after that.
    std::optional<Transport> transport;
    QString accessToken;
    QPointer<QWebSocket> socket;
    QByteArray inbound; // an incomplete record waiting for its separator
    bool handshaken = false;
    bool finished = false;
    bool forgotten = false;     // dropped: its id is unknown from now on
    bool endAfterFlush = false; // long polling: end once the queued records went out
    QByteArray outbox;          // long polling: records waiting for a poll
    std::shared_ptr<HttpExchange> heldPoll;
    QTimer holdTimer;
};

HubServer::HubServer(const QString& path, QObject* parent)
    : QObject(parent)
    , _path(path)
    , _pingTimer(new QTimer(this))
{
    connect(_pingTimer, &QTimer::timeout, this, &HubServer::_ping);
    _pingTimer->start(std::chrono::seconds(15));
}

HubServer::~HubServer()
{
    // The sockets are children of this object and would be deleted only in ~QObject, after
    // _connections is gone. Aborting them here ends them while their Connection still exists.
    for (auto& c : _connections) {
        c->holdTimer.stop();
        if (c->socket)
            c->socket->abort();
        if (c->heldPoll)
            c->heldPoll->drop();
    }
}

void HubServer::onInvoke(const QString& target, MethodHandler handler)
{
    _methods.insert(target, std::move(handler));
}

void HubServer::removeMethod(const QString& target)
{
    _methods.remove(target);
}

void HubServer::setPingInterval(std::chrono::milliseconds interval)
{
    // Zero must stop the timer explicitly, because a QTimer with interval 0 fires on each pass of
    // the event loop.
    if (interval.count() <= 0)
        _pingTimer->stop();
    else
        _pingTimer->start(interval);
}

void HubServer::setLongPollHoldTimeout(std::chrono::milliseconds timeout)
{
    // Read when a poll starts to be held, so a poll already waiting keeps its old timeout.
    _holdTimeout = timeout;
}

void HubServer::setWebSocketsRefused(bool refused)
{
    _webSocketsRefused = refused;
}

void HubServer::setOfferedTransports(const QList<Transport>& transports)
{
    _offered = transports;
}

void HubServer::setAcceptedTokens(const QStringList& tokens)
{
    _acceptedTokens = tokens;
}

void HubServer::setNegotiateRedirect(const QUrl& url, const QString& accessToken)
{
    // Redirect and error share this one field, so the later call replaces the earlier.
    _negotiateOverride = QJsonObject{{u"url"_s, url.toString()}, {u"accessToken"_s, accessToken}};
}

void HubServer::setNegotiateError(const QString& message)
{
    _negotiateOverride = QJsonObject{{u"error"_s, message}};
}

void HubServer::clearNegotiateOverride()
{
    _negotiateOverride = {};
}

void HubServer::setHandshakeError(const QString& message)
{
    _handshakeError = message;
}

// --- talking to clients ----------------------------------------------------------------------------------

void HubServer::sendToAll(const QString& target, const QJsonArray& arguments)
{
    for (const QString& id : connectionIds())
        send(id, target, arguments);
}

void HubServer::send(const QString& connectionId, const QString& target, const QJsonArray& arguments)
{
    sendRecords(
        connectionId,
        {QJsonObject{{u"type"_s, kMessageInvocation}, {u"target"_s, target}, {u"arguments"_s, arguments}}});
}

void HubServer::sendRecords(const QString& connectionId, const QList<QJsonObject>& messages)
{
    // Joined first, so the records travel in one WebSocket message or are queued for polling in
    // one step, not one by one.
    QByteArray bytes;
    for (const QJsonObject& m : messages)
        bytes += record(m);
    sendRaw(connectionId, bytes);
}

void HubServer::sendRaw(const QString& connectionId, const QByteArray& bytes)
{
    // The bytes go out without an added separator, so a caller can send partial or malformed
    // records. _open() throws ConnectionLost for an unknown or finished connection but does not
    // ask for a completed handshake.
    _deliver(_open(connectionId), bytes);
}

void HubServer::setFrameSize(const QString& connectionId, quint64 bytes)
{
    // A long-polling connection has no socket, so the call has no effect there.
    if (QWebSocket* socket = _open(connectionId).socket)
        socket->setOutgoingFrameSize(bytes);
}

QString HubServer::startClientInvocation(const QString& connectionId, const QString& target,
                                         const QJsonArray& arguments)
{
    Connection& c = _open(connectionId);
    // One counter serves all connections, which lets _waiters use the invocation id alone as its
    // key.
    const QString invocationId = u"s%1"_s.arg(_nextInvocation++);
    _deliver(c, record(QJsonObject{{u"type"_s, kMessageInvocation},
                                   {u"target"_s, target},
                                   {u"arguments"_s, arguments},
                                   {u"invocationId"_s, invocationId}}));
    return invocationId;
}

// The parameters are taken by value because the coroutine outlives the call that started it, and
// references could dangle after the co_await.
QCoro::Task<QJsonObject> HubServer::invokeClient(QString connectionId, QString target, QJsonArray arguments)
{
    // Stricter than _open(): a client that has not finished its handshake is refused too.
    if (!_byId(connectionId) || _byId(connectionId)->finished || !_byId(connectionId)->handshaken)
        throw ConnectionLost("No open hub connection " + connectionId.toStdString());
    const QString invocationId = startClientInvocation(connectionId, target, arguments);
    // Nothing suspends between sending and registering the waiter, so the answer, which arrives
    // through the event loop, cannot come before the waiter is in place.
    auto* waiter = new CompletionWaiter(this);
    _waiters.insert(invocationId, {connectionId, waiter});
    co_await qCoro(waiter, &CompletionWaiter::finished);
    const QJsonObject completion = waiter->completion;
    const bool lost = waiter->lost;
    waiter->deleteLater();
    if (lost)
        throw ConnectionLost("The hub connection closed before the client answered " + target.toStdString());
    co_return completion;
}

void HubServer::closeConnection(const QString& connectionId, const QString& error, bool allowReconnect)
{
    Connection& c = _open(connectionId);
    QJsonObject close{{u"type"_s, kMessageClose}};
    if (!error.isEmpty())
        close.insert(u"error"_s, error);
    if (allowReconnect)
        close.insert(u"allowReconnect"_s, true);
    // The close record must be delivered first: _endAfterDelivery() may set endAfterFlush, after
    // which _deliver() discards whatever it is given.
    _deliver(c, record(close));
    _endAfterDelivery(c);
}

void HubServer::dropConnection(const QString& connectionId)
{
    // An unknown id is ignored. A connection that already ended gracefully becomes forgotten, so
    // its later polls get 404 instead of 204.
    if (Connection* c = _byId(connectionId))
        _finish(*c, Ending::Abrupt);
}

void HubServer::dropAll()
{
    for (auto& c : _connections)
        _finish(*c, Ending::Abrupt);
}

// --- inspecting ------------------------------------------------------------------------------------------

int HubServer::connectionCount() const
{
    return int(connectionIds().size());
}

QStringList HubServer::connectionIds() const
{
    QStringList ids;
    for (const QString& id : _handshakeOrder) {
        // No null check is needed: ids enter _handshakeOrder from existing connections, and
        // connections are not removed from _connections.
        if (!_byId(id)->finished)
            ids.append(id);
    }
    return ids;
}

QStringList HubServer::allConnectionIds() const
{
    return _handshakeOrder;
}

HubServer::Transport HubServer::transport(const QString& connectionId) const
{
    const Connection* c = _byId(connectionId);
    // Falls back to WebSockets for an unknown id and for a connection that no transport has
    // claimed yet.
    return c && c->transport ? *c->transport : Transport::WebSockets;
}

QString HubServer::accessToken(const QString& connectionId) const
{
    const Connection* c = _byId(connectionId);
    return c ? c->accessToken : QString();
}

QList<HubInvocation> HubServer::invocations(const QString& target) const
{
    QList<HubInvocation> found;
    for (const HubInvocation& i : _invocations) {
        // An empty target selects all logged calls.
        if (target.isEmpty() || i.target == target)
            found.append(i);
    }
    return found;
}

QList<QJsonObject> HubServer::receivedMessages(const QString& connectionId) const
{
    QList<QJsonObject> found;
    for (const auto& [id, message] : _received) {
        if (connectionId.isEmpty() || id == connectionId)
            found.append(message);
    }
    return found;
}

int HubServer::pingsReceived(const QString& connectionId) const
{
    int pings = 0;
    for (const QJsonObject& m : receivedMessages(connectionId)) {
        // 6 is the record type that _ping() sends. With an empty connectionId the pings of all
        // connections are counted together.
        if (m.value(u"type"_s).toInt() == 6)
            ++pings;
    }
    return pings;
}

void HubServer::clearLog()
{
    _invocations.clear();
    _received.clear();
}

// --- HTTP side -----------------------------------------------------------------------------------------

void HubServer::handleHttp(const RecordedRequest& request, std::shared_ptr<HttpExchange> exchange)
{
    if (request.path == _path + u"/negotiate"_s) {
        _negotiate(request, *exchange);
        return;
    }
    // The checks run in a fixed order: a missing id gives 400, a token that is not accepted 401,
    // and an unknown or forgotten connection 404.
    const QString key = request.queryValue(u"id"_s);
    if (key.isEmpty()) {
        exchange->respond(TestResponse::text("Connection ID required", 400));
        return;
    }
    if (!_authorised(request)) {
        exchange->respond(TestResponse::empty(401).withHeader("WWW-Authenticate", "Bearer"));
        return;
    }
    Connection* c = _byKey(key);
    if (!c) {
        exchange->respond(TestResponse::text("No Connection with that ID", 404));
        return;
    }
    if (request.method == "GET") {
        _poll(*c, request, std::move(exchange));
    } else if (request.method == "POST") {
        // Posting is valid only once the first poll has claimed the connection for long polling;
        // before that, transport is empty and the client gets 404.
        if (c->finished || c->transport != Transport::LongPolling) {
            exchange->respond(TestResponse::text("No Connection with that ID", 404));
            return;
        }
        // Answered before the records are handled, since this answer only confirms receipt.
        // Completions and other hub records go out through a poll.
        exchange->respond(TestResponse::empty(200));
        _receive(*c, request.body);
    } else if (request.method == "DELETE") {
        // A repeated DELETE gets 202 again, because a gracefully finished connection is still
        // found by its key and _finish() does nothing the second time. A poll held at the first
        // DELETE is answered with 204.
        exchange->respond(TestResponse::empty(202));
        _finish(*c, Ending::Graceful);
    } else {
        exchange->respond(TestResponse::empty(405));
    }
}

void HubServer::_negotiate(const RecordedRequest& request, HttpExchange& exchange)
{
    if (request.method != "POST") {
        exchange.respond(TestResponse::empty(405));
        return;
    }
    if (!_authorised(request)) {
        exchange.respond(TestResponse::empty(401).withHeader("WWW-Authenticate", "Bearer"));
        return;
    }
    // Checked after the token, and before a Connection is created, so a redirect or error leaves
    // no state behind.
    if (!_negotiateOverride.isEmpty()) {
        exchange.respond(TestResponse::json(_negotiateOverride));
        return;
    }
    // A missing version means version 0; anything above what this server speaks is answered with 1.
    const int version = std::clamp(request.queryValue(u"negotiateVersion"_s).toInt(), 0, 1);
    Connection& c = _newConnection(version >= 1);
    c.accessToken = presentedToken(request);

    QJsonArray transports;
    for (Transport t : _offered) {
        const QJsonArray formats = QJsonArray{u"Text"_s, u"Binary"_s};
        transports.append(QJsonObject{{u"transport"_s, transportName(t)}, {u"transferFormats"_s, formats}});
    }
    QJsonObject answer{
        {u"connectionId"_s, c.id}, {u"negotiateVersion"_s, version}, {u"availableTransports"_s, transports}};
    if (version >= 1)
        answer.insert(u"connectionToken"_s, c.key);
    exchange.respond(TestResponse::json(answer));
}

int HubServer::checkUpgrade(const RecordedRequest& request) const
{
    if (_webSocketsRefused)
        return 403;
    if (!_authorised(request))
        return 401;
    const QString key = request.queryValue(u"id"_s);
    if (key.isEmpty())
        return 0; // the client skipped negotiation
    // The client negotiated, so its connection must exist, still be running and not be claimed by
    // a transport; a second upgrade for a claimed one gets 409.
    const Connection* c = _byKey(key);
    if (!c || c->finished)
        return 404;
    if (c->transport)
        return 409;
    return 0;
}

void HubServer::adoptWebSocket(QWebSocket* socket, const RecordedRequest& upgradeRequest)
{
    const QString key = upgradeRequest.queryValue(u"id"_s);
    Connection* c = key.isEmpty() ? &_newConnection(true) : _byKey(key);
    // checkUpgrade() tested the same conditions, but things may have changed before the socket
    // arrived. If two upgrades with one id both pass the check, the first adopted here wins and
    // the second is aborted.
    if (!c || c->finished || c->transport) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    c->transport = Transport::WebSockets;
    const QString token = presentedToken(upgradeRequest);
    // A token sent with the upgrade replaces the one from negotiation; without one, the earlier
    // token stays.
    if (!token.isEmpty())
        c->accessToken = token;
    c->socket = socket;
    socket->setParent(this);
    // Capturing the raw pointer works because Connection objects stay at their address in
    // _connections, and _finish() disconnects these handlers from the socket.
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, c](const QString& message) { _receive(*c, message.toUtf8()); });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, c](const QByteArray& message) { _receive(*c, message); });
    connect(socket, &QWebSocket::disconnected, this, [this, c] { _finish(*c, Ending::Graceful); });
}

void HubServer::_poll(Connection& c, const RecordedRequest& request, std::shared_ptr<HttpExchange> exchange)
{
    if (c.transport == Transport::WebSockets) {
        exchange->respond(TestResponse::text("Connection uses WebSockets", 400));
        return;
    }
    if (!c.transport) {
        // The first poll is the client's connect step: answered at once so it can send its handshake.
        c.transport = Transport::LongPolling;
        const QString token = presentedToken(request);
        if (!token.isEmpty())
            c.accessToken = token;
        exchange->respond(TestResponse::empty(200));
        return;
    }
    if (c.finished) {
        exchange->respond(TestResponse::empty(204));
        return;
    }
    // One poll is held at a time. The older one is answered with 204 before the new one takes its
    // place.
    if (c.heldPoll && c.heldPoll->isOpen())
        c.heldPoll->respond(TestResponse::empty(204));
    c.heldPoll = std::move(exchange);
    // Records that gathered between polls go out at once. Otherwise the wait begins, and start()
    // on a running timer restarts it, so the new poll gets the full hold time.
    if (!c.outbox.isEmpty())
        _flushPoll(c);
    else
        c.holdTimer.start(_holdTimeout);
}

// --- hub protocol ------------------------------------------------------------------------------------------

void HubServer::_receive(Connection& c, const QByteArray& data)
{
    // Messages need not match records. If one message brings a whole record and half of the next,
    // the first is handled and the half stays in inbound until its separator arrives.
    c.inbound += data;
    qsizetype end;
    while (!c.finished && (end = c.inbound.indexOf(kRecordSeparator)) >= 0) {
        const QByteArray one = c.inbound.left(end);
        // Removed before it is handled, so a nested _receive() started from a slot or handler does
        // not see the same record again. The loop tests finished each time because handling a
        // record can end the connection.
        c.inbound.remove(0, end + 1);
        _handleRecord(c, one);
    }
}

void HubServer::_handleRecord(Connection& c, const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        // A connection whose first record is not a handshake is closed; garbage later is ignored.
        if (!c.handshaken)
            _finish(c, Ending::Graceful);
        return;
    }
    const QJsonObject message = doc.object();
    if (!c.handshaken) {
        _handshake(c, message);
        return;
    }

    // Handshake records returned above, so they do not appear in receivedMessages().
    _received.append({c.id, message});
    emit messageReceived(c.id, message);
    // A slot connected to the signal may have closed or dropped the connection.
    if (c.finished)
        return;
    switch (message.value(u"type"_s).toInt()) {
    case kMessageInvocation:
    case kMessageStreamInvocation:
        _handleInvocation(c, message);
        break;
    case kMessageCompletion:
        emit clientCompletion(c.id, message);
        // Calls made directly through startClientInvocation() have no waiter, so for them this
        // does nothing and the signal above reports the answer.
        _completeWaiter(message.value(u"invocationId"_s).toString(), message, false);
        break;
    case kMessageClose:
        _finish(c, Ending::Graceful);
        break;
    default:
        break; // pings keep nothing alive here; cancellations are only logged
    }
}

void HubServer::_handshake(Connection& c, const QJsonObject& message)
{
    const QString protocol = message.value(u"protocol"_s).toString();
    // A configured error wins over the protocol check. Without one, a client asking for "xml" is
    // told "Requested protocol 'xml' is not available." A refused client is not marked handshaken,
    // so neither clientConnected nor clientDisconnected is emitted for it.
    QString refusal = _handshakeError;
    if (refusal.isEmpty() && protocol != u"json")
        refusal = u"Requested protocol '%1' is not available."_s.arg(protocol);
    if (!refusal.isEmpty()) {
        _deliver(c, record(QJsonObject{{u"error"_s, refusal}}));
        _endAfterDelivery(c);
        return;
    }
    // State is set and the empty object that means success is delivered before the signal, so a
    // slot on clientConnected can already find the connection by id and send to it after the
    // handshake answer.
    c.handshaken = true;
    _handshakeOrder.append(c.id);
    _deliver(c, record(QJsonObject{}));
    emit clientConnected(c.id);
}

void HubServer::_handleInvocation(Connection& c, const QJsonObject& message)
{
    const HubInvocation invocation{c.id, message.value(u"target"_s).toString(),
                                   message.value(u"arguments"_s).toArray(),
                                   message.value(u"invocationId"_s).toString(), message};
    // Logged before the method is looked up, so unknown methods and stream calls show up in
    // invocations() as well.
    _invocations.append(invocation);
    emit invocationReceived(invocation);

    const bool wantsCompletion = !invocation.invocationId.isEmpty();
    QJsonObject completion{{u"type"_s, kMessageCompletion}, {u"invocationId"_s, invocation.invocationId}};
    const auto method = _methods.constFind(invocation.target);
    if (message.value(u"type"_s).toInt() == kMessageStreamInvocation) {
        completion.insert(u"error"_s, u"Streaming is not supported by this server."_s);
    } else if (method == _methods.constEnd()) {
        completion.insert(u"error"_s, u"Unknown hub method '%1'."_s.arg(invocation.target));
    } else {
        // Copied: the handler may replace itself.
        const MethodHandler handler = *method;
        try {
            const QJsonValue result = handler(invocation.arguments, c.id);
            // A null or undefined result gives a completion without a "result" member, which is
            // how a method that returns nothing is answered.
            if (!result.isNull() && !result.isUndefined())
                completion.insert(u"result"_s, result);
        } catch (const NoAnswer&) {
            // The handler chose to stay silent, so the client gets no completion even if it sent
            // an invocation id. Other std::exceptions become the completion's error text.
            return;
        } catch (const std::exception& e) {
            completion.insert(u"error"_s, QString::fromUtf8(e.what()));
        }
    }
    // A non-blocking send has no id to answer, and the handler itself may have ended the
    // connection.
    if (wantsCompletion && !c.finished)
        _deliver(c, record(completion));
}

void HubServer::_completeWaiter(const QString& invocationId, const QJsonObject& completion, bool lost)
{
    // take() removes the entry, so a waiter is completed once, by the answer or by the loss of the
    // connection, whichever comes first. For an unknown id it returns a default pair with a null
    // pointer.
    auto* waiter = static_cast<CompletionWaiter*>(_waiters.take(invocationId).second);
    if (!waiter)
        return;
    // Both fields are set before the signal, because invokeClient() reads them as soon as it
    // resumes.
    waiter->completion = completion;
    waiter->lost = lost;
    emit waiter->finished();
}

void HubServer::_deliver(Connection& c, const QByteArray& bytes)
{
    // Once endAfterFlush is set, the outbox ends with the last record the client should see, so
    // later ones are discarded.
    if (c.finished || c.endAfterFlush)
        return;
    if (c.transport == Transport::WebSockets) {
        if (c.socket)
            c.socket->sendTextMessage(QString::fromUtf8(bytes));
        return;
    }
    c.outbox += bytes;
    _flushPoll(c);
}

void HubServer::_flushPoll(Connection& c)
{
    // If the polling client has gone away, the records stay in the outbox for the next poll.
    if (!c.heldPoll || !c.heldPoll->isOpen() || c.outbox.isEmpty())
        return;
    c.holdTimer.stop();
    c.heldPoll->respond(TestResponse::text(c.outbox));
    // The poll and the outbox are cleared before _finish() so that it finds no poll left to
    // answer.
    c.heldPoll.reset();
    c.outbox.clear();
    if (c.endAfterFlush)
        _finish(c, Ending::Graceful);
}

void HubServer::_endAfterDelivery(Connection& c)
{
    if (c.transport == Transport::WebSockets) {
        // The records were already handed to the socket, so they go out ahead of the close frame.
        _finish(c, Ending::Graceful);
        return;
    }
    // Long polling: the records wait for the next poll; the poll after that learns the end (204).
    c.endAfterFlush = true;
    // An empty outbox means a held poll has just taken the records, so the connection can end now.
    // Otherwise _flushPoll() ends it when the next poll collects them.
    if (c.outbox.isEmpty())
        _finish(c, Ending::Graceful);
}

void HubServer::_finish(Connection& c, Ending ending)
{
    // Ending twice is harmless, but an abrupt end after a graceful one still makes the id unknown.
    // The reverse does not undo that.
    if (c.finished) {
        if (ending == Ending::Abrupt)
            c.forgotten = true;
        return;
    }
    // Set first, because the steps below emit signals and resume coroutines that may call back
    // into this server.
    c.finished = true;
    c.forgotten = ending == Ending::Abrupt;
    c.holdTimer.stop();
    if (QWebSocket* socket = c.socket) {
        // The pointer is cleared and the handlers are disconnected before abort() or close(), so
        // the resulting disconnected signal does not lead back here. deleteLater() is used because
        // this may be running inside one of the socket's own signals.
        c.socket = nullptr;
        socket->disconnect(this);
        if (ending == Ending::Abrupt)
            socket->abort();
        else if (socket->state() == QAbstractSocket::ConnectedState)
            socket->close(QWebSocketProtocol::CloseCodeNormal);
        socket->deleteLater();
    }
    if (c.heldPoll) {
        if (ending == Ending::Abrupt)
            c.heldPoll->drop();
        else
            c.heldPoll->respond(TestResponse::empty(204));
        c.heldPoll.reset();
    }
    // Iterates over a copy of the keys, since _completeWaiter() removes entries and a resumed
    // coroutine may add new ones.
    const QStringList pending = _waiters.keys();
    for (const QString& invocationId : pending) {
        if (_waiters.value(invocationId).first == c.id)
            _completeWaiter(invocationId, {}, true);
    }
    // Pairs with clientConnected, which is emitted only after an accepted handshake.
    if (c.handshaken)
        emit clientDisconnected(c.id);
}

void HubServer::_ping()
{
    const QByteArray ping = record(QJsonObject{{u"type"_s, 6}});
    for (auto& c : _connections) {
        // On long polling a ping goes through the outbox, so it answers a held poll early or waits
        // for the next one.
        if (c->handshaken && !c->finished)
            _deliver(*c, ping);
    }
}

HubServer::Connection& HubServer::_newConnection(bool withToken)
{
    auto c = std::make_unique<Connection>();
    c->id = randomId();
    // Without a token the key equals the id, so a version 0 client can send its connectionId back
    // as ?id=.
    c->key = withToken ? randomId() : c->id;
    c->holdTimer.setSingleShot(true);
    Connection* raw = c.get();
    // The timer is a member of the Connection it points to, so it cannot fire after that object is
    // gone. An empty 200 tells the client that nothing came and the connection goes on, unlike
    // 204.
    connect(&c->holdTimer, &QTimer::timeout, this, [raw] {
        if (raw->heldPoll && raw->heldPoll->isOpen())
            raw->heldPoll->respond(TestResponse::empty(200));
        raw->heldPoll.reset();
    });
    _connections.push_back(std::move(c));
    return *raw;
}

HubServer::Connection* HubServer::_byKey(const QString& key) const
{
    for (const auto& c : _connections) {
        // Finished connections are still found unless they were dropped, which lets the callers
        // choose between 204 and 404.
        if (c->key == key && !c->forgotten)
            return c.get();
    }
    return nullptr;
}

HubServer::Connection* HubServer::_byId(const QString& connectionId) const
{
    for (const auto& c : _connections) {
        // Returns finished and forgotten connections too, so transport() and accessToken() still
        // work after the end; callers that need a live one use _open().
        if (c->id == connectionId)
            return c.get();
    }
    return nullptr;
}

HubServer::Connection& HubServer::_open(const QString& connectionId) const
{
    Connection* c = _byId(connectionId);
    if (!c || c->finished)
        throw ConnectionLost("No open hub connection " + connectionId.toStdString());
    return *c;
}

bool HubServer::_authorised(const RecordedRequest& request) const
{
    // An empty list turns the check off, and requests without a token pass as well.
    return _acceptedTokens.isEmpty() || _acceptedTokens.contains(presentedToken(request));
}

} // namespace quorvel
