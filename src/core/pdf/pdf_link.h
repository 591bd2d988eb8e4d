#pragma once

#include <QList>
#include <QRectF>
#include <QString>

namespace quorvel {

// A link annotation of a page, as the PDF engine lists it: an optional URL, an optional destination
// page inside the document (from 1; 0 for none), and the rectangles it covers in PDF points of the
// page as shown, with the origin at the page's bottom-left corner.
struct PdfLink {
    QString url;
    int targetPage = 0;
    QList<QRectF> rects;

    bool operator==(const PdfLink&) const = default;
};

} // namespace quorvel
