#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

#include <QWidget>

namespace quorvel {

class DesktopColorScheme;

struct Point {
    int x;
    int y;
};

struct Size {
    int width;
    int height;
};

// The host's main window: DPI-scaled creation, hidden until shown, the content view filling it, the
// title bar following the desktop's light or dark setting, and the end of the program when destroyed.
// The Windows build keeps the same steps on raw Win32 in runner/windows/.
class NativeWindow : public QObject {
    Q_OBJECT
public:
    // Answers the DPI of the screen nearest to a point; replaceable so tests can pretend any DPI.
    using DpiSource = std::function<int(const QPoint& point)>;
    static constexpr int kReferenceDpi = 96;

    NativeWindow();
    ~NativeWindow() override;

    bool OpenWindow(const QString& title, const Point& origin, const Size& size);
    // The first time, fits and centres the window on the free area of its screen (without panels and
    // docks), so that a screen smaller than the opening size still shows the whole window.
    bool ShowNormal();
    void EmbedContent(QWidget* content);
    QRect ClientArea() const;
    void SetQuitWhenClosed(bool quitWhenClosed);
    void ApplySystemTheme();

    QWidget* GetHandle() const { return _window; }
    // Whether the title bar was last set dark; nothing while the desktop setting could not be read.
    std::optional<bool> titleBarDark() const { return _titleBarDark; }

    static void SetDpiSource(DpiSource source);
    static int LiveWindowCount();
    // The scaled rectangle for a logical origin and size at a DPI, cut toward zero.
    static QRect ScaledGeometry(const Point& origin, const Size& size, int dpi);
    // `requested` made to fit `available` (no wider or taller than it) and centred in it.
    static QRect FittedGeometry(const QRect& requested, const QRect& available);

protected:
    virtual bool OnCreate() { return true; }
    virtual void OnWindowDestroyed() {}
    // Events of the main window; true when handled.
    virtual bool HandleMessage(QEvent* event);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _destroyWindow();
    void _onColorScheme(std::optional<bool> dark);
    void _onDestroyed();

    QPointer<QWidget> _window;
    QPointer<QWidget> _child;
    bool _quitWhenClosed = false;
    // Whether the window has been placed on its screen by its first showing.
    bool _placed = false;
    std::optional<bool> _titleBarDark;
    DesktopColorScheme* _colorScheme = nullptr;
};

} // namespace quorvel
