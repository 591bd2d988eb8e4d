#pragma once

#include "core/state/provider.h"

#include <memory>

namespace quorvel {

// Tells the organisation's server that the user is present: a heartbeat at once and then every
// kHeartbeatSeconds for as long as the provider container lives.
//
// Until presence is built, there is no heartbeat.
class PresenceController {
public:
    static constexpr int kHeartbeatSeconds = 30;
    virtual ~PresenceController() = default;
};

// Reading it makes the controller, which from then on runs on its own.
extern const Provider<std::shared_ptr<PresenceController>> presenceControllerProvider;

} // namespace quorvel
