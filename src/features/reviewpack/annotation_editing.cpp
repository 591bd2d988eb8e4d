/*
 * Holds the stateless rules for working with annotations and links on a page: which types can be
 * resized or coloured, where a box ends up after a drag, whose annotations a filter lets through,
 * and which links react to a tap. moved and resized take the drag in the units of the page size W
 * and H but keep boxes as fractions of the page, from 0 to 1.
 */
#include "features/reviewpack/annotation_editing.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel::annoedit {

bool typeResizable(const QString& type)
{
    static const QStringList types{u"highlight"_s, u"rectangle"_s, u"box"_s,      u"underline"_s,
                                   u"line"_s,      u"ink"_s,       u"signature"_s};
    return types.contains(type);
}

bool typeSupportsColor(const QString& type)
{
    // An unknown type counts as colourable here, whereas typeResizable refuses types it doesn't
    // list.
    return type != u"note"_s && type != u"action"_s;
}

bool isSized(const QRectF& box)
{
    // Both sides must exceed the minimum, so a long line with no height is not sized.
    return box.width() > kSizedMin && box.height() > kSizedMin;
}

QRectF selectionFrame(const QRectF& box)
{
    if (isSized(box))
        return box;
    // The substitute frame is centred on the box's top-left corner, not on its middle.
    return {box.x() - kPointFrame / 2, box.y() - kPointFrame / 2, kPointFrame, kPointFrame};
}

double barTop(double frameTop)
{
    return std::max(kBarMinTop, frameTop - kBarLift);
}

QRectF moved(const QRectF& box, QPointF delta, double W, double H)
{
    // A page without a size would mean dividing by zero, so the box is returned unchanged.
    if (W <= 0 || H <= 0)
        return box;
    // The box is shifted back at an edge, not cut. On a page 500 wide, a drag of 50 adds 0.1: a
    // box from 0.85 to 0.95 would end at 1.05 and is moved to 0.9 to 1.0.
    QRectF out = box.translated(delta.x() / W, delta.y() / H);
    if (out.left() < 0)
        out.moveLeft(0);
    else if (out.right() > 1)
        out.moveRight(1);
    if (out.top() < 0)
        out.moveTop(0);
    else if (out.bottom() > 1)
        out.moveBottom(1);
    return out;
}

std::optional<QRectF> resized(const QRectF& box, Corner corner, QPointF delta, double W, double H)
{
    if (W <= 0 || H <= 0)
        return std::nullopt;
    const double dx = delta.x() / W;
    const double dy = delta.y() / H;
    double left = box.left();
    double top = box.top();
    double right = box.right();
    double bottom = box.bottom();
    // The corner names the two edges that follow the drag; the opposite corner stays where it is.
    const bool leftSide = corner == Corner::topLeft || corner == Corner::bottomLeft;
    const bool topSide = corner == Corner::topLeft || corner == Corner::topRight;
    (leftSide ? left : right) += dx;
    (topSide ? top : bottom) += dy;
    left = std::clamp(left, 0.0, 1.0);
    right = std::clamp(right, 0.0, 1.0);
    top = std::clamp(top, 0.0, 1.0);
    bottom = std::clamp(bottom, 0.0, 1.0);
    // This also catches an edge dragged past its opposite: left at 0.6 with right at 0.5 gives
    // -0.1, below any positive minimum.
    if (right - left < kMinResize || bottom - top < kMinResize)
        return std::nullopt;
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

bool isMine(const PackAnnotation& a, const QString& myName)
{
    if (a.visibility == u"private"_s)
        return true;
    // An empty name matches nobody; otherwise annotations with a blank author would count as the
    // user's own.
    return !myName.isEmpty() && a.createdByName.trimmed() == myName;
}

bool matchesFilter(const PackAnnotation& a, const QString& filter, const QString& myName)
{
    if (filter == u"all"_s)
        return true;
    if (filter == u"mine"_s)
        return isMine(a, myName);
    // Any other filter is a sharer's name as listed by sharers, hence the same trimming and the
    // same demand that the annotation is shared.
    return a.isShared && a.createdByName.trimmed() == filter;
}

QStringList sharers(const QList<PackAnnotation>& annotations, const QString& myName)
{
    QStringList names;
    for (const PackAnnotation& a : annotations) {
        const QString name = a.createdByName.trimmed();
        if (a.isShared && !name.isEmpty() && name != myName && !names.contains(name))
            names.append(name);
    }
    // By character code, as the server's names are compared elsewhere: no locale collation.
    std::sort(names.begin(), names.end(), [](const QString& l, const QString& r) { return l < r; });
    return names;
}

std::optional<QString> voteIdFromLink(const std::optional<QString>& url)
{
    if (!url)
        return std::nullopt;
    QString id = QUrlQuery(QUrl(*url).query()).queryItemValue(u"openResolutionVote"_s, QUrl::FullyDecoded);
    if (id.trimmed().isEmpty()) {
        // Finds the id where the query is empty, for example when the parameter stands after a "#"
        // and belongs to the fragment. This path needs exactly 36 hex digits or dashes.
        static const QRegularExpression pattern(u"openResolutionVote=([0-9a-fA-F-]{36})"_s);
        const QRegularExpressionMatch match = pattern.match(*url);
        id = match.hasMatch() ? match.captured(1) : QString();
    }
    id = id.trimmed();
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

namespace {

QString schemeOf(const QString& url)
{
    return QUrl(url).scheme().toLower();
}

} // namespace

bool isExternalScheme(const QString& url)
{
    static const QStringList schemes{u"http"_s, u"https"_s, u"mailto"_s, u"tel"_s};
    return schemes.contains(schemeOf(url));
}

bool isTappableLink(const PdfLink& link, const LinkHost& host)
{
    const std::optional<QString> url = link.url.isEmpty() ? std::nullopt : std::optional<QString>(link.url);
    // These links and handled vote links are checked before linksEnabled, so they react even when
    // ordinary links are switched off.
    if (url && schemeOf(*url) == u"quorvel"_s)
        return true;
    if (host.onVoteLink && voteIdFromLink(url))
        return true;
    if (!host.linksEnabled)
        return false;
    // Target pages count from 1; a smaller number means the link leads to no page.
    if (link.targetPage >= 1)
        return true;
    return url && isExternalScheme(*url);
}

QRectF linkArea(const QRectF& rect, const QSizeF& points, const QSizeF& shown)
{
    if (points.width() <= 0 || points.height() <= 0)
        return {};
    // PdfLink rectangles hold the bottom edge in top() and the top edge in bottom() (y grows upwards).
    const double sx = shown.width() / points.width();
    const double sy = shown.height() / points.height();
    // The y axis is flipped for drawing. With a page 800 points high shown at 400, a link from 700
    // to 720 gets its top at (800 - 720) * 0.5 = 40 and a height of 10.
    const double high = std::max(rect.top(), rect.bottom());
    const double low = std::min(rect.top(), rect.bottom());
    return {rect.left() * sx, (points.height() - high) * sy, rect.width() * sx, (high - low) * sy};
}

} // namespace quorvel::annoedit
