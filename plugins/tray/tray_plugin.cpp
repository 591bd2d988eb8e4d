/*
 * Puts one QSystemTrayIcon behind the Tray interface. The setters and showMessage() reach it
 * through _icon(), which makes it on first use and throws once destroy() has run or when no
 * notification area exists. Clicks on the icon, its messages and its menu entries come back as
 * Tray signals. Nothing appears until setIcon() succeeds, as that is where the icon is shown.
 */
#include "tray_plugin.h"

#include "core/platform/plugin_registrar.h"

#include <QCursor>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <stdexcept>

namespace quorvel {

QtTray::QtTray() = default;

QtTray::~QtTray() = default;

QSystemTrayIcon& QtTray::_icon()
{
    if (_destroyed)
        throw std::runtime_error("The tray icon has been removed");
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        throw std::runtime_error("The desktop has no notification area");
    if (!_tray) {
        _tray = std::make_unique<QSystemTrayIcon>();
        connect(_tray.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger)
                        Q_EMIT mouseDown(Qt::LeftButton);
                    else if (reason == QSystemTrayIcon::Context)
                        Q_EMIT mouseDown(Qt::RightButton);
                });
        connect(_tray.get(), &QSystemTrayIcon::messageClicked, this, &Tray::messageClicked);
    }
    return *_tray;
}

void QtTray::setIcon(const QString& iconPath)
{
    QSystemTrayIcon& tray = _icon();
    const QIcon icon(iconPath);
    // Tested before the icon is replaced, so a failed call leaves the previous one in place.
    if (!QFileInfo::exists(iconPath) || icon.isNull())
        throw std::runtime_error("The tray icon cannot be read: " + iconPath.toStdString());
    tray.setIcon(icon);
    tray.show();
}

void QtTray::setToolTip(const QString& toolTip)
{
    _icon().setToolTip(toolTip);
}

void QtTray::setContextMenu(const QList<TrayMenuItem>& items)
{
    QSystemTrayIcon& tray = _icon();
    auto menu = std::make_unique<QMenu>();
    for (const TrayMenuItem& item : items) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.label);
        // Copied by value into the lambda, which outlives the caller's list.
        const QString key = item.key;
        connect(action, &QAction::triggered, this, [this, key] { Q_EMIT menuItemClicked(key); });
    }
    tray.setContextMenu(menu.get());
    // setContextMenu() takes no ownership, so _menu keeps the menu alive. The old one is deleted
    // here, after the icon has been given the new one.
    _menu = std::move(menu);
}

void QtTray::popUpContextMenu()
{
    // Desktops that open the menu themselves on a right click have it showing already.
    if (_menu && !_menu->isVisible())
        _menu->popup(QCursor::pos());
}

void QtTray::showMessage(const QString& title, const QString& body)
{
    QSystemTrayIcon& tray = _icon();
    if (!tray.supportsMessages())
        throw std::runtime_error("The tray cannot show messages");
    tray.showMessage(title, body);
}

void QtTray::destroy()
{
    _destroyed = true;
    if (_tray)
        _tray->hide();
    // The icon goes before the menu it refers to. Since _destroyed stays set, _icon() will not
    // make another.
    _tray.reset();
    _menu.reset();
}

void RegisterTrayPlugin(PluginRegistrar* registrar)
{
    if (registrar)
        registrar->publish(std::make_shared<QtTray>());
}

} // namespace quorvel
