#pragma once

#include "features/guest/call_invite.h"

#include <QString>
#include <optional>

namespace quorvel {

// The outcome of creating an invitation: the invitation, or the sentence that tells the member why
// there is none. Exactly one is set.
struct CreateInviteResult {
    std::optional<CallInvite> invite;
    std::optional<QString> error;
};

} // namespace quorvel
