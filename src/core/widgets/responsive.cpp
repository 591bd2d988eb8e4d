/*
 * Judges the window's width, not the widget's; null counts as narrow.
 */
#include "core/widgets/responsive.h"

#include <QWidget>

namespace quorvel {

bool isWide(const QWidget* context)
{
    return context && isWide(context->window()->width());
}

} // namespace quorvel
