#pragma once

#include "core/l10n/app_language.h"

namespace quorvel {

class L10n;

// The language texts are shown in now. L10n::setLanguage changes it, with the locale and the layout
// direction that go with it; everything else only reads it.
class CurrentLanguage {
public:
    static AppLanguage get();
    static bool arabic() { return get() == AppLanguage::arabic; }

private:
    friend class L10n;
    static void set(AppLanguage language);
};

} // namespace quorvel
