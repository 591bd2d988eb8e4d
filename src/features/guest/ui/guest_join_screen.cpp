#include "features/guest/ui/guest_join_screen.h"

#include "core/l10n/l10n.h"
#include "core/widgets/placeholder_page.h"

using namespace Qt::StringLiterals;

namespace quorvel {

GuestJoinScreen::GuestJoinScreen(ProviderScope&, QWidget* parent)
    : PageScaffold(
          L10n::t(u"Join a call with a code"_s),
          placeholderNote(u"Joining a guest call with the code from an invitation comes here once guest "
                          "calls are built: the server, the code and the lobby."_s),
          {}, parent)
{
    setObjectName(u"guestJoinScreen"_s);
}

} // namespace quorvel
