/*
 * Turns meeting records into lists of "name=value" lines, which a test can compare as plain string
 * lists. recordsText starts with the number of records and appends the lines of recordText for
 * each one, and recordText hands session dates to dateText. The functions keep no state, and the
 * order of records, sessions and workspaces shows in the result. A null string and an empty one
 * give the same text.
 */
#pragma once

#include "domain/meeting_invitation.h"

#include <QStringList>
#include <QTimeZone>

namespace quorvel::testing {

// Every field of a meeting record as text, dates with their zone, so that two ways of reading the same
// answer can be compared field by field.
inline QString dateText(const QDateTime& t)
{
    // An invalid date has no zone or instant worth printing, so it gets one fixed word.
    if (!t.isValid())
        return QStringLiteral("none");
    // The ISO text of a local time carries no offset, so the time spec, the zone id and the epoch
    // milliseconds follow it. The epoch in UTC gives "1970-01-01T00:00:00.000Z 1 UTC 0".
    return t.toString(Qt::ISODateWithMs) + QLatin1Char(' ') + QString::number(int(t.timeSpec())) +
           QLatin1Char(' ') + QString::fromUtf8(t.timeZone().id()) + QLatin1Char(' ') +
           QString::number(t.toMSecsSinceEpoch());
}

inline QStringList recordText(const MeetingInvitation& m)
{
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    // The size after '#' separates lists that join to the same text: {"a|b"} gives "a|b#1" and
    // {"a", "b"} gives "a|b#2", while an empty list ends in "#0".
    QStringList out{
        QStringLiteral("meetingId=") + m.meetingId,
        QStringLiteral("meetingTitle=") + m.meetingTitle,
        QStringLiteral("meetingCode=") + m.meetingCode,
        QStringLiteral("meetingType=") + m.meetingType,
        QStringLiteral("committeeName=") + m.committeeName,
        QStringLiteral("organizerName=") + m.organizerName,
        QStringLiteral("organizerEmail=") + m.organizerEmail,
        QStringLiteral("workspaceNames=") + m.workspaceNames.join(QLatin1Char('|')) + QLatin1Char('#') +
            QString::number(m.workspaceNames.size()),
        QStringLiteral("workspaceIds=") + m.workspaceIds.join(QLatin1Char('|')) + QLatin1Char('#') +
            QString::number(m.workspaceIds.size()),
        QStringLiteral("isPublished=") + flag(m.isPublished),
        QStringLiteral("isReviewed=") + flag(m.isReviewed),
        QStringLiteral("isCancelled=") + flag(m.isCancelled),
        QStringLiteral("lifecycleStatus=") + m.lifecycleStatus,
        QStringLiteral("isLive=") + flag(m.isLive),
        QStringLiteral("participantRole=") + m.participantRole,
        QStringLiteral("participantResponseStatus=") + QString::number(m.participantResponseStatus),
        QStringLiteral("participantResponseStatusCode=") + m.participantResponseStatusCode,
        QStringLiteral("participantResponseStatusLabel=") + m.participantResponseStatusLabel,
        QStringLiteral("delegatedToName=") + m.delegatedToName,
        QStringLiteral("delegatedToEmail=") + m.delegatedToEmail,
        QStringLiteral("isViewerOriginalParticipant=") + flag(m.isViewerOriginalParticipant),
        QStringLiteral("isViewerActiveDelegate=") + flag(m.isViewerActiveDelegate),
        QStringLiteral("teamsJoinUrl=") + m.teamsJoinUrl,
        QStringLiteral("venue=") + m.venue,
        QStringLiteral("venueMapUrl=") + m.venueMapUrl,
        QStringLiteral("accessOnly=") + flag(m.accessOnly),
        QStringLiteral("sessions=") + QString::number(m.sessions.size()),
    };
    // Four indented lines per session follow the 27 lines of the record, so a record with two
    // sessions gives 35.
    for (const MeetingSession& s : m.sessions) {
        out << QStringLiteral("  sessionTitle=") + s.sessionTitle
            << QStringLiteral("  sessionStart=") + dateText(s.sessionStart)
            << QStringLiteral("  locationOrLink=") + s.locationOrLink
            << QStringLiteral("  status=") + s.status;
    }
    return out;
}

inline QStringList recordsText(const QList<MeetingInvitation>& records)
{
    QStringList out{QStringLiteral("records=%1").arg(records.size())};
    for (const MeetingInvitation& m : records)
        out << recordText(m);
    return out;
}

} // namespace quorvel::testing
