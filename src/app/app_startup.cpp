#include "app/app_startup.h"

#include "app/vesk_mobile_app.h"
#include "core/desktop/desktop_tray.h"
#include "core/errors/system_error_reporter.h"
#include "core/network/quorvel_http_overrides.h"
#include "core/network/quorvel_proxy.h"
#include "core/notifications/desktop_notifications.h"
#include "core/offline/local_database_factory.h"
#include "core/platform/after_first_frame.h"
#include "core/platform/engine.h"
#include "core/platform/engine_view.h"
#include "core/platform/error_hooks.h"
#include "core/platform/platform_registry.h"
#include "core/platform/preference_store.h"
#include "core/platform/sqlite_libraries.h"
#include "core/platform/window_manager.h"
#include "core/storage/app_folders.h"
#include "core/util/async.h"
#include "core/widgets/system_error_widget.h"

#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace quorvel {

namespace {

QtMessageHandler g_previousMessageHandler = nullptr;

void reportInBackground(std::exception_ptr error, const QString& stack, ErrorDisplay display)
{
    spawn([](std::exception_ptr e, QString s, ErrorDisplay d) -> QCoro::Task<> {
        co_await SystemErrorReporter::instance().report(e, s, d);
    }(error, stack, display));
}

// Qt's critical messages are errors the framework noticed and carried on from.
void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_previousMessageHandler)
        g_previousMessageHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    if (type == QtCriticalMsg) {
        ErrorHooks::presentFrameworkError({
            .exception = std::make_exception_ptr(std::runtime_error(message.toStdString())),
            .text = message,
            .stack = {},
            .context = QString::fromUtf8(context.category ? context.category : "qt"),
            .silent = false,
        });
    }
}

[[noreturn]] void onTerminate()
{
    const std::exception_ptr error = std::current_exception();
    std::fprintf(stderr, "Uncaught error: %s\n", qPrintable(ErrorHooks::describe(error)));
    std::fflush(stderr);
    std::abort();
}

} // namespace

void installErrorHandlers()
{
    // 1. Framework errors: the hook installed before ours still sees every error first.
    ErrorHooks::setFrameworkHook(
        [previous = ErrorHooks::frameworkHook()](const FrameworkErrorDetails& details) {
            if (previous)
                previous(details);
            if (!details.silent)
                reportInBackground(details.exception, details.stack, ErrorDisplay::fullMessage);
        });
    // Installed again (a second start in one process), the handler must not become its own previous one.
    if (const QtMessageHandler previous = qInstallMessageHandler(&onQtMessage); previous != &onQtMessage)
        g_previousMessageHandler = previous;

    // 2. Errors no code caught: printed, reported, and handled so the process keeps running.
    ErrorHooks::setPlatformHook([](std::exception_ptr error, const QString& stack) {
        std::fprintf(stderr, "Uncaught error: %s\n", qPrintable(ErrorHooks::describe(error)));
        std::fflush(stderr);
        reportInBackground(error, stack, ErrorDisplay::fullMessage);
        return true;
    });
    std::set_terminate(&onTerminate);

    // 3. A part of the screen whose build failed shows the error view with the report's reference.
    ErrorHooks::setErrorViewBuilder([](const FrameworkErrorDetails& details) -> QWidget* {
        auto* view = new SystemErrorWidget();
        view->awaitReference(SystemErrorReporter::instance().report(details.exception, details.stack));
        return view;
    });
}

QCoro::Task<> runApplication(Engine& engine, StartupOptions options)
{
    // 1. The UI binding: the application object and the engine's view must exist before anything else.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !engine.view())
        throw std::runtime_error("The UI binding is not available");

    // 2.
    installErrorHandlers();

    // 3. The local database engine; a failure leaves the offline store to report its own.
    try {
        auto sqlite = PlatformRegistry::instance().get<SqliteLibraries>();
        if (!sqlite)
            throw std::runtime_error("The SQLite libraries plug-in is not available");
        sqlite->ensureLoadable();
        LocalDatabaseFactory::setDefault(std::make_shared<SqliteDatabaseFactory>());
    } catch (...) {
    }

    // 4. The main-window control service; failures show up later as the tray's own log lines.
    try {
        if (auto windowManager = PlatformRegistry::instance().get<WindowManager>())
            co_await windowManager->ensureInitialized();
    } catch (...) {
    }

    // 5. The preference store: not guarded, a failure here ends start-up.
    // (Not a conditional expression: g++ 12 miscompiles co_await inside ?:.)
    std::shared_ptr<PreferenceStore> preferences;
    if (options.openPreferences)
        preferences = co_await options.openPreferences();
    else
        preferences = co_await PreferenceStore::open(AppFolders::preferences());

    // 6.-8.
    SystemErrorReporter::instance().setPreferences(preferences);
    co_await QuorvelProxy::loadFrom(*preferences);
    QuorvelHttpOverrides::install(std::make_shared<QuorvelHttpOverrides>());

    // The desktop's notification service, with the tray's messages where there is none.
    auto notifications = std::make_shared<DesktopNotifications>(DesktopNotifications::Options{
        .bus = QDBusConnection::sessionBus(),
        .trayMessage = [](const QString& title,
                          const QString& body) { return DesktopTray::instance().showMessage(title, body); },
    });
    QObject::connect(&DesktopTray::instance(), &DesktopTray::messageClicked, notifications.get(),
                     &DesktopNotifications::trayMessageClicked);
    LocalNotifications::setInstance(notifications);

    // 9. What the first page does not need waits until its first frame is on screen.
    // The host shows its window at the engine's first frame, drawn while the window is hidden; the
    // frame a person sees is the shown window's first paint, which comes next. Without a shown window
    // (nothing embeds the view) the first frame is all there is.
    afterFirstFrame::hold();
    engine.setNextFrameCallback(
        [view = QPointer<QWidget>(engine.view()), engine = QPointer<Engine>(&engine)] {
            if (view && view->isVisible() && engine) {
                // At most another second for that one.
                afterFirstFrame::hold();
                engine->setNextFrameCallback(&afterFirstFrame::release);
            } else {
                afterFirstFrame::release();
            }
        });
    engine.setRootView(VeskMobileApp::create(preferences));
}

} // namespace quorvel
