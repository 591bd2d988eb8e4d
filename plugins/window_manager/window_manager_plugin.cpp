#include "window_manager_plugin.h"

#include "core/platform/plugin_registrar.h"

#include <QCloseEvent>
#include <QWidget>
#include <QWindowStateChangeEvent>
#include <stdexcept>

namespace quorvel {

QtWindowManager::QtWindowManager(QWidget* view) : _view(view)
{
}

QWidget* QtWindowManager::_window() const
{
    return _view ? _view->window() : nullptr;
}

void QtWindowManager::_watchWindow()
{
    QWidget* w = _window();
    if (!w || w == _watched)
        return;
    if (_watched)
        _watched->removeEventFilter(this);
    _watched = w;
    w->installEventFilter(this);
}

QCoro::Task<> QtWindowManager::ensureInitialized()
{
    if (!_window())
        throw std::runtime_error("The main window is not available");
    _watchWindow();
    co_return;
}

void QtWindowManager::show()
{
    if (QWidget* w = _window()) {
        w->show();
        w->raise();
    }
}

void QtWindowManager::hide()
{
    if (QWidget* w = _window())
        w->hide();
}

void QtWindowManager::focus()
{
    if (QWidget* w = _window()) {
        w->raise();
        w->activateWindow();
    }
}

void QtWindowManager::restore()
{
    if (QWidget* w = _window())
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
}

bool QtWindowManager::isVisible() const
{
    QWidget* w = _window();
    return w && w->isVisible();
}

bool QtWindowManager::isMinimized() const
{
    QWidget* w = _window();
    return w && w->isMinimized();
}

void QtWindowManager::setPreventClose(bool prevent)
{
    _watchWindow();
    _preventClose = prevent;
}

void QtWindowManager::destroy()
{
    _preventClose = false;
    if (QWidget* w = _window())
        w->deleteLater();
}

bool QtWindowManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _watched) {
        switch (event->type()) {
        case QEvent::Close:
            if (_preventClose) {
                event->ignore();
                Q_EMIT closeRequested();
                return true;
            }
            break;
        case QEvent::WindowActivate:
            Q_EMIT focusChanged(true);
            break;
        case QEvent::WindowDeactivate:
            Q_EMIT focusChanged(false);
            break;
        case QEvent::WindowStateChange:
            Q_EMIT minimizedChanged(_watched->isMinimized());
            break;
        default:
            break;
        }
    }
    return WindowManager::eventFilter(watched, event);
}

void RegisterWindowManagerPlugin(PluginRegistrar* registrar)
{
    if (registrar)
        registrar->publish(std::make_shared<QtWindowManager>(registrar->view()));
}

} // namespace quorvel
