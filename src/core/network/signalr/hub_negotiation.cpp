/*
 * Reads the server's negotiate answer into a plain struct and builds the URLs used around it. Both
 * URL builders work on a copy and keep the query items already present; negotiateUrl hands its
 * version item to withQueryItem.
 */
#include "core/network/signalr/hub_negotiation.h"

#include <QJsonArray>
#include <QUrlQuery>

namespace quorvel {

HubNegotiation HubNegotiation::fromJson(const QJsonObject& json)
{
    HubNegotiation n;
    // A missing key, or a value of another JSON type, reads as an empty string here, and as 0 or
    // false further down, so no field needs a check of its own.
    n.connectionId = json.value(QStringLiteral("connectionId")).toString();
    n.connectionToken = json.value(QStringLiteral("connectionToken")).toString();
    n.negotiateVersion = json.value(QStringLiteral("negotiateVersion")).toInt(0);
    n.redirectUrl = json.value(QStringLiteral("url")).toString();
    n.redirectAccessToken = json.value(QStringLiteral("accessToken")).toString();
    n.error = json.value(QStringLiteral("error")).toString();
    n.useStatefulReconnect = json.value(QStringLiteral("useStatefulReconnect")).toBool(false);
    const QJsonArray available = json.value(QStringLiteral("availableTransports")).toArray();
    for (const QJsonValue& entry : available) {
        const QJsonObject transport = entry.toObject();
        const QJsonArray formats = transport.value(QStringLiteral("transferFormats")).toArray();
        // A transport offered without "Text" is left out of the list; the match is on the whole
        // string, letter case included.
        if (formats.contains(QStringLiteral("Text")))
            n.transports.append(transport.value(QStringLiteral("transport")).toString());
    }
    return n;
}

QString HubNegotiation::transportId() const
{
    // An answer that named no version was read as 0 and so gives the connection id.
    return negotiateVersion >= 1 ? connectionToken : connectionId;
}

QUrl HubNegotiation::negotiateUrl(const QUrl& hubUrl)
{
    QUrl url = hubUrl;
    QString path = url.path();
    // Both "/hubs/call" and "/hubs/call/" end up as "/hubs/call/negotiate".
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QStringLiteral("negotiate"));
    if (!QUrlQuery(url).hasQueryItem(QStringLiteral("negotiateVersion")))
        url = withQueryItem(url, QStringLiteral("negotiateVersion"), QStringLiteral("1"));
    return url;
}

QUrl HubNegotiation::withQueryItem(const QUrl& url, const QString& key, const QString& value)
{
    QUrl result = url;
    QUrlQuery query(url);
    // Encoded here so that "+", "&" and "=" in a token reach the server as themselves.
    query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    result.setQuery(query);
    return result;
}

} // namespace quorvel
