/*
 * Builds the two repositories on the shared HTTP client. The client is watched, so a new one leads
 * to new repositories, while the device identity is only read.
 */
#include "features/live/live_providers.h"

#include "core/device/device_identity_provider.h"
#include "session/dio_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<LiveRepository>> liveRepositoryProvider([](Ref& ref) {
    return std::make_shared<LiveRepository>(ref.watch(dioProvider), ref.read(deviceIdentityProvider));
});

const Provider<std::shared_ptr<MeetingRecordsRepository>> meetingRecordsRepositoryProvider([](Ref& ref) {
    return std::make_shared<MeetingRecordsRepository>(ref.watch(dioProvider));
});

} // namespace quorvel
