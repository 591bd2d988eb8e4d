#pragma once

#include "core/platform/secure_storage.h"
#include "core/storage/secure_store.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <memory>

namespace quorvel::testing {

// An in-memory OS credential store for tests of the parts that use SecureStore. Failures can be
// injected per key or for every key; every call is logged ("read:key", "write:key", "remove:key").
class FakeSecureStorage : public SecureStorage {
public:
    QHash<QString, QString> values;
    QSet<QString> failingKeys; // operations on these keys throw
    bool failEverything = false;
    QStringList calls;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        _call(QStringLiteral("read:"), key);
        const auto it = values.constFind(key);
        if (it == values.constEnd())
            co_return std::nullopt;
        co_return *it;
    }

    QCoro::Task<> write(QString key, QString value) override
    {
        _call(QStringLiteral("write:"), key);
        values.insert(key, value);
        co_return;
    }

    QCoro::Task<> remove(QString key) override
    {
        _call(QStringLiteral("remove:"), key);
        values.remove(key);
        co_return;
    }

private:
    void _call(const QString& op, const QString& key)
    {
        calls << op + key;
        if (failEverything || failingKeys.contains(key))
            throw SecureStorageException("The credential store refused access to " + key.toStdString());
    }
};

// Passes every call to another credential store (the real keyring, usually) and counts the reads and
// writes that reach it; deletes can be refused, as a locked keyring would.
class CountingSecureStorage : public SecureStorage {
public:
    explicit CountingSecureStorage(std::shared_ptr<SecureStorage> inner) : _inner(std::move(inner)) {}

    int reads = 0;
    int writes = 0;
    bool refuseRemoves = false;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++reads;
        co_return co_await _inner->read(key);
    }

    QCoro::Task<> write(QString key, QString value) override
    {
        ++writes;
        co_await _inner->write(key, value);
    }

    QCoro::Task<> remove(QString key) override
    {
        if (refuseRemoves)
            throw SecureStorageException("The credential store is locked");
        co_await _inner->remove(key);
    }

private:
    std::shared_ptr<SecureStorage> _inner;
};

// A SecureStore over a fresh fake, with the fake to inspect or prime.
struct FakeSecureStore {
    std::shared_ptr<FakeSecureStorage> storage = std::make_shared<FakeSecureStorage>();
    std::shared_ptr<SecureStore> store = std::make_shared<SecureStore>(storage);
};

} // namespace quorvel::testing
