#pragma once

#include "core/platform/secure_storage.h"
#include "core/storage/secure_store_keys.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// The signed-in user's identity as stored; each part may be absent.
struct StoredUser {
    std::optional<QString> userId;
    std::optional<QString> userName;
    std::optional<QString> fullName;
    std::optional<QString> email;
};

// The paired room display as stored; each part may be absent.
struct StoredRoomInfo {
    std::optional<QString> roomProfileId;
    std::optional<QString> roomName;
    std::optional<QString> companyName;
    std::optional<QString> companyLogoUrl;
};

struct BiometricCredentials {
    QString password;
    QString userName;
};

// Named operations over the OS secure store, one key per value (keys in secure_store_keys.h).
// Every operation is asynchronous. A store failure (SecureStorageException) reaches the caller
// unchanged; an absent key is an empty optional, never an exception. Sequences of writes are not
// atomic: a failed write leaves the keys written before it in place.
//
// Each request reads several keys and every keyring call is a round trip to the OS service, so the
// store keeps what it has read or written in the process's memory and asks the keyring at most once
// per key: writes go through to the keyring first, a delete forgets the key, a failed read or write
// leaves nothing behind, and sign-out (clearSession) forgets everything. Only this process sees the
// copy; it is never written anywhere.
class SecureStore {
public:
    // A null storage (the plug-in is unavailable) makes every operation throw SecureStorageException.
    explicit SecureStore(std::shared_ptr<SecureStorage> storage);
    // The storage asked for by the first operation that needs the keyring.
    struct OnFirstUse {
        std::function<std::shared_ptr<SecureStorage>()> open;
    };
    explicit SecureStore(OnFirstUse storage);

    // The store over the plug-in the host registered. The plug-in (and the keyring's libraries with it)
    // is loaded by the first keyring call, which waits until start-up has drawn its first frame.
    static std::shared_ptr<SecureStore> fromPlatform();

    // Direct access by key, for owners of keys outside the named operations (offline store key,
    // proxy password).
    // Reads given a stop token end (SecureStorageException) once it is requested.
    QCoro::Task<std::optional<QString>> read(QString key, std::stop_token stop = {});
    QCoro::Task<> write(QString key, QString value);
    QCoro::Task<> remove(QString key);

    QCoro::Task<std::optional<QString>> readToken(std::stop_token stop = {});
    QCoro::Task<> writeToken(QString token);

    QCoro::Task<StoredUser> readUser(std::stop_token stop = {});
    QCoro::Task<> writeUser(QString userId, QString userName, QString fullName, QString email);
    // Deletes the token, the user, the guest scope and the room scope; keeps the biometric pair and
    // the fingerprint in the keyring. Forgets every copy in memory, even when a delete fails.
    QCoro::Task<> clearSession();
    // Forgets every copy in memory; the keyring keeps its values. For a wipe of the device.
    void forgetCopies();
    // Grows with every write, delete and forgetting through this store: while it stands still, every
    // read answers what it answered before (what callers derive from read values may be kept as long).
    quint64 changeCount() const { return _changes; }

    QCoro::Task<> writeGuestSession(QString meetingId);
    QCoro::Task<std::optional<QString>> readGuestMeetingId(std::stop_token stop = {});
    QCoro::Task<> clearGuestScope();

    QCoro::Task<> writeRoomSession(QString companyLogoUrl, QString companyName, QString roomName,
                                   QString roomProfileId);
    QCoro::Task<std::optional<QString>> readRoomProfileId(std::stop_token stop = {});
    QCoro::Task<StoredRoomInfo> readRoomInfo(std::stop_token stop = {});
    QCoro::Task<> clearRoomScope();

    QCoro::Task<> writeBiometricCredentials(QString userName, QString password);
    // Both parts present and not empty, else nothing.
    QCoro::Task<std::optional<BiometricCredentials>> readBiometricCredentials();
    QCoro::Task<> clearBiometricCredentials();

    QCoro::Task<std::optional<QString>> readFingerprint();
    QCoro::Task<> writeFingerprint(QString value);

private:
    QCoro::Task<SecureStorage*> _storage();
    QCoro::Task<QList<std::optional<QString>>> _readInOrder(QList<QLatin1String> keys, std::stop_token stop);
    void _forget(const QString& key);

    std::shared_ptr<SecureStorage> _backend;
    // Set until the storage is asked for.
    std::function<std::shared_ptr<SecureStorage>()> _open;
    // What the keyring holds, as far as this process has seen it; an empty optional: known absent.
    QHash<QString, std::optional<QString>> _copy;
    // Bumped by every change and forgetting, so that a read answered meanwhile does not put back a
    // value older than the change.
    quint64 _changes = 0;
};

} // namespace quorvel
