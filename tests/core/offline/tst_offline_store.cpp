/*
 * Checks the rest of OfflineStore: the choice of folder, the schema and its upgrades, the queue of
 * changes, votes, baselines, status rows, counts, purging and survival of a kill. Most tests write
 * through the store and then read the same database through a second, raw connection, so what is
 * stored is checked apart from what the store reports. Rows that the store itself would not write
 * are planted through that raw connection, which needs the tables to exist first. Time comes from
 * the fixture's clock and moves when a test advances it. The last test runs this executable again
 * as a child that enqueues until it is killed.
 */
#include "core/diag/diag_log.h"
#include "core/offline/offline_store.h"
#include "core/util/clock.h"
#include "offline_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <cstdio>

using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;
namespace k = quorvel::secure_keys;

namespace {

// Marks the child process of the kill test. main expects the folder and the keyring service after
// it.
constexpr auto kChildEnqueue = "--child-enqueue";

// Gives a different body for each number, so a test can tell which change it got back. Both places
// are filled by the one arg call: bodyOf(7) has pageNumber 7 and, as JSON text inside the JSON,
// points [7].
QString bodyOf(int i)
{
    // (No raw string literal here: moc stops reading the file at one.)
    return QStringLiteral("{\"pageNumber\":%1,\"annotationDataJson\":\"{\\\"points\\\":[%1]}\"}").arg(i);
}

} // namespace

// The store on real SQLite files in a temporary folder, sealing with the real OS keyring.
class OfflineStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, so row ids, clock and database start
    // afresh every time.
    void init();
    void cleanup();

    void scopeKeys_data();
    void scopeKeys();
    void storeFolderFollowsTheScope();
    void newDatabaseHasTheCurrentSchema_data();
    void newDatabaseHasTheCurrentSchema();
    void existingDatabaseIsUpgraded_data();
    void existingDatabaseIsUpgraded();

    void enqueuedChangeIsSealedAndReadBack();
    void drainOffersPendingFailedAndConflictOldestFirst();
    void queueWindowsAreCapped_data();
    void queueWindowsAreCapped();
    void unreadableRowsAreMarkedFailedAndLeaveTheWindow();
    void keyringFailureStopsTheDrainWithoutMarkingRows();
    void attemptsAndCompletionAreRecorded();
    void unknownWordsReadAsTheFirstValue();
    void replaceEntityId_data();
    void replaceEntityId();
    void reapingKeepsYoungerRows();

    void votesUpsertReadAndMark();
    void unreadableVotesAreMarkedFailed();
    void baselinesAreSealedPerMeetingAndKind();
    void statusRowWithoutSyncMomentClearsIt();
    void counts_data();
    void counts();
    void purgeKeepsPendingAndFailedEntries();
    void clearAllEmptiesEverythingAndKeepsTheStoreUsable();

    void killedWhileEnqueuingLosesNoCommittedChange();

private:
    // Each call gives a new store object on the fixture's folder. The kill test uses one to open
    // what another process has written.
    std::unique_ptr<OfflineStore> _newStore() { return _f.newStore(); }
    QString _dbPath() const { return _f.dbPath(); }
    // Writes queue rows past the store. The queue table must already exist, so callers first make
    // the store open its database or create the table themselves.
    void _insertRawQueueRows(int count, const QString& sealed, const QString& status);

    OfflineStoreFixture _f;
};

void OfflineStoreTest::init()
{
    // Many expected texts below are built on this moment, such as "2024-03-10T08:00:05.000Z" after
    // an advance of five seconds.
    _f.setUp(QDateTime(QDate(2024, 3, 10), QTime(8, 0), Qt::UTC));
}

void OfflineStoreTest::cleanup()
{
    _f.tearDown();
}

// Plants rows e0, e1 and so on for meeting m1, all with the same payload, status and creation
// time. The payload may be sealed properly, sealed under another key or no sealed value at all, as
// the caller needs.
void OfflineStoreTest::_insertRawQueueRows(int count, const QString& sealed, const QString& status)
{
    RawDb raw(_dbPath());
    // One transaction for the whole batch. Without it SQLite would commit each of the thousand
    // inserts by itself, which is much slower.
    raw.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < count; ++i)
        raw.exec(
            QStringLiteral("INSERT INTO offline_sync_queue (meeting_id, session_key, change_type, entity_id, "
                           "client_entity_id, payload_cipher, status, attempts, created_utc) VALUES "
                           "('m1', 'default', 'noteAdd', 'e%1', '', '%2', '%3', 0, "
                           "'2024-03-10T08:00:00.000Z')")
                .arg(i)
                .arg(sealed, status));
    // Until this point the rows are invisible to the store's own connection.
    raw.exec(QStringLiteral("COMMIT"));
}

// ---- Scope ----

void OfflineStoreTest::scopeKeys_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("expected");
    // The expected keys are written out, not computed, because the key names the folder a user's
    // data lies in. A changed derivation would make the store look in a new folder and miss the
    // existing data.
    const QString anna = QStringLiteral("b89664670e1ee8caf58e48df");
    QTest::newRow("as given") << "https://board.example.org"
                              << "anna@example.org" << anna;
    // Capital letters and blanks around the text, a tab included, must not lead to a second folder
    // for the same user.
    QTest::newRow("other case and blanks") << "  HTTPS://Board.Example.org \t"
                                           << " Anna@Example.ORG " << anna;
    QTest::newRow("other user") << "https://board.example.org"
                                << "bob@example.org" << QStringLiteral("7a72593225c850a5bcbb0e62");
    QTest::newRow("other server") << "https://other.example.org"
                                  << "anna@example.org" << QStringLiteral("cbec9ec1868230dfb2d4ad7e");
    QTest::newRow("non-ASCII user key, UTF-8 hashed")
        << "https://board.example.org" << QStringLiteral("سارة@example.org")
        << QStringLiteral("230c0a26863bcd3953bad4e4");
    // Two empty texts still give a key of their own. That differs from a store that was never
    // configured, whose scope is "default".
    QTest::newRow("both empty") << ""
                                << "" << QStringLiteral("cbe5cfdf7c2118a9c3d78ef1");
}

void OfflineStoreTest::scopeKeys()
{
    QFETCH(QString, server);
    QFETCH(QString, user);
    QFETCH(QString, expected);
    QCOMPARE(OfflineStore::scopeKeyFor(server, user), expected);
}

// Follows one store object through a change of user and back. It checks which folder is in use,
// when the database is really opened, and that one user's queue is neither shown to another nor
// lost.
void OfflineStoreTest::storeFolderFollowsTheScope()
{
    auto store = _newStore();
    QCOMPARE(store->scopeKey(), QStringLiteral("default"));
    QCOMPARE(store->filesFolder(), QString()); // nothing is opened before first use
    // Making a store leaves the disk untouched, so the folder must not exist yet.
    QCOMPARE(QDir(_f.dir->path() + QStringLiteral("/offline")).exists(), false);

    // Any call that needs the database opens it. counts() serves for that here and in later tests,
    // because it changes no rows.
    waitTask(store->counts());
    QVERIFY(QFile::exists(_dbPath()));
    QCOMPARE(store->filesFolder(), _f.defaultScope() + QStringLiteral("/files"));

    waitTask(
        store->configure(QStringLiteral("https://board.example.org"), QStringLiteral("anna@example.org")));
    const QString annaFolder = _f.dir->path() + QStringLiteral("/offline/b89664670e1ee8caf58e48df");
    // The scope folder is known as soon as configure returns, although nothing has been opened in
    // it yet.
    QCOMPARE(store->scopeFolder(), annaFolder);
    waitTask(store->enqueueChange(OfflineChangeType::noteAdd, QStringLiteral("n1"), QStringLiteral("n1"),
                                  QStringLiteral("m1"), bodyOf(1)));
    QVERIFY(QFile::exists(annaFolder + QStringLiteral("/offline.db")));
    QCOMPARE(waitTask(store->counts()).pending, 1);

    // The same pair again, spelled differently: the open connection stays.
    waitTask(
        store->configure(QStringLiteral(" HTTPS://BOARD.example.org"), QStringLiteral("ANNA@example.org ")));
    // A real change of scope empties this path until the next use, as the step with the other user
    // shows. That it is still filled means the database was not closed.
    QCOMPARE(store->filesFolder(), annaFolder + QStringLiteral("/files"));

    // Another user opens another database; the first one keeps its queue.
    waitTask(
        store->configure(QStringLiteral("https://board.example.org"), QStringLiteral("bob@example.org")));
    QCOMPARE(store->filesFolder(), QString());
    // Opens the second database, which starts with an empty queue even though the first user has
    // one change waiting.
    QCOMPARE(waitTask(store->counts()).pending, 0);
    waitTask(
        store->configure(QStringLiteral("https://board.example.org"), QStringLiteral("anna@example.org")));
    // Returning to the first pair finds the waiting change again, so switching users deletes
    // nothing.
    QCOMPARE(waitTask(store->counts()).pending, 1);
}

// ---- Schema ----

void OfflineStoreTest::newDatabaseHasTheCurrentSchema_data()
{
    // Each column as PRAGMA table_info gives it: name|type|notnull|default|primary key position.
    QTest::addColumn<QString>("table");
    // "<null>" means that the column declares no default, while '' is a declared default of empty
    // text. The last number is the place in the primary key counted from 1, and 0 for columns
    // outside it: user_id with 2 is the second key column of the votes.
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("queue") << "offline_sync_queue"
                           << QStringList{
                                  "queue_id|INTEGER|0|<null>|1",      "meeting_id|TEXT|1|<null>|0",
                                  "session_key|TEXT|1|<null>|0",      "change_type|TEXT|1|<null>|0",
                                  "entity_id|TEXT|1|<null>|0",        "client_entity_id|TEXT|1|<null>|0",
                                  "payload_cipher|TEXT|1|<null>|0",   "status|TEXT|1|<null>|0",
                                  "attempts|INTEGER|1|0|0",           "created_utc|TEXT|1|<null>|0",
                                  "last_attempt_utc|TEXT|0|<null>|0", "completed_utc|TEXT|0|<null>|0",
                                  "last_error|TEXT|0|<null>|0"};
    QTest::newRow("votes") << "offline_resolution_votes"
                           << QStringList{"resolution_id|TEXT|1|<null>|1",  "user_id|TEXT|1|<null>|2",
                                          "choice|TEXT|1|<null>|0",         "note|TEXT|1|''|0",
                                          "answers_cipher|TEXT|0|<null>|0", "queued_utc|TEXT|1|<null>|0",
                                          "attempts|INTEGER|1|0|0",         "last_error|TEXT|0|<null>|0",
                                          "status|TEXT|1|<null>|0"};
    QTest::newRow("sync status") << "offline_sync_status"
                                 << QStringList{
                                        "meeting_id|TEXT|1|<null>|1",       "session_key|TEXT|1|<null>|2",
                                        "is_online|INTEGER|1|0|0",          "last_sync_utc|TEXT|0|<null>|0",
                                        "last_attempt_utc|TEXT|0|<null>|0", "last_error|TEXT|0|<null>|0"};
    QTest::newRow("baselines") << "offline_baseline_cache"
                               << QStringList{"meeting_id|TEXT|1|<null>|1", "session_key|TEXT|1|<null>|2",
                                              "kind|TEXT|1|<null>|3", "payload_cipher|TEXT|1|<null>|0",
                                              "updated_utc|TEXT|1|<null>|0"};
    QTest::newRow("documents") << "offline_documents"
                               << QStringList{
                                      "meeting_id|TEXT|1|<null>|1",          "session_key|TEXT|1|<null>|2",
                                      "document_archive_id|TEXT|1|<null>|3", "file_name|TEXT|1|''|0",
                                      "relative_path|TEXT|1|<null>|0",       "byte_size|INTEGER|1|0|0",
                                      "downloaded_utc|TEXT|1|<null>|0"};
    QTest::newRow("meetings") << "offline_meetings" << QStringList{"meeting_id|TEXT|1|<null>|1",
                                                                   "session_key|TEXT|1|<null>|2",
                                                                   "title|TEXT|1|''|0",
                                                                   "meeting_date_utc|TEXT|0|<null>|0",
                                                                   "document_archive_id|TEXT|1|''|0",
                                                                   "downloaded_utc|TEXT|1|<null>|0"};
}

void OfflineStoreTest::newDatabaseHasTheCurrentSchema()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    auto store = _newStore();
    waitTask(store->counts());

    RawDb raw(_dbPath());
    QCOMPARE(raw.value(QStringLiteral("PRAGMA user_version")), QString::number(OfflineStore::kSchemaVersion));
    // The write-ahead mode is stored in the database file, so this second connection sees what the
    // store has set.
    QCOMPARE(raw.value(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
    // The column name notnull is quoted because it is also a keyword in SQLite.
    QCOMPARE(
        raw.rows(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('%1')")
                     .arg(table)),
        columns);
    // The list must match exactly, so a new table whose name starts with "offline" has to be added
    // here. The name filter also keeps out the bookkeeping table SQLite makes for AUTOINCREMENT.
    QCOMPARE(raw.rows(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'offline%' "
                 "ORDER BY name")),
             (QStringList{"offline_baseline_cache", "offline_documents", "offline_meetings",
                          "offline_resolution_votes", "offline_sync_queue", "offline_sync_status"}));
    // The order of the columns counts: with the status first and the id second, the rows of one
    // status can be read by id without a separate sort.
    QCOMPARE(raw.rows(QStringLiteral("SELECT name FROM pragma_index_info('ix_queue_drain')")),
             (QStringList{"status", "queue_id"}));
    QCOMPARE(raw.rows(QStringLiteral("SELECT name FROM pragma_index_info('ix_queue_entity')")),
             (QStringList{"meeting_id", "session_key", "entity_id"}));
    // With AUTOINCREMENT SQLite does not hand out the id of a deleted row again, so an id a caller
    // still holds cannot come to mean a newer change.
    QVERIFY(raw.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'offline_sync_queue'"))
                .contains(QLatin1String("AUTOINCREMENT")));
    // No table declares a foreign key.
    QCOMPARE(raw.rows(QStringLiteral("SELECT * FROM pragma_foreign_key_list('%1')").arg(table)),
             QStringList());
}

// The three flags tell what opening a file of that version must change. Version 1 has no download
// rows yet, so it gains the tables but has nothing in them to seal.
void OfflineStoreTest::existingDatabaseIsUpgraded_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("gainsDownloadTables");
    QTest::addColumn<bool>("sealsVotes");
    QTest::addColumn<bool>("sealsDownloads");
    QTest::newRow("version 1 gains the download tables, votes sealed") << 1 << true << true << false;
    QTest::newRow("version 2 votes and downloads sealed") << 2 << false << true << true;
    QTest::newRow("version 3 downloads sealed") << 3 << false << false << true;
    QTest::newRow("a newer version is opened unchanged") << 5 << false << false << false;
}

// Builds a database by hand in the layout of the given version, with a sealed change, a clear-text
// vote and, from version 2 on, clear-text downloads. Then it opens a store on it and checks that
// the contents are still readable and that the clear text is gone where it should be.
void OfflineStoreTest::existingDatabaseIsUpgraded()
{
    QFETCH(int, version);
    QFETCH(bool, gainsDownloadTables);
    QFETCH(bool, sealsVotes);
    QFETCH(bool, sealsDownloads);
    // Sealed with the fixture's own crypto, so the store can open the payload after the upgrade.
    const QString sealed = waitTask(_f.crypto->encrypt(bodyOf(7)));
    // SQLite creates a missing file but not a missing folder, so the folder has to be made first.
    QVERIFY(QDir().mkpath(_f.defaultScope()));
    {
        // The version-1 layout: queue, its index, votes, status rows and baselines.
        sqlite3* db = nullptr;
        // Creates the empty database file before RawDb opens the same path.
        QCOMPARE(sqlite3_open(_dbPath().toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_close(db);
        RawDb raw(_dbPath());
        // This layout has no ix_queue_entity. Finding that index at the end of the test therefore
        // shows that opening the file added it.
        raw.exec(QStringLiteral(
            "CREATE TABLE offline_sync_queue (queue_id INTEGER PRIMARY KEY AUTOINCREMENT, meeting_id TEXT "
            "NOT NULL, "
            "session_key TEXT NOT NULL, change_type TEXT NOT NULL, entity_id TEXT NOT NULL, client_entity_id "
            "TEXT NOT "
            "NULL, payload_cipher TEXT NOT NULL, status TEXT NOT NULL, attempts INTEGER NOT NULL DEFAULT 0, "
            "created_utc TEXT NOT NULL, last_attempt_utc TEXT, completed_utc TEXT, last_error TEXT);"
            "CREATE INDEX ix_queue_drain ON offline_sync_queue (status, queue_id);"
            "CREATE TABLE offline_resolution_votes (resolution_id TEXT NOT NULL, user_id TEXT NOT NULL, "
            "choice TEXT "
            "NOT NULL, note TEXT NOT NULL DEFAULT '', answers_cipher TEXT, queued_utc TEXT NOT NULL, "
            "attempts INTEGER "
            "NOT NULL DEFAULT 0, last_error TEXT, status TEXT NOT NULL, PRIMARY KEY (resolution_id, "
            "user_id));"
            "CREATE TABLE offline_sync_status (meeting_id TEXT NOT NULL, session_key TEXT NOT NULL, "
            "is_online INTEGER "
            "NOT NULL DEFAULT 0, last_sync_utc TEXT, last_attempt_utc TEXT, last_error TEXT, PRIMARY KEY "
            "(meeting_id, "
            "session_key));"
            "CREATE TABLE offline_baseline_cache (meeting_id TEXT NOT NULL, session_key TEXT NOT NULL, kind "
            "TEXT NOT "
            "NULL, payload_cipher TEXT NOT NULL, updated_utc TEXT NOT NULL, PRIMARY KEY (meeting_id, "
            "session_key, "
            "kind));"));
        // Applies to the newer version too, which gets the same clear-text rows so that the test
        // can see them left alone.
        if (version >= 2) {
            // The download tables as versions 2 and 3 kept them: title, date and file name in clear text.
            raw.exec(QStringLiteral(
                "CREATE TABLE offline_documents (meeting_id TEXT NOT NULL, session_key TEXT NOT NULL, "
                "document_archive_id TEXT NOT NULL, file_name TEXT NOT NULL DEFAULT '', relative_path TEXT "
                "NOT "
                "NULL, byte_size INTEGER NOT NULL DEFAULT 0, downloaded_utc TEXT NOT NULL, PRIMARY KEY "
                "(meeting_id, session_key, document_archive_id));"
                "CREATE TABLE offline_meetings (meeting_id TEXT NOT NULL, session_key TEXT NOT NULL, title "
                "TEXT "
                "NOT NULL DEFAULT '', meeting_date_utc TEXT, document_archive_id TEXT NOT NULL DEFAULT '', "
                "downloaded_utc TEXT NOT NULL, PRIMARY KEY (meeting_id, session_key));"
                "INSERT INTO offline_meetings VALUES ('m1', 'default', 'Merger vote', "
                "'2026-05-04T09:00:00.000Z', 'd1', '2026-05-01T10:00:00.000Z');"
                "INSERT INTO offline_documents VALUES ('m1', 'default', 'd1', 'Merger pack.pdf', "
                "'m1/default/d1.bin', 10, '2026-05-01T10:00:00.000Z');"));
        }
        // A new SQLite file carries version 0, so the number has to be written for the file to
        // pass as one of the given version.
        raw.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
        // A vote as older versions kept it: choice and note in clear text.
        raw.exec(QStringLiteral(
            "INSERT INTO offline_resolution_votes (resolution_id, user_id, choice, note, queued_utc, status) "
            "VALUES ('r1', 'u1', 'against', 'conflict of interest', '2026-03-01T10:00:00.000Z', 'pending')"));
    }
    // Works without a store, because the queue table was made by hand above. The clear-text vote
    // and this change now wait for the first open.
    _insertRawQueueRows(1, sealed, QStringLiteral("pending"));

    auto store = _newStore();
    // The store's first use, so the file is opened here and any upgrade takes place before the
    // rows are selected.
    const QList<QueuedChange> changes = waitTask(store->_selectChanges());
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().payloadJson, bodyOf(7));

    RawDb raw(_dbPath());
    QCOMPARE(raw.value(QStringLiteral("PRAGMA user_version")), QString::number(OfflineStore::kSchemaVersion));
    // Joins choice and note into one text, which equals the clear text exactly when neither was
    // sealed.
    const QString storedVote =
        raw.value(QStringLiteral("SELECT choice || note FROM offline_resolution_votes"));
    QCOMPARE(storedVote == QStringLiteral("againstconflict of interest"), !sealsVotes);
    // Read back just for the versions whose votes were sealed on opening. Elsewhere they are still
    // clear text, and reading them would mark them as failed, as unreadableVotesAreMarkedFailed
    // shows.
    if (sealsVotes) {
        const QList<OfflineVote> votes = waitTask(store->pendingVotes());
        QCOMPARE(votes.size(), 1);
        QCOMPARE(votes.first().choice, QStringLiteral("against"));
        QCOMPARE(votes.first().note, QStringLiteral("conflict of interest"));
    }
    const QStringList downloadTables =
        raw.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE name IN ('offline_documents', "
                                "'offline_meetings') ORDER BY name"));
    // Both tables must be there in all cases: created on opening for version 1, already present in
    // the other files.
    QCOMPARE(downloadTables, (QStringList{"offline_documents", "offline_meetings"}));
    const QString storedDownload =
        raw.value(QStringLiteral("SELECT m.title || m.meeting_date_utc || d.file_name FROM offline_meetings "
                                 "m JOIN offline_documents d"));
    // For version 1 both tables are empty, so the query finds no row and no "Merger". For versions
    // 2 and 3 the words are sealed, and for the newer version they are still readable.
    QCOMPARE(storedDownload.contains(QLatin1String("Merger")), version >= 2 && !sealsDownloads);
    if (sealsDownloads) {
        const QList<OfflineMeetingDownload> meetings = waitTask(store->listDownloadedMeetings());
        QCOMPARE(meetings.size(), 1);
        QCOMPARE(meetings.first().title, QStringLiteral("Merger vote"));
        // The date was sealed along with the title, so it is compared after going through sealing
        // and back.
        QCOMPARE(meetings.first().meetingDateUtc, QDateTime(QDate(2026, 5, 4), QTime(9, 0), Qt::UTC));
        const QList<OfflineCachedDocument> documents =
            waitTask(store->listDocuments(QStringLiteral("m1"), std::nullopt));
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documents.first().fileName, QStringLiteral("Merger pack.pdf"));
    }
    // For a file with a higher version than the store's own, no index is expected: it keeps the
    // layout it came with.
    const QStringList entityIndex = version > OfflineStore::kSchemaVersion
                                        ? QStringList()
                                        : QStringList{"meeting_id", "session_key", "entity_id"};
    QCOMPARE(raw.rows(QStringLiteral("SELECT name FROM pragma_index_info('ix_queue_entity')")), entityIndex);
    // Writes to the tables that were just added, to show that they work and do not merely exist.
    if (gainsDownloadTables) {
        waitTask(store->upsertMeetingDownload(QStringLiteral("d1"), std::nullopt, QStringLiteral("m1"),
                                              QStringLiteral("Board")));
        QCOMPARE(waitTask(store->listDownloadedMeetings()).size(), 1);
    }
}

// ---- Queue ----

void OfflineStoreTest::enqueuedChangeIsSealedAndReadBack()
{
    // Looks at two changes from both sides. The raw rows must hold sealed payloads and exact
    // times, and the store must give back the same fields opened.
    auto store = _newStore();
    const qint64 first =
        waitTask(store->enqueueChange(OfflineChangeType::annotationAdd, QStringLiteral("c-1"),
                                      QStringLiteral("c-1"), QStringLiteral("m1"), bodyOf(1)));
    // Gives the second row a creation time of its own, 08:00:05, so the time can be seen to come
    // from the clock at each call.
    _f.clock->advance(5s);
    // No client id is given and the payload is a list. Both are allowed when enqueuing and are
    // checked below.
    const qint64 second =
        waitTask(store->enqueueChange(OfflineChangeType::noteUpdate, QStringLiteral("n-9"), QString(),
                                      QStringLiteral("m2"), QStringLiteral("[1,2]")));
    QVERIFY(second > first);

    RawDb raw(_dbPath());
    const QStringList rows = raw.rows(QStringLiteral(
        "SELECT meeting_id, session_key, change_type, entity_id, client_entity_id, status, attempts, "
        "created_utc, "
        "last_attempt_utc, completed_utc, last_error FROM offline_sync_queue ORDER BY queue_id"));
    // The missing client id is stored as empty text, seen as two bars in a row after n-9, since
    // the column does not accept NULL.
    QCOMPARE(rows,
             (QStringList{
                 "m1|default|annotationAdd|c-1|c-1|pending|0|2024-03-10T08:00:00.000Z|<null>|<null>|<null>",
                 "m2|default|noteUpdate|n-9||pending|0|2024-03-10T08:00:05.000Z|<null>|<null>|<null>"}));
    const QString column = raw.value(
        QStringLiteral("SELECT payload_cipher FROM offline_sync_queue WHERE queue_id = %1").arg(first));
    QVERIFY(!column.contains(QLatin1String("pageNumber")));
    // Opening the column with the fixture's crypto shows that it holds the whole body under the
    // shared key, not just something unlike it.
    QCOMPARE(waitTask(_f.crypto->decrypt(column)), std::optional<QString>(bodyOf(1)));

    const QList<QueuedChange> changes = waitTask(store->_selectChanges());
    QCOMPARE(changes.size(), 2);
    const QueuedChange& c = changes.first();
    QCOMPARE(c.queueId, first);
    QCOMPARE(c.changeType, OfflineChangeType::annotationAdd);
    QCOMPARE(c.sessionKey, QStringLiteral("default"));
    QCOMPARE(c.clientEntityId, QStringLiteral("c-1"));
    QCOMPARE(c.createdUtc, QDateTime(QDate(2024, 3, 10), QTime(8, 0), Qt::UTC));
    QCOMPARE(c.payload().value(QLatin1String("pageNumber")).toInt(), 1);
    // A body that is not a JSON object reads as an empty object.
    QCOMPARE(changes.last().payload(), QJsonObject());
    QCOMPARE(changes.last().clientEntityId, QString());
}

// Of five changes one is completed, one in conflict, one failed and two untouched. All but the
// completed one must be offered, by age and not grouped by status.
void OfflineStoreTest::drainOffersPendingFailedAndConflictOldestFirst()
{
    auto store = _newStore();
    QList<qint64> ids;
    for (int i = 0; i < 5; ++i)
        ids << waitTask(store->enqueueChange(OfflineChangeType::noteAdd, QStringLiteral("n%1").arg(i),
                                             QString(), QStringLiteral("m1"), bodyOf(i)));
    waitTask(store->markCompleted(ids[0]));
    waitTask(store->_markAttempt(ids[1], QueuedStatus::conflict, QStringLiteral("Conflict (409)")));
    // Failed and conflicting changes stay in the drain, so a later pass can try them again.
    waitTask(store->_markAttempt(ids[3], QueuedStatus::failed, QStringLiteral("Server rejected (HTTP 400)")));

    QList<qint64> offered;
    QList<QueuedStatus> statuses;
    for (const QueuedChange& c : waitTask(store->_selectChanges())) {
        offered << c.queueId;
        statuses << c.status;
    }
    // The ids come in rising order although the statuses alternate. A drain that took pending rows
    // first would break the order in which the user made the changes.
    QCOMPARE(offered, (QList<qint64>{ids[1], ids[2], ids[3], ids[4]}));
    QCOMPARE(statuses, (QList<QueuedStatus>{QueuedStatus::conflict, QueuedStatus::pending,
                                            QueuedStatus::failed, QueuedStatus::pending}));
}

void OfflineStoreTest::queueWindowsAreCapped_data()
{
    // Chooses between the two limited lists, which differ in size and direction: the drain starts
    // at the oldest row, the activity list at the newest.
    QTest::addColumn<bool>("drain"); // else the activity list
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // Of e0 to e1002 the last three have to wait, so the window ends at e999.
    QTest::newRow("drain: the oldest 1000") << true << "pending" << 1003 << 1000 << "e0"
                                            << "e999";
    // The list runs backwards from e119, and 100 rows end at e20.
    QTest::newRow("activity: the newest 100") << false << "completed" << 120 << 100 << "e119"
                                              << "e20";
}

void OfflineStoreTest::queueWindowsAreCapped()
{
    QFETCH(bool, drain);
    QFETCH(QString, status);
    QFETCH(int, rows);
    QFETCH(int, expected);
    QFETCH(QString, first);
    QFETCH(QString, last);
    auto store = _newStore();
    const QString sealed = waitTask(_f.crypto->encrypt(bodyOf(0)));
    // Makes the store create its tables, which the raw insert below depends on.
    waitTask(store->counts());
    _insertRawQueueRows(rows, sealed, status);

    // The first and last entity tell both the direction and the edge of the window, which the size
    // alone would not.
    const QList<QueuedChange> changes =
        drain ? waitTask(store->_selectChanges()) : waitTask(store->recentChanges());
    QCOMPARE(changes.size(), expected);
    QCOMPARE(changes.first().entityId, first);
    QCOMPARE(changes.last().entityId, last);
}

// Puts 1001 rows that cannot be opened in front of three good ones. One window of 1000 would hold
// nothing but bad rows, so the drain has to mark them and read on until it reaches the good ones.
void OfflineStoreTest::unreadableRowsAreMarkedFailedAndLeaveTheWindow()
{
    auto store = _newStore();
    waitTask(store->counts());
    // Rows sealed under a key that is gone, ahead of rows that still open.
    OfflineCrypto lostKey(FakeSecureStore().store);
    // This crypto works on a key store of its own, so it seals with a different key. The value is
    // well formed, but the store's key does not open it.
    const QString foreign = waitTask(lostKey.encrypt(bodyOf(0)));
    _insertRawQueueRows(1000, foreign, QStringLiteral("pending"));
    // One row is not sealed at all and starts as a conflict, to show that the kind of damage and
    // the earlier status make no difference.
    _insertRawQueueRows(1, QStringLiteral("not a sealed value"), QStringLiteral("conflict"));
    QList<qint64> good;
    for (int i = 0; i < 3; ++i)
        good << waitTask(store->enqueueChange(OfflineChangeType::noteAdd, QStringLiteral("g%1").arg(i),
                                              QString(), QStringLiteral("m1"), bodyOf(i)));

    // Earlier lines would spoil the count taken after the drain.
    DiagLog::instance().clear();
    QList<qint64> offered;
    for (const QueuedChange& c : waitTask(store->_selectChanges()))
        offered << c.queueId;
    QCOMPARE(offered, good);
    // One line for each bad row, 1000 + 1, so none is dropped from the queue's work in silence.
    QCOMPARE(DiagLog::instance().lines().filter(QLatin1String("queue.unreadable")).size(), 1001);

    RawDb raw(_dbPath());
    const QString unreadable = QString::fromLatin1(OfflineStore::kUnreadableChangeError);
    // Rows that agree in status, attempts, error and the presence of an attempt time fall into one
    // group. The single result with the count 1001 shows that all were marked alike, the former
    // conflict included.
    QCOMPARE(
        raw.rows(QStringLiteral("SELECT status, attempts, last_error, last_attempt_utc IS NOT NULL, COUNT(*) "
                                "FROM offline_sync_queue WHERE queue_id < %1 GROUP BY 1, 2, 3, 4")
                     .arg(good.first())),
        QStringList{QStringLiteral("failed|1|%1|1|1001").arg(unreadable)});
    // The marked rows turn up as failed in the counts, so they stay visible although they have
    // left the drain.
    const OfflineCounts counts = waitTask(store->counts());
    QCOMPARE(counts, (OfflineCounts{.failed = 1001, .pending = 3}));

    // The next pass neither offers nor touches them again.
    offered.clear();
    // Other failed rows are offered again, as the drain test above shows, so the status alone
    // cannot be what keeps these out.
    for (const QueuedChange& c : waitTask(store->_selectChanges()))
        offered << c.queueId;
    QCOMPARE(offered, good);
    // The good rows stand at 0 attempts and the bad ones at 1. A second marking would raise the
    // highest value to 2.
    QCOMPARE(raw.value(QStringLiteral("SELECT MAX(attempts) FROM offline_sync_queue")), QStringLiteral("1"));
}

// Separates two kinds of failure. A value that the key does not open belongs to one row, while a
// keyring that cannot be read says nothing about the rows and must stop the whole pass.
void OfflineStoreTest::keyringFailureStopsTheDrainWithoutMarkingRows()
{
    auto store = _newStore();
    waitTask(store->enqueueChange(OfflineChangeType::noteAdd, QStringLiteral("n1"), QString(),
                                  QStringLiteral("m1"), bodyOf(1)));
    // Enqueuing has already put a key into the real keyring. The copy is used to fill the failing
    // key store and to check at the end that the original is unchanged.
    const std::optional<QString> key = waitTask(keyringStore(_f.service)->read(k::kOfflineStoreKey));
    QVERIFY(key);

    // A store whose keyring cannot be read: nothing is marked, and no key is made over the stored one.
    auto locked = std::make_shared<KeyStoreWithFailures>();
    // The failing store does hold the right key and merely refuses to read it out. A missing key
    // would be another case, in which making a new one could be right.
    locked->values.insert(k::kOfflineStoreKey, *key);
    locked->readFails = true;
    // A second store on the same folder with the fixture's clock, but with a crypto object that
    // has not read the key yet.
    OfflineStore afterRestart(std::make_shared<OfflineCrypto>(std::make_shared<SecureStore>(locked)),
                              _f.dir->path(), _f.clock.get());
    // The exception must reach the caller. If it were treated as an unreadable row, a keyring
    // locked for a moment would turn the whole queue into failed changes.
    QVERIFY_THROWS_EXCEPTION(SecureStorageException, waitTask(afterRestart._selectChanges()));
    // A new key written at this point would replace the stored one, and everything sealed so far
    // could no longer be opened.
    QCOMPARE(locked->writes, 0);
    RawDb raw(_dbPath());
    QCOMPARE(raw.value(QStringLiteral("SELECT status || '|' || attempts FROM offline_sync_queue")),
             QStringLiteral("pending|0"));
    QCOMPARE(waitTask(keyringStore(_f.service)->read(k::kOfflineStoreKey)), key);
}

// Takes one change through a failure, a conflict and completion, one minute apart, and reads the
// raw row after each step to see which fields move.
void OfflineStoreTest::attemptsAndCompletionAreRecorded()
{
    auto store = _newStore();
    const qint64 id = waitTask(store->enqueueChange(OfflineChangeType::annotationUpdate, QStringLiteral("a1"),
                                                    QString(), QStringLiteral("m1"), bodyOf(1)));
    RawDb raw(_dbPath());
    const QString select =
        QStringLiteral("SELECT status, attempts, last_attempt_utc, completed_utc, last_error "
                       "FROM offline_sync_queue WHERE queue_id = %1")
            .arg(id);
    _f.clock->advance(1min);
    waitTask(store->_markAttempt(id, QueuedStatus::failed, QStringLiteral("Server rejected (HTTP 400)")));
    // The first attempt is counted and dated with the clock, and the completion time stays empty.
    QCOMPARE(raw.value(select),
             QStringLiteral("failed|1|2024-03-10T08:01:00.000Z|<null>|Server rejected (HTTP 400)"));
    _f.clock->advance(1min);
    waitTask(store->_markAttempt(id, QueuedStatus::conflict, QStringLiteral("Conflict (412)")));
    QCOMPARE(raw.value(select), QStringLiteral("conflict|2|2024-03-10T08:02:00.000Z|<null>|Conflict (412)"));
    _f.clock->advance(1min);
    waitTask(store->markCompleted(id));
    // Completing does not count as another attempt: the number stays 2 and the attempt time stays
    // 08:02. It sets its own time, 08:03, and removes the old error text.
    QCOMPARE(raw.value(select),
             QStringLiteral("completed|2|2024-03-10T08:02:00.000Z|2024-03-10T08:03:00.000Z|<null>"));
    QCOMPARE(waitTask(store->_selectChanges()).size(), 0);
}

// Plants words and a time the store does not know and expects a usable entry, not an exception or
// a missing row.
void OfflineStoreTest::unknownWordsReadAsTheFirstValue()
{
    auto store = _newStore();
    waitTask(store->enqueueChange(OfflineChangeType::commentAdd, QStringLiteral("c1"), QString(),
                                  QStringLiteral("m1"), bodyOf(1)));
    {
        RawDb raw(_dbPath());
        // The change was enqueued as commentAdd, so reading annotationAdd afterwards shows the
        // replacement value and not a remembered one.
        raw.exec(
            QStringLiteral("UPDATE offline_sync_queue SET change_type = 'stickyNote', status = 'parked', "
                           "created_utc = 'yesterday'"));
    }
    // Moves the present to 09:00, an hour after the row was made, so that a time read as now
    // cannot be confused with the real creation time.
    _f.clock->advance(1h);
    const QList<QueuedChange> recent = waitTask(store->recentChanges());
    QCOMPARE(recent.size(), 1);
    QCOMPARE(recent.first().changeType, OfflineChangeType::annotationAdd);
    QCOMPARE(recent.first().status, QueuedStatus::pending);
    QCOMPARE(recent.first().createdUtc, _f.clock->now()); // an unreadable time reads as now
}

void OfflineStoreTest::replaceEntityId_data()
{
    QTest::addColumn<QString>("oldId");
    QTest::addColumn<QString>("newId");
    QTest::addColumn<QStringList>("expected"); // entity ids of the rows below, in order, afterwards
    // Rows: m1 pending c1, m1 failed c1, m1 completed c1, m2 pending c1, m1 pending other, m1 session "s2" c1
    const QStringList untouched{"c1", "c1", "c1", "c1", "other", "c1"};
    // The pending and the failed row of m1 change. The completed row, the one of m2, the one with
    // another entity and the one of session "s2" each keep their id for a different reason.
    QTest::newRow("open rows of the meeting session")
        << "c1"
        << "srv-7" << QStringList{"srv-7", "srv-7", "c1", "c1", "other", "c1"};
    // The three remaining cases must leave all six rows as they are. Without the check for an
    // empty new id, open changes would lose the id of what they belong to.
    QTest::newRow("empty new id changes nothing") << "c1"
                                                  << "" << untouched;
    QTest::newRow("empty old id changes nothing") << ""
                                                  << "srv-7" << untouched;
    QTest::newRow("same id changes nothing") << "c1"
                                             << "c1" << untouched;
}

// Builds the six rows listed in the data function, in that order, renames one id in the default
// session of m1 and compares all the entity ids afterwards.
void OfflineStoreTest::replaceEntityId()
{
    QFETCH(QString, oldId);
    QFETCH(QString, newId);
    QFETCH(QStringList, expected);
    auto store = _newStore();
    QList<qint64> ids;
    const QList<std::pair<const char*, const char*>> rows{{"m1", "c1"}, {"m1", "c1"},    {"m1", "c1"},
                                                          {"m2", "c1"}, {"m1", "other"}, {"m1", "c1"}};
    for (const auto& [meeting, entity] : rows)
        ids << waitTask(store->enqueueChange(OfflineChangeType::annotationUpdate, QString::fromLatin1(entity),
                                             QString(), QString::fromLatin1(meeting), bodyOf(1)));
    // The rows have to be enqueued first and moved to their status afterwards, since a new change
    // starts as pending.
    waitTask(store->_markAttempt(ids[1], QueuedStatus::failed, QStringLiteral("x")));
    waitTask(store->markCompleted(ids[2]));
    {
        RawDb raw(_dbPath());
        // enqueueChange files these rows under "default", so the other session has to be written
        // into the row directly.
        raw.exec(QStringLiteral("UPDATE offline_sync_queue SET session_key = 's2' WHERE queue_id = %1")
                     .arg(ids[5]));
    }

    waitTask(store->replaceEntityId(QStringLiteral("m1"), QStringLiteral("default"), oldId, newId));
    RawDb raw(_dbPath());
    QCOMPARE(raw.rows(QStringLiteral("SELECT entity_id FROM offline_sync_queue ORDER BY queue_id")),
             expected);
}

// Completes one change and one vote at the start and another pair an hour later. The clock is then
// set just past the limit of the older pair, so that one of each must go and the other must stay.
void OfflineStoreTest::reapingKeepsYoungerRows()
{
    auto store = _newStore();
    const qint64 older = waitTask(store->enqueueChange(OfflineChangeType::noteAdd, QStringLiteral("a"),
                                                       QString(), QStringLiteral("m1"), bodyOf(1)));
    const qint64 younger = waitTask(store->enqueueChange(OfflineChangeType::noteAdd, QStringLiteral("b"),
                                                         QString(), QStringLiteral("m1"), bodyOf(2)));
    // As old as the first change but never completed, so its age must not matter.
    const qint64 stillPending = waitTask(store->enqueueChange(OfflineChangeType::noteAdd, QStringLiteral("c"),
                                                              QString(), QStringLiteral("m1"), bodyOf(3)));
    waitTask(store->markCompleted(older));
    waitTask(store->upsertVote(QString(), QStringLiteral("yes"), QString(), QStringLiteral("r-old"),
                               QStringLiteral("u1")));
    waitTask(store->markVoteSynced(QStringLiteral("r-old"), QStringLiteral("u1")));
    // The hour between the pairs is the margin the test works with: after the limit of the older
    // entry, the younger one still has almost an hour left.
    _f.clock->advance(1h);
    waitTask(store->markCompleted(younger));
    waitTask(store->upsertVote(QString(), QStringLiteral("no"), QString(), QStringLiteral("r-new"),
                               QStringLiteral("u1")));
    waitTask(store->markVoteSynced(QStringLiteral("r-new"), QStringLiteral("u1")));

    RawDb raw(_dbPath());
    // Completed changes go 3 days after completion, synced votes 7 days after queueing.
    _f.clock->advance(72h - 1h + 1ms);
    waitTask(store->reapCompleted());
    // It is now 72 hours and 1 millisecond after the start. The older completion is just past
    // three days, the younger one is 71 hours and 1 millisecond old.
    QCOMPARE(raw.rows(QStringLiteral("SELECT queue_id FROM offline_sync_queue ORDER BY queue_id")),
             (QStringList{QString::number(younger), QString::number(stillPending)}));
    // Adds the missing 96 hours, which makes 168 hours and 1 millisecond, just past seven days for
    // r-old and an hour short of that for r-new.
    _f.clock->advance(7 * 24h - 72h);
    waitTask(store->reapOldVotes());
    QCOMPARE(raw.rows(QStringLiteral("SELECT resolution_id FROM offline_resolution_votes")),
             QStringList{"r-new"});
}

// ---- Votes, baselines, status rows, counts ----

void OfflineStoreTest::votesUpsertReadAndMark()
{
    // Takes two votes of one user through their whole life: one with answers and a note, which is
    // refused and cast again, and one without either, which is synced.
    auto store = _newStore();
    const QString answers = QStringLiteral(R"([{"question":"q1","answer":"Approve"}])");
    waitTask(store->upsertVote(answers, QStringLiteral("for"), QStringLiteral("with a remark"),
                               QStringLiteral("r1"), QStringLiteral("u1")));
    waitTask(store->upsertVote(QString(), QStringLiteral("against"), QString(), QStringLiteral("r2"),
                               QStringLiteral("u1")));
    RawDb raw(_dbPath());
    const QString sealedAnswers = raw.value(
        QStringLiteral("SELECT answers_cipher FROM offline_resolution_votes WHERE resolution_id = 'r1'"));
    // The raw column must not show the answer text, though the store hands the same answers back
    // complete further down.
    QVERIFY(!sealedAnswers.contains(QLatin1String("Approve")));
    // The choice and the note are as confidential as the answers.
    const QString stored = raw.value(QStringLiteral(
        "SELECT choice || '|' || note FROM offline_resolution_votes WHERE resolution_id = 'r1'"));
    QVERIFY2(!stored.contains(QLatin1String("for")) && !stored.contains(QLatin1String("remark")),
             qPrintable(stored));
    // A vote without answers stores NULL and not a sealed empty text, so a reader can tell that
    // there were none.
    QCOMPARE(raw.value(QStringLiteral(
                 "SELECT answers_cipher FROM offline_resolution_votes WHERE resolution_id = 'r2'")),
             QStringLiteral("<null>"));

    const QList<OfflineVote> pending = waitTask(store->pendingVotes());
    QCOMPARE(pending.size(), 2);
    QCOMPARE(pending[0].choice, QStringLiteral("for"));
    QCOMPARE(pending[0].note, QStringLiteral("with a remark"));
    // pendingVotes opens the answers and returns them as they were given. pendingVoteFor, used
    // next, returns the vote without them.
    QCOMPARE(pending[0].answersJson, std::optional<QString>(answers));
    QCOMPARE(pending[1].answersJson, std::nullopt);

    const std::optional<OfflineVote> one =
        waitTask(store->pendingVoteFor(QStringLiteral("r1"), QStringLiteral("u1")));
    QVERIFY(one);
    QCOMPARE(one->choice, QStringLiteral("for"));
    QCOMPARE(one->answersJson, std::nullopt); // never handed out here
    // The key is made of resolution and user, so another user's vote on the same resolution is not
    // found.
    QCOMPARE(waitTask(store->pendingVoteFor(QStringLiteral("r1"), QStringLiteral("u2"))).has_value(), false);

    // A refused vote is not pending any more; voting again resets it.
    waitTask(store->markVoteFailed(QStringLiteral("r1"), QStringLiteral("u1"),
                                   QStringLiteral("Vote rejected (HTTP 400)")));
    QCOMPARE(raw.value(QStringLiteral("SELECT status, attempts, last_error FROM offline_resolution_votes "
                                      "WHERE resolution_id = 'r1'")),
             QStringLiteral("failedPermanent|1|Vote rejected (HTTP 400)"));
    // The row still exists with its error, but a refused vote is no longer offered as the user's
    // waiting one.
    QCOMPARE(waitTask(store->pendingVoteFor(QStringLiteral("r1"), QStringLiteral("u1"))).has_value(), false);
    waitTask(store->upsertVote(QString(), QStringLiteral("abstain"), QString(), QStringLiteral("r1"),
                               QStringLiteral("u1")));
    // Voting again replaces the whole row. The earlier answers are gone because the new vote
    // brought none, and attempts and error start over.
    QCOMPARE(raw.rows(QStringLiteral("SELECT answers_cipher, attempts, last_error, status FROM "
                                     "offline_resolution_votes WHERE resolution_id = 'r1'")),
             QStringList{"<null>|0|<null>|pending"});
    QCOMPARE(waitTask(store->pendingVoteFor(QStringLiteral("r1"), QStringLiteral("u1")))->choice,
             QStringLiteral("abstain"));

    waitTask(store->markVoteSynced(QStringLiteral("r2"), QStringLiteral("u1")));
    QCOMPARE(raw.value(QStringLiteral("SELECT status, last_error FROM offline_resolution_votes "
                                      "WHERE resolution_id = 'r2'")),
             QStringLiteral("synced|<null>"));
    // r2 is synced, so the vote cast again for r1 is the one left.
    QCOMPARE(waitTask(store->pendingVotes()).size(), 1);
}

// Plants three votes next to a good one, each with a different field that cannot be opened. One
// bad field is enough to fail the whole vote, and the good one must still come through.
void OfflineStoreTest::unreadableVotesAreMarkedFailed()
{
    auto store = _newStore();
    waitTask(store->upsertVote(QString(), QStringLiteral("for"), QString(), QStringLiteral("r1"),
                               QStringLiteral("u1")));
    OfflineCrypto lostKey(FakeSecureStore().store);
    // Sealed under the key of a separate key store, so the text is well formed but cannot be
    // opened here.
    const QString foreign = waitTask(lostKey.encrypt(QStringLiteral("against")));
    const QString good = waitTask(_f.crypto->encrypt(QStringLiteral("abstain")));
    RawDb raw(_dbPath());
    // A choice sealed under a key that is gone, a note that was never sealed, answers altered.
    const QString insert = QStringLiteral(
        "INSERT INTO offline_resolution_votes (resolution_id, user_id, choice, note, answers_cipher, "
        "queued_utc, status) VALUES ('%1', 'u1', '%2', '%3', %4, '2024-03-10T07:00:00.000Z', 'pending')");
    raw.exec(insert.arg(QStringLiteral("r2"), foreign, good, QStringLiteral("NULL")));
    // The choice opens but the note is clear text. Clear text must not be passed on as if it had
    // been opened.
    raw.exec(insert.arg(QStringLiteral("r3"), good, QStringLiteral("plain note"), QStringLiteral("NULL")));
    raw.exec(insert.arg(QStringLiteral("r4"), good, good, QStringLiteral("'AAAA'")));

    // Asks for the vote with the foreign choice alone, before the full list is read. After both
    // reads its attempts stand at 1, so it is counted once and not twice.
    QCOMPARE(waitTask(store->pendingVoteFor(QStringLiteral("r2"), QStringLiteral("u1"))), std::nullopt);
    const QList<OfflineVote> pending = waitTask(store->pendingVotes());
    QCOMPARE(pending.size(), 1);
    QCOMPARE(pending.first().resolutionId, QStringLiteral("r1"));
    // The three rows differ in their damage but must end the same way. The shared error text is
    // filled into all of them by one replacement.
    QCOMPARE(
        raw.rows(QStringLiteral("SELECT resolution_id, status, attempts, last_error FROM "
                                "offline_resolution_votes WHERE resolution_id <> 'r1' ORDER BY 1")),
        (QStringList{QStringLiteral("r2|failedPermanent|1|%1"), QStringLiteral("r3|failedPermanent|1|%1"),
                     QStringLiteral("r4|failedPermanent|1|%1")})
            .replaceInStrings(QStringLiteral("%1"), QString::fromLatin1(OfflineStore::kUnreadableVoteError)));
    // Unreadable votes count as failed, so the user still sees that something did not go through.
    QCOMPARE(waitTask(store->counts()), (OfflineCounts{.failed = 3, .pending = 1}));
}

// Stores baselines under meeting and kind and replaces one of them. Then it damages another to
// show that an unreadable baseline reads like a missing one.
void OfflineStoreTest::baselinesAreSealedPerMeetingAndKind()
{
    auto store = _newStore();
    QCOMPARE(waitTask(store->getBaseline(QStringLiteral("m1"), QStringLiteral("notes"))), std::nullopt);
    waitTask(store->putBaseline(QStringLiteral("m1"), QStringLiteral("annotations"), QStringLiteral("[1]")));
    waitTask(store->putBaseline(QStringLiteral("m1"), QStringLiteral("notes"), QStringLiteral("[2]")));
    // Same meeting and kind as the first call, so this must replace "[1]" and leave the notes
    // alone.
    waitTask(store->putBaseline(QStringLiteral("m1"), QStringLiteral("annotations"), QStringLiteral("[3]")));
    QCOMPARE(waitTask(store->getBaseline(QStringLiteral("m1"), QStringLiteral("annotations"))),
             std::optional<QString>(QStringLiteral("[3]")));
    QCOMPARE(waitTask(store->getBaseline(QStringLiteral("m1"), QStringLiteral("notes"))),
             std::optional<QString>(QStringLiteral("[2]")));
    QCOMPARE(waitTask(store->getBaseline(QStringLiteral("m2"), QStringLiteral("notes"))), std::nullopt);

    RawDb raw(_dbPath());
    // Three writes leave two rows. putBaseline takes no session here, and the rows are filed under
    // "default".
    QCOMPARE(
        raw.value(QStringLiteral("SELECT COUNT(*) || '|' || MIN(session_key) FROM offline_baseline_cache")),
        QStringLiteral("2|default"));
    raw.exec(
        QStringLiteral("UPDATE offline_baseline_cache SET payload_cipher = 'AAAA' WHERE kind = 'notes'"));
    QCOMPARE(waitTask(store->getBaseline(QStringLiteral("m1"), QStringLiteral("notes"))), std::nullopt);
    // The damaged row is not deleted by the failed read; it stays until a later write replaces it.
    QCOMPARE(raw.value(QStringLiteral("SELECT COUNT(*) FROM offline_baseline_cache")), QStringLiteral("2"));
}

// Writes the status of one session twice. A missing sync time in the second call must clear the
// stored one, since keeping it would show a sync the caller did not report.
void OfflineStoreTest::statusRowWithoutSyncMomentClearsIt()
{
    auto store = _newStore();
    const QDateTime t1(QDate(2024, 3, 10), QTime(9, 0), Qt::UTC);
    const QDateTime t2 = t1.addSecs(60);
    // The blanks around the session are dropped, so the next call with "s1" meets the same row.
    // The attempt time comes before the sync time in the arguments; both are t1 here, and the next
    // call tells them apart.
    waitTask(store->upsertStatus(true, t1, t1, QStringLiteral("m1"), QStringLiteral(" s1 ")));
    RawDb raw(_dbPath());
    const QString select =
        QStringLiteral("SELECT meeting_id, session_key, is_online, last_sync_utc, last_attempt_utc, "
                       "last_error FROM offline_sync_status");
    QCOMPARE(raw.rows(select),
             QStringList{"m1|s1|1|2024-03-10T09:00:00.000Z|2024-03-10T09:00:00.000Z|<null>"});
    waitTask(store->upsertStatus(false, t2, std::nullopt, QStringLiteral("m1"), QStringLiteral("s1")));
    // The attempt time has moved to 09:01 and the sync time is empty, so the row was replaced as a
    // whole and not merged.
    QCOMPARE(raw.rows(select), QStringList{"m1|s1|0|<null>|2024-03-10T09:01:00.000Z|<null>"});
    // Without a session the status goes to a row of its own under "default".
    waitTask(store->upsertStatus(false, t2, std::nullopt, QStringLiteral("m1"), std::nullopt));
    QCOMPARE(
        raw.value(QStringLiteral("SELECT COUNT(*) FROM offline_sync_status WHERE session_key = 'default'")),
        QStringLiteral("1"));
}

void OfflineStoreTest::counts_data()
{
    // Queue statuses and vote statuses to create; expected (failed, pending).
    QTest::addColumn<QStringList>("queue");
    // Votes and queue rows are added up in the same two numbers, so a row can mix both kinds to
    // check the sum.
    QTest::addColumn<QStringList>("votes");
    QTest::addColumn<int>("failed");
    QTest::addColumn<int>("pending");
    QTest::newRow("empty store") << QStringList() << QStringList() << 0 << 0;
    // Two changes and one vote give 3 pending.
    QTest::newRow("pending changes and votes")
        << QStringList{"pending", "pending"} << QStringList{"pending"} << 0 << 3;
    // One failed change, one conflict and one refused vote give 3 failed, and the last change
    // stays pending.
    QTest::newRow("failed and conflict count as failed")
        << QStringList{"failed", "conflict", "pending"} << QStringList{"failedPermanent"} << 3 << 1;
    QTest::newRow("completed and synced count for nothing")
        << QStringList{"completed"} << QStringList{"synced"} << 0 << 0;
}

// Brings real entries into the wanted status through the store's own calls, so the counts are
// checked against rows written the normal way.
void OfflineStoreTest::counts()
{
    QFETCH(QStringList, queue);
    QFETCH(QStringList, votes);
    QFETCH(int, failed);
    QFETCH(int, pending);
    auto store = _newStore();
    for (const QString& status : queue) {
        // All changes share one entity id and still count separately, because the queue does not
        // merge changes to the same entity.
        const qint64 id = waitTask(store->enqueueChange(OfflineChangeType::noteAdd, QStringLiteral("n"),
                                                        QString(), QStringLiteral("m1"), bodyOf(1)));
        if (status == QLatin1String("completed"))
            waitTask(store->markCompleted(id));
        else if (status != QLatin1String("pending"))
            waitTask(store->_markAttempt(id, queuedStatusFromWord(status), QStringLiteral("e")));
    }
    int n = 0;
    for (const QString& status : votes) {
        // Each vote needs its own resolution. A second vote on the same one by the same user would
        // replace the first and lower the count.
        const QString resolution = QStringLiteral("r%1").arg(n++);
        waitTask(
            store->upsertVote(QString(), QStringLiteral("for"), QString(), resolution, QStringLiteral("u")));
        if (status == QLatin1String("synced"))
            waitTask(store->markVoteSynced(resolution, QStringLiteral("u")));
        else if (status == QLatin1String("failedPermanent"))
            waitTask(store->markVoteFailed(resolution, QStringLiteral("u"), QStringLiteral("e")));
    }
    QCOMPARE(waitTask(store->counts()), (OfflineCounts{.failed = failed, .pending = pending}));
}

// Fills the store with entries ten days old and others one day old, then purges with a limit of
// five days. Age removes documents, meeting rows, snapshots and finished entries, while changes
// and votes that are not finished stay however old they are.
void OfflineStoreTest::purgeKeepsPendingAndFailedEntries()
{
    auto store = _newStore();
    // Ten days ago: a document of m-old, a snapshot, one change of each status, one vote of each status.
    waitTask(store->saveDocumentBytes("old pdf", QStringLiteral("d1"), QStringLiteral("Pack.pdf"),
                                      QStringLiteral("m-old"), std::nullopt));
    waitTask(store->upsertMeetingDownload(QStringLiteral("d1"), std::nullopt, QStringLiteral("m-old"),
                                          QStringLiteral("Old")));
    // A meeting row without any document must expire too, though there is no file to lead the
    // purge to it.
    waitTask(store->upsertMeetingDownload(QString(), std::nullopt, QStringLiteral("m-empty"), QString()));
    waitTask(store->putBaseline(QStringLiteral("m-old"), QStringLiteral("notes"), QStringLiteral("[]")));
    QMap<QString, qint64> change;
    // The status also serves as the entity id, and further down as the resolution id, so each
    // status has an entry of its own.
    for (const char* status : {"pending", "failed", "conflict", "completed"}) {
        const QString word = QString::fromLatin1(status);
        change[word] = waitTask(store->enqueueChange(OfflineChangeType::noteAdd, word, QString(),
                                                     QStringLiteral("m-old"), bodyOf(1)));
        if (word == QLatin1String("completed"))
            waitTask(store->markCompleted(change[word]));
        else if (word != QLatin1String("pending"))
            waitTask(store->_markAttempt(change[word], queuedStatusFromWord(word), QStringLiteral("e")));
    }
    for (const char* status : {"pending", "failedPermanent", "synced"}) {
        const QString word = QString::fromLatin1(status);
        waitTask(store->upsertVote(QString(), QStringLiteral("for"), QString(), word, QStringLiteral("u")));
        if (word == QLatin1String("synced"))
            waitTask(store->markVoteSynced(word, QStringLiteral("u")));
        else if (word == QLatin1String("failedPermanent"))
            waitTask(store->markVoteFailed(word, QStringLiteral("u"), QStringLiteral("e")));
    }
    // The path is taken while the file exists, so its absence later can be laid to the purge and
    // not to a wrong path.
    const QString oldFile = store->filesFolder() + QStringLiteral("/m-old/default/d1.bin");
    QVERIFY(QFile::exists(oldFile));

    // Yesterday: a document of m-new and a snapshot.
    _f.clock->advance(9 * 24h);
    waitTask(store->saveDocumentBytes("new pdf", QStringLiteral("d2"), QStringLiteral("Pack.pdf"),
                                      QStringLiteral("m-new"), std::nullopt));
    waitTask(store->upsertMeetingDownload(QStringLiteral("d2"), std::nullopt, QStringLiteral("m-new"),
                                          QStringLiteral("New")));
    waitTask(store->putBaseline(QStringLiteral("m-new"), QStringLiteral("notes"), QStringLiteral("[]")));
    // Now it is ten days after the first entries and one day after the second, with the limit of
    // five days lying between them.
    _f.clock->advance(24h);

    // The result 1 agrees with the one expired document. It is not the number of deleted rows,
    // since two meeting rows, a snapshot, a completed change and a synced vote go as well.
    QCOMPARE(waitTask(store->purgeExpired(5 * 24h)), 1);

    RawDb raw(_dbPath());
    QCOMPARE(raw.rows(QStringLiteral("SELECT meeting_id FROM offline_documents")), QStringList{"m-new"});
    QCOMPARE(raw.rows(QStringLiteral("SELECT meeting_id FROM offline_meetings")), QStringList{"m-new"});
    QCOMPARE(raw.rows(QStringLiteral("SELECT meeting_id FROM offline_baseline_cache")), QStringList{"m-new"});
    // The three open changes are as old as the completed one, so the status and not the age has
    // kept them.
    QCOMPARE(raw.rows(QStringLiteral("SELECT status FROM offline_sync_queue ORDER BY queue_id")),
             (QStringList{"pending", "failed", "conflict"}));
    QCOMPARE(raw.rows(QStringLiteral("SELECT status FROM offline_resolution_votes ORDER BY status")),
             (QStringList{"failedPermanent", "pending"}));
    // The rows are gone, and the sealed file must go with them, followed by the folder of the
    // session that is now empty.
    QCOMPARE(QFile::exists(oldFile), false);
    QCOMPARE(QDir(store->filesFolder() + QStringLiteral("/m-old/default")).exists(), false);
    // Reading the younger document shows that its file, not just its row, has been left intact.
    QCOMPARE(
        waitTask(store->tryGetDocumentBytes(QStringLiteral("m-new"), std::nullopt, QStringLiteral("d2"))),
        std::optional<QByteArray>("new pdf"));
}

// Puts one entry into each of the six tables and one file on disk, empties the store, and goes on
// with the same store object.
void OfflineStoreTest::clearAllEmptiesEverythingAndKeepsTheStoreUsable()
{
    auto store = _newStore();
    waitTask(store->enqueueChange(OfflineChangeType::noteAdd, QStringLiteral("n"), QString(),
                                  QStringLiteral("m1"), bodyOf(1)));
    waitTask(store->upsertVote(QString(), QStringLiteral("for"), QString(), QStringLiteral("r"),
                               QStringLiteral("u")));
    waitTask(store->upsertStatus(true, _f.clock->now(), std::nullopt, QStringLiteral("m1"), std::nullopt));
    waitTask(store->putBaseline(QStringLiteral("m1"), QStringLiteral("notes"), QStringLiteral("[]")));
    waitTask(store->saveDocumentBytes("pdf", QStringLiteral("d1"), QStringLiteral("a.pdf"),
                                      QStringLiteral("m1"), std::nullopt));
    waitTask(store->upsertMeetingDownload(QStringLiteral("d1"), std::nullopt, QStringLiteral("m1"),
                                          QStringLiteral("Board")));

    waitTask(store->clearAll());
    RawDb raw(_dbPath());
    // A table added to the schema has to be added here and filled above, or its leftovers would go
    // unnoticed.
    for (const char* table : {"offline_sync_queue", "offline_resolution_votes", "offline_sync_status",
                              "offline_baseline_cache", "offline_documents", "offline_meetings"})
        QCOMPARE(raw.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))),
                 QStringLiteral("0"));
    QCOMPARE(QDir(store->filesFolder()).exists(), false);
    // The database file itself stays; it is emptied and not removed, which is why the raw
    // connection can still read it.
    QVERIFY(QFile::exists(_dbPath()));

    // Sealing and inserting must work without opening a new store, so clearing may leave behind
    // neither a closed database nor an unusable key.
    waitTask(store->enqueueChange(OfflineChangeType::noteAdd, QStringLiteral("n2"), QString(),
                                  QStringLiteral("m1"), bodyOf(2)));
    QCOMPARE(waitTask(store->counts()).pending, 1);
}

// ---- Crash safety ----

void OfflineStoreTest::killedWhileEnqueuingLosesNoCommittedChange()
{
    // The child shares the key through the keyring, as a restarted application would.
    waitTask(_f.crypto->ensureKey());
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    // With the program name these are the four arguments main checks for before it takes the child
    // branch.
    child.setArguments({QString::fromLatin1(kChildEnqueue), _f.dir->path(), _f.service});
    // Standard output must carry nothing but the ids. Messages arrive on the other channel and are
    // shown if too few ids come in.
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start();
    QVERIFY(child.waitForStarted());

    QList<qint64> reported;
    QByteArray buffer;
    QElapsedTimer waited;
    waited.start();
    // Waits for 150 ids, so that the kill hits a busy writer, but for no longer than about a
    // minute.
    while (reported.size() < 150 && waited.elapsed() < 60000) {
        // Five seconds without output are no failure on a slow machine. The loop is left early
        // just when the child has stopped as well.
        if (!child.waitForReadyRead(5000) && child.state() != QProcess::Running)
            break;
        buffer += child.readAllStandardOutput();
        // The pipe may cut a line anywhere, so the rest stays in the buffer until its line end
        // arrives: "12" with a line end followed by "1" reports 12 and keeps the 1.
        while (buffer.contains('\n')) {
            const qsizetype end = buffer.indexOf('\n');
            reported << buffer.left(end).toLongLong();
            buffer.remove(0, end + 1);
        }
    }
    QVERIFY2(reported.size() >= 150, child.readAllStandardError().constData());
    child.kill(); // SIGKILL: no clean-up of any kind
    QVERIFY(child.waitForFinished());
    // Ids the child had already written to the pipe before it died are promises too, so they are
    // collected and checked like the others.
    buffer += child.readAllStandardOutput();
    for (const QByteArray& line : buffer.split('\n')) {
        // Splitting leaves an empty piece after the last line end, which would otherwise be read
        // as id 0.
        if (!line.isEmpty())
            reported << line.toLongLong();
    }

    // Every reported change is there and opens to its body.
    auto store = _newStore();
    // There may be more rows than reported ids, because the child can be killed after an insert
    // has returned and before its id is printed. Fewer rows would mean a lost change.
    QCOMPARE(waitTask(store->counts()).pending >= reported.size(), true);
    RawDb raw(_dbPath());
    // Checks the structure of the database file after the kill, apart from the contents compared
    // below.
    QCOMPARE(raw.value(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    QMap<qint64, QString> stored;
    for (const QString& row :
         raw.rows(QStringLiteral("SELECT queue_id, payload_cipher FROM offline_sync_queue"))) {
        // RawDb joins the columns with a bar, so the second part is the whole payload as long as
        // the sealed text contains no bar itself.
        const QStringList parts = row.split(QLatin1Char('|'));
        // A payload that does not open becomes an empty text, which matches no body and so fails
        // the comparison below.
        stored.insert(parts[0].toLongLong(), waitTask(_f.crypto->decrypt(parts[1])).value_or(QString()));
    }
    // The child counts up from 0 and prints in the same order, so the id reported at place i must
    // hold bodyOf(i). An id that is missing gives an empty text and fails too.
    for (int i = 0; i < reported.size(); ++i)
        QCOMPARE(stored.value(reported[i]), bodyOf(i));
}

// Enqueues changes until killed, reporting each queue id once its insert has returned.
static int enqueueUntilKilled(const QString& documents, const QString& service)
{
    // No fixture exists in the child, so it prepares SQLite itself and reaches the parent's key
    // through the service name it was given.
    useSqliteFactory();
    OfflineStore store(std::make_shared<OfflineCrypto>(keyringStore(service)), documents);
    // There is no end condition: the loop runs until the parent kills the process.
    for (int i = 0;; ++i) {
        // Waits for the insert to finish before the id is printed. Printing earlier would report
        // changes that were not yet stored, and the parent's check would mean nothing.
        const qint64 id =
            waitTask(store.enqueueChange(OfflineChangeType::annotationAdd, QStringLiteral("c%1").arg(i),
                                         QStringLiteral("c%1").arg(i), QStringLiteral("m1"), bodyOf(i)));
        std::printf("%lld\n", static_cast<long long>(id));
        // Output to a pipe is collected in a buffer, so without this the ids would stay in the
        // child and be lost when it is killed.
        std::fflush(stdout);
    }
}

// Runs either as the child, when the flag and exactly two further arguments are given, or as the
// normal test program, where Qt Test reads the command line itself.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], kChildEnqueue) == 0)
        return enqueueUntilKilled(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    OfflineStoreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_offline_store.moc"
