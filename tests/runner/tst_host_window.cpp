/*
 * Tests the native window, the host window with its engine and view, the plug-in registry and the
 * error hook in one process. Small libraries named in the EngineProject play the application: one
 * sets a root view, one sets none, and a path that does not exist makes opening fail. A host
 * window opens hidden, and the event loop must run before a first frame can show it. The DPI
 * source and the plug-in registry are shared by the whole process, so cleanup() resets both after
 * each test.
 */
#include "core/platform/app_links.h"
#include "core/platform/audio_player.h"
#include "core/platform/audio_recorder.h"
#include "core/platform/engine.h"
#include "core/platform/engine_view.h"
#include "core/platform/error_hooks.h"
#include "core/platform/media_rooms.h"
#include "core/platform/platform_registry.h"
#include "core/platform/secure_storage.h"
#include "core/platform/share.h"
#include "core/platform/time_zone.h"
#include "core/platform/tray.h"
#include "core/platform/window_manager.h"
#include "host_application.h"
#include "host_window.h"
#include "support/stderr_capture.h"
#include "test_paths.h"
#include "view_controller.h"

#include <QLibrary>
#include <QPaintEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace quorvel;

namespace {
EngineProject projectWith(const QString& library)
{
    // The data folder does not exist; a test chooses its application solely through the library
    // path set next.
    EngineProject project = EngineProject::fromDataFolder(QStringLiteral("/nonexistent"), {});
    project.aotLibraryPath = library;
    return project;
}

// Counts its paint events and keeps the area of the last one.
class PaintCounter : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;
    QRegion painted;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        // The region is in the widget's own coordinates, so a full repaint equals rect() wherever
        // the widget sits in its parent.
        painted = event->region();
    }
};

class ThrowingObject : public QObject {
public:
    bool event(QEvent* e) override
    {
        // Only the User event throws; all others keep QObject's normal handling.
        if (e->type() == QEvent::User)
            throw std::runtime_error("handler failed");
        return QObject::event(e);
    }
};
} // namespace

class HostWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Where the program finds them next to itself, the test has them loaded in advance: the host's
        // look-up by library name then finds these.
        for (const QString& file :
             quorvel::testing::testPath("DEFERRED_PLUGIN_FILES").split(u'|', Qt::SkipEmptyParts)) {
            // The local QLibrary going out of scope does not unload the file, so it stays loaded
            // for all the tests that follow. An empty list loads nothing and passes.
            QLibrary library(file);
            QVERIFY2(library.load(), qPrintable(library.errorString()));
        }
    }

    void cleanup()
    {
        // Back to the reference DPI, at which sizes are not scaled, so a DPI set by one test does
        // not reach the next.
        NativeWindow::SetDpiSource([](const QPoint&) { return NativeWindow::kReferenceDpi; });
        PlatformRegistry::instance().clear();
    }

    void geometryFollowsDpi_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QRect>("expected");
        // Position and size are multiplied by dpi / 96 and the fraction is dropped. At 120 the
        // origin 10 becomes 12.5 and then 12, and 1280 x 720 becomes 1600 x 900. At 100 the width
        // is 1333.33, cut to 1333.
        QTest::newRow("96") << 96 << QRect(10, 10, 1280, 720);
        QTest::newRow("120") << 120 << QRect(12, 12, 1600, 900);
        QTest::newRow("144") << 144 << QRect(15, 15, 1920, 1080);
        QTest::newRow("100 cuts toward zero") << 100 << QRect(10, 10, 1333, 750);
    }

    void geometryFollowsDpi()
    {
        QFETCH(int, dpi);
        QFETCH(QRect, expected);
        // Any other point gets -1, which would spoil the geometry and fail the comparison below.
        NativeWindow::SetDpiSource([dpi](const QPoint& p) {
            // The DPI is asked for the screen at the unscaled origin.
            return p == QPoint(10, 10) ? dpi : -1;
        });
        NativeWindow window;
        QVERIFY(window.OpenWindow(QStringLiteral("Quorvel"), {10, 10}, {1280, 720}));
        QWidget* w = window.GetHandle();
        QCOMPARE(w->windowTitle(), QStringLiteral("Quorvel"));
        QCOMPARE(QRect(w->pos(), w->size()), expected);
        QVERIFY(!w->isVisible());
    }

    // The opening size on a screen of any size: the whole window on the free area, in its middle.
    void fitsAndCentresOnTheFreeScreenArea_data()
    {
        QTest::addColumn<QRect>("requested");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        // The requested origin plays no part in the result; half of the spare room goes on each
        // side. Here (1920 - 1280) / 2 = 320 and (1080 - 720) / 2 = 180.
        QTest::newRow("larger screen")
            << QRect(10, 10, 1280, 720) << QRect(0, 0, 1920, 1080) << QRect(320, 180, 1280, 720);
        // No spare width, so x stays 0. The spare height is 768 - 720 = 48, half of it 24, and the
        // area starts at 32, which gives 56.
        QTest::newRow("as wide, panel at the top")
            << QRect(10, 10, 1280, 720) << QRect(0, 32, 1280, 768) << QRect(0, 56, 1280, 720);
        // Both sides are cut to the free area, leaving no room to centre in.
        QTest::newRow("smaller than the window")
            << QRect(15, 15, 1920, 1080) << QRect(0, 0, 1280, 800) << QRect(0, 0, 1280, 800);
        // The area's own origin is added: x is 1920 + 0, and y is (1024 - 720) / 2 = 152.
        QTest::newRow("second screen to the right")
            << QRect(10, 10, 1280, 720) << QRect(1920, 0, 1280, 1024) << QRect(1920, 152, 1280, 720);
    }
    void fitsAndCentresOnTheFreeScreenArea()
    {
        QFETCH(QRect, requested);
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        QCOMPARE(NativeWindow::FittedGeometry(requested, available), expected);
    }

    void staysHiddenUntilTheApplicationDraws()
    {
        HostWindow window(projectWith(quorvel::testing::testPath("FAKE_APP_SILENT")));
        QVERIFY(window.OpenWindow(QStringLiteral("Quorvel"), {10, 10}, {1280, 720}));
        // Runs the event loop for a while, so that a frame or a show that was merely queued would
        // have happened by now.
        QTest::qWait(300);
        QVERIFY(!window.GetHandle()->isVisible());
        QCOMPARE(window.viewController()->view()->framesDrawn(), 0);
    }

    // The first frame is drawn while the window is hidden, and every widget of the root draws its whole
    // area in it, the far corner of the view included.
    void theHiddenFirstFrameIsDrawnByEveryWidget()
    {
        EngineView view;
        view.resize(1280, 720);
        auto* root = new QWidget;
        auto* corner = new PaintCounter(root);
        // Reaches to 1260 x 700 inside the 1280 x 720 view, so a frame drawn at a smaller default
        // size would miss it or cut it off.
        corner->setGeometry(1200, 660, 60, 40);
        // Connected before the root view is set, so the first frame cannot pass unnoticed.
        QSignalSpy frames(&view, &EngineView::frameDrawn);
        view.setRootView(root);
        QVERIFY(frames.wait(5000));
        QVERIFY(!view.isVisible());
        QCOMPARE(view.framesDrawn(), 1);
        // Exactly one paint: the hidden frame must not draw a widget twice.
        QCOMPARE(corner->paints, 1);
        QCOMPARE(corner->painted, QRegion(corner->rect()));
    }

    void showsAfterTheFirstFrame()
    {
        HostWindow window(projectWith(quorvel::testing::testPath("FAKE_APP_DRAWS")));
        QSignalSpy shown(&window, &HostWindow::shown);
        QVERIFY(window.OpenWindow(QStringLiteral("Quorvel"), {10, 10}, {1280, 720}));
        // Opening returns before the window is shown; showing it takes the event loop, which runs
        // inside the wait below.
        QVERIFY(!window.GetHandle()->isVisible());
        QVERIFY(shown.wait(5000));
        QVERIFY(window.GetHandle()->isVisible());
        // The frame that showed the window was drawn with the application's content in it.
        EngineView* view = window.viewController()->view();
        QVERIFY(view->framesDrawn() >= 1);
        QVERIFY(view->rootView());
        QCOMPARE(view->rootView()->objectName(), QStringLiteral("fakeRoot"));
        QCOMPARE(view->window(), window.GetHandle());
        QCOMPARE(view->size(), window.ClientArea().size());
        // Shown for the first time: no wider than the free area of its screen.
        const QRect available = window.GetHandle()->screen()->availableGeometry();
        // On a screen with 800 free pixels the expected width is 800; with 1920 it stays 1280.
        QCOMPARE(window.GetHandle()->width(), std::min(1280, available.width()));
    }

    void registersPlugInsInTableOrder()
    {
        HostWindow window(projectWith(quorvel::testing::testPath("FAKE_APP_SILENT")));
        QVERIFY(window.OpenWindow(QStringLiteral("Quorvel"), {10, 10}, {1280, 720}));
        // Built from the host's own table, so the test checks that registration follows the table
        // and needs no change when an entry is added or moved.
        QStringList expected;
        for (const char* name : kPlatformPluginOrder)
            expected << QString::fromLatin1(name);
        QCOMPARE(PlatformRegistry::instance().registrationOrder(), expected);
        // The order above covers names only. These look-ups show that a usable object of the right
        // type stands behind them.
        QVERIFY(PlatformRegistry::instance().get<WindowManager>());
        QVERIFY(PlatformRegistry::instance().get<AppLinks>());
        QVERIFY(PlatformRegistry::instance().get<Tray>());
        QVERIFY(PlatformRegistry::instance().get<Share>());
        QVERIFY(PlatformRegistry::instance().get<AudioPlayer>());
        QVERIFY(PlatformRegistry::instance().get<AudioRecorder>());
        QVERIFY(PlatformRegistry::instance().get<SecureStorage>());
#if defined(QUORVEL_HAS_WEBRTC_PLUGIN) && defined(QUORVEL_HAS_MEDIA_ROOMS_PLUGIN)
        // Loaded on first use through the entry points their libraries export.
        QVERIFY(PlatformRegistry::instance().get<WebRtc>());
        QVERIFY(PlatformRegistry::instance().get<MediaRooms>());
#endif
        QVERIFY(PlatformRegistry::instance().get<TimeZone>());
    }

    void deferredPlugInsLoadOnceOnFirstUse()
    {
        PlatformRegistry& registry = PlatformRegistry::instance();
        int loads = 0;
        int emptyLoads = 0;
        // A null plug-in still takes its place in the registration order.
        registry.add(QStringLiteral("app_links"), nullptr);
        // The loader publishes under the name it was registered with, while find() is still
        // waiting for it. The registry therefore has to accept an add() from inside a load, and
        // the name must keep its one place in the order.
        registry.addDeferred(QStringLiteral("audio_player"), [&loads] {
            ++loads;
            PlatformRegistry::instance().add(QStringLiteral("audio_player"),
                                             std::make_shared<PlatformPlugin>());
        });
        registry.addDeferred(QStringLiteral("webrtc"), [&emptyLoads] { ++emptyLoads; });

        // Registered in its place, not loaded until asked for.
        QCOMPARE(registry.registrationOrder(),
                 (QStringList{QStringLiteral("app_links"), QStringLiteral("audio_player"),
                              QStringLiteral("webrtc")}));
        QVERIFY(registry.isRegistered(QStringLiteral("audio_player")));
        QCOMPARE(loads, 0);

        const std::shared_ptr<PlatformPlugin> first = registry.find(QStringLiteral("audio_player"));
        QVERIFY(first);
        // The second look-up must give the same object, not a fresh one from another load.
        QCOMPARE(registry.find(QStringLiteral("audio_player")), first);
        QCOMPARE(loads, 1);

        // A load that publishes nothing leaves the plug-in unavailable, and is not tried again.
        QVERIFY(!registry.find(QStringLiteral("webrtc")));
        QVERIFY(!registry.find(QStringLiteral("webrtc")));
        QCOMPARE(emptyLoads, 1);
        // Still three names: neither the finished load nor the empty one added or removed an
        // entry.
        QCOMPARE(registry.registrationOrder().size(), 3);
    }

    void missingLibraryFailsToCreateTheView()
    {
        // Capturing starts before the window is opened, because the message is written during the
        // failing call.
        testing::StderrCapture err;
        HostWindow window(projectWith(QStringLiteral("/nonexistent/app.so")));
        QVERIFY(!window.OpenWindow(QStringLiteral("Quorvel"), {10, 10}, {1280, 720}));
        QVERIFY(err.text().contains(QStringLiteral("Failed to create view controller.")));
    }

    void registrarNeedsARunningEngine()
    {
        testing::StderrCapture err;
        // Constructed but never run, which is the state in which a registrar must be refused.
        Engine engine(projectWith(quorvel::testing::testPath("FAKE_APP_SILENT")), 100, 100);
        QVERIFY(!engine.registrarForPlugin(QStringLiteral("tray")));
        QVERIFY(err.text().contains(
            QStringLiteral("Cannot get plugin registrar on an engine that isn't running; call Run first.")));
    }

    void destroyingTheWindowEndsTheLoopWithZero()
    {
        auto window = std::make_unique<HostWindow>(projectWith(quorvel::testing::testPath("FAKE_APP_DRAWS")));
        QVERIFY(window->OpenWindow(QStringLiteral("Quorvel"), {10, 10}, {1280, 720}));
        // Ties the end of the window to the end of the event loop; the exit code checked below
        // depends on it.
        window->SetQuitWhenClosed(true);
        auto windowManager = PlatformRegistry::instance().get<WindowManager>();
        QVERIFY(windowManager);
        // What the tray's quit does: destroy the window through the window-control plug-in.
        QTimer::singleShot(50, [windowManager] { windowManager->destroy(); });
        // A way out if the loop does not end by itself: the test then fails on 99 instead of
        // hanging.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
        QCOMPARE(QCoreApplication::exec(), 0);
        // The HostWindow object outlives its native window; after the destruction both of its
        // accessors must give null.
        QVERIFY(!window->GetHandle());
        QVERIFY(!window->viewController());
    }

    void preventedCloseOnlyAsks()
    {
        HostWindow window(projectWith(quorvel::testing::testPath("FAKE_APP_DRAWS")));
        QVERIFY(window.OpenWindow(QStringLiteral("Quorvel"), {10, 10}, {1280, 720}));
        auto windowManager = PlatformRegistry::instance().get<WindowManager>();
        // The window manager comes from the registry, which the opening of the window fills, so
        // this can only be set afterwards.
        windowManager->setPreventClose(true);
        QSignalSpy asked(windowManager.get(), &WindowManager::closeRequested);
        // close() returns false when the window refuses the close event. The request then shows up
        // only as the signal, and the window stays.
        QVERIFY(!window.GetHandle()->close());
        QCOMPARE(asked.count(), 1);
        QVERIFY(window.GetHandle());
    }

    void eventHandlerErrorsReachTheFrameworkHook()
    {
        QList<FrameworkErrorDetails> seen;
        // The hook writes into a local list, so it must not stay installed after this function
        // returns.
        ErrorHooks::setFrameworkHook([&seen](const FrameworkErrorDetails& d) { seen << d; });
        ThrowingObject target;
        QEvent event(QEvent::User);
        // sendEvent() delivers before it returns, so the hook has already run by the next line.
        // The exception must be caught on the way, or it would leave this test function.
        QCoreApplication::sendEvent(&target, &event);
        // Removed before the checks, because a failing QCOMPARE returns at once and would skip
        // anything placed after it.
        ErrorHooks::setFrameworkHook(nullptr);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().text, QStringLiteral("handler failed"));
    }
};

// Written out instead of using QTEST_MAIN, which would create a plain Qt application object. The
// tests run under the host's own class, and it has to exist before any widget is made.
int main(int argc, char** argv)
{
    HostApplication app(argc, argv);
    HostWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_host_window.moc"
