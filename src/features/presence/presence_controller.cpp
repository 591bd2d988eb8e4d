#include "features/presence/presence_controller.h"

namespace quorvel {

const Provider<std::shared_ptr<PresenceController>> presenceControllerProvider([](Ref&) {
    return std::make_shared<PresenceController>();
});

} // namespace quorvel
