/*
 * Keeps one hub connection alive across failures. Callers of ensureConnected() join _waiters and
 * share one start, which stops the previous connection, builds a new one and races its start
 * against a time-out. A failed start, or a connection that closes on its own, arms the reconnect
 * timer, whose firing calls ensureConnected() again. disconnect() raises _round so that a running
 * start notices after an await and gives up; dispose() does the same for good through _disposed.
 */
#include "core/network/signalr/hub_keeper.h"

#include "core/diag/diag.h"
#include "core/util/async.h"
#include "core/util/clock.h"

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Holds no reference to the keeper, so it can finish after the keeper is gone. An empty optional
// in outcome means connected; a text is the failure.
QCoro::Task<> runStart(QPointer<HubConnection> hub, Deferred<std::optional<QString>> outcome)
{
    std::optional<QString> failure;
    try {
        if (hub)
            co_await hub->start();
        else
            failure = u"The hub connection went away"_s;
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

// What a failed start is logged with: the error without its first "Exception: ".
QString failureText(QString error)
{
    const qsizetype at = error.indexOf("Exception: "_L1);
    if (at >= 0)
        error.remove(at, 11);
    return error;
}

} // namespace

HubKeeper::HubKeeper(Options options, QObject* parent)
    : QObject(parent)
    , _options(std::move(options))
    , _clock(_options.clock ? *_options.clock : Clock::system())
    , _reconnectTimer(_clock.createTimer(this))
{
    _reconnectTimer->setSingleShot(true);
    connect(_reconnectTimer, &ClockTimer::timeout, this, [this] {
        if (!_disposed)
            spawn(ensureConnected());
    });
}

HubKeeper::~HubKeeper()
{
    dispose();
}

QUrl HubKeeper::hubUrl(const QUrl& baseUrl, const QString& hubPath)
{
    // Slashes are trimmed first so that a trailing /api/ is recognised: host/api/ with /hubs/call
    // gives host/hubs/call.
    QString base = baseUrl.toString();
    while (base.endsWith(u'/'))
        base.chop(1);
    if (base.endsWith("/api"_L1, Qt::CaseInsensitive))
        base.chop(4);
    return QUrl(base + hubPath);
}

bool HubKeeper::isConnected() const
{
    return _hub && _hub->state() == HubConnection::State::Connected;
}

QCoro::Task<> HubKeeper::ensureConnected()
{
    if (_disposed || isConnected())
        co_return;
    const bool busy = _hub && (_hub->state() == HubConnection::State::Connecting ||
                               _hub->state() == HubConnection::State::Reconnecting);
    // The hub client reconnecting on its own: nothing to share.
    if (busy && !_connecting)
        co_return;
    Deferred<void> done;
    // Joined before the start is spawned, so that a start finishing at once still releases this
    // caller. Waiters are resolved on failure too; isConnected() tells the outcome.
    _waiters.append(done);
    if (!_connecting) {
        _connecting = true;
        spawn(_runStart());
    }
    co_await done;
}

QCoro::Task<> HubKeeper::_runStart()
{
    const QPointer<HubKeeper> self(this);
    const quint64 round = _round;
    co_await _start(round);
    // A disconnect meanwhile has let its waiters go already; a later start may be running.
    if (!self || _round != round)
        co_return;
    // Cleared before the waiters resume, so one that calls ensureConnected() again can begin a new
    // start.
    _connecting = false;
    _finishWaiters();
}

void HubKeeper::_finishWaiters()
{
    // Moved out first, because a resumed caller may append a new waiter.
    const QList<Deferred<void>> waiters = std::exchange(_waiters, {});
    for (const Deferred<void>& waiter : waiters)
        waiter.resolve();
}

QCoro::Task<> HubKeeper::_start(quint64 round)
{
    const QPointer<HubKeeper> self(this);
    // A disconnect or disposal while this start waited: it ends without scheduling anything.
    const auto abandoned = [&] { return !self || _disposed || _round != round; };
    _reconnectTimer->stop();
    co_await _disposeHub();
    if (abandoned())
        co_return;
    QString error;
    // Repeats only for failures whose text holds "null check"; attempt counts from zero, so one
    // call builds at most kStartTries connections.
    for (int attempt = 0;; ++attempt) {
        HubConnection* hub = _makeHub();
        _hub = hub;
        Deferred<std::optional<QString>> outcome;
        ClockTimer* timeout = _clock.createTimer(this);
        timeout->setSingleShot(true);
        connect(timeout, &ClockTimer::timeout, this, [outcome] {
            outcome.resolve(u"The hub did not connect within %1 seconds."_s.arg(kStartTimeout.count()));
        });
        timeout->start(kStartTimeout);
        spawn(runStart(hub, outcome));
        // Settled by whichever comes first, the start or the time-out; a start that lost is ended
        // by closeQuietly() below.
        const std::optional<QString> failure = co_await outcome;
        if (!self)
            co_return;
        // The timer is this keeper's child and already gone if the keeper is, so the check above
        // must come first.
        delete timeout;
        if (abandoned())
            co_return;
        if (!failure) {
            _reconnectAttempt = 0;
            diag(_options.diagTag, u"hub.connected"_s, _hubUrl().toString());
            Q_EMIT changed();
            co_return;
        }
        error = *failure;
        if (_hub == hub)
            _hub = nullptr;
        // Stopping emits closed, which would otherwise schedule a reconnection besides the one
        // this start decides on.
        QObject::disconnect(hub, nullptr, this, nullptr);
        co_await closeQuietly(hub);
        if (abandoned())
            co_return;
        // A failure of this kind is often gone a moment later; anything else waits for the timer.
        if (!error.contains("null check"_L1, Qt::CaseInsensitive) || attempt >= kStartTries - 1)
            break;
        co_await _clock.sleep(kNullCheckPause);
        if (abandoned())
            co_return;
    }
    diag(_options.diagTag, u"hub.connect.FAIL"_s, failureText(error));
    Q_EMIT changed();
    _scheduleReconnect();
}

HubConnection* HubKeeper::_makeHub()
{
    HubConnectionOptions options;
    options.url = _hubUrl();
    // A copy: the reader must not outlive this keeper through a connection that is still stopping.
    options.accessTokenFactory = [reader = _options.tokenReader]() -> QCoro::Task<QString> {
        if (!reader)
            co_return QString();
        const std::optional<QString> token = co_await reader();
        co_return token.value_or(QString());
    };
    // The hub first retries by itself after 0, 2, 5, 10 and 20 seconds. When it gives up, closed
    // fires and the keeper's own timer takes over.
    options.reconnectDelays = kHubReconnectDelays;
    options.diagTag = _options.diagTag;
    options.clock = &_clock;
    auto* hub = new HubConnection(options, this);
    if (_options.setup)
        _options.setup(*hub);
    connect(hub, &HubConnection::reconnecting, this, [this] { Q_EMIT changed(); });
    connect(hub, &HubConnection::reconnected, this, [this] {
        _reconnectAttempt = 0;
        diag(_options.diagTag, u"hub.reconnected"_s, QString());
        Q_EMIT changed();
    });
    connect(hub, &HubConnection::closed, this, [this](const QString& error) {
        diag(_options.diagTag, u"hub.closed"_s, error);
        Q_EMIT changed();
        _scheduleReconnect();
    });
    return hub;
}

void HubKeeper::_detachHub()
{
    const QPointer<HubConnection> hub = std::exchange(_hub, nullptr);
    if (!hub)
        return;
    // Only connections that end on their own count towards the reconnection waits.
    QObject::disconnect(hub, nullptr, this, nullptr);
    // It outlives this keeper while it stops.
    hub->setParent(nullptr);
    spawn(closeQuietly(hub));
}

QCoro::Task<> HubKeeper::_disposeHub()
{
    // Unlike _detachHub(), this waits for the stop, so the old connection has ended before
    // _start() builds the next.
    const QPointer<HubConnection> hub = std::exchange(_hub, nullptr);
    if (!hub)
        co_return;
    QObject::disconnect(hub, nullptr, this, nullptr);
    co_await closeQuietly(hub);
}

void HubKeeper::_scheduleReconnect()
{
    if (_disposed)
        return;
    _reconnectTimer->stop();
    // The first failure raises the count from 0 to 1 and reads entry 0 of the waits. At the
    // table's size the count stays put, so the last wait repeats and the index stays in range.
    _reconnectAttempt = std::clamp(_reconnectAttempt + 1, 1, int(kReconnectWaits.size()));
    const std::chrono::seconds wait = kReconnectWaits.at(std::size_t(_reconnectAttempt - 1));
    diag(_options.diagTag, u"reconnect.in"_s, u"%1s (attempt %2)"_s.arg(wait.count()).arg(_reconnectAttempt));
    _reconnectTimer->start(wait);
}

void HubKeeper::disconnect()
{
    if (_disposed)
        return;
    // Marks a running start as abandoned. Its _runStart() then returns without touching
    // _connecting or the waiters, so both are reset here, and a later ensureConnected() can start
    // afresh.
    ++_round;
    _reconnectTimer->stop();
    _detachHub();
    _connecting = false;
    _finishWaiters();
    Q_EMIT changed();
}

void HubKeeper::dispose()
{
    if (_disposed)
        return;
    // Set before the waiters are released, so a resumed caller that tries ensureConnected()
    // returns at once instead of starting again.
    _disposed = true;
    _reconnectTimer->stop();
    _detachHub();
    _finishWaiters();
}

} // namespace quorvel
