/*
 * Draws signature boxes and the drag rectangle with the caller's QPainter, between save and
 * restore so that no pen, font or clip leaks out. paintPlaceholder takes its colour from
 * stateColour, then draws either the decoded signature above the signer's name or the name above
 * statusLine. Decoded images stay in a small cache inside signatureImage, since each repaint asks
 * for them again. That cache is shared by all callers and has no lock, so the calls must come from
 * one thread.
 */
#include "features/reviewpack/ui/placeholder_painting.h"

#include "core/l10n/l10n.h"

#include <QCache>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel::placeholderpaint {

namespace {

constexpr double kBorder = 1.6;
constexpr double kRadius = 6;
constexpr double kPadX = 3;
constexpr double kPadY = 2;

QFont fontOf(int pixelSize, bool bold)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// One line cut with an ellipsis, in the layout's reading direction.
void drawLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
              Qt::Alignment align)
{
    painter.setFont(font);
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, int(align | Qt::TextSingleLine), shown);
}

} // namespace

// Case is ignored, so "SIGNED" gives kSigned; an unknown or empty status falls through to
// kAwaiting.
QColor stateColour(const SignaturePlaceholder& placeholder)
{
    const QString status = placeholder.status.toLower();
    if (status == u"signed"_s)
        return QColor::fromRgba(kSigned);
    if (status == u"declined"_s)
        return QColor::fromRgba(kDeclined);
    return QColor::fromRgba(kAwaiting);
}

QString statusLine(const SignaturePlaceholder& placeholder, bool mine)
{
    // Declined is tested before mine, so the user's own declined box does not invite a tap.
    if (placeholder.isDeclined())
        return L10n::t(u"Declined"_s);
    if (mine)
        return L10n::t(u"Tap to sign"_s);
    const QString name = placeholder.assignedUserName.trimmed();
    return name.isEmpty() ? L10n::t(u"Awaiting signature"_s) : L10n::f(u"Awaiting {0}"_s, {name});
}

QImage signatureImage(const QString& base64)
{
    // Each entry has the default cost of 1, so up to 16 images stay and the least recently used
    // one is dropped first. The cache owns the QImage it is given; callers get a copy that shares
    // the pixels.
    static QCache<QString, QImage> decoded(16);
    if (const QImage* cached = decoded.object(base64))
        return *cached;
    const QByteArray::FromBase64Result bytes =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QImage image;
    if (bytes)
        image.loadFromData(*bytes);
    // A failed decode is stored too, as a null image, so bad text is not decoded again on every
    // paint while it stays cached.
    decoded.insert(base64, new QImage(image));
    return image;
}

void paintPlaceholder(QPainter& painter, const SignaturePlaceholder& placeholder, const QRectF& rect,
                      bool mine)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor colour = stateColour(placeholder);
    // The pen is centred on the path, so the box is inset by half its width: a rect 100 wide gives
    // a box 98.4 wide whose stroke ends at the rect's edge.
    const QRectF box = rect.adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2);
    painter.setPen(QPen(colour, kBorder));
    painter.setBrush(QColor(255, 255, 255, qRound(0.92 * 255)));
    painter.drawRoundedRect(box, kRadius, kRadius);
    QPainterPath clip;
    clip.addRoundedRect(box, kRadius, kRadius);
    // Set after the border is drawn, so the clip does not cut the stroke but keeps the image and
    // text inside the rounded corners.
    painter.setClipPath(clip);
    const QRectF inner = rect.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    painter.setPen(colour);
    const QString name = placeholder.assignedUserName.trimmed();
    if (placeholder.isSigned() && !placeholder.signatureImageBase64.isEmpty()) {
        const QFont font = fontOf(9, true);
        const double lineHeight = QFontMetricsF(font).height();
        const QRectF imageArea(inner.left(), inner.top(), inner.width(),
                               std::max(0.0, inner.height() - lineHeight));
        const QImage image = signatureImage(placeholder.signatureImageBase64);
        if (!image.isNull() && imageArea.height() > 0) {
            QSizeF fitted = QSizeF(image.size()).scaled(imageArea.size(), Qt::KeepAspectRatio);
            const QRectF target(imageArea.center().x() - fitted.width() / 2,
                                imageArea.center().y() - fitted.height() / 2, fitted.width(),
                                fitted.height());
            painter.drawImage(target, image);
        }
        const QRectF nameLine(inner.left(), inner.bottom() - lineHeight, inner.width(), lineHeight);
        drawLine(painter, nameLine, name.isEmpty() ? L10n::t(u"Signed"_s) : name, font, Qt::AlignCenter);
        // This early exit needs its own restore to match the save above.
        painter.restore();
        return;
    }
    const QFont nameFont = fontOf(10, true);
    const QFont statusFont = fontOf(9, false);
    const double nameHeight = name.isEmpty() ? 0 : QFontMetricsF(nameFont).height();
    const double statusHeight = QFontMetricsF(statusFont).height();
    // Name and status are centred as one block: heights 12 and 11 in an inner area 36 high start
    // 6.5 below its top. Without a name nameHeight is 0 and the status line is centred alone.
    double top = inner.center().y() - (nameHeight + statusHeight) / 2;
    if (!name.isEmpty()) {
        drawLine(painter, QRectF(inner.left(), top, inner.width(), nameHeight), name, nameFont,
                 Qt::AlignCenter);
        top += nameHeight;
    }
    drawLine(painter, QRectF(inner.left(), top, inner.width(), statusHeight), statusLine(placeholder, mine),
             statusFont, Qt::AlignCenter);
    painter.restore();
}

void paintDragPreview(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = QColor::fromRgba(kAwaiting);
    // The alpha goes on a copy used for the fill; the pen takes kAwaiting again and stays opaque.
    fill.setAlphaF(0.12);
    painter.setBrush(fill);
    painter.setPen(QPen(QColor::fromRgba(kAwaiting), 1.8));
    painter.drawRoundedRect(rect, kRadius, kRadius);
    painter.restore();
}

} // namespace quorvel::placeholderpaint
