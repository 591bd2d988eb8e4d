#include "plugin_registrant.h"

#include "app_links_plugin.h"
#include "audio_plugin.h"
#include "connectivity_plugin.h"
#include "core/platform/engine.h"
#include "core/platform/plugin_registrar.h"
#include "keychain_secure_storage.h"
#include "permissions_plugin.h"
#include "sqlite_libraries_plugin.h"
#include "tray_plugin.h"
#include "url_launcher_plugin.h"
#include "window_manager_plugin.h"
#ifdef QUORVEL_HAS_WEBRTC_PLUGIN
#include "gst_web_rtc.h"
#endif
#ifdef QUORVEL_HAS_MEDIA_ROOMS_PLUGIN
#include "livekit_room.h"
#endif

#include <QString>
#include <array>

namespace quorvel {

namespace {
struct PluginRow {
    const char* name;
    void (*registerPlugin)(PluginRegistrar*);
};

// The host's plug-in table. A row whose feature is not built yet registers as unavailable.
constexpr std::array<PluginRow, 17> kPlugins{{
    {"app_links", &RegisterAppLinksPlugin},
    {"audio_player", &RegisterAudioPlayerPlugin},
    {"connectivity", &RegisterConnectivityPlugin},
    {"secure_storage", &RegisterSecureStoragePlugin},
    {"time_zone", &RegisterUnavailablePlugin},
    {"text_to_speech", &RegisterUnavailablePlugin},
#ifdef QUORVEL_HAS_WEBRTC_PLUGIN
    {"webrtc", &RegisterWebRtcPlugin},
#else
    {"webrtc", &RegisterUnavailablePlugin},
#endif
#if defined(QUORVEL_HAS_MEDIA_ROOMS_PLUGIN) && defined(QUORVEL_HAS_WEBRTC_PLUGIN)
    {"media_rooms", &RegisterMediaRoomsPlugin},
#else
    {"media_rooms", &RegisterUnavailablePlugin},
#endif
    {"local_auth", &RegisterUnavailablePlugin},
    {"permissions", &RegisterPermissionsPlugin},
    {"audio_recorder", &RegisterAudioRecorderPlugin},
    {"screen_info", &RegisterUnavailablePlugin},
    {"share", &RegisterUnavailablePlugin},
    {"sqlite_libraries", &RegisterSqliteLibrariesPlugin},
    {"tray", &RegisterTrayPlugin},
    {"url_launcher", &RegisterUrlLauncherPlugin},
    {"window_manager", &RegisterWindowManagerPlugin},
}};
} // namespace

void RegisterPlatformPlugins(Engine* engine)
{
    for (const PluginRow& row : kPlugins)
        row.registerPlugin(engine->registrarForPlugin(QString::fromLatin1(row.name)));
}

} // namespace quorvel
