/*
 * Reads the server's token answer into a plain value and works out the token's expiry from the
 * token text itself. `fromJson` does not judge missing fields; the repository checks for an empty
 * address or token afterwards.
 */
#include "features/media/video_token_info.h"

#include "core/util/json_read.h"

#include <QJsonDocument>
#include <QStringList>

namespace quorvel {

VideoTokenInfo VideoTokenInfo::fromJson(const QJsonObject& j)
{
    return {
        .url = json::text(j, {"url"}),
        .token = json::text(j, {"token"}),
        .roomName = json::text(j, {"roomName"}),
        .transcriptEnabled = json::flag(j, {"transcriptEnabled"}),
    };
}

std::optional<QDateTime> VideoTokenInfo::expiresAt() const
{
    // A signed JWT is header.payload.signature; the payload in the middle holds the claims.
    const QStringList parts = token.split(u'.');
    if (parts.size() != 3)
        return std::nullopt;
    // Strict decoding: a stray character gives none instead of a half-decoded payload.
    const auto decoded = QByteArray::fromBase64Encoding(
        parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
                                    QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // A payload that is not a JSON object ends as an undefined value here, so it too gives none.
    const QJsonValue exp = QJsonDocument::fromJson(*decoded).object().value(QLatin1StringView("exp"));
    if (!exp.isDouble())
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(qint64(exp.toDouble()), Qt::UTC);
}

} // namespace quorvel
