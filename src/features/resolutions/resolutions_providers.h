#pragma once

#include "core/offline/offline_vote.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "features/resolutions/resolutions_repository.h"

#include <QString>
#include <memory>
#include <optional>

namespace quorvel {

// The one resolutions client over the shared HTTP client; a new client makes a new repository.
extern const Provider<std::shared_ptr<ResolutionsRepository>> resolutionsRepositoryProvider;
// The list of a status filter ("current", "past", "all").
extern const FutureProvider<ResolutionsResponse>::Family<QString> resolutionsProvider;
// One resolution by id.
extern const FutureProvider<ResolutionDetails>::Family<QString> resolutionDetailsProvider;
// The signed-in user's vote on a resolution that still waits on this device to be sent, or none.
extern const FutureProvider<std::optional<OfflineVote>>::Family<QString> pendingOfflineVoteProvider;

} // namespace quorvel
