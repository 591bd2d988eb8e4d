#pragma once

#include <QDateTime>
#include <QString>

namespace quorvel {

class Clock;

// The two ways a host puts a guest-call invitation into a calendar: an iCalendar file and a link to
// the web calendar's new-event page. Both write the start and end in UTC.

// The web calendar whose new-event page the link opens.
inline constexpr const char* kWebCalendarHost = "calendar.google.com";

// The calendar file's text: 17 lines joined by CR LF, no break after the last, long lines not folded.
// The clock gives the stamp, and the uid when `uid` is empty.
QString buildInviteIcs(const QDateTime& start, const QDateTime& end, const QString& title,
                       const QString& joinUrl, const QString& pin, const QString& hostName,
                       const QString& uid, const Clock& clock);

// The web calendar's new-event link with the title, times, details and place filled in.
QString googleCalendarUrl(const QDateTime& start, const QDateTime& end, const QString& title,
                          const QString& joinUrl, const QString& pin, const QString& hostName);

// A text value of the file: backslash, ";", "," and line feed escaped, in that order.
QString _icsEscape(const QString& s);
// A time in UTC as the file writes it: 20250304T090507Z, fractions dropped.
QString _fmtUtc(const QDateTime& t);

} // namespace quorvel
