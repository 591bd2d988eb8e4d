/*
 * Both repositories are built from a watched dioProvider, so when that client changes they are
 * built anew instead of keeping the old one.
 */
#include "features/media/media_providers.h"

#include "session/dio_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<VideoMeetingRepository>> videoMeetingRepositoryProvider([](Ref& ref) {
    return std::make_shared<VideoMeetingRepository>(ref.watch(dioProvider));
});

const Provider<std::shared_ptr<ScreenShareRepository>> screenShareRepositoryProvider([](Ref& ref) {
    return std::make_shared<ScreenShareRepository>(ref.watch(dioProvider));
});

} // namespace quorvel
