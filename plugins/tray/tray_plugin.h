#pragma once

#include "core/platform/tray.h"

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace quorvel {

class PluginRegistrar;

// The tray over the desktop's notification area (Qt's system tray icon). Without a notification area
// every setter throws, so the application keeps a closable window.
class QtTray : public Tray {
    Q_OBJECT
public:
    QtTray();
    ~QtTray() override;

    void setIcon(const QString& iconPath) override;
    void setToolTip(const QString& toolTip) override;
    void setContextMenu(const QList<TrayMenuItem>& items) override;
    void popUpContextMenu() override;
    void destroy() override;
    void showMessage(const QString& title, const QString& body) override;

private:
    QSystemTrayIcon& _icon();

    std::unique_ptr<QSystemTrayIcon> _tray;
    std::unique_ptr<QMenu> _menu;
    bool _destroyed = false;
};

void RegisterTrayPlugin(PluginRegistrar* registrar);

} // namespace quorvel
