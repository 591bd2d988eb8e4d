/*
 * Runs a filtered list page: tab, search text and filter are kept here, and a change to them leads
 * to a rebuild that asks the derived screen for options, passing items and cards. The frame holds
 * the rows, the chip and the list area.
 */
#include "core/widgets/tabbed_list_screen.h"

#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/list_screen_frame.h"

#include <QVBoxLayout>

namespace quorvel {

// The argument is moved from, so the tab is read from the member, which is declared earlier and
// thus already set.
TabbedListScreen::TabbedListScreen(Setup setup, QWidget* parent)
    : QWidget(parent)
    , _setup(std::move(setup))
    , _tab(_setup.tab)
{
    _tabs = new AppSegmentedTabs(
        _setup.tabs, _tab, [this](const QString& tab) { selectTab(tab); }, AppSegmentedTabs::kFirstRowInsets,
        this);
    _search = new AppSearchField(
        _setup.searchHint, [this](const QString& text) { setSearchText(text); }, {}, AppSearchField::kInsets,
        this);
    _frame = new ListScreenFrame(
        {.tabRows = {_tabs}, .searchRow = _search, .reload = [this] { reload(); }, .refreshOnF5 = true},
        this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_frame);
}

AppFilterChip* TabbedListScreen::filterChip() const
{
    return _frame->filterChip();
}

AsyncValueWidget* TabbedListScreen::body() const
{
    return _frame->body();
}

void TabbedListScreen::selectTab(const QString& tab)
{
    _tabs->setSelected(tab);
    // Compared before the old tab is overwritten; the hook runs even when the same tab is chosen
    // again.
    const bool changed = tab != _tab;
    _tab = tab;
    tabChosen(changed);
}

void TabbedListScreen::tabChosen(bool)
{
    rebuild();
}

void TabbedListScreen::setSearchText(const QString& text)
{
    const QString search = text.trimmed().toLower();
    // Edits that change only case or outer spaces, such as "Ab " after "ab", cause no rebuild.
    if (search == _searchText)
        return;
    _searchText = search;
    rebuild();
}

void TabbedListScreen::setFilter(const QString& value)
{
    _filter = value;
    rebuild();
}

void TabbedListScreen::refresh()
{
    _frame->refresh();
}

QWidget* TabbedListScreen::_newListPage()
{
    return _frame->newListPage();
}

void TabbedListScreen::rebuild()
{
    // The order matters: the options decide whether the filter survives, the items are then passed
    // through the surviving filter, and the chip and list show the outcome.
    _options = optionsOfItems();
    // A filter value that is gone (or while nothing is loaded) goes back to no filter, silently.
    if (!_filter.isEmpty() && !_options.contains(_filter))
        _filter.clear();
    _passing = applyFilters();
    _rebuildChip();
    _fillList();
}

void TabbedListScreen::_rebuildChip()
{
    // Stays null without options, which takes the chip off the frame.
    AppFilterChip* chip = nullptr;
    if (!_options.isEmpty()) {
        chip = new AppFilterChip(_setup.filterGlyph, _setup.filterAllLabel, _filter, _options,
                                 [this](const QString& value) { setFilter(value); });
        chip->setObjectName(_setup.filterChipName);
    }
    _frame->setFilterChip(chip);
}

void TabbedListScreen::_fillList()
{
    // Without a loaded list the frame's content is left alone.
    QVBoxLayout* layout = _loaded ? _frame->clearedList() : nullptr;
    if (!layout)
        return;
    if (_passing == 0) {
        addEmptyState(layout);
        return;
    }
    addCards(layout);
    // Takes up the spare height, so a few cards stay at the top.
    layout->addStretch(1);
}

} // namespace quorvel
