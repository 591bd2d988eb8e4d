/*
 * Runs the home assistant's conversation and turns its answer into navigation. openAskQuorvel
 * starts askQuorvel without waiting for it; that one gives the conversation a HomeBrain holding
 * the page factories, waits for the result and passes it to followAskResult. A result with a
 * screen factory opens that screen and ends there; otherwise its action decides between making a
 * meeting and opening one.
 */
#include "router/ask_quorvel_entry.h"

#include "app/home/home_navigation.h"
#include "core/l10n/l10n.h"
#include "core/util/async.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/page_scaffold.h"
#include "domain/meetings_filters.h"
#include "features/assistant/ui/conversation_sheet.h"
#include "features/documents/ui/document_search_screen.h"
#include "features/live/live_routes.h"
#include "features/meetings/meetings_routes.h"
#include "features/meetings/ui/quick_meeting.h"
#include "router/home_pages.h"
#include "router/screen_registry.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvel::home_pages {

namespace {

// A section's screen under a bar of its own.
QWidget* titledSectionPage(ProviderScope& scope, const QString& englishTitle, int section)
{
    return new PageScaffold(L10n::t(englishTitle), sectionPage(scope, section));
}

QWidget* askModulePage(ProviderScope& scope, AskModule module)
{
    switch (module) {
    case AskModule::documents:
        return sidePage(scope, u"doccenter"_s);
    case AskModule::meetings:
    // A calendar request ends on the same page as a meetings one: sectionPage has no case for
    // meetingsSection and returns its default, the meetings screen.
    case AskModule::calendar:
        return titledSectionPage(scope, u"Meetings"_s, home::meetingsSection);
    case AskModule::resolutions:
        return titledSectionPage(scope, u"Resolutions"_s, home::resolutionsSection);
    case AskModule::tasks:
        return sidePage(scope, u"actions"_s);
    case AskModule::surveys:
        return titledSectionPage(scope, u"Surveys"_s, home::surveysSection);
    case AskModule::signatures:
        return sidePage(scope, u"signtasks"_s);
    case AskModule::notifications:
        return sidePage(scope, QLatin1String(home::kNotificationsKey));
    case AskModule::help:
        return sidePage(scope, u"help"_s);
    case AskModule::none:
        break;
    }
    return nullptr;
}

} // namespace

HomeBrainScreens homeBrainScreens(ProviderScope& scope)
{
    // The factories keep this address and may run long after this function has returned, so the
    // scope must outlive them.
    ProviderScope* s = &scope;
    return {
        .module = [s](AskModule module) { return askModulePage(*s, module); },
        .search = [s](QString query) -> QWidget* { return new DocumentSearchScreen(*s, std::move(query)); },
    };
}

// Declared with the shell's other page actions.
void openAskQuorvel(QWidget* context, ProviderScope& scope)
{
    spawn(askQuorvel(context, scope));
}

QCoro::Task<> askQuorvel(QWidget* context, ProviderScope& scope,
                         std::optional<ConversationSheetState::Platform> platform)
{
    // The page may be destroyed while the conversation is awaited; the QPointer then turns null,
    // where the raw context would dangle.
    const QPointer<QWidget> page(context);
    auto brain = std::make_shared<HomeBrain>(scope, homeBrainScreens(scope), L10n::arabic());
    std::any result;
    if (platform) {
        result = co_await runConversation(context, brain, std::move(*platform));
    } else {
        result = co_await runConversation(context, scope, brain);
    }
    if (!page)
        co_return;
    co_await followAskResult(page, scope, std::move(result));
}

QCoro::Task<> followAskResult(QWidget* context, ProviderScope& scope, std::any result)
{
    // The pointer form of any_cast gives null instead of throwing when the result is empty or
    // holds another type. It points into result, which the coroutine holds by value, so it stays
    // valid across the awaits below.
    const AskResult* ask = std::any_cast<AskResult>(&result);
    if (!ask || !context)
        co_return;
    PageNavigator* navigator = PageNavigator::of(context);
    if (ask->screen) {
        // The screen is built before the navigator is checked, so without a navigator it has to be
        // deleted here; deleting null does nothing.
        QWidget* screen = ask->screen();
        if (screen && navigator)
            navigator->push(screen);
        else
            delete screen;
        co_return;
    }
    switch (ask->action) {
    case AskAction::createMeeting:
        if (ask->when) {
            co_await createScheduledMeeting(context, scope, ask->title, *ask->when);
        } else {
            co_await createQuickMeetingHandsFree(context, scope, ask->title);
        }
        break;
    case AskAction::joinMeeting:
    case AskAction::startMeeting:
        if (!ask->meeting || !navigator)
            break;
        // Joining and starting take the same path: a terminal meeting opens its detail page, any
        // other the live workspace.
        if (meetingIsTerminal(*ask->meeting)) {
            screenRegistry().pushOn(navigator, scope, MeetingDetailRoute{.invitation = *ask->meeting});
        } else {
            screenRegistry().pushOn(navigator, scope,
                                    LiveWorkspaceRoute{ask->meeting->meetingId, ask->meeting->meetingTitle,
                                                       ask->meeting->organizerName});
        }
        break;
    default:
        break;
    }
}

} // namespace quorvel::home_pages
