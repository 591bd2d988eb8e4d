#pragma once

#include "domain/action_item.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

// What the actions page lists: the tab ("open", "done" or "all"), the search (trimmed, lower-case) and
// the chosen priority (empty: all).
struct ActionFilter {
    QString tab = QStringLiteral("open");
    QString search = {};
    QString priority = {};
};

// The actions of one meeting, or the remaining ones that belong to no usable meeting.
struct ActionGroup {
    QString key; // the meeting's trimmed, lower-cased id
    QString title;
    QList<ActionItem> items;
    bool isMeeting = false;
};

// The distinct trimmed priorities of the actions, in code-unit order.
QStringList actionPriorities(const QList<ActionItem>& actions);
// The actions that pass the tab, the priority and the search, in list order.
QList<ActionItem> filterActions(const QList<ActionItem>& actions, const ActionFilter& filter);
// Meeting groups ordered by their lower-cased titles, then the remaining group when it has actions.
QList<ActionGroup> groupActions(const QList<ActionItem>& actions);
// For the due date's colour: the status says overdue, or an open action's due date has passed.
bool isOverdueAction(const ActionItem& action, const QDateTime& now);

} // namespace quorvel
