/*
 * Works out a quick meeting's time span and the companies it can be created for. The functions
 * hold no state: a span starts in startingSpan, and each edit of an end passes the old span to
 * withFrom or withTo and gets a new one back.
 */
#include "features/meetings/quick_meeting_plan.h"

#include "core/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace quorvel::quick_meeting {

namespace {

constexpr qint64 kSecondsPerMinute = 60;

// Division drops the part of a minute: 119 seconds count as 1.
qint64 wholeMinutes(const Span& span)
{
    return span.from.secsTo(span.to) / kSecondsPerMinute;
}

QDateTime plus(const QDateTime& t, std::chrono::minutes m)
{
    return t.addSecs(std::chrono::duration_cast<std::chrono::seconds>(m).count());
}

} // namespace

QDateTime cutToMinute(const QDateTime& now)
{
    const QDateTime local = now.toLocalTime();
    const QTime t = local.time();
    // Rebuilding from hour and minute drops seconds and milliseconds, so 14:37:52 becomes 14:37:00
    // local time.
    return QDateTime(local.date(), QTime(t.hour(), t.minute()));
}

Span startingSpan(const QDateTime& now)
{
    const QDateTime from = cutToMinute(now);
    return {from, plus(from, kQuickLength)};
}

// Moving the start keeps the length: 10:00 to 10:45 moved to 11:00 ends at 11:45. A span under a
// minute, or a reversed one, takes kQuickLength instead.
Span withFrom(const Span& span, const QDateTime& from)
{
    qint64 seconds = span.from.secsTo(span.to);
    if (seconds < kSecondsPerMinute)
        seconds = std::chrono::duration_cast<std::chrono::seconds>(kQuickLength).count();
    return {from, from.addSecs(seconds)};
}

// The start never moves here; an end at or before it is replaced by the start plus kQuickLength.
Span withTo(const Span& span, const QDateTime& to)
{
    if (to <= span.from)
        return {span.from, plus(span.from, kQuickLength)};
    return {span.from, to};
}

QString durationLabel(const Span& span)
{
    const qint64 minutes = wholeMinutes(span);
    if (minutes < 60)
        return L10n::f(u"Duration: {0} min"_s, {minutes});
    // 95 minutes become 1 h 35 min, 120 just 2 h.
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0)
        return L10n::f(u"Duration: {0} h"_s, {hours});
    return L10n::f(u"Duration: {0} h {1} min"_s, {hours, rest});
}

DateRange pickableDates(const QDate& today)
{
    return {QDate(today.year() - 1, 1, 1), QDate(today.year() + 2, 1, 1)};
}

QList<CompanyChoice> companyChoices(const QList<CompanyBranding>& companies,
                                    const QList<WorkspaceItem>& workspaces,
                                    const QMap<QString, CompanyBranding>& companyOfWorkspace)
{
    QHash<QString, QList<WorkspaceItem>> byCompany;
    for (const WorkspaceItem& w : workspaces) {
        const auto company = companyOfWorkspace.constFind(w.id);
        // Workspaces with no known company or an empty company id are left out.
        if (company == companyOfWorkspace.cend() || company->companyId.isEmpty())
            continue;
        byCompany[company->companyId].append(w);
    }
    QList<CompanyChoice> choices;
    // Walking the companies, not the hash, keeps their given order; one without workspaces is
    // dropped.
    for (const CompanyBranding& c : companies) {
        const auto found = byCompany.constFind(c.companyId);
        if (found != byCompany.cend() && !found->isEmpty())
            choices.append({c, *found});
    }
    return choices;
}

bool showsCompanySection(const QList<CompanyChoice>& choices)
{
    return choices.size() >= 2;
}

} // namespace quorvel::quick_meeting
