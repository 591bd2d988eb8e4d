/*
 * Reads and writes one on/off preference under the key a subclass passes in, so the switches share
 * this code and differ by key alone.
 */
#include "features/auth/biometric_login_notifier.h"

#include "core/config/shared_preferences_provider.h"
#include "core/platform/preference_store.h"

#include <stdexcept>

namespace quorvel {

bool BiometricSwitchNotifier::build()
{
    return ref().read(sharedPreferencesProvider)->getBool(QString::fromLatin1(_key)).value_or(false);
}

QCoro::Task<> BiometricSwitchNotifier::set(bool enabled)
{
    PreferenceStore& store = *ref().read(sharedPreferencesProvider);
    store.setBool(QString::fromLatin1(_key), enabled);
    // Flushing comes before setState, so watchers hear of a value once the store has taken it.
    if (!store.flush())
        throw std::runtime_error(std::string("The preference \"") + _key + "\" could not be saved");
    setState(enabled);
    co_return;
}

} // namespace quorvel
