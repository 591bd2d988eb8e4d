#pragma once

#include "domain/company_branding.h"
#include "domain/workspace_item.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <chrono>
#include <optional>

// The rules of the quick-meeting dialog, without widgets: its time span, the duration line and which
// companies and workspaces it offers.
namespace quorvel::quick_meeting {

inline constexpr std::chrono::minutes kQuickLength{30};
inline constexpr std::chrono::minutes kScheduledLength{60};

// `now` in local time with seconds and smaller units dropped.
QDateTime cutToMinute(const QDateTime& now);

struct Span {
    QDateTime from;
    QDateTime to;
};
// The span a dialog opened at `now` starts with: this minute for 30 minutes.
Span startingSpan(const QDateTime& now);
// From moved to `from`: the span's length is kept (30 minutes when under one whole minute).
Span withFrom(const Span& span, const QDateTime& from);
// To moved to `to`; a To not after From becomes From plus 30 minutes.
Span withTo(const Span& span, const QDateTime& to);
// "Duration: {0} min", "Duration: {0} h" or "Duration: {0} h {1} min".
QString durationLabel(const Span& span);

// The dates the date picker allows: 1 January of last year to 1 January of the year after next.
struct DateRange {
    QDate first;
    QDate last;
};
DateRange pickableDates(const QDate& today);

// An eligible company and its workspaces, in the workspace list's order.
struct CompanyChoice {
    CompanyBranding company;
    QList<WorkspaceItem> workspaces;
};
// The companies (in the given order) that own at least one of the workspaces, by the
// workspace-to-company map; workspaces of no company, or of one without an id, are skipped.
QList<CompanyChoice> companyChoices(const QList<CompanyBranding>& companies,
                                    const QList<WorkspaceItem>& workspaces,
                                    const QMap<QString, CompanyBranding>& companyOfWorkspace);
// The company section shows from two eligible companies on.
bool showsCompanySection(const QList<CompanyChoice>& choices);

// What the dialog hands back when Start is pressed.
struct QuickMeetingResult {
    QString title; // trimmed; may be empty
    QDateTime from;
    QDateTime to;
    std::optional<QString> workspaceId;
};

} // namespace quorvel::quick_meeting
