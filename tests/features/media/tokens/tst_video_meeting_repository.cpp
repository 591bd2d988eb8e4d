/*
 * Runs the three token requests of VideoMeetingRepository against a local test server and checks
 * the returned value, the DiagLog lines and the request sent. Each data row names a request by a
 * short word, which pathOf() turns into a server route and perform() into a repository call.
 * _fetch() waits for the result, and describe() flattens it to text for comparison. init() starts
 * the server and then empties DiagLog, so the line counts belong to one row. A last test has no
 * server at all and expects the same kind of error line.
 */
#include "core/diag/diag_log.h"
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "features/media/video_meeting_repository.h"
#include "org_server/test_org_server.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

const QString kSecret = u"tok-SECRET-42"_s;

// The log's lines without their time of day.
QStringList diagLines()
{
    QStringList out;
    // Cuts the first field alone; later double spaces stay. "time  [call]  token  room=7" becomes
    // "[call]  token  room=7".
    for (const QString& line : DiagLog::instance().lines())
        out.append(line.section(u"  "_s, 1));
    return out;
}

QString describe(const std::optional<VideoTokenInfo>& info)
{
    if (!info)
        return u"none"_s;
    return u"%1|%2|%3|%4"_s.arg(info->url, info->token == kSecret ? u"token"_s : info->token, info->roomName,
                                info->transcriptEnabled ? u"transcript"_s : u"no transcript"_s);
}

// The same pattern registers the route and later finds the recorded request, so both must come
// from here. A word other than "meeting" or "call" means the screen token, as it does in
// perform().
QString pathOf(const QString& op)
{
    if (op == "meeting"_L1)
        return u"/api/meetings/{id}/video/token"_s;
    if (op == "call"_L1)
        return u"/api/call/token"_s;
    return u"/api/call/screen-token"_s;
}

// The strings are taken by value because a coroutine keeps its own copies across a suspension,
// where a reference to a caller's temporary could dangle. The repository is a plain pointer and
// must outlive the task.
QCoro::Task<std::optional<VideoTokenInfo>> perform(VideoMeetingRepository* repo, QString op,
                                                   QString sessionDay)
{
    // The space and the slash in the id are there for requests(), which expects them escaped as
    // "m%201%2Fx" inside one path segment.
    if (op == "meeting"_L1)
        co_return co_await repo->fetchToken(u"m 1/x"_s, sessionDay);
    // The second id is empty on purpose: requests() expects "threadId=" to be sent even so.
    if (op == "call"_L1)
        co_return co_await repo->fetchCallToken(u"c1"_s, u""_s);
    co_return co_await repo->fetchCallScreenToken(u"c1"_s, u"t 1"_s);
}

} // namespace

// QObject has to stay the first base, as moc requires. _server and _http come from the fixture.
class VideoMeetingRepositoryTest : public QObject, private testing::OrgServerFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void answers_data();
    void answers();
    void requests_data();
    void requests();
    void unreachableServer();

private:
    std::optional<VideoTokenInfo> _fetch(const QString& op, const QString& sessionDay = {});
};

void VideoMeetingRepositoryTest::init()
{
    startOrg();
    // Emptied after the start, so that lines logged while the server comes up don't count in
    // answers().
    DiagLog::instance().clear();
}

void VideoMeetingRepositoryTest::cleanup()
{
    stopOrg();
}

// Builds a repository for each call from the current _http, which lets unreachableServer() swap
// the client first. The local repository outlives the coroutine because waitTask() returns after
// the task has ended.
std::optional<VideoTokenInfo> VideoMeetingRepositoryTest::_fetch(const QString& op, const QString& sessionDay)
{
    VideoMeetingRepository repo(_http);
    return testing::waitTask(perform(&repo, op, sessionDay));
}

void VideoMeetingRepositoryTest::answers_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body"); // "text:..." a plain-text body
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("lines"); // a line ending in "*" only has to start so

    // A complete answer with two extra fields, "identity" and "canPublish", that must not disturb
    // the reading. The error rows reuse it to show that the status decides, even when the body
    // holds a valid token.
    const QByteArray full =
        R"({"videoEnabled":true,"url":"wss://media.example.org","token":"tok-SECRET-42",)"
        R"("roomName":"board-7","transcriptEnabled":true,"identity":"me","canPublish":true})";
    QTest::newRow("meeting token") << u"meeting"_s << 200 << full
                                   << u"wss://media.example.org|token|board-7|transcript"_s
                                   << QStringList{
                                          u"[video]  token  room=board-7 url=wss://media.example.org"_s};
    QTest::newRow("call token") << u"call"_s << 200 << full
                                << u"wss://media.example.org|token|board-7|transcript"_s
                                << QStringList{u"[call]  token  room=board-7"_s};
    // The screen request differs from the other two: it succeeds without a log line, so the
    // expected list is empty.
    QTest::newRow("call screen token writes no success line")
        << u"screen"_s << 200 << full << u"wss://media.example.org|token|board-7|transcript"_s
        << QStringList{};
    QTest::newRow("missing transcript flag and room")
        << u"call"_s << 200
        << R"({"videoEnabled":true,"url":"wss://m","token":"tok-SECRET-42","roomName":null})"_ba
        << u"wss://m|token||no transcript"_s << QStringList{u"[call]  token  room="_s};
    QTest::newRow("numbers in text fields read as text")
        << u"call"_s << 200
        << R"({"videoEnabled":true,"url":"wss://m","token":"tok-SECRET-42","roomName":7})"_ba
        << u"wss://m|token|7|no transcript"_s << QStringList{u"[call]  token  room=7"_s};
    QTest::newRow("transcript only for JSON true")
        << u"call"_s << 200
        << R"({"videoEnabled":true,"url":"wss://m","token":"tok-SECRET-42","transcriptEnabled":"true"})"_ba
        << u"wss://m|token||no transcript"_s << QStringList{u"[call]  token  room="_s};

    // From here on the result is "none". With status 200 the flag must be JSON true; a missing
    // flag, the text "true" and the number 1 all count as unavailable.
    QTest::newRow("video switched off")
        << u"meeting"_s << 200 << R"({"videoEnabled":false,"url":"wss://m","token":"t"})"_ba << u"none"_s
        << QStringList{u"[video]  token-unavailable  status=200"_s};
    QTest::newRow("no video flag") << u"meeting"_s << 200 << R"({"url":"wss://m","token":"t"})"_ba
                                   << u"none"_s << QStringList{u"[video]  token-unavailable  status=200"_s};
    QTest::newRow("video flag as text")
        << u"meeting"_s << 200 << R"({"videoEnabled":"true","url":"wss://m","token":"t"})"_ba << u"none"_s
        << QStringList{u"[video]  token-unavailable  status=200"_s};
    QTest::newRow("video flag as number")
        << u"call"_s << 200 << R"({"videoEnabled":1,"url":"wss://m","token":"t"})"_ba << u"none"_s
        << QStringList{u"[call]  token-unavailable  status=200"_s};
    // The success line is written before url and token are checked. An empty url therefore gives
    // no result, yet the log holds a "token" line and no "token-unavailable" line.
    QTest::newRow("empty url after the success line")
        << u"meeting"_s << 200
        << R"({"videoEnabled":true,"url":"","token":"tok-SECRET-42","roomName":"r"})"_ba << u"none"_s
        << QStringList{u"[video]  token  room=r url="_s};
    QTest::newRow("no token after the success line")
        << u"call"_s << 200 << R"({"videoEnabled":true,"url":"wss://m","roomName":"r"})"_ba << u"none"_s
        << QStringList{u"[call]  token  room=r"_s};
    QTest::newRow("list body") << u"meeting"_s << 200 << R"([{"videoEnabled":true}])"_ba << u"none"_s
                               << QStringList{u"[video]  token-unavailable  status=200"_s};
    QTest::newRow("text body") << u"meeting"_s << 200 << "text:video is on"_ba << u"none"_s
                               << QStringList{u"[video]  token-unavailable  status=200"_s};
    // Other statuses fall into two groups: 201, 401 and 404 log "unavailable" with the status,
    // while 403, 500 and 503 below log an "error" line.
    QTest::newRow("201 is not 200") << u"call"_s << 201 << full << u"none"_s
                                    << QStringList{u"[call]  token-unavailable  status=201"_s};
    QTest::newRow("not found") << u"meeting"_s << 404 << R"({"message":"no"})"_ba << u"none"_s
                               << QStringList{u"[video]  token-unavailable  status=404"_s};
    QTest::newRow("signed out") << u"call"_s << 401 << QByteArray("{}") << u"none"_s
                                << QStringList{u"[call]  token-unavailable  status=401"_s};
    QTest::newRow("screen token refused") << u"screen"_s << 200 << R"({"videoEnabled":false})"_ba << u"none"_s
                                          << QStringList{u"[call]  screen-token-unavailable  status=200"_s};
    QTest::newRow("server error") << u"meeting"_s << 500 << full << u"none"_s
                                  << QStringList{u"[video]  token-error  *"_s};
    QTest::newRow("access denied") << u"call"_s << 403 << full << u"none"_s
                                   << QStringList{u"[call]  token-error  *"_s};
    QTest::newRow("screen server error")
        << u"screen"_s << 503 << full << u"none"_s << QStringList{u"[call]  screen-token-error  *"_s};
}

void VideoMeetingRepositoryTest::answers()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QFETCH(QStringList, lines);

    // The handler runs later, during the wait in _fetch(), so it holds copies of status and body.
    // A body "text:video is on" is sent as plain text "video is on", the first five characters
    // being the marker.
    _server->route("GET", pathOf(op), [status, body](const RecordedRequest&) {
        if (body.startsWith("text:"))
            return TestResponse::text(body.mid(5), status);
        return TestResponse::bytes(body, "application/json; charset=utf-8", status);
    });
    QCOMPARE(describe(_fetch(op)), expected);

    const QStringList got = diagLines();
    QCOMPARE(got.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The star is cut off before the prefix check. The size check asks for real detail after
        // the prefix: "[call]  token-error  *" has 22 characters, so the logged line needs at
        // least 23.
        if (lines[i].endsWith(u'*'))
            QVERIFY2(got[i].startsWith(lines[i].chopped(1)) && got[i].size() > lines[i].size(),
                     qPrintable(got[i]));
        else
            QCOMPARE(got[i], lines[i]);
    }
    // Holds for each row, failed requests included: the token must not reach the log.
    QVERIFY(!DiagLog::instance().dump().contains(kSecret));
}

void VideoMeetingRepositoryTest::requests_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("sessionDay");
    QTest::addColumn<QByteArray>("rawPath");
    QTest::addColumn<QString>("query");

    // An empty session day leaves the query out entirely, unlike the empty thread id of a call.
    QTest::newRow("meeting without session day")
        << u"meeting"_s << u""_s << "/api/meetings/m%201%2Fx/video/token"_ba << u""_s;
    QTest::newRow("meeting with session day")
        << u"meeting"_s << u"day 2"_s << "/api/meetings/m%201%2Fx/video/token"_ba << u"sessionDayId=day 2"_s;
    QTest::newRow("call sends both ids, even empty")
        << u"call"_s << u""_s << "/api/call/token"_ba << u"callId=c1&threadId="_s;
    QTest::newRow("call screen") << u"screen"_s << u""_s << "/api/call/screen-token"_ba
                                 << u"callId=c1&threadId=t 1"_s;
}

void VideoMeetingRepositoryTest::requests()
{
    QFETCH(QString, op);
    QFETCH(QString, sessionDay);
    QFETCH(QByteArray, rawPath);
    QFETCH(QString, query);

    // The smallest valid answer will do, since this test looks at the request and drops the
    // result.
    _server->routeJson("GET", pathOf(op), QJsonObject{{u"videoEnabled"_s, false}});
    _fetch(op, sessionDay);
    const RecordedRequest request = _server->lastRequest("GET", pathOf(op));
    QCOMPARE(request.rawPath, rawPath);
    // The query is compared decoded, so "day 2" can be written plainly in the row. The path is
    // compared raw, because its escaping is what matters there.
    QCOMPARE(request.query.toString(QUrl::FullyDecoded), query);
}

void VideoMeetingRepositoryTest::unreachableServer()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port. Once the probe is closed nothing listens there, so
    // the connection is refused.
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(), because a server that isn't listening reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    HttpClientOptions options;
    options.baseUrl = QUrl(u"http://127.0.0.1:%1"_s.arg(port));
    // Replaces the fixture's client before _fetch() builds its repository from it. cleanup() still
    // stops the test server that init() started.
    _http = HttpClient::create(options);

    QCOMPARE(describe(_fetch(u"call"_s)), u"none"_s);
    const QStringList got = diagLines();
    // A failed connection gives one line and no second "token-unavailable" line.
    QCOMPARE(got.size(), 1);
    QVERIFY2(got.first().startsWith(u"[call]  token-error  "_s), qPrintable(got.first()));
}

QTEST_GUILESS_MAIN(VideoMeetingRepositoryTest)
#include "tst_video_meeting_repository.moc"
