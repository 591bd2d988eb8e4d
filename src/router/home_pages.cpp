/*
 * Maps a section number or a side-screen key to a newly made screen. sectionPage and sidePage keep
 * nothing: each call makes another widget, given no parent here, and the caller takes it over.
 * They differ on unknown input: sectionPage falls back to the meetings screen, while sidePage
 * returns null. startQuickMeeting starts its work and returns without waiting for the end.
 */
#include "router/home_pages.h"

#include "app/home/home_navigation.h"
#include "core/l10n/l10n.h"
#include "core/util/async.h"
#include "core/widgets/page_navigator.h"
#include "features/actions/ui/actions_screen.h"
#include "features/announcements/ui/announcements_screen.h"
#include "features/calling/ui/calls_screen.h"
#include "features/documents/ui/document_center_screen.h"
#include "features/documents/ui/document_search_screen.h"
#include "features/documents/ui/shared_with_me_screen.h"
#include "features/help/ui/assistant_screen.h"
#include "features/help/ui/help_hub_screen.h"
#include "features/meetings/ui/agenda_review_screen.h"
#include "features/meetings/ui/meetings_screen.h"
#include "features/meetings/ui/quick_meeting.h"
#include "features/messaging/ui/chats_screen.h"
#include "features/notifications/ui/notifications_screen.h"
#include "features/offline/ui/offline_meetings_screen.h"
#include "features/profile/ui/profile_tab.h"
#include "features/resolutions/ui/resolutions_screen.h"
#include "features/review_rooms/ui/review_rooms_screen.h"
#include "features/signatures/ui/signature_tasks_screen.h"
#include "features/surveys/ui/surveys_screen.h"

using namespace Qt::StringLiterals;

namespace quorvel::home_pages {

namespace {

QWidget* meetingsScreen(ProviderScope& scope)
{
    return new MeetingsScreen(scope);
}

QWidget* surveysScreen(ProviderScope& scope)
{
    return new SurveysScreen(scope);
}

QWidget* announcementsScreen(ProviderScope& scope)
{
    return new AnnouncementsScreen(scope);
}

QWidget* resolutionsScreen(ProviderScope& scope)
{
    return new ResolutionsScreen(scope);
}

QWidget* profileTab(ProviderScope& scope)
{
    return new ProfileTab(scope);
}

} // namespace

QWidget* sectionPage(ProviderScope& scope, int section)
{
    switch (section) {
    case home::surveysSection:
        return surveysScreen(scope);
    case home::announcementsSection:
        return announcementsScreen(scope);
    case home::resolutionsSection:
        return resolutionsScreen(scope);
    case home::profileSection:
        return profileTab(scope);
    // Takes in home::meetingsSection, which has no case of its own, along with any number not
    // listed, so the result is never null.
    default:
        return meetingsScreen(scope);
    }
}

QWidget* sidePage(ProviderScope& scope, const QString& key)
{
    // Keys are compared exactly, case included: "help" gives the help hub, while "Help" matches
    // nothing and falls through to null.
    if (key == u"help")
        return new HelpHubScreen;
    if (key == QLatin1String(home::kNotificationsKey))
        return new NotificationsScreen(scope);
    if (key == u"actions")
        return new ActionsScreen(scope);
    if (key == u"agendareview")
        return new AgendaReviewScreen(scope);
    if (key == u"signtasks")
        return new SignatureTasksScreen(scope);
    if (key == u"sharedwithme")
        return new SharedWithMeScreen(scope);
    if (key == u"reviewrooms")
        return new ReviewRoomsScreen(scope);
    if (key == u"doccenter")
        return new DocumentCenterScreen(scope);
    // Opened this way the search gets no query; the home assistant's search factory passes one.
    if (key == u"search")
        return new DocumentSearchScreen(scope);
    if (key == u"chats")
        return new ChatsScreen(scope);
    if (key == u"calls")
        return new CallsScreen(scope);
    if (key == u"assistant")
        return new AssistantScreen(scope);
    if (key == u"offline")
        return new OfflineMeetingsScreen(scope);
    // An unlisted key makes no widget, so a new side screen needs its own line above before its
    // key opens anything.
    return nullptr;
}

void startQuickMeeting(QWidget* context, ProviderScope& scope)
{
    // The qualified name reaches the function of the enclosing namespace; unqualified, the lookup
    // would find this one first.
    spawn(quorvel::startQuickMeeting(context, scope));
}

} // namespace quorvel::home_pages
