#pragma once

#include "core/pdf/pdf_wire.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <QList>
#include <QSizeF>

#include <optional>

class QPDF;

namespace quorvel {

// Link annotations of every page, read with qpdf: each link's URL (/A /S /URI: a web address with a
// host, a mail, telephone or quorvel link) or destination page (/Dest or /A /S /GoTo /D: an array
// naming a page, or a name looked up in /Root /Names /Dests and /Root /Dests), with its rectangle
// relative to the page's crop box and turned by /Rotate, so that it matches the page as PDFium shows
// it. Launch and script actions and addresses of any other kind give neither and are left out, as are
// rectangles that are not finite or absurdly large. A page that cannot be read is skipped; a
// document that cannot be read gives no links.
QList<QList<pdfwire::Link>> readLinks(QPDF& pdf);

// Every page's size in points as PDFium gives it (the crop box within the media box, turned by
// /Rotate), read from the structure qpdf has already parsed: asking PDFium page by page costs a
// page load each. Nothing when a page's boxes cannot be read.
std::optional<QList<QSizeF>> readPageSizes(QPDF& pdf);

// A page's size in points as PDFium shows it: its crop box as far as it lies on its media box, turned
// by its /Rotate (degrees, any multiple of 90; others count as none). Nothing when the box left is
// empty or larger than any page.
std::optional<QSizeF> shownPageSize(const QPDFObjectHandle::Rectangle& media,
                                    const QPDFObjectHandle::Rectangle& crop, long long rotate);

// The largest extent of a link rectangle that is kept: the largest page the PDF format allows
// (200 inches).
constexpr double kMaxLinkExtent = 14400.0;

} // namespace quorvel
