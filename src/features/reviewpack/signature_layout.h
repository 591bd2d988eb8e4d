#pragma once

#include "core/pack/agenda_nav_item.h"
#include "core/pack/ink_point.h"
#include "domain/signature_placeholder.h"
#include "features/reviewpack/signature_placeholder_repository.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

// Where signatures and their placeholders go on the pages of a pack, and which of the user's
// placeholders signing mode steps through. Pages count from 1; page boxes are fractions of the page
// (origin top-left) unless said otherwise.
namespace quorvel::signlayout {

// The A4 page placeholder points refer to (origin bottom-left).
inline constexpr double kPageWidthPt = 595;
inline constexpr double kPageHeightPt = 842;
// A tap or thin drag of the "Assign sign" tool makes a box of this size, in points.
inline constexpr double kTapBoxWidthPt = 140;
inline constexpr double kTapBoxHeightPt = 50;
// A signature laid on the tapped spot, and on each page of a sign-all.
inline constexpr double kSignatureWidth = 0.3;
inline constexpr double kSignatureHeight = 0.13;
inline constexpr QRectF kSignAllBox{0.3, 0.8, 0.4, 0.13};

// The page a placeholder is drawn on: its pack page when 1 or more, else its document page.
int effectivePage(const SignaturePlaceholder& placeholder);
// The placeholder's box in pixels of a page shown W by H: by its pack fractions when it has a pack page
// and a size there, else by its A4 points, clamped so the box stays (mostly) on the page.
QRectF placeholderRect(const SignaturePlaceholder& placeholder, double W, double H);
// The box a drag from `a` to `b` (corners in either order, page pixels of a page W by H) asks for, in
// unrounded A4 points.
PlaceholderBox placeholderBoxOfDrag(QPointF a, QPointF b, double W, double H);
// The box of a signature placed by a tap at `at` on a page W by H: its top-left at the tap, kept on the page.
QRectF signatureTapBox(QPointF at, double W, double H);

// The pad's strokes as one list of points with the indexes where each stroke after the first begins.
// Empty strokes are skipped.
struct FlatStrokes {
    QList<InkPoint> points;
    QList<int> breaks;
};
FlatStrokes flatten(const QList<QList<QPointF>>& strokes);

// Every attachment's start page above 0, else every agenda item's; ascending, without repeats.
QList<int> signAllTargetPages(const QList<AgendaNavItem>& agenda);

// The placeholders assigned to `myEmail` (already trimmed and lower-cased; empty matches none), by
// effective page, lowest first.
QList<SignaturePlaceholder> mySignTargets(const QList<SignaturePlaceholder>& placeholders,
                                          const QString& myEmail);
int signedCount(const QList<SignaturePlaceholder>& targets);
// The page of the first pending target after `page`, else of the first pending target; none when all
// are signed.
std::optional<int> nextSignPage(const QList<SignaturePlaceholder>& targets, int page);
// The target signing mode first jumps to: the one named `focusId`, else the first pending, else the first.
std::optional<SignaturePlaceholder> firstFocus(const QList<SignaturePlaceholder>& targets,
                                               const QString& focusId);

} // namespace quorvel::signlayout
