/*
 * Reads the saved sign-in and writes it back with the new password when its name matches either
 * identity.
 */
#include "features/security/saved_sign_in_update.h"

#include "core/storage/secure_store.h"

namespace quorvel {

QCoro::Task<> updateSavedSignIn(std::shared_ptr<SecureStore> store, QString userName, QString email,
                                QString newPassword)
{
    const std::optional<BiometricCredentials> saved = co_await store->readBiometricCredentials();
    if (!saved)
        co_return;
    const QString savedName = saved->userName.trimmed();
    // A blank saved name would otherwise match a blank user name or e-mail.
    if (savedName.isEmpty())
        co_return;
    const auto same = [&savedName](const QString& identity) {
        return savedName.compare(identity.trimmed(), Qt::CaseInsensitive) == 0;
    };
    if (!same(userName) && !same(email))
        co_return;
    // Keeps the name exactly as saved; trimming served only the comparison.
    co_await store->writeBiometricCredentials(saved->userName, newPassword);
}

} // namespace quorvel
