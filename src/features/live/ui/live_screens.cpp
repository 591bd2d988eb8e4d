/*
 * Ties three route types to the screens they open by giving the registry one factory for each. A
 * factory runs when its route is opened and builds a new screen from the scope and the route's
 * values.
 */
#include "features/live/ui/live_screens.h"

#include "features/live/live_routes.h"
#include "features/live/ui/diagnostics_screen.h"
#include "features/live/ui/draft_minutes_screen.h"
#include "features/live/ui/meeting_transcript_screen.h"
#include "router/screen_registry.h"

namespace quorvel {

void registerLiveScreens(ScreenRegistry& registry)
{
    registry.addScreen<DraftMinutesRoute>([](ProviderScope& scope, const DraftMinutesRoute& route) {
        return new DraftMinutesScreen(scope, route.meetingId, route.meetingTitle);
    });
    registry.addScreen<MeetingTranscriptRoute>([](ProviderScope& scope, const MeetingTranscriptRoute& route) {
        return new MeetingTranscriptScreen(scope, route.meetingId, route.meetingTitle);
    });
    // The route's values are not used; the screen's clock stays at its default.
    registry.addScreen<DiagnosticsRoute>(
        [](ProviderScope& scope, const DiagnosticsRoute&) { return new DiagnosticsScreen(scope); });
}

} // namespace quorvel
