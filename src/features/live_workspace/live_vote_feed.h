#pragma once

#include "features/live/live_vote.h"

#include <QObject>

#include <optional>

namespace quorvel {

// What the open vote screen follows: the vote record of the latest snapshot (none when there is no
// vote to show any more), and whether the workspace has lost its connection, during which even a
// locked vote screen may be left.
class LiveVoteFeed : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<LiveVote>& vote() const { return _vote; }
    bool reconnecting() const { return _reconnecting; }

    void setVote(std::optional<LiveVote> vote);
    void setReconnecting(bool reconnecting);

Q_SIGNALS:
    void changed();

private:
    std::optional<LiveVote> _vote;
    bool _reconnecting = false;
};

} // namespace quorvel
