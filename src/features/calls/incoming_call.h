#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

namespace quorvel {

// A call ringing for this user, as the call hub's "incomingCall" notice describes it.
struct IncomingCall {
    QString callId;
    QString threadId;
    QString callerName;
    bool video = false;
    int memberCount = 0;
    // A server path of the caller's picture.
    QString callerPhoto;

    // Missing texts are empty; "video" is set only by the JSON value true; "memberCount" is read as
    // text and parsed, 0 when it is not a whole number.
    static IncomingCall fromMap(const QJsonObject& payload);
};

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::IncomingCall)
