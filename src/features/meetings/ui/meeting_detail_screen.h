#pragma once

#include "core/widgets/page_scaffold.h"
#include "features/meetings/additional_access_grant.h"
#include "features/meetings/meeting_invitation.h"

#include <optional>

namespace quorvel {

// One meeting in full, opened from the meeting list with the meeting and, for a view-only meeting, the
// grant that lets the user see it.
//
// Until the detail screen is built: a page titled with the meeting that says so.
class MeetingDetailScreen : public PageScaffold {
    Q_OBJECT
public:
    MeetingDetailScreen(MeetingInvitation invitation, std::optional<AdditionalAccessGrant> accessGrant,
                        QWidget* parent = nullptr);

    const MeetingInvitation& invitation() const { return _invitation; }
    const std::optional<AdditionalAccessGrant>& accessGrant() const { return _accessGrant; }

private:
    MeetingInvitation _invitation;
    std::optional<AdditionalAccessGrant> _accessGrant;
};

} // namespace quorvel
