#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// An invitation to a guest call as the server describes it.
struct CallInvite {
    QString inviteId;
    QString pin;
    QString linkCode;
    QString joinUrl;
    QString roomName;
    QString hostName;
    QString title;
    bool lobbyEnabled = false;

    static CallInvite fromJson(const QJsonObject& j);
    bool operator==(const CallInvite&) const = default;
};

// A host's session in a guest call: the invitation, read from the same object, and the media-room
// tokens. `hostToken` and `url` are never empty in a session.
struct HostSession {
    CallInvite invite;
    QString hostToken;
    QString url;
    QString screenToken;

    bool operator==(const HostSession&) const = default;
};

} // namespace quorvel
