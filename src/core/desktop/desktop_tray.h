#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace quorvel {

class Tray;
class WindowManager;

// Keeps the application running in the notification area: closing the main window only hides it, the
// tray icon brings it back, and the tray menu's "Quit Quorvel" ends the program. Every failure is
// written to the diagnostics log under "tray" and never shown. Without a working tray the close button
// closes the window, which ends the program.
class DesktopTray : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kIconAsset = "assets/tray/tray_icon.ico";
    static constexpr const char* kToolTip = "Quorvel";

    // Where the tray and the window control come from; the host's plug-ins unless a test says otherwise.
    struct Platform {
        std::function<std::shared_ptr<Tray>()> tray;
        std::function<std::shared_ptr<WindowManager>()> window;
        // The icon file; the application's assets unless set.
        QString iconPath;
    };

    static DesktopTray& instance();
    explicit DesktopTray(Platform platform);
    ~DesktopTray() override;

    // Runs on the first call only (a failed first call is not repeated); never fails.
    QCoro::Task<> init();
    bool initialised() const { return _initialised; }
    // The keys of the menu the tray shows, in order ("" for a separator).
    QStringList menuKeys() const;
    // A balloon message from the tray icon; false when there is no working tray to show it.
    bool showMessage(const QString& title, const QString& body);
    // Shows the main window when hidden (in the tray), restores it when minimised and gives it the
    // focus; never fails (failures are logged).
    QCoro::Task<> restore();

Q_SIGNALS:
    // The last balloon message was clicked.
    void messageClicked();

private:
    void _onMouseDown(Qt::MouseButton button);
    void _onMenuItem(const QString& key);
    void _onCloseRequested();
    void _unblockClose();
    QCoro::Task<> _quit();

    Platform _platform;
    std::shared_ptr<Tray> _tray;
    std::shared_ptr<WindowManager> _window;
    QStringList _menuKeys;
    bool _initialised = false;
};

} // namespace quorvel
