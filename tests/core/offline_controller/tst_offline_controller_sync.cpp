/*
 * Checks what makes OfflineController start a sync pass and how the outcome changes its status.
 * The triggers here include configure, the timer, a change of network transport, a queued item and
 * a reconnect. ScriptedEngine takes the backend's place: a test sets outcome and counts, causes
 * the trigger, then calls settle so that queued passes run before it compares. FakeConnectivity
 * plays the device's network behind a ConnectivityStream, which is also tested without a
 * controller. With an engine in place, configure starts a pass of its own, so counts begin at 1
 * once it has finished.
 */
#include "core/network/signalr/deferred.h"
#include "core/offline/connectivity_stream.h"
#include "core/offline/offline_controller.h"
#include "core/platform/after_first_frame.h"
#include "core/platform/connectivity.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "support/task_wait.h"

#include <QTest>
#include <chrono>
#include <stdexcept>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

const QString kServer = QStringLiteral("https://board.northwind.example");
const QString kUser = QStringLiteral("amira.haddad@northwind.example");

// Counts the passes it is asked for and answers with the counts and outcome a test sets.
class ScriptedEngine : public OfflineBackend {
public:
    int passes = 0;
    Counts stored;
    // Read when a pass ends, not when it starts, so a test may still change it while a pass is
    // held.
    bool passReachesServer = true;
    // Whether a pass finds anything to send.
    bool sends = true;

    QCoro::Task<> open(QString, QString) override { co_return; }
    QCoro::Task<Counts> counts() override { co_return stored; }
    // Set: the next pass waits for it, as a pass waits for the server.
    std::optional<Deferred<void>> hold;
    // Kept after the pass ends, so a test can ask later whether the latest pass still belongs to
    // the current sign-in. Each call of sync replaces it.
    std::function<bool()> lastStillCurrent;

    QCoro::Task<SyncOutcome> sync(std::shared_ptr<HttpClient>, std::function<bool()> stillCurrent) override
    {
        // Counted on entry, so a pass held below is in the count while it waits.
        ++passes;
        lastStillCurrent = stillCurrent;
        if (hold) {
            // The hold is taken out before the wait, so it stops this pass alone; left in place,
            // the next pass would wait as well. The copy shares its state with the test's
            // Deferred, whose resolve() lets the pass go on.
            const Deferred<void> waitFor = *hold;
            hold.reset();
            co_await waitFor;
        }
        co_return SyncOutcome{.reached = passReachesServer,
                              .conflicts = 0,
                              .failed = 0,
                              .sent = sends ? 1 : 0,
                              .cancelled = false};
    }
    QCoro::Task<> purgeExpired(int) override { co_return; }
    QCoro::Task<> wipe() override { co_return; }
};

// The device's network as a test sets it.
class FakeConnectivity : public Connectivity {
public:
    QStringList now{QStringLiteral("wifi")};
    bool cannotTell = false;
    int checks = 0;

    QCoro::Task<QStringList> checkConnectivity() override
    {
        ++checks;
        if (cannotTell)
            throw std::runtime_error("No network reachability backend is available");
        co_return now;
    }
    void change(QStringList transports)
    {
        // Stored before the signal, so a listener that checks again sees the same list.
        now = transports;
        Q_EMIT connectivityChanged(now);
    }
};

// Lets scheduled passes run.
void settle()
{
    // One round can queue work for the next, so a single call might stop halfway. A fixed number
    // of rounds also ends when something keeps posting events.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// The controller's own triggers of a sync pass, on a manual clock and a scripted reachability.
class OfflineControllerSyncTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void timerRunsPassesOnlyWhileConfigured()
    {
        ManualClock clock;
        auto engine = std::make_shared<ScriptedEngine>();
        OfflineController controller(engine, &clock);
        // Three periods go by with nobody signed in, which must not store up passes for later.
        clock.advance(OfflineController::kSyncInterval * 3);
        settle();
        QCOMPARE(engine->passes, 0);

        testing::waitTask(controller.configure(kServer, kUser));
        QCOMPARE(engine->passes, 1); // the pass configure starts
        // One second short of a period gives no pass; the next second completes it.
        clock.advance(OfflineController::kSyncInterval - 1s);
        settle();
        QCOMPARE(engine->passes, 1);
        clock.advance(1s);
        settle();
        QCOMPARE(engine->passes, 2);
        // Two periods in one step count as two: 2 passes become 4, not 3.
        clock.advance(OfflineController::kSyncInterval * 2);
        settle();
        QCOMPARE(engine->passes, 4);

        controller.deconfigure();
        clock.advance(OfflineController::kSyncInterval * 2);
        settle();
        QCOMPARE(engine->passes, 4);
    }

    void transportLostAndBack()
    {
        ManualClock clock;
        auto engine = std::make_shared<ScriptedEngine>();
        auto platform = std::make_shared<FakeConnectivity>();
        OfflineController controller(engine, &clock);
        testing::waitTask(controller.configure(kServer, kUser));
        QCOMPARE(engine->passes, 1);
        controller.followTransport(std::make_shared<ConnectivityStream>(platform));
        settle();
        QVERIFY(controller.status().isOnline);
        QCOMPARE(engine->passes, 2); // the first check found a transport
        const QDateTime seenOnline = clock.now();

        // Short steps, inside one period of the sync timer.
        clock.advance(30s);
        platform->change({QStringLiteral("none")});
        QVERIFY(!controller.status().isOnline);
        // The status keeps the time it was last online, 30 s ago, not the time the transport went.
        QCOMPARE(controller.status().lastOnlineUtc, seenOnline);
        settle();
        QCOMPARE(engine->passes, 2); // a lost transport starts nothing

        // Back: the status waits for the pass, which finds the server unreachable.
        engine->passReachesServer = false;
        clock.advance(1min);
        platform->change({QStringLiteral("ethernet")});
        // Read before settle: a transport alone does not mean that the server answers.
        QVERIFY(!controller.status().isOnline);
        settle();
        QCOMPARE(engine->passes, 3);
        QVERIFY(!controller.status().isOnline);

        // Back again, and this time the pass reaches the server.
        engine->passReachesServer = true;
        // Goes from ethernet to wifi without "none" in between; while offline, such a change
        // starts a pass too.
        platform->change({QStringLiteral("wifi")});
        settle();
        QCOMPARE(engine->passes, 4);
        QVERIFY(controller.status().isOnline);
    }

    void platformThatCannotTellReadsAsPresent_data()
    {
        QTest::addColumn<bool>("withPlatform");
        QTest::newRow("no plug-in") << false;
        QTest::newRow("first check fails") << true;
    }

    void platformThatCannotTellReadsAsPresent()
    {
        QFETCH(bool, withPlatform);
        auto platform = std::make_shared<FakeConnectivity>();
        platform->cannotTell = true;
        ConnectivityStream stream(withPlatform ? platform : nullptr);
        QList<bool> values;
        connect(&stream, &ConnectivityStream::transportChanged, this,
                [&](bool present) { values << present; });
        stream.start();
        settle();
        // Not knowing counts as present: the stream sends exactly one true in place of an answer.
        QCOMPARE(values, QList<bool>{true});
        // Changes are not followed afterwards.
        platform->change({QStringLiteral("none")});
        QCOMPARE(values, QList<bool>{true});
    }

    // The first check loads the platform's network plug-in: while start-up holds back what its first
    // frame does not need, the stream asks nothing; once the frame is drawn, the check runs, in order
    // with other held work, and later streams check at once.
    void firstCheckWaitsForTheFirstFrame()
    {
        auto platform = std::make_shared<FakeConnectivity>();
        ConnectivityStream stream(platform);
        QList<bool> values;
        connect(&stream, &ConnectivityStream::transportChanged, this,
                [&](bool present) { values << present; });
        QStringList order;
        afterFirstFrame::hold();
        // Work queued before and after start: both entries must run on release, in that order.
        afterFirstFrame::run([&] { order << QStringLiteral("before"); });
        stream.start();
        afterFirstFrame::run([&] { order << QStringLiteral("after"); });
        // Runs the event loop while work is held, which shows that the check waits for release and
        // not just for the next round.
        settle();
        QCOMPARE(platform->checks, 0);
        QVERIFY(values.isEmpty());
        QVERIFY(order.isEmpty());

        afterFirstFrame::release();
        settle();
        QCOMPARE(platform->checks, 1);
        QCOMPARE(values, QList<bool>{true});
        QCOMPARE(order, (QStringList{QStringLiteral("before"), QStringLiteral("after")}));

        afterFirstFrame::release(); // nothing is held any more: nothing runs twice
        // A stream made after release has nothing to wait for: it makes one check of its own and
        // causes none on the first platform.
        auto later = std::make_shared<FakeConnectivity>();
        ConnectivityStream laterStream(later);
        laterStream.start();
        settle();
        QCOMPARE(platform->checks, 1);
        QCOMPARE(later->checks, 1);
        QCOMPARE(order.size(), 2);
    }

    void hasTransportReadsTheTransportList_data()
    {
        QTest::addColumn<QStringList>("transports");
        QTest::addColumn<bool>("present");
        QTest::newRow("empty") << QStringList{} << false;
        QTest::newRow("none") << QStringList{QStringLiteral("none")} << false;
        QTest::newRow("wifi") << QStringList{QStringLiteral("wifi")} << true;
        QTest::newRow("none and ethernet")
            << QStringList{QStringLiteral("none"), QStringLiteral("ethernet")} << true;
    }

    void hasTransportReadsTheTransportList()
    {
        QFETCH(QStringList, transports);
        QFETCH(bool, present);
        QCOMPARE(hasTransport(transports), present);
    }

    void noteQueuedGoesOfflineCountsAndStartsAPass_data()
    {
        QTest::addColumn<bool>("offlineFirst");
        QTest::newRow("while online") << false;
        QTest::newRow("while offline") << true;
    }

    void noteQueuedGoesOfflineCountsAndStartsAPass()
    {
        QFETCH(bool, offlineFirst);
        ManualClock clock;
        auto engine = std::make_shared<ScriptedEngine>();
        OfflineController controller(engine, &clock);
        testing::waitTask(controller.configure(kServer, kUser));
        settle();
        controller.markOnline();
        QVERIFY(controller.status().isOnline);
        // Keeps the pass that noteQueued starts from bringing the status back online, which would
        // hide the change to offline.
        engine->passReachesServer = false;
        const QDateTime lastOnline = clock.now();
        clock.advance(90s);
        if (offlineFirst)
            controller.markOffline();
        // Taken after the optional markOffline, so that the one pass added below is noteQueued's.
        const int passesBefore = engine->passes;

        engine->stored = {.pending = 2, .failed = 1};
        testing::waitTask(controller.noteQueued());
        settle();

        QVERIFY(!controller.status().isOnline);
        // Still the time of markOnline, 90 s before noteQueued, in both rows.
        QCOMPARE(controller.status().lastOnlineUtc, lastOnline);
        QCOMPARE(controller.status().pendingCount, 2);
        QCOMPARE(controller.status().failedCount, 1);
        QCOMPARE(engine->passes, passesBefore + 1);
    }

    void noteQueuedBeforeAnyAnswerTakesNowAsLastOnline()
    {
        ManualClock clock;
        auto engine = std::make_shared<ScriptedEngine>();
        OfflineController controller(engine, &clock);
        // No configure and no markOnline come first, so there is no earlier time to report.
        testing::waitTask(controller.noteQueued());
        QVERIFY(!controller.status().isOnline);
        QCOMPARE(controller.status().lastOnlineUtc, clock.now());
        // Not configured: counted, but nothing is sent.
        settle();
        QCOMPARE(engine->passes, 0);
    }

    void reconnectRunsOnePassAndShowsItsOutcome_data()
    {
        QTest::addColumn<bool>("reaches");
        QTest::newRow("server back") << true;
        QTest::newRow("still unreachable") << false;
    }

    void reconnectRunsOnePassAndShowsItsOutcome()
    {
        QFETCH(bool, reaches);
        ManualClock clock;
        auto engine = std::make_shared<ScriptedEngine>();
        OfflineController controller(engine, &clock);
        testing::waitTask(controller.configure(kServer, kUser));
        settle();
        controller.markOffline();
        engine->passReachesServer = reaches;
        const int passesBefore = engine->passes;
        QList<bool> onlineStates;
        // Set after markOffline, so the first entry is what reconnect itself publishes.
        controller.setStatusListener([&](const OfflineGlobalStatus& s) { onlineStates << s.isOnline; });

        testing::waitTask(controller.reconnect());
        settle();

        // Coming back online can start a pass by itself, so this checks that reconnect does not
        // cause a second.
        QCOMPARE(engine->passes, passesBefore + 1);
        QCOMPARE(onlineStates.first(), true); // online at once
        // With the server out of reach the status turns true first, then false again once the pass
        // has ended.
        QCOMPARE(controller.status().isOnline, reaches);
    }

    void passThatSendsNothingKeepsTheOnlineState_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::newRow("offline stays offline") << true;
        QTest::newRow("online stays online") << false;
    }

    void passThatSendsNothingKeepsTheOnlineState()
    {
        QFETCH(bool, offline);
        ManualClock clock;
        auto engine = std::make_shared<ScriptedEngine>();
        // With nothing sent, a false reached says nothing about the server, since it was not
        // asked. The status must stay as it was, whether online or offline.
        engine->sends = false;
        engine->passReachesServer = false;
        OfflineController controller(engine, &clock);
        testing::waitTask(controller.configure(kServer, kUser));
        if (offline)
            controller.markOffline();
        const std::optional<QDateTime> lastSync = controller.status().lastSyncUtc;

        // Brings the second pass through the timer; the first was configure's.
        clock.advance(OfflineController::kSyncInterval);
        settle();

        QCOMPARE(engine->passes, 2);
        QCOMPARE(controller.status().isOnline, !offline);
        // The server was not asked, so no sync is recorded either.
        QCOMPARE(controller.status().lastSyncUtc, lastSync);
    }

    void passBelongsToTheSignInItStartedIn()
    {
        ManualClock clock;
        auto engine = std::make_shared<ScriptedEngine>();
        OfflineController controller(engine, &clock);
        testing::waitTask(controller.configure(kServer, kUser));
        settle();
        controller.markOffline();
        Deferred<void> server;
        // The next pass waits on this Deferred, so the test decides how long it stays unfinished.
        engine->hold = server;
        engine->stored = {.pending = 4, .failed = 0};
        // Started without waiting: the pass is held until a later line resolves it, so waiting
        // here could not finish.
        spawn(controller.triggerSync());
        QVERIFY(engine->lastStillCurrent());

        // Signed out while the pass waits for the server, then someone else signs in.
        controller.deconfigure();
        QVERIFY(!engine->lastStillCurrent());
        // Different counts for the two users show whose numbers end up in the status: 4 for the
        // old one, 1 for the new.
        engine->stored = {.pending = 1, .failed = 0};
        testing::waitTask(controller.configure(kServer, QStringLiteral("omar.saleh@northwind.example")));
        // The count is 2 here, configure's pass and the held one, and 3 after the old one ends.
        const int passesAfterSignIn = engine->passes; // the new sign-in's own pass was refused: one runs
        server.resolve();
        settle();

        // The new user's pass runs once the old one has ended, and it is the current one.
        QVERIFY(engine->lastStillCurrent());
        QCOMPARE(engine->passes, passesAfterSignIn + 1);
        QCOMPARE(controller.status().pendingCount, 1);
    }
};

QTEST_MAIN(OfflineControllerSyncTest)
#include "tst_offline_controller_sync.moc"
