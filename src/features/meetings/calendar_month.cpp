/*
 * Works out the days of a Sunday-first month grid and sorts meetings into local calendar days. The
 * dates of `calendarGridDays` can be looked up directly in the hash from `bucketByDay`.
 */
#include "features/meetings/calendar_month.h"

#include <algorithm>

namespace quorvel {

QDate calendarGridStart(QDate month)
{
    const QDate first(month.year(), month.month(), 1);
    // Qt counts Monday as 1 and Sunday as 7, so the remainder makes Sunday 0. 1 March 2025 is a
    // Saturday (6), so the grid starts six days earlier, on 23 February.
    return first.addDays(-(first.dayOfWeek() % 7));
}

QList<QDate> calendarGridDays(QDate month)
{
    // Dates, not times: a day on which the clocks change is still one cell.
    const QDate start = calendarGridStart(month);
    QList<QDate> days;
    days.reserve(kCalendarDays);
    for (int i = 0; i < kCalendarDays; ++i)
        days.append(start.addDays(i));
    return days;
}

QDate shiftMonth(QDate month, int months)
{
    // Counting from the first avoids shortened month ends: 31 January plus one month gives 1
    // February.
    return QDate(month.year(), month.month(), 1).addMonths(months);
}

QHash<QDate, QList<MeetingInvitation>> bucketByDay(const QList<MeetingInvitation>& meetings)
{
    QHash<QDate, QList<MeetingInvitation>> buckets;
    for (const MeetingInvitation& m : meetings) {
        const QDateTime start = m.firstStart();
        if (start.isValid())
            buckets[start.toLocalTime().date()].append(m);
    }
    for (QList<MeetingInvitation>& day : buckets) {
        std::stable_sort(day.begin(), day.end(), [](const MeetingInvitation& a, const MeetingInvitation& b) {
            return a.firstStart() < b.firstStart();
        });
    }
    return buckets;
}

} // namespace quorvel
