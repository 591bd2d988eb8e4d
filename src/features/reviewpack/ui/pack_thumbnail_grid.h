#pragma once

#include "core/theme/app_metrics.h"
#include <QAbstractButton>
#include <QHash>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

namespace quorvel {

class PdfDocument;
class PackThumbnailCell;

// The pages of an open pack as a grid of thumbnails, three to a row, under a header with the page
// count. A cell's image is rendered in the PDF worker (off the UI thread) at no more than 96 dots per
// inch once the cell is first painted, so a long pack renders only what is scrolled to. The reader's
// current page is outlined in the accent colour; a tap on a cell reports its page. Pages count from 1.
// The grid draws from the reader's document and neither opens nor disposes it.
class PackThumbnailGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxDpi = 96;
    static constexpr double kCellAspect = 0.72; // width over height
    static constexpr int kColumns = 3;
    static constexpr int kGap = Space::mdPlus;
    // The sheet's height as a share of the window's: when it opens, and how far it drags.
    static constexpr double kOpenShare = 0.62;
    static constexpr double kMinShare = 0.40;
    static constexpr double kMaxShare = 0.95;

    PackThumbnailGrid(std::shared_ptr<PdfDocument> document, int pageCount, int currentPage,
                      std::function<void(int page)> onPick, QWidget* parent = nullptr);
    ~PackThumbnailGrid() override;

    int pageCount() const { return _pageCount; }
    int currentPage() const { return _currentPage; }
    // The cell of page `page`, or null.
    QAbstractButton* cell(int page) const;
    // The rendered image of page `page`, null until it arrived.
    QImage thumbnail(int page) const;

Q_SIGNALS:
    void thumbnailRendered(int page);

private:
    friend class PackThumbnailCell;
    void _request(int page, QSize box);

    std::shared_ptr<PdfDocument> _document;
    int _pageCount;
    int _currentPage;
    QList<PackThumbnailCell*> _cells;
    QHash<int, QImage> _images;
    QHash<int, QSize> _requested;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// Shows the thumbnail grid in a bottom sheet over the window of `context`. A pick closes the sheet, then
// calls `onPick` with the page.
void showPackThumbnails(QWidget* context, int currentPage, std::shared_ptr<PdfDocument> document,
                        std::function<void(int page)> onPick, int pageCount);

} // namespace quorvel
