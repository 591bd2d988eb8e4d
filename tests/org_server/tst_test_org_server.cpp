#include "http_probe.h"
#include "org_server/test_org_server.h"

#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(quorvel::RouteFault)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

// What the scripted organisation server promises its users beyond the hub protocol (which the
// conformance test checks against the official client): routing, bearer checks, faults, multipart.
class TestOrgServerTest : public QObject {
    Q_OBJECT

private slots:
    void routesMatchAndCheckTheBearer_data();
    void routesMatchAndCheckTheBearer();
    void faultsReplaceTheAnswer_data();
    void faultsReplaceTheAnswer();
    void limitedFaultsWearOff();
    void multipartPartsAreRecorded();
    void negotiateAnswers_data();
    void negotiateAnswers();
    void transportRequestsNeedAKnownConnection_data();
    void transportRequestsNeedAKnownConnection();
};

void TestOrgServerTest::routesMatchAndCheckTheBearer_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("exact route") << "GET"_ba << u"/api/items/latest"_s << QByteArray() << 200
                                 << R"("latest")"_ba;
    QTest::newRow("pattern route") << "GET"_ba << u"/api/items/42"_s << QByteArray() << 200
                                   << R"({"id":"42"})"_ba;
    QTest::newRow("encoded slash stays in one segment")
        << "GET"_ba << u"/api/items/a%2Fb"_s << QByteArray() << 200 << R"({"id":"a/b"})"_ba;
    QTest::newRow("other method") << "DELETE"_ba << u"/api/items/42"_s << QByteArray() << 404 << QByteArray();
    QTest::newRow("unknown path") << "GET"_ba << u"/api/nothing"_s << QByteArray() << 404 << QByteArray();
    QTest::newRow("no token") << "POST"_ba << u"/api/secure"_s << QByteArray() << 401 << QByteArray();
    QTest::newRow("wrong token") << "POST"_ba << u"/api/secure"_s << "Bearer nope"_ba << 401 << QByteArray();
    QTest::newRow("not a bearer") << "POST"_ba << u"/api/secure"_s << "Basic abc"_ba << 401 << QByteArray();
    QTest::newRow("accepted token") << "POST"_ba << u"/api/secure"_s << "bearer tok-1"_ba << 200 << "{}"_ba;
}

void TestOrgServerTest::routesMatchAndCheckTheBearer()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, authorization);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    TestOrgServer server;
    server.setAcceptedTokens({u"tok-1"_s});
    server.route("GET", u"/api/items/{id}"_s, [](const RecordedRequest& r) {
        return TestResponse::json(QJsonObject{{u"id"_s, r.params[u"id"_s]}});
    });
    server.routeJson("GET", u"/api/items/latest"_s, u"latest"_s);
    server.routeJson("POST", u"/api/secure"_s, QJsonObject{}, 200, TestOrgServer::Auth::Bearer);
    QSignalSpy received(&server, &TestOrgServer::requestReceived);

    QList<QPair<QByteArray, QByteArray>> headers{{"X-Trace", "t1"}};
    if (!authorization.isEmpty())
        headers.append({"Authorization", authorization});
    const HttpProbe probe = HttpProbe::send(method, QUrl(server.baseUrl().toString() + path), {}, headers);

    QCOMPARE(probe.status, status);
    QCOMPARE(probe.body, body);
    QCOMPARE(received.size(), 1);
    const RecordedRequest logged = server.lastRequest();
    QCOMPARE(logged.method, method);
    QCOMPARE(logged.rawPath, path.toUtf8());
    QCOMPARE(logged.header("x-trace"), "t1"_ba);
    if (status == 401)
        QCOMPARE(probe.header("WWW-Authenticate"), "Bearer"_ba);
}

void TestOrgServerTest::faultsReplaceTheAnswer_data()
{
    QTest::addColumn<RouteFault>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    QTest::addColumn<int>("minimumMs");

    // The error column counts only where no HTTP answer came (status 0).
    const auto none = QNetworkReply::NoError;
    for (int s : {500, 502, 503, 504})
        QTest::addRow("status %d", s) << RouteFault::withStatus(s) << s << none << 0;
    QTest::newRow("delay") << RouteFault::delayed(300ms) << 200 << none << 300;
    QTest::newRow("delayed status") << RouteFault::withStatus(503).after(200ms) << 503 << none << 200;
    QTest::newRow("dropped connection")
        << RouteFault::dropConnection() << 0 << QNetworkReply::RemoteHostClosedError << 0;
    // Only the client's own transfer time-out ends a request the server never answers.
    QTest::newRow("never answered") << RouteFault::neverAnswer() << 0 << QNetworkReply::OperationCanceledError
                                    << 0;
}

void TestOrgServerTest::faultsReplaceTheAnswer()
{
    QFETCH(RouteFault, fault);
    QFETCH(int, status);
    QFETCH(QNetworkReply::NetworkError, error);
    QFETCH(int, minimumMs);

    TestOrgServer server;
    server.routeJson("GET", u"/api/items/{id}"_s, QJsonObject{{u"ok"_s, true}});
    server.setFault("GET", u"/api/items/{id}"_s, fault);

    QElapsedTimer clock;
    clock.start();
    const HttpProbe probe = HttpProbe::send("GET", server.url(u"/api/items/7"_s), {}, {}, 1500);
    QVERIFY(clock.elapsed() >= minimumMs);
    QCOMPARE(probe.status, status);
    if (status == 0)
        QCOMPARE(probe.error, error);
    // Qt's network access sends an idempotent request once more when the connection closes unanswered.
    if (fault.action != RouteFault::Action::Drop)
        QCOMPARE(server.requests("GET", u"/api/items/{id}"_s).size(), 1);

    // Other routes are not affected.
    server.routeJson("GET", u"/api/other"_s, QJsonObject{});
    QCOMPARE(HttpProbe::send("GET", server.url(u"/api/other"_s)).status, 200);
}

void TestOrgServerTest::limitedFaultsWearOff()
{
    TestOrgServer server;
    server.routeJson("POST", u"/api/retry"_s, QJsonObject{{u"ok"_s, true}});
    server.setFault("*", u"/api/retry"_s, RouteFault::withStatus(502).times(2));

    QCOMPARE(HttpProbe::send("POST", server.url(u"/api/retry"_s), "{}").status, 502);
    QCOMPARE(HttpProbe::send("POST", server.url(u"/api/retry"_s), "{}").status, 502);
    QCOMPARE(HttpProbe::send("POST", server.url(u"/api/retry"_s), "{}").status, 200);
    QVERIFY(server.waitForRequest("POST", u"/api/retry"_s, 3, 0ms));

    server.setFault("POST", u"/api/retry"_s, RouteFault::withStatus(500));
    server.clearFaults();
    QCOMPARE(HttpProbe::send("POST", server.url(u"/api/retry"_s), "{}").status, 200);
}

void TestOrgServerTest::multipartPartsAreRecorded()
{
    TestOrgServer server;
    server.routeJson("POST", u"/api/upload"_s, QJsonObject{});

    auto* parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart field;
    field.setHeader(QNetworkRequest::ContentDispositionHeader, R"(form-data; name="title")");
    field.setBody("Board pack; final");
    parts->append(field);
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   R"(form-data; name="file"; filename="minutes v2.pdf")");
    file.setHeader(QNetworkRequest::ContentTypeHeader, "application/pdf");
    const QByteArray content = "%PDF-1.7\r\n--not a boundary\r\n\x00\x01\xff"_ba;
    file.setBody(content);
    parts->append(file);

    QCOMPARE(HttpProbe::sendMultipart(server.url(u"/api/upload"_s), parts).status, 200);

    const RecordedRequest r = server.lastRequest("POST", u"/api/upload"_s);
    QCOMPARE(r.parts.size(), 2);
    QCOMPARE(r.part(u"title"_s)->body, "Board pack; final"_ba);
    QCOMPARE(r.part(u"title"_s)->fileName, QString());
    QCOMPARE(r.part(u"file"_s)->fileName, u"minutes v2.pdf"_s);
    QCOMPARE(r.part(u"file"_s)->contentType, "application/pdf"_ba);
    QCOMPARE(r.part(u"file"_s)->body, content);
    QVERIFY(!r.part(u"missing"_s));
}

void TestOrgServerTest::negotiateAnswers_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("keys");

    const QStringList v1{u"availableTransports"_s, u"connectionId"_s, u"connectionToken"_s,
                         u"negotiateVersion"_s};
    const QStringList v0{u"availableTransports"_s, u"connectionId"_s, u"negotiateVersion"_s};
    QTest::newRow("version 1") << u"?negotiateVersion=1"_s << QString() << v1;
    QTest::newRow("newer than the server") << u"?negotiateVersion=3"_s << QString() << v1;
    QTest::newRow("no version means 0") << QString() << QString() << v0;
    QTest::newRow("redirect") << u"?negotiateVersion=1"_s << u"redirect"_s
                              << QStringList{u"accessToken"_s, u"url"_s};
    QTest::newRow("error") << u"?negotiateVersion=1"_s << u"error"_s << QStringList{u"error"_s};
}

void TestOrgServerTest::negotiateAnswers()
{
    QFETCH(QString, query);
    QFETCH(QString, script);
    QFETCH(QStringList, keys);

    TestOrgServer server;
    HubServer& hub = server.hub(u"/hubs/chat"_s);
    hub.setOfferedTransports({HubServer::Transport::LongPolling});
    if (script == u"redirect")
        hub.setNegotiateRedirect(server.url(u"/hubs/other"_s), u"t2"_s);
    else if (script == u"error")
        hub.setNegotiateError(u"Hub closed for maintenance"_s);

    const HttpProbe probe = HttpProbe::send("POST", server.url(u"/hubs/chat/negotiate"_s + query));
    QCOMPARE(probe.status, 200);
    const QJsonObject answer = QJsonDocument::fromJson(probe.body).object();
    QCOMPARE(answer.keys(), keys);
    if (answer.contains(u"negotiateVersion"_s)) {
        QCOMPARE(answer.value(u"negotiateVersion"_s).toInt(), keys.contains(u"connectionToken"_s) ? 1 : 0);
        QCOMPARE(answer.value(u"availableTransports"_s).toArray().size(), 1);
        QCOMPARE(answer.value(u"availableTransports"_s)[0][u"transport"_s].toString(), u"LongPolling"_s);
    }
}

void TestOrgServerTest::transportRequestsNeedAKnownConnection_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");

    QTest::newRow("poll without id") << "GET"_ba << QString() << 400;
    QTest::newRow("send without id") << "POST"_ba << QString() << 400;
    QTest::newRow("poll, unknown id") << "GET"_ba << u"?id=unknown"_s << 404;
    QTest::newRow("send, unknown id") << "POST"_ba << u"?id=unknown"_s << 404;
    QTest::newRow("delete, unknown id") << "DELETE"_ba << u"?id=unknown"_s << 404;
    QTest::newRow("first poll connects at once") << "GET"_ba << u"?id={token}"_s << 200;
    QTest::newRow("delete ends the connection") << "DELETE"_ba << u"?id={token}"_s << 202;
}

void TestOrgServerTest::transportRequestsNeedAKnownConnection()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, query);
    QFETCH(int, status);

    TestOrgServer server;
    server.hub(u"/hubs/call"_s);
    const HttpProbe negotiate =
        HttpProbe::send("POST", server.url(u"/hubs/call/negotiate?negotiateVersion=1"_s));
    const QString token = QJsonDocument::fromJson(negotiate.body)[u"connectionToken"_s].toString();
    QVERIFY(!token.isEmpty());

    const HttpProbe probe =
        HttpProbe::send(method, server.url(u"/hubs/call"_s + QString(query).replace(u"{token}"_s, token)));
    QCOMPARE(probe.status, status);
}

} // namespace quorvel

QTEST_GUILESS_MAIN(quorvel::TestOrgServerTest)
#include "tst_test_org_server.moc"
