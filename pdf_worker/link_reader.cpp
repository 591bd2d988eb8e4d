#include "link_reader.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <QHash>
#include <QUrl>

#include <cmath>
#include <exception>
#include <map>
#include <set>

namespace quorvel {

namespace {

using Rect = QPDFObjectHandle::Rectangle;

struct PageFrame {
    Rect box;
    int rotate = 0;
};

Rect normalized(const Rect& r)
{
    return Rect(std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx),
                std::max(r.lly, r.ury));
}

bool usable(const Rect& r)
{
    for (double v : {r.llx, r.lly, r.urx, r.ury}) {
        if (!std::isfinite(v))
            return false;
    }
    const double width = r.urx - r.llx;
    const double height = r.ury - r.lly;
    return width > 0 && height > 0 && width <= kMaxLinkExtent && height <= kMaxLinkExtent &&
           std::abs(r.llx) <= 2 * kMaxLinkExtent && std::abs(r.lly) <= 2 * kMaxLinkExtent;
}

int normalizedRotation(long long rotate)
{
    const long long turns = rotate % 360;
    const int degrees = int(turns < 0 ? turns + 360 : turns);
    return degrees % 90 == 0 ? degrees : 0;
}

long long rotationOf(QPDFPageObjectHelper& page)
{
    QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
    return rotate.isInteger() ? rotate.getIntValue() : 0;
}

PageFrame frameOf(QPDFPageObjectHelper& page)
{
    PageFrame frame;
    frame.box = normalized(page.getCropBox(false, false).getArrayAsRectangle());
    frame.rotate = normalizedRotation(rotationOf(page));
    return frame;
}

// From user space to the page as shown: relative to the box origin, then turned clockwise.
QRectF shown(const Rect& r, const PageFrame& frame)
{
    const double w = frame.box.urx - frame.box.llx;
    const double h = frame.box.ury - frame.box.lly;
    const auto map = [&](double x, double y) -> QPointF {
        x -= frame.box.llx;
        y -= frame.box.lly;
        switch (frame.rotate) {
        case 90:
            return {y, w - x};
        case 180:
            return {w - x, h - y};
        case 270:
            return {h - y, x};
        default:
            return {x, y};
        }
    };
    return QRectF(map(r.llx, r.lly), map(r.urx, r.ury)).normalized();
}

// The address of a URI action, or empty when it is not one a reader may offer. The string is a PDF
// text string: UTF-16 after a byte-order mark, PDFDocEncoding otherwise. Offered are web addresses
// with a host, mail and telephone links and the application's own links, as Qt reads them (the reader
// opens them through QUrl); anything else (a script, a local or network file, inline data, an address
// without a scheme) is dropped here, so that no later rule has to catch it.
QString offeredAddress(QPDFObjectHandle uri)
{
    const QString text = QString::fromStdString(uri.getUTF8Value()).trimmed();
    const QUrl url(text);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme();
    if (scheme == u"http" || scheme == u"https")
        return url.host().isEmpty() ? QString() : text;
    if (scheme == u"mailto" || scheme == u"tel" || scheme == u"quorvel")
        return text;
    return {};
}

class DestinationResolver {
public:
    DestinationResolver(QPDF& pdf, const std::vector<QPDFPageObjectHelper>& pages) : _pdf(pdf)
    {
        for (size_t i = 0; i < pages.size(); ++i)
            _pageIndex.insert(key(pages[i].getObjectHandle().getObjGen()), int(i));
        _pageCount = int(pages.size());
    }

    // The page (from 1) a destination points at, or 0.
    int page(QPDFObjectHandle dest, int depth = 0)
    {
        if (depth > 4 || dest.isNull())
            return 0;
        if (dest.isDictionary())
            return page(dest.getKey("/D"), depth + 1);
        if (dest.isString() || dest.isName())
            return page(_named(dest), depth + 1);
        if (!dest.isArray() || dest.getArrayNItems() < 1)
            return 0;
        QPDFObjectHandle first = dest.getArrayItem(0);
        if (first.isIndirect()) {
            const auto found = _pageIndex.constFind(key(first.getObjGen()));
            return found == _pageIndex.constEnd() ? 0 : found.value() + 1;
        }
        // Some producers give a page index instead of a page object.
        if (first.isInteger() && first.getIntValue() >= 0 && first.getIntValue() < _pageCount)
            return int(first.getIntValue()) + 1;
        return 0;
    }

private:
    static quint64 key(const QPDFObjGen& og) { return (quint64(og.getObj()) << 24) ^ quint64(og.getGen()); }

    QPDFObjectHandle _named(QPDFObjectHandle name)
    {
        const std::string key = name.isName() ? name.getName().substr(1) : name.getStringValue();
        if (!_names) {
            _names.emplace();
            QPDFObjectHandle root = _pdf.getRoot();
            QPDFObjectHandle names = root.getKey("/Names");
            if (names.isDictionary()) {
                std::set<QPDFObjGen> seen;
                collectNames(names.getKey("/Dests"), *_names, seen, 0);
            }
        }
        const auto found = _names->find(key);
        if (found != _names->end())
            return found->second;
        QPDFObjectHandle dests = _pdf.getRoot().getKey("/Dests");
        if (dests.isDictionary() && dests.hasKey("/" + key))
            return dests.getKey("/" + key);
        return QPDFObjectHandle::newNull();
    }

    // Every key of a name tree with its value (the first, when a key comes twice). The whole tree is
    // walked rather than searched by each node's /Limits: a producer that writes a key outside its
    // leaf's limits still means it, and other readers find it.
    static void collectNames(QPDFObjectHandle node, std::map<std::string, QPDFObjectHandle>& into,
                             std::set<QPDFObjGen>& seen, int depth)
    {
        if (depth > kMaxNameTreeDepth || !node.isDictionary())
            return;
        if (node.isIndirect() && !seen.insert(node.getObjGen()).second)
            return;
        QPDFObjectHandle names = node.getKey("/Names");
        if (names.isArray()) {
            const int count = names.getArrayNItems();
            for (int i = 0; i + 1 < count; i += 2) {
                QPDFObjectHandle key = names.getArrayItem(i);
                if (key.isString())
                    into.emplace(key.getStringValue(), names.getArrayItem(i + 1));
            }
        }
        QPDFObjectHandle kids = node.getKey("/Kids");
        if (kids.isArray()) {
            for (QPDFObjectHandle kid : kids.aitems())
                collectNames(kid, into, seen, depth + 1);
        }
    }

    // Deeper than any real name tree; a deeper one is a trap, not a document.
    static constexpr int kMaxNameTreeDepth = 32;

    QPDF& _pdf;
    // The document's named destinations, read at the first lookup.
    std::optional<std::map<std::string, QPDFObjectHandle>> _names;
    QHash<quint64, int> _pageIndex;
    int _pageCount = 0;
};

QList<pdfwire::Link> pageLinks(QPDFPageObjectHelper& page, DestinationResolver& resolver)
{
    const PageFrame frame = frameOf(page);
    QList<pdfwire::Link> links;
    for (QPDFAnnotationObjectHelper& annot : page.getAnnotations("/Link")) {
        try {
            const Rect rect = normalized(annot.getRect());
            if (!usable(rect))
                continue;
            QPDFObjectHandle dict = annot.getObjectHandle();
            pdfwire::Link link;
            QPDFObjectHandle action = dict.getKey("/A");
            if (action.isDictionary()) {
                QPDFObjectHandle type = action.getKey("/S");
                if (type.isNameAndEquals("/URI") && action.getKey("/URI").isString())
                    link.url = offeredAddress(action.getKey("/URI"));
                else if (type.isNameAndEquals("/GoTo"))
                    link.targetPage = resolver.page(action.getKey("/D"));
            } else if (dict.hasKey("/Dest")) {
                link.targetPage = resolver.page(dict.getKey("/Dest"));
            }
            if (link.url.isEmpty() && link.targetPage == 0)
                continue;
            link.rects.append(shown(rect, frame));
            links.append(link);
        } catch (const std::exception&) {
            // One unreadable annotation does not hide the others.
        }
    }
    return links;
}

} // namespace

QList<QList<pdfwire::Link>> readLinks(QPDF& pdf)
{
    QList<QList<pdfwire::Link>> all;
    try {
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        DestinationResolver resolver(pdf, pages);
        for (QPDFPageObjectHelper& page : pages) {
            try {
                all.append(pageLinks(page, resolver));
            } catch (const std::exception&) {
                all.append(QList<pdfwire::Link>());
            }
        }
    } catch (const std::exception&) {
        return {};
    }
    return all;
}

} // namespace quorvel

namespace quorvel {

std::optional<QList<QSizeF>> readPageSizes(QPDF& pdf)
{
    QList<QSizeF> sizes;
    try {
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        sizes.reserve(qsizetype(pages.size()));
        for (QPDFPageObjectHelper& page : pages) {
            const std::optional<QSizeF> size =
                shownPageSize(page.getMediaBox(false).getArrayAsRectangle(),
                              page.getCropBox(false, false).getArrayAsRectangle(), rotationOf(page));
            if (!size)
                return std::nullopt;
            sizes.append(*size);
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return sizes;
}

std::optional<QSizeF> shownPageSize(const Rect& media, const Rect& crop, long long rotate)
{
    const Rect m = normalized(media);
    const Rect c = normalized(crop);
    const Rect box(std::max(c.llx, m.llx), std::max(c.lly, m.lly), std::min(c.urx, m.urx),
                   std::min(c.ury, m.ury));
    if (!usable(box))
        return std::nullopt;
    const double width = box.urx - box.llx;
    const double height = box.ury - box.lly;
    return normalizedRotation(rotate) % 180 == 0 ? QSizeF(width, height) : QSizeF(height, width);
}

} // namespace quorvel
