#pragma once

#include "core/state/providers.h"
#include "features/media/live_media_controller.h"

namespace quorvel {

// The media platform a guest's call joins with: the registered media rooms, WebRTC engine and
// permissions, the preferences, and the session's clock.
extern const Provider<LiveMediaController::Platform> guestCallMediaPlatformProvider;

} // namespace quorvel
