/*
 * Registers how a ConversationRoute is answered: the route's own platform is used when it carries
 * one, otherwise the overload taking the provider scope gathers the devices and clients itself.
 */
#include "features/assistant/ui/assistant_screens.h"

#include "features/assistant/assistant_routes.h"
#include "features/assistant/ui/conversation_sheet.h"
#include "router/screen_registry.h"

namespace quorvel {

void registerAssistantScreens(ScreenRegistry& registry)
{
    registry.addQuestion<ConversationRoute>(
        [](QWidget* context, ProviderScope& scope, const ConversationRoute& route) -> QCoro::Task<std::any> {
            if (route.platform)
                return runConversation(context, route.brain, *route.platform);
            return runConversation(context, scope, route.brain);
        });
}

} // namespace quorvel
