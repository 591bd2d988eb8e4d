#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QPushButton;
class QVBoxLayout;

namespace quorvel {

class AppFilterBar;
class AppFilterChip;
class AsyncValueWidget;

// The frame of a filterable list page, top to bottom: its tab rows, a strip for one filter chip (no
// space while there is none), the search row and the body that shows the list's loading state, error
// or content. Retry loads the list again through `reload`; refresh() does too, keeping the list on
// screen until the new one arrives.
class ListScreenFrame : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        QList<QWidget*> tabRows;
        // The search field, or a row that holds it.
        QWidget* searchRow = nullptr;
        // Invalidates the list the body shows.
        std::function<void()> reload;
        // F5 anywhere in the frame refreshes.
        bool refreshOnF5 = false;
    };

    explicit ListScreenFrame(Parts parts, QWidget* parent = nullptr);

    // The small "Refresh" button a list page puts beside its search or chips: the pull-down refresh of
    // a touch list, as a button on the desktop. The caller connects it.
    static QPushButton* newRefreshButton(QWidget* parent);

    AsyncValueWidget* body() const { return _body; }
    void refresh();

    // The chip in the strip, or null.
    AppFilterChip* filterChip() const { return _chip; }
    // Puts `chip` in the strip in place of the one there; null empties the strip.
    void setFilterChip(AppFilterChip* chip);

    // A scrolling, empty list column for the body to show; the frame keeps it for clearedList().
    QWidget* newListPage();
    // The list column of the body's current list page, emptied for refilling; null when the body
    // shows no list page.
    QVBoxLayout* clearedList();

private:
    std::function<void()> _reload;
    QVBoxLayout* _chipHolder;
    AppFilterBar* _filterBar = nullptr;
    AppFilterChip* _chip = nullptr;
    AsyncValueWidget* _body;
    QPointer<QWidget> _listColumn;
};

} // namespace quorvel
