#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// What a controller joins a media room with: the media server's address, the access token for one room,
// the room's name (for diagnostics lines only) and whether the server transcribes the room itself.
// The token is a secret: it is never written to a log.
struct VideoTokenInfo {
    QString url;
    QString token;
    QString roomName;
    bool transcriptEnabled = false;

    static VideoTokenInfo fromJson(const QJsonObject& j);
};

} // namespace quorvel
