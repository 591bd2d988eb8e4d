/*
 * Builds the repository from the watched HTTP client, so that a new client leads to a new
 * repository, and loads the user's tasks through the repository that is current when loading
 * starts.
 */
#include "features/review_rooms/review_rooms_providers.h"

#include "session/dio_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<ReviewRoomsRepository>> reviewRoomsRepositoryProvider([](Ref& ref) {
    return std::make_shared<ReviewRoomsRepository>(ref.watch(dioProvider));
});

const FutureProvider<QList<ReviewRoomTask>>
    reviewRoomsProvider(autoDispose, [](Ref& ref) -> QCoro::Task<QList<ReviewRoomTask>> {
        const std::shared_ptr<ReviewRoomsRepository> repository = ref.read(reviewRoomsRepositoryProvider);
        co_return co_await repository->myTasks();
    });

} // namespace quorvel
