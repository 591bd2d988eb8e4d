/*
 * Prepares actions for a list: collects their priorities, filters them, groups them by meeting and
 * tells which are overdue. The functions share no state and leave their input unchanged. The
 * output of filterActions can go straight into groupActions, which keeps the given order within
 * each group.
 */
#include "features/actions/actions_listing.h"

#include "domain/action_status.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

bool passesTab(const ActionItem& a, const QString& tab)
{
    if (tab == "open"_L1)
        return !a.isDone();
    if (tab == "done"_L1)
        return a.isDone();
    // Any other tab word, including an empty one, lets all actions through.
    return true;
}

bool matchesSearch(const ActionItem& a, const QString& search)
{
    // Only the action's texts are lowered, so `search` must already be in lower case: "budget"
    // finds "Budget plan", while "Budget" finds nothing.
    const QString haystack =
        QStringList{a.title, a.description, a.meetingTitle, a.ownerName}.join(u' ').toLower();
    return haystack.contains(search);
}

} // namespace

QStringList actionPriorities(const QList<ActionItem>& actions)
{
    QSet<QString> seen;
    QStringList out;
    for (const ActionItem& a : actions) {
        // Trimmed but with case kept: " High" and "High" give one entry, "High" and "high" two.
        const QString p = a.priority.trimmed();
        if (!p.isEmpty() && !seen.contains(p)) {
            seen.insert(p);
            out.append(p);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

QList<ActionItem> filterActions(const QList<ActionItem>& actions, const ActionFilter& filter)
{
    QList<ActionItem> out;
    for (const ActionItem& a : actions) {
        if (!passesTab(a, filter.tab))
            continue;
        // The filter's own priority is not trimmed here, so it has to match the form
        // actionPriorities returns.
        if (!filter.priority.isEmpty() && a.priority.trimmed() != filter.priority)
            continue;
        if (!filter.search.isEmpty() && !matchesSearch(a, filter.search))
            continue;
        out.append(a);
    }
    return out;
}

QList<ActionGroup> groupActions(const QList<ActionItem>& actions)
{
    QList<ActionGroup> meetings;
    QHash<QString, qsizetype> indexOf;
    ActionGroup other;
    for (const ActionItem& a : actions) {
        const QString title = a.meetingTitle.trimmed();
        if (!hasGuid(a.meetingId) || title.isEmpty() || title == "-"_L1) {
            other.items.append(a);
            continue;
        }
        // Ids that differ only in case or outer spaces fall into the same group.
        const QString key = a.meetingId.trimmed().toLower();
        auto found = indexOf.constFind(key);
        if (found == indexOf.cend()) {
            // An index is stored, not a pointer, because appending may move the groups. The
            // indices hold only until the sort below.
            found = indexOf.insert(key, meetings.size());
            meetings.append(ActionGroup{.key = key, .title = {}, .items = {}, .isMeeting = true});
        }
        ActionGroup& group = meetings[*found];
        group.items.append(a);
        // Set on each pass, so the last action of a meeting decides the group's title.
        group.title = title;
    }
    // Stable, so meetings with equal titles stay in the order they first appeared.
    std::stable_sort(meetings.begin(), meetings.end(), [](const ActionGroup& x, const ActionGroup& y) {
        return x.title.toLower() < y.title.toLower();
    });
    // Added after sorting to keep the actions without a usable meeting at the end.
    if (!other.items.isEmpty())
        meetings.append(std::move(other));
    return meetings;
}

bool isOverdueAction(const ActionItem& action, const QDateTime& now)
{
    // The status word is enough by itself, even with no due date or one still ahead.
    if (action.status.toLower() == "overdue"_L1)
        return true;
    return action.dueDate.isValid() && !action.isDone() && action.dueDate < now;
}

} // namespace quorvel
