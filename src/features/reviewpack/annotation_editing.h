#pragma once

#include "core/pack/pack_annotation.h"
#include "core/pdf/pdf_link.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// The rules behind moving, resizing, filtering and following links in the pack reader. Boxes are page
// fractions (x and y from the top left corner, width and height), each from 0 to 1.
namespace annoedit {

// A box at most this wide or high counts as a point: its frame is a small square around it.
constexpr double kSizedMin = 0.004;
constexpr double kPointFrame = 0.06;
// A resize never leaves the box narrower or lower than this.
constexpr double kMinResize = 0.01;
// The frame's bar sits this far above the frame, never closer than kBarMinTop to the page top.
constexpr double kBarLift = 46;
constexpr double kBarMinTop = 2;

enum class Corner { topLeft, topRight, bottomLeft, bottomRight };

// Types whose frame carries resize handles.
bool typeResizable(const QString& type);
// Types that carry a colour of their own ("note" and "action" do not).
bool typeSupportsColor(const QString& type);
// Both sides above kSizedMin.
bool isSized(const QRectF& box);
// The selection frame in page fractions: the box when sized, else a kPointFrame square centred on its
// top left point.
QRectF selectionFrame(const QRectF& box);
// The bar's top in page pixels for a frame whose top is `frameTop` pixels.
double barTop(double frameTop);

// `box` moved by `delta` page pixels of a page W by H, then shifted back inside the page.
QRectF moved(const QRectF& box, QPointF delta, double W, double H);
// `box` with `corner` moved by `delta` page pixels, each edge kept within the page; none when the result
// would be narrower or lower than kMinResize (the update is ignored).
std::optional<QRectF> resized(const QRectF& box, Corner corner, QPointF delta, double W, double H);

// The filter "all", "mine" or the trimmed name of one author.
bool matchesFilter(const PackAnnotation& a, const QString& filter, const QString& myName);
// A private annotation is always the user's own; a shared one when its trimmed author is `myName`.
bool isMine(const PackAnnotation& a, const QString& myName);
// The trimmed authors of the shared annotations, without blanks and `myName`, each once, by character code.
QStringList sharers(const QList<PackAnnotation>& annotations, const QString& myName);

// --- links inside the pack --------------------------------------------------------------------------------

// Which hosts' wishes the reader follows.
struct LinkHost {
    bool onQuorvelLink = false;
    bool onVoteLink = false;
    bool linksEnabled = false;
    bool any() const { return onQuorvelLink || onVoteLink || linksEnabled; }
};

// The resolution id a link opens: the query parameter "openResolutionVote", else the first match of
// "openResolutionVote=" and a 36-character id anywhere in the text; trimmed; none when blank.
std::optional<QString> voteIdFromLink(const std::optional<QString>& url);
bool isTappableLink(const PdfLink& link, const LinkHost& host);
// Web, mail and telephone links the desktop may open.
bool isExternalScheme(const QString& url);
// A link rectangle (PDF points, origin bottom left) on a page of `points` shown at `shown` pixels.
QRectF linkArea(const QRectF& rect, const QSizeF& points, const QSizeF& shown);

} // namespace annoedit
} // namespace quorvel
