/*
 * Puts a memory copy in front of the OS keyring and builds the named session, guest, room,
 * biometric and fingerprint operations on it. They all come down to read, write and remove, which
 * get the keyring from _storage() and keep _copy and _changes in step. A read is answered from
 * _copy when it can be; otherwise its answer is kept only if _changes stood still while the
 * keyring worked. Writes and deletes therefore bump the count both before and after their keyring
 * call.
 */
#include "core/storage/secure_store.h"

#include "core/platform/after_first_frame.h"
#include "core/platform/platform_registry.h"

#include <exception>

namespace quorvel {

namespace k = secure_keys;

namespace {
// An absent key and a stored empty string count the same here.
bool presentAndNotEmpty(const std::optional<QString>& value)
{
    return value.has_value() && !value->isEmpty();
}
} // namespace

// _open stays empty, so operations on a store built this way do not wait for the first frame.
SecureStore::SecureStore(std::shared_ptr<SecureStorage> storage) : _backend(std::move(storage))
{
}

SecureStore::SecureStore(OnFirstUse storage) : _open(std::move(storage.open))
{
}

std::shared_ptr<SecureStore> SecureStore::fromPlatform()
{
    return std::make_shared<SecureStore>(
        OnFirstUse{[] { return PlatformRegistry::instance().get<SecureStorage>(); }});
}

// The pointer is borrowed from _backend, which keeps the storage alive as long as this store.
QCoro::Task<SecureStorage*> SecureStore::_storage()
{
    // Checked again after the wait because several operations can be suspended here together. The
    // first to resume empties _open before calling it, so the opener runs once, even if it returns
    // null.
    if (_open) {
        co_await afterFirstFrame::reached();
        // Another operation may have opened it meanwhile.
        if (_open)
            _backend = std::exchange(_open, {})();
    }
    if (!_backend)
        throw SecureStorageException("The secure storage is not available");
    co_return _backend.get();
}

void SecureStore::_forget(const QString& key)
{
    // Counts even when no copy exists: a read still waiting for the keyring has none yet, and must
    // notice the change.
    ++_changes;
    _copy.remove(key);
}

void SecureStore::forgetCopies()
{
    // Without this, a read in flight would put its value back after the clearing.
    ++_changes;
    _copy.clear();
}

// The key is taken by value because the coroutine may resume after the caller's string is gone.
QCoro::Task<std::optional<QString>> SecureStore::read(QString key, std::stop_token stop)
{
    // A hit needs neither the keyring nor the stop token. A key known to be absent is a hit too,
    // and returns an empty optional.
    if (const auto it = _copy.constFind(key); it != _copy.constEnd())
        co_return std::optional<QString>(*it);
    SecureStorage* storage = co_await _storage();
    // Taken right before the keyring is asked. If it is 4 here and a write starts meanwhile, it
    // becomes 5, and the answer is returned but not kept.
    const quint64 changesBefore = _changes;
    // A failure passes on and leaves nothing behind: the next read asks the keyring again.
    // One co_await per statement: g++ 12 miscompiles co_await inside a conditional expression.
    std::optional<QString> value;
    if (stop.stop_possible())
        value = co_await storage->readUnlessStopped(key, stop);
    else
        value = co_await storage->read(key);
    if (_changes == changesBefore)
        _copy.insert(key, value);
    co_return value;
}

QCoro::Task<> SecureStore::write(QString key, QString value)
{
    SecureStorage* storage = co_await _storage();
    // Until the keyring has confirmed, neither the old nor the new value is known to be there.
    _forget(key);
    co_await storage->write(key, value);
    // A read begun during the keyring call noted the count after the first bump; this second one
    // keeps its possibly older answer out of _copy.
    _forget(key);
    _copy.insert(key, value);
}

QCoro::Task<> SecureStore::remove(QString key)
{
    SecureStorage* storage = co_await _storage();
    _forget(key);
    co_await storage->remove(key);
    // Also drops a copy that a read put in while the delete was running.
    _forget(key);
}

QCoro::Task<std::optional<QString>> SecureStore::readToken(std::stop_token stop)
{
    co_return co_await read(k::kAccessToken, stop);
}

QCoro::Task<> SecureStore::writeToken(QString token)
{
    co_await write(k::kAccessToken, token);
}

QCoro::Task<QList<std::optional<QString>>> SecureStore::_readInOrder(QList<QLatin1String> keys,
                                                                     std::stop_token stop)
{
    // Results stand at the index of their key, with an empty optional for an absent one; callers
    // pick them by position.
    QList<std::optional<QString>> values;
    for (const QLatin1String key : keys)
        values << co_await read(key, stop);
    co_return values;
}

QCoro::Task<StoredUser> SecureStore::readUser(std::stop_token stop)
{
    const QList<QLatin1String> keys{k::kUserId, k::kUserName, k::kFullName, k::kEmail};
    const auto v = co_await _readInOrder(keys, stop);
    co_return StoredUser{.userId = v[0], .userName = v[1], .fullName = v[2], .email = v[3]};
}

QCoro::Task<> SecureStore::writeUser(QString userId, QString userName, QString fullName, QString email)
{
    co_await write(k::kUserId, userId);
    co_await write(k::kUserName, userName);
    co_await write(k::kFullName, fullName);
    co_await write(k::kEmail, email);
}

QCoro::Task<> SecureStore::clearSession()
{
    // The failure is held so that the copies are forgotten before it reaches the caller.
    std::exception_ptr failure;
    try {
        for (const QLatin1String key :
             {k::kAccessToken, k::kUserId, k::kUserName, k::kFullName, k::kEmail, k::kGuestMeetingId})
            co_await remove(key);
        co_await clearRoomScope();
    } catch (...) {
        failure = std::current_exception();
    }
    // Nothing of the signed-out session stays in memory, whatever the keyring did.
    forgetCopies();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> SecureStore::writeGuestSession(QString meetingId)
{
    co_await write(k::kGuestMeetingId, meetingId);
}

QCoro::Task<std::optional<QString>> SecureStore::readGuestMeetingId(std::stop_token stop)
{
    co_return co_await read(k::kGuestMeetingId, stop);
}

QCoro::Task<> SecureStore::clearGuestScope()
{
    co_await remove(k::kGuestMeetingId);
}

// All four parameters are strings and their order differs from the order of writing, so a swapped
// argument would still compile.
QCoro::Task<> SecureStore::writeRoomSession(QString companyLogoUrl, QString companyName, QString roomName,
                                            QString roomProfileId)
{
    co_await write(k::kRoomProfileId, roomProfileId);
    co_await write(k::kRoomName, roomName);
    co_await write(k::kRoomCompanyName, companyName);
    co_await write(k::kRoomCompanyLogo, companyLogoUrl);
}

QCoro::Task<std::optional<QString>> SecureStore::readRoomProfileId(std::stop_token stop)
{
    co_return co_await read(k::kRoomProfileId, stop);
}

QCoro::Task<StoredRoomInfo> SecureStore::readRoomInfo(std::stop_token stop)
{
    const QList<QLatin1String> keys{k::kRoomProfileId, k::kRoomName, k::kRoomCompanyName,
                                    k::kRoomCompanyLogo};
    const auto v = co_await _readInOrder(keys, stop);
    co_return StoredRoomInfo{
        .roomProfileId = v[0], .roomName = v[1], .companyName = v[2], .companyLogoUrl = v[3]};
}

QCoro::Task<> SecureStore::clearRoomScope()
{
    for (const QLatin1String key :
         {k::kRoomProfileId, k::kRoomName, k::kRoomCompanyName, k::kRoomCompanyLogo})
        co_await remove(key);
}

QCoro::Task<> SecureStore::writeBiometricCredentials(QString userName, QString password)
{
    co_await write(k::kBiometricUser, userName);
    co_await write(k::kBiometricPassword, password);
}

QCoro::Task<std::optional<BiometricCredentials>> SecureStore::readBiometricCredentials()
{
    const std::optional<QString> userName = co_await read(k::kBiometricUser);
    const std::optional<QString> password = co_await read(k::kBiometricPassword);
    // Half a pair, as a write that failed midway can leave, counts as no credentials.
    if (!presentAndNotEmpty(userName) || !presentAndNotEmpty(password))
        co_return std::nullopt;
    co_return BiometricCredentials{.password = *password, .userName = *userName};
}

QCoro::Task<> SecureStore::clearBiometricCredentials()
{
    co_await remove(k::kBiometricUser);
    co_await remove(k::kBiometricPassword);
}

QCoro::Task<std::optional<QString>> SecureStore::readFingerprint()
{
    co_return co_await read(k::kDeviceFingerprint);
}

QCoro::Task<> SecureStore::writeFingerprint(QString value)
{
    co_await write(k::kDeviceFingerprint, value);
}

} // namespace quorvel
