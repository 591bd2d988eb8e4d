#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// One signature box assigned to the user, in any meeting.
struct MySignatureTask {
    QString id; // the placeholder's id
    QString meetingId;
    QString meetingTitle;
    QString meetingDate; // as the server sends it
    QString mediaId;
    QString documentName;
    int pageNumber = 0;
    // The document is the meeting's minutes, which are signed on the minutes screen.
    bool isMinutes = false;
    QString status = QStringLiteral("Pending");
    QString signedOn; // as the server sends it
    int signVersion = 0;

    // Never fails.
    static MySignatureTask fromJson(const QJsonObject& j);

    // Status words compared without regard to case.
    bool isPending() const;
    bool isSigned() const;
    bool isReopenRequested() const;
};

} // namespace quorvel
