#pragma once

#include "features/messaging/chat_records.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;

// Watches the user's conversations while the user is signed in: every 8 seconds it reads the
// conversation list, keeps the unread total for the chat badge, and raises a chat notification for
// each conversation whose newest message is newer than at the last pass, has unread messages and is
// not the one open on screen. The first pass after `start` only records what exists.
class MessagingWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kCheckInterval{8};

    // The conversation list; none when it could not be read.
    using ThreadsSource = std::function<QCoro::Task<std::optional<QList<ChatThread>>>()>;
    // Shows one chat notification; throws when it cannot be shown.
    using Notifier = std::function<QCoro::Task<>(QString preview, QString threadId, QString title)>;

    // Without a source there is never anything to watch. `clock` (the system clock when null) must
    // outlive the watcher.
    explicit MessagingWatcher(ThreadsSource threads = {}, Notifier notify = {}, Clock* clock = nullptr,
                              QObject* parent = nullptr);

    // Does nothing while running; else one pass at once and then one every 8 seconds.
    virtual void start();
    // Forgets what it has seen and sets the unread total to 0; a pass under way ends without effect.
    virtual void stop();
    // One pass; dropped while another runs or while stopped.
    QCoro::Task<> tick();

    bool isRunning() const { return _running; }
    bool isPassRunning() const { return _busy; }
    // The unread total of the last pass.
    int unreadCount() const { return _unread; }

    // The conversation on screen, which raises no notification.
    std::optional<QString> activeThreadId;

Q_SIGNALS:
    void unreadCountChanged(int count);

private:
    void _setUnread(int count);

    ThreadsSource _threads;
    Notifier _notify;
    ClockTimer* _timer;
    bool _running = false;
    bool _busy = false;
    bool _seeded = false;
    // Grows with every start and stop, so a pass from an earlier run changes nothing.
    quint64 _run = 0;
    QHash<QString, QDateTime> _lastSeen;
    int _unread = 0;
};

} // namespace quorvel
