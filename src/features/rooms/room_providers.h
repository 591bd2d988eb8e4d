#pragma once

#include "core/state/providers.h"
#include "features/rooms/room_repository.h"

#include <memory>

namespace quorvel {

// Follows the shared client, so the schedule is asked with the room display's current session.
extern const Provider<std::shared_ptr<RoomRepository>> roomRepositoryProvider;

} // namespace quorvel
