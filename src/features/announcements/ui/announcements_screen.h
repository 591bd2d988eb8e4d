#pragma once

#include "core/state/async_value.h"
#include "core/state/provider_subscription.h"
#include "features/announcements/announcement_item.h"

#include <QPointer>
#include <QWidget>

namespace quorvel {

class AppFilterChip;
class AppSearchField;
class AppSegmentedTabs;
class AsyncValueWidget;
class ListScreenFrame;
class ProviderScope;

// The organisation's announcements under three tabs (current, archived, all), filtered by group and by
// a search text; a card opens the announcement's page.
class AnnouncementsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AnnouncementsScreen(ProviderScope& scope, QWidget* parent = nullptr);

    QString status() const { return _status; }
    QString group() const { return _group; }
    const QStringList& groups() const { return _groups; }
    const QList<AnnouncementItem>& shown() const { return _shown; }

    AppSegmentedTabs* tabs() const { return _tabs; }
    AppSearchField* searchField() const { return _search; }
    // Null while no group exists.
    AppFilterChip* groupChip() const;
    AsyncValueWidget* body() const;

    void selectStatus(const QString& status);
    void setSearchText(const QString& text);
    void setGroup(const QString& group);
    // Loads the current status again, keeping the list on screen meanwhile.
    void refresh();
    void open(const AnnouncementItem& item);

private:
    void _watchStatus();
    void _show(const AsyncValue<AnnouncementsResponse>& value);
    void _rebuild();
    void _rebuildChip();
    void _fillList();
    QWidget* _card(const AnnouncementItem& item);

    ProviderScope& _scope;
    QString _status = QStringLiteral("current");
    QString _searchText;
    QString _group;
    QList<AnnouncementItem> _items;
    bool _loaded = false;
    QStringList _groups;
    QList<AnnouncementItem> _shown;

    AppSegmentedTabs* _tabs;
    AppSearchField* _search;
    ListScreenFrame* _frame;
    QPointer<ProviderSubscription> _subscription;
};

} // namespace quorvel
