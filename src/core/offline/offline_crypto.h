#pragma once

#include "core/offline/async_lock.h"
#include "core/offline/payload_cipher.h"

#include <memory>

namespace quorvel {

class SecureStore;

// AES-256-GCM with one device key kept in the OS secure store. The key is made on first use when
// the store holds none; a store that cannot be read is an error, never a reason to make a new key.
class OfflineCrypto : public PayloadCipher {
public:
    static constexpr int kKeyLength = 32;
    static constexpr int kNonceLength = 12;
    static constexpr int kTagLength = 16;

    explicit OfflineCrypto(std::shared_ptr<SecureStore> secureStore);

    QCoro::Task<QString> encrypt(QString text) override;
    QCoro::Task<std::optional<QString>> decrypt(QString sealed) override;
    QCoro::Task<QByteArray> encryptBytes(QByteArray bytes) override;
    QCoro::Task<std::optional<QByteArray>> decryptBytes(QByteArray sealed) override;
    QCoro::Task<QByteArray> encryptBytesBound(QByteArray bytes, QByteArray associatedData) override;
    QCoro::Task<std::optional<QByteArray>> decryptBytesBound(QByteArray sealed,
                                                             QByteArray associatedData) override;
    QCoro::Task<> ensureKey() override;

    // The bare primitives over a given key; `open` gives nothing for a blob that does not verify, also
    // with associated data other than the one it was sealed with (none and empty are the same).
    static QByteArray seal(const QByteArray& key, const QByteArray& plain,
                           const QByteArray& associatedData = {});
    static std::optional<QByteArray> open(const QByteArray& key, const QByteArray& sealed,
                                          const QByteArray& associatedData = {});

private:
    QCoro::Task<QByteArray> _key();
    QCoro::Task<QByteArray> _usableKey();

    std::shared_ptr<SecureStore> _secureStore;
    // Operations that start before the first load has finished wait for it, so one key is made.
    AsyncLock _keyLock;
    std::optional<QByteArray> _cachedKey;
};

} // namespace quorvel
