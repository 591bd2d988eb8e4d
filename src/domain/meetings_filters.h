#pragma once

#include "domain/meeting_invitation.h"
#include "domain/meeting_lifecycle_status.h"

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

// What the tabs and the filter bar read of one meeting, worked out once for a feed: the texts already
// lower-cased and the status and start already derived, so that a pass over thousands of meetings on
// every keystroke compares strings and numbers only.
struct MeetingListKey {
    QString title;              // lower-cased
    QString committee;          // lower-cased
    QString code;               // lower-cased
    QString type;               // trimmed, lower-cased
    QStringList workspaceNames; // each trimmed and lower-cased
    MeetingLifecycleStatus status = MeetingLifecycleStatus::draft;
    bool terminal = false;
    bool live = false;
    bool hasStart = false;
    qint64 start = 0; // the first session's start, milliseconds since the epoch
};
MeetingListKey meetingListKey(const MeetingInvitation& m);
QList<MeetingListKey> meetingListKeys(const QList<MeetingInvitation>& meetings);

// The local days the tabs are measured against, for one `now`.
struct MeetingDayBounds {
    qint64 today = 0;    // start of today, milliseconds since the epoch
    qint64 tomorrow = 0; // start of tomorrow
    qint64 weekAgo = 0;  // start of the day seven days ago
};
MeetingDayBounds meetingDayBounds(const QDateTime& now);

// Whether the meeting belongs to the view of the tab at `tab` in the order of meetingTabKeys (the keys
// of meetingMatchesTab); every other index shows everything.
bool meetingKeyMatchesTab(const MeetingListKey& key, qsizetype tab, const MeetingDayBounds& days);

// meetingIsCurrent from the key.
bool meetingKeyIsCurrent(const MeetingListKey& key, const MeetingDayBounds& days);

// The filter bar's choices as a pass compares them (see meetingMatchesFilters).
struct MeetingFilterKeys {
    QString workspace;               // trimmed, lower-cased; empty for all
    QSet<QString> companyWorkspaces; // trimmed, lower-cased; empty for all
    QString type;                    // lower-cased; empty for all
    QString search;                  // lower-cased; empty for all
};
MeetingFilterKeys meetingFilterKeys(const QSet<QString>& companyWorkspaceNames, const QString& search,
                                    const QString& selectedType, const QString& selectedWorkspace);
bool meetingKeyPassesFilters(const MeetingListKey& key, const MeetingFilterKeys& filters);

// The options of the workspace and type filter chips: trimmed, non-empty, distinct, sorted ignoring case.
QStringList distinctWorkspaces(const QList<MeetingInvitation>& meetings);
QStringList distinctTypes(const QList<MeetingInvitation>& meetings);

} // namespace quorvel
