/*
 * Makes the whole card a click target for a switch that it is handed and only points to.
 */
#include "core/widgets/switch_card.h"

#include "core/theme/app_theme_data.h"

#include <QAbstractButton>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

namespace quorvel {

SwitchCard::SwitchCard(QAbstractButton* toggle, QWidget* parent) : QWidget(parent), _toggle(toggle)
{
    setProperty(AppThemeData::kRole, u"card"_s);
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
}

void SwitchCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Acting on release lets the user cancel by dragging off the card before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled())
        _toggle->toggle();
}

} // namespace quorvel
