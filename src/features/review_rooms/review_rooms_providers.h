#pragma once

#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "features/review_rooms/review_rooms_repository.h"

#include <QList>
#include <memory>

namespace quorvel {

// The review rooms' client over the shared HTTP client, which it follows: after a change of organisation
// no request goes to the previous server.
extern const Provider<std::shared_ptr<ReviewRoomsRepository>> reviewRoomsRepositoryProvider;
// The user's review-room tasks; screens invalidate it after every change they make.
extern const FutureProvider<QList<ReviewRoomTask>> reviewRoomsProvider;

} // namespace quorvel
