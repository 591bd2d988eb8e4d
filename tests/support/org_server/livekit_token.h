#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QString>

namespace quorvel::testing {

// Who a media-room access token admits, and to which room.
struct LiveKitGrant {
    QString apiKey;
    QString apiSecret;
    QString identity;
    QString name;
    QString room;
    int validSeconds = 600;
    // The participant's metadata as the room hands it to the others ("" leaves the claim out).
    QString metadata = {};
};

// An access token as a media server takes it: a JWT signed with HS256 under the API secret, issued by
// the API key, naming the participant ("sub", "name") and the room it may join ("video").
inline QString mintLiveKitToken(const LiveKitGrant& grant)
{
    const auto encode = [](const QByteArray& bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("HS256")},
                             {QStringLiteral("typ"), QStringLiteral("JWT")}};
    QJsonObject claims{{QStringLiteral("iss"), grant.apiKey},
                       {QStringLiteral("sub"), grant.identity},
                       {QStringLiteral("name"), grant.name},
                       {QStringLiteral("nbf"), now - 5},
                       {QStringLiteral("exp"), now + grant.validSeconds},
                       {QStringLiteral("video"), QJsonObject{{QStringLiteral("roomJoin"), true},
                                                             {QStringLiteral("room"), grant.room}}}};
    if (!grant.metadata.isEmpty())
        claims.insert(QStringLiteral("metadata"), grant.metadata);
    const QByteArray signedPart = encode(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.' +
                                  encode(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QByteArray signature =
        QMessageAuthenticationCode::hash(signedPart, grant.apiSecret.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(signedPart + '.' + encode(signature));
}

// The organisation's answer to a media token request: video on, the room at `mediaUrl`, and a token for
// `grant` with whom it admits.
inline QJsonObject mediaTokenAnswer(const QString& mediaUrl, const LiveKitGrant& grant)
{
    return QJsonObject{{QStringLiteral("videoEnabled"), true},
                       {QStringLiteral("url"), mediaUrl},
                       {QStringLiteral("token"), mintLiveKitToken(grant)},
                       {QStringLiteral("roomName"), grant.room},
                       {QStringLiteral("identity"), grant.identity},
                       {QStringLiteral("displayName"), grant.name},
                       {QStringLiteral("canPublish"), true}};
}

} // namespace quorvel::testing
