/*
 * Wires the profile repositories to the shared client and exposes their reads as futures. The
 * repositories watch the client and are remade with it; the futures only read the repository, so a
 * new client does not by itself fetch again.
 */
#include "features/profile/profile_providers.h"

#include "core/errors/user_error_message.h"
#include "session/dio_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<ProfileRepository>> profileRepositoryProvider([](Ref& ref) {
    return std::make_shared<ProfileRepository>(ref.watch(dioProvider));
});

const Provider<std::shared_ptr<BoardRepository>> boardRepositoryProvider([](Ref& ref) {
    return std::make_shared<BoardRepository>(ref.watch(dioProvider),
                                             [](std::exception_ptr error) { reportSilently(error); });
});

const FutureProvider<QString> myPhotoUrlProvider(autoDispose, [](Ref& ref) -> QCoro::Task<QString> {
    // The local pointer keeps the repository alive until the answer comes.
    const std::shared_ptr<ProfileRepository> repository = ref.read(profileRepositoryProvider);
    co_return co_await repository->photoUrl();
});

const FutureProvider<std::optional<QByteArray>>::Family<QString>
    userPhotoBytesProvider([](Ref& ref, QString address) -> QCoro::Task<std::optional<QByteArray>> {
        // Read, not watched: the outcome is kept for the process whatever happens to the client.
        const std::shared_ptr<ProfileRepository> repository = ref.read(profileRepositoryProvider);
        // The entry is kept under the address as given, before the repository trims it, so " a"
        // and "a" are two downloads.
        co_return co_await repository->photoBytes(address);
    });

const FutureProvider<UserBoardIdentity>
    myBoardIdentityProvider(autoDispose, [](Ref& ref) -> QCoro::Task<UserBoardIdentity> {
        const std::shared_ptr<BoardRepository> repository = ref.read(boardRepositoryProvider);
        co_return co_await repository->myIdentity();
    });

} // namespace quorvel
