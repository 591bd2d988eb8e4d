#pragma once

#include "domain/additional_access_grant.h"
#include "domain/meeting_invitation.h"

#include <optional>

namespace quorvel {

// A meeting's page, opened by route (router/screen_registry.h).
struct MeetingDetailRoute {
    static constexpr const char* kRoute = "meeting-detail";
    MeetingInvitation invitation;
    std::optional<AdditionalAccessGrant> accessGrant = std::nullopt;
};

} // namespace quorvel
