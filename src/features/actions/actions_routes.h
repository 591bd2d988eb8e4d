#pragma once

#include "domain/meeting_invitation.h"
#include "features/actions/action_item_draft.h"

#include <QList>
#include <QString>
#include <optional>

namespace quorvel {

// How the action item sheet opens; also its route (router/screen_registry.h), which answers with the
// saved draft, or none when the sheet was closed without saving.
struct ActionItemDialogOptions {
    static constexpr const char* kRoute = "action-item";
    using Result = std::optional<ActionItemDraft>;

    // The values to start from; none: a new action's defaults.
    std::optional<ActionItemDraft> initial = std::nullopt;
    bool isEdit = false;
    // The meeting the action belongs to, shown locked; "-" or blank shows none.
    QString meetingTitle = {};
    bool readOnly = false;
    bool showAccess = true;
    bool showAsOf = true;
};

// The meetings an action may be filed under: the whole feed of the user's meetings, before the actions
// feature picks the actionable ones. The meetings feature (above this one) answers it; a failure to load
// the feed comes out of the answer as the load's error.
struct ActionMeetingsRoute {
    static constexpr const char* kRoute = "action-meetings";
    using Result = QList<MeetingInvitation>;
};

} // namespace quorvel
