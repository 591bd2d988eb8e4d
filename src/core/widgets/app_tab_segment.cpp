/*
 * Paints one tab segment and handles its keys. The button's checked state holds the selection: a
 * click emits its signal but leaves that state alone, and setSelected() changes it, which triggers
 * a repaint. Arrow keys look for neighbours among the parent's direct children, so segments need
 * no list of each other.
 */
#include "core/widgets/app_tab_segment.h"

#include "core/widgets/app_tab.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_focus_ring.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr double kSegmentRadius = 8;
constexpr int kSegmentHeight = 38;
constexpr int kSegmentPaddingH = 10;
constexpr KitText::Style kSegmentLabelStyle{.pixelSize = 14, .weight = QFont::DemiBold};

} // namespace

AppTabSegment::AppTabSegment(const AppTab& tab, QWidget* parent) : QAbstractButton(parent)
{
    KitAccessibility::install();
    KitFocusRing::setRadius(this, kSegmentRadius);
    setText(tab.label);
    setObjectName(u"tab_"_s + tab.value);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The width hint is ignored, so long labels do not widen their segment and the row's equal
    // stretch decides the widths.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::toggled, this, qOverload<>(&QWidget::update));
}

QSize AppTabSegment::sizeHint() const
{
    const QFontMetricsF metrics(KitText::fontFor(font(), kSegmentLabelStyle));
    // Rounded up so that a fraction of a pixel does not cut the label: a text 50.3 wide gives 51 +
    // 20 = 71.
    return {qCeil(metrics.horizontalAdvance(text())) + 2 * kSegmentPaddingH, kSegmentHeight};
}

QSize AppTabSegment::minimumSizeHint() const
{
    return {2 * kSegmentPaddingH, kSegmentHeight};
}

void AppTabSegment::paintEvent(QPaintEvent*)
{
    const KitPalette& palette = KitPalette::current();
    const bool selected = isSelected();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A one-pixel pen is centred on its path; the half-pixel inset keeps the outline inside the
    // widget and on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (selected) {
        painter.setPen(QPen(palette.primary, 1));
        painter.setBrush(palette.primary);
    } else {
        painter.setPen(QPen(hasFocus() ? palette.primary : palette.outline, 1));
        painter.setBrush(underMouse() ? KitPalette::tint(palette.primary, 0.06) : QColor(Qt::transparent));
    }
    painter.drawRoundedRect(box, kSegmentRadius, kSegmentRadius);
    const QFont font = KitText::fontFor(this->font(), kSegmentLabelStyle);
    painter.setFont(font);
    painter.setPen(selected ? KitPalette::contentOn(palette.primary) : KitPalette::mutedText());
    // At a width of 100 the label gets 80 pixels before it is elided; the lower bound of 0 covers
    // segments narrower than their padding.
    const QString label =
        QFontMetricsF(font).elidedText(text(), Qt::ElideRight, std::max(0, width() - 2 * kSegmentPaddingH));
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, label);
}

void AppTabSegment::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        click();
        return;
    }
    if (key != Qt::Key_Left && key != Qt::Key_Right) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    // The neighbour on the side of the arrow, as the row shows it (mirrored in right-to-left).
    AppTabSegment* nearest = nullptr;
    const int x = geometry().center().x();
    const bool right = key == Qt::Key_Right;
    for (AppTabSegment* other : parentWidget()->findChildren<AppTabSegment*>(Qt::FindDirectChildrenOnly)) {
        const int ox = other->geometry().center().x();
        // Only centres strictly on the arrow's side count. With centres at 50, 150 and 250, Right
        // from 150 leaves just 250.
        if (other == this || !other->isVisible() || (right ? ox <= x : ox >= x))
            continue;
        if (!nearest || std::abs(ox - x) < std::abs(nearest->geometry().center().x() - x))
            nearest = other;
    }
    // At the end of the row the focus stays where it is. The reason follows reading order: Right
    // is forward in left-to-right and backward in right-to-left.
    if (nearest)
        nearest->setFocus(right == isRightToLeft() ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

} // namespace quorvel
