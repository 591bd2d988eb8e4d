#pragma once

#include "core/state/async_value.h"
#include "core/widgets/app_glyph.h"
#include "core/widgets/app_tab.h"
#include "core/widgets/async_value_widget.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace quorvel {

class AppFilterChip;
class AppSearchField;
class AppSegmentedTabs;
class ListScreenFrame;

// A list page under a row of tabs, with a search field and one filter chip, over the list's loading
// state, error or cards. The page keeps the tab, the search text and the filter and lays the list out
// again when one changes; the screen built on it keeps its items, says which of them pass and builds
// their cards. Retry and F5 load the list again through reload().
class TabbedListScreen : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        QList<AppTab> tabs;
        QString tab;
        QString searchHint;
        // The chip: its glyph, its label for "no filter" and its object name.
        AppGlyph filterGlyph;
        QString filterAllLabel;
        QString filterChipName;
    };

    QString tab() const { return _tab; }
    QString searchText() const { return _searchText; }
    QString filter() const { return _filter; }
    // The values the filter offers in the list shown.
    const QStringList& filterOptions() const { return _options; }

    AppSegmentedTabs* tabs() const { return _tabs; }
    AppSearchField* searchField() const { return _search; }
    // Null while the filter offers nothing.
    AppFilterChip* filterChip() const;
    AsyncValueWidget* body() const;

    void selectTab(const QString& tab);
    void setSearchText(const QString& text);
    void setFilter(const QString& value);
    // Loads the list again, keeping the current one on screen meanwhile.
    void refresh();

protected:
    TabbedListScreen(Setup setup, QWidget* parent);

    // Shows a value of the list; the screen has taken its items already.
    template <class T> void showList(const AsyncValue<T>& value);
    // Whether a value holds a list to filter: a failed reload keeps its old data for the frame, but no
    // list is at hand for the filters then.
    template <class T> static bool holdsList(const AsyncValue<T>& value)
    {
        return value.hasValue() && !value.hasError();
    }
    // Filters and lays the list out again.
    void rebuild();
    // The list shown is gone (the screen watches another one now) until the next showList().
    void forgetList() { _loaded = false; }

    // Invalidates what the list shows.
    virtual void reload() = 0;
    // A tab was chosen (`changed`: another than before). By default the list is filtered again.
    virtual void tabChosen(bool changed);
    // The values the filter can take among the items.
    virtual QStringList optionsOfItems() const = 0;
    // Works out the items that pass the tab, the filter and the search text; returns how many.
    virtual qsizetype applyFilters() = 0;
    // Adds a card per item that passes.
    virtual void addCards(QVBoxLayout* list) = 0;
    // Fills the list when no item passes.
    virtual void addEmptyState(QVBoxLayout* list) = 0;

private:
    QWidget* _newListPage();
    void _rebuildChip();
    void _fillList();

    Setup _setup;
    QString _tab;
    QString _searchText;
    QString _filter;
    QStringList _options;
    bool _loaded = false;
    qsizetype _passing = 0;

    AppSegmentedTabs* _tabs;
    AppSearchField* _search;
    ListScreenFrame* _frame;
};

template <class T> void TabbedListScreen::showList(const AsyncValue<T>& value)
{
    _loaded = holdsList(value);
    body()->setValue(value, [this](const T&) { return _newListPage(); });
    rebuild();
}

} // namespace quorvel
