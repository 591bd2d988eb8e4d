#include "features/guest/ui/invite_sheet.h"

namespace quorvel {

// Stands in until the invitation sheet is built: nothing opens.
QCoro::Task<> showInviteSheet(ProviderScope&, QWidget*, std::optional<QString>, InviteSheetOptions)
{
    co_return;
}

} // namespace quorvel
