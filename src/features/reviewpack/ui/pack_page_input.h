#pragma once

#include <QPointF>
#include <QWidget>

#include <optional>

namespace quorvel {

class ReviewPackScreen;

// Lies over the shown page while a draw or tap tool is active and hands the pointer to the reader in page
// pixels: draw tools get down, move, up and cancel; tap tools get single taps.
class PackPageInput : public QWidget {
    Q_OBJECT
public:
    // A press that moves farther than this is no tap.
    static constexpr double kTapSlop = 8;

    PackPageInput(ReviewPackScreen& screen, QWidget* parent);
    // Places the receiver over `page`, drawn at `rect` of the parent; hidden when `active` is false.
    void place(int page, const QRectF& rect, bool active);
    int page() const { return _page; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ReviewPackScreen& _screen;
    int _page = 0;
    std::optional<QPointF> _pressAt;
    bool _drawing = false;
};

} // namespace quorvel
