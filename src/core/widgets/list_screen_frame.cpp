/*
 * Stacks the page's rows above a body that takes all the remaining height, and manages the list
 * column shown in that body. A page builds the column once with newListPage(), hands it to the
 * body, and on later data calls clearedList() to refill the same column. Retry and refresh() both
 * end in the `reload` function given at construction; only refresh() marks the body first.
 */
#include "core/widgets/list_screen_frame.h"

#include "core/l10n/l10n.h"
#include "core/widgets/app_filter_bar.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/reload_key.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

ListScreenFrame::ListScreenFrame(Parts parts, QWidget* parent)
    : QWidget(parent)
    , _reload(std::move(parts.reload))
{
    if (parts.refreshOnF5)
        ReloadKey::install(this, [this] { refresh(); });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget* row : std::as_const(parts.tabRows))
        column->addWidget(row);
    // The strip stays in the column even while empty, so a chip set later appears between the tab
    // rows and the search row. With zero margins it takes no height until then.
    auto* chips = new QWidget(this);
    _chipHolder = new QVBoxLayout(chips);
    _chipHolder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chips);
    if (parts.searchRow)
        column->addWidget(parts.searchRow);
    _body = new AsyncValueWidget(this);
    _body->setOnRetry([this] { _reload(); });
    column->addWidget(_body, 1);
}

QPushButton* ListScreenFrame::newRefreshButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(u"refreshButton"_s);
    button->setProperty("themeRole", u"textButton"_s);
    button->setIcon(AppIcon::icon(AppIcon::refresh, [] { return KitPalette::current().primary; }));
    button->setToolTip(L10n::t(u"Refresh"_s));
    button->setAccessibleName(L10n::t(u"Refresh"_s));
    button->setFixedSize(40, 40);
    return button;
}

void ListScreenFrame::refresh()
{
    // Marked before reloading, so that the mark is in place even if the reload changes the body's
    // state during the call.
    _body->markRefresh();
    _reload();
}

void ListScreenFrame::setFilterChip(AppFilterChip* chip)
{
    // deleteLater() waits for the event loop, so the old bar is hidden at once; otherwise it would
    // share the strip with its successor until then.
    if (_filterBar) {
        _filterBar->hide();
        _filterBar->deleteLater();
        _filterBar = nullptr;
    }
    _chip = chip;
    if (!chip)
        return;
    _filterBar = new AppFilterBar({chip});
    _chipHolder->addWidget(_filterBar);
}

QWidget* ListScreenFrame::newListPage()
{
    auto* scroll = new KitScrollArea;
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(12, 8, 12, 12);
    layout->setSpacing(0);
    scroll->setContent(list);
    // Only the newest page's column is remembered. The QPointer turns null when that column is
    // deleted, which is how clearedList() learns that there is nothing to refill.
    _listColumn = list;
    return scroll;
}

QVBoxLayout* ListScreenFrame::clearedList()
{
    if (!_listColumn)
        return nullptr;
    auto* layout = static_cast<QVBoxLayout*>(_listColumn->layout());
    // Taking index 0 until the layout is empty removes every item. The item is deleted here, but
    // its widget only later, so a row whose own signal led to the refill outlives its handler.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    return layout;
}

} // namespace quorvel
