#include "host_application.h"

#include "core/platform/error_hooks.h"

namespace quorvel {

HostApplication::HostApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Quorvel"));
    setApplicationVersion(QStringLiteral(QUORVEL_VERSION_TEXT));
    // The window's destruction ends the program, not the last window closing (it may hide to the tray).
    setQuitOnLastWindowClosed(false);
}

bool HostApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        ErrorHooks::presentFrameworkError({
            .exception = error,
            .text = ErrorHooks::describe(error),
            .stack = {},
            .context = QStringLiteral("while handling an event"),
            .silent = false,
        });
        return false;
    }
}

} // namespace quorvel
