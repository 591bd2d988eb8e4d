#pragma once

#include "core/widgets/page_scaffold.h"
#include "features/messaging/chat_records.h"

namespace quorvel {

// The chat conversation screen.
//
// Until messaging is built, the page only names the conversation it stands for.
class ConversationScreen : public PageScaffold {
    Q_OBJECT
public:
    explicit ConversationScreen(ChatThread thread, QWidget* parent = nullptr);

    const ChatThread& thread() const { return _thread; }

private:
    ChatThread _thread;
};

} // namespace quorvel
