#include "core/diag/diag.h"
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "features/guest/guest_host_repository.h"
#include "org_server/test_org_server.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

// Resuming a call the member hosts from its link code, against the test organisation server.
class GuestHostRepositoryTest : public QObject, private testing::OrgServerFixture {
    Q_OBJECT

private Q_SLOTS:
    void init() { startOrg(); }

    void cleanup() { stopOrg(); }

    void resumeByCode_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("session");
        const QByteArray full =
            R"({"inviteId":"inv-1","linkCode":"a b/c","title":"Audit prep","hostName":"Amira","lobbyEnabled":true,
                "hostToken":"ht","url":"wss://media.example","screenToken":"st"})";
        QTest::newRow("host session") << 200 << full << true;
        QTest::newRow("no screen token")
            << 200 << R"({"linkCode":"a b/c","hostToken":"ht","url":"u"})"_ba << true;
        QTest::newRow("empty host token")
            << 200 << R"({"linkCode":"x","hostToken":"","url":"u"})"_ba << false;
        QTest::newRow("no url") << 200 << R"({"linkCode":"x","hostToken":"ht"})"_ba << false;
        QTest::newRow("a list") << 200 << "[]"_ba << false;
        QTest::newRow("201 is not 200") << 201 << full << false;
        QTest::newRow("not the host") << 403 << R"({"message":"Not your call"})"_ba << false;
        QTest::newRow("unknown code") << 404 << "{}"_ba << false;
        QTest::newRow("server error") << 500 << "{}"_ba << false;
    }

    void resumeByCode()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, session);
        _server->route("POST", u"/api/call-invite/by-code/{code}/host"_s,
                       [status, body](const RecordedRequest&) {
                           return TestResponse::json(QJsonDocument::fromJson(body).isArray()
                                                         ? QJsonValue(QJsonDocument::fromJson(body).array())
                                                         : QJsonValue(QJsonDocument::fromJson(body).object()),
                                                     status);
                       });
        GuestHostRepository repository(_http);
        const std::optional<HostSession> found = testing::waitTask(repository.resumeByCode(u"a b/c"_s));
        // The code travels as one encoded segment.
        const RecordedRequest sent = _server->lastRequest("POST");
        QCOMPARE(sent.rawPath, "/api/call-invite/by-code/a%20b%2Fc/host"_ba);
        QCOMPARE(found.has_value(), session);
        if (found) {
            QCOMPARE(found->invite.linkCode, u"a b/c"_s);
            QCOMPARE(found->hostToken, u"ht"_s);
            QVERIFY(!found->url.isEmpty());
        }
        if (status == 200 && session && body.contains("screenToken")) {
            QCOMPARE(found->screenToken, u"st"_s);
            QCOMPARE(found->invite.title, u"Audit prep"_s);
            QVERIFY(found->invite.lobbyEnabled);
        }
    }

    void blankCodeAsksNothing()
    {
        GuestHostRepository repository(_http);
        QVERIFY(!testing::waitTask(repository.resumeByCode(u"  "_s)));
        QVERIFY(_server->requests().isEmpty());
    }

    void noServerGivesNone()
    {
        _server.reset();
        GuestHostRepository repository(_http);
        QVERIFY(!testing::waitTask(repository.resumeByCode(u"K1"_s)));
    }

private:
};

QTEST_GUILESS_MAIN(GuestHostRepositoryTest)
#include "tst_guest_host_repository.moc"
