/*
 * Builds the repository from the watched client, and again when that client changes.
 */
#include "features/rooms/room_providers.h"

#include "session/dio_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<RoomRepository>> roomRepositoryProvider([](Ref& ref) {
    return std::make_shared<RoomRepository>(ref.watch(dioProvider));
});

} // namespace quorvel
