#include "core/offline/offline_controller.h"

#include "core/offline/connectivity_stream.h"
#include "core/util/async.h"
#include "core/util/clock.h"

#include <stdexcept>

namespace quorvel {

OfflineController::OfflineController(std::shared_ptr<OfflineBackend> backend, Clock* clock)
    : _backend(std::move(backend))
    , _clock(clock ? clock : &Clock::system())
{
    _timer = _clock->createTimer(_context.get());
    QObject::connect(_timer, &ClockTimer::timeout, _context.get(), [this] { _onTick(); });
    _timer->start(kSyncInterval);
}

OfflineController::~OfflineController() = default;

void OfflineController::_onTick()
{
    if (_configured)
        spawn(triggerSync());
}

void OfflineController::followTransport(std::shared_ptr<ConnectivityStream> stream)
{
    _transport = std::move(stream);
    if (!_transport)
        return;
    QObject::connect(_transport.get(), &ConnectivityStream::transportChanged, _context.get(),
                     [this](bool present) { onTransport(present); });
    _transport->start();
}

void OfflineController::onTransport(bool present)
{
    if (!present) {
        _goOffline();
        return;
    }
    // A transport is not a server: the status stays as it is until the pass has asked the server.
    _lastOnline = _clock->now();
    if (_configured)
        _scheduleSync();
}

void OfflineController::_scheduleSync()
{
    QMetaObject::invokeMethod(
        _context.get(), [this] { spawn(triggerSync()); }, Qt::QueuedConnection);
}

void OfflineController::_setStatus(OfflineGlobalStatus status)
{
    if (status == _status)
        return;
    _status = std::move(status);
    if (_listener)
        _listener(_status);
}

void OfflineController::_resetToOnline()
{
    OfflineGlobalStatus next = _status;
    next.isOnline = true;
    next.pendingCount = 0;
    next.failedCount = 0;
    _setStatus(next);
}

QCoro::Task<> OfflineController::_refreshCounts()
{
    if (!_backend)
        co_return;
    const std::weak_ptr<int> life = _life;
    const std::shared_ptr<OfflineBackend> backend = _backend;
    OfflineBackend::Counts counts;
    try {
        counts = co_await backend->counts();
    } catch (...) {
        co_return;
    }
    if (life.expired())
        co_return;
    OfflineGlobalStatus next = _status;
    next.pendingCount = counts.pending;
    next.failedCount = counts.failed;
    _setStatus(next);
}

QCoro::Task<> OfflineController::configure(QString serverAddress, QString userKey)
{
    if (!_backend)
        throw std::runtime_error("The offline store is not available");
    co_await _backend->open(serverAddress.trimmed(), userKey.trimmed());
    _configured = true;
    ++_scope;
    co_await _refreshCounts();
    spawn(triggerSync());
}

void OfflineController::deconfigure()
{
    _configured = false;
    ++_scope;
    _resetToOnline();
}

QCoro::Task<> OfflineController::purgeExpired(int days)
{
    if (days <= 0 || !_configured || !_backend)
        co_return;
    try {
        co_await _backend->purgeExpired(days);
        co_await _refreshCounts();
    } catch (...) {
    }
}

QCoro::Task<> OfflineController::triggerSync()
{
    if (!_configured || _syncing || !_backend)
        co_return;
    _syncing = true;
    const quint64 scope = _scope;
    const std::weak_ptr<int> life = _life;
    const auto current = [this, scope, life] { return !life.expired() && _configured && _scope == scope; };
    // Kept by the pass itself, so that it can finish even when the controller goes first.
    const std::shared_ptr<OfflineBackend> backend = _backend;
    bool passFailed = false;
    try {
        // Chosen before the await: g++ 12 calls both arms of a ?: inside an awaited expression.
        std::shared_ptr<HttpClient> client;
        if (_httpClient)
            client = _httpClient();
        const SyncOutcome outcome = co_await backend->sync(client, current);
        if (current()) {
            const QDateTime now = _clock->now();
            if (outcome.reached)
                _lastOnline = now;
            const OfflineBackend::Counts counts = co_await backend->counts();
            if (current()) {
                OfflineGlobalStatus next = _status;
                // A pass that sent nothing has not asked the server: it cannot tell online from offline.
                if (outcome.sent > 0)
                    next.isOnline = outcome.reached;
                next.pendingCount = counts.pending;
                next.failedCount = counts.failed;
                if (outcome.reached)
                    next.lastSyncUtc = now;
                next.lastOnlineUtc = _lastOnline;
                if (outcome.conflicts > 0)
                    next.message = QString::fromLatin1(kConflictsMessage);
                else if (outcome.failed > 0)
                    next.message = QString::fromLatin1(kFailuresMessage);
                else
                    next.message.clear();
                _setStatus(next);
            }
        }
    } catch (...) {
        passFailed = true;
    }
    if (life.expired())
        co_return;
    if (passFailed && current())
        co_await _refreshCounts();
    if (life.expired())
        co_return;
    _syncing = false;
    // Signed in again while the old pass ran: the new sign-in's own first pass was refused, run it now.
    if (_scope != scope && _configured)
        _scheduleSync();
}

bool OfflineController::_goOnline()
{
    // Every answer of the server lands here. Only a change of status is published, so that the
    // watchers do not recompute on every request; the time is kept for going offline to report.
    _lastOnline = _clock->now();
    if (_status.isOnline)
        return false;
    OfflineGlobalStatus next = _status;
    next.isOnline = true;
    next.lastOnlineUtc = _lastOnline;
    _setStatus(next);
    return true;
}

void OfflineController::markOnline()
{
    // Right after the current step, not inside the request that noticed the server is back.
    if (_goOnline() && _configured)
        _scheduleSync();
}

void OfflineController::_goOffline()
{
    if (!_lastOnline)
        _lastOnline = _clock->now();
    OfflineGlobalStatus next = _status;
    next.isOnline = false;
    next.lastOnlineUtc = _lastOnline;
    _setStatus(next);
}

void OfflineController::markOffline()
{
    // Already offline: the moment it was last online stays what it was.
    if (!_status.isOnline)
        return;
    _goOffline();
}

QCoro::Task<> OfflineController::noteQueued()
{
    _goOffline();
    const std::weak_ptr<int> life = _life;
    co_await _refreshCounts();
    if (!life.expired())
        spawn(triggerSync());
}

QCoro::Task<> OfflineController::reconnect()
{
    // The pass below is the one a return to online would start; no second one is scheduled.
    _goOnline();
    co_await triggerSync();
}

QCoro::Task<> OfflineController::wipe()
{
    try {
        co_await wipeReportingFailure();
    } catch (...) {
    }
}

QCoro::Task<> OfflineController::clear()
{
    // A pass running now writes nothing more into the emptied store.
    ++_scope;
    try {
        if (_backend)
            co_await _backend->wipe();
    } catch (...) {
    }
    _setStatus(OfflineGlobalStatus{});
    co_await _refreshCounts();
}

QCoro::Task<> OfflineController::wipeReportingFailure()
{
    std::exception_ptr failure;
    try {
        if (_backend)
            co_await _backend->wipe();
    } catch (...) {
        failure = std::current_exception();
    }
    _configured = false;
    ++_scope;
    _resetToOnline();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace quorvel
