#pragma once

#include "domain/meeting_invitation.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Which meetings a view of the meeting list shows. Pure functions; `now` is the current local time,
// taken once by the caller for one pass over a list.
namespace quorvel {

// A first session's status word (trimmed, lower case) that says the meeting ended or was called off.
bool isTerminalSessionWord(const QString& word);

// Over or off: completed, cancelled or deleted, or the first session's word says it ended.
bool meetingIsTerminal(const MeetingInvitation& m);
// Still ahead or running: live; else not terminal and either undated or starting today or later.
bool meetingIsCurrent(const MeetingInvitation& m, const QDateTime& now);
bool meetingIsPast(const MeetingInvitation& m, const QDateTime& now);

// Whether the meeting belongs to the view of a tab key ("current", "today", "upcoming", "pastdue",
// "completed", "cancelled", "last7", "all"; every other key shows everything).
bool meetingMatchesTab(const MeetingInvitation& m, const QString& tabKey, const QDateTime& now);

// Whether the meeting passes the filter bar: the selected workspace, the selected company's workspace
// names, the selected type (each empty for all) and the search text as the screen keeps it.
bool meetingMatchesFilters(const MeetingInvitation& m, const QSet<QString>& companyWorkspaceNames,
                           const QString& search, const QString& selectedType,
                           const QString& selectedWorkspace);

// The options of the workspace and type filter chips: trimmed, non-empty, distinct, sorted ignoring case.
QStringList distinctWorkspaces(const QList<MeetingInvitation>& meetings);
QStringList distinctTypes(const QList<MeetingInvitation>& meetings);

} // namespace quorvel
