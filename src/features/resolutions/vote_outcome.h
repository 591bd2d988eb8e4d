#pragma once

namespace quorvel {

// What became of a vote: kept on this device until the server can be reached again, or accepted.
enum class VoteOutcome { queued, submitted };

} // namespace quorvel
