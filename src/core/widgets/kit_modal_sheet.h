#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

namespace quorvel {

// A modal sheet that rises from the bottom of the window: a dimmed scrim over the whole window with a
// panel of content at the bottom, no wider than kMaxWidth. A tap on the scrim or Escape closes it; so
// does the content calling close(). The sheet deletes itself once closed.
class KitModalSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 640;
    // The share of the window's height the sheet may take, so the page under it stays in view.
    static constexpr double kDefaultMaxHeightShare = 0.85;

    // Opens the sheet with `content` over the window of `context`.
    static KitModalSheet* open(QWidget* context, QWidget* content,
                               double maxHeightShare = kDefaultMaxHeightShare);

    QWidget* content() const { return _content; }
    QWidget* panel() const { return _panel; }
    // The sheet that holds `widget`, or null.
    static KitModalSheet* of(const QWidget* widget);

    // Makes the panel as tall as `start` of the window's height, whatever its content asks, and lets
    // the member drag its handle between `min` and `max` of the window's height.
    void setHeightRange(double start, double min, double max);
    // The panel's share of the window's height while a range is set, else 0.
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
    KitModalSheet(QWidget* window, QWidget* content, double maxHeightShare);
    void _place();

    QWidget* _panel;
    QWidget* _content;
    double _maxHeightShare;
    QPointer<QWidget> _previousFocus;
    bool _closed = false;
    double _share = 0;
    double _minShare = 0;
    double _maxShare = 0;
    // Where a drag of the handle began (window y) and the share it began at.
    std::optional<int> _dragFromY;
    double _dragFromShare = 0;
};

} // namespace quorvel
