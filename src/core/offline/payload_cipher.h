#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

namespace quorvel {

// Seals what the offline store keeps from the user's meetings. A sealed blob is nonce (12 bytes),
// cipher text and authentication tag (16 bytes); the text form is that blob in standard Base64.
class PayloadCipher {
public:
    virtual ~PayloadCipher() = default;

    // Errors (key unavailable or unusable) reach the caller.
    virtual QCoro::Task<QString> encrypt(QString text) = 0;
    // Nothing for any failure: bad Base64, short or altered blob, wrong key, invalid UTF-8, no key.
    virtual QCoro::Task<std::optional<QString>> decrypt(QString sealed) = 0;
    virtual QCoro::Task<QByteArray> encryptBytes(QByteArray bytes) = 0;
    virtual QCoro::Task<std::optional<QByteArray>> decryptBytes(QByteArray sealed) = 0;
    // The same with `associatedData` bound into the tag: the blob opens only with the same data, so a
    // blob moved to where other data is expected does not open.
    virtual QCoro::Task<QByteArray> encryptBytesBound(QByteArray bytes, QByteArray associatedData) = 0;
    virtual QCoro::Task<std::optional<QByteArray>> decryptBytesBound(QByteArray sealed,
                                                                     QByteArray associatedData) = 0;

    // Completes once a usable key is loaded (made when truly absent); throws when the key store cannot
    // be read or the stored key is unusable. Lets a caller tell "this blob does not open" from "no
    // blob can open right now".
    virtual QCoro::Task<> ensureKey() = 0;
};

} // namespace quorvel
