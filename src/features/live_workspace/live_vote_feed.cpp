/*
 * Stores the current vote and the reconnecting flag, and emits changed after storing, so directly
 * connected listeners read the new value.
 */
#include "features/live_workspace/live_vote_feed.h"

namespace quorvel {

void LiveVoteFeed::setVote(std::optional<LiveVote> vote)
{
    // Emitted for every call, even with an equal vote, unlike the flag below.
    _vote = std::move(vote);
    Q_EMIT changed();
}

void LiveVoteFeed::setReconnecting(bool reconnecting)
{
    if (_reconnecting == reconnecting)
        return;
    _reconnecting = reconnecting;
    Q_EMIT changed();
}

} // namespace quorvel
