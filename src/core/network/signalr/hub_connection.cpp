/*
 * Runs a SignalR hub connection over one transport at a time: negotiate, open a transport, shake
 * hands, then exchange JSON records. start() and the reconnect timer both drive _connect(), a
 * coroutine that checks after its waits whether the connection was stopped, lost or deleted
 * meanwhile. Transport signals carry the generation they belong to, and a mismatch makes them
 * stale. invoke() parks its result in _pending until a completion, a timeout or the end of the
 * connection settles it. Losses and refusals go through _abort(); a stop() while connected says
 * goodbye to the server first.
 */
#include "core/network/signalr/hub_connection.h"

#include "core/network/signalr/hub_diag.h"
#include "core/network/signalr/hub_exception.h"
#include "core/network/signalr/hub_http.h"
#include "core/network/signalr/hub_protocol.h"
#include "core/network/signalr/long_polling_transport.h"
#include "core/network/signalr/websocket_transport.h"
#include "core/util/clock.h"

#include <QJsonDocument>

namespace quorvel {

using namespace std::chrono_literals;
using Reason = HubException::Reason;

namespace {
constexpr int kMaxNegotiateRedirects = 100;

const QString kNotConnected =
    QStringLiteral("Cannot send data if the connection is not in the 'Connected' State.");
const QString kStopped = QStringLiteral("The connection was stopped during negotiation.");
const QString kDestroyed = QStringLiteral("The connection was destroyed.");
const QString kInvocationCanceled =
    QStringLiteral("Invocation canceled due to the underlying connection being closed.");
const QString kServerTimeout =
    QStringLiteral("Server timeout elapsed without receiving a message from the server.");
const QString kNoResult = QStringLiteral("Client didn't provide a result.");

QString kindName(HubTransportKind kind)
{
    return kind == HubTransportKind::WebSockets ? QStringLiteral("WebSockets")
                                                : QStringLiteral("LongPolling");
}

// The hub URL as logs may show it: its query could carry tokens.
QString loggableUrl(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
}

// Holds the transport through a QPointer because its parent, the connection, may delete it while
// stop() waits. The caller can drop the returned task: a QCoro coroutine starts at once and runs
// on without it.
QCoro::Task<> stopAndDelete(QPointer<HubTransport> transport)
{
    if (!transport)
        co_return;
    co_await transport->stop();
    if (transport)
        transport->deleteLater();
}
} // namespace

HubConnection::HubConnection(HubConnectionOptions options, QObject* parent)
    : QObject(parent)
    , _options(std::move(options))
    , _clock(_options.clock ? *_options.clock : Clock::system())
    , _http(new HubHttp(_clock, this))
    , _keepAliveTimer(_clock.createTimer(this))
    , _serverTimeoutTimer(_clock.createTimer(this))
    , _reconnectTimer(_clock.createTimer(this))
    , _incoming(_options.maxRecordSize)
{
    // Each timer fires once and is started again by hand: keep-alive when a record is sent, server
    // timeout when data arrives, reconnect by _scheduleReconnect().
    _keepAliveTimer->setSingleShot(true);
    _serverTimeoutTimer->setSingleShot(true);
    _reconnectTimer->setSingleShot(true);
    connect(_keepAliveTimer, &ClockTimer::timeout, this, &HubConnection::_sendPing);
    connect(_serverTimeoutTimer, &ClockTimer::timeout, this,
            [this] { _onLost(_generation, kServerTimeout); });
    connect(_reconnectTimer, &ClockTimer::timeout, this, [this] { _reconnectOnce(); });
}

HubConnection::~HubConnection()
{
    // Whoever still awaits this connection resumes later and finds it gone.
    ++_generation;
    // Every result a coroutine may be waiting for is settled here: the handshake, a stop() in
    // progress and the open invocations. One left unsettled would keep its coroutine suspended for
    // ever.
    _handshake.reject(HubException(kDestroyed, Reason::Canceled));
    _stopped.resolve();
    _rejectPending(kDestroyed);
}

QString HubConnection::transportName() const
{
    return _transport ? _transport->name() : QString();
}

void HubConnection::on(const QString& method, Handler handler)
{
    // Names are stored in lower case and looked up the same way, so the server's spelling may
    // differ in case. Several handlers can share a method and run in the order they were added.
    _handlers[method.toLower()].append(std::move(handler));
}

void HubConnection::onInvocation(const QString& method, ResultHandler handler)
{
    // One result handler per method, since an invocation takes one answer; a second registration
    // replaces the first.
    _resultHandlers.insert(method.toLower(), std::move(handler));
}

// ---- start, reconnect, stop ----

quint64 HubConnection::_beginAttempt()
{
    // The two counters part when an attempt is aborted. Attempt 5 sets both to 5; a loss raises
    // only _generation to 6. _check() then sees that 5 is stale, while start() still finds
    // _attempt at 5 and knows that the failure is its own to report.
    _attempt = ++_generation;
    _abortError.clear();
    return _attempt;
}

// Must follow a wait before any member is touched again. It is given a QPointer, not called on the
// object, because the object may be gone.
void HubConnection::_check(const QPointer<HubConnection>& self, quint64 attempt)
{
    if (!self)
        throw HubException(kDestroyed, Reason::Canceled);
    if (self->_generation != attempt) {
        // An empty text means that no abort left a reason, for instance because a newer attempt
        // has begun and cleared it.
        if (self->_abortError.isEmpty())
            throw HubException(kStopped, Reason::Canceled);
        throw HubException(self->_abortError);
    }
}

QCoro::Task<> HubConnection::start()
{
    if (_state != State::Disconnected)
        throw HubException(
            QStringLiteral("Cannot start a HubConnection that is not in the 'Disconnected' state."));
    QPointer<HubConnection> self(this);
    const quint64 attempt = _beginAttempt();
    _setState(State::Connecting);
    std::exception_ptr failure;
    try {
        co_await _connect(attempt);
    } catch (...) {
        // Kept rather than handled here, so that deletion and a stop() in between are looked at
        // first and take precedence over the failure they caused.
        failure = std::current_exception();
    }
    if (!self)
        throw HubException(kDestroyed, Reason::Canceled);
    if (_attempt != attempt || _state != State::Connecting) {
        // stop() ran meanwhile and has already put the connection down.
        throw HubException(kStopped, Reason::Canceled);
    }
    if (failure) {
        const QString error = hubErrorText(failure);
        _diag(QStringLiteral("signalr.start.FAIL"), error);
        // Also needed when the attempt failed by itself, for instance on a handshake error: the
        // transport is still open then and has to be dropped.
        _abort(error);
        _setState(State::Disconnected);
        std::rethrow_exception(failure);
    }
    _setState(State::Connected);
}

// Asks the server which transports it offers and under which id. The parameters are taken by value
// because the coroutine outlives the caller's expressions.
QCoro::Task<HubNegotiation> HubConnection::_negotiate(QUrl url, QString accessToken)
{
    const QString prefix = QStringLiteral("Failed to complete negotiation with the server: ");
    HubHttpResponse response;
    try {
        response = co_await _http->request("POST", HubNegotiation::negotiateUrl(url), accessToken, {},
                                           _options.requestTimeout);
    } catch (const HubException& e) {
        throw HubException(prefix + e.message(), e.reason());
    }
    // From here on only locals: the connection may be gone.
    if (response.status != 200)
        throw HubException(prefix + QStringLiteral("HTTP %1.").arg(response.status));
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    if (!document.isObject())
        throw HubException(prefix + QStringLiteral("the answer is not a JSON object."));
    HubNegotiation negotiation = HubNegotiation::fromJson(document.object());
    // The server's own error text is passed on without the prefix.
    if (!negotiation.error.isEmpty())
        throw HubException(negotiation.error);
    if (negotiation.useStatefulReconnect)
        throw HubException(QStringLiteral("Client didn't negotiate Stateful Reconnect but the server did."));
    co_return negotiation;
}

HubTransport* HubConnection::_createTransport(HubTransportKind kind)
{
    // A message carries a record with its separator: a record of exactly the limit still fits.
    if (kind == HubTransportKind::WebSockets)
        return new WebSocketTransport(_clock, _options.requestTimeout, _options.maxRecordSize + 1, this);
    return new LongPollingTransport(_clock, _options.requestTimeout, this);
}

// Brings up a complete connection for one attempt or throws. It leaves the state alone: start()
// and _reconnectOnce() decide what success or failure means.
QCoro::Task<> HubConnection::_connect(quint64 attempt)
{
    QPointer<HubConnection> self(this);
    QString token;
    if (_options.accessTokenFactory) {
        // The factory is asked again for each attempt, so a reconnect can use a fresh token.
        token = co_await _options.accessTokenFactory();
        _check(self, attempt);
    }

    QUrl url = _options.url;
    HubNegotiation negotiation;
    // The first 100 redirects are followed; if the 101st answer redirects as well, the counter
    // stands at 100 and the attempt fails. A redirect without a token of its own keeps the present
    // one.
    for (int redirects = 0;; ++redirects) {
        negotiation = co_await _negotiate(url, token);
        _check(self, attempt);
        if (negotiation.redirectUrl.isEmpty())
            break;
        if (redirects >= kMaxNegotiateRedirects)
            throw HubException(QStringLiteral("Negotiate redirection limit exceeded."));
        url = QUrl(negotiation.redirectUrl);
        if (!negotiation.redirectAccessToken.isEmpty())
            token = negotiation.redirectAccessToken;
    }

    QStringList failures;
    QList<HubTransportKind> candidates;
    // The order in the options sets the preference and the server's offer only filters it. Reasons
    // for skipping a transport are collected for the final error.
    for (HubTransportKind kind : std::as_const(_options.transports)) {
        if (negotiation.transports.contains(kindName(kind)))
            candidates.append(kind);
        else
            failures.append(QStringLiteral("%1 is not offered by the server.").arg(kindName(kind)));
    }
    bool open = false;
    for (qsizetype i = 0; i < candidates.size() && !open; ++i) {
        if (i > 0) {
            // The failed transport may have used up the connection token.
            negotiation = co_await _negotiate(url, token);
            _check(self, attempt);
        }
        HubTransport* transport = _createTransport(candidates[i]);
        // Stored before it is opened, so that an abort during open() finds the transport and drops
        // it.
        _transport = transport;
        // The lambdas hold the attempt number, so a signal from this transport is ignored once the
        // generation has moved on.
        connect(transport, &HubTransport::received, this,
                [this, attempt](const QByteArray& data) { _onReceived(attempt, data); });
        connect(transport, &HubTransport::lost, this,
                [this, attempt](const QString& error) { _onLost(attempt, error); });
        connect(transport, &HubTransport::refused, this,
                [this, attempt](const QString& error) { _onRefused(attempt, error); });
        QUrl transportUrl = url;
        if (!negotiation.transportId().isEmpty())
            transportUrl =
                HubNegotiation::withQueryItem(url, QStringLiteral("id"), negotiation.transportId());
        std::exception_ptr failure;
        try {
            co_await transport->open(transportUrl, token);
        } catch (...) {
            failure = std::current_exception();
        }
        // Comes before the failure is examined: after an abort the whole attempt ends here instead
        // of trying the next transport. The local pointer may be dangling by now and is not used
        // again.
        _check(self, attempt);
        if (!failure) {
            open = true;
        } else {
            failures.append(
                QStringLiteral("%1 failed: %2").arg(kindName(candidates[i]), hubErrorText(failure)));
            _diag(QStringLiteral("signalr.transport.FAIL"), failures.last());
            _dropTransport();
        }
    }
    if (!open) {
        throw HubException(
            QStringLiteral("Unable to connect to the server with any of the available transports. ") +
            failures.join(QLatin1Char(' ')));
    }

    // All of this is reset before the handshake request goes out, because the answer may arrive
    // while the send is still waiting. Invocation ids can start again at 0, as the loss of the
    // former connection emptied _pending.
    _connectionId = negotiation.connectionId;
    _nextInvocationId = 0;
    _incoming.clear();
    _handshakeDone = false;
    _handshake = Deferred<void>();
    // The copy shares its result with the member, so this coroutine can wait on it without reading
    // the member again. An answer that comes before the wait is kept.
    const Deferred<void> handshake = _handshake;
    _diag(QStringLiteral("signalr.transport"),
          QStringLiteral("%1 url=%2").arg(_transport->name(), loggableUrl(url)));
    co_await _sendRecord(HubProtocol::handshakeRequest());
    _check(self, attempt);
    // Covers the wait for the handshake: a server that stays silent triggers _onLost(), whose
    // abort rejects the handshake.
    _restartServerTimeout();
    co_await handshake;
    _check(self, attempt);
    if (!_transport->inherentKeepAlive()) {
        // This first ping also starts the keep-alive timer, which _sendRecord() leaves alone until
        // the handshake is done.
        co_await _sendRecord(HubProtocol::ping());
        _check(self, attempt);
    }
}

// Makes one attempt when the timer fires. Nobody awaits it, so a failure is stored and leads to
// the next delay instead of being thrown.
QCoro::Task<> HubConnection::_reconnectOnce()
{
    if (_state != State::Reconnecting)
        co_return;
    QPointer<HubConnection> self(this);
    ++_reconnectAttempts;
    const quint64 attempt = _beginAttempt();
    std::exception_ptr failure;
    try {
        co_await _connect(attempt);
    } catch (...) {
        failure = std::current_exception();
    }
    // If stop() ended the reconnecting, or a newer attempt took over, that code has already set
    // the state; this one must leave it alone.
    if (!self || _attempt != attempt || _state != State::Reconnecting)
        co_return;
    if (!failure) {
        _diag(QStringLiteral("signalr.reconnected"), QStringLiteral("attempt=%1").arg(_reconnectAttempts));
        _setState(State::Connected);
        // Slots of stateChanged run inside _setState() and may have stopped or deleted the
        // connection.
        if (self && _state == State::Connected)
            Q_EMIT reconnected(_connectionId);
        co_return;
    }
    _lastError = hubErrorText(failure);
    _diag(QStringLiteral("signalr.reconnect.FAIL"), _lastError);
    _abort(_lastError);
    _scheduleReconnect();
}

void HubConnection::_scheduleReconnect()
{
    const std::size_t total = _options.reconnectDelays.size();
    // With three delays, a loss starts at count 0 and uses delays 0, 1 and 2. Each attempt raises
    // the count first, so after the third failure it is 3 and the connection finishes. An index
    // past the end is thus never read.
    if (_reconnectAttempts >= total) {
        _diag(QStringLiteral("signalr.reconnect.giveup"),
              QStringLiteral("attempts=%1").arg(_reconnectAttempts));
        _finish(_lastError);
        return;
    }
    const std::chrono::milliseconds delay = _options.reconnectDelays[_reconnectAttempts];
    _diag(
        QStringLiteral("signalr.reconnect"),
        QStringLiteral("attempt=%1/%2 delay=%3ms").arg(_reconnectAttempts + 1).arg(total).arg(delay.count()));
    _reconnectTimer->start(delay);
}

// What it does depends on the state: nothing when disconnected, a plain abort when connecting, an
// orderly close when connected. Only the last one, or joining a close in progress, makes the
// caller wait.
QCoro::Task<> HubConnection::stop()
{
    QPointer<HubConnection> self(this);
    switch (_state) {
    case State::Disconnected:
        co_return;
    case State::Disconnecting: {
        // A second caller waits for the first one's close. The local copy keeps the result alive
        // if the connection is deleted meanwhile.
        const Deferred<void> stopped = _stopped;
        co_await stopped;
        co_return;
    }
    case State::Connecting:
        // The waiting start() finds the state changed and throws; closed() is not emitted, as the
        // connection was never up.
        _abort(kStopped, Reason::Canceled);
        _setState(State::Disconnected);
        co_return;
    case State::Reconnecting:
        // Also stops a reconnect delay that is still running and emits closed() without an error.
        _finish({});
        co_return;
    case State::Connected:
        break;
    }

    _stopped = Deferred<void>();
    const Deferred<void> stopped = _stopped;
    _setState(State::Disconnecting);
    // A slot of stateChanged may have deleted the connection or changed its state.
    if (!self || _state != State::Disconnecting)
        co_return;
    // From here on nothing the transport says matters.
    ++_generation;
    _keepAliveTimer->stop();
    _serverTimeoutTimer->stop();
    _rejectPending(kInvocationCanceled);
    // Taken out of the member first, so nothing else can send on it while it closes. The QPointer
    // is tested after each wait because the transport is a child of the connection and may go with
    // it.
    QPointer<HubTransport> transport = std::exchange(_transport, nullptr);
    if (transport) {
        disconnect(transport, nullptr, this, nullptr);
        try {
            co_await transport->send(HubProtocol::frame(HubProtocol::close()));
        } catch (...) {
            // The server learns of the end from the closed transport all the same.
        }
    }
    if (transport)
        co_await transport->stop();
    if (transport)
        transport->deleteLater();
    // Comes before the test for deletion and uses the local copy, so other callers of stop() are
    // released either way.
    stopped.resolve();
    if (!self)
        co_return;
    _diag(QStringLiteral("signalr.closed"));
    _setState(State::Disconnected);
    if (self)
        Q_EMIT closed(QString());
}

// ---- incoming ----

void HubConnection::_onReceived(quint64 generation, const QByteArray& data)
{
    if (generation != _generation)
        return;
    // Any data counts as a sign of life, not only pings.
    _restartServerTimeout();
    QList<QByteArray> records;
    try {
        records = _incoming.append(data);
    } catch (const HubException& e) {
        _onRefused(generation, QString::fromUtf8(e.what()));
        return;
    }
    QPointer<HubConnection> self(this);
    // One piece of data can hold several records, and a handler run for one of them may end or
    // delete the connection; the rest are then dropped.
    for (const QByteArray& record : records) {
        if (!self || generation != _generation)
            return;
        // The first record answers the handshake. If an invocation follows in the same data it is
        // dispatched at once, while the state may still be Connecting, because the coroutine
        // waiting for the handshake resumes later from the event loop.
        if (!_handshakeDone) {
            _onHandshakeResponse(record);
            continue;
        }
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(record, &error);
        // A malformed record is logged and skipped; the connection goes on.
        if (!document.isObject()) {
            _diag(QStringLiteral("signalr.message.invalid"), error.errorString());
            continue;
        }
        _dispatch(generation, document.object());
    }
}

void HubConnection::_onHandshakeResponse(const QByteArray& record)
{
    const QJsonDocument document = QJsonDocument::fromJson(record);
    if (!document.isObject()) {
        _handshake.reject(
            HubException(QStringLiteral("The server's handshake answer is not a JSON object.")));
        return;
    }
    const QString error = document.object().value(QStringLiteral("error")).toString();
    if (!error.isEmpty()) {
        _handshake.reject(HubException(QStringLiteral("Server returned handshake error: ") + error));
        return;
    }
    // Set here and not in _connect(), which resumes too late for records that follow in the same
    // data.
    _handshakeDone = true;
    _handshake.resolve();
}

void HubConnection::_dispatch(quint64 generation, const QJsonObject& message)
{
    using Type = HubProtocol::MessageType;
    // A missing or non-numeric type reads as 0, which is no SignalR message type, and ends up in
    // the log line below the switch.
    const int type = message.value(QStringLiteral("type")).toInt();
    switch (Type(type)) {
    case Type::Invocation:
        _onInvocation(generation, message);
        return;
    case Type::Completion:
        _onCompletion(message);
        return;
    case Type::Close:
        _onClose(generation, message);
        return;
    case Type::Ping:
        return;
    case Type::StreamItem:
    case Type::StreamInvocation:
    case Type::CancelInvocation:
    case Type::Ack:
    case Type::Sequence:
        // No hub of ours streams or asks for stateful reconnection.
        return;
    }
    _diag(QStringLiteral("signalr.message.unknown"), QStringLiteral("type=%1").arg(type));
}

void HubConnection::_onInvocation(quint64 generation, const QJsonObject& message)
{
    const QString target = message.value(QStringLiteral("target")).toString();
    const QJsonArray arguments = message.value(QStringLiteral("arguments")).toArray();
    const QString invocationId = message.value(QStringLiteral("invocationId")).toString();
    const QString key = target.toLower();
    // Copies, so a handler that registers further handlers does not change the list being walked.
    const QList<Handler> handlers = _handlers.value(key);
    const ResultHandler resultHandler = _resultHandlers.value(key);
    if (handlers.isEmpty() && !resultHandler)
        _diag(QStringLiteral("signalr.handler.missing"), target);

    QPointer<HubConnection> self(this);
    for (const Handler& handler : handlers) {
        try {
            // An exception from one handler is logged and does not keep the others from running.
            handler(arguments);
        } catch (...) {
            if (self)
                _diag(QStringLiteral("signalr.handler.FAIL"),
                      QStringLiteral("%1: %2").arg(target, hubErrorText(std::current_exception())));
        }
        if (!self || generation != _generation)
            return;
    }
    if (resultHandler) {
        // The task is not awaited, so a slow result handler does not hold up the records behind
        // it.
        _answer(generation, invocationId, resultHandler, arguments);
    } else if (!invocationId.isEmpty()) {
        _answer(
            generation, invocationId,
            [](QJsonArray) -> QCoro::Task<QJsonValue> { co_return QJsonValue::Undefined; }, arguments);
    }
}

// Runs the handler and sends its result or its error back. The arguments are taken by value
// because the caller's objects are gone once the handler suspends.
QCoro::Task<> HubConnection::_answer(quint64 generation, QString invocationId, ResultHandler handler,
                                     QJsonArray arguments)
{
    QPointer<HubConnection> self(this);
    QJsonValue value;
    std::exception_ptr failure;
    try {
        value = co_await handler(arguments);
    } catch (...) {
        failure = std::current_exception();
    }
    // The invocation belongs to a connection that has ended; its id would mean nothing on a new
    // one.
    if (!self || generation != _generation)
        co_return;
    if (failure)
        _diag(QStringLiteral("signalr.handler.FAIL"), hubErrorText(failure));
    // Without an id the server expects no answer; the handler has still run.
    if (invocationId.isEmpty())
        co_return;
    // JSON null is a valid result and is sent as such; only Undefined becomes the error for a
    // missing result.
    QJsonObject completion;
    if (failure)
        completion = HubProtocol::completionWithError(invocationId, hubErrorText(failure));
    else if (value.isUndefined())
        completion = HubProtocol::completionWithError(invocationId, kNoResult);
    else
        completion = HubProtocol::completionWithResult(invocationId, value);
    co_await _sendQuietly(self, completion);
}

void HubConnection::_onCompletion(const QJsonObject& message)
{
    const auto it = _pending.constFind(message.value(QStringLiteral("invocationId")).toString());
    // Happens when the answer comes after the invocation has timed out and been removed; it is
    // ignored.
    if (it == _pending.cend())
        return;
    // Copied before the erase, which invalidates the iterator. The copy shares the result that
    // invoke() waits for.
    const PendingInvocation pending = *it;
    _pending.erase(it);
    if (pending.timer)
        pending.timer->deleteLater();
    // The presence of the field decides, so even an empty error text rejects. Without a result
    // field the invocation resolves to Undefined, as for hub methods that return nothing.
    if (message.contains(QStringLiteral("error")))
        pending.result.reject(
            HubException(message.value(QStringLiteral("error")).toString(), Reason::ServerError));
    else
        pending.result.resolve(message.value(QStringLiteral("result")));
}

void HubConnection::_onClose(quint64 generation, const QJsonObject& message)
{
    const QString serverError = message.value(QStringLiteral("error")).toString();
    const QString error = serverError.isEmpty()
                              ? QString()
                              : QStringLiteral("Server returned an error on close: ") + serverError;
    // A missing allowReconnect reads as false. While connecting, the close only aborts and start()
    // reports it; otherwise the connection finishes, and a reconnect in progress is given up too.
    if (message.value(QStringLiteral("allowReconnect")).toBool()) {
        _onLost(generation, error);
    } else if (_state == State::Connecting) {
        _abort(error.isEmpty() ? QStringLiteral("The server closed the connection.") : error);
    } else {
        _finish(error);
    }
}

void HubConnection::_onRefused(quint64 generation, const QString& error)
{
    if (generation != _generation)
        return;
    _diag(QStringLiteral("signalr.message.toolarge"), error);
    // When connected this finishes without reconnecting, unlike a loss. During an attempt it only
    // fails that attempt.
    _fail(error);
}

// Reached from the transport, the server timeout and a close that allows reconnecting. An attempt
// in progress is aborted; an established connection moves to Reconnecting, or finishes when no
// delays are configured.
void HubConnection::_onLost(quint64 generation, const QString& error)
{
    if (generation != _generation)
        return;
    if (_state == State::Connecting || _state == State::Reconnecting) {
        // An attempt is under way: it fails with this error.
        _abort(error.isEmpty() ? QStringLiteral("The connection closed during the handshake.") : error);
        return;
    }
    if (_state != State::Connected)
        return;
    _diag(QStringLiteral("signalr.lost"), error);
    if (_options.reconnectDelays.empty()) {
        _finish(error);
        return;
    }
    // Drops the old transport before any slot hears of the loss. Open invocations are rejected,
    // not sent again, since the server may already have run them.
    _abort(error);
    _rejectPending(kInvocationCanceled);
    // Each loss gets the full list of delays again.
    _reconnectAttempts = 0;
    _lastError = error;
    QPointer<HubConnection> self(this);
    _setState(State::Reconnecting);
    if (!self || _state != State::Reconnecting)
        return;
    Q_EMIT reconnecting(error);
    if (!self || _state != State::Reconnecting)
        return;
    _scheduleReconnect();
}

// ---- outgoing ----

QCoro::Task<QJsonValue> HubConnection::invoke(QString method, QJsonArray arguments,
                                              std::chrono::milliseconds timeout)
{
    if (_state != State::Connected)
        throw HubException(kNotConnected);
    QPointer<HubConnection> self(this);
    // The id is the key under which the server's completion finds its way back to this call.
    const QString id = QString::number(_nextInvocationId++);
    PendingInvocation pending;
    // A timeout of zero or less sets no limit: the call then waits for an answer or the end of the
    // connection. The timer starts before sending, so the time spent sending counts.
    if (timeout > 0ms) {
        pending.timer = _clock.createTimer(this);
        pending.timer->setSingleShot(true);
        connect(pending.timer, &ClockTimer::timeout, this, [this, id, method, timeout] {
            const auto it = _pending.constFind(id);
            if (it == _pending.cend())
                return;
            const PendingInvocation timedOut = *it;
            // Removed before the rejection, so a late answer finds no entry.
            _pending.erase(it);
            if (timedOut.timer)
                timedOut.timer->deleteLater();
            timedOut.result.reject(
                HubException(QStringLiteral("Invocation timeout: '%1' got no answer within %2 ms.")
                                 .arg(method)
                                 .arg(timeout.count()),
                             Reason::TimedOut));
        });
        pending.timer->start(timeout);
    }
    // Must come before sending: the completion may arrive while the send is still waiting and
    // would be ignored without this entry.
    _pending.insert(id, pending);
    // The copy outlives the entry in _pending and the connection itself, so the last wait needs
    // neither.
    const Deferred<QJsonValue> result = pending.result;
    std::exception_ptr failure;
    try {
        co_await _sendRecord(HubProtocol::invocation(method, arguments, id));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self) {
            const PendingInvocation unsent = _pending.take(id);
            if (unsent.timer)
                unsent.timer->deleteLater();
        }
        std::rethrow_exception(failure);
    }
    co_return co_await result;
}

QCoro::Task<> HubConnection::send(QString method, QJsonArray arguments)
{
    if (_state != State::Connected)
        throw HubException(kNotConnected);
    // Carries no invocation id, so the server sends no completion: this ends when the transport
    // has taken the message and tells nothing of how the hub method went.
    co_await _sendRecord(HubProtocol::invocation(method, arguments));
}

QCoro::Task<> HubConnection::_sendRecord(QJsonObject message)
{
    if (!_transport)
        throw HubException(kNotConnected);
    QPointer<HubTransport> transport = _transport;
    // Every record pushes the next ping back. With an interval of 15 s and a record sent after 10
    // s, the ping is due at 25 s. A transport with its own keep-alive needs none.
    if (_handshakeDone && !transport->inherentKeepAlive())
        _keepAliveTimer->start(_options.keepAliveInterval);
    co_await transport->send(HubProtocol::frame(message));
}

void HubConnection::_sendPing()
{
    // Sending the ping starts the keep-alive timer again through _sendRecord(), which keeps the
    // pings going.
    if (_transport && _handshakeDone)
        _sendQuietly(this, HubProtocol::ping());
}

// For sends that nobody awaits: a failure is logged, as there is no caller to receive it.
QCoro::Task<> HubConnection::_sendQuietly(QPointer<HubConnection> self, QJsonObject message)
{
    if (!self)
        co_return;
    std::exception_ptr failure;
    try {
        co_await self->_sendRecord(message);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self)
        self->_diag(QStringLiteral("signalr.send.FAIL"), hubErrorText(failure));
}

void HubConnection::_restartServerTimeout()
{
    if (_transport && !_transport->inherentKeepAlive())
        _serverTimeoutTimer->start(_options.serverTimeout);
}

// ---- ending ----

void HubConnection::_abort(const QString& error, Reason reason)
{
    // Goes first, so that whatever the steps below set off is already stale. The state, the open
    // invocations and the reconnect timer are left to the callers, who treat them differently.
    ++_generation;
    _abortError = error;
    _http->abortAll();
    _keepAliveTimer->stop();
    _serverTimeoutTimer->stop();
    _handshake.reject(HubException(error, reason));
    _dropTransport();
}

void HubConnection::_fail(const QString& error)
{
    // In other states there is nothing left to end.
    if (_state == State::Connecting || _state == State::Reconnecting)
        _abort(error);
    else if (_state == State::Connected)
        _finish(error);
}

void HubConnection::_finish(const QString& error)
{
    // Ends the connection for good. Without this stop, a reconnect delay still running would fire
    // later.
    _reconnectTimer->stop();
    // An empty error means a wanted end, so the handshake is rejected as canceled rather than
    // failed.
    _abort(error.isEmpty() ? kStopped : error, error.isEmpty() ? Reason::Canceled : Reason::Failed);
    _rejectPending(kInvocationCanceled);
    _diag(QStringLiteral("signalr.closed"), error);
    QPointer<HubConnection> self(this);
    _setState(State::Disconnected);
    if (self)
        Q_EMIT closed(error);
}

void HubConnection::_dropTransport()
{
    // The member is cleared first, so a repeated call finds nothing to do. Signals are cut before
    // the transport closes, so its end is not taken for a loss.
    HubTransport* transport = std::exchange(_transport, nullptr);
    if (!transport)
        return;
    disconnect(transport, nullptr, this, nullptr);
    stopAndDelete(transport);
}

void HubConnection::_rejectPending(const QString& error)
{
    // The table is emptied before the results are settled, so no entry can be settled twice
    // through it.
    const QHash<QString, PendingInvocation> pending = std::exchange(_pending, {});
    for (const PendingInvocation& invocation : pending) {
        if (invocation.timer)
            invocation.timer->deleteLater();
        invocation.result.reject(HubException(error, Reason::ConnectionClosed));
    }
}

void HubConnection::_setState(State state)
{
    if (_state == state)
        return;
    // Set before the signal, so slots see the new state. They may call stop() or delete the
    // connection, so callers that go on must check both afterwards.
    _state = state;
    Q_EMIT stateChanged(state);
}

void HubConnection::_diag(const QString& event, const QString& detail) const
{
    hubDiag(_options.diagTag, event, detail);
}

} // namespace quorvel
