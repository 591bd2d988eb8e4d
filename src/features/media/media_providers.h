#pragma once

#include "core/state/provider.h"
#include "features/media/video_meeting_repository.h"

#include <memory>

namespace quorvel {

// The media-room token requests, over the shared HTTP client, which it follows: after a change of
// organisation no token request goes to the previous server.
extern const Provider<std::shared_ptr<VideoMeetingRepository>> videoMeetingRepositoryProvider;

} // namespace quorvel
