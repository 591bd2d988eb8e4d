// A coroutine waiting on a Deferred resumes from the event loop once it is settled, and always resumes:
// when its queued resumption is dropped uncalled, as it is when the application ends first, it runs to
// its end then and frees its frame.
#include "core/network/signalr/deferred.h"

#include <QCoroTask>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

struct Outcome {
    QString seen;
    bool frameFreed = false;
};

// Marks its outcome when the coroutine frame holding it goes.
struct FrameProbe {
    Outcome* outcome;
    ~FrameProbe() { outcome->frameFreed = true; }
};

QCoro::Task<> awaitResult(Deferred<int> result, Outcome* outcome)
{
    const FrameProbe probe{outcome};
    try {
        outcome->seen = QString::number(co_await result);
    } catch (const std::exception& e) {
        outcome->seen = QString::fromUtf8(e.what());
    }
}

} // namespace

class DeferredTest : public QObject {
    Q_OBJECT

private slots:
    void waiterResumesFromTheEventLoop_data()
    {
        QTest::addColumn<bool>("rejected");
        QTest::addColumn<QString>("expected");
        QTest::newRow("resolved") << false << u"7"_s;
        QTest::newRow("rejected") << true << u"gone"_s;
    }
    void waiterResumesFromTheEventLoop()
    {
        QFETCH(bool, rejected);
        QFETCH(QString, expected);
        Outcome outcome;
        Deferred<int> result;
        // Started and left to run on its own, as a spawned task is.
        (void)awaitResult(result, &outcome);
        if (rejected)
            result.reject(std::runtime_error("gone"));
        else
            result.resolve(7);
        // Never inside the settling call.
        QVERIFY(outcome.seen.isEmpty());
        QTRY_COMPARE(outcome.seen, expected);
        QVERIFY(outcome.frameFreed);
    }

    void waiterResumesWhenItsQueuedResumptionIsDropped()
    {
        auto outcome = std::make_unique<Outcome>();
        Deferred<int> result;
        // Started and left to run on its own, as a spawned task is.
        (void)awaitResult(result, outcome.get());
        result.reject(std::runtime_error("closed"));
        QVERIFY(outcome->seen.isEmpty());
        // What the end of the application does to calls still queued.
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        QCOMPARE(outcome->seen, u"closed"_s);
        QVERIFY(outcome->frameFreed);
    }
};

} // namespace quorvel

QTEST_GUILESS_MAIN(quorvel::DeferredTest)
#include "tst_deferred.moc"
