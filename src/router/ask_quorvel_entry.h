#pragma once

#include "features/assistant/conversation_sheet_state.h"
#include "features/home_assistant/home_brain.h"

#include <QCoroTask>

#include <any>
#include <optional>

class QWidget;

namespace quorvel {

class ProviderScope;

namespace home_pages {

// The pages the home assistant opens: the modules' screens (three of them under a titled bar) and
// the document search.
HomeBrainScreens homeBrainScreens(ProviderScope& scope);

// Runs the home assistant's conversation from the page that holds `context` and, once its sheet has
// closed, does what it asked for: opens a page, creates or schedules a meeting, or opens a meeting.
// Nothing happens when the page has gone meanwhile. `platform` replaces the registry's microphone and
// speaker (tests).
QCoro::Task<> askQuorvel(QWidget* context, ProviderScope& scope,
                         std::optional<ConversationSheetState::Platform> platform = std::nullopt);

// What askQuorvel does with the conversation's result.
QCoro::Task<> followAskResult(QWidget* context, ProviderScope& scope, std::any result);

} // namespace home_pages

} // namespace quorvel
