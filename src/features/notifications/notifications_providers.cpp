#include "features/notifications/notifications_providers.h"

namespace quorvel {

const Provider<std::shared_ptr<PushWatcher>> pushWatcherProvider([](Ref&) {
    return std::make_shared<PushWatcher>();
});

} // namespace quorvel
