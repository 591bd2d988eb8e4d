/*
 * Drives OfflineController through the real OfflineStore and checks the outcome from several
 * sides: the controller's status, queries on the store, raw reads of the database file and the
 * files on disk. Before each test init() builds a new folder, clock, key store, store and
 * controller; the last test takes its controller from a ProviderContainer instead. The store is
 * shared by the test and the controller's backend, so a test can put work in directly and then let
 * configure() or triggerSync() bring it into the status. Tests call configure() before they write
 * to the store. No test hands over an HTTP client, so a pass sends nothing and only refreshes the
 * counts.
 */
#include "../offline/offline_test_support.h"
#include "core/offline/offline_controller.h"
#include "core/offline/offline_crypto.h"
#include "core/offline/offline_store.h"
#include "core/offline/offline_store_backend.h"
#include "core/offline/offline_store_providers.h"
#include "core/offline/offline_sync_engine.h"
#include "core/state/providers.h"
#include "core/storage/secure_store_provider.h"
#include "core/util/clock.h"
#include "session/offline_controller_provider.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

const QString kServer = QStringLiteral("https://board.northwind.example");
const QString kUser = QStringLiteral("amira.haddad@northwind.example");

// The wipe test joins these names into its SQL and expects exactly one row in each table before
// the erase and none after. A table added here also needs an insert in that test.
const char* const kTables[] = {"offline_sync_queue",     "offline_resolution_votes", "offline_sync_status",
                               "offline_baseline_cache", "offline_documents",        "offline_meetings"};

// A note added offline in meeting m1.
QCoro::Task<qint64> enqueue(OfflineStore& store, int n)
{
    // The number goes into both ids and the text, so n = 2 gives n2 and "note 2", and calls with
    // different numbers make distinct changes. The result is the row number that _markAttempt() is
    // given.
    co_return co_await store.enqueueChange(OfflineChangeType::noteAdd, QStringLiteral("n%1").arg(n),
                                           QStringLiteral("n%1").arg(n), QStringLiteral("m1"),
                                           QStringLiteral("{\"text\":\"note %1\"}").arg(n));
}

} // namespace

// The offline controller over the real offline store: SQLite files in a temporary store folder,
// the key in an in-memory secure store.
class OfflineStoreEngineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test calls this before each test and again for each data row, so rows share no database,
    // clock or keys.
    void init();
    void cleanup();

    // Qt Test pairs a slot ending in _data with the test of the same name. QFETCH looks columns up
    // by name, so names and types must match on both sides.
    void configureOpensTheStoreOfThePair_data();
    void configureOpensTheStoreOfThePair();
    void eachUserHasAStoreOfItsOwn();
    void countsFollowQueuedAndRefusedWork_data();
    void countsFollowQueuedAndRefusedWork();
    void passReportsCountsWithoutTouchingTheOnlineState();
    void wipeDeletesRowsAndFilesAndUnconfigures();
    void wipeFailureReachesOnlyTheReportingCaller_data();
    void wipeFailureReachesOnlyTheReportingCaller();
    void purgeRemovesOnlyOldDownloads_data();
    void purgeRemovesOnlyOldDownloads();
    void providedControllerOpensTheStoreUnderItsFolder();

private:
    // Works the path out from the pair alone, without asking the open store, so a test can also
    // look into the folder of a user who is not the current one.
    QString scopeFolder(const QString& server, const QString& user) const
    {
        return _dir->path() + QStringLiteral("/offline/") + OfflineStore::scopeKeyFor(server, user);
    }
    QString dbPath() const { return scopeFolder(kServer, kUser) + QStringLiteral("/offline.db"); }

    std::unique_ptr<QTemporaryDir> _dir;
    // The store, the engine and the controller get a bare pointer to this clock, so it has to
    // outlive them.
    std::unique_ptr<ManualClock> _clock;
    FakeSecureStore _keys;
    std::shared_ptr<OfflineStore> _store;
    std::unique_ptr<OfflineController> _controller;
};

void OfflineStoreEngineTest::initTestCase()
{
    useSqliteFactory();
}

void OfflineStoreEngineTest::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    _clock = std::make_unique<ManualClock>();
    // Has to come before the crypto object takes _keys.store below; replaced later, _keys would no
    // longer be the place where the store's key is kept.
    _keys = FakeSecureStore{};
    _store = std::make_shared<OfflineStore>(std::make_shared<OfflineCrypto>(_keys.store), _dir->path(),
                                            _clock.get());
    // Starts with no backend and gets the real one from setBackend() on the next line. Store,
    // engine and controller share one clock, so advancing it moves all three together.
    _controller = std::make_unique<OfflineController>(nullptr, _clock.get());
    _controller->setBackend(std::make_shared<OfflineStoreBackend>(
        _store, std::make_shared<OfflineSyncEngine>(_store, _clock.get())));
}

void OfflineStoreEngineTest::cleanup()
{
    // The controller goes first because its backend also holds the store. The folder goes last, so
    // the database files are not deleted under a store that may still have them open.
    _controller.reset();
    _store.reset();
    _dir.reset();
}

void OfflineStoreEngineTest::configureOpensTheStoreOfThePair_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("user");
    QTest::newRow("as stored") << kServer << kUser;
    // Differs from the first row only in letter case and outer spaces. Both must give the same
    // scope key, or another spelling at sign-in would open a second, empty store.
    QTest::newRow("padded, mixed case")
        << u" HTTPS://Board.Northwind.example  "_s << u" Amira.Haddad@Northwind.example "_s;
}

void OfflineStoreEngineTest::configureOpensTheStoreOfThePair()
{
    QFETCH(QString, server);
    QFETCH(QString, user);
    // Shows that building the store creates nothing on disk, so the file found later must come
    // from configure().
    QVERIFY(!QDir(_dir->path() + QStringLiteral("/offline")).exists());

    waitTask(_controller->configure(server, user));

    QVERIFY(_controller->isConfigured());
    QCOMPARE(_store->scopeKey(), OfflineStore::scopeKeyFor(kServer, kUser));
    // Opened at sign-in, not at the first change queued.
    QVERIFY(QFile::exists(dbPath()));
    QCOMPARE(QDir(_dir->path() + QStringLiteral("/offline")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{OfflineStore::scopeKeyFor(kServer, kUser)});
}

void OfflineStoreEngineTest::eachUserHasAStoreOfItsOwn()
{
    const QString other = QStringLiteral("omar.saleh@northwind.example");
    waitTask(_controller->configure(kServer, kUser));
    waitTask(enqueue(*_store, 1));
    // The change went straight into the store, so a pass is run to bring the controller's counts
    // up to date.
    waitTask(_controller->triggerSync());
    QCOMPARE(_controller->status().pendingCount, 1);

    waitTask(_controller->configure(kServer, other));
    QVERIFY(QFile::exists(scopeFolder(kServer, other) + QStringLiteral("/offline.db")));
    // No pass has run since the switch: configure() itself has to reload the counts, and the 1 of
    // the first user must not linger.
    QCOMPARE(_controller->status().pendingCount, 0);

    waitTask(_controller->configure(kServer, kUser));
    // Coming back finds the first user's change again, so switching users neither erases nor sends
    // it.
    QCOMPARE(_controller->status().pendingCount, 1);
}

void OfflineStoreEngineTest::countsFollowQueuedAndRefusedWork_data()
{
    QTest::addColumn<int>("pendingChanges");
    QTest::addColumn<int>("failedChanges");
    QTest::addColumn<int>("conflicts");
    QTest::addColumn<int>("pendingVotes");
    QTest::addColumn<int>("refusedVotes");
    QTest::newRow("nothing") << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("pending changes") << 3 << 0 << 0 << 0 << 0;
    QTest::newRow("failed and conflict count as failed") << 1 << 2 << 1 << 0 << 0;
    // Pending is 1 change + 2 votes = 3, and failed is 1 change + 1 refused vote = 2.
    QTest::newRow("votes count too") << 1 << 1 << 0 << 2 << 1;
}

void OfflineStoreEngineTest::countsFollowQueuedAndRefusedWork()
{
    QFETCH(int, pendingChanges);
    QFETCH(int, failedChanges);
    QFETCH(int, conflicts);
    QFETCH(int, pendingVotes);
    QFETCH(int, refusedVotes);
    waitTask(_controller->configure(kServer, kUser));

    // Runs on through the three loops so that no two changes share an id: with 1 pending, 2 failed
    // and 1 conflict they are n1 to n4.
    int n = 0;
    for (int i = 0; i < pendingChanges; ++i)
        waitTask(enqueue(*_store, ++n));
    // The inner wait queues the change and yields its row number; marking it then moves it from
    // the pending count to the failed one.
    for (int i = 0; i < failedChanges; ++i)
        waitTask(_store->_markAttempt(waitTask(enqueue(*_store, ++n)), QueuedStatus::failed, u"HTTP 400"_s));
    for (int i = 0; i < conflicts; ++i)
        waitTask(
            _store->_markAttempt(waitTask(enqueue(*_store, ++n)), QueuedStatus::conflict, u"HTTP 409"_s));
    for (int i = 0; i < pendingVotes + refusedVotes; ++i) {
        const QString resolution = QStringLiteral("r%1").arg(i);
        waitTask(_store->upsertVote(u"[]"_s, u"for"_s, QString(), resolution, u"u1"_s));
        // The first votes stay pending and the rest are refused: with 2 and 1, r0 and r1 wait and
        // r2 is marked failed.
        if (i >= pendingVotes)
            waitTask(_store->markVoteFailed(resolution, u"u1"_s, u"Voting closed"_s));
    }

    const int pending = pendingChanges + pendingVotes;
    const int failed = failedChanges + conflicts + refusedVotes;
    // The counts are read once from a backend directly and once through the controller, so a
    // mismatch shows which layer is wrong.
    OfflineStoreBackend backend(_store, std::make_shared<OfflineSyncEngine>(_store));
    const OfflineBackend::Counts counts = waitTask(backend.counts());
    QCOMPARE(counts.pending, pending);
    QCOMPARE(counts.failed, failed);

    waitTask(_controller->triggerSync());
    QCOMPARE(_controller->status().pendingCount, pending);
    QCOMPARE(_controller->status().failedCount, failed);
    // The message speaks of the pass's own refusals; this one sent nothing.
    QCOMPARE(_controller->status().message, QString());
}

void OfflineStoreEngineTest::passReportsCountsWithoutTouchingTheOnlineState()
{
    waitTask(_controller->configure(kServer, kUser));
    _controller->markOffline();
    const QDateTime lastOnline = *_controller->status().lastOnlineUtc;
    waitTask(enqueue(*_store, 1));
    // Without this step a newly stamped time would equal the saved one, and the comparison below
    // could not tell that the pass had touched it.
    _clock->advance(5min);

    waitTask(_controller->triggerSync());

    // Nothing was sent, so nothing says the server answered.
    QVERIFY(!_controller->status().isOnline);
    QCOMPARE(*_controller->status().lastOnlineUtc, lastOnline);
    QCOMPARE(_controller->status().pendingCount, 1);
    QCOMPARE(waitTask(_store->_selectChanges()).size(), 1);
}

void OfflineStoreEngineTest::wipeDeletesRowsAndFilesAndUnconfigures()
{
    waitTask(_controller->configure(kServer, kUser));
    waitTask(enqueue(*_store, 1));
    waitTask(_store->upsertVote(u"[]"_s, u"for"_s, QString(), u"r1"_s, u"u1"_s));
    waitTask(_store->putBaseline(u"m1"_s, u"notes"_s, u"[]"_s));
    waitTask(_store->upsertStatus(true, _clock->now(), _clock->now(), u"m1"_s, std::nullopt));
    waitTask(_store->saveDocumentBytes(QByteArray(4096, 'p'), u"d1"_s, u"pack.pdf"_s, u"m1"_s, std::nullopt));
    waitTask(_store->upsertMeetingDownload(u"d1"_s, std::nullopt, u"m1"_s, u"Board meeting"_s));
    waitTask(_controller->triggerSync());
    // One change and one vote make 2; the baseline, status and download rows are not pending work.
    QCOMPARE(_controller->status().pendingCount, 2);
    // Taken before the erase, so the check afterwards looks at the same folder whatever the store
    // answers by then.
    const QString files = _store->filesFolder();
    QVERIFY(QFile::exists(files + QStringLiteral("/m1/default/d1.bin")));
    // Confirms that the calls above filled each table; otherwise the zeros after the erase would
    // prove nothing.
    for (const char* table : kTables)
        QVERIFY2(RawDb(dbPath()).value(u"SELECT COUNT(*) FROM "_s + QLatin1String(table)) == u"1"_s, table);

    waitTask(_controller->wipeReportingFailure());

    // The erase empties the tables but keeps them and the database file, so each can still be
    // queried and answers 0.
    for (const char* table : kTables)
        QVERIFY2(RawDb(dbPath()).value(u"SELECT COUNT(*) FROM "_s + QLatin1String(table)) == u"0"_s, table);
    QVERIFY(!QDir(files).exists());
    QVERIFY(!_controller->isConfigured());
    QCOMPARE(_controller->status().pendingCount, 0);
    QVERIFY(_controller->status().isOnline);
}

void OfflineStoreEngineTest::wipeFailureReachesOnlyTheReportingCaller_data()
{
    QTest::addColumn<bool>("reporting");
    QTest::newRow("erase ordered by the organisation") << true;
    QTest::newRow("clear from the activity centre") << false;
}

void OfflineStoreEngineTest::wipeFailureReachesOnlyTheReportingCaller()
{
    QFETCH(bool, reporting);
    waitTask(_controller->configure(kServer, kUser));
    waitTask(enqueue(*_store, 1));
    // A table the erase cannot empty.
    RawDb(dbPath()).exec(u"DROP TABLE offline_meetings"_s);

    bool threw = false;
    try {
        if (reporting)
            waitTask(_controller->wipeReportingFailure());
        else
            waitTask(_controller->wipe());
    } catch (const std::exception&) {
        threw = true;
    }

    // Here the failure arises in the store's own SQL, and it must come out of
    // wipeReportingFailure() but not out of wipe().
    QCOMPARE(threw, reporting);
    QVERIFY(!_controller->isConfigured());
}

void OfflineStoreEngineTest::purgeRemovesOnlyOldDownloads_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("oldKept");
    // The old download is 10 days old when the purge runs, so a limit of 7 removes it and the 30
    // of the next row keeps it.
    QTest::newRow("older than the days") << 7 << false;
    QTest::newRow("within the days") << 30 << true;
    // Zero turns the purge off. Taken as a real limit of no days, it would remove the 10-day-old
    // download.
    QTest::newRow("zero days does nothing") << 0 << true;
}

void OfflineStoreEngineTest::purgeRemovesOnlyOldDownloads()
{
    QFETCH(int, days);
    QFETCH(bool, oldKept);
    waitTask(_controller->configure(kServer, kUser));
    waitTask(_store->saveDocumentBytes(QByteArray(100, 'o'), u"old"_s, u"old.pdf"_s, u"m1"_s, std::nullopt));
    waitTask(_store->upsertMeetingDownload(u"old"_s, std::nullopt, u"m1"_s, u"Old meeting"_s));
    waitTask(enqueue(*_store, 1));
    // Must stand between the two saves: what was stored before it is now 10 days old, and what is
    // stored after it has no age yet.
    _clock->advance(10 * 24h);
    waitTask(_store->saveDocumentBytes(QByteArray(100, 'n'), u"new"_s, u"new.pdf"_s, u"m2"_s, std::nullopt));
    waitTask(_store->upsertMeetingDownload(u"new"_s, std::nullopt, u"m2"_s, u"New meeting"_s));
    const QString oldFile = _store->filesFolder() + QStringLiteral("/m1/default/old.bin");
    QVERIFY(QFile::exists(oldFile));

    waitTask(_controller->purgeExpired(days));

    // The stored bytes, the file on disk and the meeting's downloaded mark have to go or stay
    // together, so all three are compared with the same flag.
    QCOMPARE(waitTask(_store->tryGetDocumentBytes(u"m1"_s, std::nullopt, u"old"_s)).has_value(), oldKept);
    QCOMPARE(QFile::exists(oldFile), oldKept);
    QCOMPARE(waitTask(_store->isMeetingDownloaded(u"m1"_s, std::nullopt)), oldKept);
    QCOMPARE(waitTask(_store->tryGetDocumentBytes(u"m2"_s, std::nullopt, u"new"_s)), QByteArray(100, 'n'));
    // A change still waiting to be sent is never purged.
    QCOMPARE(waitTask(_store->counts()).pending, 1);
}

void OfflineStoreEngineTest::providedControllerOpensTheStoreUnderItsFolder()
{
    // Only the folder and the secure store are replaced; the rest comes from the application's own
    // providers. The controller made in init() is never configured in this test, so the database
    // file checked below must come from the container.
    ProviderContainer container({offlineStoreFolderProvider.overrideWithValue(_dir->path()),
                                 secureStoreProvider.overrideWithValue(_keys.store)});
    // Refers to an object reached through the container, so it must not be used after the
    // container is gone.
    OfflineController& controller = container.read(offlineControllerProvider.notifier).controller();

    waitTask(controller.configure(kServer, kUser));

    QVERIFY(QFile::exists(dbPath()));
    const std::shared_ptr<OfflineStore> store = container.read(offlineStoreProvider);
    // The test never opened this store itself. The scope key shows that it is the same one the
    // controller configured.
    QCOMPARE(store->scopeKey(), OfflineStore::scopeKeyFor(kServer, kUser));
    waitTask(store->saveDocumentBytes(QByteArray(10, 'x'), u"d1"_s, u"pack.pdf"_s, u"m1"_s, std::nullopt));
    waitTask(store->upsertMeetingDownload(u"d1"_s, std::nullopt, u"m1"_s, u"Board meeting"_s));
    QCOMPARE(container.read(offlineControllerProvider).isOnline, true);

    const QList<OfflineMeetingDownload> downloads =
        waitTask(container.read(downloadedMeetingsProvider.future));
    QCOMPARE(downloads.size(), 1);
    QCOMPARE(downloads.first().meetingId, u"m1"_s);
    QCOMPARE(waitTask(container.read(meetingDownloadedProvider({u"m1"_s, QString()}).future)), 1);
    // Meeting m2 was never saved, so this shows that the answer depends on the meeting asked for.
    QCOMPARE(waitTask(container.read(meetingDownloadedProvider({u"m2"_s, QString()}).future)), 0);
    // The key was made in the application's secure store, not elsewhere.
    QVERIFY(_keys.storage->values.contains(QString(secure_keys::kOfflineStoreKey)));

    waitTask(controller.wipeReportingFailure());
    // Reads the file directly, past the store, to show that the row saved for d1 is really gone.
    QCOMPARE(RawDb(dbPath()).value(u"SELECT COUNT(*) FROM offline_documents"_s), u"0"_s);
}

QTEST_MAIN(OfflineStoreEngineTest)
#include "tst_offline_store_engine.moc"
