#pragma once

#include "core/platform/platform_plugin.h"

#include <QCoroTask>
#include <QUrl>

namespace quorvel {

// Opening links, files and settings pages with the application the desktop associates with them.
class UrlLauncher : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "url_launcher";
    using PlatformPlugin::PlatformPlugin;

    // Hands `url` (a web address, a local file, a settings page) to the desktop. True when the desktop
    // accepted it; whether the opened application then succeeds is not known.
    virtual QCoro::Task<bool> launchUrl(QUrl url) = 0;
};

} // namespace quorvel
