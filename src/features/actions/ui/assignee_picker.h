#pragma once

#include "features/actions/action_assignee.h"
#include "features/actions/ui/search_picker.h"

#include <QList>

namespace quorvel {

// Chooses the person an action is assigned to: the directory's users, searched by name or e-mail,
// and the searched text itself as a name when no user is called exactly that.
class AssigneePicker : public SearchPicker {
    Q_OBJECT
public:
    static constexpr double kMaxHeightShare = 0.70;

    explicit AssigneePicker(QList<ActionAssignee> directory, QWidget* parent = nullptr);

    // The empty directory's text, or null.
    QWidget* emptyText() const;

    // Opens the picker over the window of `context`; the chosen user, or none when it was closed.
    static QCoro::Task<std::optional<ActionAssignee>> choose(QWidget* context,
                                                             QList<ActionAssignee> directory);

Q_SIGNALS:
    void chosen(const ActionAssignee& user);

protected:
    void showRows(const QString& search) override;

private:
    QList<ActionAssignee> _directory;
};

} // namespace quorvel
