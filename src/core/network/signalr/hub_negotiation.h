#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace quorvel {

// The server's answer to POST {hub}/negotiate, and the URLs built around it.
struct HubNegotiation {
    QString connectionId;    // public: what hub code on the server sees
    QString connectionToken; // secret: the transport's id from version 1 on
    int negotiateVersion = 0;
    QStringList transports; // offered transports that carry text
    QString redirectUrl;    // "url": negotiate again there
    QString redirectAccessToken;
    QString error;
    bool useStatefulReconnect = false;

    static HubNegotiation fromJson(const QJsonObject& json);

    // The id every transport request carries: the connection token, or under version 0 the
    // connection id.
    QString transportId() const;

    // {hub}/negotiate with negotiateVersion=1 unless the hub URL names a version; the hub URL's
    // own query is kept.
    static QUrl negotiateUrl(const QUrl& hubUrl);
    // The hub URL with `key`=`value` added to its query, the value percent-encoded.
    static QUrl withQueryItem(const QUrl& url, const QString& key, const QString& value);
};

} // namespace quorvel
