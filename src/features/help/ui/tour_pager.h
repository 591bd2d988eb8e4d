#pragma once

#include <QList>
#include <QWidget>

class QVariantAnimation;

namespace quorvel {

// Pages side by side, one in view, changed by swiping (dragging) or by animateTo(). In right-to-left
// the following page lies to the left.
class TourPager : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChangeMs = 280;

    explicit TourPager(QList<QWidget*> pages, QWidget* parent = nullptr);

    int current() const { return _current; }
    int count() const { return int(_pages.size()); }
    QWidget* page(int index) const { return _pages.value(index); }
    // Slides to `index` over kChangeMs with an ease-out curve.
    void animateTo(int index);

signals:
    // A new page became current, by a swipe or by animateTo().
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _setCurrent(int index);
    void _layoutPages();
    void _dragStart(QPointF at);
    void _dragMove(QPointF at);
    void _dragEnd(QPointF at);

    QList<QWidget*> _pages;
    int _current = 0;
    // The scroll position in pages (1.5 is halfway between the second and third page).
    double _position = 0;
    QVariantAnimation* _slide;
    bool _dragging = false;
    QPointF _dragOrigin;
    double _dragStartPosition = 0;
};

} // namespace quorvel
