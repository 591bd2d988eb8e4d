#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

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

    // When the access token stops being valid: its "exp" claim (seconds since 1970, UTC), read without
    // checking the signature, which only the media server can. None for a token that is no JWT or
    // names no expiry.
    std::optional<QDateTime> expiresAt() const;
};

} // namespace quorvel
