#pragma once

#include "core/state/provider.h"

namespace quorvel {

class PreferenceStore;

// The key-value preference store every part of the application reads. main opens the store and
// supplies it as an override of the application's container; without one, reading this fails.
extern const Provider<std::shared_ptr<PreferenceStore>> sharedPreferencesProvider;

} // namespace quorvel
