/*
 * Draws the global offline status as a pill-shaped button with an icon and a label. The watch set
 * up in the constructor delivers each status to showStatus, which turns it into the one stored
 * _visual. Visibility, size hint and painting all derive from that value, so it has to be replaced
 * before any of them is refreshed. A click takes a separate path and opens the activity centre
 * without touching the chip's state.
 */
#include "features/offline/ui/offline_status_chip.h"

#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_palette.h"
#include "features/offline/ui/offline_activity_center.h"
#include "session/offline_controller_provider.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {
constexpr int kOfflineStatusChipHeight = 28;
constexpr int kIcon = 16;

// The switch has no default, so a compiler can point out a kind added later. The hidden kind ends
// in the return below it, which also covers a value outside the enum.
AppIcon::Glyph glyphOf(OfflineChipVisual::Kind kind)
{
    switch (kind) {
    case OfflineChipVisual::Kind::pending:
        return AppIcon::sync;
    case OfflineChipVisual::Kind::failed:
        return AppIcon::warning;
    case OfflineChipVisual::Kind::offline:
        return AppIcon::cloudOff;
    case OfflineChipVisual::Kind::hidden:
        break;
    }
    return AppIcon::none;
}
} // namespace

OfflineStatusChip::OfflineStatusChip(ProviderScope& scope, QWidget* parent)
    : QAbstractButton(parent)
    , _scope(scope)
{
    setObjectName(u"offlineStatusChip"_s);
    setCursor(Qt::PointingHandCursor);
    // Focus comes by keyboard only; a mouse click doesn't leave the focus outline on the chip.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, &OfflineStatusChip::_openActivityCenter);
    scope.watch(this, offlineControllerProvider, &OfflineStatusChip::showStatus);
}

void OfflineStatusChip::showStatus(const OfflineGlobalStatus& status)
{
    _visual = offlineChipVisual(status);
    setText(_visual.text);
    setAccessibleName(_visual.text);
    // Online with nothing waiting: no chip, and no space taken.
    setVisible(_visual.kind != OfflineChipVisual::Kind::hidden);
    // The width follows the label, so the layout has to ask for the size hint again. The repaint
    // is requested as well because colour and icon can change while the text stays the same.
    updateGeometry();
    update();
}

void OfflineStatusChip::_openActivityCenter()
{
    spawn(showOfflineActivityCenter(this, _scope));
}

// Measures in bold because paintEvent draws in bold. The sum mirrors the painted row: padding,
// icon, gap, text, padding. A change to either method needs the same change in the other.
QSize OfflineStatusChip::sizeHint() const
{
    QFont bold = font();
    bold.setBold(true);
    const int textWidth = QFontMetrics(bold).horizontalAdvance(_visual.text);
    return {Space::mdPlus * 2 + kIcon + Space::sm + textWidth, kOfflineStatusChipHeight};
}

void OfflineStatusChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Keeps the pill 28 high and centred when the layout makes the widget taller. At height 40 the
    // inset is 6 + 0.5, so the pill runs from 6.5 to 33.5; the half pixel keeps the outline inside
    // the widget.
    const QRectF chip = QRectF(rect()).adjusted(0.5, (height() - kOfflineStatusChipHeight) / 2.0 + 0.5, -0.5,
                                                -(height() - kOfflineStatusChipHeight) / 2.0 - 0.5);
    QPainterPath shape;
    shape.addRoundedRect(chip, chip.height() / 2, chip.height() / 2);
    painter.fillPath(shape, KitPalette::tint(_visual.color, 0.12));
    if (hasFocus()) {
        painter.setPen(QPen(_visual.color, 1.5));
        painter.drawPath(shape);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Painter coordinates are not mirrored for right-to-left layouts, so the icon's side is chosen
    // by hand.
    const double iconX = rtl ? chip.right() - Space::mdPlus - kIcon : chip.left() + Space::mdPlus;
    AppIcon::paint(painter, QRectF(iconX, chip.center().y() - kIcon / 2.0, kIcon, kIcon),
                   glyphOf(_visual.kind), _visual.color);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(_visual.color);
    // Both branches give the same width, the pill less two paddings, the icon and the gap; only
    // the side that the icon occupies differs.
    const QRectF textBox =
        rtl ? QRectF(chip.left() + Space::mdPlus, chip.top(),
                     chip.width() - 2 * Space::mdPlus - kIcon - Space::sm, chip.height())
            : QRectF(iconX + kIcon + Space::sm, chip.top(),
                     chip.right() - Space::mdPlus - iconX - kIcon - Space::sm, chip.height());
    painter.drawText(textBox, Qt::AlignVCenter | QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading),
                     _visual.text);
}

} // namespace quorvel
