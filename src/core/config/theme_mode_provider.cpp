/*
 * Reads the appearance from the preference store when the notifier is built and writes it back by
 * name when it is set.
 */
#include "core/config/theme_mode_provider.h"

#include "core/config/preference_writes.h"
#include "core/config/shared_preferences_provider.h"
#include "core/platform/preference_store.h"

namespace quorvel {

const NotifierProvider<ThemeModeNotifier> themeModeProvider;

ThemeMode ThemeModeNotifier::build()
{
    // With nothing stored, parseThemeMode receives an empty string.
    return parseThemeMode(ref()
                              .read(sharedPreferencesProvider)
                              ->getString(QString::fromLatin1(kThemeModeKey))
                              .value_or(QString()));
}

QCoro::Task<> ThemeModeNotifier::set(ThemeMode mode)
{
    // A failed write leaves this new mode current, while the exception from storeText reaches the
    // caller.
    setState(mode);
    storeText(*ref().read(sharedPreferencesProvider), QString::fromLatin1(kThemeModeKey),
              themeModeName(mode));
    co_return;
}

} // namespace quorvel
