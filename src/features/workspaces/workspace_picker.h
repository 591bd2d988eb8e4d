#pragma once

#include "domain/company_branding.h"
#include "domain/workspace_item.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QRgb>
#include <QString>
#include <optional>

namespace quorvel {

struct AuthState;
struct MeetingInvitation;

// What the workspace selection page shows, worked out from the session, the workspaces, their
// companies and the user's meetings, without any widget.
namespace workspace_picker {

// More workspaces than this bring the search field.
inline constexpr int kSearchAbove = 8;

// The first word of the user's full name, else of the user name; empty when neither is known.
QString greetingName(const AuthState* session);

// The user's current meetings: all of them, and per workspace name (trimmed, lower-cased).
struct MeetingCounts {
    int total = 0;
    QHash<QString, int> byWorkspace;

    int of(const WorkspaceItem& workspace) const;
};
MeetingCounts countCurrentMeetings(const QList<MeetingInvitation>& meetings, const QDateTime& now);

// The workspaces whose label or name contains the query, ignoring case and surrounding spaces.
QList<WorkspaceItem> filter(const QList<WorkspaceItem>& workspaces, const QString& searchText);

// One line of the picker: a workspace, or the header of a company group (none: the workspaces
// without a company).
struct Entry {
    enum class Kind { workspace, header };
    Kind kind = Kind::workspace;
    WorkspaceItem workspace;
    std::optional<CompanyBranding> company;

    static Entry row(const WorkspaceItem& w) { return {Kind::workspace, w, std::nullopt}; }
    static Entry header(std::optional<CompanyBranding> c) { return {Kind::header, {}, std::move(c)}; }
};

// The workspaces grouped by company: the company groups by name, then the workspaces without one.
// When no workspace has a company, the workspaces alone, without headers.
QList<Entry> groupBySubsidiary(const QList<WorkspaceItem>& workspaces, const WorkspaceCompanies& mapping);

// The avatar's colour for a seed (ARGB): a 31-bit hash picks one of ten colours.
QRgb avatarColor(const QString& seed);
// The avatar's seed: the trimmed label, else the trimmed name, else "?".
QString avatarSeed(const WorkspaceItem& workspace);
// The first character of the trimmed label in upper case, "?" when it is empty.
QString avatarInitial(const WorkspaceItem& workspace);

} // namespace workspace_picker

} // namespace quorvel
