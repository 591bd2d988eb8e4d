/*
 * Builds the guest host repository on the client watched through dioProvider and hands it a
 * callback that passes failures to reportSilently.
 */
#include "features/guest/guest_providers.h"

#include "core/errors/user_error_message.h"
#include "session/dio_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<GuestHostRepository>> guestHostRepositoryProvider([](Ref& ref) {
    return std::make_shared<GuestHostRepository>(ref.watch(dioProvider),
                                                 [](std::exception_ptr error) { reportSilently(error); });
});

} // namespace quorvel
