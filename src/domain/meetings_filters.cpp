#include "domain/meetings_filters.h"

#include "core/util/json_read.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QDateTime startOfDay(const QDateTime& now, int daysFromToday)
{
    return json::startOfLocalDay(now, daysFromToday);
}

bool startsIn(const MeetingInvitation& m, const QDateTime& from, const QDateTime& until)
{
    const QDateTime start = m.firstStart();
    return start.isValid() && (!from.isValid() || start >= from) && (!until.isValid() || start < until);
}

// A meeting without workspace names passes; otherwise one of its names, trimmed and lower-cased, must
// satisfy `accepts`.
template <class Accepts> bool workspaceNamesPass(const MeetingInvitation& m, Accepts accepts)
{
    if (m.workspaceNames.isEmpty())
        return true;
    return std::any_of(m.workspaceNames.cbegin(), m.workspaceNames.cend(),
                       [&](const QString& name) { return accepts(name.trimmed().toLower()); });
}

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
    return isTerminalSessionWord(m.firstSessionWord());
}

bool meetingIsCurrent(const MeetingInvitation& m, const QDateTime& now)
{
    if (m.isLive)
        return true;
    if (meetingIsTerminal(m))
        return false;
    const QDateTime start = m.firstStart();
    return !start.isValid() || start >= startOfDay(now, 0);
}

bool meetingIsPast(const MeetingInvitation& m, const QDateTime& now)
{
    return !meetingIsCurrent(m, now);
}

bool meetingMatchesTab(const MeetingInvitation& m, const QString& tabKey, const QDateTime& now)
{
    const MeetingLifecycleStatus s = m.status();
    const bool active = s != MeetingLifecycleStatus::cancelled && s != MeetingLifecycleStatus::deleted;
    if (tabKey == "current"_L1)
        return !meetingIsTerminal(m);
    if (tabKey == "today"_L1)
        return active && startsIn(m, startOfDay(now, 0), startOfDay(now, 1));
    if (tabKey == "upcoming"_L1)
        return active && startsIn(m, startOfDay(now, 1), {});
    if (tabKey == "pastdue"_L1)
        return !meetingIsTerminal(m) && startsIn(m, {}, startOfDay(now, 0));
    if (tabKey == "completed"_L1)
        return s == MeetingLifecycleStatus::completed;
    if (tabKey == "cancelled"_L1)
        return s == MeetingLifecycleStatus::cancelled;
    if (tabKey == "last7"_L1)
        return startsIn(m, startOfDay(now, -7), startOfDay(now, 1));
    if (tabKey == "all"_L1)
        return s != MeetingLifecycleStatus::deleted;
    return true;
}

bool meetingMatchesFilters(const MeetingInvitation& m, const QSet<QString>& companyWorkspaceNames,
                           const QString& search, const QString& selectedType,
                           const QString& selectedWorkspace)
{
    if (!selectedWorkspace.isEmpty()) {
        const QString wanted = selectedWorkspace.trimmed().toLower();
        if (!workspaceNamesPass(m, [&](const QString& name) { return name == wanted; }))
            return false;
    }
    if (!companyWorkspaceNames.isEmpty()) {
        QSet<QString> company;
        for (const QString& name : companyWorkspaceNames)
            company.insert(name.trimmed().toLower());
        if (!workspaceNamesPass(m, [&](const QString& name) { return company.contains(name); }))
            return false;
    }
    if (!selectedType.isEmpty() && m.meetingType.trimmed().toLower() != selectedType.toLower())
        return false;
    if (search.isEmpty())
        return true;
    const QString needle = search.toLower();
    return m.meetingTitle.toLower().contains(needle) || m.committeeName.toLower().contains(needle) ||
           m.meetingCode.toLower().contains(needle);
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
