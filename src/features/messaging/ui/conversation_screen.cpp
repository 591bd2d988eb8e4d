#include "features/messaging/ui/conversation_screen.h"

#include "core/l10n/l10n.h"
#include "core/widgets/placeholder_page.h"

using namespace Qt::StringLiterals;

namespace quorvel {

ConversationScreen::ConversationScreen(ChatThread thread, QWidget* parent)
    : PageScaffold(
          L10n::t(u"Conversation"_s),
          placeholderNote(u"The conversation %1 opens here once messaging is built."_s.arg(thread.threadId)),
          {}, parent)
    , _thread(std::move(thread))
{
    setObjectName(u"conversationScreen"_s);
}

} // namespace quorvel
