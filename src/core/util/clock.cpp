/*
 * Provides timers and sleeping over two clocks: one follows real time through QTimer, the other
 * stands still until advance() moves it. A manual clock lists its active timers; starting,
 * stopping or destroying a timer keeps that list current, and advance() fires the due ones by
 * time, then by order of starting. Clock::sleep works on either clock by awaiting a single-shot
 * timer. A manual clock and its timers point at each other, so whichever is destroyed first has to
 * unhook itself.
 */
#include "core/util/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <coroutine>

namespace quorvel {

using namespace std::chrono_literals;

namespace {

class SystemClockTimer final : public ClockTimer {
public:
    explicit SystemClockTimer(QObject* parent) : ClockTimer(parent)
    {
        _timer.setTimerType(Qt::PreciseTimer);
        connect(&_timer, &QTimer::timeout, this, [this] {
            // Stopped before the signal goes out, so that a slot sees an inactive timer and may
            // start it again without that start being undone.
            if (isSingleShot())
                _timer.stop();
            Q_EMIT timeout();
        });
    }

    void start(std::chrono::milliseconds interval) override { _timer.start(std::max(interval, 0ms)); }
    void stop() override { _timer.stop(); }
    bool isActive() const override { return _timer.isActive(); }

private:
    QTimer _timer;
};

// Resumes the sleeping coroutine when its timer fires; the timer lives as long as the wait.
struct SleepAwaiter {
    ClockTimer* timer;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        QObject::connect(
            timer, &ClockTimer::timeout, timer, [waiter] { waiter.resume(); }, Qt::SingleShotConnection);
    }
    void await_resume() const noexcept {}
};

} // namespace

// Lives in the header's namespace so that ManualClock can befriend it.
class ManualClockTimer final : public ClockTimer {
public:
    ManualClockTimer(ManualClock* clock, QObject* parent) : ClockTimer(parent), _clock(clock) {}
    ~ManualClockTimer() override
    {
        if (_clock)
            _clock->_remove(this);
    }

    void start(std::chrono::milliseconds interval) override
    {
        if (!_clock)
            return;
        _interval = std::max(interval, 0ms);
        _due = _clock->elapsed() + _interval;
        // A fresh number on each start puts a restarted timer behind others due at the same
        // moment.
        _order = ++_clock->_sequence;
        if (!_active) {
            _active = true;
            _clock->_add(this);
        }
        if (_interval == 0ms)
            _clock->_scheduleDueNow();
    }
    void stop() override
    {
        if (!_active)
            return;
        _active = false;
        if (_clock)
            _clock->_remove(this);
    }
    bool isActive() const override { return _active; }

    // Called by the clock when the timer is due.
    void fire()
    {
        if (isSingleShot()) {
            stop();
        } else {
            // A repeating zero timer still moves time on, so that `advance` ends.
            _due += std::max(_interval, 1ms);
            _order = ++_clock->_sequence;
        }
        // Emitted last because a slot may delete this timer; no member may be touched after it.
        Q_EMIT timeout();
    }

    std::chrono::milliseconds due() const { return _due; }
    quint64 order() const { return _order; }
    void detach() { _clock = nullptr, _active = false; }

private:
    QPointer<ManualClock> _clock;
    std::chrono::milliseconds _interval{0};
    std::chrono::milliseconds _due{0};
    quint64 _order = 0;
    bool _active = false;
};

QCoro::Task<> Clock::sleep(std::chrono::milliseconds duration)
{
    // The coroutine resumes inside the timer's signal: the timer must outlive that emission.
    const auto deleteLater = [](ClockTimer* t) { t->deleteLater(); };
    std::unique_ptr<ClockTimer, decltype(deleteLater)> timer(createTimer(), deleteLater);
    timer->setSingleShot(true);
    // The awaiter connects only after this start. That misses nothing, since the timers here never
    // emit from inside start(): a zero wait also goes through the event loop or a later advance().
    timer->start(duration);
    co_await SleepAwaiter{timer.get()};
}

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

std::chrono::milliseconds SystemClock::elapsed() const
{
    // Counting begins at the first call, not at program start, so only the difference between two
    // readings has a meaning.
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return std::chrono::milliseconds(started.elapsed());
}

ClockTimer* SystemClock::createTimer(QObject* parent)
{
    return new SystemClockTimer(parent);
}

ManualClock::ManualClock(QDateTime start, QObject* parent) : QObject(parent), _start(std::move(start))
{
}

ManualClock::~ManualClock()
{
    // The list holds active timers only; stopped ones notice through their QPointer, which turns
    // null with the clock. detach() does not call back into _remove, so the list stays unchanged
    // during the loop.
    for (ManualClockTimer* timer : std::as_const(_timers))
        timer->detach();
}

QDateTime ManualClock::now() const
{
    return _start.addMSecs(_elapsed.count());
}

ClockTimer* ManualClock::createTimer(QObject* parent)
{
    return new ManualClockTimer(this, parent);
}

void ManualClock::advance(std::chrono::milliseconds duration)
{
    const std::chrono::milliseconds target = _elapsed + std::max(duration, 0ms);
    // Firing may start, stop or delete timers: pick the next one afresh every time.
    for (;;) {
        ManualClockTimer* next = nullptr;
        for (ManualClockTimer* timer : std::as_const(_timers)) {
            if (timer->due() > target)
                continue;
            if (!next || timer->due() < next->due() ||
                (timer->due() == next->due() && timer->order() < next->order()))
                next = timer;
        }
        if (!next)
            break;
        // Time moves to the timer's due moment before it fires, so its slots read that moment from
        // now(). With a repeating 10 ms timer started at 0, advance(25ms) fires at 10 and 20, then
        // ends at 25 with the next firing due at 30.
        _elapsed = std::max(_elapsed, next->due());
        next->fire();
    }
    _elapsed = target;
}

int ManualClock::activeTimerCount() const
{
    return int(_timers.size());
}

std::chrono::milliseconds ManualClock::timeToNextTimer() const
{
    // A negative answer means that no timer is active, which zero could not tell from one due now.
    if (_timers.isEmpty())
        return -1ms;
    std::chrono::milliseconds due = _timers.first()->due();
    for (ManualClockTimer* timer : _timers)
        due = std::min(due, timer->due());
    return std::max(due - _elapsed, 0ms);
}

void ManualClock::_add(ManualClockTimer* timer)
{
    _timers.append(timer);
}

void ManualClock::_remove(ManualClockTimer* timer)
{
    _timers.removeAll(timer);
}

void ManualClock::_scheduleDueNow()
{
    // Several zero timers started before the event loop runs share one queued call, as
    // advance(0ms) fires them all.
    if (_dueNowScheduled)
        return;
    _dueNowScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first, so that a slot starting another zero timer can queue the next call.
            _dueNowScheduled = false;
            advance(0ms);
        },
        Qt::QueuedConnection);
}

} // namespace quorvel
