#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QUrl>

class QHttpMultiPart;

namespace quorvel {

// One plain HTTP exchange with QNetworkAccessManager, run to its end, for tests that check what a
// server answers on the wire.
struct HttpProbe {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QList<QPair<QByteArray, QByteArray>> headers;

    static HttpProbe send(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
                          const QList<QPair<QByteArray, QByteArray>>& headers = {}, int timeoutMs = 5000);
    static HttpProbe sendMultipart(const QUrl& url, QHttpMultiPart* parts);

    QByteArray header(QByteArrayView name) const;
};

} // namespace quorvel
