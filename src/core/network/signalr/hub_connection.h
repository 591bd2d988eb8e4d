#pragma once

#include "core/network/signalr/deferred.h"
#include "core/network/signalr/hub_exception.h"
#include "core/network/signalr/hub_negotiation.h"
#include "core/network/signalr/hub_record_buffer.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <vector>

namespace quorvel {

class Clock;
class ClockTimer;
class HubHttp;
class HubTransport;

// Automatic reconnection of the meeting-notification, call, chat, audio-meeting and laser hubs.
inline const std::vector<std::chrono::milliseconds> kHubReconnectDelays{
    std::chrono::seconds(0), std::chrono::seconds(2), std::chrono::seconds(5), std::chrono::seconds(10),
    std::chrono::seconds(20)};
// Automatic reconnection of the governance-live hub.
inline const std::vector<std::chrono::milliseconds> kHubReconnectDelaysLong{
    std::chrono::seconds(0), std::chrono::seconds(2), std::chrono::seconds(10), std::chrono::seconds(30)};

// The client sends a ping after this long without sending anything.
inline constexpr std::chrono::milliseconds kHubKeepAliveInterval = std::chrono::seconds(15);
// The connection counts as lost after this long without anything from the server.
inline constexpr std::chrono::milliseconds kHubServerTimeout = std::chrono::seconds(30);
// Negotiate, long-polling sends and the end of a transport.
inline constexpr std::chrono::milliseconds kHubRequestTimeout = std::chrono::seconds(2);

enum class HubTransportKind { WebSockets, LongPolling };

struct HubConnectionOptions {
    // The hub's address, such as https://host/hubs/call.
    QUrl url;
    // Asked on every start and every reconnection attempt; an exception fails that attempt.
    // An empty token sends no token.
    std::function<QCoro::Task<QString>()> accessTokenFactory;
    // Tried in this order among those the server offers; a transport that fails to connect gives way
    // to the next.
    QList<HubTransportKind> transports{HubTransportKind::WebSockets, HubTransportKind::LongPolling};
    // Waits before each automatic reconnection attempt; empty: a lost connection just closes.
    std::vector<std::chrono::milliseconds> reconnectDelays;
    std::chrono::milliseconds serverTimeout = kHubServerTimeout;
    std::chrono::milliseconds keepAliveInterval = kHubKeepAliveInterval;
    std::chrono::milliseconds requestTimeout = kHubRequestTimeout;
    // A record from the server longer than this (its separator aside), or a WebSocket message longer
    // than such a record with its separator, ends the connection with an error, without reconnecting.
    qsizetype maxRecordSize = HubRecordBuffer::kMaxRecordSize;
    // The diagnostics tag of this hub's lines.
    QString diagTag = QStringLiteral("hub");
    // Every wait and time-out runs on this clock; the system clock when null. Must outlive the connection.
    Clock* clock = nullptr;
};

// A client connection to one SignalR hub over the JSON hub protocol: negotiate, WebSockets or long
// polling, invocations with completions, client results, keep-alive pings, the server time-out and
// automatic reconnection. Everything runs on the thread that owns it.
//
// Errors are HubException. Handlers run on the connection's thread; the connection may be stopped from
// a handler but not deleted (use deleteLater).
class HubConnection : public QObject {
    Q_OBJECT
public:
    enum class State { Disconnected, Connecting, Connected, Reconnecting, Disconnecting };
    Q_ENUM(State)

    // A server notice; its return is not used.
    using Handler = std::function<void(const QJsonArray& arguments)>;
    // Answers a server invocation that waits for a result. An undefined QJsonValue means no result.
    using ResultHandler = std::function<QCoro::Task<QJsonValue>(QJsonArray arguments)>;

    explicit HubConnection(HubConnectionOptions options, QObject* parent = nullptr);
    ~HubConnection() override;

    State state() const { return _state; }
    // The server's public id of the current connection; empty before the first start.
    QString connectionId() const { return _connectionId; }
    // "WebSockets" or "LongPolling" while a transport is up, else empty.
    QString transportName() const;

    // Take effect from the next message on.
    void setServerTimeout(std::chrono::milliseconds timeout) { _options.serverTimeout = timeout; }
    void setKeepAliveInterval(std::chrono::milliseconds interval) { _options.keepAliveInterval = interval; }

    // Method names match without regard to case, as the server's are matched by every SignalR client.
    void on(const QString& method, Handler handler);
    // One per method; replaces an earlier one.
    void onInvocation(const QString& method, ResultHandler handler);

    // Connects; throws when negotiation, every transport or the handshake fails, or when stopped meanwhile.
    QCoro::Task<> start();
    // Closes the connection and ends any reconnection; never throws.
    QCoro::Task<> stop();
    // Calls a hub method and waits for its completion. A zero `timeout` waits until the connection closes.
    QCoro::Task<QJsonValue> invoke(QString method, QJsonArray arguments,
                                   std::chrono::milliseconds timeout = std::chrono::milliseconds(0));
    // Calls a hub method without waiting for any answer.
    QCoro::Task<> send(QString method, QJsonArray arguments);

Q_SIGNALS:
    void stateChanged(quorvel::HubConnection::State state);
    // The connection was lost and automatic reconnection begins.
    void reconnecting(const QString& error);
    void reconnected(const QString& connectionId);
    // The connection ended for good: stopped (empty error), closed by the server, lost without
    // automatic reconnection, or reconnection gave up.
    void closed(const QString& error);

private:
    struct PendingInvocation {
        Deferred<QJsonValue> result;
        QPointer<ClockTimer> timer;
    };

    quint64 _beginAttempt();
    QCoro::Task<> _connect(quint64 attempt);
    QCoro::Task<HubNegotiation> _negotiate(QUrl url, QString accessToken);
    HubTransport* _createTransport(HubTransportKind kind);
    // Throws when the attempt was abandoned (stopped, lost, destroyed) while it waited.
    static void _check(const QPointer<HubConnection>& self, quint64 attempt);
    QCoro::Task<> _reconnectOnce();
    void _scheduleReconnect();

    void _onReceived(quint64 generation, const QByteArray& data);
    void _onHandshakeResponse(const QByteArray& record);
    void _dispatch(quint64 generation, const QJsonObject& message);
    void _onInvocation(quint64 generation, const QJsonObject& message);
    void _onCompletion(const QJsonObject& message);
    void _onClose(quint64 generation, const QJsonObject& message);
    void _onLost(quint64 generation, const QString& error);
    // A record or message over the size limit: the connection ends without reconnecting.
    void _onRefused(quint64 generation, const QString& error);
    QCoro::Task<> _answer(quint64 generation, QString invocationId, ResultHandler handler,
                          QJsonArray arguments);

    QCoro::Task<> _sendRecord(QJsonObject message);
    void _sendPing();
    // Sends without failing: a failure only becomes a diagnostics line.
    static QCoro::Task<> _sendQuietly(QPointer<HubConnection> self, QJsonObject message);
    void _restartServerTimeout();

    // Ends whatever the current transport and attempt are doing; `error` is what a running attempt fails
    // with.
    void _abort(const QString& error, HubException::Reason reason = HubException::Reason::Failed);
    void _finish(const QString& error);
    // The peer broke the protocol: a running attempt fails with `error`, an open connection closes with it.
    void _fail(const QString& error);
    void _dropTransport();
    void _rejectPending(const QString& error);
    void _setState(State state);
    void _diag(const QString& event, const QString& detail = {}) const;

    HubConnectionOptions _options;
    Clock& _clock;
    HubHttp* _http;
    ClockTimer* _keepAliveTimer;
    ClockTimer* _serverTimeoutTimer;
    ClockTimer* _reconnectTimer;

    State _state = State::Disconnected;
    // Grows whenever the current transport or attempt is abandoned; stale events and coroutines compare it.
    quint64 _generation = 0;
    quint64 _attempt = 0;
    QString _abortError;
    HubTransport* _transport = nullptr;
    QString _connectionId;
    HubRecordBuffer _incoming;
    bool _handshakeDone = false;
    Deferred<void> _handshake;
    // Settles when a running stop() has finished.
    Deferred<void> _stopped;
    qint64 _nextInvocationId = 0;
    QHash<QString, PendingInvocation> _pending;
    QHash<QString, QList<Handler>> _handlers;
    QHash<QString, ResultHandler> _resultHandlers;
    std::size_t _reconnectAttempts = 0;
    QString _lastError;
};

} // namespace quorvel
