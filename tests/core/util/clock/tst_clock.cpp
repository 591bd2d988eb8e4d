/*
 * Tests timers and a sleeping coroutine on a ManualClock, whose time the tests move with
 * advance(), so that seconds pass without real waiting. The timeouts that fall due are expected to
 * have been delivered when advance() returns, which lets the checks follow directly. A zero
 * interval needs the event loop instead, and the last test uses short real waits on the system
 * clock.
 */
#include "core/util/clock.h"

#include "support/task_wait.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace quorvel {

class ClockTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void timersFireInDueOrderWithTheirTime()
    {
        ManualClock clock;
        const QDateTime start = clock.now();
        QList<std::pair<QString, qint64>> fired;
        // The timeout handler copies the name, because it runs after this call has returned; the
        // list, the start time and the clock are locals of the test and are held by reference.
        auto make = [&](const QString& name, std::chrono::milliseconds interval, bool singleShot) {
            ClockTimer* timer = clock.createTimer(this);
            timer->setSingleShot(singleShot);
            connect(timer, &ClockTimer::timeout, this, [&, name] {
                // Reads the clock inside the handler, so it must show the timer's own due time:
                // 100 for the early one, not the 1000 that advance() is heading for.
                fired.append({name, start.msecsTo(clock.now())});
            });
            timer->start(interval);
            return timer;
        };
        make(QStringLiteral("late"), 900ms, true);
        make(QStringLiteral("repeat"), 400ms, false);
        make(QStringLiteral("early"), 100ms, true);

        clock.advance(1s);
        const QList<std::pair<QString, qint64>> expected{{QStringLiteral("early"), 100},
                                                         {QStringLiteral("repeat"), 400},
                                                         {QStringLiteral("repeat"), 800},
                                                         {QStringLiteral("late"), 900}};
        QCOMPARE(fired, expected);
        QCOMPARE(clock.elapsed(), 1000ms);
        QCOMPARE(clock.now(), start.addMSecs(1000));
        QCOMPARE(clock.activeTimerCount(), 1);
        // The repeating timer fired at 400 and 800 and is next due at 1200; the clock stands at
        // 1000, so 200 remain.
        QCOMPARE(clock.timeToNextTimer(), 200ms);
    }

    void restartStopAndDeleteWhileFiring()
    {
        ManualClock clock;
        ClockTimer* first = clock.createTimer();
        ClockTimer* second = clock.createTimer();
        first->setSingleShot(true);
        second->setSingleShot(true);
        int secondFired = 0;
        connect(second, &ClockTimer::timeout, this, [&] { ++secondFired; });
        // The first deletes the second, which was due at the same time.
        connect(first, &ClockTimer::timeout, this, [&] { delete second; });
        // Both are due at 50 and the first was started first, so its handler deletes the second
        // before that one's turn. advance() must then not touch the deleted timer.
        first->start(50ms);
        second->start(50ms);
        clock.advance(60ms);
        QCOMPARE(secondFired, 0);
        QVERIFY(!first->isActive());

        QSignalSpy spy(first, &ClockTimer::timeout);
        // The clock stands at 60, so this is due at 160. The restart at 120 moves it to 220, and
        // at 180 nothing has fired.
        first->start(100ms);
        clock.advance(60ms);
        first->start(100ms); // restarting moves the due time
        clock.advance(60ms);
        QCOMPARE(spy.count(), 0);
        first->stop();
        clock.advance(1s);
        QCOMPARE(spy.count(), 0);
        delete first;
        QCOMPARE(clock.activeTimerCount(), 0);
    }

    void zeroIntervalFiresFromTheEventLoop()
    {
        ManualClock clock;
        ClockTimer* timer = clock.createTimer(this);
        timer->setSingleShot(true);
        QSignalSpy spy(timer, &ClockTimer::timeout);
        timer->start(0ms);
        // start() must not emit from within itself; the timeout comes once QTRY_COMPARE runs the
        // event loop, with the clock still at 0.
        QCOMPARE(spy.count(), 0);
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(clock.elapsed(), 0ms);
    }

    void sleepWaitsForTheClock()
    {
        ManualClock clock;
        bool woke = false;
        // Clock and flag are parameters, not captures: the lambda object is gone after this
        // statement, while the suspended coroutine still uses them.
        auto sleeper = [](Clock& c, bool& flag) -> QCoro::Task<> {
            co_await c.sleep(30s);
            flag = true;
        }(clock, woke);
        clock.advance(29s);
        QVERIFY(!woke);
        clock.advance(1s);
        QVERIFY(woke);
    }

    void systemClockTimersRun()
    {
        ClockTimer* timer = Clock::system().createTimer(this);
        timer->setSingleShot(true);
        QSignalSpy spy(timer, &ClockTimer::timeout);
        const auto before = Clock::system().elapsed();
        timer->start(20ms);
        QVERIFY(spy.wait(2000));
        QVERIFY(!timer->isActive());
        QVERIFY(Clock::system().elapsed() - before >= 20ms);
        testing::waitTask(Clock::system().sleep(10ms));
    }
};

} // namespace quorvel

QTEST_GUILESS_MAIN(quorvel::ClockTest)
#include "tst_clock.moc"
