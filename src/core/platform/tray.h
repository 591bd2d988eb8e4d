#pragma once

#include "core/platform/platform_plugin.h"

#include <QList>
#include <QString>

#include <stdexcept>

namespace quorvel {

// One row of the tray icon's context menu: an item chosen by its key, or a separator.
struct TrayMenuItem {
    QString key;
    QString label;
    bool separator = false;

    bool operator==(const TrayMenuItem&) const = default;
};

// The icon in the desktop's notification area, its tooltip and its context menu. Setters throw
// std::runtime_error when the desktop has no notification area or the icon cannot be made.
class Tray : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "tray";
    using PlatformPlugin::PlatformPlugin;

    virtual void setIcon(const QString& iconPath) = 0;
    virtual void setToolTip(const QString& toolTip) = 0;
    virtual void setContextMenu(const QList<TrayMenuItem>& items) = 0;
    virtual void popUpContextMenu() = 0;
    // Takes the icon out of the notification area for good.
    virtual void destroy() = 0;
    // A short balloon message from the icon, for desktops without a notification service. Throws when
    // the tray cannot show one.
    virtual void showMessage(const QString& title, const QString& body)
    {
        Q_UNUSED(title)
        Q_UNUSED(body)
        throw std::runtime_error("This tray cannot show messages");
    }

Q_SIGNALS:
    // A button pressed on the icon; releases are not reported.
    void mouseDown(Qt::MouseButton button);
    void menuItemClicked(const QString& key);
    void messageClicked();
};

} // namespace quorvel
