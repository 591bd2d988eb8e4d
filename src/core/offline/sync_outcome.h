#pragma once

namespace quorvel {

// What one sync pass did.
struct SyncOutcome {
    // A server answered the pass and no queued change was cut short by an unreachable server.
    bool reached = false;
    // Changes marked conflict in this pass.
    int conflicts = 0;
    // Changes marked failed in this pass.
    int failed = 0;
    // Requests sent, answered or not. A pass that sent nothing says nothing about the server.
    int sent = 0;
    // The pass ended early because the sign-in it started under ended.
    bool cancelled = false;

    bool operator==(const SyncOutcome&) const = default;
};

} // namespace quorvel
