/*
 * Runs an OfflineController over an in-memory backend whose erase can be told to throw, and checks
 * which of the two erase calls lets that exception out. Each data row picks whether the erase
 * fails and which call is used. The test configures the controller, erases, and then compares the
 * caught exception, the erase count and the state the controller is left in. It keeps its own
 * shared_ptr to the backend, so it can still read the counter at the end.
 */
#include "core/offline/offline_controller.h"
#include "support/task_wait.h"

#include <QTest>
#include <stdexcept>

using namespace quorvel;

namespace {
// A store whose erase can be made to fail, as a locked or read-only folder would.
class ErasableStore : public OfflineBackend {
public:
    bool failErase = false;
    int erases = 0;

    QCoro::Task<> open(QString, QString) override { co_return; }
    QCoro::Task<Counts> counts() override { co_return Counts{}; }
    QCoro::Task<SyncOutcome> sync(std::shared_ptr<HttpClient>, std::function<bool()>) override
    {
        co_return SyncOutcome{};
    }
    QCoro::Task<> purgeExpired(int) override { co_return; }
    QCoro::Task<> wipe() override
    {
        // Counted before the throw, so a failed erase adds one as well. That is why the test can
        // expect exactly one in each row.
        ++erases;
        if (failErase)
            throw std::runtime_error("offline folder is read-only");
        co_return;
    }
};
} // namespace

class OfflineControllerWipeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void erasingReportsFailureOnlyWhenAskedTo_data()
    {
        QTest::addColumn<bool>("failErase");
        QTest::addColumn<bool>("reporting");
        QTest::addColumn<bool>("throws");
        QTest::newRow("erased, reporting") << false << true << false;
        QTest::newRow("failed, reporting") << true << true << true;
        // The backend fails just as in the row above and only the call differs: wipe() has to
        // swallow the error that wipeReportingFailure() passes on.
        QTest::newRow("failed, quiet wipe") << true << false << false;
    }

    void erasingReportsFailureOnlyWhenAskedTo()
    {
        QFETCH(bool, failErase);
        QFETCH(bool, reporting);
        QFETCH(bool, throws);
        auto store = std::make_shared<ErasableStore>();
        store->failErase = failErase;
        OfflineController controller(store);
        testing::waitTask(controller.configure(QStringLiteral("https://board.northwind.example"),
                                               QStringLiteral("amira.haddad@northwind.example")));
        // Without this check the last isConfigured() test could pass on a controller that had
        // never been configured.
        QVERIFY(controller.isConfigured());

        bool threw = false;
        try {
            if (reporting)
                testing::waitTask(controller.wipeReportingFailure());
            else
                testing::waitTask(controller.wipe());
        } catch (const std::runtime_error&) {
            threw = true;
        }
        QCOMPARE(threw, throws);
        QCOMPARE(store->erases, 1);
        // Either way the controller no longer points at the store.
        QVERIFY(!controller.isConfigured());
        QVERIFY(controller.status().isOnline);
    }
};

QTEST_MAIN(OfflineControllerWipeTest)
#include "tst_offline_controller_wipe.moc"
