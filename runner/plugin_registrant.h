#pragma once

namespace quorvel {

class Engine;

// Registers every platform plug-in with the engine, in the fixed order of the host's table.
void RegisterPlatformPlugins(Engine* engine);

} // namespace quorvel
