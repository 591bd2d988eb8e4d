/*
 * Lays out a search field over a scrolled list and routes each change of the text to the
 * subclass's showRows. A subclass calls start() once its own members are ready, and its showRows
 * empties the list with clearRows before adding to it.
 */
#include "features/actions/ui/search_picker.h"

#include "core/theme/app_metrics.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/kit_scroll_area.h"
#include "features/actions/ui/picker_row.h"

#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

SearchPicker::SearchPicker(const QString& hint, QWidget* parent) : QWidget(parent)
{
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _search = new AppSearchField(
        hint, [this](const QString& text) { showRows(text); }, {},
        QMargins(Space::xl, Space::xs, Space::xl, Space::md));
    _column->addWidget(_search);
    auto* scroll = new KitScrollArea;
    _list = new QWidget;
    _rows = new QVBoxLayout(_list);
    _rows->setContentsMargins(0, 0, 0, Space::md);
    _rows->setSpacing(0);
    _rows->addStretch(1);
    scroll->setContent(_list);
    _column->addWidget(scroll, 1);
}

void SearchPicker::start()
{
    showRows(QString());
    // Deferred to the event loop, as the picker is still under construction here and not yet in a
    // sheet.
    QTimer::singleShot(0, _search->field(), qOverload<>(&QWidget::setFocus));
}

QLineEdit* SearchPicker::searchField() const
{
    return _search->field();
}

QList<PickerRow*> SearchPicker::rows() const
{
    return _list->findChildren<PickerRow*>(QString(), Qt::FindDirectChildrenOnly);
}

void SearchPicker::clearRows()
{
    // This also takes the stretch, whose widget() is null, hence the new one below.
    while (QLayoutItem* item = _rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    _rows->addStretch(1);
}

void SearchPicker::addRow(QWidget* row)
{
    row->setParent(_list);
    // Inserts before the closing stretch, which keeps short lists at the top.
    _rows->insertWidget(_rows->count() - 1, row);
}

} // namespace quorvel
