#pragma once

#include "core/state/providers.h"

namespace quorvel {

// Where the application stands with the user: in front (resumed), or out of sight (paused).
enum class AppLifecycleState { resumed, inactive, hidden, paused };

// The application's lifecycle state as the root view last noted it, for parts of the interface that
// react to the application leaving and coming back (the app lock).
extern const StateProvider<AppLifecycleState> appLifecycleProvider;

} // namespace quorvel
