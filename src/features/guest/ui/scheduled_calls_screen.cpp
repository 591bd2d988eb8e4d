/*
 * Fills a page scaffold with a title and a single placeholder note; the page keeps no state of its
 * own and asks no server.
 */
#include "features/guest/ui/scheduled_calls_screen.h"

#include "core/l10n/l10n.h"
#include "core/widgets/placeholder_page.h"

using namespace Qt::StringLiterals;

namespace quorvel {

ScheduledCallsScreen::ScheduledCallsScreen(QWidget* parent)
    : PageScaffold(L10n::t(u"Scheduled calls"_s),
                   placeholderNote(u"The scheduled guest calls come here, with their invitations."_s), {},
                   parent)
{
    setObjectName(u"scheduledCallsScreen"_s);
}

} // namespace quorvel
