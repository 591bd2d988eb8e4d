#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

namespace quorvel {

// A notice of the call hub about a call: "callAccepted", "callDeclined", "participantLeft",
// "callEnded" or "callHandled", with a copy of its object.
struct CallEvent {
    QString kind;
    QJsonObject payload;

    // The payload's "callId" as text; empty when absent.
    QString callId() const;
};

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::CallEvent)
