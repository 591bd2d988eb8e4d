#pragma once

#include "core/state/future_provider.h"

namespace quorvel {

// Whether the organisation offers qualified electronic signing: true only for a 200 answer whose
// "enabled" (or "Enabled") is true. Any other answer is false; a failure is reported silently and is
// false too.
extern const FutureProvider<bool> qsignEnabledProvider;

} // namespace quorvel
