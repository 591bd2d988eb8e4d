/*
 * Draws stored annotations onto a page by turning their page fractions into pixels of the size the
 * page is drawn at. paintAnnotation is the centre: it settles the colour and the box, then picks a
 * branch by annotationType, and strokePixels and textRect work from that same box. The icon
 * painters below it take pixel geometry, so they know nothing of records or pages. Painters here
 * save the QPainter state and restore it, so pens, brushes and render hints don't leak into the
 * next drawing. installFontSubstitutes stands apart: it changes Qt's application-wide font table.
 */
#include "features/reviewpack/ui/pack_annotation_painting.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextOption>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::annopaint {

namespace {

constexpr double kHighlightOpacity = 0.30;
constexpr double kNoteIconSize = 30;
constexpr double kPointerSize = 26;
constexpr double kPinDiameter = 28;

// The record's own value wins even when it is 0; only a missing one falls back to the drawing
// data.
double valueOr(std::optional<double> own, std::optional<double> data)
{
    return own ? *own : data.value_or(0);
}

// The alpha is replaced, not multiplied: a stored colour that is already half transparent still
// comes out at `opacity`.
QColor translucent(QColor color, double opacity)
{
    color.setAlphaF(opacity);
    return color;
}

void paintStrokes(QPainter& painter, const StrokeList& strokes, const QColor& color, double width,
                  const QSizeF& page)
{
    SmoothStrokePainter(std::make_shared<const StrokeList>(strokes), color, width).paint(painter, page);
}

} // namespace

// Each of the four values falls back separately, so x may come from the record while the width
// comes from its data. The result is built from position and size: x 0.1 and width 0.3 give a
// right edge at 0.4.
QRectF annoBoxNorm(const PackAnnotation& a, std::optional<QRectF> dragBox)
{
    if (dragBox)
        return *dragBox;
    const double x = valueOr(a.x, a.data.x);
    const double y = valueOr(a.y, a.data.y);
    const double w = valueOr(a.width, a.data.width);
    const double h = valueOr(a.height, a.data.height);
    return {x, y, w, h};
}

// With pointsInBox the strokes follow the box when it is moved or resized, otherwise they stay put
// on the page. On a page 1000 wide with a box at 0.2 and width 0.5, x 0.5 lands at (0.2 + 0.25) *
// 1000 = 450 in the box, but at 500 as a page fraction.
StrokeList strokePixels(const PackAnnotation& a, const QRectF& boxNorm, const QSizeF& page)
{
    StrokeList out;
    const double W = page.width();
    const double H = page.height();
    for (const QList<InkPoint>& stroke : a.data.strokeList()) {
        QList<QPointF> points;
        points.reserve(stroke.size());
        for (const InkPoint& p : stroke) {
            if (a.data.pointsInBox)
                points.append({(boxNorm.left() + p.x * boxNorm.width()) * W,
                               (boxNorm.top() + p.y * boxNorm.height()) * H});
            else
                points.append({p.x * W, p.y * H});
        }
        out.append(points);
    }
    return out;
}

// A page 1000 pixels high gives 20; one of 400 gives 8, raised to 12; one of 2000 gives 40, cut to
// 30.
double highlighterWidth(double pageHeight)
{
    return std::clamp(pageHeight * 0.02, 12.0, 30.0);
}

// Measuring in textRect and drawing in paintAnnotation both use this font; if they differed, the
// label would not fit its area.
QFont textFont(const AnnotationData& data)
{
    QFont font;
    if (!data.fontFamily.isEmpty())
        font.setFamily(data.fontFamily);
    // The size is in drawn pixels and does not grow with the page. Zero or less takes the default,
    // and a tiny size such as 0.3 rounds to 0 and is raised to 1, because Qt needs a pixel size
    // above zero.
    font.setPixelSize(qMax(1, qRound(data.fontSize > 0 ? data.fontSize : kTextDefaultSize)));
    font.setWeight(data.bold ? QFont::Bold : QFont::DemiBold);
    font.setItalic(data.italic);
    font.setUnderline(data.underline);
    return font;
}

QRectF textRect(const PackAnnotation& a, const QRectF& boxNorm, const QSizeF& page)
{
    const QString text = a.noteText.isEmpty() ? L10n::t(u"(text)"_s) : a.noteText;
    // A box without a width lets the label take up to 60 % of the page.
    const double maxWidth = boxNorm.width() > 0 ? boxNorm.width() * page.width() : 0.6 * page.width();
    const QFontMetricsF metrics(textFont(a.data));
    // The 8 and the 4 added below are the margins paintAnnotation insets the text by: 4 on each
    // side, 2 above and below. A box 200 pixels wide wraps at 192, and text measuring 100 gets an
    // area of 108. The huge height lets the text wrap to as many lines as it needs; the height of
    // the box plays no part.
    const double inner = qMax(1.0, maxWidth - 8);
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, inner, 1e6), Qt::TextWordWrap, text);
    return {boxNorm.left() * page.width(), boxNorm.top() * page.height(), qMin(maxWidth, bounds.width() + 8),
            bounds.height() + 4};
}

void paintAnnotation(QPainter& painter, const PackAnnotation& a, const QSizeF& page, const QColor& fallback,
                     std::optional<QRectF> dragBox)
{
    const QColor color = a.data.color.value_or(fallback);
    const QRectF box = annoBoxNorm(a, dragBox);
    const double W = page.width();
    const double H = page.height();
    const QRectF pixels(box.left() * W, box.top() * H, box.width() * W, box.height() * H);
    // Written as a negated test so that a NaN size counts as empty too, as do zero and negative
    // ones.
    const bool emptyBox = !(pixels.width() > 0 && pixels.height() > 0);
    const QString& type = a.annotationType;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (type == u"highlight"_s) {
        // Strokes win over the box. They take their width from the page height, not from the
        // stored line width.
        const StrokeList strokes = strokePixels(a, box, page);
        if (!strokes.isEmpty())
            paintStrokes(painter, strokes, translucent(color, kHighlightOpacity), highlighterWidth(H), page);
        else if (!emptyBox)
            painter.fillRect(pixels, translucent(color, kHighlightOpacity));
    } else if (type == u"rectangle"_s || type == u"box"_s) {
        if (!emptyBox) {
            painter.setPen(QPen(color, a.data.lineWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(pixels);
        }
    } else if (type == u"underline"_s) {
        // A strip two pixels high along the inside of the box's bottom edge.
        if (!emptyBox)
            painter.fillRect(QRectF(pixels.left(), pixels.bottom() - 2, pixels.width(), 2), color);
    } else if (type == u"ink"_s || type == u"line"_s || type == u"signature"_s) {
        StrokeList strokes = strokePixels(a, box, page);
        // A line without points becomes the box's diagonal from top left to bottom right; ink and
        // signatures without strokes draw nothing.
        if (strokes.isEmpty() && type == u"line"_s)
            strokes.append({pixels.topLeft(), pixels.bottomRight()});
        if (!strokes.isEmpty())
            paintStrokes(painter, strokes, color, a.data.lineWidth, page);
    } else if (type == u"note"_s) {
        // The record's x and y are the centre of the icon, not a corner, and its size stays the
        // same at every page size.
        const QPointF centre(a.x.value_or(0) * W, a.y.value_or(0) * H);
        paintStickyNote(painter, QRectF(centre.x() - kNoteIconSize / 2, centre.y() - kNoteIconSize / 2,
                                        kNoteIconSize, kNoteIconSize));
    } else if (type == u"action"_s) {
        paintActionPin(painter, QPointF(a.x.value_or(0) * W, a.y.value_or(0) * H));
    } else if (type == u"text"_s) {
        const QRectF area = textRect(a, box, page);
        // White at 70 % keeps the label readable while the page still shows faintly through.
        painter.fillRect(area, QColor(255, 255, 255, qRound(0.7 * 255)));
        painter.setFont(textFont(a.data));
        painter.setPen(color);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        // Leading alignment follows the text direction, so right-to-left labels start at the right
        // edge.
        option.setTextDirection(a.data.rtl ? Qt::RightToLeft : Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeading | Qt::AlignTop);
        painter.setLayoutDirection(a.data.rtl ? Qt::RightToLeft : Qt::LeftToRight);
        painter.drawText(area.adjusted(4, 2, -4, -2),
                         a.noteText.isEmpty() ? L10n::t(u"(text)"_s) : a.noteText, option);
    } else if (type == u"pointer"_s) {
        // The mark sits in the middle of its box and keeps its pixel size. With x 0.5 and the
        // default width 0.03, the centre is 0.515, or pixel 515 on a page 1000 wide.
        const double w = a.width ? *a.width : 0.03;
        const double h = a.height ? *a.height : 0.03;
        const QPointF centre((a.x.value_or(0) + w / 2) * W, (a.y.value_or(0) + h / 2) * H);
        paintPointer(
            painter,
            QRectF(centre.x() - kPointerSize / 2, centre.y() - kPointerSize / 2, kPointerSize, kPointerSize),
            color);
    }
    painter.restore();
}

void paintStickyNote(QPainter& painter, const QRectF& box)
{
    const double w = box.width();
    const double h = box.height();
    // Size of the folded corner, 10.2 pixels for a box 30 wide. The outline cuts the top right
    // corner off by this much both ways, and the paler triangle drawn after it is the fold.
    const double a = 0.34 * w;
    const QPointF o = box.topLeft();
    const QColor edge = QColor::fromRgba(0xFFD4AD3A);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(QColor::fromRgba(kNoteYellow));
    painter.drawPolygon(
        QPolygonF{o, o + QPointF(w - a, 0), o + QPointF(w, a), o + QPointF(w, h), o + QPointF(0, h)});
    painter.setBrush(QColor::fromRgba(0xFFFFF2B2));
    painter.drawPolygon(QPolygonF{o + QPointF(w - a, 0), o + QPointF(w, a), o + QPointF(w - a, a)});
    painter.restore();
}

void paintPointer(QPainter& painter, const QRectF& box, const QColor& color)
{
    const QPointF c = box.center();
    const double r = 0.34 * box.width();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(color, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(c, r, r);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(c, 1.6, 1.6);
    painter.setPen(QPen(color, 1.4));
    // The four ticks cross the ring, from 3 pixels outside it to 2 inside, leaving the middle free
    // for the dot.
    painter.drawLine(QPointF(c.x() - r - 3, c.y()), QPointF(c.x() - r + 2, c.y()));
    painter.drawLine(QPointF(c.x() + r - 2, c.y()), QPointF(c.x() + r + 3, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - r - 3), QPointF(c.x(), c.y() - r + 2));
    painter.drawLine(QPointF(c.x(), c.y() + r - 2), QPointF(c.x(), c.y() + r + 3));
    painter.restore();
}

void paintActionPin(QPainter& painter, const QPointF& centre)
{
    const double r = kPinDiameter / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    // A soft shadow one pixel down.
    for (int ring = 3; ring >= 1; --ring) {
        // The widest and faintest ring goes first. The alphas are 17, 22 and 33, and as the rings
        // overlap the shadow darkens towards the pin, which then covers its middle.
        painter.setBrush(QColor(0, 0, 0, qRound(0.26 * 255 / (ring + 1))));
        painter.drawEllipse(centre + QPointF(0, 1), r + ring * 0.5, r + ring * 0.5);
    }
    painter.setBrush(QColor::fromRgba(kAccent));
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawEllipse(centre, r, r);
    AppIcon::paint(painter, QRectF(centre.x() - 8, centre.y() - 8, 16, 16), AppIcon::checkCircle, Qt::white);
    painter.restore();
}

void paintCoverLockPill(QPainter& painter, const QSizeF& page)
{
    QFont font;
    // 11.5 logical pixels; pixel sizes are whole, so the nearest one above.
    font.setPixelSize(FontSize::caption);
    font.setWeight(QFont::DemiBold);
    const QString text = L10n::t(u"Agenda page — no annotations"_s);
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(text);
    // At least as high as the 14-pixel icon, plus 5 pixels above and below.
    const double height = qMax(14.0, metrics.height()) + 10;
    // Margin, icon, gap, text, margin; the offsets of the icon and the text below depend on this
    // sum.
    const double width = 10 + 14 + 6 + textWidth + 10;
    const QRectF pill((page.width() - width) / 2, 8, width, height);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, qRound(0.62 * 255)));
    painter.drawRoundedRect(pill, 20, 20);
    const bool rtl = painter.layoutDirection() == Qt::RightToLeft;
    // Right to left, the icon sits 24 pixels (its 14 and the margin of 10) before the right edge
    // and the text starts at the left margin. Left to right, the text starts at 30, after margin,
    // icon and gap.
    const QRectF icon(rtl ? pill.right() - 24 : pill.left() + 10, pill.center().y() - 7, 14, 14);
    AppIcon::paint(painter, icon, AppIcon::lock, Qt::white);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QRectF textArea(rtl ? pill.left() + 10 : pill.left() + 30, pill.top(), textWidth, pill.height());
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, text);
    painter.restore();
}

void installFontSubstitutes()
{
    // A static initialiser runs once, so later calls don't append the same substitutes again.
    static const bool installed = [] {
        const QStringList latin{u"Noto Sans"_s, u"DejaVu Sans"_s};
        const QStringList arabic{u"Noto Sans Arabic"_s, u"Noto Naskh Arabic"_s, u"DejaVu Sans"_s};
        // Order is preference: a Latin font is tried first, and the Arabic ones supply the letters
        // it lacks.
        for (const QString& name : {u"Segoe UI"_s, u"Arial"_s, u"Tahoma"_s, u"Calibri"_s})
            QFont::insertSubstitutions(name, latin + arabic);
        QFont::insertSubstitutions(u"Times New Roman"_s,
                                   QStringList{u"Noto Serif"_s, u"DejaVu Serif"_s} + arabic);
        for (const QString& name : {u"Tajawal"_s, u"Traditional Arabic"_s})
            QFont::insertSubstitutions(name, arabic);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace quorvel::annopaint
