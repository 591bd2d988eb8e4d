#pragma once

namespace quorvel {

// The microphone and speaker check, a full page without arguments.
struct AudioCheckRoute {
    static constexpr const char* kRoute = "audio-check";
};

} // namespace quorvel
