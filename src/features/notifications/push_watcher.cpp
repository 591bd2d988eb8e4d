/*
 * Runs polling passes from three triggers, the start, the timer and the return to the front, which
 * all end in poll(). A pass fetches one page, compares its ids with the stored list and shows what
 * is new. Passes are coroutines, so the watcher can be stopped, restarted or destroyed during a
 * wait: _busy keeps passes from overlapping, _run tells a pass that its watch has ended, and a
 * QPointer tells it that the watcher is gone.
 */
#include "features/notifications/push_watcher.h"

#include "core/notifications/local_notifications.h"
#include "core/platform/preference_store.h"
#include "core/util/async.h"
#include "core/util/clock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QString payloadOf(const NotificationItem& item)
{
    const QJsonObject payload{{u"id"_s, item.notificationId}, {u"target"_s, item.navigationTarget}};
    return QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

// Takes the first non-empty of titleEn, the meeting title and the application name, so a toast has
// a title even when the item carries none.
QString titleOf(const NotificationItem& item)
{
    if (!item.titleEn.isEmpty())
        return item.titleEn;
    if (!item.meetingTitle.isEmpty())
        return item.meetingTitle;
    return u"Quorvel"_s;
}

QCoro::Task<> showToast(NotificationItem item)
{
    const int id = PushWatcher::toastId(item.notificationId);
    const QString title = titleOf(item);
    const QString payload = payloadOf(item);
    co_await LocalNotifications::instance().show(id, title, item.messageEn, payload);
}

} // namespace

PushWatcher::PushWatcher(Services services, Clock* clock, QObject* parent)
    : QObject(parent)
    , _services(std::move(services))
    , _timer((clock ? *clock : Clock::system()).createTimer(this))
{
    connect(_timer, &ClockTimer::timeout, this, [this] { spawn(poll()); });
}

PushWatcher::~PushWatcher()
{
    _timer->stop();
}

// The mask clears the sign bit, so the int is never negative: a hash ending in FFFFFFFF becomes
// 2147483647.
int PushWatcher::toastId(const QString& notificationId)
{
    // Seeded with 0: the process-wide seed differs between runs.
    return int(qHash(notificationId, 0) & 0x7FFFFFFF);
}

void PushWatcher::start()
{
    if (_running)
        return;
    // Set before poll() is called, which returns at once while _running is false.
    _running = true;
    _seeded = false;
    ++_run;
    connect(&AppLifecycle::instance(), &AppLifecycle::changed, this, &PushWatcher::_onLifecycle,
            Qt::UniqueConnection);
    spawn(poll());
    _timer->start(kPollInterval);
}

void PushWatcher::stop()
{
    if (!_running)
        return;
    _running = false;
    ++_run;
    _timer->stop();
    disconnect(&AppLifecycle::instance(), &AppLifecycle::changed, this, &PushWatcher::_onLifecycle);
}

void PushWatcher::_onLifecycle(AppLifecycleState state)
{
    if (state == AppLifecycleState::resumed && _running)
        spawn(poll());
}

void PushWatcher::_persist(const QStringList& seen) const
{
    const std::shared_ptr<PreferenceStore> preferences = _services.preferences();
    // New ids are appended, so cutting from the front drops the oldest records: of 503 ids, mid(3)
    // keeps the last 500.
    preferences->setStringList(kSeenKey,
                               seen.size() > kSeenLimit ? seen.mid(seen.size() - kSeenLimit) : seen);
}

QCoro::Task<> PushWatcher::poll()
{
    if (_busy || !_running || !_services.list || !_services.preferences)
        co_return;
    _busy = true;
    const QPointer<PushWatcher> self(this);
    const quint64 run = _run;
    // A copy in the coroutine frame, so that the functions still exist even if the watcher is
    // destroyed during a wait.
    const Services services = _services;
    try {
        const NotificationsResponse page = co_await services.list(kPageSize);
        if (!self)
            co_return;
        // Stopped meanwhile: this pass belongs to a watch that has ended.
        if (run != _run) {
            _busy = false;
            co_return;
        }
        QStringList seen = services.preferences()->getStringList(kSeenKey).value_or(QStringList());
        if (!_seeded) {
            // Set only after the page has arrived: if the first fetch fails, the next pass is
            // still the recording one.
            _seeded = true;
            for (const NotificationItem& item : page.items)
                if (!item.notificationId.isEmpty() && !seen.contains(item.notificationId))
                    seen.append(item.notificationId);
            _persist(seen);
            if (services.unreadChanged)
                services.unreadChanged();
            _busy = false;
            co_return;
        }
        // Prepending reverses the page: items C, B, A are shown as A, B, C.
        QList<NotificationItem> fresh;
        for (const NotificationItem& item : page.items)
            if (!item.notificationId.isEmpty() && !seen.contains(item.notificationId))
                fresh.prepend(item);
        bool shown = false;
        for (const NotificationItem& item : fresh) {
            const NotificationItem toast = item;
            // Kept until after the check of self, since the watcher may be gone whether the toast
            // succeeded or failed.
            std::exception_ptr refused;
            try {
                co_await showToast(toast);
            } catch (...) {
                refused = std::current_exception();
            }
            if (!self)
                co_return;
            if (refused) {
                // What was shown before the refusal stays shown: record it now, or every pass would
                // show it again.
                if (shown) {
                    _persist(seen);
                    if (services.unreadChanged)
                        services.unreadChanged();
                }
                std::rethrow_exception(refused);
            }
            // Added only once shown, so a refused item and those behind it still count as unseen
            // in the next pass.
            seen.append(toast.notificationId);
            shown = true;
            if (run != _run)
                break;
        }
        if (shown) {
            _persist(seen);
            if (services.unreadChanged)
                services.unreadChanged();
        }
    } catch (...) {
        // The pass ends quietly; the next one tries again.
    }
    if (self)
        _busy = false;
}

} // namespace quorvel
