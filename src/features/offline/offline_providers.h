#pragma once

#include "core/offline/offline_vote.h"
#include "core/offline/queued_change.h"
#include "core/state/future_provider.h"

#include <QList>

namespace quorvel {

// What the offline activity centre lists: the newest queued changes that still open, and the votes
// waiting to be sent.
struct OfflineActivity {
    QList<QueuedChange> changes;
    QList<OfflineVote> votes;
};

// Recomputed whenever the global offline status changes; disposed when no screen watches it.
extern const FutureProvider<OfflineActivity> offlineActivityProvider;

} // namespace quorvel
