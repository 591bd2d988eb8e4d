/*
 * Keeps queued changes, votes, snapshots and download records in one SQLite file per server and
 * user, with their contents sealed by the cipher. configure picks the scope and drops the open
 * database; the next call reaches _open, which makes the folder, brings the schema up to date and
 * keeps the connection for the calls after it. Changes and votes start as pending, are decrypted
 * for a sync pass and then marked with its outcome. One that no longer decrypts when read for
 * sending is marked failed instead of being returned. Completed and synced rows stay until a reap
 * or purge finds them old enough.
 */
#include "core/offline/offline_store.h"

#include "core/diag/diag.h"
#include "core/offline/local_database_factory.h"
#include "core/offline/payload_cipher.h"
#include "core/offline/sqlite_database.h"
#include "core/offline/sqlite_transaction.h"
#include "core/platform/owner_only.h"
#include "core/storage/app_folders.h"
#include "core/util/clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <stdexcept>

namespace quorvel {

namespace {

constexpr const char* kDefaultSession = "default";

// entity_id may be rewritten to the server's id, while client_entity_id keeps the one given on the
// device. With AUTOINCREMENT a queue_id is not reused after a delete, so ordering by it replays
// changes as they were queued, and the drain can page by the last id it saw.
constexpr const char* kCreateQueue = R"(CREATE TABLE offline_sync_queue (
    queue_id INTEGER PRIMARY KEY AUTOINCREMENT,
    meeting_id TEXT NOT NULL,
    session_key TEXT NOT NULL,
    change_type TEXT NOT NULL,
    entity_id TEXT NOT NULL,
    client_entity_id TEXT NOT NULL,
    payload_cipher TEXT NOT NULL,
    status TEXT NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0,
    created_utc TEXT NOT NULL,
    last_attempt_utc TEXT,
    completed_utc TEXT,
    last_error TEXT))";

// Serves the drain, which filters by status and walks queue_id, and the counts by status.
constexpr const char* kCreateDrainIndex =
    "CREATE INDEX ix_queue_drain ON offline_sync_queue (status, queue_id)";

// The sync pass rewrites a created entity's id in every queued change that names it.
constexpr const char* kCreateEntityIndex =
    "CREATE INDEX ix_queue_entity ON offline_sync_queue (meeting_id, session_key, entity_id)";

// One row per resolution and user, so a later vote replaces the earlier one. choice and note hold
// sealed text despite their plain names; answers_cipher is NULL for a vote without answers.
constexpr const char* kCreateVotes = R"(CREATE TABLE offline_resolution_votes (
    resolution_id TEXT NOT NULL,
    user_id TEXT NOT NULL,
    choice TEXT NOT NULL,
    note TEXT NOT NULL DEFAULT '',
    answers_cipher TEXT,
    queued_utc TEXT NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0,
    last_error TEXT,
    status TEXT NOT NULL,
    PRIMARY KEY (resolution_id, user_id)))";

constexpr const char* kCreateSyncStatus = R"(CREATE TABLE offline_sync_status (
    meeting_id TEXT NOT NULL,
    session_key TEXT NOT NULL,
    is_online INTEGER NOT NULL DEFAULT 0,
    last_sync_utc TEXT,
    last_attempt_utc TEXT,
    last_error TEXT,
    PRIMARY KEY (meeting_id, session_key)))";

// kind is part of the key, so a meeting holds one snapshot of each kind, the newest.
constexpr const char* kCreateBaselines = R"(CREATE TABLE offline_baseline_cache (
    meeting_id TEXT NOT NULL,
    session_key TEXT NOT NULL,
    kind TEXT NOT NULL,
    payload_cipher TEXT NOT NULL,
    updated_utc TEXT NOT NULL,
    PRIMARY KEY (meeting_id, session_key, kind)))";

// relative_path is joined to the scope's files folder. downloaded_utc stays in clear text because
// purgeExpired compares it in SQL, while file_name holds sealed text from version 4 on.
constexpr const char* kCreateDocuments = R"(CREATE TABLE offline_documents (
    meeting_id TEXT NOT NULL,
    session_key TEXT NOT NULL,
    document_archive_id TEXT NOT NULL,
    file_name TEXT NOT NULL DEFAULT '',
    relative_path TEXT NOT NULL,
    byte_size INTEGER NOT NULL DEFAULT 0,
    downloaded_utc TEXT NOT NULL,
    PRIMARY KEY (meeting_id, session_key, document_archive_id)))";

// title and meeting_date_utc hold sealed text from version 4 on, so SQL cannot sort or filter by
// them.
constexpr const char* kCreateMeetings = R"(CREATE TABLE offline_meetings (
    meeting_id TEXT NOT NULL,
    session_key TEXT NOT NULL,
    title TEXT NOT NULL DEFAULT '',
    meeting_date_utc TEXT,
    document_archive_id TEXT NOT NULL DEFAULT '',
    downloaded_utc TEXT NOT NULL,
    PRIMARY KEY (meeting_id, session_key)))";

// Both selections read the columns in the order _queueRows expects.
// Rows already found unreadable are left out of the drain: they can never be sent and would crowd it.
constexpr const char* kSelectDrainWindow =
    "SELECT queue_id, meeting_id, session_key, change_type, entity_id, client_entity_id, payload_cipher, "
    "status, "
    "created_utc FROM offline_sync_queue WHERE status IN ('pending', 'failed', 'conflict') AND queue_id > ? "
    "AND NOT (status = 'failed' AND last_error IS ?) ORDER BY queue_id LIMIT ?";

// No status filter here, so completed rows show up as well until they are reaped.
constexpr const char* kSelectRecent = "SELECT queue_id, meeting_id, session_key, change_type, entity_id, "
                                      "client_entity_id, payload_cipher, status, "
                                      "created_utc FROM offline_sync_queue ORDER BY queue_id DESC LIMIT ?";

} // namespace

// A queue row as read, its payload still sealed, so that the query can end before decryption
// suspends the coroutine.
struct OfflineStore::QueueRow {
    qint64 queueId = 0;
    QString meetingId;
    QString sessionKey;
    QString changeType;
    QString entityId;
    std::optional<QString> clientEntityId;
    QString payloadCipher;
    QString status;
    std::optional<QString> createdUtc;
};

// What a sync pass records of the server's answers: commits that do not wait for the disk. In
// write-ahead mode they still survive the program being killed and reach the disk with the next commit
// that waits (any change the member queues) or the next checkpoint; a power cut can lose the last of them,
// and then those changes are only sent again, which the replay allows (at least once). Anything else
// keeps waiting for the disk, and without write-ahead mode nothing is relaxed.
class OfflineStore::AnswerRecord {
public:
    AnswerRecord(SqliteDatabase& db, bool writeAhead) : _db(db), _relaxed(writeAhead)
    {
        if (_relaxed)
            _db.execute("PRAGMA synchronous=NORMAL");
    }
    ~AnswerRecord()
    {
        if (!_relaxed)
            return;
        try {
            _db.execute("PRAGMA synchronous=FULL");
        } catch (const std::exception&) {
            // Cannot fail on an open connection; a destructor must not throw regardless.
        }
    }
    AnswerRecord(const AnswerRecord&) = delete;
    AnswerRecord& operator=(const AnswerRecord&) = delete;

private:
    SqliteDatabase& _db;
    bool _relaxed;
};

// An empty folder means the application's data folder and a null clock the system clock. Nothing
// is opened yet; the first call that needs the database does that.
OfflineStore::OfflineStore(std::shared_ptr<PayloadCipher> cipher, QString baseFolder, const Clock* clock)
    : _cipher(std::move(cipher))
    , _baseFolder(baseFolder.isEmpty() ? AppFolders::data() : std::move(baseFolder))
    , _clock(clock ? *clock : Clock::system())
{
}

OfflineStore::~OfflineStore() = default;

QString OfflineStore::scopeKeyFor(const QString& serverAddress, const QString& userKey)
{
    const QString material =
        serverAddress.trimmed().toLower() + QLatin1Char('|') + userKey.trimmed().toLower();
    const QByteArray digest = QCryptographicHash::hash(material.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(24));
}

// No key, "" and "  " become "default", and " a " becomes "a". An absent session has to match the
// rows written under kDefaultSession.
QString OfflineStore::normSession(const std::optional<QString>& sessionKey)
{
    const QString trimmed = sessionKey ? sessionKey->trimmed() : QString();
    return trimmed.isEmpty() ? QString::fromLatin1(kDefaultSession) : trimmed;
}

QString OfflineStore::scopeFolder() const
{
    return _baseFolder + QStringLiteral("/offline/") + _scopeKey;
}

// Moments are stored in this one form, UTC with a fixed width, as in 2024-03-01T09:05:00.000Z.
// Text order then equals time order, which the cutoff comparisons in SQL rely on.
QString OfflineStore::_iso(const QDateTime& moment) const
{
    return moment.toUTC().toString(Qt::ISODateWithMs);
}

std::optional<QString> OfflineStore::_isoOrNull(const std::optional<QDateTime>& moment) const
{
    if (!moment)
        return std::nullopt;
    return _iso(*moment);
}

QString OfflineStore::_now() const
{
    return _iso(_clock.now());
}

// Rows whose text sorts before this are older than age: at 12:00:00.000 an age of 3600000 ms gives
// 11:00:00.000 of the same day.
QString OfflineStore::_cutoff(std::chrono::milliseconds age) const
{
    return _iso(_clock.now().addMSecs(-qint64(age.count())));
}

// Missing, empty and unparsable text all read as no date, and the caller picks the fallback.
std::optional<QDateTime> OfflineStore::_date(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const QDateTime moment = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    return moment.toUTC();
}

// ---- Scope and life ----

QCoro::Task<> OfflineStore::configure(QString serverAddress, QString userKey)
{
    const QString scope = scopeKeyFor(serverAddress, userKey);
    if (scope == _scopeKey && _db)
        co_return;
    // Waits for an opening under way, which would otherwise set _db for the old scope after the
    // switch.
    const AsyncLock::Guard guard = co_await _lock.lock();
    // Drops just the store's own reference: a method that already holds the old database finishes
    // on it. The new one opens with the next call.
    _db.reset();
    _filesFolder.clear();
    _scopeKey = scope;
}

// Returns the shared connection, opening it on first use. _db is set as the last step, so a
// failure on the way leaves it empty and the next call starts over.
QCoro::Task<std::shared_ptr<SqliteDatabase>> OfflineStore::_open()
{
    // Copies: QCoro moves from whatever lvalue is co_returned, which would drop the member.
    if (_db)
        co_return std::shared_ptr<SqliteDatabase>(_db);
    const AsyncLock::Guard guard = co_await _lock.lock();
    // Another task may have opened the file while this one waited for the lock.
    if (_db)
        co_return std::shared_ptr<SqliteDatabase>(_db);

    // Read under the lock, because configure changes _scopeKey under it as well.
    const QString folder = scopeFolder();
    if (!OwnerOnly::makeFolder(folder))
        throw std::runtime_error("Cannot create the offline store folder " + folder.toStdString());
    _filesFolder = folder + QStringLiteral("/files");

    LocalDatabaseFactory* factory = LocalDatabaseFactory::defaultFactory();
    if (!factory)
        throw std::runtime_error("The local database engine is not available");
    auto db = std::make_shared<SqliteDatabase>(factory->open(folder + QStringLiteral("/offline.db")));

    try {
        SqliteQuery journal = db->query("PRAGMA journal_mode=WAL");
        _writeAhead =
            journal.next() && journal.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    } catch (const std::exception&) {
        // A journal mode the file system cannot give is no reason to go without the store.
    }
    db->execute("PRAGMA foreign_keys=ON");

    const int version = db->userVersion();
    if (version != kSchemaVersion) {
        // Schema, sealing and version number share one commit, and an error on the way skips it.
        // With separate commits, a file sealed but not yet renumbered would be sealed a second
        // time at the next start, and its texts would then open to ciphertext.
        SqliteTransaction transaction(*db);
        // By stored version: 0 gets the whole schema and has nothing to seal; 1 gets the download
        // tables, still empty, and has its votes sealed; 2 has votes and downloads sealed; 3 just
        // the downloads.
        _createSchema(*db, version);
        // Before version 3 a vote's choice and note were kept in clear text.
        if (version > 0 && version < 3)
            co_await _sealPlainVotes(*db);
        // Before version 4 the titles, dates and file names of downloaded meetings were kept in clear text.
        if (version >= 2 && version < 4)
            co_await _sealPlainDownloads(*db);
        db->setUserVersion(kSchemaVersion);
        transaction.commit();
    }
    _db = db;
    co_return db;
}

// The steps add up: version 0 takes all three, version 1 the last two, versions 2 and 3 just the
// entity index. The queue table therefore exists before the index on it is made.
void OfflineStore::_createSchema(SqliteDatabase& db, int fromVersion)
{
    if (fromVersion == 0) {
        for (const char* sql :
             {kCreateQueue, kCreateDrainIndex, kCreateVotes, kCreateSyncStatus, kCreateBaselines})
            db.execute(sql);
    }
    // Version 1 lacked the tables of downloaded documents and meetings. A newer file is left as it is.
    if (fromVersion < 2) {
        db.execute(kCreateDocuments);
        db.execute(kCreateMeetings);
    }
    if (fromVersion < 4)
        db.execute(kCreateEntityIndex);
}

// Reads the rows into a list first, so that the query has ended before encryption suspends and
// before the updates change the same table. The database is a parameter because _db is still empty
// while _open runs this.
QCoro::Task<> OfflineStore::_sealPlainVotes(SqliteDatabase& db)
{
    struct PlainVote {
        QString resolutionId;
        QString userId;
        QString choice;
        QString note;
    };
    QList<PlainVote> votes;
    {
        SqliteQuery q = db.query("SELECT resolution_id, user_id, choice, note FROM offline_resolution_votes");
        while (q.next())
            votes.append({q.text(0), q.text(1), q.text(2), q.optionalText(3).value_or(QString())});
    }
    for (const PlainVote& vote : votes) {
        const QString choice = co_await _cipher->encrypt(vote.choice);
        // An empty note is sealed too: _openVote decrypts the note of each row and would take a
        // plain one as unreadable.
        const QString note = co_await _cipher->encrypt(vote.note);
        db.run("UPDATE offline_resolution_votes SET choice = ?, note = ? WHERE resolution_id = ? AND user_id "
               "= ?",
               choice, note, vote.resolutionId, vote.userId);
    }
}

// Follows the same read-then-update pattern as _sealPlainVotes, for both download tables. The ids
// stay in clear text, since the updates find their rows by them.
QCoro::Task<> OfflineStore::_sealPlainDownloads(SqliteDatabase& db)
{
    struct PlainMeeting {
        QString meetingId;
        QString sessionKey;
        QString title;
        std::optional<QString> date;
    };
    struct PlainDocument {
        QString meetingId;
        QString sessionKey;
        QString documentArchiveId;
        QString fileName;
    };
    QList<PlainMeeting> meetings;
    {
        SqliteQuery q =
            db.query("SELECT meeting_id, session_key, title, meeting_date_utc FROM offline_meetings");
        while (q.next())
            meetings.append({q.text(0), q.text(1), q.optionalText(2).value_or(QString()), q.optionalText(3)});
    }
    QList<PlainDocument> documents;
    {
        SqliteQuery q =
            db.query("SELECT meeting_id, session_key, document_archive_id, file_name FROM offline_documents");
        while (q.next())
            documents.append({q.text(0), q.text(1), q.text(2), q.optionalText(3).value_or(QString())});
    }
    for (const PlainMeeting& meeting : meetings) {
        const QString title = co_await _cipher->encrypt(meeting.title);
        // A missing date stays NULL rather than becoming sealed empty text.
        std::optional<QString> date;
        if (meeting.date)
            date = co_await _cipher->encrypt(*meeting.date);
        db.run("UPDATE offline_meetings SET title = ?, meeting_date_utc = ? WHERE meeting_id = ? AND "
               "session_key = ?",
               title, date, meeting.meetingId, meeting.sessionKey);
    }
    for (const PlainDocument& document : documents) {
        const QString name = co_await _cipher->encrypt(document.fileName);
        db.run("UPDATE offline_documents SET file_name = ? WHERE meeting_id = ? AND session_key = ? AND "
               "document_archive_id = ?",
               name, document.meetingId, document.sessionKey, document.documentArchiveId);
    }
}

// Empty text stands for NULL, an empty column and a value that does not decrypt; the caller cannot
// tell them apart.
QCoro::Task<QString> OfflineStore::_openSealed(std::optional<QString> sealed)
{
    if (!sealed || sealed->isEmpty())
        co_return QString();
    // A value that no longer opens (another key) reads as unknown rather than failing the whole list.
    const std::optional<QString> text = co_await _cipher->decrypt(*sealed);
    co_return text.value_or(QString());
}

// Opens ahead of use, so that a failure shows here rather than in the first read or write.
QCoro::Task<> OfflineStore::open()
{
    co_await _open();
}

// Opening comes first because it sets the files folder as well as the connection. Rows go before
// files, and the tables themselves remain, so the store can take new changes afterwards.
QCoro::Task<> OfflineStore::clearAll()
{
    const auto db = co_await _open();
    for (const char* sql : {"DELETE FROM offline_sync_queue", "DELETE FROM offline_resolution_votes",
                            "DELETE FROM offline_sync_status", "DELETE FROM offline_baseline_cache",
                            "DELETE FROM offline_documents", "DELETE FROM offline_meetings"})
        db->run(sql);
    // Unlike a purge, an erase that leaves files behind has not erased: the caller must hear of it.
    if (!_filesFolder.isEmpty() && !QDir(_filesFolder).removeRecursively())
        throw std::runtime_error("Cannot delete the offline files folder " + _filesFolder.toStdString());
}

// The check for an empty path matters here as in clearAll: QDir takes an empty path as the current
// directory, and removeRecursively would delete that.
void OfflineStore::_removeFolder(const QString& path)
{
    // Leftovers only waste space: nothing reads a file whose row is gone.
    if (!path.isEmpty())
        QDir(path).removeRecursively();
}

// ---- Queue ----

QCoro::Task<qint64> OfflineStore::enqueueChange(OfflineChangeType changeType, QString entityId,
                                                QString clientEntityId, QString meetingId,
                                                QString payloadJson)
{
    const auto db = co_await _open();
    // Sealed before the insert, so a cipher failure queues nothing.
    const QString sealed = co_await _cipher->encrypt(payloadJson);
    db->run(
        "INSERT INTO offline_sync_queue (meeting_id, session_key, change_type, entity_id, client_entity_id, "
        "payload_cipher, status, attempts, created_utc) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?)",
        meetingId, kDefaultSession, toWord(changeType), entityId, clientEntityId, sealed,
        toWord(QueuedStatus::pending), _now());
    // No co_await lies between the insert and this line, so no other task on this thread can
    // insert in between and change the id.
    co_return db->lastInsertRowId();
}

// Takes the query by value so that the statement ends with this call; callers can then decrypt and
// update rows without an open cursor on the table.
QList<OfflineStore::QueueRow> OfflineStore::_queueRows(SqliteQuery query)
{
    QList<QueueRow> rows;
    while (query.next()) {
        rows.append({.queueId = query.integer(0),
                     .meetingId = query.text(1),
                     .sessionKey = query.text(2),
                     .changeType = query.text(3),
                     .entityId = query.text(4),
                     .clientEntityId = query.optionalText(5),
                     .payloadCipher = query.text(6),
                     .status = query.text(7),
                     .createdUtc = query.optionalText(8)});
    }
    return rows;
}

// Nothing means that the payload did not decrypt. A creation date that cannot be read does not
// cost the change: the present moment takes its place.
QCoro::Task<std::optional<QueuedChange>> OfflineStore::_hydrate(QueueRow row)
{
    const std::optional<QString> payload = co_await _cipher->decrypt(row.payloadCipher);
    if (!payload)
        co_return std::nullopt;
    co_return QueuedChange{.queueId = row.queueId,
                           .meetingId = row.meetingId,
                           .sessionKey = row.sessionKey,
                           .changeType = changeTypeFromWord(row.changeType),
                           .entityId = row.entityId,
                           .clientEntityId = row.clientEntityId.value_or(QString()),
                           .payloadJson = *payload,
                           .status = queuedStatusFromWord(row.status),
                           .createdUtc = _date(row.createdUtc).value_or(_clock.now())};
}

// Collects up to kDrainLimit readable changes, oldest first, and marks the unreadable ones it
// meets. The key check has to precede the loop because decrypt reports a missing key and a damaged
// row alike: one locked keyring would otherwise mark the whole queue as unreadable and so take it
// out of later drains.
QCoro::Task<QList<QueuedChange>> OfflineStore::_selectChanges()
{
    const auto db = co_await _open();
    // Without a key no row can open; that is the key store's failure, not the rows'.
    co_await _cipher->ensureKey();

    QList<QueuedChange> changes;
    qint64 after = 0;
    // Refills the places that unreadable rows left. With a limit of 3 and rows 1 to 5, of which 2
    // is unreadable, the first query returns 1, 2 and 3; one place stays free, so the second asks
    // for 1 row after 3 and returns 4.
    while (changes.size() < kDrainLimit) {
        const int wanted = int(kDrainLimit - changes.size());
        // The query compares last_error with IS because of NULL: with = a failed row without an
        // error text would make the condition NULL and drop out of the drain.
        const QList<QueueRow> rows = _queueRows(
            db->query(kSelectDrainWindow, after, QString::fromLatin1(kUnreadableChangeError), wanted));
        for (const QueueRow& row : rows) {
            // Moves past unreadable rows as well, so the next query starts after the last row
            // seen.
            after = row.queueId;
            std::optional<QueuedChange> change = co_await _hydrate(row);
            if (change)
                changes.append(std::move(*change));
            else
                co_await _markUnreadable(row.queueId);
        }
        // Fewer rows than asked for means that the queue has no more.
        if (rows.size() < wanted)
            break;
    }
    co_return changes;
}

// Unreadable rows are left out but not marked, so the result can be shorter than kRecentLimit. The
// key is not checked first either: without one the list is simply empty, and no row changes.
QCoro::Task<QList<QueuedChange>> OfflineStore::recentChanges()
{
    const auto db = co_await _open();
    const QList<QueueRow> rows = _queueRows(db->query(kSelectRecent, kRecentLimit));
    QList<QueuedChange> changes;
    for (const QueueRow& row : rows) {
        std::optional<QueuedChange> change = co_await _hydrate(row);
        if (change)
            changes.append(std::move(*change));
    }
    co_return changes;
}

QCoro::Task<> OfflineStore::_markAttempt(qint64 queueId, QueuedStatus status, QString error)
{
    const auto db = co_await _open();
    const AnswerRecord record(*db, _writeAhead);
    db->run("UPDATE offline_sync_queue SET status = ?, attempts = attempts + 1, last_attempt_utc = ?, "
            "last_error = ? WHERE queue_id = ?",
            toWord(status), _now(), error, queueId);
}

// The failed status and this exact error text together are what the drain query excludes, so both
// places use kUnreadableChangeError. The row still adds to the failed number in counts.
QCoro::Task<> OfflineStore::_markUnreadable(qint64 queueId)
{
    diag(QStringLiteral("offline"), QStringLiteral("queue.unreadable"),
         QStringLiteral("queueId=%1").arg(queueId));
    co_await _markAttempt(queueId, QueuedStatus::failed, QString::fromLatin1(kUnreadableChangeError));
}

// completed_utc starts the time that reapCompleted and purgeExpired measure. It begins no
// transaction of its own, so completeCreation can run it within one.
void OfflineStore::_complete(SqliteDatabase& db, qint64 queueId)
{
    db.run(
        "UPDATE offline_sync_queue SET status = ?, completed_utc = ?, last_error = NULL WHERE queue_id = ?",
        toWord(QueuedStatus::completed), _now(), queueId);
}

// When a creation queued as "tmp-1" is answered with "42", the uncompleted changes of that meeting
// and session that name "tmp-1" now name "42", the creation's own row included. client_entity_id
// keeps "tmp-1". An empty new id or an equal one changes nothing.
void OfflineStore::_swapEntityId(SqliteDatabase& db, const QString& meetingId, const QString& sessionKey,
                                 const QString& oldId, const QString& newId)
{
    if (oldId.isEmpty() || newId.isEmpty() || oldId == newId)
        return;
    db.run("UPDATE offline_sync_queue SET entity_id = ? WHERE meeting_id = ? AND session_key = ? "
           "AND entity_id = ? AND status <> ?",
           newId, meetingId, sessionKey, oldId, toWord(QueuedStatus::completed));
}

// For an answer that brings no new id; completeCreation handles one that does.
QCoro::Task<> OfflineStore::markCompleted(qint64 queueId)
{
    const auto db = co_await _open();
    const AnswerRecord record(*db, _writeAhead);
    _complete(*db, queueId);
}

QCoro::Task<> OfflineStore::replaceEntityId(QString meetingId, QString sessionKey, QString oldId,
                                            QString newId)
{
    const auto db = co_await _open();
    _swapEntityId(*db, meetingId, sessionKey, oldId, newId);
}

QCoro::Task<> OfflineStore::completeCreation(qint64 queueId, QString meetingId, QString sessionKey,
                                             QString oldId, QString newId)
{
    const auto db = co_await _open();
    // One commit: the creation is never completed with its later changes still naming the old id, and
    // the pass waits for the disk once per answer rather than twice.
    const AnswerRecord record(*db, _writeAhead);
    // Begun after the record and so ended before it: SQLite does not let synchronous change inside
    // a transaction, and the commit has to happen while the relaxed mode holds.
    SqliteTransaction transaction(*db);
    // The swap comes first because it passes over completed rows. The other way round the creation
    // would keep its device id, and acceptedWithoutServerId would list it.
    _swapEntityId(*db, meetingId, sessionKey, oldId, newId);
    _complete(*db, queueId);
    transaction.commit();
}

// Finds completed creations whose entity_id still equals the device id, which means that no server
// id took its place. Rows already reaped are gone from the answer, so it reaches back just as far
// as completed rows are kept.
QCoro::Task<QStringList> OfflineStore::acceptedWithoutServerId(QList<OfflineChangeType> creationTypes)
{
    const auto db = co_await _open();
    QStringList ids;
    // A creation answered with an id has that id in place of its device id (swapped before completion).
    for (OfflineChangeType type : creationTypes) {
        // Empty device ids are excluded because two empty ids would count as equal.
        SqliteQuery q =
            db->query("SELECT client_entity_id FROM offline_sync_queue WHERE status = ? AND "
                      "change_type = ? AND client_entity_id <> '' AND entity_id = client_entity_id",
                      toWord(QueuedStatus::completed), toWord(type));
        while (q.next())
            ids.append(q.text(0));
    }
    co_return ids;
}

// Age counts from completion, not from queueing. Pending, failed and conflicting rows stay however
// old they are.
QCoro::Task<> OfflineStore::reapCompleted()
{
    const auto db = co_await _open();
    db->run(
        "DELETE FROM offline_sync_queue WHERE status = ? AND completed_utc IS NOT NULL AND completed_utc < ?",
        toWord(QueuedStatus::completed), _cutoff(kCompletedChangeKeep));
}

// ---- Votes ----

QCoro::Task<> OfflineStore::upsertVote(QString answersJson, QString choice, QString note,
                                       QString resolutionId, QString userId)
{
    const auto db = co_await _open();
    std::optional<QString> answersCipher;
    // NULL, not sealed empty text, marks a vote without answers; _openVote then has nothing to
    // decrypt for them.
    if (!answersJson.isEmpty())
        answersCipher = co_await _cipher->encrypt(answersJson);
    const QString sealedChoice = co_await _cipher->encrypt(choice);
    const QString sealedNote = co_await _cipher->encrypt(note);
    // Replacing deletes the old row, so the vote starts again as pending with 0 attempts, no error
    // and a new rowid, which puts it last in pendingVotes.
    db->run("INSERT OR REPLACE INTO offline_resolution_votes (resolution_id, user_id, choice, note, "
            "answers_cipher, queued_utc, attempts, last_error, status) VALUES (?, ?, ?, ?, ?, ?, 0, NULL, ?)",
            resolutionId, userId, sealedChoice, sealedNote, answersCipher, _now(),
            toWord(OfflineVoteStatus::pending));
}

// A vote as read: the clear columns are already in vote, while the sealed ones wait beside it for
// _openVote.
struct OfflineStore::VoteRow {
    OfflineVote vote;
    QString sealedChoice;
    QString sealedNote;
    std::optional<QString> sealedAnswers;
};

// Column positions have to match the selects in pendingVotes and pendingVoteFor. choice and note
// stay empty here, so a row must pass through _openVote before anyone uses it.
QList<OfflineStore::VoteRow> OfflineStore::_voteRows(SqliteQuery query) const
{
    QList<VoteRow> rows;
    while (query.next()) {
        rows.append({.vote = {.resolutionId = query.text(0),
                              .userId = query.text(1),
                              .choice = QString(),
                              .note = QString(),
                              .answersJson = std::nullopt,
                              .queuedUtc = _date(query.optionalText(5)).value_or(_clock.now()),
                              .status = voteStatusFromWord(query.text(6))},
                     .sealedChoice = query.text(2),
                     .sealedNote = query.optionalText(3).value_or(QString()),
                     .sealedAnswers = query.optionalText(4)});
    }
    return rows;
}

// Each sealed part has to open, the answers too when withAnswers is false. A vote with damaged
// answers is therefore found out by pendingVoteFor and not just when it is about to be sent.
QCoro::Task<std::optional<OfflineVote>> OfflineStore::_openVote(VoteRow row, bool withAnswers)
{
    const std::optional<QString> choice = co_await _cipher->decrypt(row.sealedChoice);
    const std::optional<QString> note = co_await _cipher->decrypt(row.sealedNote);
    std::optional<QString> answers;
    if (row.sealedAnswers)
        answers = co_await _cipher->decrypt(*row.sealedAnswers);
    if (!choice || !note || (row.sealedAnswers && !answers)) {
        // Like a queued change that no longer opens: it can never be sent, so it stops being pending.
        diag(QStringLiteral("offline"), QStringLiteral("vote.unreadable"),
             QStringLiteral("resolutionId=%1").arg(row.vote.resolutionId));
        // This updates the table the rows came from, which works during the callers' loops because
        // _voteRows has already ended the query.
        co_await markVoteFailed(row.vote.resolutionId, row.vote.userId,
                                QString::fromLatin1(kUnreadableVoteError));
        co_return std::nullopt;
    }
    OfflineVote vote = std::move(row.vote);
    vote.choice = *choice;
    vote.note = *note;
    if (withAnswers)
        vote.answersJson = answers;
    co_return vote;
}

QCoro::Task<QList<OfflineVote>> OfflineStore::pendingVotes()
{
    const auto db = co_await _open();
    // Without a key no row can open; that is the key store's failure, not the rows'.
    co_await _cipher->ensureKey();
    // rowid order is the order in which the votes were last queued.
    const QList<VoteRow> rows =
        _voteRows(db->query("SELECT resolution_id, user_id, choice, note, answers_cipher, queued_utc, status "
                            "FROM offline_resolution_votes WHERE status = ? ORDER BY rowid",
                            toWord(OfflineVoteStatus::pending)));
    QList<OfflineVote> votes;
    for (const VoteRow& row : rows) {
        if (std::optional<OfflineVote> vote = co_await _openVote(row, true))
            votes.append(std::move(*vote));
    }
    co_return votes;
}

// Nothing covers several cases: no vote, one already synced or failed, and one that did not open
// just now and was marked failed on the way. A vote that is returned comes without its answers.
QCoro::Task<std::optional<OfflineVote>> OfflineStore::pendingVoteFor(QString resolutionId, QString userId)
{
    const auto db = co_await _open();
    co_await _cipher->ensureKey();
    const QList<VoteRow> rows = _voteRows(
        db->query("SELECT resolution_id, user_id, choice, note, answers_cipher, queued_utc, status "
                  "FROM offline_resolution_votes WHERE resolution_id = ? AND user_id = ? AND status = ?",
                  resolutionId, userId, toWord(OfflineVoteStatus::pending)));
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return co_await _openVote(rows.first(), false);
}

// The row is kept as synced, so pendingVotes passes over it, until reapOldVotes or purgeExpired
// removes it.
QCoro::Task<> OfflineStore::markVoteSynced(QString resolutionId, QString userId)
{
    const auto db = co_await _open();
    db->run("UPDATE offline_resolution_votes SET status = ?, last_error = NULL WHERE resolution_id = ? "
            "AND user_id = ?",
            toWord(OfflineVoteStatus::synced), resolutionId, userId);
}

// The vote leaves pendingVotes with this status; a new upsertVote for the same pair makes it
// pending again.
QCoro::Task<> OfflineStore::markVoteFailed(QString resolutionId, QString userId, QString error)
{
    const auto db = co_await _open();
    db->run("UPDATE offline_resolution_votes SET attempts = attempts + 1, last_error = ?, status = ? "
            "WHERE resolution_id = ? AND user_id = ?",
            error, toWord(OfflineVoteStatus::failedPermanent), resolutionId, userId);
}

// The table has no column for the moment of syncing, so age counts from queueing. Failed votes
// stay.
QCoro::Task<> OfflineStore::reapOldVotes()
{
    const auto db = co_await _open();
    db->run("DELETE FROM offline_resolution_votes WHERE status = ? AND queued_utc < ?",
            toWord(OfflineVoteStatus::synced), _cutoff(kSyncedVoteKeep));
}

// ---- Snapshots, status rows and counts ----

QCoro::Task<> OfflineStore::putBaseline(QString meetingId, QString kind, QString json)
{
    const auto db = co_await _open();
    const QString sealed = co_await _cipher->encrypt(json);
    // Replacing renews updated_utc, so purgeExpired measures a snapshot's age from its last write.
    db->run("INSERT OR REPLACE INTO offline_baseline_cache (meeting_id, session_key, kind, payload_cipher, "
            "updated_utc) VALUES (?, ?, ?, ?, ?)",
            meetingId, kDefaultSession, kind, sealed, _now());
}

QCoro::Task<std::optional<QString>> OfflineStore::getBaseline(QString meetingId, QString kind)
{
    const auto db = co_await _open();
    // Declared outside the block so that the query ends before decryption suspends.
    std::optional<QString> sealed;
    {
        SqliteQuery q = db->query("SELECT payload_cipher FROM offline_baseline_cache WHERE meeting_id = ? "
                                  "AND session_key = ? AND kind = ?",
                                  meetingId, kDefaultSession, kind);
        if (q.next())
            sealed = q.text(0);
    }
    if (!sealed)
        co_return std::nullopt;
    // A snapshot that does not decrypt reads like a missing one and is left in place until it is
    // replaced or purged.
    co_return co_await _cipher->decrypt(*sealed);
}

// Writes the whole row anew: without syncUtc the former last_sync_utc becomes NULL, and last_error
// is cleared in any case.
QCoro::Task<> OfflineStore::upsertStatus(bool isOnline, QDateTime attemptUtc,
                                         std::optional<QDateTime> syncUtc, QString meetingId,
                                         std::optional<QString> sessionKey)
{
    const auto db = co_await _open();
    db->run("INSERT OR REPLACE INTO offline_sync_status (meeting_id, session_key, is_online, last_sync_utc, "
            "last_attempt_utc, last_error) VALUES (?, ?, ?, ?, ?, NULL)",
            meetingId, normSession(sessionKey), isOnline, _isoOrNull(syncUtc), _iso(attemptUtc));
}

// A conflict counts as failed, and changes and votes are added up: 2 pending changes, 1 pending
// vote and 1 conflict give pending 3 and failed 1. Completed changes and synced votes count in
// neither.
QCoro::Task<OfflineCounts> OfflineStore::counts()
{
    const auto db = co_await _open();
    const qint64 pendingChanges =
        db->scalar("SELECT COUNT(*) FROM offline_sync_queue WHERE status = ?", toWord(QueuedStatus::pending));
    const qint64 failedChanges = db->scalar("SELECT COUNT(*) FROM offline_sync_queue WHERE status IN (?, ?)",
                                            toWord(QueuedStatus::failed), toWord(QueuedStatus::conflict));
    const qint64 pendingVotes = db->scalar("SELECT COUNT(*) FROM offline_resolution_votes WHERE status = ?",
                                           toWord(OfflineVoteStatus::pending));
    const qint64 failedVotes = db->scalar("SELECT COUNT(*) FROM offline_resolution_votes WHERE status = ?",
                                          toWord(OfflineVoteStatus::failedPermanent));
    co_return OfflineCounts{.failed = int(failedChanges + failedVotes),
                            .pending = int(pendingChanges + pendingVotes)};
}

// Removes what is older than maxAge and returns the number of document rows deleted, not of other
// rows. Changes and votes that are unsent or failed stay at any age. Documents go before meetings,
// because the documents left decide which meetings remain.
QCoro::Task<int> OfflineStore::purgeExpired(std::chrono::milliseconds maxAge)
{
    const auto db = co_await _open();
    const QString cutoff = _cutoff(maxAge);
    const QString files = _filesFolder;

    // The files go while their rows can still be listed; once those are deleted, nothing names the
    // paths any more.
    QStringList expiredFiles;
    {
        SqliteQuery q =
            db->query("SELECT relative_path FROM offline_documents WHERE downloaded_utc < ?", cutoff);
        while (q.next())
            expiredFiles << q.text(0);
    }
    for (const QString& relative : expiredFiles)
        QFile::remove(files + QLatin1Char('/') + relative);
    const int deleted = db->run("DELETE FROM offline_documents WHERE downloaded_utc < ?", cutoff);

    // Read into a list so that the deletes in the loop below do not run under an open query on the
    // same table.
    QList<std::pair<QString, QString>> meetings;
    {
        SqliteQuery q = db->query("SELECT meeting_id, session_key FROM offline_meetings");
        while (q.next())
            meetings.append({q.text(0), q.text(1)});
    }
    for (const auto& [meetingId, sessionKey] : meetings) {
        // A meeting stays while one of its documents is left, so with two documents of which one
        // expired it is kept. Without any it goes, whatever its own download time.
        if (_docCount(*db, meetingId, sessionKey) > 0)
            continue;
        db->run("DELETE FROM offline_meetings WHERE meeting_id = ? AND session_key = ?", meetingId,
                sessionKey);
        try {
            _removeFolder(files + QLatin1Char('/') + _sessionRelativeFolder(meetingId, sessionKey));
        } catch (const std::invalid_argument&) {
            // An id that cannot name a folder never had one.
        }
    }

    db->run("DELETE FROM offline_baseline_cache WHERE updated_utc < ?", cutoff);
    // The same rules as in reapCompleted and reapOldVotes, with the caller's age in place of the
    // fixed ones.
    db->run(
        "DELETE FROM offline_sync_queue WHERE status = ? AND completed_utc IS NOT NULL AND completed_utc < ?",
        toWord(QueuedStatus::completed), cutoff);
    db->run("DELETE FROM offline_resolution_votes WHERE status = ? AND queued_utc < ?",
            toWord(OfflineVoteStatus::synced), cutoff);
    co_return deleted;
}

} // namespace quorvel
