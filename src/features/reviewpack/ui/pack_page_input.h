#pragma once

#include <QPointF>
#include <QWidget>

#include <optional>

namespace quorvel {

// Lies over the shown page while a draw or tap tool is active and hands the pointer on in page pixels:
// draw tools get down, move, up and cancel; tap tools get single taps.
class PackPageInput : public QWidget {
    Q_OBJECT
public:
    // A press that moves farther than this is no tap.
    static constexpr double kTapSlop = 8;
    // What the active tool does with the pointer.
    enum class Gesture { none, draw, tap };

    explicit PackPageInput(QWidget* parent);
    // Places the receiver over `page`, drawn at `rect` of the parent; hidden when `gesture` is none.
    void place(int page, const QRectF& rect, Gesture gesture);
    int page() const { return _page; }

Q_SIGNALS:
    void pointerDown(int page, QPointF at);
    void pointerMoved(QPointF at);
    // The gesture ended on a page drawn `width` by `height` pixels.
    void pointerUp(double width, double height);
    void pointerCancelled();
    void tapped(int page, QPointF at, double width, double height);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int _page = 0;
    Gesture _gesture = Gesture::none;
    std::optional<QPointF> _pressAt;
    bool _drawing = false;
};

} // namespace quorvel
