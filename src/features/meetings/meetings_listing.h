#pragma once

#include "domain/action_item.h"
#include "domain/company_branding.h"
#include "domain/meetings_filters.h"
#include "features/meetings/meetings_feed.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// What the meeting list shows for a feed, the user's companies and the filters the user chose: pure
// functions, so that the screen only draws their results.
namespace quorvel {

// The keys of the list's views in the order of its tab bar; the last one is the calendar.
const QStringList& meetingTabKeys();
inline constexpr qsizetype kCalendarTab = 8;

// The company context of the list, from the app-wide selections and the organisation's structure.
struct MeetingsCompanyContext {
    std::optional<QString> selectedCompany;
    QList<CompanyBranding> myCompanies;
    // The names of the selected company's workspaces; empty when none is selected.
    QSet<QString> selectedCompanyWorkspaceNames;
    // Trimmed, lower-cased workspace name to the company that owns it.
    QHash<QString, CompanyBranding> workspaceNameCompany;
    // Workspace id to the company that owns it, for every workspace the feed mentions.
    WorkspaceCompanies feedWorkspaceCompanies;
    // The app-wide selected workspace name; empty for all.
    QString selectedWorkspace;
};

// The filters kept by the list itself.
struct MeetingsFilterState {
    QString tab = QStringLiteral("current");
    QString search; // trimmed and lower-cased
    QString company;
    QString type;
};

// The company of the first of the meeting's workspace names that has one.
std::optional<CompanyBranding> companyOf(const MeetingInvitation& m,
                                         const QHash<QString, CompanyBranding>& workspaceNameCompany);
// The first company owning one of the meeting's workspaces that is none of the user's companies; none
// when the user has no companies.
std::optional<CompanyBranding> externalCompanyOf(const MeetingInvitation& m,
                                                 const QSet<QString>& myCompanyIds,
                                                 const WorkspaceCompanies& feedWorkspaceCompanies);
// Companies are offered and named on cards only when the user works across several of them.
bool showsCompanies(const MeetingsCompanyContext& context);

// A meeting's companies as the list uses them: to filter by company and to label its card.
struct MeetingCompanies {
    QString companyId;     // of companyOf; empty when none
    QString companyLabel;  // its short label, or empty when the list does not show companies
    QString externalLabel; // the short label of externalCompanyOf, or empty
};
QList<MeetingCompanies> meetingCompanies(const QList<MeetingInvitation>& meetings,
                                         const MeetingsCompanyContext& context);

// What the feed offers, independent of the user's filters.
struct MeetingsFeedOptions {
    QStringList types;
    QStringList workspaces;
};
MeetingsFeedOptions meetingsFeedOptions(const QList<MeetingInvitation>& meetings);

// The list for one set of filters.
struct MeetingsListing {
    // Feed indices of the meetings that pass the filters, in feed order.
    QList<qsizetype> filtered;
    // Of those, the ones the selected tab shows (all of them on the calendar tab).
    QList<qsizetype> shown;
    // Per tab key of meetingTabKeys(): how many filtered meetings it holds.
    QList<int> counts;
};

// Clears a type filter the feed no longer offers and a company filter that no longer names one of
// the user's companies, or whose chip is not offered. Says whether anything was cleared.
bool settleFilters(MeetingsFilterState& state, const MeetingsFeedOptions& options,
                   const MeetingsCompanyContext& context);

// `companies` is meetingCompanies() of the same feed and context.
MeetingsListing buildMeetingsListing(const QList<MeetingInvitation>& meetings,
                                     const QList<MeetingCompanies>& companies,
                                     const MeetingsCompanyContext& context, const MeetingsFilterState& state,
                                     const QDateTime& now);
// The same from the feed's keys (meetingListKeys of the feed, in its order): one pass that compares
// what was worked out in advance, for every keystroke in the search field.
MeetingsListing buildMeetingsListing(const QList<MeetingListKey>& keys,
                                     const QList<MeetingCompanies>& companies,
                                     const MeetingsCompanyContext& context, const MeetingsFilterState& state,
                                     const QDateTime& now);

// The at-a-glance counts over the whole feed.
struct MeetingsRailCounts {
    int current = 0;
    int past = 0;
    int pendingRsvps = 0;
};
// Invited (not organising, not view only) to a published meeting that is not over and not answered.
bool isPendingRsvp(const MeetingInvitation& m);
MeetingsRailCounts meetingsRailCounts(const QList<MeetingInvitation>& meetings, const QDateTime& now);
// The same with the feed's keys (meetingListKeys of `meetings`).
MeetingsRailCounts meetingsRailCounts(const QList<MeetingInvitation>& meetings,
                                      const QList<MeetingListKey>& keys, const QDateTime& now);
int openActionCount(const QList<ActionItem>& items);

} // namespace quorvel
