#pragma once

#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "features/qsign/qsign_records.h"

#include <memory>
#include <optional>

namespace quorvel {

class QsignRepository;

// Follows the shared client, so after a change of organisation no request goes to the previous server.
extern const Provider<std::shared_ptr<QsignRepository>> qsignRepositoryProvider;

// Whether the organisation offers qualified electronic signing; false for any answer but a 200 object
// that says so, and for any failure (reported silently). Loads afresh whenever a screen starts
// watching it after nobody did.
extern const FutureProvider<bool> qsignEnabledProvider;

// The signed-in user's signing identity, or none; never fails. Loads afresh as the flag does.
extern const FutureProvider<std::optional<QsignIdentity>> qsignIdentityProvider;

} // namespace quorvel
