#include "features/auth/biometric_login_notifier.h"

#include "core/config/shared_preferences_provider.h"
#include "core/platform/preference_store.h"

#include <stdexcept>

namespace quorvel {

bool BiometricLoginNotifier::build()
{
    return ref()
        .read(sharedPreferencesProvider)
        ->getBool(QString::fromLatin1(kBiometricLoginEnabledKey))
        .value_or(false);
}

QCoro::Task<> BiometricLoginNotifier::set(bool enabled)
{
    PreferenceStore& store = *ref().read(sharedPreferencesProvider);
    store.setBool(QString::fromLatin1(kBiometricLoginEnabledKey), enabled);
    if (!store.flush())
        throw std::runtime_error("The biometric sign-in switch could not be saved");
    setState(enabled);
    co_return;
}

} // namespace quorvel
