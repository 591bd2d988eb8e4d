/*
 * Wires the announcements client to the HTTP client and loads one list per status through it. The
 * factory watches dioProvider, while a list only reads the repository when its load starts.
 */
#include "features/announcements/announcements_providers.h"

#include "session/dio_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<AnnouncementsRepository>> announcementsRepositoryProvider([](Ref& ref) {
    return std::make_shared<AnnouncementsRepository>(ref.watch(dioProvider));
});

const FutureProvider<AnnouncementsResponse>::Family<QString>
    announcementsProvider(autoDispose, [](Ref& ref, QString status) -> QCoro::Task<AnnouncementsResponse> {
        const std::shared_ptr<AnnouncementsRepository> repository = ref.read(announcementsRepositoryProvider);
        co_return co_await repository->list(status);
    });

} // namespace quorvel
