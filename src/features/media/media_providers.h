#pragma once

#include "core/state/provider.h"
#include "features/media/screen_share_repository.h"
#include "features/media/video_meeting_repository.h"

#include <memory>

namespace quorvel {

// The media-room token requests, over the shared HTTP client, which it follows: after a change of
// organisation no token request goes to the previous server.
extern const Provider<std::shared_ptr<VideoMeetingRepository>> videoMeetingRepositoryProvider;

// The screen-share requests, over the shared HTTP client.
extern const Provider<std::shared_ptr<ScreenShareRepository>> screenShareRepositoryProvider;

} // namespace quorvel
