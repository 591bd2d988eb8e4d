#include "plugin_registrant.h"

#include "app_links_plugin.h"
#include "connectivity_plugin.h"
#include "core/platform/engine.h"
#include "core/platform/engine_view.h"
#include "core/platform/platform_registry.h"
#include "core/platform/plugin_registrar.h"
#include "permissions_plugin.h"
#include "share_plugin.h"
#include "sqlite_libraries_plugin.h"
#include "time_zone_plugin.h"
#include "tray_plugin.h"
#include "url_launcher_plugin.h"
#include "wake_lock_plugin.h"
#include "window_manager_plugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdio>

namespace quorvel {

namespace {
struct PluginRow {
    const char* name;
    void (*registerPlugin)(PluginRegistrar*);
    // A plug-in whose libraries (GStreamer, Qt Multimedia, protobuf, the keyring's) the first frame does
    // not need is loaded on its first use instead: its library and the registration function it exports.
    const char* library = nullptr;
    const char* entryPoint = nullptr;
};

// The host's plug-in table. A row whose feature is not built yet registers as unavailable.
constexpr std::array<PluginRow, 20> kPlugins{{
    {"app_links", &RegisterAppLinksPlugin},
    {"audio_player", nullptr, "quorvel_plugin_audio", "quorvel_register_audio_player"},
    {"connectivity", &RegisterConnectivityPlugin},
    {"secure_storage", nullptr, "quorvel_plugin_secure_storage", "quorvel_register_secure_storage"},
    {"time_zone", &RegisterTimeZonePlugin},
    {"text_to_speech", nullptr, "quorvel_plugin_text_to_speech", "quorvel_register_text_to_speech"},
#ifdef QUORVEL_HAS_WEBRTC_PLUGIN
    {"webrtc", nullptr, "quorvel_plugin_webrtc", "quorvel_register_webrtc"},
#else
    {"webrtc", &RegisterUnavailablePlugin},
#endif
#if defined(QUORVEL_HAS_MEDIA_ROOMS_PLUGIN) && defined(QUORVEL_HAS_WEBRTC_PLUGIN)
    {"media_rooms", nullptr, "quorvel_plugin_media_rooms", "quorvel_register_media_rooms"},
#else
    {"media_rooms", &RegisterUnavailablePlugin},
#endif
    {"local_auth", &RegisterUnavailablePlugin},
    {"permissions", &RegisterPermissionsPlugin},
    {"audio_recorder", nullptr, "quorvel_plugin_audio", "quorvel_register_audio_recorder"},
    {"screen_info", &RegisterUnavailablePlugin},
    {"share", &RegisterSharePlugin},
    {"sqlite_libraries", &RegisterSqliteLibrariesPlugin},
    {"tray", &RegisterTrayPlugin},
    {"url_launcher", &RegisterUrlLauncherPlugin},
    {"window_manager", &RegisterWindowManagerPlugin},
    {"level_recorder", nullptr, "quorvel_plugin_level_recorder", "quorvel_register_level_recorder"},
#ifdef QUORVEL_HAS_WEBRTC_PLUGIN
    {"desktop_sources", nullptr, "quorvel_plugin_webrtc", "quorvel_register_desktop_sources"},
#else
    {"desktop_sources", &RegisterUnavailablePlugin},
#endif
    {"wake_lock", &RegisterWakeLockPlugin},
}};

// Loads a deferred plug-in's library (from the program's lib folder, else one already loaded or on the
// library path) and registers what it exports; a library that cannot be loaded leaves it unavailable.
void loadDeferred(const PluginRow& row, Engine* engine)
{
    const QString name = QString::fromLatin1(row.name);
    const QString bundled = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("lib/") + QLatin1String(row.library));
    using Register = void (*)(PluginRegistrar*);
    Register registerPlugin = nullptr;
    QString failure;
    for (const QString& candidate : {bundled, QString::fromLatin1(row.library)}) {
        QLibrary library(candidate);
        registerPlugin = reinterpret_cast<Register>(library.resolve(row.entryPoint));
        if (registerPlugin)
            break;
        failure = library.errorString();
    }
    if (!registerPlugin) {
        std::fprintf(stderr, "The %s plug-in is unavailable: %s\n", row.name, qPrintable(failure));
        return;
    }
    PluginRegistrar registrar(name, engine, engine ? engine->view() : nullptr);
    registerPlugin(&registrar);
}
} // namespace

void RegisterPlatformPlugins(Engine* engine)
{
    const QPointer<Engine> running(engine);
    for (const PluginRow& row : kPlugins) {
        if (row.registerPlugin) {
            row.registerPlugin(engine->registrarForPlugin(QString::fromLatin1(row.name)));
            continue;
        }
        // As for the others, nothing is registered for an engine that does not run.
        if (!engine->isRunning())
            continue;
        PlatformRegistry::instance().addDeferred(QString::fromLatin1(row.name),
                                                 [&row, running] { loadDeferred(row, running.data()); });
    }
}

} // namespace quorvel
