#pragma once

#include "features/meetings/review_task.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QAbstractButton;
class QStackedWidget;
class QVBoxLayout;

namespace quorvel {

class AppFilterChip;
class AppSearchField;
class AppSegmentedTabs;
class ProviderScope;
class TapCard;

// The agenda-review inbox: the user's review tasks, either waiting for the user's decision ("To
// review") or submitted by the user ("My submissions"), filtered by status and a search submitted with
// Enter. A tapped task opens its task page; the inbox loads again when that page closes.
class AgendaReviewScreen : public QWidget {
    Q_OBJECT
public:
    explicit AgendaReviewScreen(ProviderScope& scope, QWidget* parent = nullptr);

    // A tab tap, also on the selected tab: sets the scope and loads.
    void selectScope(const QString& scope);
    // A status menu choice ("" for all statuses): sets the filter and loads.
    void chooseStatus(const QString& status);
    // Typing: only stored, sent by the next load of any kind.
    void setSearchText(const QString& text);
    // Enter in the search field.
    void submitSearch();
    // Pull-down (on the desktop: the refresh button or F5); completes when its load ends.
    QCoro::Task<> refresh();

    QString scope() const { return _scopeKey; }
    QString status() const { return _status; }
    bool isLoading() const { return _loading; }
    bool hasError() const { return _error; }
    const QList<ReviewTask>& tasks() const { return _tasks; }
    // The text of the empty view, or empty while it is not shown.
    QString emptyMessage() const;
    QList<TapCard*> cards() const;

    AppSegmentedTabs* tabs() const { return _tabs; }
    AppFilterChip* statusChip() const { return _chip; }
    AppSearchField* searchField() const { return _search; }
    QAbstractButton* refreshButton() const { return _refresh; }

    // Opens the task page of a listed task, as a tap on its card does.
    void openTask(const ReviewTask& task);

private:
    QCoro::Task<> _load();
    void _render();
    QWidget* _card(const ReviewTask& task);

    ProviderScope& _scope;
    QString _scopeKey;
    QString _status;
    QString _searchText;
    bool _loading = true;
    bool _error = false;
    QList<ReviewTask> _tasks;
    // Each load takes the next number; only the latest started one writes its outcome, so a slow
    // answer for a tab, status or search the user has left never replaces a newer list.
    quint64 _latestLoad = 0;
    AppSegmentedTabs* _tabs;
    AppFilterChip* _chip;
    AppSearchField* _search;
    QAbstractButton* _refresh;
    QVBoxLayout* _bodyLayout;
    QWidget* _body = nullptr;
};

} // namespace quorvel
