#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <chrono>

namespace quorvel {

class ManualClockTimer;

// A timer whose time comes from a `Clock`: a system clock's timer is a QTimer, a manual clock's timer
// fires only when a test moves that clock forward.
class ClockTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // (Re)starts the timer: it fires `interval` from now, and again every `interval` unless single-shot.
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    void setSingleShot(bool singleShot) { _singleShot = singleShot; }
    bool isSingleShot() const { return _singleShot; }

Q_SIGNALS:
    void timeout();

private:
    bool _singleShot = false;
};

// Where a component reads "now" and how it waits. Components that wait take a Clock so that tests can
// run minutes of behaviour in milliseconds with a `ManualClock`.
class Clock {
public:
    virtual ~Clock() = default;

    // Wall-clock time, UTC.
    virtual QDateTime now() const = 0;
    // Monotonic time since an arbitrary start; use it to measure intervals.
    virtual std::chrono::milliseconds elapsed() const = 0;
    // A new stopped timer, owned by `parent`.
    virtual ClockTimer* createTimer(QObject* parent = nullptr) = 0;

    // Completes after `duration` of this clock's time.
    QCoro::Task<> sleep(std::chrono::milliseconds duration);

    // The process-wide real clock.
    static Clock& system();
};

// The real clock: QDateTime for now, a monotonic timer for elapsed, QTimer for timers.
class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    std::chrono::milliseconds elapsed() const override;
    ClockTimer* createTimer(QObject* parent = nullptr) override;
};

// A clock for tests: time stands still until `advance` moves it, firing every timer that falls due on
// the way, in order of due time, with `now` set to each timer's due time while it fires. A timer started
// with a zero interval fires from the event loop, as a zero QTimer would.
class ManualClock final : public QObject, public Clock {
    Q_OBJECT
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC),
                         QObject* parent = nullptr);
    ~ManualClock() override;

    QDateTime now() const override;
    std::chrono::milliseconds elapsed() const override { return _elapsed; }
    ClockTimer* createTimer(QObject* parent = nullptr) override;

    void advance(std::chrono::milliseconds duration);
    // How many timers are running now.
    int activeTimerCount() const;
    // The time until the next running timer fires, or -1 ms when none runs.
    std::chrono::milliseconds timeToNextTimer() const;

private:
    friend class ManualClockTimer;
    void _add(ManualClockTimer* timer);
    void _remove(ManualClockTimer* timer);
    void _scheduleDueNow();

    QDateTime _start;
    std::chrono::milliseconds _elapsed{0};
    QList<ManualClockTimer*> _timers;
    quint64 _sequence = 0;
    bool _dueNowScheduled = false;
};

} // namespace quorvel
