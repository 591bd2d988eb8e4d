#include "features/messaging/messaging_watcher.h"

#include "core/util/async.h"
#include "core/util/clock.h"

#include <QPointer>

namespace quorvel {

MessagingWatcher::MessagingWatcher(ThreadsSource threads, Notifier notify, Clock* clock, QObject* parent)
    : QObject(parent)
    , _threads(std::move(threads))
    , _notify(std::move(notify))
    , _timer((clock ? *clock : Clock::system()).createTimer(this))
{
    connect(_timer, &ClockTimer::timeout, this, [this] { spawn(tick()); });
}

void MessagingWatcher::start()
{
    if (_running)
        return;
    _running = true;
    ++_run;
    spawn(tick());
    _timer->start(kCheckInterval);
}

void MessagingWatcher::stop()
{
    _running = false;
    ++_run;
    _timer->stop();
    _lastSeen.clear();
    _seeded = false;
    _setUnread(0);
}

void MessagingWatcher::_setUnread(int count)
{
    if (_unread == count)
        return;
    _unread = count;
    Q_EMIT unreadCountChanged(count);
}

QCoro::Task<> MessagingWatcher::tick()
{
    if (_busy || !_running || !_threads)
        co_return;
    const QPointer<MessagingWatcher> self(this);
    const quint64 run = _run;
    _busy = true;
    struct Toast {
        QString preview;
        QString threadId;
        QString title;
    };
    QList<Toast> toasts;
    try {
        const ThreadsSource source = _threads;
        const std::optional<QList<ChatThread>> threads = co_await source();
        if (!self)
            co_return;
        // Stopped (and maybe started again) meanwhile: this pass belongs to a watch that has ended.
        if (run != _run) {
            _busy = false;
            co_return;
        }
        // A list that could not be read says nothing about unread messages: the badge keeps its count
        // rather than dropping to 0 during a server hiccup.
        if (!threads) {
            _busy = false;
            co_return;
        }
        int total = 0;
        for (const ChatThread& t : *threads) {
            total += t.unreadCount;
            if (!t.lastMessageOn)
                continue;
            const auto seen = _lastSeen.constFind(t.threadId);
            const bool isNew = seen == _lastSeen.constEnd() || *seen < *t.lastMessageOn;
            if (_seeded && isNew && t.unreadCount > 0 && activeThreadId != t.threadId)
                toasts.append({t.lastMessagePreview, t.threadId, t.title});
            _lastSeen.insert(t.threadId, *t.lastMessageOn);
        }
        _setUnread(total);
        if (_seeded) {
            const Notifier notify = _notify;
            for (const Toast& toast : toasts) {
                if (notify)
                    co_await notify(toast.preview, toast.threadId, toast.title);
                if (!self)
                    co_return;
                if (run != _run) {
                    _busy = false;
                    co_return;
                }
            }
        }
        _seeded = true;
    } catch (...) {
        // The pass ends here; the next one no longer sees the unshown messages as new.
    }
    if (self)
        _busy = false;
}

} // namespace quorvel
