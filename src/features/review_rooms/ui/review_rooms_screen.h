#pragma once

#include "core/state/async_value.h"
#include "features/review_rooms/review_room_task.h"
#include "features/review_rooms/review_rooms_listing.h"

#include <QList>
#include <QWidget>

class QPushButton;

namespace quorvel {

class AppFilterChip;
class AppSearchField;
class AppSegmentedTabs;
class AsyncValueWidget;
class ListScreenFrame;
class ProviderScope;

// The page "Review Rooms": the user's review-room tasks split by purpose into three tabs, with a status
// filter and a search. A tap on a task opens the room's detail page.
class ReviewRoomsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxContentWidth = 1320;
    static constexpr int kEmptyGap = 120;

    explicit ReviewRoomsScreen(ProviderScope& scope, QWidget* parent = nullptr);

    const ReviewRoomsView& view() const { return _view; }
    void selectPurpose(const QString& purpose);
    void setStatusFilter(const QString& filter);
    void setSearch(const QString& text);
    // Reloads the tasks, keeping the list until they arrive (the desktop's pull to refresh).
    void refresh();

    AsyncValueWidget* body() const;
    AppSegmentedTabs* tabs() const { return _tabs; }
    AppFilterChip* statusChip() const { return _statusChip; }
    AppSearchField* searchField() const { return _search; }
    QPushButton* refreshButton() const { return _refresh; }
    // The room ids of the cards, as listed.
    QStringList listedIds() const { return _ids; }
    // Opens the detail page of the listed task with this room id.
    bool openTask(const QString& roomId);

private:
    void _show(const AsyncValue<QList<ReviewRoomTask>>& value);
    void _render();
    QWidget* _list(const QList<ReviewRoomTask>& tasks);
    void _open(const ReviewRoomTask& task);

    ProviderScope& _scope;
    ReviewRoomsView _view;
    AsyncValue<QList<ReviewRoomTask>> _value;
    QList<ReviewRoomTask> _shown;
    AppSegmentedTabs* _tabs;
    AppFilterChip* _statusChip;
    AppSearchField* _search;
    QPushButton* _refresh;
    ListScreenFrame* _frame;
    QStringList _ids;
};

// One task of the list: title and status pill, progress, documents and due date.
class ReviewRoomTaskCard : public QWidget {
    Q_OBJECT
public:
    ReviewRoomTaskCard(const ReviewRoomTask& task, std::function<void()> onTap, QWidget* parent = nullptr);

    QString pillText() const;
    QColor pillColor() const;
    double progress() const;
    // The due line as shown ("Due 5 Mar 2026"), empty without a due date.
    QString dueText() const { return _due; }

private:
    class AppPill* _pill;
    class RoomProgressBar* _bar;
    QString _due;
};

} // namespace quorvel
