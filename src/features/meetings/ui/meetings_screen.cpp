/*
 * Shows the user's meetings as a filtered list or a calendar, under tabs, filter chips and a
 * search field, with a rail of counts beside them on wide windows. Watched providers fill _feed
 * and _context; from these _feedChanged and _contextChanged derive the options, company labels and
 * card heights, and _rebuild computes the listing and shows it. The meetings, their keys,
 * _companies and _heights are parallel lists joined by the index in the feed, so they must be
 * renewed together. User input changes _state and ends in _rebuild too, except the workspace,
 * which goes out to its provider and returns through the watch.
 */
#include "features/meetings/ui/meetings_screen.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/clock.h"
#include "core/widgets/app_filter_bar.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/list_screen_frame.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/reload_key.h"
#include "core/widgets/responsive.h"
#include "domain/meetings_filters.h"
#include "features/actions/actions_providers.h"
#include "features/live/live_routes.h"
#include "features/meetings/meetings_providers.h"
#include "features/meetings/realtime/realtime_providers.h"
#include "features/meetings/ui/meeting_card.h"
#include "features/meetings/ui/meeting_card_list.h"
#include "features/meetings/ui/meeting_detail_screen.h"
#include "features/meetings/ui/meetings_calendar.h"
#include "features/meetings/ui/meetings_rail.h"
#include "features/meetings/ui/meetings_tab_bar.h"
#include "features/notifications/notifications_providers.h"
#include "features/notifications/notifications_routes.h"
#include "features/organisation/organisation_providers.h"
#include "features/reviewpack/review_pack_params.h"
#include "router/home_pages.h"
#include "router/root_navigator_key.h"
#include "router/router_view.h"
#include "router/screen_registry.h"
#include "session/selected_company.h"
#include "session/selected_workspace.h"
#include "session/session_clock_provider.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Page indices of the stack made in _buildContent; they must match the order in which the pages
// are added there.
constexpr int kListPage = 0;
constexpr int kEmptyPage = 1;
constexpr int kCalendarPage = 2;

// The tab that "Past meetings" opens: most past meetings are completed ones.
const QString kPastMeetingsTab = u"completed"_s;

} // namespace

MeetingsScreen::MeetingsScreen(ProviderScope& scope, QWidget* parent) : QWidget(parent), _scope(scope)
{
    // Reloading by key, the refresh button, the body's retry and meeting notices lead to the same
    // refresh().
    ReloadKey::install(this, [this] { refresh(); });
    setObjectName(u"meetingsScreen"_s);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* main = new QWidget(this);
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _tabs = new MeetingsTabBar([this](const QString& key) { selectTab(key); }, main);
    column->addWidget(_tabs);

    auto* chips = new QWidget(main);
    _chipRow = new QHBoxLayout(chips);
    _chipRow->setContentsMargins(0, 0, Space::md, 0);
    _chipRow->setSpacing(0);
    _refreshButton = ListScreenFrame::newRefreshButton(chips);
    connect(_refreshButton, &QPushButton::clicked, this, &MeetingsScreen::refresh);
    _chipRow->addStretch(1);
    _chipRow->addWidget(_refreshButton);
    column->addWidget(chips);

    _search = new AppSearchField(
        L10n::t(u"Search meetings"_s), [this](const QString& text) { setSearchText(text); }, {},
        AppSearchField::kInsets, main);
    column->addWidget(_search);

    _body = new AsyncValueWidget(main);
    _body->setObjectName(u"meetingsBody"_s);
    _body->setOnRetry([this] { refresh(); });
    column->addWidget(_body, 1);
    outer->addWidget(main, 1);

    _rail = new MeetingsRail({.current = [this] { selectTab(u"current"_s); },
                              .past = [this] { selectTab(kPastMeetingsTab); },
                              .actions = [this] { _openActions(); },
                              .notifications = [this] { _openNotifications(); }},
                             this);
    // Stays hidden until the first resize tells whether there is room for it.
    _rail->hide();
    outer->addWidget(_rail);

    // What the company context is made of.
    scope.watch(this, selectedCompanyProvider, [this](const std::optional<QString>& company) {
        _context.selectedCompany = company;
        _contextChanged();
    });
    // While loading or after a failure the map is taken as empty, so the list still works, without
    // these companies.
    scope.watch(this, feedWorkspaceCompaniesProvider, [this](const AsyncValue<WorkspaceCompanies>& map) {
        _context.feedWorkspaceCompanies = map.hasValue() ? map.value() : WorkspaceCompanies();
        _contextChanged();
    });
    scope.watch(this, selectedWorkspaceProvider, [this](const QString& name) {
        _context.selectedWorkspace = name;
        _contextChanged();
    });
    scope.watch(this, myCompaniesProvider, [this](const QList<CompanyBranding>& companies) {
        _context.myCompanies = companies;
        _contextChanged();
    });
    scope.watch(this, selectedCompanyWorkspaceNamesProvider, [this](const QStringList& names) {
        _context.selectedCompanyWorkspaceNames = QSet<QString>(names.cbegin(), names.cend());
        _contextChanged();
    });
    scope.watch(this, workspaceNameCompanyProvider, [this](const QHash<QString, CompanyBranding>& map) {
        _context.workspaceNameCompany = map;
        _contextChanged();
    });
    // An unknown count is shown as 0, so the tile does not warn before the number has arrived.
    scope.watch(this, unreadCountProvider, [this](const AsyncValue<int>& count) {
        _unread = count.hasValue() ? count.value() : 0;
        _updateRail();
    });
    scope.watch(this, actionsProvider, [this](const AsyncValue<ActionListResult>& actions) {
        _openActionCount = actions.hasValue() ? openActionCount(actions.value().items) : 0;
        _updateRail();
    });
    // Meeting notices reload the list; watching the service keeps it running while the list is shown.
    scope.watch(this, meetingRealtimeServiceProvider,
                [this, previous = QPointer<MeetingRealtimeService>()](
                    const std::shared_ptr<MeetingRealtimeService>& service) mutable {
                    // Cutting the old connections keeps a replaced service from reloading this
                    // list, and keeps a service reported twice from being connected twice. The
                    // QPointer turns null by itself if the old service is already destroyed.
                    if (previous)
                        disconnect(previous, nullptr, this, nullptr);
                    previous = service.get();
                    if (service)
                        connect(service.get(), &MeetingRealtimeService::changed, this,
                                &MeetingsScreen::refresh);
                });
    scope.watch(this, allMeetingsFeedProvider, &MeetingsScreen::_showFeed);
    _tabs->setSelected(_state.tab);
    // Draws the first state of tabs and chips, even when no feed has arrived yet.
    _rebuild();
}

MeetingsScreen::~MeetingsScreen() = default;

// Local time is used because the listing, the rail and the calendar's start day depend on the
// user's own date.
QDateTime MeetingsScreen::_now() const
{
    return _scope.read(sessionClockProvider)->now().toLocalTime();
}

// This and the two getters below answer for the page on view: they return null before the content
// is built or while another page is current.
MeetingCardList* MeetingsScreen::list() const
{
    return _content && _content->currentIndex() == kListPage ? _list : nullptr;
}

MeetingsCalendar* MeetingsScreen::calendar() const
{
    return _content && _content->currentIndex() == kCalendarPage ? _calendar.data() : nullptr;
}

EmptyState* MeetingsScreen::emptyState() const
{
    return _content && _content->currentIndex() == kEmptyPage ? _empty : nullptr;
}

void MeetingsScreen::_showFeed(const AsyncValue<MeetingsFeed>& value)
{
    // While loading or failed, the bar, chips and rail work on the empty feed.
    _feed = value.hasValue() ? value.value() : MeetingsFeed();
    _feedChanged();
    // The builder may replace the stack with a new one whose list has no rows, and the rebuild
    // inside _feedChanged has already run by then. The _rebuild that follows fills the new stack.
    _body->setValue(value, [this](const MeetingsFeed&) { return _buildContent(); });
    _rebuild();
}

// Derives what depends on the meetings alone and then goes on to what also depends on the context.
// _feed must be set before the call.
void MeetingsScreen::_feedChanged()
{
    // The provider makes the keys with the feed; a feed put together elsewhere gets them here.
    if (_feed.listKeys.size() != _feed.meetings.size())
        _feed.listKeys = meetingListKeys(_feed.meetings);
    _options = meetingsFeedOptions(_feed.meetings);
    _contextChanged();
}

// Recomputes what depends on both feed and context: the company labels, the card heights and,
// through _rebuild, the listing. The context watches enter here directly, as the filter options do
// not change with them.
void MeetingsScreen::_contextChanged()
{
    _companies = meetingCompanies(_feed.meetings, _context);
    _heights.resize(_feed.meetings.size());
    for (qsizetype i = 0; i < _feed.meetings.size(); ++i) {
        const MeetingCompanies& c = _companies.at(i);
        // The height depends on which label lines a card has, so it is worked out anew whenever
        // the labels may have changed. That lets the list lay out its rows without building a card
        // first.
        _heights[i] = MeetingCard::heightFor(_feed.meetings.at(i), !c.companyLabel.isEmpty(),
                                             !c.externalLabel.isEmpty());
    }
    // Cards already made carry the old labels, so they are cleared before _rebuild hands over new
    // rows.
    if (_list)
        _list->clearCards();
    _updateRail();
    _rebuild();
}

// Makes the stack for the body with an empty list, the empty state and a blank calendar page;
// _showListing fills it afterwards.
QWidget* MeetingsScreen::_buildContent()
{
    auto* content = new QStackedWidget;
    _list = new MeetingCardList(
        [this](qsizetype meeting, QWidget* parent) { return _makeCard(meeting, parent); }, content);
    _empty = new EmptyState(AppIcon::eventNote, L10n::t(u"No meetings in this view."_s), content);
    content->addWidget(_list);
    content->addWidget(_empty);
    content->addWidget(new QWidget(content)); // the calendar's place, filled while its tab is shown
    _content = content;
    // A calendar from an earlier stack must not be reused in this one.
    _calendar = nullptr;
    return content;
}

// The argument is an index into the feed's meetings, not a row on screen, and picks the matching
// entry of _companies as well.
MeetingCard* MeetingsScreen::_makeCard(qsizetype meeting, QWidget* parent)
{
    const MeetingCompanies& c = _companies.at(meeting);
    MeetingCardActions actions{.open = [this](const MeetingInvitation& m) { _openDetail(m); },
                               .review = [this](const MeetingInvitation& m) { _openReview(m); },
                               .live = [this](const MeetingInvitation& m) { _openLive(m); }};
    return new MeetingCard(_scope, _feed.meetings.at(meeting), c.companyLabel, c.externalLabel,
                           std::move(actions), isWide(this), parent);
}

// Single path from the current state to the screen. The filters are settled first, so the chips
// and the listing work from the same _state.
void MeetingsScreen::_rebuild()
{
    settleFilters(_state, _options, _context);
    _rebuildChips();
    _listing = buildMeetingsListing(_feed.listKeys, _companies, _context, _state, _now());
    _tabs->setCounts(_listing.counts);
    // The search field is hidden on the calendar tab, but its text stays in _state and applies
    // again later.
    _search->setVisible(_state.tab != u"calendar"_s);
    _showListing();
}

void MeetingsScreen::_showListing()
{
    // The feed may not have delivered content yet; _showFeed rebuilds once it has.
    if (!_content)
        return;
    if (_state.tab == u"calendar"_s) {
        QList<MeetingInvitation> meetings;
        meetings.reserve(_listing.filtered.size());
        // The listing holds indices into the feed; the calendar needs the meetings themselves. It
        // takes the filtered ones and leaves the choice of day to itself, while the list page uses
        // the shown ones.
        for (qsizetype i : std::as_const(_listing.filtered))
            meetings.append(_feed.meetings.at(i));
        // An open calendar is updated in place, so a reload does not throw the user back to today.
        if (_calendar) {
            _calendar->setMeetings(std::move(meetings));
        } else {
            QWidget* place = _content->widget(kCalendarPage);
            _calendar = new MeetingsCalendar(
                std::move(meetings), [this](const MeetingInvitation& m) { _openDetail(m); }, _now().date());
            // Inserting at the calendar's index pushes the blank page one up, and removing that
            // page leaves the calendar at index 2. removeWidget does not delete, hence the
            // deleteLater.
            _content->insertWidget(kCalendarPage, _calendar);
            _content->removeWidget(place);
            place->deleteLater();
        }
        _content->setCurrentIndex(kCalendarPage);
        return;
    }
    if (_calendar) {
        // Coming back to the calendar starts again on today.
        auto* place = new QWidget;
        _content->insertWidget(kCalendarPage, place);
        _content->removeWidget(_calendar);
        _calendar->deleteLater();
        // Cleared at once although the deletion is deferred, so that calendar() and the next visit
        // do not pick up the old widget.
        _calendar = nullptr;
    }
    if (_listing.shown.isEmpty()) {
        _content->setCurrentIndex(kEmptyPage);
        return;
    }
    // _heights covers the whole feed and not just the shown rows, because the rows are given as
    // feed indices.
    _list->setRows(_listing.shown, _heights);
    _content->setCurrentIndex(kListPage);
}

// Builds the filter bar again when something it displays has changed. The bar is replaced whole
// rather than edited chip by chip.
void MeetingsScreen::_rebuildChips()
{
    const bool companies = showsCompanies(_context);
    QStringList companyIds;
    for (const CompanyBranding& c : std::as_const(_context.myCompanies))
        companyIds.append(c.companyId);
    // Joins what the chips are made from: the lists use line breaks inside a field and a control
    // character between fields, which keeps neighbouring fields apart. Tab and search text are not
    // part of it, so typing in the search field leaves the chips alone.
    const QString signature = QStringList{_options.workspaces.join(u'\n'),
                                          _options.types.join(u'\n'),
                                          companies ? companyIds.join(u'\n') : QString(),
                                          _context.selectedWorkspace,
                                          _state.company,
                                          _state.type,
                                          L10n::arabic() ? u"ar"_s : u"en"_s}
                                  .join(u'\x1f');
    if (_filterBar && signature == _chipSignature)
        return;
    _chipSignature = signature;
    QList<QWidget*> chips;
    _workspaceChip =
        new AppFilterChip(AppIcon::folder, L10n::t(u"All workspaces"_s), _context.selectedWorkspace,
                          _options.workspaces, [this](const QString& v) { setWorkspace(v); });
    _workspaceChip->setObjectName(u"workspaceChip"_s);
    chips.append(_workspaceChip);
    // Cleared because the old chip goes with the old bar and a new one may not be made.
    _companyChip = nullptr;
    if (companies) {
        // The label function is kept by the chip after this method returns, so it gets its own
        // copy of the companies. An id not among them is shown as it is.
        const QList<CompanyBranding> known = _context.myCompanies;
        _companyChip = new AppFilterChip(
            AppIcon::business, L10n::t(u"All companies"_s), _state.company, companyIds,
            [this](const QString& v) { setCompanyFilter(v); },
            [known](const QString& id) {
                for (const CompanyBranding& c : known) {
                    if (c.companyId == id)
                        return c.shortLabel();
                }
                return id;
            });
        _companyChip->setObjectName(u"companyChip"_s);
        chips.append(_companyChip);
    }
    _typeChip = nullptr;
    // Without types in the feed there is nothing to choose, so the chip is left out.
    if (!_options.types.isEmpty()) {
        _typeChip = new AppFilterChip(AppIcon::tune, L10n::t(u"All types"_s), _state.type, _options.types,
                                      [this](const QString& v) { setTypeFilter(v); });
        _typeChip->setObjectName(u"typeChip"_s);
        chips.append(_typeChip);
    }
    auto* bar = new AppFilterBar(chips);
    bar->setObjectName(u"meetingFilters"_s);
    if (_filterBar) {
        // The layout hands back the old item, which is ours to delete.
        delete _chipRow->replaceWidget(_filterBar, bar);
        // The change may have come from a chip in this very bar, whose callback is still running,
        // so the deletion waits for the event loop.
        _filterBar->deleteLater();
    } else {
        _chipRow->insertWidget(0, bar, 1);
        // The spacer that held the refresh button at the end has moved to index 1; without its
        // stretch the bar gets the free width.
        _chipRow->setStretch(1, 0);
    }
    _filterBar = bar;
}

// Counts over the whole feed, not the filtered listing, so the filters and the search do not
// change the rail.
void MeetingsScreen::_updateRail()
{
    const MeetingsRailCounts counts = meetingsRailCounts(_feed.meetings, _feed.listKeys, _now());
    _rail->currentTile()->setCount(counts.current);
    _rail->pastTile()->setCount(counts.past);
    _rail->rsvpTile()->setCount(counts.pendingRsvps);
    _rail->actionsTile()->setCount(_openActionCount);
    _rail->unreadTile()->setCount(_unread);
}

// An unknown key is ignored and leaves the present tab in place. The tab bar is told as well,
// because the rail also switches tabs through here.
void MeetingsScreen::selectTab(const QString& key)
{
    if (!meetingTabKeys().contains(key))
        return;
    _state.tab = key;
    _tabs->setSelected(key);
    _rebuild();
}

void MeetingsScreen::setSearchText(const QString& text)
{
    // Normalised before the comparison: " Board " becomes "board", and typing a further trailing
    // space causes no rebuild.
    const QString search = text.trimmed().toLower();
    if (search == _state.search)
        return;
    _state.search = search;
    _rebuild();
}

void MeetingsScreen::setCompanyFilter(const QString& companyId)
{
    _state.company = companyId;
    _rebuild();
}

void MeetingsScreen::setTypeFilter(const QString& type)
{
    _state.type = type;
    _rebuild();
}

void MeetingsScreen::setWorkspace(const QString& name)
{
    // The workspace is chosen for the whole application; the watch above redraws the list.
    _scope.read(selectedWorkspaceProvider.notifier).set(name);
}

// Marks the body before invalidating, so that it knows of the reload when the new value comes. The
// source feeds are invalidated along with the combined feed that this screen watches; the action
// and unread counts have their own providers and are not touched.
void MeetingsScreen::refresh()
{
    _body->markRefresh();
    _scope.invalidate(meetingsProvider);
    _scope.invalidate(myMeetingsFeedProvider);
    _scope.invalidate(additionalAccessMeetingsProvider);
    _scope.invalidate(allMeetingsFeedProvider);
}

void MeetingsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _updateWidth();
}

void MeetingsScreen::_updateWidth()
{
    // Compares the width of the whole screen, not of the list column, so showing the rail does not
    // change the outcome of the test.
    _rail->setVisible(width() >= kRailBreakpoint);
    if (_list)
        _list->setWide(isWide(this));
}

// Opens the details in the navigator around this screen and does nothing when there is none. The
// access grant is looked up by meeting id and passed along if the feed has one.
void MeetingsScreen::_openDetail(const MeetingInvitation& m)
{
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        return;
    const auto grant = _feed.grants.constFind(m.meetingId);
    navigator->push(new MeetingDetailScreen(
        _scope, m,
        grant == _feed.grants.cend() ? std::nullopt : std::optional<AdditionalAccessGrant>(*grant)));
}

// The final version is preferred for a meeting that meetingIsTerminal reports as ended; without a
// root navigator nothing happens.
void MeetingsScreen::_openReview(const MeetingInvitation& m)
{
    // Over the home shell, on the root navigator.
    if (RouterView* root = rootNavigatorKey.currentState())
        screenRegistry().pushOn(root, _scope,
                                ReviewPackParams{.meetingId = m.meetingId,
                                                 .title = m.meetingTitle,
                                                 .sessionDayId = {},
                                                 .canAnnotate = true,
                                                 .linksEnabled = true,
                                                 .preferFinal = meetingIsTerminal(m)});
}

// Uses the root navigator as _openReview does, and passes title and organiser along with the id.
void MeetingsScreen::_openLive(const MeetingInvitation& m)
{
    if (RouterView* root = rootNavigatorKey.currentState())
        screenRegistry().pushOn(root, _scope,
                                LiveWorkspaceRoute{m.meetingId, m.meetingTitle, m.organizerName});
}

void MeetingsScreen::_openActions()
{
    if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->push(home_pages::sidePage(_scope, u"actions"_s));
}

void MeetingsScreen::_openNotifications()
{
    screenRegistry().push(this, _scope, NotificationsRoute{});
}

} // namespace quorvel
