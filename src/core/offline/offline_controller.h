#pragma once

#include "core/offline/sync_outcome.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;
class ConnectivityStream;
class HttpClient;

// The global offline status the application shows.
struct OfflineGlobalStatus {
    bool isOnline = true;
    int pendingCount = 0;
    int failedCount = 0;
    std::optional<QDateTime> lastSyncUtc;
    // The last time the server answered, as of the last change of isOnline (while online, answers
    // do not republish it).
    std::optional<QDateTime> lastOnlineUtc;
    QString message;

    bool operator==(const OfflineGlobalStatus&) const = default;
};

// What the controller drives: the per-user offline store and its sync engine.
class OfflineBackend {
public:
    struct Counts {
        int pending = 0;
        int failed = 0;
    };

    virtual ~OfflineBackend() = default;
    // Selects (opening when needed) the per-user store for the trimmed pair.
    virtual QCoro::Task<> open(QString serverAddress, QString userKey) = 0;
    virtual QCoro::Task<Counts> counts() = 0;
    // One sync pass with `client`. `stillCurrent` answers false once the sign-in the pass started
    // under has ended; the pass then stops before its next request or write.
    virtual QCoro::Task<SyncOutcome> sync(std::shared_ptr<HttpClient> client,
                                          std::function<bool()> stillCurrent) = 0;
    virtual QCoro::Task<> purgeExpired(int days) = 0;
    // Deletes every row of the store's tables and then its folder of files.
    virtual QCoro::Task<> wipe() = 0;
};

// Tracks whether the server answers and drives the offline store's sync. The HTTP client's online
// marker, the device wipe, sign-out and the root state call it.
class OfflineController {
public:
    static constexpr const char* kConflictsMessage = "Conflicts need attention";
    static constexpr const char* kFailuresMessage = "Some changes failed to sync";
    // How often a configured controller starts a pass on its own.
    static constexpr std::chrono::seconds kSyncInterval{120};

    explicit OfflineController(std::shared_ptr<OfflineBackend> backend = nullptr, Clock* clock = nullptr);
    ~OfflineController();

    void setBackend(std::shared_ptr<OfflineBackend> backend) { _backend = std::move(backend); }
    // The client a sync pass uses: the current shared one at the time of the pass.
    void setHttpClientSource(std::function<std::shared_ptr<HttpClient>()> source)
    {
        _httpClient = std::move(source);
    }
    // Called after every change of the status.
    void setStatusListener(std::function<void(const OfflineGlobalStatus&)> listener)
    {
        _listener = std::move(listener);
    }

    const OfflineGlobalStatus& status() const { return _status; }
    bool isConfigured() const { return _configured; }
    bool isSyncing() const { return _syncing; }

    // Follows the device's reachability: a returning transport starts a pass (the pass decides whether
    // the server is back); a lost one turns the status offline at once. Starts the stream.
    void followTransport(std::shared_ptr<ConnectivityStream> stream);
    void onTransport(bool present);

    // Opens the store of the pair, refreshes the counts and starts one sync pass without waiting.
    // A failure to open reaches the caller.
    QCoro::Task<> configure(QString serverAddress, QString userKey);
    // Not configured; online with nothing pending or failed. Deletes nothing, never fails.
    void deconfigure();
    // Nothing unless days > 0 and configured; failures are swallowed.
    QCoro::Task<> purgeExpired(int days);
    // One sync pass, unless not configured or a pass runs. A pass that sent nothing leaves the online
    // state as it was; one that sent something shows whether the server answered.
    QCoro::Task<> triggerSync();
    // The server answered; publishes only when this brings the status back online.
    void markOnline();
    void markOffline();
    // A change or vote was just queued because the server could not be reached: offline, the counts
    // re-read, and a pass started without waiting (it may find the server back).
    QCoro::Task<> noteQueued();
    // The person asked to try again: online at once, then one pass, whose outcome decides.
    QCoro::Task<> reconnect();
    // Deletes the offline data; afterwards not configured and online. Never fails.
    QCoro::Task<> wipe();
    // "Clear" in the activity centre: deletes the offline data of the signed-in user but keeps the
    // store bound to them, so that changes queued later in this session still sync. Never fails.
    QCoro::Task<> clear();
    // The same, but a failure to delete reaches the caller (after the state is reset), so that an
    // erase ordered by the organisation is never confirmed while the data is still on the device.
    QCoro::Task<> wipeReportingFailure();

private:
    void _setStatus(OfflineGlobalStatus status);
    // Never fails: a store that cannot count leaves the counts as they were.
    QCoro::Task<> _refreshCounts();
    void _resetToOnline();
    void _goOffline();
    // Online; true when this changed the status.
    bool _goOnline();
    // A pass after the current step, once the status change it follows has been published.
    void _scheduleSync();
    void _onTick();

    std::shared_ptr<OfflineBackend> _backend;
    Clock* _clock;
    std::function<std::shared_ptr<HttpClient>()> _httpClient;
    std::function<void(const OfflineGlobalStatus&)> _listener;
    OfflineGlobalStatus _status;
    // The last moment the client knew itself online.
    std::optional<QDateTime> _lastOnline;
    bool _configured = false;
    bool _syncing = false;
    // Moves on every sign-in, sign-out and wipe: a pass belongs to the one it started in.
    quint64 _scope = 0;
    // Queued work is tied to it, so none runs after the controller is gone.
    std::unique_ptr<QObject> _context = std::make_unique<QObject>();
    ClockTimer* _timer = nullptr;
    // Expires with the controller: a pass still waiting for the server then ends without touching it.
    std::shared_ptr<int> _life = std::make_shared<int>(0);
    std::shared_ptr<ConnectivityStream> _transport;
};

} // namespace quorvel
