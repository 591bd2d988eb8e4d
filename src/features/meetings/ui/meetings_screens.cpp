#include "features/meetings/ui/meetings_screens.h"

#include "core/state/provider_scope.h"
#include "features/actions/actions_routes.h"
#include "features/meetings/meetings_providers.h"
#include "features/meetings/meetings_repository.h"
#include "features/meetings/meetings_routes.h"
#include "features/meetings/ui/document_versions_screen.h"
#include "features/meetings/ui/meeting_detail_screen.h"
#include "features/reviewpack/reviewpack_routes.h"
#include "router/screen_registry.h"

namespace quorvel {

void registerMeetingsScreens(ScreenRegistry& registry)
{
    registry.addScreen<MeetingDetailRoute>([](ProviderScope& scope, const MeetingDetailRoute& route) {
        return new MeetingDetailScreen(scope, route.invitation, route.accessGrant);
    });
    registry.addQuestion<ActionMeetingsRoute>(
        [](QWidget*, ProviderScope& scope,
           const ActionMeetingsRoute&) -> QCoro::Task<QList<MeetingInvitation>> {
            // Kept alive while it loads: nothing else on the asking page watches the feed.
            const auto keep =
                scope.container().listen(allMeetingsFeedProvider, [](const AsyncValue<MeetingsFeed>&) {});
            co_return (co_await scope.read(allMeetingsFeedProvider.future)).meetings;
        });
    registry.addQuestion<MeetingPackVersionRoute>(
        [](QWidget*, ProviderScope& scope, const MeetingPackVersionRoute& route) -> QCoro::Task<qint64> {
            const QString meetingId = route.meetingId;
            const std::shared_ptr<MeetingsRepository> meetings = scope.read(meetingsRepositoryProvider);
            co_return co_await meetings->packVersion(meetingId);
        });
    registry.addQuestion<MeetingSignersRoute>(
        [](QWidget*, ProviderScope& scope,
           const MeetingSignersRoute& route) -> QCoro::Task<QList<ParticipantMin>> {
            const QString meetingId = route.meetingId;
            const std::shared_ptr<MeetingsRepository> meetings = scope.read(meetingsRepositoryProvider);
            co_return co_await meetings->participantsMin(meetingId);
        });
    registry.addScreen<DocumentVersionsRoute>([](ProviderScope& scope, const DocumentVersionsRoute& route) {
        return new DocumentVersionsScreen(scope, route.meetingId);
    });
}

} // namespace quorvel
