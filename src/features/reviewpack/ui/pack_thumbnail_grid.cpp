/*
 * Shows a document's pages as a scrolling grid of numbered cards and reports the page that is
 * clicked. Images are made on demand: a cell that paints without one asks the grid, which starts
 * an asynchronous render, stores the result and repaints the cell. Pages count from 1 in the grid,
 * its cells and the callback, and from 0 in calls to the document. A flag shared with the running
 * renders tells them when the grid is gone. The free function at the end puts the grid in a modal
 * sheet that closes on a pick.
 */
#include "features/reviewpack/ui/pack_thumbnail_grid.h"

#include "core/l10n/l10n.h"
#include "core/pdf/pdf_document.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kSideMargin = Space::lg;
constexpr int kBottomMargin = Space::xl;
constexpr int kNumberHeight = 20;
constexpr int kCardPadding = Space::xs;

// The cells laid out three to a row; its height follows its width.
class ThumbnailGridBody : public QWidget {
public:
    using QWidget::QWidget;

    // In page order, as the index decides row and column. Filled before the body goes into the
    // scroll area, because the height depends on the count.
    QList<QWidget*> cells;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QSize cell = cellSize(width);
        // Rounds up, so 7 cells in three columns give (7 + 2) / 3 = 3 rows. No cells give 0 rows,
        // and the max() below then keeps the gap count from going negative.
        const int rows = (int(cells.size()) + PackThumbnailGrid::kColumns - 1) / PackThumbnailGrid::kColumns;
        return rows * cell.height() + std::max(0, rows - 1) * PackThumbnailGrid::kGap + kBottomMargin;
    }
    QSize sizeHint() const override { return {360, heightForWidth(360)}; }

    // Used for both the height and the placement, so the two agree. The width left after margins
    // and gaps is shared equally, and the floor of 24 keeps cells usable when the body is very
    // narrow, even if they then run past its edge.
    static QSize cellSize(int width)
    {
        const int cellWidth = std::max(
            24, (width - 2 * kSideMargin - (PackThumbnailGrid::kColumns - 1) * PackThumbnailGrid::kGap) /
                    PackThumbnailGrid::kColumns);
        return {cellWidth, int(std::round(cellWidth / PackThumbnailGrid::kCellAspect))};
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const QSize cell = cellSize(width());
        for (int i = 0; i < cells.size(); ++i) {
            const int row = i / PackThumbnailGrid::kColumns;
            const int column = i % PackThumbnailGrid::kColumns;
            QRect box(QPoint(kSideMargin + column * (cell.width() + PackThumbnailGrid::kGap),
                             row * (cell.height() + PackThumbnailGrid::kGap)),
                      cell);
            // Mirrors the box in right-to-left layouts, where the first column is on the right.
            cells[i]->setGeometry(QStyle::visualRect(layoutDirection(), rect(), box));
        }
    }
};

} // namespace

// One page: its image centred on a white card with a thin border, and its number under it.
class PackThumbnailCell : public QAbstractButton {
public:
    PackThumbnailCell(PackThumbnailGrid* grid, int page, QWidget* parent)
        : QAbstractButton(parent)
        , _grid(grid)
        , _page(page)
    {
        setObjectName(u"packThumb_%1"_s.arg(page));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(L10n::f(u"Page {0}"_s, {page}));
    }

    QRect cardRect() const { return rect().adjusted(1, 1, -1, -kNumberHeight); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool current = _page == _grid->currentPage();
        const KitPalette& palette = KitPalette::current();
        const QRect card = cardRect();
        painter.setPen(current ? QPen(palette.primary, 2) : QPen(palette.outline, 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        const QRect box = card.adjusted(kCardPadding, kCardPadding, -kCardPadding, -kCardPadding);
        // Asking from the paint event means that only cells which are actually painted get
        // rendered. Repaints while a render is pending ask again, and _request() ignores them.
        const QImage image = _grid->thumbnail(_page);
        if (image.isNull()) {
            _grid->_request(_page, box.size());
        } else {
            // The image is sized in device pixels and the box in logical ones, so it is fitted
            // again here; this also adapts it when the cell was resized after the render.
            QSizeF shown = QSizeF(image.size()).scaled(QSizeF(box.size()), Qt::KeepAspectRatio);
            const QRectF target(QPointF(box.center()) - QPointF(shown.width() / 2, shown.height() / 2),
                                shown);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, image);
        }
        if (hasFocus()) {
            painter.setPen(QPen(palette.primary, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        }
        QFont font = painter.font();
        font.setPixelSize(FontSize::caption);
        font.setBold(current);
        painter.setFont(font);
        painter.setPen(current ? palette.primary : palette.muted);
        painter.drawText(QRect(0, card.bottom(), width(), kNumberHeight), Qt::AlignCenter,
                         QString::number(_page));
    }

private:
    PackThumbnailGrid* _grid;
    int _page;
};

PackThumbnailGrid::PackThumbnailGrid(std::shared_ptr<PdfDocument> document, int pageCount, int currentPage,
                                     std::function<void(int)> onPick, QWidget* parent)
    : QWidget(parent)
    , _document(std::move(document))
    , _pageCount(pageCount)
    , _currentPage(currentPage)
{
    setObjectName(u"packThumbnails"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, Space::md, 0, 0);
    column->setSpacing(Space::md);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(kSideMargin + Space::xs, 0, kSideMargin + Space::xs, 0);
    header->setSpacing(Space::md);
    const auto titleColor = [] { return KitPalette::current().title; };
    header->addWidget(new AppIconView(AppIcon::gridView, IconSize::action, titleColor, this));
    header->addWidget(new KitText(L10n::t(u"Pages"_s), TextStyle::subtitleSemibold, titleColor, this));
    header->addStretch(1);
    auto* count = new KitText(
        L10n::f(u"{0} pages"_s, {pageCount}), TextStyle::label, [] { return KitPalette::current().muted; },
        this);
    count->setObjectName(u"packThumbCount"_s);
    count->setMaxLines(1);
    header->addWidget(count);
    column->addLayout(header);

    auto* scroll = new KitScrollArea(this);
    scroll->setObjectName(u"packThumbScroll"_s);
    auto* body = new ThumbnailGridBody;
    for (int page = 1; page <= pageCount; ++page) {
        auto* cell = new PackThumbnailCell(this, page, body);
        connect(cell, &QAbstractButton::clicked, this, [onPick, page] {
            if (onPick)
                onPick(page);
        });
        // The grid's list serves lookup by page, the body's list serves layout.
        _cells.append(cell);
        body->cells.append(cell);
    }
    scroll->setContent(body);
    column->addWidget(scroll, 1);
    // The reader's page is in view when the grid opens.
    QTimer::singleShot(0, scroll, [scroll, cell = QPointer<QWidget>(this->cell(currentPage))] {
        // Runs from the event loop after the constructor has returned. The pointer is null if
        // `currentPage` was out of range or the cell has been destroyed, and the view then stays
        // where it is.
        if (cell)
            scroll->ensureWidgetVisible(cell, 0, PackThumbnailGrid::kGap);
    });
}

// Renders still running hold the same flag and return without touching the grid once it is false.
PackThumbnailGrid::~PackThumbnailGrid()
{
    *_alive = false;
}

QAbstractButton* PackThumbnailGrid::cell(int page) const
{
    // Page 1 is at index 0; a page outside the range gives null, which callers have to check.
    return page >= 1 && page <= _cells.size() ? _cells.at(page - 1) : nullptr;
}

QImage PackThumbnailGrid::thumbnail(int page) const
{
    // A page without a stored image gives a null image, which the cell takes as the cue to request
    // one.
    return _images.value(page);
}

// Starts at most one render per page, sized for the box of that first request. A later resize
// scales the stored image, and a page whose render failed is not tried again.
void PackThumbnailGrid::_request(int page, QSize box)
{
    if (!_document || _document->isDisposed() || box.isEmpty() || _requested.contains(page))
        return;
    const QSizeF points = _document->pageSize(page - 1);
    // Returns before the page is recorded, so a later paint can ask again.
    if (points.isEmpty())
        return;
    // Fitted into the cell, never above the dots-per-inch cap.
    const double ratio = devicePixelRatioF();
    // A page of 400 by 500 points in a 100 by 150 box at a pixel ratio of 2 is fitted into 200 by
    // 300 and becomes 200 by 250.
    QSizeF pixels = points.scaled(QSizeF(box) * ratio, Qt::KeepAspectRatio);
    // A point is 1/72 inch, so this is the page's size in pixels at kMaxDpi. Both sizes have the
    // page's proportions, which is why comparing widths is enough.
    const QSizeF cap = points * (kMaxDpi / 72.0);
    if (pixels.width() > cap.width())
        pixels = cap;
    // A very long, thin page could round to zero pixels on one side.
    const QSize size = pixels.toSize().expandedTo(QSize(1, 1));
    // Recorded before the render starts, so repaints during the wait do not start a second one.
    _requested.insert(page, size);
    // Everything is passed as a parameter because parameters are copied into the coroutine's
    // frame, while captures would be lost with the temporary lambda at the first suspension. The
    // shared pointer also keeps the document alive during the render.
    spawn([](PackThumbnailGrid* grid, std::shared_ptr<bool> alive, std::shared_ptr<PdfDocument> document,
             int page, QSize size) -> QCoro::Task<> {
        QImage image;
        try {
            image = co_await document->render(page - 1, size);
        } catch (const std::exception&) {
            // The cell stays blank.
        }
        // The flag comes first: after the wait `grid` may be dangling, and nothing may be read
        // through it until this has passed.
        if (!*alive || image.isNull())
            co_return;
        // Stored before the repaint and the signal, so both find the image in place.
        grid->_images.insert(page, image);
        if (QAbstractButton* cell = grid->cell(page))
            cell->update();
        Q_EMIT grid->thumbnailRendered(page);
    }(this, _alive, _document, page, size));
}

void showPackThumbnails(QWidget* context, int currentPage, std::shared_ptr<PdfDocument> document,
                        std::function<void(int)> onPick, int pageCount)
{
    // The pick callback is built before the sheet exists, so both share this holder, which is
    // filled once the sheet is open. The QPointer inside turns null if the sheet is destroyed.
    auto sheet = std::make_shared<QPointer<KitModalSheet>>();
    auto* grid = new PackThumbnailGrid(std::move(document), pageCount, currentPage,
                                       [sheet, onPick = std::move(onPick)](int page) {
                                           // The sheet is dismissed before the pick is passed on.
                                           if (*sheet)
                                               (*sheet)->dismiss();
                                           if (onPick)
                                               onPick(page);
                                       });
    *sheet = KitModalSheet::open(context, grid,
                                 KitSheetHeight::draggable(PackThumbnailGrid::kOpenShare,
                                                           PackThumbnailGrid::kMinShare,
                                                           PackThumbnailGrid::kMaxShare));
}

} // namespace quorvel
