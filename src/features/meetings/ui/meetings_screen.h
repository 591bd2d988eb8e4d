#pragma once

#include "core/state/async_value.h"
#include "features/meetings/meetings_feed.h"
#include "features/meetings/meetings_listing.h"

#include <QPointer>
#include <QWidget>

class QPushButton;
class QStackedWidget;
class QHBoxLayout;

namespace quorvel {

class AppFilterBar;
class AppFilterChip;
class AppSearchField;
class AsyncValueWidget;
class EmptyState;
class MeetingCard;
class MeetingCardList;
class MeetingsCalendar;
class MeetingsRail;
class MeetingsTabBar;
class ProviderScope;

// The meeting list: every meeting the user can see under nine views with their counts, filter chips
// and a search field, as cards or as a month calendar, with an at-a-glance rail of counts beside it
// when there is room.
class MeetingsScreen : public QWidget {
    Q_OBJECT
public:
    // The rail shows from this available width.
    static constexpr int kRailBreakpoint = 700;

    explicit MeetingsScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~MeetingsScreen() override;

    const MeetingsFilterState& filters() const { return _state; }
    const MeetingsListing& listing() const { return _listing; }
    const MeetingsFeed& feed() const { return _feed; }

    MeetingsTabBar* tabBar() const { return _tabs; }
    AppFilterChip* workspaceChip() const { return _workspaceChip; }
    AppFilterChip* companyChip() const { return _companyChip; }
    AppFilterChip* typeChip() const { return _typeChip; }
    AppSearchField* searchField() const { return _search; }
    AsyncValueWidget* body() const { return _body; }
    MeetingsRail* rail() const { return _rail; }
    QPushButton* refreshButton() const { return _refreshButton; }
    // The parts of the body with data; null when not shown.
    MeetingCardList* list() const;
    MeetingsCalendar* calendar() const;
    EmptyState* emptyState() const;

    void selectTab(const QString& key);
    void setSearchText(const QString& text);
    void setCompanyFilter(const QString& companyId);
    void setTypeFilter(const QString& type);
    void setWorkspace(const QString& name);
    // Loads the feed again from the server.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _showFeed(const AsyncValue<MeetingsFeed>& value);
    void _feedChanged();
    void _contextChanged();
    void _rebuild();
    void _rebuildChips();
    void _showListing();
    void _updateRail();
    void _updateWidth();
    QWidget* _buildContent();
    MeetingCard* _makeCard(qsizetype meeting, QWidget* parent);
    QDateTime _now() const;

    void _openDetail(const MeetingInvitation& m);
    void _openReview(const MeetingInvitation& m);
    void _openLive(const MeetingInvitation& m);
    void _openActions();
    void _openNotifications();

    ProviderScope& _scope;
    MeetingsFilterState _state;
    MeetingsFeed _feed;
    MeetingsCompanyContext _context;
    MeetingsFeedOptions _options;
    QList<MeetingCompanies> _companies;
    QList<int> _heights;
    MeetingsListing _listing;
    int _openActionCount = 0;
    int _unread = 0;
    QString _chipSignature;

    MeetingsTabBar* _tabs;
    QHBoxLayout* _chipRow;
    AppFilterBar* _filterBar = nullptr;
    AppFilterChip* _workspaceChip = nullptr;
    AppFilterChip* _companyChip = nullptr;
    AppFilterChip* _typeChip = nullptr;
    AppSearchField* _search;
    QPushButton* _refreshButton;
    AsyncValueWidget* _body;
    QPointer<QStackedWidget> _content;
    // Parts of the data view; gone with it when an error replaces it.
    QPointer<MeetingCardList> _list;
    QPointer<EmptyState> _empty;
    QPointer<MeetingsCalendar> _calendar;
    MeetingsRail* _rail;
};

} // namespace quorvel
