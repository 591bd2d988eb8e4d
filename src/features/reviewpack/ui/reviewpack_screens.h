#pragma once

namespace quorvel {

class ScreenRegistry;

// Registers the pack reader and the PDF viewer that other features open by route.
void registerReviewpackScreens(ScreenRegistry& registry);

} // namespace quorvel
