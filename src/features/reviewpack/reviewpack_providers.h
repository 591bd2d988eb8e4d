#pragma once

#include "core/state/provider.h"
#include "features/reviewpack/pack_version_store.h"
#include "features/reviewpack/review_pack_repository.h"
#include "features/reviewpack/signature_placeholder_repository.h"

#include <memory>

namespace quorvel {

// The pack reader's repository over the shared HTTP client. It follows the client, so after a change of
// organisation no request goes to the previous server; the offline store and controller are reached when
// an operation uses them.
extern const Provider<std::shared_ptr<ReviewPackRepository>> reviewPackRepositoryProvider;
// The pack versions this device remembers, over the preference store read once.
extern const Provider<std::shared_ptr<PackVersionStore>> packVersionStoreProvider;
// Signature placeholders over the shared HTTP client, which it follows like the pack repository.
extern const Provider<std::shared_ptr<SignaturePlaceholderRepository>> signaturePlaceholderRepositoryProvider;

} // namespace quorvel
