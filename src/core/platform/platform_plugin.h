#pragma once

#include <QObject>
#include <QString>

namespace quorvel {

// Base of every platform plug-in interface. Each interface names itself with kPluginName, the name its
// registrar is asked for.
class PlatformPlugin : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PlatformPlugin() override;
};

// The plug-ins the host registers, in their registration order.
inline constexpr const char* kPlatformPluginOrder[] = {
    "app_links",      "audio_player",   "connectivity",   "secure_storage",   "time_zone",
    "text_to_speech", "webrtc",         "media_rooms",    "local_auth",       "permissions",
    "audio_recorder", "screen_info",    "share",          "sqlite_libraries", "tray",
    "url_launcher",   "window_manager", "level_recorder", "desktop_sources",  "wake_lock",
};

} // namespace quorvel
