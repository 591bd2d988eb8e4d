#include "features/media/media_providers.h"

#include "session/dio_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<VideoMeetingRepository>> videoMeetingRepositoryProvider([](Ref& ref) {
    return std::make_shared<VideoMeetingRepository>(ref.watch(dioProvider));
});

} // namespace quorvel
