/*
 * Builds the platform bundle of a call's media rooms, taking the room client, engine and
 * permissions from the platform registry and the preferences and clock from other providers.
 */
#include "features/media/call_media_platform.h"

#include "core/config/shared_preferences_provider.h"
#include "core/platform/media_rooms.h"
#include "core/platform/permissions.h"
#include "core/platform/platform_registry.h"
#include "core/platform/web_rtc.h"
#include "session/session_clock_provider.h"

namespace quorvel {

const Provider<LiveMediaController::Platform> callMediaPlatformProvider([](Ref& ref) {
    const PlatformRegistry& registry = PlatformRegistry::instance();
    // Fields not assigned here, such as the synthetic sources, keep their defaults.
    LiveMediaController::Platform platform;
    platform.rooms = registry.get<MediaRooms>();
    platform.engine = registry.get<WebRtc>();
    platform.permissions = registry.get<Permissions>();
    platform.preferences = ref.watch(sharedPreferencesProvider);
    platform.clock = ref.watch(sessionClockProvider);
    return platform;
});

} // namespace quorvel
