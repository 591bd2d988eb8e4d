#pragma once

#include "core/desktop/app_lifecycle_provider.h"
#include "features/notifications/notification_item.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace quorvel {

class Clock;
class ClockTimer;
class PreferenceStore;

// Polls the organisation's notifications while the user is signed in and shows the unseen ones as
// desktop notifications: at start, every 25 seconds and whenever the application comes back to the
// front. The first pass after each start only records what is already there. The ids seen are kept
// in the preferences (the last 500), so a restart does not show them again.
class PushWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kPollInterval{25};
    static constexpr int kPageSize = 30;
    static constexpr int kSeenLimit = 500;
    static inline const QString kSeenKey = QStringLiteral("notif_seen_ids");

    struct Services {
        // The first page of notifications; throws when it cannot be read.
        std::function<QCoro::Task<NotificationsResponse>(int pageSize)> list;
        std::function<std::shared_ptr<PreferenceStore>()> preferences;
        // The unread count changed on the server.
        std::function<void()> unreadChanged;
    };

    // Without services nothing is ever polled. `clock` (the system clock when null) must outlive the
    // watcher.
    explicit PushWatcher(Services services = {}, Clock* clock = nullptr, QObject* parent = nullptr);
    ~PushWatcher() override;

    // Does nothing while running; else a pass at once and then one every 25 seconds.
    virtual void start();
    // Does nothing while stopped; a pass under way ends without effect.
    virtual void stop();

    bool isRunning() const { return _running; }
    bool isPassRunning() const { return _busy; }

    // One pass; dropped while another runs or while stopped. Never throws.
    QCoro::Task<> poll();

    // The desktop notification id of a server notification: a hash of its id within 31 bits, the same
    // in every run.
    static int toastId(const QString& notificationId);

private:
    void _onLifecycle(AppLifecycleState state);
    void _persist(const QStringList& seen) const;

    Services _services;
    ClockTimer* _timer;
    bool _running = false;
    bool _seeded = false;
    bool _busy = false;
    // Grows with every start and stop, so a pass of an earlier run changes nothing.
    quint64 _run = 0;
};

} // namespace quorvel
