/*
 * Ties the stored language preference to the text lookup and to the notifier's state. build reads
 * the preference and applies it to the lookup, while set applies a new choice first and stores it
 * last.
 */
#include "core/l10n/locale_controller.h"

#include "core/config/preference_writes.h"
#include "core/config/shared_preferences_provider.h"
#include "core/l10n/l10n.h"
#include "core/platform/preference_store.h"

using namespace Qt::StringLiterals;

namespace quorvel {

const NotifierProvider<LocaleController> localeControllerProvider;

QString LocaleController::code(AppLanguage language)
{
    return language == AppLanguage::arabic ? u"ar"_s : u"en"_s;
}

AppLanguage LocaleController::build()
{
    const auto stored =
        ref().read(sharedPreferencesProvider)->getString(QString::fromLatin1(kAppLanguageKey));
    const AppLanguage language = stored == u"ar"_s ? AppLanguage::arabic : AppLanguage::english;
    L10n::setLanguage(language);
    return language;
}

QCoro::Task<> LocaleController::set(AppLanguage language)
{
    // The lookup switches before the state is set, so whatever reacts to the new state already
    // gets its texts in the new language.
    L10n::setLanguage(language);
    setState(language);
    storeText(*ref().read(sharedPreferencesProvider), QString::fromLatin1(kAppLanguageKey), code(language));
    co_return;
}

} // namespace quorvel
