/*
 * Grants the microphone request at once and opens the first sound settings program that can be
 * started, with one shared instance handed to the registrar.
 */
#include "permissions_plugin.h"

#include "core/platform/plugin_registrar.h"

#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace quorvel {

QCoro::Task<PermissionStatus> DesktopPermissions::requestMicrophone()
{
    co_return PermissionStatus::Granted;
}

QCoro::Task<bool> DesktopPermissions::openAppSettings()
{
    struct Program {
        QString name;
        QStringList arguments;
    };
    const Program programs[] = {{u"gnome-control-center"_s, {u"sound"_s}}, {u"pavucontrol"_s, {}}};
    for (const Program& program : programs) {
        // An empty path means the program was not found; that and a failed start both move on to
        // the next entry.
        const QString path = QStandardPaths::findExecutable(program.name);
        if (!path.isEmpty() && QProcess::startDetached(path, program.arguments))
            co_return true;
    }
    co_return false;
}

void RegisterPermissionsPlugin(PluginRegistrar* registrar)
{
    if (registrar)
        registrar->publish(std::make_shared<DesktopPermissions>());
}

} // namespace quorvel
