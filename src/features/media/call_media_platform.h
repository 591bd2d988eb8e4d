#pragma once

#include "core/state/provider.h"
#include "features/media/live_media_controller.h"

namespace quorvel {

// What a call's media rooms run on (a member's call, a host's or a guest's): the platform's media-room
// client, WebRTC engine and permissions, the preferences and the session's clock. Tests put generated sound
// and pictures in its place.
extern const Provider<LiveMediaController::Platform> callMediaPlatformProvider;

} // namespace quorvel
