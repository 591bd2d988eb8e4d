#pragma once

#include "core/state/provider.h"
#include "features/meetings/realtime/meeting_realtime_service.h"
#include "features/meetings/realtime/session_origin.h"

#include <memory>

namespace quorvel {

// The application-wide client of the meeting-notification hub. Made for the selected organisation
// and the current session, and made anew when either changes (the old one is stopped). It connects
// only while the session is signed in and belongs to the selected organisation. Device commands go to
// device security and the session controller. Stopped as soon as nothing watches it: a client that no
// one keeps alive would not be rebuilt when the session ends.
extern const Provider<std::shared_ptr<MeetingRealtimeService>> meetingRealtimeServiceProvider;

// Which organisation the current session was opened with; lives as long as the container.
extern const Provider<std::shared_ptr<SessionOrigin>> sessionOriginProvider;

} // namespace quorvel
