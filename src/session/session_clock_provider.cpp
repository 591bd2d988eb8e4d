/*
 * Hands out the system clock's address; readers do not own it.
 */
#include "session/session_clock_provider.h"

#include "core/util/clock.h"

namespace quorvel {

const Provider<Clock*> sessionClockProvider([](Ref&) { return &Clock::system(); });

} // namespace quorvel
