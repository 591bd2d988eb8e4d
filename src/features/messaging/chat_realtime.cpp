#include "features/messaging/chat_realtime.h"

#include "core/diag/diag.h"
#include "core/network/signalr/hub_connection.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/util/json_read.h"

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kTag = u"chat"_s;

// The server's notices, in the order their handlers are registered.
const QStringList& notices()
{
    static const QStringList names{u"direct.message"_s,  u"direct.typing"_s, u"direct.read"_s,
                                   u"direct.reaction"_s, u"direct.edit"_s,   u"direct.delete"_s};
    return names;
}

QCoro::Task<> runStart(QPointer<HubConnection> hub, Deferred<std::optional<QString>> outcome)
{
    std::optional<QString> failure;
    try {
        if (hub)
            co_await hub->start();
        else
            failure = u"The chat hub connection went away"_s;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Ignored when the time-out came first.
    outcome.resolve(failure);
}

// Stops a connection that is no longer wanted and deletes it once it has stopped; errors are ignored.
QCoro::Task<> closeQuietly(QPointer<HubConnection> hub)
{
    if (!hub)
        co_return;
    try {
        co_await hub->stop();
    } catch (...) {
    }
    if (hub)
        hub->deleteLater();
}

} // namespace

QString ChatEvent::threadId() const
{
    return json::text(payload.value("threadId"_L1));
}

ChatRealtime::ChatRealtime(QUrl baseUrl, TokenReader tokenReader, Clock* clock, QObject* parent)
    : QObject(parent)
    , _baseUrl(std::move(baseUrl))
    , _tokenReader(std::move(tokenReader))
    , _clock(clock ? *clock : Clock::system())
    , _reconnectTimer(_clock.createTimer(this))
{
    _reconnectTimer->setSingleShot(true);
    connect(_reconnectTimer, &ClockTimer::timeout, this, [this] {
        if (!_disposed)
            spawn(ensureConnected());
    });
}

ChatRealtime::~ChatRealtime()
{
    dispose();
}

QUrl ChatRealtime::hubUrl(const QUrl& baseUrl)
{
    QString base = baseUrl.toString();
    while (base.endsWith(u'/'))
        base.chop(1);
    if (base.endsWith("/api"_L1, Qt::CaseInsensitive))
        base.chop(4);
    return QUrl(base + QString::fromLatin1(kHubPath));
}

bool ChatRealtime::isConnected() const
{
    return _hub && _hub->state() == HubConnection::State::Connected;
}

QCoro::Task<> ChatRealtime::ensureConnected()
{
    if (_disposed || isConnected())
        co_return;
    const bool busy = _hub && (_hub->state() == HubConnection::State::Connecting ||
                               _hub->state() == HubConnection::State::Reconnecting);
    // The hub client reconnecting on its own: nothing to share.
    if (busy && !_connecting)
        co_return;
    Deferred<void> done;
    _waiters.append(done);
    if (!_connecting) {
        _connecting = true;
        spawn(_runStart());
    }
    co_await done;
}

QCoro::Task<> ChatRealtime::_runStart()
{
    const QPointer<ChatRealtime> self(this);
    co_await _start();
    if (!self)
        co_return;
    _connecting = false;
    _finishWaiters();
}

void ChatRealtime::_finishWaiters()
{
    const QList<Deferred<void>> waiters = std::exchange(_waiters, {});
    for (const Deferred<void>& waiter : waiters)
        waiter.resolve();
}

QCoro::Task<> ChatRealtime::_start()
{
    const QPointer<ChatRealtime> self(this);
    _reconnectTimer->stop();
    co_await _disposeHub();
    if (!self || _disposed)
        co_return;
    for (int attempt = 0;; ++attempt) {
        HubConnection* hub = _makeHub();
        _hub = hub;
        Deferred<std::optional<QString>> outcome;
        ClockTimer* timeout = _clock.createTimer(this);
        timeout->setSingleShot(true);
        connect(timeout, &ClockTimer::timeout, this, [outcome] {
            outcome.resolve(u"The chat hub did not connect within %1 seconds."_s.arg(kStartTimeout.count()));
        });
        timeout->start(kStartTimeout);
        spawn(runStart(hub, outcome));
        const std::optional<QString> failure = co_await outcome;
        if (!self)
            co_return;
        delete timeout;
        // Disposal has stopped the connection already.
        if (_disposed)
            co_return;
        if (!failure) {
            _reconnectAttempt = 0;
            diag(kTag, u"hub.connected"_s, hubUrl(_baseUrl).toString());
            co_return;
        }
        _hub = nullptr;
        disconnect(hub, nullptr, this, nullptr);
        co_await closeQuietly(hub);
        if (!self || _disposed)
            co_return;
        // A failure of this kind is often gone a moment later; anything else waits for the timer.
        if (!failure->toLower().contains("null check"_L1) || attempt >= kStartTries - 1)
            break;
        co_await _clock.sleep(kNullCheckPause);
        if (!self || _disposed)
            co_return;
    }
    _scheduleReconnect();
}

HubConnection* ChatRealtime::_makeHub()
{
    HubConnectionOptions options;
    options.url = hubUrl(_baseUrl);
    // A copy: the reader must not outlive this client through a connection that is still stopping.
    options.accessTokenFactory = [reader = _tokenReader]() -> QCoro::Task<QString> {
        const std::optional<QString> token = co_await reader();
        co_return token.value_or(QString());
    };
    options.reconnectDelays = kHubReconnectDelays;
    options.diagTag = kTag;
    options.clock = &_clock;
    auto* hub = new HubConnection(options, this);
    for (const QString& name : notices()) {
        const QString kind = name.mid(7);
        // The connection may still be stopping when this client has gone.
        hub->on(name, [self = QPointer<ChatRealtime>(this), kind](const QJsonArray& arguments) {
            if (self)
                self->_emit(kind, arguments);
        });
    }
    connect(hub, &HubConnection::reconnected, this, [this] { _reconnectAttempt = 0; });
    connect(hub, &HubConnection::closed, this, [this](const QString& error) {
        diag(kTag, u"hub.closed"_s, error);
        _scheduleReconnect();
    });
    return hub;
}

QCoro::Task<> ChatRealtime::_disposeHub()
{
    const QPointer<HubConnection> hub = std::exchange(_hub, nullptr);
    if (!hub)
        co_return;
    // Only connections that end on their own count towards the reconnection waits.
    disconnect(hub, nullptr, this, nullptr);
    co_await closeQuietly(hub);
}

void ChatRealtime::_scheduleReconnect()
{
    if (_disposed)
        return;
    _reconnectTimer->stop();
    _reconnectAttempt = std::clamp(_reconnectAttempt + 1, 1, int(kReconnectWaits.size()));
    _reconnectTimer->start(kReconnectWaits.at(std::size_t(_reconnectAttempt - 1)));
}

void ChatRealtime::_emit(const QString& kind, const QJsonArray& arguments)
{
    if (_disposed || arguments.isEmpty() || !arguments.first().isObject())
        return;
    Q_EMIT events(ChatEvent{kind, arguments.first().toObject()});
}

QCoro::Task<> ChatRealtime::sendTyping(QString threadId)
{
    if (!isConnected())
        co_return;
    const QPointer<HubConnection> hub = _hub;
    QJsonArray arguments;
    arguments.append(threadId);
    try {
        co_await hub->invoke(u"Typing"_s, arguments);
    } catch (...) {
        // A lost typing notice only means the other side sees no "typing…".
    }
}

void ChatRealtime::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    _reconnectTimer->stop();
    if (const QPointer<HubConnection> hub = std::exchange(_hub, nullptr)) {
        disconnect(hub, nullptr, this, nullptr);
        // It outlives this client while it stops.
        hub->setParent(nullptr);
        spawn(closeQuietly(hub));
    }
    Q_EMIT eventsClosed();
    _finishWaiters();
}

} // namespace quorvel
