/*
 * Two timers and the application's lifecycle drive two separate coroutines: `_beat` posts the
 * user's activity and `_runQuery` asks for other users' statuses in batches. An id to ask about
 * goes into `_pending`, leaves it when a query takes the batch, and gets its entry in `_statuses`
 * from the answer. A tick puts the known ids back into `_pending`, so first requests and refreshes
 * share one path.
 */
#include "features/presence/presence_controller.h"

#include "core/util/async.h"
#include "core/util/clock.h"
#include "features/presence/presence_repository.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

PresenceController::PresenceController(Services services, Clock* clock, QObject* parent)
    : QObject(parent)
    , _services(std::move(services))
    , _heartbeat((clock ? *clock : Clock::system()).createTimer(this))
    , _queryTimer((clock ? *clock : Clock::system()).createTimer(this))
{
    _queryTimer->setSingleShot(true);
    connect(_queryTimer, &ClockTimer::timeout, this, [this] { spawn(_runQuery()); });
    connect(_heartbeat, &ClockTimer::timeout, this, &PresenceController::_tick);
    connect(&AppLifecycle::instance(), &AppLifecycle::changed, this, &PresenceController::_onLifecycle);
    // The first beat runs inside the constructor up to its first wait, so the service callbacks
    // must be usable already.
    _tick();
    _heartbeat->start(kHeartbeatInterval);
}

PresenceController::~PresenceController()
{
    _heartbeat->stop();
    _queryTimer->stop();
}

std::shared_ptr<PresenceRepository> PresenceController::_repo() const
{
    return _services.repository ? _services.repository() : nullptr;
}

void PresenceController::_onLifecycle(AppLifecycleState state)
{
    _foreground = state == AppLifecycleState::resumed;
    _tick();
}

void PresenceController::_tick()
{
    spawn(_beat());
    _refreshWatched();
}

QString PresenceController::activity() const
{
    // The first match wins: a live meeting with two busy screens gives "meeting", even in the
    // background. An empty callback counts as no.
    if (_services.liveMeetingActive && _services.liveMeetingActive())
        return u"meeting"_s;
    if (_services.busyScreens && _services.busyScreens() > 0)
        return u"call"_s;
    return _foreground ? u"active"_s : u"idle"_s;
}

QCoro::Task<> PresenceController::_beat()
{
    // One heartbeat at a time: two sent together could reach the server in either order and leave it
    // with the older activity until the next beat. Beats asked for while one is on its way go out
    // after it, one by one, each with what is true when it leaves.
    ++_beatsOwed;
    // With a beat on its way, two more calls raise the count from 0 to 2 and return; the running
    // loop then sends both.
    if (_beating)
        co_return;
    _beating = true;
    const QPointer<PresenceController> self(this);
    while (_beatsOwed > 0) {
        --_beatsOwed;
        // Leaves the loop, not the coroutine, so that `_beating` is cleared below; otherwise no
        // later beat would go out.
        if (!_services.isActive || !_services.isActive())
            break;
        const std::shared_ptr<PresenceRepository> repo = _repo();
        if (!repo)
            break;
        const QString activityNow = activity();
        const QString manualNow = _manual;
        co_await repo->heartbeat(activityNow, manualNow);
        if (!self)
            co_return;
    }
    // Beats still owed at an early exit are dropped, not kept for the next sign-in.
    _beatsOwed = 0;
    _beating = false;
}

QCoro::Task<> PresenceController::setManual(QString status)
{
    const QString normal = status == u"away"_s || status == u"dnd"_s ? status : u"auto"_s;
    _manual = normal;
    Q_EMIT changed();
    const QPointer<PresenceController> self(this);
    if (const std::shared_ptr<PresenceRepository> repo = _repo())
        co_await repo->setStatus(normal);
    if (!self)
        co_return;
    // If a beat is already on its way this only adds to the count, so the task may finish before
    // its own beat is sent.
    co_await _beat();
}

void PresenceController::watch(const QStringList& userIds)
{
    bool added = false;
    for (const QString& id : userIds) {
        if (id.isEmpty() || _statuses.contains(id) || _pending.contains(id))
            continue;
        _pending.insert(id);
        added = true;
    }
    if (added)
        _scheduleQuery();
}

QString PresenceController::statusFor(const QString& userId) const
{
    return _statuses.value(userId, u"offline"_s);
}

bool PresenceController::isQueryPending() const
{
    return _queryTimer->isActive();
}

void PresenceController::forgetSession()
{
    _queryTimer->stop();
    _pending.clear();
    // Taken before the clearing. Ids only in `_pending` do not count: they read "offline" before
    // and after.
    const bool hadAny = !_statuses.isEmpty() || _manual != u"auto"_s;
    _statuses.clear();
    _manual = u"auto"_s;
    if (hadAny)
        Q_EMIT changed();
}

void PresenceController::_refreshWatched()
{
    if (_statuses.isEmpty() && _pending.isEmpty())
        return;
    for (auto it = _statuses.cbegin(); it != _statuses.cend(); ++it)
        _pending.insert(it.key());
    _scheduleQuery();
}

void PresenceController::_scheduleQuery()
{
    _queryTimer->start(kQueryDelay);
}

QCoro::Task<> PresenceController::_runQuery()
{
    // Signed out: the ids wait for a later run.
    if (!_services.isActive || !_services.isActive())
        co_return;
    QStringList ids(_pending.cbegin(), _pending.cend());
    // Emptied before the wait, so ids watched meanwhile gather for the next query.
    _pending.clear();
    if (ids.isEmpty())
        co_return;
    ids.sort();
    const std::shared_ptr<PresenceRepository> repo = _repo();
    if (!repo)
        co_return;
    const QPointer<PresenceController> self(this);
    const QHash<QString, QString> answer = co_await repo->query(ids);
    // An empty answer also stands for a failed request, so the last known statuses stay.
    if (!self || answer.isEmpty())
        co_return;
    for (auto it = answer.cbegin(); it != answer.cend(); ++it)
        _statuses.insert(it.key(), it.value());
    Q_EMIT changed();
}

} // namespace quorvel
