/*
 * Declares the call that adds the assistant's conversation to a screen registry.
 */
#pragma once

namespace quorvel {

class ScreenRegistry;

void registerAssistantScreens(ScreenRegistry& registry);

} // namespace quorvel
