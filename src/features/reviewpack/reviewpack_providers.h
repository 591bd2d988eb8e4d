#pragma once

#include "core/state/provider.h"
#include "features/reviewpack/review_pack_repository.h"

#include <memory>

namespace quorvel {

// The pack reader's repository over the shared HTTP client. It follows the client, so after a change of
// organisation no request goes to the previous server; the offline store and controller are reached when
// an operation uses them.
extern const Provider<std::shared_ptr<ReviewPackRepository>> reviewPackRepositoryProvider;

} // namespace quorvel
