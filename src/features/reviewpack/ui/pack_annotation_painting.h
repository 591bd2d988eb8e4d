#pragma once

#include "core/pack/pack_annotation.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/stroke_painter.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>

#include <optional>

class QPainter;

namespace quorvel {

// How one page's annotations are drawn over the page image. All geometry of an annotation is in page
// fractions; `page` is the size the page is drawn at, so W = page.width() and H = page.height().
namespace annopaint {

constexpr QRgb kAccent = 0xFF0A7FB0;
constexpr QRgb kNoteYellow = 0xFFF4E27D;
constexpr double kTextDefaultSize = FontSize::label;

// The box of an annotation as left, top, right and bottom page fractions: `dragBox` (a moved or resized
// selection) when given, else each value from the record, else from its drawing data, else 0.
QRectF annoBoxNorm(const PackAnnotation& a, std::optional<QRectF> dragBox = std::nullopt);
// The stored strokes in page pixels; points are fractions of `boxNorm` or of the page as the data says.
StrokeList strokePixels(const PackAnnotation& a, const QRectF& boxNorm, const QSizeF& page);
// A highlight's stroke width: 2 % of the page height, kept between 12 and 30 pixels.
double highlighterWidth(double pageHeight);
// The text font of a text annotation (size, weight, style and family as stored).
QFont textFont(const AnnotationData& data);
// Where a text annotation's label is drawn, in page pixels.
QRectF textRect(const PackAnnotation& a, const QRectF& boxNorm, const QSizeF& page);
// Draws one annotation; types without a drawing, and empty boxes, draw nothing. `fallback` is the
// colour of annotations that carry none.
void paintAnnotation(QPainter& painter, const PackAnnotation& a, const QSizeF& page, const QColor& fallback,
                     std::optional<QRectF> dragBox = std::nullopt);
// The sticky-note icon, always in its own yellow, filling `box`.
void paintStickyNote(QPainter& painter, const QRectF& box);
// The pointer mark in `color`, filling `box`.
void paintPointer(QPainter& painter, const QRectF& box, const QColor& color);
// The action pin: a 28-pixel accent circle with a white task mark, centred on `centre`.
void paintActionPin(QPainter& painter, const QPointF& centre);
// The pill "Agenda page — no annotations" centred 8 pixels below the page's top edge.
void paintCoverLockPill(QPainter& painter, const QSizeF& page);
// Lets the fonts other clients name be drawn with installed ones (Arabic shapes included).
void installFontSubstitutes();

} // namespace annopaint
} // namespace quorvel
