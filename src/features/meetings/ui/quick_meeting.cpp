/*
 * Turns a request for a meeting into a repository call and then into a page or a bottom message.
 * The dialog entry and the hands-free entry both end in createAndEnterQuickMeeting, while
 * scheduling runs a shorter path with no spinner and no navigation. All of them are coroutines, so
 * widgets they need after a wait are held in QPointer and checked again once it ends. The scope is
 * held by reference and used after the waits, so it must outlive them.
 */
#include "features/meetings/ui/quick_meeting.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/util/clock.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/progress_spinner.h"
#include "features/live/live_routes.h"
#include "features/meetings/meetings_providers.h"
#include "features/meetings/quick_meeting_plan.h"
#include "features/meetings/ui/quick_meeting_dialog.h"
#include "router/root_navigator_key.h"
#include "router/router_view.h"
#include "router/screen_registry.h"
#include "session/session_clock_provider.h"

#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The centred spinner over the page while a meeting is created; neither Escape nor a tap outside
// closes it, only the code that opened it.
class CreatingMeetingDialog : public QDialog {
public:
    explicit CreatingMeetingDialog(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint)
    {
        setObjectName(u"quickMeetingProgress"_s);
        setModal(true);
        setAttribute(Qt::WA_TranslucentBackground);
        auto* column = new QVBoxLayout(this);
        column->addWidget(new ProgressSpinner(ProgressSpinner::kDefaultSize, this), 0, Qt::AlignCenter);
    }
    // Calls done() directly, because reject() is empty here and would leave the dialog open.
    void finish() { done(QDialog::Accepted); }
    void reject() override {}
};

// The stack that full pages open on: the root navigator, else the calling page's own.
struct TopStack {
    // Also stands guard for `navigator`, a plain pointer that may be used only while this one is
    // not null.
    QPointer<QWidget> widget;
    PageNavigator* navigator = nullptr;
};

TopStack topStackOf(QWidget* context)
{
    if (RouterView* root = rootNavigatorKey.currentState())
        return {root, root};
    // PageNavigator is not itself taken as a QWidget, hence the dynamic_cast. With no navigator
    // found both members are null.
    PageNavigator* navigator = PageNavigator::of(context);
    return {dynamic_cast<QWidget*>(navigator), navigator};
}

} // namespace

QCoro::Task<> startQuickMeeting(QWidget* context, ProviderScope& scope)
{
    // The page can be destroyed while the dialog is open; a null `page` then ends the flow before
    // anything is created.
    const QPointer<QWidget> page(context);
    const Clock* clock = scope.read(sessionClockProvider);
    QPointer<QuickMeetingDialog> dialog =
        new QuickMeetingDialog(scope, *clock, context ? context->window() : nullptr);
    // open() returns at once, unlike exec(), and the coroutine waits for the answer on the next
    // line.
    dialog->open();
    co_await dialogAnswer(dialog.data());
    if (!dialog)
        co_return;
    // Copied out of the dialog, which is about to be deleted. It is empty unless Start was
    // pressed.
    const std::optional<quick_meeting::QuickMeetingResult> result = dialog->chosen();
    dialog->deleteLater();
    if (!result || !page)
        co_return;
    QWidget* const caller = page.data();
    const QString title = result->title;
    const QDateTime from = result->from;
    const QDateTime to = result->to;
    const std::optional<QString> workspaceId = result->workspaceId;
    co_await createAndEnterQuickMeeting(caller, scope, title, from, to, workspaceId);
}

QCoro::Task<> createQuickMeetingHandsFree(QWidget* context, ProviderScope& scope, QString title)
{
    const quick_meeting::Span span = quick_meeting::startingSpan(scope.read(sessionClockProvider)->now());
    const std::optional<QString> noWorkspace;
    co_await createAndEnterQuickMeeting(context, scope, title, span.from, span.to, noWorkspace);
}

// The values are taken by copy so that they live in the coroutine across its waits. `context` is
// used only before the first wait and therefore needs no guard.
QCoro::Task<> createAndEnterQuickMeeting(QWidget* context, ProviderScope& scope, QString title,
                                         QDateTime from, QDateTime to, std::optional<QString> workspaceId)
{
    const TopStack stack = topStackOf(context);
    // The shared pointer keeps the repository alive through both calls.
    const std::shared_ptr<MeetingsRepository> repository = scope.read(meetingsRepositoryProvider);
    QPointer<CreatingMeetingDialog> progress =
        new CreatingMeetingDialog(stack.widget ? stack.widget->window() : nullptr);
    progress->open();
    QString meetingId;
    QString failure;
    try {
        meetingId = co_await repository->createQuickMeeting(title, from, to, workspaceId);
        // The inner try keeps a whiteboard failure away from the outer handler, which would report
        // the whole meeting as not started.
        try {
            co_await repository->attachWhiteboard(meetingId);
        } catch (...) {
            // The meeting works without its whiteboard.
        }
        scope.invalidate(meetingsProvider);
    } catch (...) {
        // The text is made inside the handler, where the current exception is available, and shown
        // later, once the spinner is gone.
        failure = userErrorMessage(std::current_exception());
    }
    // Reached after success and failure alike, so the spinner cannot stay open. The pointer is
    // null if the parent window took the dialog with it.
    if (progress) {
        progress->finish();
        progress->deleteLater();
    }
    if (!stack.widget)
        co_return;
    if (!failure.isEmpty()) {
        rootScaffoldMessengerKey.showMessage(L10n::f(u"Could not start the meeting: {0}"_s, {failure}));
        co_return;
    }
    // Only the displayed title falls back to this text; the repository received the title as
    // given.
    const QString shownTitle = title.isEmpty() ? L10n::t(u"Quick meeting"_s) : title;
    screenRegistry().pushOn(stack.navigator, scope, LiveWorkspaceRoute{meetingId, shownTitle, QString()});
}

QCoro::Task<> createScheduledMeeting(QWidget* context, ProviderScope& scope, QString title, QDateTime start)
{
    const QPointer<QWidget> page(context);
    const std::shared_ptr<MeetingsRepository> repository = scope.read(meetingsRepositoryProvider);
    // With the one-hour length, a start at 14:00 gives an end at 15:00.
    const QDateTime end = start.addSecs(
        std::chrono::duration_cast<std::chrono::seconds>(quick_meeting::kScheduledLength).count());
    const std::optional<QString> noWorkspace;
    QString failure;
    try {
        const QString meetingId = co_await repository->createQuickMeeting(title, start, end, noWorkspace);
        try {
            co_await repository->attachWhiteboard(meetingId);
        } catch (...) {
            // The meeting works without its whiteboard.
        }
        // Both lists are refreshed before the page check below, so they learn of the new meeting
        // even if the calling page has closed.
        scope.invalidate(meetingsProvider);
        scope.invalidate(myMeetingsFeedProvider);
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
    }
    // Without the page neither outcome is announced; a meeting already created stays.
    if (!page)
        co_return;
    if (!failure.isEmpty()) {
        rootScaffoldMessengerKey.showMessage(L10n::f(u"Could not schedule the meeting: {0}"_s, {failure}));
        co_return;
    }
    rootScaffoldMessengerKey.showMessage(
        L10n::f(u"Scheduled “{0}”"_s, {title.isEmpty() ? L10n::t(u"Meeting"_s) : title}));
}

} // namespace quorvel
