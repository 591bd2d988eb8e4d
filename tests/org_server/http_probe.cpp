#include "http_probe.h"

#include "org_server/header_lookup.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QTest>

namespace quorvel {

namespace {

HttpProbe finish(QNetworkReply* reply, int timeoutMs)
{
    HttpProbe probe;
    (void)QTest::qWaitFor([reply] { return reply->isFinished(); }, timeoutMs + 1000);
    probe.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen())
        probe.body = reply->readAll();
    probe.error = reply->isFinished() ? reply->error() : QNetworkReply::TimeoutError;
    probe.headers = reply->rawHeaderPairs();
    reply->abort();
    reply->deleteLater();
    return probe;
}

QNetworkAccessManager& manager()
{
    static auto* nam = [] {
        auto* m = new QNetworkAccessManager(QCoreApplication::instance());
        m->setProxy(QNetworkProxy::NoProxy);
        return m;
    }();
    return *nam;
}

} // namespace

HttpProbe HttpProbe::send(const QByteArray& method, const QUrl& url, const QByteArray& body,
                          const QList<QPair<QByteArray, QByteArray>>& headers, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    if (!body.isEmpty() && !request.hasRawHeader("Content-Type"))
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    return finish(manager().sendCustomRequest(request, method, body), timeoutMs);
}

HttpProbe HttpProbe::sendMultipart(const QUrl& url, QHttpMultiPart* parts)
{
    QNetworkReply* reply = manager().post(QNetworkRequest(url), parts);
    parts->setParent(reply);
    return finish(reply, 5000);
}

QByteArray HttpProbe::header(QByteArrayView name) const
{
    return findHeader(headers, name).value_or(QByteArray());
}

} // namespace quorvel
