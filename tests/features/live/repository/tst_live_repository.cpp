#include "core/errors/app_exception.h"
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "features/live/live_repository.h"
#include "org_server/test_org_server.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// Ids travel as one percent-encoded path segment.
const QString kMeeting = u"m 1/x"_s;
const QString kLive = u"/api/meetings/{m}/live/document/download"_s;
const QString kPack = u"/api/meetings/{m}/pack/review-pdf"_s;
const QStringList kOlder = {u"/LiveMeeting/Document/DownloadPdf"_s, u"/LiveMeeting/Document/Download"_s,
                            u"/LiveMeeting/DownloadDocument"_s};
const QByteArray kPdf = "%PDF-1.7 presented";

// How a source answers: a status with the document, a status with nothing, or a server fault.
TestResponse answer(const QString& how)
{
    if (how == u"pdf"_s)
        return TestResponse::bytes(kPdf, "application/pdf");
    if (how == u"empty"_s)
        return TestResponse::empty(200);
    return TestResponse::bytes("{\"message\":\"no\"}", "application/json", how.toInt());
}

} // namespace

class LiveRepositoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void downloadChain_data()
    {
        // Answers of the two live tries, the six older tries (one letter each: p = document, e = empty
        // 200, 4 = 404, 5 = 500) and the review PDF; then the requests made and the outcome.
        QTest::addColumn<QStringList>("live");
        QTest::addColumn<QString>("older");
        QTest::addColumn<QString>("pack");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("outcome"); // "pdf" or the failure's text
        QTest::newRow("first live try")
            << QStringList{u"pdf"_s, u"pdf"_s} << u"555555"_s << u"500"_s << 1 << u"pdf"_s;
        QTest::newRow("403 then the document")
            << QStringList{u"403"_s, u"pdf"_s} << u"555555"_s << u"500"_s << 2 << u"pdf"_s;
        QTest::newRow("404 twice skips the older paths")
            << QStringList{u"404"_s, u"404"_s} << u"pppppp"_s << u"pdf"_s << 3 << u"pdf"_s;
        QTest::newRow("500 twice tries the older paths")
            << QStringList{u"500"_s, u"500"_s} << u"55e5p5"_s << u"pdf"_s << 7 << u"pdf"_s;
        QTest::newRow("an empty 200 is a miss whose status counts")
            << QStringList{u"500"_s, u"500"_s} << u"55555e"_s << u"500"_s << 9
            << u"Document is not available (200)."_s;
        QTest::newRow("no source answers") << QStringList{u"500"_s, u"500"_s} << u"555555"_s << u"500"_s << 9
                                           << u"Document is not available."_s;
        QTest::newRow("the last status wins") << QStringList{u"409"_s, u"500"_s} << u"555555"_s << u"410"_s
                                              << 9 << u"Document is not available (410)."_s;
    }

    void downloadChain()
    {
        QFETCH(QStringList, live);
        QFETCH(QString, older);
        QFETCH(QString, pack);
        QFETCH(int, requests);
        QFETCH(QString, outcome);
        TestOrgServer server;
        auto http = testing::orgClient(server);
        int made = 0;
        server.route("GET", kLive, [&](const RecordedRequest& r) {
            ++made;
            return answer(live.value(r.queryValue(u"allowWithoutJoin"_s) == u"true"_s ? 1 : 0));
        });
        for (int path = 0; path < kOlder.size(); ++path) {
            server.route("GET", kOlder[path], [&, path](const RecordedRequest& r) {
                ++made;
                const QChar code =
                    older.at(path * 2 + (r.queryValue(u"allowWithoutJoin"_s) == u"true"_s ? 1 : 0));
                return answer(code == u'p'   ? u"pdf"_s
                              : code == u'e' ? u"empty"_s
                              : code == u'4' ? u"404"_s
                                             : u"500"_s);
            });
        }
        server.route("GET", kPack, [&](const RecordedRequest&) {
            ++made;
            return answer(pack);
        });
        LiveRepository repo(http);
        QString got;
        try {
            const QByteArray bytes = testing::waitTask(repo.downloadDocument(kMeeting, u"doc 9"_s));
            got = bytes == kPdf ? u"pdf"_s : u"other bytes"_s;
        } catch (const ServerRefusal& e) {
            got = e.text();
        }
        QCOMPARE(got, outcome);
        QCOMPARE(made, requests);
    }

    void downloadQueries()
    {
        TestOrgServer server;
        LiveRepository repo(testing::orgClient(server, {.statusRules = false}));
        server.route("GET", kLive, [](const RecordedRequest&) { return answer(u"500"_s); });
        for (const QString& path : kOlder)
            server.route("GET", path, [](const RecordedRequest&) { return answer(u"500"_s); });
        server.route("GET", kPack, [](const RecordedRequest&) { return answer(u"pdf"_s); });
        testing::waitTask(repo.downloadDocument(kMeeting, u"doc 9"_s, u"day 2"_s));
        const RecordedRequest first = server.requests("GET", kLive).value(0);
        QCOMPARE(first.path, u"/api/meetings/m 1/x/live/document/download"_s);
        QCOMPARE(first.queryValue(u"documentArchiveId"_s), u"doc 9"_s);
        QCOMPARE(first.queryValue(u"allowWithoutJoin"_s), u"false"_s);
        QCOMPARE(first.queryValue(u"sessionDayId"_s), u"day 2"_s);
        const RecordedRequest older = server.requests("GET", kOlder[1]).value(1);
        QCOMPARE(older.queryValue(u"meetingId"_s), kMeeting);
        QCOMPARE(older.queryValue(u"allowWithoutJoin"_s), u"true"_s);
        QCOMPARE(server.requests("GET", kPack).value(0).queryValue(u"sessionDayId"_s), u"day 2"_s);

        // An empty meeting day is left out of every query.
        server.clearLog();
        testing::waitTask(repo.downloadDocument(kMeeting, u"doc 9"_s));
        for (const RecordedRequest& r : server.requests())
            QVERIFY2(!r.query.hasQueryItem(u"sessionDayId"_s), qPrintable(r.path));
        QCOMPARE(server.requests().size(), 9);
    }
};

QTEST_MAIN(LiveRepositoryTest)
#include "tst_live_repository.moc"
