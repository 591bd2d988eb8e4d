/*
 * Throws as soon as it is read without an override, so a forgotten store shows up at the first
 * read.
 */
#include "core/config/shared_preferences_provider.h"

#include "core/platform/preference_store.h"

#include <stdexcept>

namespace quorvel {

const Provider<std::shared_ptr<PreferenceStore>>
    sharedPreferencesProvider([](Ref&) -> std::shared_ptr<PreferenceStore> {
        throw std::logic_error("sharedPreferencesProvider must be overridden in main()");
    });

} // namespace quorvel
