#pragma once

#include "domain/meeting_invitation.h"

#include <QDate>
#include <QHash>
#include <QList>

// The month grid of the meetings calendar, in local calendar days.
namespace quorvel {

inline constexpr int kCalendarDays = 42; // six rows of seven, Sunday first

// The Sunday on or before the first day of `month`'s month.
QDate calendarGridStart(QDate month);
// The 42 days of the grid of `month`'s month, row by row.
QList<QDate> calendarGridDays(QDate month);
// The first day of the month `months` away from `month`'s month.
QDate shiftMonth(QDate month, int months);

// Meetings by the local date of their first session, each day's list ordered by start (earliest
// first, ties in the given order); meetings without a session are left out.
QHash<QDate, QList<MeetingInvitation>> bucketByDay(const QList<MeetingInvitation>& meetings);

} // namespace quorvel
