/*
 * Fills the people list of a picker sheet. Each search text goes through assigneeRows, whose
 * answer becomes an optional row for the typed text followed by one row per user. A click emits
 * chosen, which pickInSheet turns into the result of choose().
 */
#include "features/actions/ui/assignee_picker.h"

#include "core/l10n/l10n.h"
#include "core/widgets/app_icon.h"
#include "features/actions/assignee_search.h"
#include "features/actions/ui/picker_row.h"

using namespace Qt::StringLiterals;

namespace quorvel {

AssigneePicker::AssigneePicker(QList<ActionAssignee> directory, QWidget* parent)
    : SearchPicker(L10n::t(u"Search a name or email…"_s), parent)
    , _directory(std::move(directory))
{
    setObjectName(u"assigneePicker"_s);
    // Comes last because it calls showRows, which reads _directory; the virtual call reaches this
    // class's version once the base constructor is done.
    start();
}

QWidget* AssigneePicker::emptyText() const
{
    // addRow makes the holder a direct child of the list and clearRows deletes it, so the lookup
    // always reflects the latest search.
    return list()->findChild<QWidget*>(u"pickerEmptyHolder"_s, Qt::FindDirectChildrenOnly);
}

void AssigneePicker::showRows(const QString& search)
{
    clearRows();
    const AssigneeRows shown = assigneeRows(_directory, search);
    if (!shown.useTyped.isEmpty()) {
        auto* use = new PickerRow(AppIcon::edit, L10n::f(u"Use \"{0}\""_s, {shown.useTyped}), QString());
        use->setObjectName(u"useTypedName"_s);
        const ActionAssignee typed{.name = shown.useTyped, .email = {}};
        connect(use, &QAbstractButton::clicked, this, [this, typed] { emit chosen(typed); });
        addRow(use);
    }
    // A search of spaces counts as no search here.
    if (search.trimmed().isEmpty() && _directory.isEmpty()) {
        QWidget* empty = pickerEmptyText(L10n::t(u"No directory users found."_s));
        empty->setObjectName(u"pickerEmptyHolder"_s);
        addRow(empty);
    }
    for (const ActionAssignee& user : shown.users) {
        // A user without a name is titled by the e-mail, which then also stands on the line below.
        auto* row =
            new PickerRow(assigneeInitial(user), user.name.isEmpty() ? user.email : user.name, user.email);
        connect(row, &QAbstractButton::clicked, this, [this, user] { emit chosen(user); });
        addRow(row);
    }
}

QCoro::Task<std::optional<ActionAssignee>> AssigneePicker::choose(QWidget* context,
                                                                  QList<ActionAssignee> directory)
{
    auto* picker = new AssigneePicker(std::move(directory));
    const KitSheetHeight height = KitSheetHeight::fitting(kMaxHeightShare);
    co_return co_await pickInSheet<ActionAssignee>(context, picker, height);
}

} // namespace quorvel
