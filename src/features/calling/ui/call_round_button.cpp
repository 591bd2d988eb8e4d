#include "features/calling/ui/call_round_button.h"

#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_palette.h"

#include <QPainter>
#include <QToolButton>

namespace quorvel {

CallRoundButton::CallRoundButton(const QString& label, int side, QWidget* parent)
    : CallActionButton(AppIcon::none, QColor(kIdle), side, label, parent)
{
}

void CallRoundButton::setLook(const QIcon& icon, bool active, bool danger)
{
    setIcon(icon);
    _active = active;
    _danger = danger;
    update();
}

void CallRoundButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    QColor colour = _danger ? QColor(KitPalette::kRed) : _active ? KitPalette::current().primary : fill();
    if (isDown())
        colour = colour.darker(115);
    else if (underMouse())
        colour = colour.lighter(112);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(rect()));
    const int glyph = int(width() * 0.44);
    icon().paint(&painter, QRect((width() - glyph) / 2, (height() - glyph) / 2, glyph, glyph));
}

QToolButton* callHeaderButton(AppGlyph glyph, const QString& label, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(AppIcon::icon(glyph, QColor(Qt::white)));
    button->setIconSize(QSize(IconSize::medium + 4, IconSize::medium + 4));
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace quorvel
