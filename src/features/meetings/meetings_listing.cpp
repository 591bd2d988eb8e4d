/*
 * Prepares the meetings list: it matches meetings to companies, drops filters that no longer
 * apply, and works out which meetings each tab holds. Meetings, their companies and their list
 * keys travel as parallel lists, so index i must mean the same meeting in each. Results refer to
 * meetings by that index instead of copying them. The rail's counts are made separately and ignore
 * the filters.
 */
#include "features/meetings/meetings_listing.h"

#include "domain/meetings_filters.h"

using namespace Qt::StringLiterals;

namespace quorvel {

// The position matters as much as the word: buildMeetingsListing passes it to the tab test and
// uses it as the index into the counts. Moving a key would pair it with another tab's rule.
const QStringList& meetingTabKeys()
{
    static const QStringList keys{u"current"_s,   u"today"_s, u"upcoming"_s, u"pastdue"_s, u"completed"_s,
                                  u"cancelled"_s, u"last7"_s, u"all"_s,      u"calendar"_s};
    return keys;
}

// Names are trimmed and lower-cased before the lookup, so the hash must hold its keys in that
// form. The meeting's first workspace with a match decides.
std::optional<CompanyBranding> companyOf(const MeetingInvitation& m,
                                         const QHash<QString, CompanyBranding>& workspaceNameCompany)
{
    if (workspaceNameCompany.isEmpty())
        return std::nullopt;
    for (const QString& name : m.workspaceNames) {
        const auto it = workspaceNameCompany.constFind(name.trimmed().toLower());
        if (it != workspaceNameCompany.cend())
            return *it;
    }
    return std::nullopt;
}

std::optional<CompanyBranding> externalCompanyOf(const MeetingInvitation& m,
                                                 const QSet<QString>& myCompanyIds,
                                                 const WorkspaceCompanies& feedWorkspaceCompanies)
{
    // Without known company ids of the user, every company would look external, so nothing is
    // reported.
    if (myCompanyIds.isEmpty())
        return std::nullopt;
    for (const QString& id : m.workspaceIds) {
        // Ids are only trimmed, not lower-cased as the names are. A workspace of one of the user's
        // companies is passed over and the search goes on to the next.
        const auto it = feedWorkspaceCompanies.constFind(id.trimmed());
        if (it != feedWorkspaceCompanies.cend() && !it->companyId.isEmpty() &&
            !myCompanyIds.contains(it->companyId))
            return *it;
    }
    return std::nullopt;
}

// A label helps only when meetings of several companies are mixed, so it needs two or more
// companies and none selected.
bool showsCompanies(const MeetingsCompanyContext& context)
{
    return !context.selectedCompany && context.myCompanies.size() >= 2;
}

// Appends one entry per meeting, even an empty one, to keep the indexes in step with the meetings.
QList<MeetingCompanies> meetingCompanies(const QList<MeetingInvitation>& meetings,
                                         const MeetingsCompanyContext& context)
{
    QSet<QString> myIds;
    for (const CompanyBranding& c : context.myCompanies) {
        if (!c.companyId.isEmpty())
            myIds.insert(c.companyId);
    }
    const bool labelled = showsCompanies(context);
    QList<MeetingCompanies> out;
    out.reserve(meetings.size());
    for (const MeetingInvitation& m : meetings) {
        MeetingCompanies c;
        if (const std::optional<CompanyBranding> own = companyOf(m, context.workspaceNameCompany)) {
            // The id is set even when labels are off, because the company filter compares ids and
            // not labels.
            c.companyId = own->companyId;
            if (labelled)
                c.companyLabel = own->shortLabel();
        }
        if (const std::optional<CompanyBranding> external =
                externalCompanyOf(m, myIds, context.feedWorkspaceCompanies))
            c.externalLabel = external->shortLabel();
        out.append(c);
    }
    return out;
}

MeetingsFeedOptions meetingsFeedOptions(const QList<MeetingInvitation>& meetings)
{
    return {.types = distinctTypes(meetings), .workspaces = distinctWorkspaces(meetings)};
}

// Changes the state in place and returns true when it cleared something, so the caller can tell
// that the filters are no longer as they were.
bool settleFilters(MeetingsFilterState& state, const MeetingsFeedOptions& options,
                   const MeetingsCompanyContext& context)
{
    bool cleared = false;
    if (!state.type.isEmpty() && !options.types.contains(state.type)) {
        state.type.clear();
        cleared = true;
    }
    if (!state.company.isEmpty()) {
        // A filter the user can no longer see or change would narrow the list without a trace.
        bool known = showsCompanies(context);
        // The company must be on offer and also among the user's own. Once one is selected, or
        // fewer than two remain, the filter is cleared even if its id is still valid.
        if (known) {
            known = std::any_of(context.myCompanies.cbegin(), context.myCompanies.cend(),
                                [&](const CompanyBranding& c) { return c.companyId == state.company; });
        }
        if (!known) {
            state.company.clear();
            cleared = true;
        }
    }
    return cleared;
}

// Makes the keys on the spot; a caller that already holds them can use the other overload and
// spare the work.
MeetingsListing buildMeetingsListing(const QList<MeetingInvitation>& meetings,
                                     const QList<MeetingCompanies>& companies,
                                     const MeetingsCompanyContext& context, const MeetingsFilterState& state,
                                     const QDateTime& now)
{
    return buildMeetingsListing(meetingListKeys(meetings), companies, context, state, now);
}

MeetingsListing buildMeetingsListing(const QList<MeetingListKey>& keys,
                                     const QList<MeetingCompanies>& companies,
                                     const MeetingsCompanyContext& context, const MeetingsFilterState& state,
                                     const QDateTime& now)
{
    const QStringList& tabs = meetingTabKeys();
    // An unknown tab gives -1 from indexOf, which is raised to 0, the "current" tab.
    const qsizetype selected = std::max<qsizetype>(0, tabs.indexOf(state.tab));
    const MeetingFilterKeys filters = meetingFilterKeys(context.selectedCompanyWorkspaceNames, state.search,
                                                        state.type, context.selectedWorkspace);
    // Taken once from `now`, so all meetings are judged against the same day limits.
    const MeetingDayBounds days = meetingDayBounds(now);
    MeetingsListing out;
    out.counts = QList<int>(tabs.size(), 0);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const MeetingListKey& key = keys.at(i);
        if (!meetingKeyPassesFilters(key, filters))
            continue;
        // The size test comes first to guard the access. A meeting beyond the end of a shorter
        // company list fails the filter.
        if (!state.company.isEmpty() && (i >= companies.size() || companies.at(i).companyId != state.company))
            continue;
        // Holds what passes the filters whatever the tab, while `shown` below keeps just the
        // selected tab's part.
        out.filtered.append(i);
        for (qsizetype k = 0; k < tabs.size(); ++k) {
            // The calendar takes every filtered meeting without a tab test. The loop does not stop
            // at a match, so one meeting can count in several tabs, while only the selected one
            // adds it to `shown`.
            if (k == kCalendarTab || meetingKeyMatchesTab(key, k, days)) {
                ++out.counts[k];
                if (k == selected)
                    out.shown.append(i);
            }
        }
    }
    return out;
}

// Asks whether the user still owes an answer: organisers, view-only access, unpublished meetings
// and terminal ones are all ruled out, and the response status must still be 0.
bool isPendingRsvp(const MeetingInvitation& m)
{
    return m.participantRole.toLower() != "organizer"_L1 && !m.isAccessOnly() && m.isPublished &&
           m.participantResponseStatus == 0 && !meetingIsTerminal(m);
}

MeetingsRailCounts meetingsRailCounts(const QList<MeetingInvitation>& meetings, const QDateTime& now)
{
    return meetingsRailCounts(meetings, meetingListKeys(meetings), now);
}

MeetingsRailCounts meetingsRailCounts(const QList<MeetingInvitation>& meetings,
                                      const QList<MeetingListKey>& keys, const QDateTime& now)
{
    const MeetingDayBounds days = meetingDayBounds(now);
    MeetingsRailCounts out;
    // Stops at the shorter list, so a meeting without a key is not counted at all.
    for (qsizetype i = 0; i < meetings.size() && i < keys.size(); ++i) {
        if (meetingKeyIsCurrent(keys.at(i), days))
            ++out.current;
        else
            ++out.past;
        // Tested apart from the split above, so current and past add up to the meetings visited
        // while a pending answer can come from either side.
        if (isPendingRsvp(meetings.at(i)))
            ++out.pendingRsvps;
    }
    return out;
}

int openActionCount(const QList<ActionItem>& items)
{
    return int(std::count_if(items.cbegin(), items.cend(), [](const ActionItem& a) { return !a.isDone(); }));
}

} // namespace quorvel
