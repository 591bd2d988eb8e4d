#pragma once

#include "core/platform/window_manager.h"

#include <QPointer>

class QWidget;

namespace quorvel {

class PluginRegistrar;

// Window control over the host's top-level widget, found through the engine view it contains.
class QtWindowManager : public WindowManager {
    Q_OBJECT
public:
    explicit QtWindowManager(QWidget* view);

    QCoro::Task<> ensureInitialized() override;
    void show() override;
    void hide() override;
    void focus() override;
    void restore() override;
    bool isVisible() const override;
    bool isMinimized() const override;
    void setPreventClose(bool prevent) override;
    bool isPreventClose() const override { return _preventClose; }
    void destroy() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* _window() const;
    void _watchWindow();

    QPointer<QWidget> _view;
    QPointer<QWidget> _watched;
    bool _preventClose = false;
};

void RegisterWindowManagerPlugin(PluginRegistrar* registrar);

} // namespace quorvel
