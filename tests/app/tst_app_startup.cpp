/*
 * Runs the application's start-up against fake platform plug-ins and checks the order of its
 * steps, what it leaves behind and how errors are handled. start() resets the process-wide
 * registry, database factory and HTTP overrides, launches runApplication as a coroutine and spins
 * the event loop until the Run is marked finished. The tests then look at that Run, the singletons
 * and the root view. The error tests skip start() and install the handlers themselves; those that
 * count reports compare with an earlier reading.
 */
#include "app/app_startup.h"
#include "app/vesk_mobile_app.h"
#include "core/config/shared_preferences_provider.h"
#include "core/errors/system_error_reporter.h"
#include "core/network/quorvel_http_overrides.h"
#include "core/network/quorvel_proxy.h"
#include "core/offline/local_database_factory.h"
#include "core/platform/after_first_frame.h"
#include "core/platform/engine.h"
#include "core/platform/engine_view.h"
#include "core/platform/error_hooks.h"
#include "core/platform/platform_registry.h"
#include "core/platform/preference_store.h"
#include "core/state/provider_scope.h"
#include "core/util/async.h"
#include "core/widgets/system_error_widget.h"
#include "support/fake_platform_plugins.h"
#include "support/stderr_capture.h"

#include <QCoroTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace quorvel;
using quorvel::testing::CallLog;

namespace {
// Throws after a 20 ms wait, so the exception arises from the event loop, when the code that
// spawned the task has moved on and can no longer catch it.
QCoro::Task<> failLater(QString message)
{
    QTimer timer;
    timer.start(20);
    co_await timer;
    throw std::runtime_error(message.toStdString());
}
} // namespace

class AppStartupTest : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;

    // What one start-up leaves for a test to look at. The coroutine and the fakes are given
    // references into it, so it has to stay in place until finished is true. An empty error means
    // that start-up ended without an exception.
    struct Run {
        CallLog log;
        std::unique_ptr<Engine> engine;
        std::shared_ptr<PreferenceStore> preferences;
        bool finished = false;
        QString error;
    };

    // Runs start-up with fake plug-ins and a preference store in a temporary folder.
    void start(Run& run, bool sqliteLoadable, bool preferencesOpen = true,
               const std::function<void(Engine&)>& likeTheHost = {})
    {
        // Drops the plug-ins of an earlier run, whose fakes were built over that run's log.
        PlatformRegistry::instance().clear();
        PlatformRegistry::instance().add(
            QStringLiteral("sqlite_libraries"),
            std::make_shared<testing::FakeSqliteLibraries>(run.log, sqliteLoadable));
        PlatformRegistry::instance().add(QStringLiteral("window_manager"),
                                         std::make_shared<testing::FakeWindowManager>(run.log));
        run.engine = std::make_unique<Engine>(EngineProject::fromDataFolder(_dir.path(), {}), 640, 480);
        run.preferences = std::make_shared<PreferenceStore>(_dir.filePath(QStringLiteral("prefs.ini")));
        // The proxy is written before start-up begins, so a later client that uses port 3128 must
        // have got it through the settings start-up loaded.
        run.preferences->setBool(QStringLiteral("proxy_enabled"), true);
        run.preferences->setString(QStringLiteral("proxy_host"), QStringLiteral("proxy.northwind.example"));
        run.preferences->setInt(QStringLiteral("proxy_port"), 3128);

        StartupOptions options;
        options.openPreferences = [&run, preferencesOpen]() -> QCoro::Task<std::shared_ptr<PreferenceStore>> {
            // Logged before the throw, so a failed opening is recorded as well.
            run.log.calls << QStringLiteral("preferences");
            if (!preferencesOpen)
                throw std::runtime_error("preferences unavailable");
            // A copy: QCoro moves from a non-const lvalue handed to co_return.
            co_return std::shared_ptr<PreferenceStore>(run.preferences);
        };
        // Both are reset, so a factory or an override found afterwards was set by this run and not
        // by an earlier one.
        LocalDatabaseFactory::setDefault(nullptr);
        QuorvelHttpOverrides::install(nullptr);
        if (likeTheHost)
            likeTheHost(*run.engine);
        // The spy must exist before start-up begins, or a frame drawn early would go uncounted and
        // the wait at the end would time out.
        QSignalSpy frames(run.engine.get(), &Engine::frameDrawn);
        // The run and the options are parameters, not captures: a coroutine frame holds its
        // parameters, while captures live in the closure, here a temporary that is gone once this
        // statement ends.
        QCoro::connect(
            [](Run& r, StartupOptions o) -> QCoro::Task<> {
                // The failure is kept as text instead of leaving the coroutine, so finished is
                // still set and the wait below ends.
                try {
                    co_await runApplication(*r.engine, std::move(o));
                } catch (const std::exception& e) {
                    r.error = QString::fromUtf8(e.what());
                }
                r.finished = true;
            }(run, std::move(options)),
            this, [] {});
        QTRY_VERIFY(run.finished);
        // What start-up holds back until its first frame (keyring calls among it) runs once the engine
        // has drawn it: a run ends there, so nothing of it is left waiting for a later test.
        if (run.engine->rootView())
            QTRY_VERIFY(!frames.isEmpty());
    }

private Q_SLOTS:
    // Qt Test calls this after each test and each data row, failed ones included, so no fake
    // outlasts the log it writes to for long.
    void cleanup() { PlatformRegistry::instance().clear(); }

    // A missing SQLite library must not stop start-up: both rows expect the same three calls and
    // no error, and differ in whether a database factory is set.
    void runsItsStepsInOrder_data()
    {
        QTest::addColumn<bool>("sqliteLoadable");
        QTest::newRow("sqlite loads") << true;
        QTest::newRow("sqlite missing") << false;
    }

    void runsItsStepsInOrder()
    {
        QFETCH(bool, sqliteLoadable);
        Run run;
        start(run, sqliteLoadable);
        QCOMPARE(run.error, QString());
        QCOMPARE(run.log.calls, QStringList({QStringLiteral("sqlite"), QStringLiteral("windowManager"),
                                             QStringLiteral("preferences")}));
        // The database factory is set only when the library loads; the root view comes either way.
        QCOMPARE(LocalDatabaseFactory::defaultFactory() != nullptr, sqliteLoadable);
        auto* root = qobject_cast<VeskMobileApp*>(run.engine->rootView());
        QVERIFY(root);
        // The root's container hands every reader the store start-up opened.
        QCOMPARE(root->scope().read(sharedPreferencesProvider), run.preferences);
        QCOMPARE(SystemErrorReporter::instance().preferences(), run.preferences);
        QVERIFY(QuorvelHttpOverrides::current());
    }

    // The host shows its window at the engine's first frame, drawn hidden; what start-up holds back
    // waits for the shown window's own first paint, the frame a person actually sees.
    void heldWorkWaitsForTheShownWindowsFirstFrame()
    {
        Run run;
        QStringList order;
        // The outer callback is set before runApplication starts, so it catches the engine's first
        // frame. It shows the window, registers the held work and then asks for the next frame.
        // The held work is registered before that second callback and still has to come last,
        // which proves that it waits for the shown window's frame.
        start(run, true, true, [&order](Engine& engine) {
            engine.setNextFrameCallback([&order, &engine] {
                order << QStringLiteral("shown");
                engine.view()->show();
                afterFirstFrame::run([&order] { order << QStringLiteral("held work"); });
                engine.setNextFrameCallback([&order] { order << QStringLiteral("shown window's frame"); });
            });
        });
        QTRY_COMPARE(order, QStringList({QStringLiteral("shown"), QStringLiteral("shown window's frame"),
                                         QStringLiteral("held work")}));
        QVERIFY(run.engine->view()->isVisible());
    }

    void clientsMadeAfterStartUpUseTheLoadedProxy()
    {
        Run run;
        start(run, true);
        // Checks both ends: the settings start-up loaded, and a network manager created after it.
        // The port is cast because QCOMPARE wants equal types and QNetworkProxy gives a quint16.
        QCOMPARE(QuorvelProxy::current().host, QStringLiteral("proxy.northwind.example"));
        std::unique_ptr<QNetworkAccessManager> client(createHttpClient());
        QCOMPARE(client->proxy().type(), QNetworkProxy::HttpProxy);
        QCOMPARE(client->proxy().hostName(), QStringLiteral("proxy.northwind.example"));
        QCOMPARE(client->proxy().port(), quint16(3128));
    }

    void aPreferenceStoreFailureEndsStartUpWithoutARootView()
    {
        Run run;
        start(run, true, /*preferencesOpen=*/false);
        // The store's message has to come out of runApplication unchanged. With no root view,
        // start() skips its wait for a frame.
        QCOMPARE(run.error, QStringLiteral("preferences unavailable"));
        QVERIFY(!run.engine->rootView());
    }

    void uncaughtAsyncErrorsArePrintedAndTheApplicationKeepsRunning()
    {
        installErrorHandlers();
        // The reporter counts for the whole process, so the test relies on the difference and not
        // on the total.
        const int reportsBefore = SystemErrorReporter::instance().reportsMade();
        testing::StderrCapture err;
        spawn(failLater(QStringLiteral("sync pass failed")));
        QTRY_VERIFY(err.text().contains(QStringLiteral("Uncaught error: sync pass failed")));
        QTRY_COMPARE(SystemErrorReporter::instance().reportsMade(), reportsBefore + 1);
        // The event loop goes on.
        bool later = false;
        QTimer::singleShot(10, [&later] { later = true; });
        QTRY_VERIFY(later);
    }

    void silentFrameworkErrorsReachThePreviousHookButAreNotReported_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<int>("reports");
        QTest::newRow("silent") << true << 0;
        QTest::newRow("not silent") << false << 1;
    }

    void silentFrameworkErrorsReachThePreviousHookButAreNotReported()
    {
        QFETCH(bool, silent);
        QFETCH(int, reports);
        int previousCalls = 0;
        // This hook goes in before installErrorHandlers(), which must go on calling it:
        // previousCalls is 1 in both rows, while the report count is 0 or 1.
        ErrorHooks::setFrameworkHook([&previousCalls](const FrameworkErrorDetails&) { ++previousCalls; });
        installErrorHandlers();
        const int before = SystemErrorReporter::instance().reportsMade();
        testing::StderrCapture err;
        ErrorHooks::presentFrameworkError({
            .exception = std::make_exception_ptr(std::runtime_error("layout failed")),
            .text = QStringLiteral("layout failed"),
            .stack = {},
            .context = {},
            .silent = silent,
        });
        QCOMPARE(previousCalls, 1);
        // Gives a late report 20 ms to arrive; without the pause the silent row could find its
        // expected 0 too early.
        QTest::qWait(20);
        QCOMPARE(SystemErrorReporter::instance().reportsMade() - before, reports);
        // The hook refers to the local previousCalls, so it must not stay installed once this
        // function has returned.
        ErrorHooks::setFrameworkHook(nullptr);
    }

    void theErrorViewShowsTheReportsReference()
    {
        installErrorHandlers();
        // The view has no parent here, so the unique_ptr deletes it.
        std::unique_ptr<QWidget> view(ErrorHooks::buildErrorView({
            .exception = std::make_exception_ptr(std::runtime_error("build failed")),
            .text = QStringLiteral("build failed"),
            .stack = {},
            .context = {},
            .silent = false,
        }));
        auto* errorView = qobject_cast<SystemErrorWidget*>(view.get());
        QVERIFY(errorView);
        // The reference may be filled in after the view is built, hence the polling; the test
        // fixes its prefix and leaves the rest open.
        QTRY_VERIFY(errorView->reference().startsWith(QStringLiteral("ERR-")));
    }
};

// Widgets need a QApplication, which QTEST_MAIN creates.
QTEST_MAIN(AppStartupTest)
#include "tst_app_startup.moc"
