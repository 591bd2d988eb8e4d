#include "../offline/offline_test_support.h"
#include "core/network/http/http_client.h"
#include "core/offline/offline_store.h"
#include "core/offline/offline_sync_engine.h"
#include "org_server/test_org_server.h"

#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <cstdio>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;

namespace {

// Set in the child's environment: "<store folder>|<keyring service>|<server address>".
constexpr const char* kChildVariable = "QUORVEL_OFFLINE_CHILD_PASS";
// Set in the enqueuing child's environment: "<store folder>|<keyring service>".
constexpr const char* kEnqueueVariable = "QUORVEL_OFFLINE_CHILD_ENQUEUE";

std::shared_ptr<HttpClient> clientFor(const QUrl& server)
{
    HttpClientOptions options;
    options.baseUrl = server;
    return HttpClient::create(options);
}

std::shared_ptr<OfflineStore> openStore(const QString& folder, const QString& service)
{
    return std::make_shared<OfflineStore>(std::make_shared<OfflineCrypto>(keyringStore(service)), folder);
}

} // namespace

// What survives when the program is killed in the middle of a sync pass: a real child process runs the
// pass against the test server, which kills it with SIGKILL at a chosen request; the next pass, in this
// process, finishes the queue. Uses the real keyring (the key is shared by both processes).
class OfflineCrashSafetyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useSqliteFactory(); }

    // Runs only inside the child: one pass, then it waits to be killed.
    void childPass()
    {
        const QStringList args = qEnvironmentVariable(kChildVariable).split(u'|');
        if (args.size() != 3)
            QSKIP("runs only as the child of killedPassLosesNothing");
        const std::shared_ptr<OfflineStore> store = openStore(args[0], args[1]);
        OfflineSyncEngine engine(store);
        waitTask(engine.sync(clientFor(QUrl(args[2]))), std::chrono::minutes(1));
        QFAIL("the pass ended; it should have been killed");
    }

    // Runs only inside the child: queues changes and votes as fast as it can and says which ones the
    // store has taken, until it is killed.
    void childEnqueue()
    {
        const QStringList args = qEnvironmentVariable(kEnqueueVariable).split(u'|');
        if (args.size() != 2)
            QSKIP("runs only as the child of killedWhileQueueingLosesNothingTaken");
        const std::shared_ptr<OfflineStore> store = openStore(args[0], args[1]);
        for (int i = 1; i < 100000; ++i) {
            waitTask(store->enqueueChange(OfflineChangeType::commentAdd, u"c-%1"_s.arg(i), u"c-%1"_s.arg(i),
                                          u"m%1"_s.arg(i), u"{\"text\":\"comment %1\"}"_s.arg(i)));
            std::printf("change %d\n", i);
            if (i % 3 == 0) {
                waitTask(
                    store->upsertVote(QString(), u"For"_s, u"note %1"_s.arg(i), u"r%1"_s.arg(i), u"u-17"_s));
                std::printf("vote %d\n", i);
            }
            std::fflush(stdout);
        }
        QFAIL("the queueing ended; it should have been killed");
    }

    void killedWhileQueueingLosesNothingTaken_data()
    {
        QTest::addColumn<int>("killAfter");
        QTest::newRow("first change taken") << 1;
        QTest::newRow("a dozen taken") << 12;
        QTest::newRow("many taken") << 150;
    }

    // A kill lands wherever the child is: between two writes or inside one. Whatever the store said it
    // had taken is still there after the restart, the file is sound, and one pass sends each queued
    // change and vote exactly once.
    void killedWhileQueueingLosesNothingTaken()
    {
        QFETCH(int, killAfter);
        QTemporaryDir folder;
        const QString service = uniqueKeyringService();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kEnqueueVariable), folder.path() + u'|' + service);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        QStringList taken;
        int changesTaken = 0;
        connect(&child, &QProcess::readyReadStandardOutput, &child, [&] {
            while (child.canReadLine()) {
                const QString line = QString::fromLatin1(child.readLine()).trimmed();
                if (!line.startsWith(u"change "_s) && !line.startsWith(u"vote "_s))
                    continue;
                taken << line;
                if (line.startsWith(u"change "_s) && ++changesTaken == killAfter)
                    ::kill(pid_t(child.processId()), SIGKILL);
            }
        });
        child.start(QCoreApplication::applicationFilePath(), {u"childEnqueue"_s});
        QVERIFY(child.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 30000);
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(changesTaken >= killAfter);

        {
            RawDb db(folder.path() + u"/offline/default/offline.db"_s);
            QCOMPARE(db.value(u"PRAGMA integrity_check"_s), u"ok"_s);
        }

        TestOrgServer server;
        server.routeJson("POST", u"/api/live-workspace/{m}/comments"_s,
                         QJsonObject{{u"commentId"_s, u"k"_s}});
        server.routeJson("POST", u"/api/desktop/resolutions/{id}/vote"_s, QJsonObject{});
        const std::shared_ptr<OfflineStore> store = openStore(folder.path(), service);
        OfflineSyncEngine engine(store);
        const SyncOutcome outcome = waitTask(engine.sync(clientFor(server.baseUrl())));
        QVERIFY(outcome.reached);
        QCOMPARE(outcome.failed, 0);
        QCOMPARE(waitTask(store->counts()), OfflineCounts{});

        // Each change and vote the store took was sent once; the one being written when the kill came may
        // or may not have been kept, and is sent once if it was.
        QMap<QString, int> sent;
        for (const RecordedRequest& request : server.requests()) {
            const QString path = request.path;
            sent[path.contains(u"/comments"_s) ? u"change "_s + path.section(u'/', 3, 3).mid(1)
                                               : u"vote "_s + path.section(u'/', 4, 4).mid(1)] += 1;
        }
        for (const QString& line : std::as_const(taken))
            QVERIFY2(sent.value(line) == 1, qPrintable(line));
        for (auto it = sent.cbegin(); it != sent.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
        QVERIFY(sent.size() - taken.size() <= 2);
        waitTask(keyringStore(service)->remove(secure_keys::kOfflineStoreKey));
    }

    void killedPassLosesNothing_data()
    {
        QTest::addColumn<int>("killAt");
        QTest::newRow("first change") << 1;
        QTest::newRow("third change") << 3;
        QTest::newRow("last change, before the votes") << 5;
    }

    void killedPassLosesNothing()
    {
        QFETCH(int, killAt);
        QTemporaryDir folder;
        const QString service = uniqueKeyringService();
        {
            const std::shared_ptr<OfflineStore> store = openStore(folder.path(), service);
            for (int i = 1; i <= 5; ++i)
                waitTask(store->enqueueChange(OfflineChangeType::commentAdd, u"c-%1"_s.arg(i),
                                              u"c-%1"_s.arg(i), u"m%1"_s.arg(i),
                                              u"{\"text\":\"comment %1\"}"_s.arg(i)));
            waitTask(store->upsertVote(QString(), u"For"_s, QString(), u"r1"_s, u"u-17"_s));
        }

        TestOrgServer server;
        QProcess child;
        int handled = 0;
        const auto comment = [&](const RecordedRequest&) {
            ++handled;
            if (handled == killAt) {
                // Handled here, then the program dies before it hears the answer.
                ::kill(pid_t(child.processId()), SIGKILL);
                child.waitForFinished(5000);
            }
            return TestResponse::json(QJsonObject{{u"commentId"_s, u"k-%1"_s.arg(handled)}});
        };
        server.route("POST", u"/api/live-workspace/{m}/comments"_s, comment);
        server.routeJson("POST", u"/api/desktop/resolutions/{id}/vote"_s, QJsonObject{});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildVariable),
                           folder.path() + u'|' + service + u'|' + server.baseUrl().toString());
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {u"childPass"_s});
        QVERIFY(child.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 20000);
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const int sentBeforeKill = int(server.requests().size());
        QCOMPARE(sentBeforeKill, killAt);

        // After the restart: one pass finishes the queue.
        const std::shared_ptr<OfflineStore> store = openStore(folder.path(), service);
        OfflineSyncEngine engine(store);
        const SyncOutcome outcome = waitTask(engine.sync(clientFor(server.baseUrl())));
        QVERIFY(outcome.reached);
        QCOMPARE(outcome.failed, 0);

        // Every change reached the server; the one whose answer was lost went twice, no other did.
        for (int i = 1; i <= 5; ++i) {
            const int times =
                int(server.requests("POST", u"/api/live-workspace/m%1/comments"_s.arg(i)).size());
            QCOMPARE(times, i == killAt ? 2 : 1);
        }
        QCOMPARE(server.requests("POST", u"/api/desktop/resolutions/{id}/vote"_s).size(), 1);
        RawDb db(folder.path() + u"/offline/default/offline.db"_s);
        QCOMPARE(db.value(u"SELECT COUNT(*) FROM offline_sync_queue WHERE status <> 'completed'"_s), u"0"_s);
        QCOMPARE(db.value(u"SELECT status FROM offline_resolution_votes"_s), u"synced"_s);
        waitTask(keyringStore(service)->remove(secure_keys::kOfflineStoreKey));
    }
};

QTEST_GUILESS_MAIN(OfflineCrashSafetyTest)
#include "tst_offline_crash_safety.moc"
