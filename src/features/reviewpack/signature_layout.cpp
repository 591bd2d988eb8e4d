/*
 * Converts between page fractions, shown pixels and A4 points, and picks which placeholders and
 * pages signing visits. placeholderRect and placeholderBoxOfDrag cross the same flip in opposite
 * directions: points count up from the page's bottom, fractions and pixels down from its top.
 * mySignTargets builds the page-ordered list that nextSignPage depends on and that signedCount and
 * firstFocus are also meant for. The functions keep no state. Those that take pixels divide by W
 * and H, so both must be above zero.
 */
#include "features/reviewpack/signature_layout.h"

#include <algorithm>
#include <set>

namespace quorvel::signlayout {

namespace {

// Clamps without asserting when the upper bound falls below the lower one (a box beyond the page's
// edge): the lower bound wins.
double clampTo(double value, double low, double high)
{
    return std::max(low, std::min(value, high));
}

} // namespace

int effectivePage(const SignaturePlaceholder& placeholder)
{
    return placeholder.packPageNumber >= 1 ? placeholder.packPageNumber : placeholder.pageNumber;
}

QRectF placeholderRect(const SignaturePlaceholder& p, double W, double H)
{
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    if (p.packPageNumber >= 1 && p.nw > 0 && p.nh > 0) {
        x = clampTo(p.nx, 0, 1);
        y = clampTo(p.ny, 0, 1);
        // The size is cut to what is left beside the origin: nx 0.8 with nw 0.5 gives x 0.8 and w
        // 0.2.
        w = clampTo(p.nw, 0, 1 - x);
        h = clampTo(p.nh, 0, 1 - y);
    } else {
        x = clampTo(p.xPt / kPageWidthPt, 0, 0.99);
        // Beyond 0.98 of the width the minimum width does not fit: the box keeps the minimum and runs
        // off the page's edge by a little rather than failing.
        w = clampTo(p.widthPt / kPageWidthPt, 0.02, 1 - x);
        // h is settled before y because y's upper bound is 1 - h. The box's top edge in points is
        // yPt + heightPt, so yPt 92 with heightPt 50 gives y = 1 - 142 / 842, about 0.83.
        h = clampTo(p.heightPt / kPageHeightPt, 0.02, 0.6);
        y = clampTo(1 - (p.yPt + p.heightPt) / kPageHeightPt, 0, 1 - h);
    }
    return {x * W, y * H, w * W, h * H};
}

PlaceholderBox placeholderBoxOfDrag(QPointF a, QPointF b, double W, double H)
{
    const QRectF rect = QRectF(a, b).normalized();
    const double fx = clampTo(rect.left() / W, 0, 1);
    const double fy = clampTo(rect.top() / H, 0, 1);
    double fw = clampTo(rect.width() / W, 0, 1);
    double fh = clampTo(rect.height() / H, 0, 1);
    // Width and height are tested apart: a long flat drag keeps its width and takes only the
    // default height. On a page 1000 pixels wide a drag under 50 pixels becomes 140 / 595, about
    // 0.24 of the width.
    if (fw < 0.05)
        fw = kTapBoxWidthPt / kPageWidthPt;
    if (fh < 0.03)
        fh = kTapBoxHeightPt / kPageHeightPt;
    // yPt is the box's bottom edge. Near the foot of the page the default height can push it below
    // zero: fy 0.98 with fh 0.059 gives -0.039, which the clamp turns into 0.
    return {
        .xPt = clampTo(fx * kPageWidthPt, 0, kPageWidthPt),
        .yPt = clampTo((1 - fy - fh) * kPageHeightPt, 0, kPageHeightPt),
        .widthPt = clampTo(fw * kPageWidthPt, 20, kPageWidthPt),
        .heightPt = clampTo(fh * kPageHeightPt, 15, kPageHeightPt),
    };
}

QRectF signatureTapBox(QPointF at, double W, double H)
{
    // The result is in page fractions, not pixels. A tap at 0.9 of the width gives a left edge of
    // 0.7, so the 0.3 wide box still fits.
    return {clampTo(at.x() / W, 0, 1 - kSignatureWidth), clampTo(at.y() / H, 0, 1 - kSignatureHeight),
            kSignatureWidth, kSignatureHeight};
}

FlatStrokes flatten(const QList<QList<QPointF>>& strokes)
{
    FlatStrokes flat;
    for (const QList<QPointF>& stroke : strokes) {
        if (stroke.isEmpty())
            continue;
        // The break is the point count before this stroke is added, so strokes of 3, 0 and 2
        // points give the single break 3.
        if (!flat.points.isEmpty())
            flat.breaks.append(int(flat.points.size()));
        for (const QPointF& p : stroke)
            flat.points.append({p.x(), p.y()});
    }
    return flat;
}

QList<int> signAllTargetPages(const QList<AgendaNavItem>& agenda)
{
    std::set<int> pages;
    for (const AgendaNavItem& item : agenda)
        for (const AgendaNavAttachment& file : item.attachments)
            if (file.startPageNumber > 0)
                pages.insert(file.startPageNumber);
    // The fallback is for the whole agenda, not per item: one attachment with a page is enough to
    // leave out all agenda start pages.
    if (pages.empty())
        for (const AgendaNavItem& item : agenda)
            if (item.agendaStartPageNumber > 0)
                pages.insert(item.agendaStartPageNumber);
    return QList<int>(pages.cbegin(), pages.cend());
}

QList<SignaturePlaceholder> mySignTargets(const QList<SignaturePlaceholder>& placeholders,
                                          const QString& myEmail)
{
    QList<SignaturePlaceholder> targets;
    // Without this check an empty address would match every placeholder that has no assignee
    // address.
    if (myEmail.isEmpty())
        return targets;
    for (const SignaturePlaceholder& p : placeholders)
        if (p.assignedUserEmail.trimmed().toLower() == myEmail)
            targets.append(p);
    // Stable, so placeholders on the same page keep the order they came in.
    std::stable_sort(targets.begin(), targets.end(),
                     [](const auto& a, const auto& b) { return effectivePage(a) < effectivePage(b); });
    return targets;
}

int signedCount(const QList<SignaturePlaceholder>& targets)
{
    return int(std::count_if(targets.cbegin(), targets.cend(), [](const auto& p) { return p.isSigned(); }));
}

std::optional<int> nextSignPage(const QList<SignaturePlaceholder>& targets, int page)
{
    std::optional<int> first;
    for (const SignaturePlaceholder& p : targets) {
        if (!p.isPending())
            continue;
        if (!first)
            first = effectivePage(p);
        // Relies on ascending pages. With pending targets on 3, 7 and 12, page 7 leads to 12, and
        // page 12 wraps round to 3.
        if (effectivePage(p) > page)
            return effectivePage(p);
    }
    return first;
}

std::optional<SignaturePlaceholder> firstFocus(const QList<SignaturePlaceholder>& targets,
                                               const QString& focusId)
{
    if (targets.isEmpty())
        return std::nullopt;
    // A match by id is returned even when it is no longer pending; an unknown id falls through to
    // the pending search.
    if (!focusId.isEmpty())
        for (const SignaturePlaceholder& p : targets)
            if (p.id == focusId)
                return p;
    for (const SignaturePlaceholder& p : targets)
        if (p.isPending())
            return p;
    return targets.first();
}

} // namespace quorvel::signlayout
