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
constexpr int kHeight = 28;
constexpr int kIcon = 16;
constexpr int kPadding = Space::mdPlus;
constexpr int kGap = Space::sm;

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
    updateGeometry();
    update();
}

void OfflineStatusChip::_openActivityCenter()
{
    spawn(showOfflineActivityCenter(this, _scope));
}

QSize OfflineStatusChip::sizeHint() const
{
    QFont bold = font();
    bold.setBold(true);
    const int textWidth = QFontMetrics(bold).horizontalAdvance(_visual.text);
    return {kPadding * 2 + kIcon + kGap + textWidth, kHeight};
}

void OfflineStatusChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF chip = QRectF(rect()).adjusted(0.5, (height() - kHeight) / 2.0 + 0.5, -0.5,
                                                -(height() - kHeight) / 2.0 - 0.5);
    QPainterPath shape;
    shape.addRoundedRect(chip, chip.height() / 2, chip.height() / 2);
    painter.fillPath(shape, KitPalette::tint(_visual.color, 0.12));
    if (hasFocus()) {
        painter.setPen(QPen(_visual.color, 1.5));
        painter.drawPath(shape);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double iconX = rtl ? chip.right() - kPadding - kIcon : chip.left() + kPadding;
    AppIcon::paint(painter, QRectF(iconX, chip.center().y() - kIcon / 2.0, kIcon, kIcon),
                   glyphOf(_visual.kind), _visual.color);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(_visual.color);
    const QRectF textBox = rtl ? QRectF(chip.left() + kPadding, chip.top(),
                                        chip.width() - 2 * kPadding - kIcon - kGap, chip.height())
                               : QRectF(iconX + kIcon + kGap, chip.top(),
                                        chip.right() - kPadding - iconX - kIcon - kGap, chip.height());
    painter.drawText(textBox, Qt::AlignVCenter | QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading),
                     _visual.text);
}

} // namespace quorvel
