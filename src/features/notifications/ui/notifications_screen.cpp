#include "features/notifications/ui/notifications_screen.h"

#include "core/l10n/l10n.h"
#include "core/widgets/placeholder_page.h"

using namespace Qt::StringLiterals;

namespace quorvel {

NotificationsScreen::NotificationsScreen(QWidget* parent)
    : PageScaffold(L10n::t(u"Notifications"_s),
                   placeholderNote(u"Your notifications are listed here once notifications are built."_s), {},
                   parent)
{
    setObjectName(u"notificationsScreen"_s);
}

} // namespace quorvel
