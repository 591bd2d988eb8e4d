#pragma once

#include "core/state/provider.h"
#include "features/organisation/subsidiary_repository.h"

#include <memory>

namespace quorvel {

// One SubsidiaryRepository over the shared HTTP client.
extern const Provider<std::shared_ptr<SubsidiaryRepository>> subsidiaryRepositoryProvider;

} // namespace quorvel
