#include "core/offline/offline_controller.h"

#include "core/util/async.h"
#include "core/util/clock.h"

#include <stdexcept>

namespace quorvel {

OfflineController::OfflineController(std::shared_ptr<OfflineSyncEngine> engine, Clock* clock)
    : _engine(std::move(engine))
    , _clock(clock ? clock : &Clock::system())
{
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
    if (!_engine)
        co_return;
    const OfflineSyncEngine::Counts counts = co_await _engine->counts();
    OfflineGlobalStatus next = _status;
    next.pendingCount = counts.pending;
    next.failedCount = counts.failed;
    _setStatus(next);
}

QCoro::Task<> OfflineController::configure(QString serverAddress, QString userKey)
{
    if (!_engine)
        throw std::runtime_error("The offline store is not available");
    co_await _engine->open(serverAddress.trimmed(), userKey.trimmed());
    _configured = true;
    co_await _refreshCounts();
    spawn(triggerSync());
}

void OfflineController::deconfigure()
{
    _configured = false;
    _resetToOnline();
}

QCoro::Task<> OfflineController::purgeExpired(int days)
{
    if (days <= 0 || !_configured || !_engine)
        co_return;
    try {
        co_await _engine->purgeExpired(days);
        co_await _refreshCounts();
    } catch (...) {
    }
}

QCoro::Task<> OfflineController::triggerSync()
{
    if (!_configured || _syncing || !_engine)
        co_return;
    _syncing = true;
    bool passFailed = false;
    try {
        // Chosen before the await: g++ 12 calls both arms of a ?: inside an awaited expression.
        std::shared_ptr<HttpClient> client;
        if (_httpClient)
            client = _httpClient();
        const OfflineSyncEngine::PassResult pass = co_await _engine->syncPass(client);
        OfflineGlobalStatus next = _status;
        next.isOnline = pass.online;
        next.pendingCount = pass.pending;
        next.failedCount = pass.failed;
        next.lastSyncUtc = pass.syncedUtc.isValid() ? pass.syncedUtc : _clock->now();
        if (pass.conflicts > 0)
            next.message = QString::fromLatin1(kConflictsMessage);
        else if (pass.failed > 0)
            next.message = QString::fromLatin1(kFailuresMessage);
        else
            next.message.clear();
        _setStatus(next);
    } catch (...) {
        passFailed = true;
    }
    if (passFailed) {
        try {
            co_await _refreshCounts();
        } catch (...) {
        }
    }
    _syncing = false;
}

void OfflineController::markOnline()
{
    // Every answer of the server lands here. Only a change of status is published, so that the
    // watchers do not recompute on every request; the time is kept for markOffline to report.
    _lastAnswer = _clock->now();
    if (_status.isOnline)
        return;
    OfflineGlobalStatus next = _status;
    next.isOnline = true;
    next.lastOnlineUtc = _lastAnswer;
    _setStatus(next);
    if (_configured) {
        // Right after the current step, not inside the request that noticed the server is back.
        QMetaObject::invokeMethod(
            _context.get(), [this] { spawn(triggerSync()); }, Qt::QueuedConnection);
    }
}

void OfflineController::markOffline()
{
    if (!_status.isOnline)
        return;
    OfflineGlobalStatus next = _status;
    next.isOnline = false;
    next.lastOnlineUtc = _lastAnswer ? *_lastAnswer : _clock->now();
    _setStatus(next);
}

QCoro::Task<> OfflineController::wipe()
{
    try {
        co_await wipeReportingFailure();
    } catch (...) {
    }
}

QCoro::Task<> OfflineController::wipeReportingFailure()
{
    std::exception_ptr failure;
    try {
        if (_engine)
            co_await _engine->wipe();
    } catch (...) {
        failure = std::current_exception();
    }
    _configured = false;
    _resetToOnline();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace quorvel
