#pragma once

#include "core/platform/url_launcher.h"

namespace quorvel {

class PluginRegistrar;

// Opens addresses with the desktop's default handler (the shell association on Windows, the
// freedesktop opener elsewhere).
class QtUrlLauncher : public UrlLauncher {
    Q_OBJECT
public:
    using UrlLauncher::UrlLauncher;

    QCoro::Task<bool> launchUrl(QUrl url) override;
};

void RegisterUrlLauncherPlugin(PluginRegistrar* registrar);

} // namespace quorvel
