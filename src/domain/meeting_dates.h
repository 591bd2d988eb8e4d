#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Dates of the meeting screens: fixed patterns with English (United States) month and weekday names in
// every interface language.
namespace quorvel::meeting_dates {

// "Mon, 14 Dec 2026 • 9:00 AM"
QString cardDate(const QDateTime& t);
// "14 Dec 2026"
QString shortDate(QDate day);
// "9:00 AM"
QString time(const QDateTime& t);
// "December 2026"
QString monthTitle(QDate month);
// "Monday, 14 December 2026"
QString longDay(QDate day);
// "Sun" ... "Sat" for Qt's day numbers (Monday 1 to Sunday 7).
QString weekdayShort(int dayOfWeek);
// "14" and "Dec"
QString dayOfMonth(const QDateTime& t);
QString monthShort(const QDateTime& t);

} // namespace quorvel::meeting_dates
