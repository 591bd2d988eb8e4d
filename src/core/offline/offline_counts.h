#pragma once

namespace quorvel {

// Queued changes and offline votes still to send, and those that were refused.
struct OfflineCounts {
    int failed = 0;
    int pending = 0;

    bool operator==(const OfflineCounts&) const = default;
};

} // namespace quorvel
