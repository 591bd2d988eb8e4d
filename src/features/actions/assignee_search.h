#pragma once

#include "features/actions/action_assignee.h"

#include <QList>
#include <QString>

namespace quorvel {

// What the assignee picker lists for a search text.
struct AssigneeRows {
    // The trimmed search text as typed, offered as a name of its own; empty when not offered.
    QString useTyped;
    QList<ActionAssignee> users;
};

// Every user for an empty search; otherwise the users whose name or e-mail contains it (any letter
// case), after an offer of the typed text unless a user's name or e-mail equals it.
AssigneeRows assigneeRows(const QList<ActionAssignee>& directory, const QString& search);

// The letter of a user's avatar: the first of the name, else of the e-mail, in capitals; "?" without.
QString assigneeInitial(const ActionAssignee& user);

// "Name (e-mail)", or whichever of the two is given; empty when neither is.
QString assigneeLabel(const QString& name, const QString& email);

} // namespace quorvel
