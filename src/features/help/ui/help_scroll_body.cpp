/*
 * Wraps a width-limited, centred column in a scroll area and keeps a pointer to its layout for the
 * page to fill.
 */
#include "features/help/ui/help_scroll_body.h"

#include "core/theme/app_metrics.h"
#include "core/widgets/centered_column.h"

namespace quorvel {

namespace {

} // namespace

HelpScrollBody::HelpScrollBody(QWidget* parent) : KitScrollArea(parent)
{
    auto* content = new CenteredColumn(kMaxWidth, QMargins(Space::xl, Space::xl, Space::xl, Space::xl));
    _column = content->column();
    setContent(content);
}

} // namespace quorvel
