#pragma once

#include <QHash>
#include <QImage>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;
class PdfDocument;

// The pack's pages side by side, one filling the view at a time, each fitted keeping its proportions and
// centred. Page images are rendered in the PDF worker (off the UI thread) at the fitted size, but never
// above 150 dots per inch. Pages turn by an animation paced by a `Clock`, or by a horizontal swipe; a
// quick vertical flick is reported for the owner to act on. The view neither opens nor disposes its
// document. Pages count from 1; the position counts from 0 (page 1 at 0.0).
class PackPageView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxDpi = 150;
    static constexpr std::chrono::milliseconds kTurnDuration{220};
    // A swipe let go faster than this (logical pixels per second) turns the page even before halfway.
    static constexpr double kSwipeFlingSpeed = 50;

    explicit PackPageView(QWidget* parent = nullptr);
    ~PackPageView() override;

    // Paces the page-turn animation and measures drag speeds (the system clock when not set).
    void setClock(Clock* clock);
    // Shows `page` of `document` at once, dropping any animation and every page image.
    void setDocument(std::shared_ptr<PdfDocument> document, int page);
    // Shows `page` at once.
    void setPage(int page);
    // Turns to `page` over `kTurnDuration` with an ease-out curve, from wherever the view is now.
    void animateTo(int page);
    // The page nearest to the middle of the view.
    int page() const { return _page; }
    double position() const { return _position; }
    bool isAnimating() const;
    // Whether a horizontal drag moves the pages.
    void setSwipeEnabled(bool enabled);
    bool swipeEnabled() const { return _swipeEnabled; }

    // Where the current page is drawn when the view is at rest: the whole width when the page is wider than
    // the view, else the whole height.
    QRectF pageRect() const { return pageRect(_page); }
    QRectF pageRect(int page) const;
    // Draws over each shown page (annotations): called with the painter set to the page's top-left
    // corner, the page number and the size the page is drawn at.
    using Decorator = std::function<void(QPainter&, int, const QSizeF&)>;
    void setDecorator(Decorator decorator);
    // The image shown for the current page; null until it has been rendered.
    QImage image() const { return _images.value(_page); }

Q_SIGNALS:
    // The page nearest to the middle changed (also for each page passed during a turn).
    void pageChanged(int page);
    // A turn or a swipe came to rest on `page`.
    void settled(int page);
    // A mostly vertical drag ended at `speed` logical pixels per second (positive downwards).
    void verticalFling(double speed);
    void rendered(int page);
    // A press and release without a drag on the shown page, at `at` in page pixels of a page drawn at `size`.
    void tapped(int page, QPointF at, QSizeF size);
    // Reading the page brought the PDF worker down (a decompression bomb, a PDFium crash).
    void pageFailed(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int _pageCount() const;
    void _setPosition(double position);
    void _tick();
    void _settle();
    void _render(int page);
    void _renderVisible();
    // +1 when later pages lie to the right (left-to-right reading), -1 in a right-to-left layout.
    int _forward() const;

    std::shared_ptr<PdfDocument> _document;
    Decorator _decorator;
    Clock* _clock;
    ClockTimer* _ticker;
    int _page = 1;
    double _position = 0;
    // The running turn.
    double _from = 0;
    double _to = 0;
    std::chrono::milliseconds _startedAt{0};
    bool _animating = false;
    // The drag in progress.
    bool _swipeEnabled = true;
    std::optional<QPointF> _pressAt;
    double _pressPosition = 0;
    bool _horizontalDrag = false;
    bool _verticalDrag = false;
    // The press began while swiping was off: it can only be a tap.
    bool _tapOnly = false;
    QPointF _lastAt;
    std::chrono::milliseconds _lastAtTime{0};
    QPointF _velocity;
    // Page images by page, with the pixel size they were asked for.
    QHash<int, QImage> _images;
    QHash<int, int> _tickets;
    int _ticket = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel
