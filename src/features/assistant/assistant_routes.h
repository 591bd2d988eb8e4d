#pragma once

#include "features/assistant/conversation_sheet_state.h"
#include "features/assistant/convo_brain.h"

#include <any>
#include <memory>
#include <optional>

namespace quorvel {

// A spoken conversation with `brain` in the conversation sheet, asked through the screen registry; it
// completes with the result of the reply that closed it, empty otherwise. Without a platform the
// application's microphone, speaker and HTTP client serve.
struct ConversationRoute {
    static constexpr const char* kRoute = "conversation";
    using Result = std::any;
    std::shared_ptr<ConvoBrain> brain;
    std::optional<ConversationSheetState::Platform> platform;
};

} // namespace quorvel
