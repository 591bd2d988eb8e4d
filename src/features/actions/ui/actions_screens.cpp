/*
 * Registers one question, keyed by ActionItemDialogOptions: asking it runs showActionItemDialog
 * with the asker's widget, scope and options and hands back its result.
 */
#include "features/actions/ui/actions_screens.h"

#include "features/actions/actions_routes.h"
#include "features/actions/ui/action_item_sheet.h"
#include "router/screen_registry.h"

namespace quorvel {

void registerActionsScreens(ScreenRegistry& registry)
{
    registry.addQuestion<ActionItemDialogOptions>(
        [](QWidget* context, ProviderScope& scope, const ActionItemDialogOptions& options) {
            return showActionItemDialog(context, scope, options);
        });
}

} // namespace quorvel
