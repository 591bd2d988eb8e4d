#include "core/desktop/desktop_tray.h"
#include "core/diag/diag_log.h"
#include "core/l10n/l10n.h"
#include "core/platform/after_first_frame.h"
#include "core/platform/platform_registry.h"
#include "core/platform/tray.h"
#include "core/platform/window_manager.h"
#include "host_window.h"
#include "support/task_wait.h"
#include "test_paths.h"
#include "tray_plugin.h"

#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

EngineProject drawingProject()
{
    EngineProject project = EngineProject::fromDataFolder(u"/nonexistent"_s, {});
    project.aotLibraryPath = quorvel::testing::testPath("FAKE_APP_DRAWS");
    return project;
}

// The tray icon service as the tray sees it, with a notification area or without one.
class FakeTray : public Tray {
public:
    bool available = true;
    QString icon;
    QString toolTip;
    QList<QList<TrayMenuItem>> menus;
    int popUps = 0;
    bool destroyed = false;

    void setIcon(const QString& path) override
    {
        if (!available)
            throw std::runtime_error("no notification area");
        icon = path;
    }
    void setToolTip(const QString& text) override { toolTip = text; }
    void setContextMenu(const QList<TrayMenuItem>& items) override { menus << items; }
    void popUpContextMenu() override { ++popUps; }
    void destroy() override { destroyed = true; }

    void press(Qt::MouseButton button) { Q_EMIT mouseDown(button); }
    void choose(const QString& key) { Q_EMIT menuItemClicked(key); }
};

bool logged(const QString& event)
{
    for (const QString& line : DiagLog::instance().lines()) {
        if (line.contains(u"[tray]"_s) && line.contains(event))
            return true;
    }
    return false;
}

} // namespace

// The tray over the real host window and its window-control plug-in.
class DesktopTrayTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HostWindow> _host;
    std::shared_ptr<FakeTray> _fake;

    // A shown host window and a tray over it, not yet initialised.
    std::unique_ptr<DesktopTray> trayOverShownWindow(std::shared_ptr<Tray> tray)
    {
        _host = std::make_unique<HostWindow>(drawingProject());
        if (!_host->OpenWindow(u"Quorvel"_s, {10, 10}, {640, 480}))
            return nullptr;
        _host->SetQuitWhenClosed(true);
        if (!QTest::qWaitFor([this] { return _host->GetHandle()->isVisible(); }, 5000))
            return nullptr;
        return std::make_unique<DesktopTray>(DesktopTray::Platform{
            .tray = [tray] { return tray; },
            .window = [] { return PlatformRegistry::instance().get<WindowManager>(); },
            .iconPath = {},
        });
    }

    // A shown host window and a tray over it, initialised.
    std::unique_ptr<DesktopTray> openWith(std::shared_ptr<Tray> tray)
    {
        auto desktop = trayOverShownWindow(std::move(tray));
        if (desktop)
            testing::waitTask(desktop->init());
        return desktop;
    }

    // Runs the event loop as the host program does; its exit code, or 99 when it did not end.
    static int runLoop(std::function<void()> action)
    {
        QTimer::singleShot(20, action);
        QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
        return QCoreApplication::exec();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // As in the host program: only destroying the main window ends the loop.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }

    void init()
    {
        DiagLog::instance().clear();
        L10n::setLanguage(AppLanguage::english);
        _fake = std::make_shared<FakeTray>();
    }

    void cleanup()
    {
        _host.reset();
        _fake.reset();
        PlatformRegistry::instance().clear();
        L10n::setLanguage(AppLanguage::english);
    }

    void closingHidesAndTheIconBringsTheWindowBack()
    {
        auto tray = openWith(_fake);
        QVERIFY(tray);
        QCOMPARE(_fake->toolTip, u"Quorvel"_s);
        QVERIFY(_fake->icon.endsWith(u"assets/tray/tray_icon.ico"_s));
        QVERIFY2(QFileInfo::exists(_fake->icon), qPrintable(_fake->icon));
        QVERIFY(logged(u"init  ok"_s));
        QWidget* window = _host->GetHandle();

        QVERIFY(!window->close());
        QVERIFY(_host->GetHandle());
        QVERIFY(!window->isVisible());
        QVERIFY(logged(u"hide-on-close"_s));

        _fake->press(Qt::LeftButton);
        QTRY_VERIFY(window->isVisible());

        window->showMinimized();
        QTRY_VERIFY(window->isMinimized());
        _fake->choose(u"open"_s);
        QTRY_VERIFY(!window->isMinimized());
        QVERIFY(window->isVisible());

        // A right click opens the menu; a key that is not in it does nothing.
        _fake->press(Qt::RightButton);
        QCOMPARE(_fake->popUps, 1);
        window->hide();
        _fake->choose(u"settings"_s);
        QTest::qWait(50);
        QVERIFY(!window->isVisible());
    }

    void quitRemovesTheIconAndEndsTheProgramWithZero()
    {
        auto tray = openWith(_fake);
        QVERIFY(tray);
        QCOMPARE(runLoop([this] { _fake->choose(u"quit"_s); }), 0);
        QVERIFY(_fake->destroyed);
        QVERIFY(!_host->GetHandle());
    }

    void withoutANotificationAreaClosingEndsTheProgram_data()
    {
        QTest::addColumn<bool>("realTray");
        QTest::newRow("tray that cannot make its icon") << false;
        // The real plug-in on a desktop without a notification area (the offscreen platform).
        QTest::newRow("real tray plug-in") << true;
    }

    void withoutANotificationAreaClosingEndsTheProgram()
    {
        QFETCH(bool, realTray);
        _fake->available = false;
        std::shared_ptr<Tray> tray =
            realTray ? std::shared_ptr<Tray>(std::make_shared<QtTray>()) : std::shared_ptr<Tray>(_fake);
        auto desktop = openWith(tray);
        QVERIFY(desktop);
        QVERIFY(logged(u"init.FAIL"_s));
        QVERIFY(!PlatformRegistry::instance().get<WindowManager>()->isPreventClose());
        QCOMPARE(runLoop([this] { _host->GetHandle()->close(); }), 0);
        QVERIFY(!_host->GetHandle());
    }

    // At start-up the tray waits for the first frame: asking the desktop for its notification area and
    // reading the icon file would hold that frame up, and nothing in it needs the tray.
    void theTraySetsUpOnceTheFirstFrameIsOnScreen()
    {
        auto desktop = trayOverShownWindow(_fake);
        QVERIFY(desktop);
        afterFirstFrame::hold();
        QCoro::Task<> starting = desktop->init();
        QVERIFY(_fake->icon.isEmpty());
        QVERIFY(_fake->menus.isEmpty());

        afterFirstFrame::release();
        testing::waitTask(std::move(starting));
        QVERIFY(!_fake->icon.isEmpty());
        QCOMPARE(_fake->menus.size(), 1);
        QVERIFY(!logged(u"init.FAIL"_s));
    }

    void initRunsOnceAndKeepsItsMenuLanguage()
    {
        auto tray = openWith(_fake);
        QVERIFY(tray);
        L10n::setLanguage(AppLanguage::arabic);
        testing::waitTask(tray->init());
        QCOMPARE(_fake->menus.size(), 1);
        const QList<TrayMenuItem> expected{
            {.key = u"open"_s, .label = u"Open Quorvel"_s, .separator = false},
            {.key = {}, .label = {}, .separator = true},
            {.key = u"quit"_s, .label = u"Quit Quorvel"_s, .separator = false},
        };
        QCOMPARE(_fake->menus.first(), expected);
        QCOMPARE(DiagLog::instance().lines().filter(u"[tray]"_s).size(), 1);
    }
};

QTEST_MAIN(DesktopTrayTest)
#include "tst_desktop_tray.moc"
