#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// One entry of a live meeting's roster.
struct LiveParticipant {
    QString sessionId;
    QString name;
    QString email;
    QString role;
    bool isMuted = false;
    bool isHandRaised = false;
    bool connected = false;
    bool hasRequestedToPresent = false;

    static LiveParticipant fromJson(const QJsonObject& j);
    // Whether a roster entry is in the meeting now, by its "isConnected", "joined" or "presenceStatus".
    static bool presence(const QJsonObject& j);
};

} // namespace quorvel
