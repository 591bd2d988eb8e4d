#include "features/calls/calls_providers.h"

namespace quorvel {

const Provider<std::shared_ptr<CallService>> callServiceProvider([](Ref&) {
    return std::make_shared<CallService>();
});

} // namespace quorvel
