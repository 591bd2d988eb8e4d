/*
 * Checks fetchAiServiceInfo from both ends: the AiServiceInfo it returns and the request the test
 * server recorded. Each row of probe_data drives one run of probe, where an HTTP answer of any
 * listed status counts as reached. The last test covers the opposite case, in which no answer
 * arrives and the result equals a default AiServiceInfo.
 */
#include "features/live/ai_service_info.h"
#include "org_server/test_org_server.h"
#include "task_wait.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

// The AI service probe against the test organisation server.
class AiServiceInfoTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void probe_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("up");
        QTest::newRow("up") << 200 << R"({"serviceUp":true})"_ba << u"member-token"_s << true;
        QTest::newRow("down") << 200 << R"({"serviceUp":false})"_ba << u"member-token"_s << false;
        // Only a JSON boolean counts: the string "true" with status 200 still gives serviceUp
        // false.
        QTest::newRow("up as text is not up") << 200 << R"({"serviceUp":"true"})"_ba << QString() << false;
        QTest::newRow("not signed in") << 401 << R"({"message":"Sign in"})"_ba << QString() << false;
        QTest::newRow("no such route") << 404 << "{}"_ba << u"member-token"_s << false;
        QTest::newRow("server error")
            << 500 << R"({"message":"Service unavailable"})"_ba << u"member-token"_s << false;
    }

    void probe()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, token);
        QFETCH(bool, up);
        TestOrgServer server;
        server.route("GET", u"/api/ai-service/info"_s, [status, body](const RecordedRequest&) {
            return TestResponse::bytes(body, "application/json", status);
        });
        // The extra slashes must not leak into the request, as the recorded path is compared
        // exactly below.
        const QString address = server.baseUrl().toString() + u"//"_s;
        const AiServiceInfo info = testing::waitTask(
            fetchAiServiceInfo(address, [token]() -> QCoro::Task<QString> { co_return token; }));
        QCOMPARE(info.reached, true);
        QCOMPARE(info.status, std::optional(status));
        QCOMPARE(info.serviceUp, up);
        const RecordedRequest sent = server.lastRequest("GET");
        QCOMPARE(sent.path, u"/api/ai-service/info"_s);
        QCOMPARE(sent.header("Accept"), "application/json"_ba);
        QCOMPARE(sent.header("Authorization"), token.isEmpty() ? QByteArray() : "Bearer " + token.toUtf8());
    }

    void unreachableOrNoTokenIsNotReached()
    {
        // The port outlives its server, so the address is well formed but nothing listens there
        // any more.
        quint16 port = 0;
        {
            TestOrgServer gone;
            port = gone.port();
        }
        const QString address = u"http://127.0.0.1:%1"_s.arg(port);
        AiServiceInfo info = testing::waitTask(fetchAiServiceInfo(address, {}));
        QCOMPARE(info, AiServiceInfo{});
        TestOrgServer server;
        info =
            testing::waitTask(fetchAiServiceInfo(server.baseUrl().toString(), []() -> QCoro::Task<QString> {
                // The co_return after the throw is never reached, but it makes the lambda a
                // coroutine, so the exception surfaces when the task is awaited and not at the
                // call.
                throw std::runtime_error("keyring locked");
                co_return QString();
            }));
        QCOMPARE(info, AiServiceInfo{});
        // A failing token stops the probe before anything is sent, even though this server is
        // running.
        QVERIFY(server.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(AiServiceInfoTest)
#include "tst_ai_service_info.moc"
