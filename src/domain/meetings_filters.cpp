/*
 * Decides which meetings a list shows by reducing each meeting to a MeetingListKey and testing
 * that key. The functions that take a MeetingInvitation and a tab, filters or a time build the key
 * anew on each call. For a whole list, build the keys, day bounds and filter keys once and call
 * the meetingKey functions. Text comparisons are exact, so both sides must come from the builders
 * here, which lower the case. A key is a snapshot and must be rebuilt when its meeting changes, as
 * must the bounds when the day does.
 */
#include "domain/meetings_filters.h"

#include "core/util/json_read.h"

#include <algorithm>
#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A meeting without workspace names passes; otherwise one of its names must satisfy `accepts`.
template <class Accepts> bool workspaceNamesPass(const MeetingListKey& key, Accepts accepts)
{
    return key.workspaceNames.isEmpty() ||
           std::any_of(key.workspaceNames.cbegin(), key.workspaceNames.cend(), accepts);
}

// The range includes `from` and excludes `until`, so a meeting at midnight belongs to one day
// only: a start equal to days.tomorrow is upcoming and not today. A missing bound leaves that side
// open; an undated meeting is never in range.
bool startsIn(const MeetingListKey& key, std::optional<qint64> from, std::optional<qint64> until)
{
    return key.hasStart && (!from || key.start >= *from) && (!until || key.start < *until);
}

// The tab keys of meetingMatchesTab, in the order meetingKeyMatchesTab numbers them.
const std::array<QLatin1StringView, 8> kTabKeysInOrder{"current"_L1, "today"_L1,     "upcoming"_L1,
                                                       "pastdue"_L1, "completed"_L1, "cancelled"_L1,
                                                       "last7"_L1,   "all"_L1};

// Distinct by exact spelling but sorted without case: " Board", "audit", "board", "Board" gives
// "audit", "Board", "board". The stable sort keeps spellings that differ only in case in the order
// first seen.
QStringList distinctSorted(QStringList texts)
{
    QStringList out;
    QSet<QString> seen;
    for (QString& t : texts) {
        t = t.trimmed();
        if (!t.isEmpty() && !seen.contains(t)) {
            seen.insert(t);
            out.append(t);
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    return out;
}

} // namespace

bool isTerminalSessionWord(const QString& word)
{
    for (QLatin1StringView w :
         {"closed"_L1, "completed"_L1, "ended"_L1, "finished"_L1, "cancelled"_L1, "canceled"_L1}) {
        if (word == w)
            return true;
    }
    return false;
}

bool meetingIsTerminal(const MeetingInvitation& m)
{
    const MeetingLifecycleStatus s = m.status();
    if (s == MeetingLifecycleStatus::completed || s == MeetingLifecycleStatus::cancelled ||
        s == MeetingLifecycleStatus::deleted)
        return true;
    // Catches a meeting whose lifecycle word still says published while its first session reads
    // "closed".
    return isTerminalSessionWord(m.firstSessionWord());
}

bool meetingIsCurrent(const MeetingInvitation& m, const QDateTime& now)
{
    return meetingKeyIsCurrent(meetingListKey(m), meetingDayBounds(now));
}

bool meetingIsPast(const MeetingInvitation& m, const QDateTime& now)
{
    // The exact opposite, so a meeting is never both or neither; an undated meeting that is not
    // terminal is current.
    return !meetingIsCurrent(m, now);
}

bool meetingMatchesTab(const MeetingInvitation& m, const QString& tabKey, const QDateTime& now)
{
    // The position found is the tab number. An unknown key yields the end, index 8, which lands in
    // the default branch.
    const auto tab = std::find(kTabKeysInOrder.cbegin(), kTabKeysInOrder.cend(), tabKey);
    return meetingKeyMatchesTab(meetingListKey(m), tab - kTabKeysInOrder.cbegin(), meetingDayBounds(now));
}

bool meetingMatchesFilters(const MeetingInvitation& m, const QSet<QString>& companyWorkspaceNames,
                           const QString& search, const QString& selectedType,
                           const QString& selectedWorkspace)
{
    return meetingKeyPassesFilters(
        meetingListKey(m), meetingFilterKeys(companyWorkspaceNames, search, selectedType, selectedWorkspace));
}

// Type and workspace names are trimmed because they are compared whole; title, committee and code
// are only searched within.
MeetingListKey meetingListKey(const MeetingInvitation& m)
{
    MeetingListKey key{.title = m.meetingTitle.toLower(),
                       .committee = m.committeeName.toLower(),
                       .code = m.meetingCode.toLower(),
                       .type = m.meetingType.trimmed().toLower(),
                       .workspaceNames = {},
                       .status = m.status(),
                       .terminal = meetingIsTerminal(m),
                       .live = m.isLive,
                       .hasStart = false,
                       .start = 0};
    key.workspaceNames.reserve(m.workspaceNames.size());
    for (const QString& name : m.workspaceNames)
        key.workspaceNames.append(name.trimmed().toLower());
    const QDateTime start = m.firstStart();
    // Without a valid start the 0 means nothing, so hasStart must be tested first: 0 is also a
    // real moment.
    if (start.isValid()) {
        key.hasStart = true;
        key.start = start.toMSecsSinceEpoch();
    }
    return key;
}

QList<MeetingListKey> meetingListKeys(const QList<MeetingInvitation>& meetings)
{
    QList<MeetingListKey> keys;
    keys.reserve(meetings.size());
    for (const MeetingInvitation& m : meetings)
        keys.append(meetingListKey(m));
    return keys;
}

// Each midnight is worked out separately and not by adding 24 hours, since a local day can last 23
// or 25 hours when the clocks change.
MeetingDayBounds meetingDayBounds(const QDateTime& now)
{
    return {.today = json::startOfLocalDay(now, 0).toMSecsSinceEpoch(),
            .tomorrow = json::startOfLocalDay(now, 1).toMSecsSinceEpoch(),
            .weekAgo = json::startOfLocalDay(now, -7).toMSecsSinceEpoch()};
}

bool meetingKeyMatchesTab(const MeetingListKey& key, qsizetype tab, const MeetingDayBounds& days)
{
    using S = MeetingLifecycleStatus;
    // Completed meetings remain active here, so one that ended this morning still shows under
    // today.
    const bool active = key.status != S::cancelled && key.status != S::deleted;
    switch (tab) {
    case 0: // current
        // Unlike meetingKeyIsCurrent, this looks at neither the start nor the live flag.
        return !key.terminal;
    case 1: // today
        return active && startsIn(key, days.today, days.tomorrow);
    case 2: // upcoming
        return active && startsIn(key, days.tomorrow, std::nullopt);
    case 3: // pastdue
        return !key.terminal && startsIn(key, std::nullopt, days.today);
    case 4: // completed
        return key.status == S::completed;
    case 5: // cancelled
        return key.status == S::cancelled;
    case 6: // last7
        // Covers today and the seven days before it, whatever the status: on the 14th, starts from
        // the 7th through the 14th.
        return startsIn(key, days.weekAgo, days.tomorrow);
    case 7: // all
        return key.status != S::deleted;
    default:
        return true;
    }
}

bool meetingKeyIsCurrent(const MeetingListKey& key, const MeetingDayBounds& days)
{
    // Live outranks terminal. The bound is the start of the day and not the present moment, so a
    // 9:00 meeting is still current that evening.
    return key.live || (!key.terminal && (!key.hasStart || key.start >= days.today));
}

MeetingFilterKeys meetingFilterKeys(const QSet<QString>& companyWorkspaceNames, const QString& search,
                                    const QString& selectedType, const QString& selectedWorkspace)
{
    // The search text is not trimmed, so a space in it must match too.
    MeetingFilterKeys filters{.workspace = selectedWorkspace.trimmed().toLower(),
                              .companyWorkspaces = {},
                              .type = selectedType.toLower(),
                              .search = search.toLower()};
    for (const QString& name : companyWorkspaceNames)
        filters.companyWorkspaces.insert(name.trimmed().toLower());
    return filters;
}

// All filters must pass, but each may be met by a different workspace name: a meeting in "north"
// and "south" passes with "north" selected and a company that has only "south".
bool meetingKeyPassesFilters(const MeetingListKey& key, const MeetingFilterKeys& filters)
{
    if (!filters.workspace.isEmpty() &&
        !workspaceNamesPass(key, [&](const QString& name) { return name == filters.workspace; }))
        return false;
    if (!filters.companyWorkspaces.isEmpty() && !workspaceNamesPass(key, [&](const QString& name) {
            return filters.companyWorkspaces.contains(name);
        }))
        return false;
    if (!filters.type.isEmpty() && key.type != filters.type)
        return false;
    if (filters.search.isEmpty())
        return true;
    return key.title.contains(filters.search) || key.committee.contains(filters.search) ||
           key.code.contains(filters.search);
}

QStringList distinctWorkspaces(const QList<MeetingInvitation>& meetings)
{
    QStringList names;
    for (const MeetingInvitation& m : meetings)
        names.append(m.workspaceNames);
    return distinctSorted(names);
}

QStringList distinctTypes(const QList<MeetingInvitation>& meetings)
{
    QStringList types;
    types.reserve(meetings.size());
    for (const MeetingInvitation& m : meetings)
        types.append(m.meetingType);
    return distinctSorted(types);
}

} // namespace quorvel
