#pragma once

#include "domain/meeting_lifecycle_status.h"
#include "domain/meeting_session.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

struct AdditionalAccessMeeting;

// The one record by which every list, card, calendar cell and detail screen knows a meeting. The
// server describes meetings in three shapes; each has its own reader filling the same record.
struct MeetingInvitation {
    QString meetingId;
    QString meetingTitle;
    QString meetingCode;
    QString meetingType;
    QString committeeName;
    QString organizerName;
    QString organizerEmail;
    QStringList workspaceNames;
    QStringList workspaceIds;
    bool isPublished = false;
    bool isReviewed = false;
    bool isCancelled = false;
    QString lifecycleStatus; // the server's status word, may be empty
    bool isLive = false;
    QString participantRole;
    qint64 participantResponseStatus = 0;
    QString participantResponseStatusCode;
    QString participantResponseStatusLabel;
    QString delegatedToName;
    QString delegatedToEmail;
    bool isViewerOriginalParticipant = false;
    bool isViewerActiveDelegate = false;
    QString teamsJoinUrl;
    QList<MeetingSession> sessions;
    QString venue;
    QString venueMapUrl;
    bool accessOnly = false; // the record stands for a view-only meeting

    // One meeting of the user's invitations (also of the shared-with-me meetings).
    static MeetingInvitation fromJson(const QJsonObject& j);
    static MeetingInvitation fromJson(const json::ScannedObject& j);
    // One item of the overview of meetings that the user organises.
    static MeetingInvitation fromOverview(const QJsonObject& j);
    static MeetingInvitation fromOverview(const json::ScannedObject& j);
    // The view-only record of a meeting the user was granted additional access to.
    static MeetingInvitation fromAdditionalAccess(const AdditionalAccessMeeting& row);

    // The record as it stands after a successful publish: published, and without the server's status
    // word so that the status follows from the flags.
    MeetingInvitation copyWith() const;

    MeetingLifecycleStatus status() const;
    // The start of the first session in list order (not the earliest); null when there is none.
    QDateTime firstStart() const;
    // Live, has run, or was cancelled.
    bool hasRunOrIsLive() const;
    bool isAccessOnly() const;
    bool canPublish() const;
    // The first session's status word, trimmed and in lower case; empty without sessions.
    QString firstSessionWord() const;
};

} // namespace quorvel
