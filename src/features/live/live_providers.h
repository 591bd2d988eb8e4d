#pragma once

#include "core/state/provider.h"
#include "features/live/live_repository.h"
#include "features/live/meeting_records_repository.h"

#include <memory>

namespace quorvel {

// The live workspace's requests over the shared HTTP client, which it follows.
extern const Provider<std::shared_ptr<LiveRepository>> liveRepositoryProvider;

// The transcript and draft minutes of ended meetings, over the shared HTTP client.
extern const Provider<std::shared_ptr<MeetingRecordsRepository>> meetingRecordsRepositoryProvider;

} // namespace quorvel
