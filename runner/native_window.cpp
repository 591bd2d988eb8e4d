#include "native_window.h"

#include "desktop_color_scheme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>

namespace quorvel {

namespace {
int g_liveWindows = 0;

NativeWindow::DpiSource& dpiSource()
{
    static NativeWindow::DpiSource source = [](const QPoint& point) {
        QScreen* screen = QGuiApplication::screenAt(point);
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        return screen ? qRound(screen->logicalDotsPerInch()) : NativeWindow::kReferenceDpi;
    };
    return source;
}
} // namespace

NativeWindow::NativeWindow()
{
    ++g_liveWindows;
}

NativeWindow::~NativeWindow()
{
    _destroyWindow();
    --g_liveWindows;
}

void NativeWindow::SetDpiSource(DpiSource source)
{
    dpiSource() = std::move(source);
}

int NativeWindow::LiveWindowCount()
{
    return g_liveWindows;
}

QRect NativeWindow::ScaledGeometry(const Point& origin, const Size& size, int dpi)
{
    const double scale = double(dpi) / kReferenceDpi;
    auto cut = [scale](int v) { return int(std::trunc(v * scale)); };
    return QRect(cut(origin.x), cut(origin.y), cut(size.width), cut(size.height));
}

QRect NativeWindow::FittedGeometry(const QRect& requested, const QRect& available)
{
    const QSize size = requested.size().boundedTo(available.size());
    QRect fitted(QPoint(0, 0), size);
    fitted.moveCenter(available.center());
    return fitted;
}

bool NativeWindow::OpenWindow(const QString& title, const Point& origin, const Size& size)
{
    _destroyWindow();
    _placed = false;

    const int dpi = dpiSource()(QPoint(origin.x, origin.y));
    const QRect geometry = ScaledGeometry(origin, size, dpi);

    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("hostWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    window->move(geometry.topLeft());
    window->resize(geometry.size());
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, &NativeWindow::_onDestroyed);
    _window = window;

    ApplySystemTheme();
    return OnCreate();
}

bool NativeWindow::ShowNormal()
{
    if (!_window)
        return false;
    const bool wasVisible = _window->isVisible();
    if (!_placed) {
        _placed = true;
        QScreen* screen = QGuiApplication::screenAt(_window->geometry().topLeft());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            _window->setGeometry(FittedGeometry(_window->geometry(), screen->availableGeometry()));
    }
    _window->showNormal();
    return wasVisible;
}

void NativeWindow::EmbedContent(QWidget* content)
{
    if (!_window || !content)
        return;
    _child = content;
    _window->layout()->addWidget(content);
    content->setFocus();
}

QRect NativeWindow::ClientArea() const
{
    return _window ? _window->rect() : QRect();
}

void NativeWindow::SetQuitWhenClosed(bool quitWhenClosed)
{
    _quitWhenClosed = quitWhenClosed;
}

void NativeWindow::ApplySystemTheme()
{
    if (!_window)
        return;
    if (!_colorScheme) {
        _colorScheme = new DesktopColorScheme(this);
        // Read again only when the desktop says the setting changed.
        connect(_colorScheme, &DesktopColorScheme::changed, this, &NativeWindow::ApplySystemTheme);
        connect(_colorScheme, &DesktopColorScheme::read, this, &NativeWindow::_onColorScheme);
    }
    // Asked without blocking: a slow or absent portal must not hold up the first frame.
    _colorScheme->requestPrefersDark();
}

void NativeWindow::_onColorScheme(std::optional<bool> dark)
{
    if (!dark || !_window)
        return;
    _titleBarDark = dark;
    DesktopColorScheme::setTitleBarDark(_window, *dark);
}

bool NativeWindow::HandleMessage(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && _child)
        _child->setFocus();
    return false;
}

bool NativeWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _window)
        return QObject::eventFilter(watched, event);
    // The window is about to be deleted (closed, or destroyed by the application): the destroy step
    // runs while the window and its content still exist.
    if (event->type() == QEvent::DeferredDelete) {
        _onDestroyed();
        return false;
    }
    if (HandleMessage(event))
        return true;
    return QObject::eventFilter(watched, event);
}

void NativeWindow::_destroyWindow()
{
    if (!_window)
        return;
    QWidget* window = _window;
    // Destroying from here is the object's own clean-up, not the window closing.
    disconnect(window, &QObject::destroyed, this, &NativeWindow::_onDestroyed);
    _window = nullptr;
    OnWindowDestroyed();
    delete window;
}

void NativeWindow::_onDestroyed()
{
    if (!_window)
        return;
    disconnect(_window, &QObject::destroyed, this, &NativeWindow::_onDestroyed);
    _window->removeEventFilter(this);
    _window = nullptr;
    _child = nullptr;
    OnWindowDestroyed();
    if (_quitWhenClosed)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

} // namespace quorvel
