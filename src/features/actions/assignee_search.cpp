/*
 * Filters the user directory for the assignee picker and builds the texts that stand for a user,
 * comparing lower-cased copies while keeping the original spelling for display.
 */
#include "features/actions/assignee_search.h"

using namespace Qt::StringLiterals;

namespace quorvel {

AssigneeRows assigneeRows(const QList<ActionAssignee>& directory, const QString& search)
{
    const QString typed = search.trimmed();
    const QString query = typed.toLower();
    if (query.isEmpty())
        return {.useTyped = {}, .users = directory};
    AssigneeRows rows;
    bool exact = false;
    for (const ActionAssignee& user : directory) {
        const QString name = user.name.toLower();
        const QString email = user.email.toLower();
        // Gathered over the whole directory. With users Ann and Joanna, "ann" lists both and
        // offers nothing typed, while "jo" lists Joanna and offers "jo".
        exact = exact || name == query || email == query;
        if (name.contains(query) || email.contains(query))
            rows.users.append(user);
    }
    if (!exact)
        rows.useTyped = typed;
    return rows;
}

QString assigneeInitial(const ActionAssignee& user)
{
    const QString source = user.name.isEmpty() ? user.email : user.name;
    return source.isEmpty() ? u"?"_s : source.left(1).toUpper();
}

QString assigneeLabel(const QString& name, const QString& email)
{
    if (!name.isEmpty() && !email.isEmpty())
        return name + u" ("_s + email + u')';
    return name.isEmpty() ? email : name;
}

} // namespace quorvel
