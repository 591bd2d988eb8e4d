#pragma once

#include "core/platform/platform_plugin.h"

#include <QCoroTask>

namespace quorvel {

// Main-window control: show, hide, focus, restore, block the close button and receive the close
// request, and destroy the window (which ends the program).
class WindowManager : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "window_manager";
    using PlatformPlugin::PlatformPlugin;

    virtual QCoro::Task<> ensureInitialized() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void focus() = 0;
    virtual void restore() = 0;
    virtual bool isVisible() const = 0;
    virtual bool isMinimized() const = 0;
    // While close is prevented, the close button only emits closeRequested.
    virtual void setPreventClose(bool prevent) = 0;
    virtual bool isPreventClose() const = 0;
    virtual void destroy() = 0;

Q_SIGNALS:
    void closeRequested();
    void focusChanged(bool focused);
    void minimizedChanged(bool minimized);
};

} // namespace quorvel
