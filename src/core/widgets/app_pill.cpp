/*
 * Draws a short text on a rounded tint and sizes itself to fit. Measuring and painting use the
 * same derived font and the same margin, so the text fits the space reserved for it. Changes of
 * text or font therefore ask the layout for a new size, while a change of colour only repaints.
 */
#include "core/widgets/app_pill.h"

#include "core/theme/app_theme.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_insets.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace quorvel {

namespace {

constexpr KitText::Style kPillTextStyle{.pixelSize = 11, .weight = QFont::Bold};
constexpr double kPillFillOpacity = 0.12;
constexpr int kPillPaddingH = 8;
constexpr int kPaddingV = 3;

} // namespace

AppPill::AppPill(const QString& text, const QColor& color, QMargins margin, QWidget* parent)
    : QWidget(parent)
    , _text(text)
    , _color(color)
    , _margin(margin)
{
    KitAccessibility::install();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AppPill::setText(const QString& text)
{
    _text = text;
    // The size policy is fixed, so the pill keeps its old width until the layout asks for the size
    // hint again.
    updateGeometry();
    update();
    // The event is built only when an assistive tool is listening.
    if (QAccessible::isActive()) {
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
}

void AppPill::setColor(const QColor& color)
{
    _color = color;
    update();
}

QFont AppPill::_font() const
{
    return KitText::fontFor(font(), kPillTextStyle);
}

QSize AppPill::sizeHint() const
{
    const QFontMetricsF metrics(_font());
    // Rounded up so that the last letter is not clipped: a text 30.2 wide gives 31 + 16 = 47, or
    // 53 with a start margin of 6.
    const int w = qCeil(metrics.horizontalAdvance(_text)) + 2 * kPillPaddingH;
    const int h = qCeil(metrics.height()) + 2 * kPaddingV;
    return {w + _margin.left() + _margin.right(), h + _margin.top() + _margin.bottom()};
}

void AppPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).marginsRemoved(visualMargins(_margin, layoutDirection()).toMarginsF());
    // Half the height makes both ends full semicircles.
    const double radius = pill.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(KitPalette::tint(_color, kPillFillOpacity));
    painter.drawRoundedRect(pill, radius, radius);
    // A tone too pale or too deep for the page takes the nearest shade of it that reads on its tint.
    painter.setPen(KitPalette::textTone(_color, KitPalette::tint(_color, kPillFillOpacity)));
    painter.setFont(_font());
    painter.setLayoutDirection(layoutDirection());
    painter.drawText(pill, Qt::AlignCenter | Qt::TextSingleLine, _text);
}

void AppPill::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The pill's font is derived from the widget's, so its measurements may have changed.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

} // namespace quorvel
