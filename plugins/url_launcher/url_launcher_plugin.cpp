/*
 * Passes a valid URL to the desktop's handler and answers whether it was accepted; an invalid one
 * gives false without an attempt.
 */
#include "url_launcher_plugin.h"

#include "core/platform/plugin_registrar.h"

#include <QDesktopServices>

namespace quorvel {

QCoro::Task<bool> QtUrlLauncher::launchUrl(QUrl url)
{
    co_return url.isValid() && QDesktopServices::openUrl(url);
}

void RegisterUrlLauncherPlugin(PluginRegistrar* registrar)
{
    if (registrar)
        registrar->publish(std::make_shared<QtUrlLauncher>());
}

} // namespace quorvel
