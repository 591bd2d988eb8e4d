#include "app_links_plugin.h"
#include "core/platform/engine_project.h"
#include "host_application.h"
#include "host_window.h"

#include <QDir>
#include <memory>

#ifdef Q_OS_WIN
#include "windows/windows_process.h"
#endif

int main(int argc, char** argv)
{
#ifdef Q_OS_WIN
    quorvel::win::AttachParentConsoleOrCreate();
    quorvel::win::ComApartment com;
#endif
    quorvel::HostApplication app(argc, argv);

    // One program per user: a later start hands its link to the running one, which comes to the front.
    if (quorvel::LocalAppLinks::handOver(app.arguments().mid(1)))
        return 0;

    const QString data = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
    const auto project = quorvel::EngineProject::fromDataFolder(data, app.arguments().mid(1));

    auto window = std::make_unique<quorvel::HostWindow>(project);
    if (!window->OpenWindow(QStringLiteral("Quorvel"), {10, 10}, {1280, 720}))
        return 1;
    window->SetQuitWhenClosed(true);

    const int code = app.exec();
    window.reset();
    return code;
}
