#pragma once

#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_modal_sheet.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace quorvel {

class AppSearchField;
class PickerRow;

// The body of a picker sheet: a search field, focused at once, over a list that is built anew from the
// search text on every change.
class SearchPicker : public QWidget {
    Q_OBJECT
public:
    QLineEdit* searchField() const;
    // The rows shown, in order.
    QList<PickerRow*> rows() const;

protected:
    SearchPicker(const QString& hint, QWidget* parent);

    // Fills the list for `search`; called once the subclass is built and on every change.
    virtual void showRows(const QString& search) = 0;
    // Shows the list for an empty search; the subclass calls it at the end of its constructor.
    void start();
    // Empties the list; rows and texts added after it go under the search field in order.
    void clearRows();
    void addRow(QWidget* row);
    QWidget* list() const { return _list; }
    QVBoxLayout* column() const { return _column; }

private:
    QVBoxLayout* _column;
    AppSearchField* _search;
    QWidget* _list;
    QVBoxLayout* _rows;
};

// Opens `picker` in a sheet over the window of `context` and gives what its `chosen` signal carried,
// or none when the sheet was closed without a choice.
template <class T, class Picker>
QCoro::Task<std::optional<T>> pickInSheet(QWidget* context, Picker* picker, KitSheetHeight height)
{
    QPointer<KitModalSheet> sheet = KitModalSheet::open(context, picker, height);
    auto result = std::make_shared<std::optional<T>>();
    QObject::connect(picker, &Picker::chosen, sheet, [result, sheet](const T& value) {
        *result = value;
        sheet->dismiss();
    });
    co_await signalOrGone(sheet.data(), &KitModalSheet::closed);
    co_return *result;
}

} // namespace quorvel
