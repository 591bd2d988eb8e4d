#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

namespace quorvel {

// How tall a modal sheet's panel is, as shares of the window's height. Without `start` the panel is as
// tall as its content asks, up to `max`, so the page under it stays in view. With `start` it is that
// tall whatever its content asks, and the member drags its handle between `min` and `max`.
struct KitSheetHeight {
    double max = 0.85;
    double min = 0;
    std::optional<double> start;

    static KitSheetHeight fitting(double max) { return {max, 0, std::nullopt}; }
    static KitSheetHeight draggable(double start, double min, double max) { return {max, min, start}; }
};

// A modal sheet that rises from the bottom of the window: a dimmed scrim over the whole window with a
// panel of content at the bottom, no wider than kMaxWidth. A tap on the scrim or Escape closes it; so
// does the content calling close(). The sheet deletes itself once closed.
class KitModalSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 640;

    // Opens the sheet with `content` over the window of `context`.
    static KitModalSheet* open(QWidget* context, QWidget* content, KitSheetHeight height = {});

    QWidget* content() const { return _content; }
    QWidget* panel() const { return _panel; }
    // The sheet that holds `widget`, or null.
    static KitModalSheet* of(const QWidget* widget);

    // The panel's share of the window's height when opened with a start share, else 0.
    double heightShare() const { return _share; }

public Q_SLOTS:
    // Closes the sheet (once) and emits `closed`.
    void dismiss();

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    KitModalSheet(QWidget* window, QWidget* content, KitSheetHeight height);
    void _place();

    QWidget* _panel;
    QWidget* _content;
    QPointer<QWidget> _previousFocus;
    bool _closed = false;
    double _maxShare;
    double _minShare;
    // Fixed and draggable while above 0; else the panel fits its content.
    double _share;
    // Where a drag of the handle began (window y) and the share it began at.
    std::optional<int> _dragFromY;
    double _dragFromShare = 0;
};

} // namespace quorvel
