#pragma once

#include "domain/additional_access_grant.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace quorvel {

// One row of the view-only meetings that the user was granted additional access to.
struct AdditionalAccessMeeting {
    QString boardMeetingId;
    QString meetingCode;
    QString meetingTitle;
    QString meetingType;
    QString organizerName;
    QString organizerEmail;
    QString location;
    bool isPublished = false;
    bool isCancelled = false;
    QDateTime fromDateTime; // local time; null when absent
    QDateTime toDateTime;   // local time; null when absent
    AdditionalAccessGrant grant;

    static AdditionalAccessMeeting fromJson(const QJsonObject& j);
};

} // namespace quorvel
