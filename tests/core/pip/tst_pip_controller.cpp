/*
 * Runs the one PipController of the process against a fake native side and checks its two flags
 * and the calls it sends. Calls go out through the fake's invoke(), which records them; the cases
 * play the native side by calling the handler the controller left in the fake. Controller and fake
 * both outlive each case, so init() brings them back to a known state first.
 */
#include "core/pip/pip_channel.h"
#include "core/pip/pip_controller.h"
#include "task_wait.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// A native side the test plays: it records the calls it gets, can fail them or hold their answers, and
// calls the controller back.
class FakePipChannel : public QObject, public PipChannel {
    Q_OBJECT
public:
    QCoro::Task<> invoke(QString method, QVariant argument) override
    {
        // Recorded before failing or holding, so a call that throws or is still waiting counts as
        // well.
        calls.append({method, argument});
        if (failing)
            throw std::runtime_error("no handler");
        // One emission of released() resumes every call waiting at that moment.
        if (holding)
            co_await qCoro(this, &FakePipChannel::released);
    }
    void setHandler(Handler h) override
    {
        ++handlersSet;
        handler = std::move(h);
    }

    QList<QPair<QString, QVariant>> calls;
    Handler handler;
    int handlersSet = 0;
    bool failing = false;
    bool holding = false;

Q_SIGNALS:
    void released();
};

std::shared_ptr<FakePipChannel> fake;

} // namespace

// The picture-in-picture flags and what the controller tells the native side.
class PipControllerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The fake has to be installed before init() first reaches the controller, or the handler
    // would not land in it.
    void initTestCase()
    {
        fake = std::make_shared<FakePipChannel>();
        PipChannel::install(fake);
    }

    void init()
    {
        // Both switches go off before the controller is called: with holding left on by an earlier
        // case, the wait below would need a released() that nobody emits. The calls are cleared
        // last, so that this reset is not counted.
        fake->failing = false;
        fake->holding = false;
        testing::waitTask(PipController::instance().setLiveMeeting(false));
        fake->calls.clear();
    }

    void oneControllerOneHandler()
    {
        PipController& first = PipController::instance();
        QCOMPARE(&PipController::instance(), &first);
        QCOMPARE(fake->handlersSet, 1);
    }

    void leavingClearsBothFlags()
    {
        PipController& pip = PipController::instance();
        testing::waitTask(pip.setLiveMeeting(true));
        fake->handler(u"pipModeChanged"_s, true);
        QVERIFY(pip.active());
        QVERIFY(pip.inPip().value());
        // No pipModeChanged with false arrives here: leaving the meeting must clear inPip by
        // itself.
        testing::waitTask(pip.setLiveMeeting(false));
        QVERIFY(!pip.active());
        QVERIFY(!pip.inPip().value());
        QCOMPARE(fake->calls.size(), 2);
        QCOMPARE(fake->calls.at(0).first, u"setActive"_s);
        QCOMPARE(fake->calls.at(0).second, QVariant(QVariantMap{{u"active"_s, true}}));
        QCOMPARE(fake->calls.at(1).second, QVariant(QVariantMap{{u"active"_s, false}}));
    }

    void failingNativeSideIsIgnored()
    {
        fake->failing = true;
        // The exception thrown by the fake must not come out of this wait, and the flag stays set
        // despite it.
        testing::waitTask(PipController::instance().setLiveMeeting(true));
        QVERIFY(PipController::instance().active());
        QCOMPARE(fake->calls.size(), 1);
    }

    void flagStoredBeforeTheAnswer()
    {
        fake->holding = true;
        // A QCoro task runs at once up to its first suspension, so the flag can be read while the
        // answer is held back.
        QCoro::Task<> first = PipController::instance().setLiveMeeting(true);
        QVERIFY(PipController::instance().active());
        QCoro::Task<> second = PipController::instance().setLiveMeeting(false);
        QVERIFY(!PipController::instance().active());
        Q_EMIT fake->released();
        testing::waitTask(std::move(first));
        testing::waitTask(std::move(second));
        // The late answer to the first call must not turn the flag on again.
        QVERIFY(!PipController::instance().active());
    }

    void modeChanges_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<bool>("inPip");
        QTest::newRow("true") << u"pipModeChanged"_s << QVariant(true) << true;
        QTest::newRow("map with true")
            << u"pipModeChanged"_s << QVariant(QVariantMap{{u"inPip"_s, true}}) << true;
        // QVariant would convert this text, and the number 1 below, to true; only a real bool
        // counts.
        QTest::newRow("map with text")
            << u"pipModeChanged"_s << QVariant(QVariantMap{{u"inPip"_s, u"true"_s}}) << false;
        QTest::newRow("map without inPip")
            << u"pipModeChanged"_s << QVariant(QVariantMap{{u"x"_s, true}}) << false;
        QTest::newRow("nothing") << u"pipModeChanged"_s << QVariant() << false;
        QTest::newRow("a number") << u"pipModeChanged"_s << QVariant(1) << false;
        QTest::newRow("text") << u"pipModeChanged"_s << QVariant(u"true"_s) << false;
        // The argument is false while true is expected: acting on it without checking the method
        // name would clear the flag.
        QTest::newRow("other method ignored") << u"somethingElse"_s << QVariant(false) << true;
    }

    void modeChanges()
    {
        QFETCH(QString, method);
        QFETCH(QVariant, argument);
        QFETCH(bool, inPip);
        const FlagNotifier& notifier = PipController::instance().inPip();
        // Starting from true makes a refused argument visible as a change to false. The spy comes
        // after this call, so it counts only the row's own: 0 signals for true again, 1 for the
        // number 1.
        fake->handler(u"pipModeChanged"_s, true);
        QVERIFY(notifier.value());
        QSignalSpy told(&notifier, &FlagNotifier::changed);
        fake->handler(method, argument);
        QCOMPARE(notifier.value(), inPip);
        // Listeners hear of changes only.
        QCOMPARE(told.size(), inPip ? 0 : 1);
    }
};

QTEST_GUILESS_MAIN(PipControllerTest)
#include "tst_pip_controller.moc"
