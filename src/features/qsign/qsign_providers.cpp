/*
 * Connects the signing repository to the shared HTTP client and offers its two parameterless reads
 * as providers that load on demand. Failures are reported silently by the repository, so these
 * providers add no error handling.
 */
#include "features/qsign/qsign_providers.h"

#include "core/errors/user_error_message.h"
#include "features/qsign/qsign_repository.h"
#include "session/dio_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<QsignRepository>> qsignRepositoryProvider([](Ref& ref) {
    return std::make_shared<QsignRepository>(ref.watch(dioProvider),
                                             [](std::exception_ptr error) { reportSilently(error); });
});

const FutureProvider<bool> qsignEnabledProvider(autoDispose, [](Ref& ref) -> QCoro::Task<bool> {
    // The local shared_ptr keeps the repository alive across the co_await, even if its provider
    // lets go of it meanwhile.
    const std::shared_ptr<QsignRepository> repository = ref.read(qsignRepositoryProvider);
    co_return co_await repository->enabled();
});

const FutureProvider<std::optional<QsignIdentity>>
    qsignIdentityProvider(autoDispose, [](Ref& ref) -> QCoro::Task<std::optional<QsignIdentity>> {
        const std::shared_ptr<QsignRepository> repository = ref.read(qsignRepositoryProvider);
        co_return co_await repository->myIdentity();
    });

} // namespace quorvel
