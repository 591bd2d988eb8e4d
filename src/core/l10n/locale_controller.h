#pragma once

#include "core/l10n/app_language.h"
#include "core/state/notifier_provider.h"

#include <QCoroTask>

namespace quorvel {

// The preference that holds the interface language: "ar" for Arabic, "en" for English.
inline constexpr const char* kAppLanguageKey = "app_language";

// The interface language the user chose. Whenever it changes (and when first read) the text lookup
// and the application's layout direction follow it, so the next build of every screen shows it.
class LocaleController : public Notifier<AppLanguage> {
public:
    // Arabic when the preference holds exactly "ar"; English for anything else and for nothing.
    AppLanguage build() override;
    // The language becomes current at once, then "ar" or "en" is stored; the task ends once written.
    QCoro::Task<> set(AppLanguage language);

    static QString code(AppLanguage language);
};

extern const NotifierProvider<LocaleController> localeControllerProvider;

} // namespace quorvel
