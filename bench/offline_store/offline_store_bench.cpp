// The offline store against a bare loop of the same SQLite statements and OpenSSL calls, in one run:
// enqueue 10,000 changes with 2 kB bodies, drain them (select the window, mark each completed), and
// save 200 sealed 1 MB documents. Prints operations per second, the store's time over the bare loop's
// (goal: at most 1.5) and the process's peak memory. A person runs it; no test depends on it.

#include "core/offline/local_database_factory.h"
#include "core/offline/offline_crypto.h"
#include "core/offline/offline_store.h"
#include "core/platform/secure_storage.h"
#include "core/storage/secure_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace quorvel;

namespace {

// Runs three phases in a fixed order, each first through Bare and then through OfflineStore, and
// compares the two wall-clock times. The sides share no state: each has its own temporary folder,
// database and key, while the row count and bodies come from the same constants and from bodyOf.
// The drain works on the rows the enqueue phase left behind, so the phases cannot be reordered;
// the document phase stands alone. The store's calls are coroutines, awaited one at a time, with
// main blocking on the outermost one, so neither side has two operations in flight.
constexpr int kChanges = 10000;
constexpr int kBodyBytes = 2048;
constexpr int kDocuments = 200;
constexpr int kDocumentBytes = 1024 * 1024;

// The key lives in memory here: the keyring is read once per run and is not what is measured.
class MemoryStorage : public SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // An absent key gives nullopt, which stays distinct from a stored empty string.
        const auto it = _values.constFind(key);
        if (it == _values.constEnd())
            co_return std::nullopt;
        co_return *it;
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        _values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        _values.remove(key);
        co_return;
    }

private:
    QHash<QString, QString> _values;
};

QString bodyOf(int i)
{
    // The filler takes up whatever the prefix and the two closing characters leave, so the body
    // length does not change with the digits of i. For i = 7 the prefix is 38 characters, the
    // filler 2048 - 38 - 2 = 2008, and the total 2048. All of it is ASCII, so the UTF-8 form has
    // as many bytes as the string has characters.
    QString body = QStringLiteral("{\"pageNumber\":%1,\"annotationDataJson\":\"").arg(i);
    body += QString(kBodyBytes - body.size() - 2, QLatin1Char('x'));
    body += QStringLiteral("\"}");
    return body;
}

// ---- The bare loop: the same statements and cipher calls, nothing around them ----

struct Bare {
    // Owned: opened in the constructor, closed in the destructor. sqlite3_close refuses while
    // statements are open, so each method finalizes the ones it prepared before it returns.
    sqlite3* db = nullptr;
    // AES-256 takes exactly 32 key bytes; OpenSSL reads that many from the pointer without knowing
    // the array's length.
    QByteArray key = QByteArray(32, '\x5a');

    // The path must name a new file in an existing folder: SQLite creates the file but not the
    // folder, and the plain CREATE TABLE statements fail on tables that already exist.
    explicit Bare(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
        // AUTOINCREMENT makes queue_id grow with each insert, so ordering by it gives the order of
        // enqueueing. The index leads with status, the column the drain filters on, and then has
        // queue_id.
        sqlite3_exec(
            db,
            "CREATE TABLE offline_sync_queue (queue_id INTEGER PRIMARY KEY AUTOINCREMENT, meeting_id TEXT "
            "NOT NULL, session_key TEXT NOT NULL, change_type TEXT NOT NULL, entity_id TEXT NOT NULL, "
            "client_entity_id TEXT NOT NULL, payload_cipher TEXT NOT NULL, status TEXT NOT NULL, attempts "
            "INTEGER NOT NULL DEFAULT 0, created_utc TEXT NOT NULL, last_attempt_utc TEXT, completed_utc "
            "TEXT, last_error TEXT);"
            "CREATE INDEX ix_queue_drain ON offline_sync_queue (status, queue_id);"
            "CREATE TABLE offline_documents (meeting_id TEXT NOT NULL, session_key TEXT NOT NULL, "
            "document_archive_id TEXT NOT NULL, file_name TEXT NOT NULL DEFAULT '', relative_path TEXT NOT "
            "NULL, byte_size INTEGER NOT NULL DEFAULT 0, downloaded_utc TEXT NOT NULL, PRIMARY KEY "
            "(meeting_id, session_key, document_archive_id));",
            nullptr, nullptr, nullptr);
    }
    ~Bare() { sqlite3_close(db); }

    QByteArray seal(const QByteArray& plain) const
    {
        // Layout: 12-byte nonce, ciphertext, 16-byte tag. GCM does not pad, so the ciphertext is
        // as long as the plain text: a 2048-byte body becomes 2076 bytes.
        QByteArray out(12 + plain.size() + 16, Qt::Uninitialized);
        auto* o = reinterpret_cast<unsigned char*>(out.data());
        // A fresh nonce for each call; GCM loses its protection if one is used twice under the
        // same key. It is written straight into the output, where open finds it again.
        RAND_bytes(o, 12);
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int n = 0;
        int tail = 0;
        EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()), o);
        EVP_EncryptUpdate(ctx, o + 12, &n, reinterpret_cast<const unsigned char*>(plain.constData()),
                          int(plain.size()));
        EVP_EncryptFinal_ex(ctx, o + 12 + n, &tail);
        // The tag exists only after EncryptFinal, so this call has to come after it.
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, o + 12 + plain.size());
        EVP_CIPHER_CTX_free(ctx);
        return out;
    }

    QByteArray open(const QByteArray& sealed) const
    {
        // Reverses seal's layout: 28 is the nonce plus the tag, so the input must be at least that
        // long.
        QByteArray plain(sealed.size() - 28, Qt::Uninitialized);
        // A copy, because the control call below takes a non-const pointer. The tag has to be set
        // before DecryptFinal, which compares it with the one computed from the data.
        QByteArray tag = sealed.right(16);
        const auto* s = reinterpret_cast<const unsigned char*>(sealed.constData());
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int n = 0;
        int tail = 0;
        EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()), s);
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &n, s + 12, int(plain.size()));
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data());
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + n, &tail);
        EVP_CIPHER_CTX_free(ctx);
        return plain;
    }

    static void text(sqlite3_stmt* s, int i, const QByteArray& utf8)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. Callers pass temporaries
        // such as now(), which are gone by the time the statement is stepped. The index i counts
        // from 1.
        sqlite3_bind_text(s, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }

    static QByteArray now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8(); }

    void enqueue(int count)
    {
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(
            db,
            "INSERT INTO offline_sync_queue (meeting_id, session_key, change_type, entity_id, "
            "client_entity_id, payload_cipher, status, attempts, created_utc) VALUES (?, ?, ?, ?, ?, "
            "?, ?, 0, ?)",
            -1, &insert, nullptr);
        // No transaction is opened around the loop, so each insert commits by itself.
        for (int i = 0; i < count; ++i) {
            // The column is TEXT, so the sealed bytes go in as Base64: 2076 bytes become 2768
            // characters.
            const QByteArray sealed = seal(bodyOf(i).toUtf8()).toBase64();
            const QByteArray id = "c" + QByteArray::number(i);
            text(insert, 1, "meeting-1");
            text(insert, 2, "default");
            text(insert, 3, "annotationAdd");
            text(insert, 4, id);
            text(insert, 5, id);
            text(insert, 6, sealed);
            text(insert, 7, "pending");
            text(insert, 8, now());
            sqlite3_step(insert);
            // A statement must be reset before it can be bound again. Reset keeps the old
            // bindings, but each pass overwrites all eight.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
    }

    int drain()
    {
        sqlite3_stmt* select = nullptr;
        sqlite3_stmt* complete = nullptr;
        // IS rather than = matters for failed rows whose last_error is NULL: with = the condition
        // would become NULL and drop them, with IS they stay in the window.
        sqlite3_prepare_v2(
            db,
            "SELECT queue_id, meeting_id, session_key, change_type, entity_id, client_entity_id, "
            "payload_cipher, status, created_utc FROM offline_sync_queue WHERE status IN ('pending', "
            "'failed', 'conflict') AND queue_id > ? AND NOT (status = 'failed' AND last_error IS ?) "
            "ORDER BY queue_id LIMIT ?",
            -1, &select, nullptr);
        sqlite3_prepare_v2(
            db,
            "UPDATE offline_sync_queue SET status = ?, completed_utc = ?, last_error = NULL WHERE "
            "queue_id = ?",
            -1, &complete, nullptr);
        int drained = 0;
        for (;;) {
            // The lower bound stays at 0 because completed rows no longer match the status filter,
            // so the same query moves on by itself. With 10,000 rows and a limit of 1000, ten
            // windows are full and the eleventh is empty and ends the loop.
            sqlite3_bind_int64(select, 1, 0);
            text(select, 2, "unreadable");
            sqlite3_bind_int(select, 3, 1000);
            QList<qint64> ids;
            qint64 bodyBytes = 0;
            while (sqlite3_step(select) == SQLITE_ROW) {
                ids << sqlite3_column_int64(select, 0);
                // SQLite's text pointer is valid only until the next step or reset; the inner
                // QByteArray copies the bytes before decoding.
                const QByteArray sealed = QByteArray::fromBase64(
                    QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(select, 6)),
                               sqlite3_column_bytes(select, 6)));
                bodyBytes += QString::fromUtf8(open(sealed)).size();
            }
            // Ends the read before the updates begin and lets the parameters be bound again on the
            // next pass. The ids were collected first, so no update changes rows under an open
            // cursor.
            sqlite3_reset(select);
            // The length total also decides whether to go on: a window whose bodies all open to
            // nothing stops the drain as an empty one does. A full window here adds up to
            // 2,048,000.
            if (ids.isEmpty() || bodyBytes == 0)
                break;
            for (const qint64 id : ids) {
                text(complete, 1, "completed");
                text(complete, 2, now());
                sqlite3_bind_int64(complete, 3, id);
                sqlite3_step(complete);
                sqlite3_reset(complete);
                ++drained;
            }
        }
        sqlite3_finalize(select);
        sqlite3_finalize(complete);
        return drained;
    }

    void saveDocuments(const QString& folder, const QByteArray& pdf, int count)
    {
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(
            db,
            "INSERT OR REPLACE INTO offline_documents (meeting_id, session_key, document_archive_id, "
            "file_name, relative_path, byte_size, downloaded_utc) VALUES (?, ?, ?, ?, ?, ?, ?)",
            -1, &insert, nullptr);
        // Made once, since all documents go into the same folder; QFile does not create missing
        // folders.
        QDir().mkpath(folder + QStringLiteral("/m1/default"));
        for (int i = 0; i < count; ++i) {
            const QByteArray relative = "m1/default/d" + QByteArray::number(i) + ".bin";
            const QString path = folder + QLatin1Char('/') + QString::fromLatin1(relative);
            const QByteArray sealed = seal(pdf);
            // The document is written under a temporary name and renamed when complete, so the
            // final name never shows a half-written file. Both names are in one folder, which
            // keeps the rename within one file system.
            QFile tmp(path + QStringLiteral(".tmp"));
            tmp.open(QIODevice::WriteOnly | QIODevice::Truncate);
            tmp.write(sealed);
            // flush hands Qt's own buffer to the system; without it fsync could miss bytes still
            // held in the process.
            tmp.flush();
            ::fsync(tmp.handle());
            tmp.close();
            std::filesystem::rename((path + QStringLiteral(".tmp")).toStdString(), path.toStdString());
            // The row is written after the rename, so it does not name a file that is not yet in
            // place.
            text(insert, 1, "m1");
            text(insert, 2, "default");
            text(insert, 3, "d" + QByteArray::number(i));
            text(insert, 4, "Board — agenda pack.pdf");
            text(insert, 5, relative);
            // The plain size, 1,048,576; the file on disk is 28 bytes longer for the nonce and
            // tag.
            sqlite3_bind_int64(insert, 6, pdf.size());
            text(insert, 7, now());
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
    }
};

// ---- The store ----

QCoro::Task<> enqueueAll(OfflineStore& store, int count)
{
    // Building the body is inside the timed part here, as it is in Bare::enqueue, so it weighs on
    // both sides.
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("c%1").arg(i);
        co_await store.enqueueChange(OfflineChangeType::annotationAdd, id, id, QStringLiteral("meeting-1"),
                                     bodyOf(i));
    }
}

QCoro::Task<int> drainAll(OfflineStore& store)
{
    int drained = 0;
    for (;;) {
        // The loop ends only when a selection comes back empty, so it relies on markCompleted
        // taking a change out of later selections.
        const QList<QueuedChange> changes = co_await store._selectChanges();
        if (changes.isEmpty())
            break;
        for (const QueuedChange& change : changes) {
            co_await store.markCompleted(change.queueId);
            ++drained;
        }
    }
    co_return drained;
}

QCoro::Task<> saveAll(OfflineStore& store, QByteArray pdf, int count)
{
    for (int i = 0; i < count; ++i)
        co_await store.saveDocumentBytes(pdf, QStringLiteral("d%1").arg(i),
                                         QStringLiteral("Board — agenda pack.pdf"), QStringLiteral("m1"),
                                         std::nullopt);
}

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux this is in KiB. It is the high-water mark of the whole process, so it covers both
    // sides and all phases and cannot be split between them.
    return usage.ru_maxrss;
}

void report(const char* what, int operations, qint64 storeNs, qint64 bareNs)
{
    // Ratio is store time over bare time, so lower is better for the store. With 10,000 operations
    // in 3 s against 2 s it prints 3333 and 5000 ops/s and 1.50, with no mark. The comparison uses
    // the unrounded value: 1.504 also prints as 1.50, but marked as over.
    const double storeSeconds = double(storeNs) / 1e9;
    const double bareSeconds = double(bareNs) / 1e9;
    std::printf("%-34s %8.0f ops/s (bare loop %8.0f ops/s)   ratio %.2f %s\n", what,
                operations / storeSeconds, operations / bareSeconds, storeSeconds / bareSeconds,
                storeSeconds / bareSeconds <= 1.5 ? "" : "(over 1.5)");
    // Shows each phase's line at once even when the output goes to a pipe or file, where stdout is
    // buffered in blocks.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Set before the store is built, so the factory is in place whenever the store asks for it.
    LocalDatabaseFactory::setDefault(std::make_shared<SqliteDatabaseFactory>());
    // Declared before the store and Bare, so both folders outlive the databases inside them:
    // locals are destroyed in reverse order.
    QTemporaryDir storeDir;
    QTemporaryDir bareDir;
    auto crypto =
        std::make_shared<OfflineCrypto>(std::make_shared<SecureStore>(std::make_shared<MemoryStorage>()));
    OfflineStore store(crypto, storeDir.path());
    Bare bare(bareDir.path() + QStringLiteral("/offline.db"));
    // The store holds this same crypto object, so preparing the key here keeps that work out of
    // the first timed enqueue.
    QCoro::waitFor(crypto->ensureKey());
    QCoro::waitFor(store.counts()); // opens the database: not part of what is measured

    QElapsedTimer t;
    t.start();
    bare.enqueue(kChanges);
    const qint64 bareEnqueue = t.nsecsElapsed();
    // Restarting after the bare reading gives the store its own zero point; the printing in report
    // falls outside both timings.
    t.restart();
    QCoro::waitFor(enqueueAll(store, kChanges));
    const qint64 storeEnqueue = t.nsecsElapsed();
    report("enqueue (2 kB body)", kChanges, storeEnqueue, bareEnqueue);

    t.restart();
    const int bareDrained = bare.drain();
    const qint64 bareDrain = t.nsecsElapsed();
    t.restart();
    const int storeDrained = QCoro::waitFor(drainAll(store));
    const qint64 storeDrain = t.nsecsElapsed();
    // A mismatch is printed but does not stop the run. The rates below still divide kChanges by
    // the time taken, so they hold only when this line is absent.
    if (bareDrained != kChanges || storeDrained != kChanges)
        std::printf("drained %d (store) and %d (bare) of %d\n", storeDrained, bareDrained, kChanges);
    report("drain (select, open, complete)", kChanges, storeDrain, bareDrain);

    // One buffer serves both sides and all 200 saves; passing it by value to saveAll shares the
    // data instead of copying 1 MB.
    const QByteArray pdf(kDocumentBytes, '\x25');
    t.restart();
    bare.saveDocuments(bareDir.path() + QStringLiteral("/files"), pdf, kDocuments);
    const qint64 bareSave = t.nsecsElapsed();
    t.restart();
    QCoro::waitFor(saveAll(store, pdf, kDocuments));
    const qint64 storeSave = t.nsecsElapsed();
    report("save sealed 1 MB document", kDocuments, storeSave, bareSave);

    std::printf("peak memory: %ld KiB\n", peakKiB());
    return 0;
}
