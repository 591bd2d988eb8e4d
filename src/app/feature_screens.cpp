/*
 * Gathers the features' registration functions into one call that fills the screen registry it is
 * given. The same registry goes by reference to each function in turn, and nothing is kept here
 * between calls. The includes and the calls belong together: a feature's screens come in by this
 * route only if its function is called below.
 */
#include "router/screen_registry.h"

#include "features/actions/ui/actions_screens.h"
#include "features/assistant/ui/assistant_screens.h"
#include "features/audiocheck/ui/audio_check_screens.h"
#include "features/auth/ui/auth_screens.h"
#include "features/calling/ui/calling_screens.h"
#include "features/documents/ui/documents_screens.h"
#include "features/guest/ui/guest_screens.h"
#include "features/guest_schedule/ui/scheduling_screens.h"
#include "features/help/ui/help_screens.h"
#include "features/live/ui/live_screens.h"
#include "features/live_workspace/ui/live_workspace_screens.h"
#include "features/meetings/ui/meetings_screens.h"
#include "features/notifications/ui/notifications_screens.h"
#include "features/organisation/ui/organisation_screens.h"
#include "features/presence/ui/presence_screens.h"
#include "features/qsign/ui/qsign_screens.h"
#include "features/resolutions/ui/resolutions_screens.h"
#include "features/reviewpack/ui/reviewpack_screens.h"
#include "features/security/ui/security_screens.h"
#include "features/settings/ui/settings_screens.h"

namespace quorvel {

// Every feature's screens and sheets that others open by route, registered once, on the registry's first
// use (screenRegistry()).
void registerFeatureScreens(ScreenRegistry& registry)
{
    // The calls run one after another and no result is looked at, so an exception from one would
    // leave the later features unregistered. A new feature needs both its header above and a call
    // in this list.
    registerActionsScreens(registry);
    registerAudioCheckScreens(registry);
    registerAuthScreens(registry);
    registerCallingScreens(registry);
    registerMeetGuestScreen(registry);
    registerGuestScreens(registry);
    registerGuestScheduleScreens(registry);
    registerHelpScreens(registry);
    registerLiveScreens(registry);
    registerMeetingsScreens(registry);
    registerNotificationsScreens(registry);
    registerOrganisationScreens(registry);
    registerPresenceScreens(registry);
    registerQsignScreens(registry);
    registerReviewpackScreens(registry);
    registerSecurityScreens(registry);
    registerSettingsScreens(registry);
    registerLiveWorkspaceScreens(registry);
    registerDocumentsScreens(registry);
    registerResolutionsScreens(registry);
    registerAssistantScreens(registry);
}

} // namespace quorvel
