#pragma once

// Shared by the offline store tests: a store over real files in a temporary folder and the real OS
// keyring (a service name of its own per test, so runs never share a key), and a plain SQLite handle
// to look at the file the store wrote.

#include "core/offline/local_database_factory.h"
#include "core/offline/offline_crypto.h"
#include "core/offline/offline_store.h"
#include "core/storage/secure_store.h"
#include "core/util/clock.h"
#include "fake_secure_store.h"
#include "keychain_secure_storage.h"
#include "task_wait.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <sqlite3.h>

namespace quorvel::testing {

inline QString uniqueKeyringService()
{
    return QStringLiteral("quorvel-offline-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

inline std::shared_ptr<SecureStore> keyringStore(const QString& service)
{
    return std::make_shared<SecureStore>(std::make_shared<KeychainSecureStorage>(service));
}

// The in-memory key store, with reads and writes refused separately (a locked keyring refuses both).
class KeyStoreWithFailures : public FakeSecureStorage {
public:
    bool readFails = false;
    bool writeFails = false;
    int writes = 0;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (readFails)
            throw SecureStorageException("The keyring is locked");
        co_return co_await FakeSecureStorage::read(key);
    }

    QCoro::Task<> write(QString key, QString value) override
    {
        if (writeFails)
            throw SecureStorageException("The keyring refused the write");
        ++writes;
        co_await FakeSecureStorage::write(key, value);
    }
};

inline void useSqliteFactory()
{
    if (!LocalDatabaseFactory::defaultFactory())
        LocalDatabaseFactory::setDefault(std::make_shared<SqliteDatabaseFactory>());
}

// What every store test starts from: an empty temporary store folder, a manual clock and a key of
// its own in the OS keyring.
struct OfflineStoreFixture {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ManualClock> clock;
    QString service;
    std::shared_ptr<OfflineCrypto> crypto;

    void setUp(const QDateTime& start)
    {
        useSqliteFactory();
        dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid())
            qFatal("no temporary folder");
        clock = std::make_unique<ManualClock>(start);
        service = uniqueKeyringService();
        crypto = std::make_shared<OfflineCrypto>(keyringStore(service));
    }

    void tearDown() { waitTask(keyringStore(service)->remove(secure_keys::kOfflineStoreKey)); }

    std::unique_ptr<OfflineStore> newStore() const
    {
        return std::make_unique<OfflineStore>(crypto, dir->path(), clock.get());
    }

    // The folder of the scope used before any configure.
    QString defaultScope() const { return dir->path() + QStringLiteral("/offline/default"); }
    QString dbPath() const { return defaultScope() + QStringLiteral("/offline.db"); }
};

// A plain connection to a database file, beside the store's own.
class RawDb {
public:
    explicit RawDb(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
        sqlite3_busy_timeout(_db, 5000);
    }
    ~RawDb() { sqlite3_close(_db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // Every row of a query, columns joined by "|", NULL shown as "<null>".
    QStringList rows(const QString& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            qFatal("bad sql %s: %s", qPrintable(sql), sqlite3_errmsg(_db));
        QStringList out;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList columns;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                if (sqlite3_column_type(stmt, i) == SQLITE_NULL)
                    columns << QStringLiteral("<null>");
                else
                    columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
            }
            out << columns.join(QLatin1Char('|'));
        }
        sqlite3_finalize(stmt);
        return out;
    }

    QString value(const QString& sql)
    {
        const QStringList r = rows(sql);
        return r.isEmpty() ? QString() : r.first();
    }

    void exec(const QString& sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK)
            qFatal("exec failed %s: %s", qPrintable(sql), message);
    }

private:
    sqlite3* _db = nullptr;
};

} // namespace quorvel::testing
