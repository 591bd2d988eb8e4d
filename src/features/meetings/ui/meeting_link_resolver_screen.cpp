/*
 * Turns a bare meeting id into the meeting's detail page by looking the id up in the feed of all
 * meetings. The constructor builds a stack of views and queues the first _resolve(), which reloads
 * the feed and searches it. A match replaces this page with a MeetingDetailScreen; a failed load
 * or an unknown id shows the message view, whose button runs _resolve() again. Two flags, _loading
 * and _notFound, carry the state, and _show() must follow each change to them.
 */
#include "features/meetings/ui/meeting_link_resolver_screen.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"
#include "features/meetings/meetings_providers.h"
#include "features/meetings/ui/meeting_detail_screen.h"

#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// These indexes follow the order in which the constructor adds the views to the stack, so changing
// one order means changing the other.
constexpr int kLoadingView = 0;
constexpr int kNotAvailableView = 1;
constexpr int kEmptyView = 2;

} // namespace

MeetingLinkResolverScreen::MeetingLinkResolverScreen(ProviderScope& scope, QString meetingId, QWidget* parent)
    : PageScaffold(L10n::t(u"Meeting"_s), new QStackedWidget, {}, parent)
    , _scope(scope)
    , _meetingId(std::move(meetingId))
{
    setObjectName(u"meetingLinkResolverScreen"_s);
    _views = static_cast<QStackedWidget*>(body());

    auto* loading = new QWidget(_views);
    auto* spin = new QVBoxLayout(loading);
    spin->addWidget(new ProgressSpinner(ProgressSpinner::kDefaultSize, loading), 0, Qt::AlignCenter);
    _views->addWidget(loading);

    auto* missing = new QWidget(_views);
    missing->setObjectName(u"meetingNotAvailable"_s);
    auto* column = new QVBoxLayout(missing);
    column->setContentsMargins(Space::section, Space::section, Space::section, Space::section);
    column->setSpacing(Space::lg);
    column->addStretch(1);
    column->addWidget(new AppIconView(
                          AppIcon::eventNote, 64, [] { return KitPalette::current().muted; }, missing),
                      0, Qt::AlignHCenter);
    auto* heading = new KitText(
        L10n::t(u"This meeting isn’t available"_s), TextStyle::titleLargeBold,
        [] { return KitPalette::current().title; }, missing);
    heading->setHeading(true);
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    auto* text = new KitText(
        L10n::t(u"You may not have access to it, or it may have been cancelled. Ask the "
                u"organiser to invite the account you’re signed in with."_s),
        TextStyle::body, [] { return KitPalette::current().muted; }, missing);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    _tryAgain = KitButton::filled(L10n::t(u"Try again"_s), missing, AppIcon::refresh);
    _tryAgain->setObjectName(u"tryAgainButton"_s);
    // _resolve() switches to the spinner before its first co_await, which takes this button out of
    // view while a lookup runs.
    connect(_tryAgain, &QPushButton::clicked, this, [this] { spawn(_resolve()); });
    column->addWidget(_tryAgain, 0, Qt::AlignHCenter);
    _myMeetings = KitButton::text(L10n::t(u"Go to my meetings"_s), missing);
    _myMeetings->setObjectName(u"myMeetingsButton"_s);
    connect(_myMeetings, &QPushButton::clicked, this, [this] { PageNavigator::maybePop(this); });
    column->addWidget(_myMeetings, 0, Qt::AlignHCenter);
    column->addStretch(1);
    _views->addWidget(missing);
    _views->addWidget(new QWidget(_views));

    _show();
    // After the first frame.
    QTimer::singleShot(0, this, [this] { spawn(_resolve()); });
}

void MeetingLinkResolverScreen::_show()
{
    // _loading outranks _notFound: with both set the spinner shows.
    _views->setCurrentIndex(_loading ? kLoadingView : _notFound ? kNotAvailableView : kEmptyView);
}

QCoro::Task<> MeetingLinkResolverScreen::_resolve()
{
    // The page can be destroyed while the feed loads. The scope and the id are therefore held in
    // locals, and no member is touched after the co_await until self has been checked.
    const QPointer<MeetingLinkResolverScreen> self(this);
    ProviderScope& scope = _scope;
    const QString id = _meetingId;
    _loading = true;
    _notFound = false;
    _show();
    std::optional<MeetingInvitation> found;
    std::optional<AdditionalAccessGrant> grant;
    try {
        // Dropping the cached feed first makes a retry load it again instead of repeating the
        // earlier result.
        scope.invalidate(allMeetingsFeedProvider);
        // Kept alive while it loads, also when no list watches it.
        const auto keep =
            scope.container().listen(allMeetingsFeedProvider, [](const AsyncValue<MeetingsFeed>&) {});
        const MeetingsFeed feed = co_await scope.read(allMeetingsFeedProvider.future);
        for (const MeetingInvitation& m : feed.meetings) {
            if (m.meetingId == id) {
                found = m;
                // A grant is optional: without an entry for this id, grant stays empty and the
                // meeting still opens.
                const auto g = feed.grants.constFind(id);
                if (g != feed.grants.cend())
                    grant = *g;
                break;
            }
        }
    } catch (...) {
        // A failed load ends up like an id that is not in the feed: found is empty, and the check
        // below shows the message view.
        found.reset();
    }
    if (!self)
        co_return;
    if (!found) {
        _loading = false;
        _notFound = true;
        _show();
        co_return;
    }
    // Without a navigator there is nowhere to open the meeting, so even a found one ends in the
    // message view.
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator) {
        _loading = false;
        _notFound = true;
        _show();
        co_return;
    }
    // In this page's place: Back from the meeting leaves both.
    auto* detail = new MeetingDetailScreen(scope, *found, grant);
    // The navigator and the new page are already in locals, so nothing after the pop needs this
    // page. When it cannot be popped, the meeting is pushed on top of it. The flags stay as they
    // are, leaving the spinner up during the change.
    if (navigator->canPop())
        navigator->pop();
    navigator->push(detail);
}

} // namespace quorvel
