/*
 * Ties a tray icon to the main window so that closing hides the window instead of ending the
 * program. Set-up runs once after the first frame: it fetches both plug-ins, connects their
 * signals, fills the tray and blocks the window's close last. From then on the signals drive
 * everything: a left click or the open entry restores the window, a right click shows the menu, a
 * close request hides, and the quit entry undoes the block and destroys the window. The list of
 * menu keys doubles as the mark of a working tray: it is empty before set-up, after a failure and
 * after quitting.
 */
#include "core/desktop/desktop_tray.h"

#include "core/diag/diag.h"
#include "core/l10n/l10n.h"
#include "core/platform/after_first_frame.h"
#include "core/platform/error_hooks.h"
#include "core/platform/platform_registry.h"
#include "core/platform/tray.h"
#include "core/platform/window_manager.h"
#include "core/util/app_assets.h"
#include "core/util/async.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kTag = u"tray"_s;
const QString kOpen = u"open"_s;
const QString kQuit = u"quit"_s;

} // namespace

DesktopTray& DesktopTray::instance()
{
    // Allocated once and never deleted, so its destructor does not run among the other statics at
    // process exit.
    static DesktopTray* tray = new DesktopTray({
        .tray = [] { return PlatformRegistry::instance().get<Tray>(); },
        .window = [] { return PlatformRegistry::instance().get<WindowManager>(); },
        .iconPath = {},
    });
    return *tray;
}

DesktopTray::DesktopTray(Platform platform) : _platform(std::move(platform))
{
}

DesktopTray::~DesktopTray() = default;

QStringList DesktopTray::menuKeys() const
{
    return _menuKeys;
}

QCoro::Task<> DesktopTray::init()
{
    // The flag is set before the first suspension, so a second call made while the first still
    // waits for the frame returns at once, possibly before the tray is ready.
    if (std::exchange(_initialised, true))
        co_return;
    // The tray asks the desktop for its notification area and reads the icon file: nothing the first
    // frame shows, and the window cannot be closed before that frame has shown it.
    co_await afterFirstFrame::reached();
    std::exception_ptr failure;
    try {
        _tray = _platform.tray ? _platform.tray() : nullptr;
        _window = _platform.window ? _platform.window() : nullptr;
        if (!_tray)
            throw std::runtime_error("The tray plug-in is not available");
        // The checks come before any connection or tray call, so a missing plug-in leaves nothing
        // half set up.
        if (!_window)
            throw std::runtime_error("The window control plug-in is not available");
        // 1.
        connect(_tray.get(), &Tray::mouseDown, this, &DesktopTray::_onMouseDown);
        connect(_tray.get(), &Tray::menuItemClicked, this, &DesktopTray::_onMenuItem);
        connect(_tray.get(), &Tray::messageClicked, this, &DesktopTray::messageClicked);
        // 2. and 3.
        const QString icon = _platform.iconPath.isEmpty() ? AppAssets::path(QString::fromLatin1(kIconAsset))
                                                          : _platform.iconPath;
        _tray->setIcon(icon);
        _tray->setToolTip(QString::fromLatin1(kToolTip));
        // 4. The labels are looked up once, in the language of this moment.
        const QList<TrayMenuItem> menu{
            {.key = kOpen, .label = L10n::t(u"Open Quorvel"_s), .separator = false},
            {.key = {}, .label = {}, .separator = true},
            {.key = kQuit, .label = L10n::t(u"Quit Quorvel"_s), .separator = false},
        };
        _tray->setContextMenu(menu);
        // Filled only after the menu was accepted; from here on showMessage and _onMenuItem treat
        // the tray as working.
        _menuKeys = {kOpen, QString(), kQuit};
        // 5. and 6.
        connect(_window.get(), &WindowManager::closeRequested, this, &DesktopTray::_onCloseRequested);
        // Blocking comes after the icon and menu are in place, because a hidden window needs them
        // to be brought back.
        _window->setPreventClose(true);
        // 7.
        diag(kTag, u"init"_s, u"ok"_s);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    diag(kTag, u"init.FAIL"_s, ErrorHooks::describe(failure));
    // _tray may still be set after a failure, so the emptied key list is what tells showMessage
    // that the tray did not come up.
    _menuKeys.clear();
    if (_tray)
        disconnect(_tray.get(), nullptr, this, nullptr);
    _unblockClose();
}

bool DesktopTray::showMessage(const QString& title, const QString& body)
{
    // Only a tray that came up: a failed start leaves no icon to speak from.
    if (!_tray || _menuKeys.isEmpty())
        return false;
    try {
        _tray->showMessage(title, body);
        // True means that the tray took the message without throwing, not that the user saw it.
        return true;
    } catch (...) {
        diag(kTag, u"message.FAIL"_s, ErrorHooks::describe(std::current_exception()));
        return false;
    }
}

void DesktopTray::_unblockClose()
{
    // Null when set-up failed before the window control was fetched; there is no close block to
    // lift then.
    if (!_window)
        return;
    disconnect(_window.get(), nullptr, this, nullptr);
    try {
        _window->setPreventClose(false);
    } catch (...) {
    }
}

void DesktopTray::_onMouseDown(Qt::MouseButton button)
{
    if (button == Qt::LeftButton) {
        spawn(restore());
    } else if (button == Qt::RightButton) {
        try {
            _tray->popUpContextMenu();
        } catch (...) {
        }
    }
}

void DesktopTray::_onMenuItem(const QString& key)
{
    // The list holds an empty key for the separator, so contains() alone would let an empty key
    // through.
    if (key.isEmpty() || !_menuKeys.contains(key))
        return;
    if (key == kOpen)
        spawn(restore());
    else if (key == kQuit)
        spawn(_quit());
}

void DesktopTray::_onCloseRequested()
{
    // The application goes on in the background: timers, hubs and notifications keep running.
    try {
        _window->hide();
        diag(kTag, u"hide-on-close"_s);
    } catch (...) {
        diag(kTag, u"hide.FAIL"_s, ErrorHooks::describe(std::current_exception()));
    }
}

QCoro::Task<> DesktopTray::restore()
{
    // The set-up window control is preferred; before set-up one is fetched for this call only and
    // not kept in _window, so init still does its own wiring.
    try {
        // Also asked before the tray is set up (an incoming call right after start-up).
        const std::shared_ptr<WindowManager> window =
            _window ? _window : (_platform.window ? _platform.window() : nullptr);
        if (!window)
            throw std::runtime_error("The window control plug-in is not available");
        // Showing comes first, then un-minimising, then focus, since a window that is hidden or
        // minimised cannot usefully take the focus.
        if (!window->isVisible())
            window->show();
        if (window->isMinimized())
            window->restore();
        window->focus();
    } catch (...) {
        diag(kTag, u"restore.FAIL"_s, ErrorHooks::describe(std::current_exception()));
    }
    co_return;
}

QCoro::Task<> DesktopTray::_quit()
{
    // Has its own try block, so a tray that fails to go away does not keep the window from being
    // closed.
    try {
        _tray->destroy();
    } catch (...) {
    }
    // Later menu clicks and messages are ignored from here on.
    _menuKeys.clear();
    try {
        // The close handler is disconnected and the block lifted before the window is destroyed,
        // so that a close request raised on the way cannot hide the window instead.
        disconnect(_window.get(), nullptr, this, nullptr);
        _window->setPreventClose(false);
        _window->destroy();
    } catch (...) {
        diag(kTag, u"quit.FAIL"_s, ErrorHooks::describe(std::current_exception()));
    }
    co_return;
}

} // namespace quorvel
