#pragma once

#include "core/state/async_value.h"
#include "core/widgets/app_glyph.h"
#include "features/notifications/notification_item.h"

#include <QCoroTask>
#include <QSet>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QPushButton;
class QToolButton;

namespace quorvel {

class AppSearchField;
class AppSegmentedTabs;
class AsyncValueWidget;
class ListScreenFrame;
class PageScaffold;
class ProviderScope;

// The user's notifications under the tabs "All" and "Unread", with a search. A tap on an unread one
// marks it read; "Mark all read" marks them all. Read marks show at once, before the server answers,
// and stay for as long as the page is open.
class NotificationsScreen : public QWidget {
    Q_OBJECT
public:
    explicit NotificationsScreen(ProviderScope& scope, QWidget* parent = nullptr);

    QString tab() const { return _tab; }
    QString query() const { return _query; }
    bool marking() const { return _marking; }
    int unreadCount() const { return _unread; }
    // The notifications the list shows now, in order.
    const QList<NotificationItem>& shown() const { return _shown; }

    AppSegmentedTabs* tabs() const { return _tabs; }
    AppSearchField* searchField() const { return _search; }
    AsyncValueWidget* body() const;
    QToolButton* backButton() const;

    void selectTab(const QString& tab);
    void setSearchText(const QString& text);
    // Loads the count and the list again, keeping the list on screen meanwhile.
    void refresh();

    // True when the server says so or it was marked read on this page.
    bool isRead(const NotificationItem& item) const;
    QCoro::Task<> markRead(NotificationItem item);
    QCoro::Task<> markAllRead();

    // The icon and colour of a severity, read without regard to case.
    static AppGlyph severityIcon(const QString& severity);
    static QColor severityColor(const QString& severity);

private:
    void _showList(const AsyncValue<NotificationsResponse>& value);
    void _showCount(const AsyncValue<int>& value);
    void _rebuildTabs();
    void _rebuildActions();
    void _fillList();
    QWidget* _tile(const NotificationItem& item);
    void _setMarking(bool marking);

    ProviderScope& _scope;
    QString _tab = QStringLiteral("all");
    QString _query;
    bool _marking = false;
    QSet<QString> _readIds;
    std::optional<QList<NotificationItem>> _items;
    QList<NotificationItem> _shown;
    int _unread = 0;

    QWidget* _tabRow;
    AppSegmentedTabs* _tabs = nullptr;
    AppSearchField* _search;
    ListScreenFrame* _frame;
    PageScaffold* _page;
    QWidget* _actions;
    QHBoxLayout* _actionRow;
};

} // namespace quorvel
