#pragma once

#include "core/state/provider.h"

namespace quorvel {

class Clock;

// The clock the session's waits run on: the restore's keyring limits and the hubs' reconnection.
// The system clock; tests give a manual one.
extern const Provider<Clock*> sessionClockProvider;

} // namespace quorvel
