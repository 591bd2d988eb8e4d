#pragma once

#include <QList>
#include <QRectF>

namespace quorvel {

// One match of a text search: the page it is on (from 0) and the rectangles it covers in PDF points of
// the page as shown, with the origin at the page's top-left corner (one per line of the match).
struct PdfSearchHit {
    int page = 0;
    QList<QRectF> rects;

    bool operator==(const PdfSearchHit&) const = default;
};

} // namespace quorvel
