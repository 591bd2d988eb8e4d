#pragma once

namespace quorvel {

class ScreenRegistry;

// Registers the library file picker, which other features ask by route.
void registerDocumentsScreens(ScreenRegistry& registry);

} // namespace quorvel
