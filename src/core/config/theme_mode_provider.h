#pragma once

#include "core/state/notifier_provider.h"
#include "core/theme/theme_mode.h"

#include <QCoroTask>

namespace quorvel {

// The preference that holds the appearance: "system", "light" or "dark".
inline constexpr const char* kThemeModeKey = "theme_mode";

// The appearance the user chose; the root frame watches it and applies the matching theme.
class ThemeModeNotifier : public Notifier<ThemeMode> {
public:
    ThemeMode build() override;
    // The mode becomes current at once (watchers rebuild), then its name is stored.
    QCoro::Task<> set(ThemeMode mode);
};

extern const NotifierProvider<ThemeModeNotifier> themeModeProvider;

} // namespace quorvel
