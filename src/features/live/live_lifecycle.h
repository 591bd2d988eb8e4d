#pragma once

namespace quorvel {

// Where a live meeting stands for the user: in the waiting room, in the meeting, or after its end.
enum class LiveLifecycle { waiting, live, ended };

} // namespace quorvel
