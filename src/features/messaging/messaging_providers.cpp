#include "features/messaging/messaging_providers.h"

namespace quorvel {

const Provider<std::shared_ptr<MessagingWatcher>> messagingWatcherProvider([](Ref&) {
    return std::make_shared<MessagingWatcher>();
});

} // namespace quorvel
