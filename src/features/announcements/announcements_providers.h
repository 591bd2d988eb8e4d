#pragma once

#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "features/announcements/announcements_repository.h"

#include <QString>
#include <memory>

namespace quorvel {

// The one announcements client, over the shared HTTP client (and following it).
extern const Provider<std::shared_ptr<AnnouncementsRepository>> announcementsRepositoryProvider;

// The announcements of one status ("current", "archived" or "all"); dropped when no screen watches it.
extern const FutureProvider<AnnouncementsResponse>::Family<QString> announcementsProvider;

} // namespace quorvel
