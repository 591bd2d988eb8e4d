/*
 * Drives an OfflineController by hand with markOnline and markOffline, the calls that tell it
 * whether the server answered. Two tests watch the status on a manual clock, with no store behind
 * the controller; the third gives it a store that counts sync passes. Passes are queued, so that
 * test runs the event loop before it reads the count again.
 */
#include "core/offline/offline_controller.h"
#include "core/util/clock.h"
#include "support/task_wait.h"

#include <QTest>
#include <chrono>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {
// A store that only counts the sync passes it is asked for.
class CountingStore : public OfflineBackend {
public:
    int passes = 0;

    QCoro::Task<> open(QString, QString) override { co_return; }
    QCoro::Task<Counts> counts() override { co_return Counts{}; }
    QCoro::Task<SyncOutcome> sync(std::shared_ptr<HttpClient>, std::function<bool()>) override
    {
        ++passes;
        co_return SyncOutcome{};
    }
    QCoro::Task<> purgeExpired(int) override { co_return; }
    QCoro::Task<> wipe() override { co_return; }
};
} // namespace

class OfflineControllerOnlineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answersPublishOnlyAChangeOfStatus_data()
    {
        QTest::addColumn<bool>("offlineFirst");
        QTest::addColumn<int>("answers");
        QTest::addColumn<int>("notices");
        QTest::newRow("online: answers change nothing") << false << 3 << 0;
        QTest::newRow("offline: the first answer brings it back") << true << 1 << 1;
        QTest::newRow("offline: a second answer publishes nothing more") << true << 2 << 1;
        QTest::newRow("offline: many answers, one notice") << true << 5 << 1;
    }

    void answersPublishOnlyAChangeOfStatus()
    {
        QFETCH(bool, offlineFirst);
        QFETCH(int, answers);
        QFETCH(int, notices);
        // Declared before the controller, which is given a pointer to it and so must be destroyed
        // first.
        ManualClock clock;
        OfflineController controller(nullptr, &clock);
        if (offlineFirst)
            controller.markOffline();
        QList<OfflineGlobalStatus> published;
        // Set after markOffline, so that the change to offline is not among the notices counted.
        controller.setStatusListener([&](const OfflineGlobalStatus& status) { published << status; });

        for (int i = 0; i < answers; ++i) {
            clock.advance(1s);
            controller.markOnline();
        }

        QCOMPARE(published.size(), notices);
        QVERIFY(controller.status().isOnline);
        // With 5 answers the clock stands at start + 5 s, while the first answer came at start + 1
        // s. The expected time is therefore now + (1 - 5), which is 4 s before now.
        if (notices > 0) {
            QVERIFY(published.last().isOnline);
            // The time the server came back, not the time of the later answers.
            QCOMPARE(published.last().lastOnlineUtc, clock.now().addSecs(1 - answers));
        }
    }

    void goingOfflineReportsTheLastAnswer()
    {
        // Answers while online are not published, yet the time of the last one is what going
        // offline reports.
        ManualClock clock;
        OfflineController controller(nullptr, &clock);
        controller.markOnline();
        clock.advance(5min);
        controller.markOnline();
        const QDateTime lastAnswer = clock.now();
        // Moves on before going offline, so that the last answer (start + 5 min) and the moment of
        // going offline (start + 7 min) can be told apart.
        clock.advance(2min);
        controller.markOffline();
        QVERIFY(!controller.status().isOnline);
        QCOMPARE(controller.status().lastOnlineUtc, lastAnswer);
    }

    void onlyComingBackStartsASyncPass()
    {
        auto store = std::make_shared<CountingStore>();
        OfflineController controller(store);
        testing::waitTask(controller.configure(QStringLiteral("https://board.northwind.example"),
                                               QStringLiteral("amira.haddad@northwind.example")));
        QCOMPARE(store->passes, 1); // the pass configure starts
        controller.markOffline();
        controller.markOnline();
        // Finds the controller online already, so the two calls together add one pass: 1 from
        // configure plus 1 makes the 2 below.
        controller.markOnline();
        // The pass is queued behind the current step.
        QCoreApplication::processEvents();
        QCOMPARE(store->passes, 2);
        // Answers while online start no further pass.
        controller.markOnline();
        QCoreApplication::processEvents();
        QCOMPARE(store->passes, 2);
    }
};

QTEST_MAIN(OfflineControllerOnlineTest)
#include "tst_offline_controller_online.moc"
