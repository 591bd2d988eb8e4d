/*
 * Shows the member's resolutions as cards, narrowed by two rows of tabs and a search field. The
 * status tab picks which resolutionsProvider is watched, so changing it starts a new watch, while
 * the origin tab and the search text only filter the response already held in _last. The meetings
 * feed is watched beside it and supplies the titles for grouping. Each change ends in _redraw,
 * which hands _last to the frame's body with _list as the builder. _list then builds the cards
 * afresh, or the empty page when nothing passes the filters.
 */
#include "features/resolutions/ui/resolutions_screen.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/state/provider_subscription.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_card_title.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_info_row.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/list_screen_frame.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/text_style.h"
#include "features/meetings/meetings_providers.h"
#include "features/resolutions/resolution_labels.h"
#include "features/resolutions/resolutions_listing.h"
#include "features/resolutions/resolutions_providers.h"
#include "features/resolutions/ui/resolution_detail_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Top margin that pushes the empty state down from the tabs and search row.
constexpr int kEmptyTopSpace = 120;

} // namespace

ResolutionsScreen::ResolutionsScreen(ProviderScope& scope, QWidget* parent) : QWidget(parent), _scope(scope)
{
    setObjectName(u"resolutionsScreen"_s);
    // The tab keys are the very strings kept in _status and _source. _status is also the
    // provider's argument, and _source is compared with "standalone" and "meeting" further down,
    // so a renamed key must change in those places too. The first selection comes from the member
    // initializers in the header.
    _statusTabs = new AppSegmentedTabs(
        {{u"current"_s, L10n::t(u"Current"_s)},
         {u"past"_s, L10n::t(u"Past"_s)},
         {u"all"_s, L10n::t(u"All"_s)}},
        _status, [this](const QString& v) { setStatusFilter(v); }, AppSegmentedTabs::kFirstRowInsets, this);
    _statusTabs->setObjectName(u"statusTabs"_s);
    _sourceTabs = new AppSegmentedTabs(
        {{u"meeting"_s, L10n::t(u"From a meeting"_s)}, {u"standalone"_s, L10n::t(u"Standalone"_s)}}, _source,
        [this](const QString& v) { setSourceFilter(v); }, AppSegmentedTabs::kSecondRowInsets, this);
    _sourceTabs->setObjectName(u"sourceTabs"_s);

    auto* searchRow = new QWidget(this);
    auto* searchLine = new QHBoxLayout(searchRow);
    searchLine->setContentsMargins(0, 0, Space::md, 0);
    searchLine->setSpacing(0);
    _searchField = new AppSearchField(
        L10n::t(u"Search resolutions"_s), [this](const QString& t) { setSearchText(t); }, {},
        AppSearchField::kInsets, searchRow);
    searchLine->addWidget(_searchField, 1);
    _refreshButton = ListScreenFrame::newRefreshButton(searchRow);
    connect(_refreshButton, &QPushButton::clicked, this, &ResolutionsScreen::refresh);
    searchLine->addWidget(_refreshButton, 0, Qt::AlignBottom);

    // The frame comes after the tabs and search row it arranges, and before the watches, because
    // _redraw draws into its body. The reload function reads _status when it runs, so it
    // invalidates the list of the tab selected at that moment, not the one selected at
    // construction.
    _frame = new ListScreenFrame({.tabRows = {_statusTabs, _sourceTabs},
                                  .searchRow = searchRow,
                                  .reload = [this] { _scope.invalidate(resolutionsProvider(_status)); },
                                  .refreshOnF5 = false},
                                 this);
    _frame->body()->setObjectName(u"resolutionsBody"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_frame);

    // A feed that has no value or carries an error gives an empty title map, so titles from an
    // earlier feed are not kept. If this callback runs before the list has delivered anything,
    // _redraw returns at once because _last is still empty.
    scope.watch(this, myMeetingsFeedProvider, [this](const AsyncValue<QList<MeetingInvitation>>& feed) {
        _meetingTitles =
            feed.hasValue() && !feed.hasError() ? meetingTitlesById(feed.value()) : QHash<QString, QString>();
        _redraw();
    });
    _watchList();
}

// Replaces the list subscription with one for the current _status; callers must set _status first.
void ResolutionsScreen::_watchList()
{
    // The old watch has to go first, or a late value for the previous status could still land in
    // _last. The QPointer reads as null if the subscription is already gone, and deleting null
    // does nothing.
    delete _listSubscription.data();
    // Clearing _last keeps a meetings update or a filter change from redrawing the previous
    // status's list while the new one is awaited. It is done before the watch starts, so a value
    // delivered straight away is not wiped.
    _last.reset();
    _listSubscription = _scope.watch(this, resolutionsProvider(_status),
                                     [this](const AsyncValue<ResolutionsResponse>& value) {
                                         _last = value;
                                         _redraw();
                                     });
}

void ResolutionsScreen::_redraw()
{
    if (!_last)
        return;
    // The builder reads _source, _search and _meetingTitles when it is called, so it uses the
    // filters as they stand then.
    _frame->body()->setValue(*_last, [this](const ResolutionsResponse& r) { return _list(r); });
}

// The tab is moved before the equality check, so a call from code and a tap on the tab leave the
// same tab selected. The check then spares a new subscription when the status has not changed.
void ResolutionsScreen::setStatusFilter(const QString& status)
{
    _statusTabs->setSelected(status);
    if (status == _status)
        return;
    _status = status;
    _watchList();
}

// Unlike the status, the origin needs no new watch, because both origins are filtered out of the
// same response. If no value has arrived yet, the choice is simply stored and applied on the first
// draw.
void ResolutionsScreen::setSourceFilter(const QString& source)
{
    _sourceTabs->setSelected(source);
    if (source == _source)
        return;
    _source = source;
    _redraw();
}

void ResolutionsScreen::setSearchText(const QString& text)
{
    // Comparing the trimmed, lower-case form avoids needless rebuilds: going from "Budget" to
    // "budget " leaves the search at "budget" and nothing is redrawn.
    const QString search = text.trimmed().toLower();
    if (search == _search)
        return;
    _search = search;
    _redraw();
}

void ResolutionsScreen::refresh()
{
    // The subscription and _last are left alone here, so the tabs and the search keep working on
    // the last value received until the provider delivers another.
    _frame->refresh();
}

AsyncValueWidget* ResolutionsScreen::listArea() const
{
    return _frame->body();
}

// Builds the whole scrollable page for one response. The cards and headers are created without a
// parent; adding them to the page's layout makes the page their owner.
QWidget* ResolutionsScreen::_list(const ResolutionsResponse& response)
{
    const QList<ResolutionItem> items = filterResolutions(response.items, _source, _search);
    if (items.isEmpty())
        return _emptyState();
    auto* scroll = new KitScrollArea;
    scroll->setObjectName(u"resolutionsList"_s);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(Space::lg, Space::md, Space::lg, Space::lg);
    column->setSpacing(0);
    if (_source == "standalone"_L1) {
        for (const ResolutionItem& item : items)
            column->addWidget(_card(item));
    } else {
        // Groups get a header each, followed by their cards. Items the grouping left over come
        // last under a general heading, so they stay visible. With groups of 2 and 1 and one
        // leftover, the headers count "2 votes", "1 vote" and "1 vote".
        const GroupedResolutions grouped = groupResolutionsByMeeting(items, _meetingTitles);
        for (const ResolutionGroup& group : grouped.groups) {
            column->addWidget(_meetingHeader(group.title, int(group.items.size())));
            for (const ResolutionItem& item : group.items)
                column->addWidget(_card(item));
        }
        if (!grouped.ungrouped.isEmpty()) {
            column->addWidget(_meetingHeader(L10n::t(u"From a meeting"_s), int(grouped.ungrouped.size())));
            for (const ResolutionItem& item : grouped.ungrouped)
                column->addWidget(_card(item));
        }
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    column->addStretch(1);
    scroll->setContent(page);
    return scroll;
}

QWidget* ResolutionsScreen::_meetingHeader(const QString& title, int count)
{
    auto* header = new QWidget;
    header->setObjectName(u"meetingHeader"_s);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, Space::md, 0, Space::md);
    line->setSpacing(Space::mdPlus);
    auto* square = new QFrame(header);
    square->setObjectName(u"meetingHeaderIcon"_s);
    square->setFixedSize(Size::badgeSmall, Size::badgeSmall);
    // The selector repeats the object name set above, so the two must change together or the
    // square loses its background. HexArgb writes the alpha as well, which the default colour name
    // would drop.
    square->setStyleSheet(u"#meetingHeaderIcon { background: %1; border-radius: 8px; }"_s.arg(
        KitPalette::tint(QColor::fromRgba(KitPalette::kBlue), 0.12).name(QColor::HexArgb)));
    auto* squareLayout = new QHBoxLayout(square);
    squareLayout->setContentsMargins(Space::sm, Space::sm, Space::sm, Space::sm);
    squareLayout->addWidget(new AppIconView(
        AppIcon::calendar, IconSize::action, [] { return QColor::fromRgba(KitPalette::kBlue); }, square));
    line->addWidget(square);
    auto* name = new KitText(
        title, TextStyle::bodyLargeBold, [] { return KitPalette::current().title; }, header);
    name->setObjectName(u"meetingHeaderTitle"_s);
    name->setMaxLines(1);
    name->setHeading(true);
    line->addWidget(name, 1);
    // The number is the count of resolutions under the header, not of votes cast.
    auto* pill = new AppPill(count == 1 ? L10n::t(u"1 vote"_s) : L10n::f(u"{0} votes"_s, {count}),
                             QColor::fromRgba(KitPalette::kBlue), {}, header);
    pill->setObjectName(u"meetingHeaderCount"_s);
    line->addWidget(pill);
    return header;
}

QWidget* ResolutionsScreen::_card(const ResolutionItem& item)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::sm);
    column->addWidget(new AppCardTitle(item.subject, AppCardTitle::kListCardLines, box));

    auto* pills = new QWidget(box);
    auto* pillLine = new QHBoxLayout(pills);
    pillLine->setContentsMargins(0, 0, 0, 0);
    pillLine->setSpacing(Space::sm);
    // The first matching case wins: closed, then awaiting the member's vote, then circulated or
    // draft. An open, circulated item with canVote set and a choice of "For" therefore shows
    // "Circulated" in green, with "You: For" beside it.
    QString status;
    QColor tone;
    if (item.isClosed) {
        status = L10n::t(u"Closed"_s);
        tone = KitPalette::current().muted;
    } else if (item.canVote && item.myVoteChoice.isEmpty()) {
        // A member who has voted (and may still change the vote) is no longer awaited.
        status = L10n::t(u"Awaiting your vote"_s);
        tone = QColor::fromRgba(KitPalette::kBlue);
    } else {
        status = item.isCirculated ? L10n::t(u"Circulated"_s) : L10n::t(u"Draft"_s);
        tone = QColor::fromRgba(KitPalette::kGreen);
    }
    auto* statusPill = new AppPill(status, tone, {}, pills);
    statusPill->setObjectName(u"statusPill"_s);
    pillLine->addWidget(statusPill);
    // Tested apart from the status, so this pill can stand next to any of the status pills.
    if (item.isOverdue)
        pillLine->addWidget(
            new AppPill(L10n::t(u"Overdue"_s), QColor::fromRgba(KitPalette::kRed), {}, pills));
    if (!item.myVoteChoice.isEmpty())
        pillLine->addWidget(new AppPill(L10n::f(u"You: {0}"_s, {item.myVoteChoice}),
                                        QColor::fromRgba(KitPalette::kPurple), {}, pills));
    pillLine->addStretch(1);
    column->addWidget(pills);

    if (!item.workspaceLabel.isEmpty())
        column->addWidget(new AppInfoRow(AppIcon::business, item.workspaceLabel, std::nullopt, false, box));
    if (!item.votingDeadlineLabel.isEmpty())
        column->addWidget(
            new AppInfoRow(AppIcon::schedule, item.votingDeadlineLabel, std::nullopt, false, box));
    if (item.documentsCount > 0) {
        auto* docs =
            new AppInfoRow(AppIcon::description, L10n::f(u"{0} document(s)"_s, {item.documentsCount}),
                           std::nullopt, false, box);
        docs->setObjectName(u"documentsLine"_s);
        column->addWidget(docs);
    }
    // A decision of "-" counts as none, like an empty one. The test is on the raw label, before
    // resolutionDecisionLabel turns it into display text.
    if (!item.decisionLabel.isEmpty() && item.decisionLabel != "-"_L1) {
        auto* decision = new AppInfoRow(
            AppIcon::flag, L10n::f(u"Decision: {0}"_s, {resolutionDecisionLabel(item.decisionLabel)}),
            std::nullopt, false, box);
        decision->setObjectName(u"decisionLine"_s);
        column->addWidget(decision);
    }
    // The item is captured by value because the reference points into a list local to _list, which
    // is gone by the time the card is tapped.
    auto* card = new AppListCard(box, [this, item] { _open(item); });
    card->setObjectName(u"resolutionCard_"_s + item.id);
    return card;
}

QWidget* ResolutionsScreen::_emptyState()
{
    auto* page = new QWidget;
    page->setObjectName(u"resolutionsEmpty"_s);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, kEmptyTopSpace, 0, 0);
    const bool fromMeeting = _source == "meeting"_L1;
    // The text depends on the origin tab alone, so a search without hits shows the same message as
    // an empty list.
    column->addWidget(new EmptyState(fromMeeting ? AppIcon::calendar : AppIcon::ballot,
                                     fromMeeting ? L10n::t(u"No meeting resolutions found."_s)
                                                 : L10n::t(u"No standalone resolutions found."_s),
                                     page));
    column->addStretch(1);
    return page;
}

// Without an enclosing navigator the tap does nothing, and no detail page is created. The status
// tab is passed along as the page's list status, and the final false turns off what the route
// calls pollLive.
void ResolutionsScreen::_open(const ResolutionItem& item)
{
    if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->push(new ResolutionDetailScreen(_scope, item.id, item.subject, _status, false));
}

} // namespace quorvel
