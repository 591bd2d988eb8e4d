#pragma once

#include "core/state/provider.h"

namespace quorvel {

// While watched, every "SettingsChanged" notice of the meeting-notification hub reloads the six
// groups. Its value is always 0.
extern const Provider<int> settingsRealtimeSyncProvider;

} // namespace quorvel
