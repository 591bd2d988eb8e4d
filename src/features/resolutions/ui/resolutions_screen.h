#pragma once

#include "core/state/async_value.h"
#include "features/resolutions/resolution_item.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QPushButton;

namespace quorvel {

class AppSearchField;
class AppSegmentedTabs;
class AsyncValueWidget;
class ListScreenFrame;
class ProviderScope;
class ProviderSubscription;
struct MeetingInvitation;

// The resolutions circulated to the member, by status (current, past, all) and by origin (from a
// meeting, grouped under its meeting, or standalone), searchable by subject and meeting title. A card
// opens the resolution's page.
class ResolutionsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ResolutionsScreen(ProviderScope& scope, QWidget* parent = nullptr);

    QString statusFilter() const { return _status; }
    QString sourceFilter() const { return _source; }
    void setStatusFilter(const QString& status);
    void setSourceFilter(const QString& source);
    void setSearchText(const QString& text);
    // Loads the list of the status filter again, keeping the current view until it arrives.
    void refresh();
    AsyncValueWidget* listArea() const;

private:
    void _watchList();
    void _redraw();
    QWidget* _list(const ResolutionsResponse& response);
    QWidget* _card(const ResolutionItem& item);
    QWidget* _meetingHeader(const QString& title, int count);
    QWidget* _emptyState();
    void _open(const ResolutionItem& item);

    ProviderScope& _scope;
    QString _status = QStringLiteral("current");
    QString _source = QStringLiteral("meeting");
    QString _search;
    QHash<QString, QString> _meetingTitles;
    std::optional<AsyncValue<ResolutionsResponse>> _last;
    AppSegmentedTabs* _statusTabs;
    AppSegmentedTabs* _sourceTabs;
    AppSearchField* _searchField;
    QPushButton* _refreshButton;
    ListScreenFrame* _frame;
    QPointer<ProviderSubscription> _listSubscription;
};

} // namespace quorvel
