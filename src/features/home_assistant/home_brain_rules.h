#pragma once

// The home assistant's pure rules: which meetings, tasks or resolutions a request names, and how a
// start time is said. No state, no I/O.

#include "domain/meeting_invitation.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel::home_brain_rules {

struct MeetingMatch {
    MeetingInvitation meeting = {};
    int score = 0;
};

// A choice is made only from this score on.
inline constexpr int kMinMatchScore = 15;
// The best meeting is opened at once only when it scores at least this many times the second best.
inline constexpr double kClearLead = 1.6;

// The meetings that the request names, best first; equal scores keep the list's order.
QList<MeetingMatch> matchMeetings(const QString& request, const QList<MeetingInvitation>& meetings);

// The index of the label that the request names best (the first of the best), or -1 for none.
int bestByText(const QString& request, const QStringList& labels);

// "today at 9:30 AM", "tomorrow at …", "Friday, 20 Dec at …" (Arabic forms when `arabic`); `when` and
// `now` in any time zone, compared as local dates.
QString fmtWhen(const QDateTime& when, const QDateTime& now, bool arabic);

// Local midnight of today and of this week's Monday.
QDateTime todayStart(const QDateTime& now);
QDateTime weekStart(const QDateTime& now);

// The meetings of the list that are not over and start in [from, from + days).
int countInWindow(const QList<MeetingInvitation>& meetings, const QDateTime& from, int days);

// The first meeting of the feed that is live or starts from `now` on and is not over; -1 for none.
int nextMeetingIndex(const QList<MeetingInvitation>& feed, const QDateTime& now);

} // namespace quorvel::home_brain_rules
