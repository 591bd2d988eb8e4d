/*
 * Drives LiveRepository against a test server and checks the requests it sends, the value or error
 * it gives back and the diagnostic lines it writes. FakeLiveMeetings answers where a meeting's
 * state must last from one request to the next, and fixed routes answer where one status and body
 * are the point. The coroutines are run to their end by waitTask() or by outcome(), which turns
 * results and errors into text that a table can hold. init() gives each row a newly started server
 * and an empty log, so line positions count from zero. Requests add up within a test, so
 * clearLog() has to come right before those that are counted.
 */
#include "core/device/device_identity.h"
#include "core/diag/diag_log.h"
#include "core/errors/app_exception.h"
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "features/live/live_access_exception.h"
#include "features/live/live_repository.h"
#include "org_server/fake_live_meetings.h"
#include "org_server/test_org_server.h"
#include "session/server_status_paths.h"
#include "support/diag_lines.h"
#include "support/org_client.h"
#include "support/repository_table.h"
#include "task_wait.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace quorvel;
using testing::FakeLiveMeeting;
using testing::FakeLiveMember;
using testing::LiveJoinAnswer;

namespace {

// Ids travel as one percent-encoded path segment.
const QString kMeeting = u"m 1/x"_s;
// A part in braces stands for one path segment, whatever its name; the same address is written
// with {m} in one test and {id} in another.
const QString kLive = u"/api/meetings/{m}/live/document/download"_s;
const QString kPack = u"/api/meetings/{m}/pack/review-pdf"_s;
// The order matters: downloadChain() turns a path's position here into a position in its row of
// letters, two letters for each path.
const QStringList kOlder = {u"/LiveMeeting/Document/DownloadPdf"_s, u"/LiveMeeting/Document/Download"_s,
                            u"/LiveMeeting/DownloadDocument"_s};
const QByteArray kPdf = "%PDF-1.7 presented";

// Live meetings are named by GUIDs, which a re-join reads from the path.
const QString kA = u"3f2a9c1e-5b7d-4e21-9a0c-6d8e1f2b3c4d"_s;
const QString kB = u"7d1e4b2a-9c3f-4a56-8b7e-1f0a2c3d4e5f"_s;
const QString kDevice = u"Board Laptop"_s;
const QString kMe = u"amira@northwind.example"_s;

// How a source answers: a status with the document, a status with nothing, or a server fault.
TestResponse answer(const QString& how)
{
    if (how == u"pdf"_s)
        return TestResponse::bytes(kPdf, "application/pdf");
    if (how == u"empty"_s)
        return TestResponse::empty(200);
    // Other words must be a status in digits, such as "403"; toInt() makes 0 of anything else.
    return TestResponse::bytes("{\"message\":\"no\"}", "application/json", how.toInt());
}

// Both sources of the device name are replaced, so the join body carries "Board Laptop" on any
// machine and can be compared byte for byte.
std::shared_ptr<DeviceIdentity> identity()
{
    return std::make_shared<DeviceIdentity>(nullptr, DeviceNameSources{.computerName = [] { return kDevice; },
                                                                       .hostName = [] { return QString(); }});
}

// The first member is the user the tests act as, and the join tests change members[0] to steer the
// answers, so that member must stay first. The second member never joins by himself and shows how
// an absent person looks. With no day given, the meeting has an empty session day.
FakeLiveMeeting meetingOf(const QString& id, const QString& day = {})
{
    return {
        .id = id,
        .title = u"Audit & Risk Committee"_s,
        .sessionDayId = day,
        .members = {{.email = kMe, .name = u"Amira Haddad"_s, .role = u"Chair"_s, .organizer = true},
                    {.email = u"daniel.okafor@northwind.example"_s, .name = u"Daniel Okafor"_s}},
        .agendaItems = {QJsonObject{{u"id"_s, u"ag-1"_s}, {u"orderNo"_s, 1}, {u"title"_s, u"Minutes"_s}}}};
}

// The requests made, as "METHOD path".
QStringList made(const TestOrgServer& server)
{
    QStringList out;
    // The raw path is kept with its percent-encoding, so a wrongly encoded id shows up in the
    // comparison.
    for (const RecordedRequest& r : server.requests())
        out.append(QString::fromLatin1(r.method) + u' ' + QString::fromUtf8(r.rawPath));
    return out;
}

// An operation's outcome: "ok", the snapshot's state, the refusal, or the table's own wording.
QString outcome(std::function<QCoro::Task<QString>()> operation)
{
    // The operation is started inside the try and not passed in as a running task, so whatever it
    // throws surfaces here. Refusals get their wording below; the other texts the tables expect,
    // such as "error: No quorum.", come from outcomeOf().
    try {
        return testing::outcomeOf(operation());
    } catch (const LiveAccessException& e) {
        return u"refused: "_s + e.reasonCode();
    }
}

// Gives a task without a result the same shape as one that returns text, so that outcome() can
// take both. The task is a by-value parameter and so lives in the coroutine's frame until it has
// finished.
QCoro::Task<QString> done(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return u"ok"_s;
}

QCoro::Task<QString> stateOf(QCoro::Task<LiveSnapshot> task)
{
    const LiveSnapshot s = co_await std::move(task);
    co_return u"state "_s + s.state;
}

} // namespace

// The fixture brings the started server and the client, _server and _http. QObject has to stay the
// first base class, because moc requires it.
class LiveRepositoryTest : public QObject, public testing::OrgServerFixture {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test, whereas init() and cleanup() run around each test and each
    // data row.
    void initTestCase() { registerServerStatusPaths(); }
    // The diagnostic log is one instance for the whole process. Without the clear, diagLinesOf()
    // would also return lines from the rows before, and the positions the tests read would shift.
    void init()
    {
        startOrg();
        DiagLog::instance().clear();
    }
    void cleanup() { stopOrg(); }

    // The sources are tried in a fixed order: the live address twice, the three older addresses
    // twice each, then the review PDF. That makes 2 + 6 + 1 = 9 requests when nothing delivers,
    // and fewer when an early answer ends the chain.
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
        // The second live try differs from the first by allowWithoutJoin=true, so a 403 on the
        // first is not final.
        QTest::newRow("403 then the document")
            << QStringList{u"403"_s, u"pdf"_s} << u"555555"_s << u"500"_s << 2 << u"pdf"_s;
        // The older addresses would have delivered here, yet they are not asked: 2 live tries and
        // the review PDF make 3 requests.
        QTest::newRow("404 twice skips the older paths")
            << QStringList{u"404"_s, u"404"_s} << u"pppppp"_s << u"pdf"_s << 3 << u"pdf"_s;
        // The letters are read in pairs, one pair for each older path. The document is the fifth
        // letter, the first try on the third path, so 2 + 5 = 7 requests. The empty 200 at the
        // third letter does not end the chain.
        QTest::newRow("500 twice tries the older paths")
            << QStringList{u"500"_s, u"500"_s} << u"55e5p5"_s << u"pdf"_s << 7 << u"pdf"_s;
        // The empty answer is the last older try, and the 500 from the review PDF after it does
        // not displace the 200 in the message.
        QTest::newRow("an empty 200 is a miss whose status counts")
            << QStringList{u"500"_s, u"500"_s} << u"55555e"_s << u"500"_s << 9
            << u"Document is not available (200)."_s;
        // Where every answer is a 500, the message names no status at all.
        QTest::newRow("no source answers") << QStringList{u"500"_s, u"500"_s} << u"555555"_s << u"500"_s << 9
                                           << u"Document is not available."_s;
        // The first live try gives 409 and the review PDF 410. The later one is named, and the
        // 500s between them are passed over.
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
        // This test has a server and client of its own; the fixture's server takes no part, so the
        // count covers the download alone.
        TestOrgServer server;
        auto http = testing::orgClient(server);
        // Inside this test the counter hides the helper function of the same name, and the fetched
        // outcome hides the other one.
        int made = 0;
        server.route("GET", kLive, [&](const RecordedRequest& r) {
            ++made;
            // The first live answer belongs to allowWithoutJoin=false and the second to true.
            // value() would give an empty text for a missing entry, so a row should name both.
            return answer(live.value(r.queryValue(u"allowWithoutJoin"_s) == u"true"_s ? 1 : 0));
        });
        for (int path = 0; path < kOlder.size(); ++path) {
            // The position is captured by value because the loop changes it; the rest is captured
            // by reference, so the handler counts into the test's own variable.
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
        LiveRepository repo(http, identity());
        QString got;
        // A ServerRefusal is the expected form of failure, and its text is compared. Anything else
        // that is thrown leaves the function and is not mistaken for a miss.
        try {
            const QByteArray bytes = testing::waitTask(repo.downloadDocument(kMeeting, u"doc 9"_s));
            got = bytes == kPdf ? u"pdf"_s : u"other bytes"_s;
        } catch (const ServerRefusal& e) {
            got = e.text();
        }
        QCOMPARE(got, outcome);
        QCOMPARE(made, requests);
    }

    // The first eight tries fail and the last one delivers, so a single download passes through
    // all the sources and leaves their queries in the log.
    void downloadQueries()
    {
        TestOrgServer server;
        LiveRepository repo(testing::orgClient(server, {.statusRules = false}), identity());
        server.route("GET", kLive, [](const RecordedRequest&) { return answer(u"500"_s); });
        for (const QString& path : kOlder)
            server.route("GET", path, [](const RecordedRequest&) { return answer(u"500"_s); });
        server.route("GET", kPack, [](const RecordedRequest&) { return answer(u"pdf"_s); });
        testing::waitTask(repo.downloadDocument(kMeeting, u"doc 9"_s, u"day 2"_s));
        const RecordedRequest first = server.requests("GET", kLive).value(0);
        // The meeting id contains a slash and still matched the one segment {m} of the route, so
        // it travelled encoded. The path is compared here in its decoded form.
        QCOMPARE(first.path, u"/api/meetings/m 1/x/live/document/download"_s);
        QCOMPARE(first.queryValue(u"documentArchiveId"_s), u"doc 9"_s);
        QCOMPARE(first.queryValue(u"allowWithoutJoin"_s), u"false"_s);
        QCOMPARE(first.queryValue(u"sessionDayId"_s), u"day 2"_s);
        // The second request to the second older path is the one with allowWithoutJoin=true. The
        // older addresses take the meeting from the query and not from the path.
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

    // Each row sets how the two join addresses would answer, and expects the outcome, the
    // diagnostic lines after the opening "attempt" and the number of join requests. The older
    // answer is filled in even where it must not be asked, so that a needless request would change
    // the result.
    void join_data()
    {
        QTest::addColumn<int>("workspace"); // LiveJoinAnswer of the workspace's join
        QTest::addColumn<int>("older");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("joins"); // join requests made
        // The columns hold plain ints, and join() casts them back to the enum.
        const int ok = int(LiveJoinAnswer::accepted);
        const int empty = int(LiveJoinAnswer::acceptedEmpty);
        const int no = int(LiveJoinAnswer::statusFalse);
        const int refused = int(LiveJoinAnswer::refused);
        // The older address would refuse this user. The outcome is still the snapshot's state,
        // which shows that the first acceptance ends the joining.
        QTest::newRow("accepted") << ok << refused << u"NotInvited"_s << u"state InProgress"_s
                                  << QStringList{u"workspace.ok"_s, u"JOINED"_s} << 1;
        // An answer without a body is an acceptance too.
        QTest::newRow("204") << empty << refused << u"NotInvited"_s << u"state InProgress"_s
                             << QStringList{u"workspace.ok"_s, u"JOINED"_s} << 1;
        QTest::newRow("status false falls back")
            << no << ok << QString() << u"state InProgress"_s
            << QStringList{u"workspace.rejected"_s, u"legacy.ok"_s, u"JOINED"_s} << 2;
        // Neither address lets the user in, but neither gives a reason to keep him out, so the
        // snapshot is read all the same and the log ends with NOT-JOINED.
        QTest::newRow("neither accepts nor refuses")
            << no << no << QString() << u"state InProgress"_s
            << QStringList{u"workspace.rejected"_s, u"legacy.rejected"_s, u"NOT-JOINED"_s} << 2;
        // A refusal is final. The older address would have accepted, but it is not asked.
        QTest::newRow("refused at once") << refused << ok << u"RsvpPending"_s << u"refused: RsvpPending"_s
                                         << QStringList{u"workspace.rejected"_s, u"BLOCKED"_s} << 1;
        QTest::newRow("refused on the older address")
            << no << refused << u"NotInvited"_s << u"refused: NotInvited"_s
            << QStringList{u"workspace.rejected"_s, u"legacy.rejected"_s, u"BLOCKED"_s} << 2;
    }

    void join()
    {
        QFETCH(int, workspace);
        QFETCH(int, older);
        QFETCH(QString, refusal);
        QFETCH(QString, outcome);
        QFETCH(QStringList, lines);
        QFETCH(int, joins);
        testing::FakeLiveMeetings live(*_server);
        // The answers have to be set before add(), which is given this local meeting; the fake's
        // own copy is reached through live.meeting() or the reference that add() returns.
        FakeLiveMeeting m = meetingOf(kA, u"day-1"_s);
        m.members[0].joinAnswer = LiveJoinAnswer(workspace);
        m.members[0].olderJoinAnswer = LiveJoinAnswer(older);
        m.members[0].refusalCode = refusal;
        live.add(m);
        LiveRepository repo(_http, identity());
        // The fetched column hides the helper function of the same name, so the call needs the
        // leading colons.
        QCOMPARE(::outcome([&] { return stateOf(repo.join(kA, u"day-1"_s)); }), outcome);

        QStringList events;
        // A line is the event's name, two blanks and the details. The part before the first pair
        // of blanks is the name, so "attempt  meeting=..." gives "attempt".
        for (const QString& line : testing::diagLinesOf(u"join"_s))
            events.append(line.section(u"  "_s, 0, 0));
        QCOMPARE(events, QStringList{u"attempt"_s} + lines);
        QCOMPARE(testing::diagLinesOf(u"join"_s).first(), u"attempt  meeting=%1 session=day-1"_s.arg(kA));
        // The closing line names the address that refused: the workspace when one join was made,
        // the older one when there were two.
        if (outcome.startsWith(u"refused"_s))
            QCOMPARE(testing::diagLinesOf(u"join"_s).last(),
                     u"BLOCKED  %1 (%2)"_s.arg(refusal, joins == 1 ? u"workspace"_s : u"legacy"_s));
        QCOMPARE(_server->requests("POST", u"/api/live-workspace/{m}/join"_s).size(), 1);
        // The workspace's join is asked once in every row, so whatever is left of the count
        // belongs to the older address.
        QCOMPARE(_server->requests("POST", u"/api/meetings/{m}/live/join"_s).size(), joins - 1);
        // The snapshot is read unless the user was refused.
        QCOMPARE(_server->requests("GET", u"/api/live-workspace/{m}/snapshot"_s).size(),
                 outcome.startsWith(u"refused"_s) ? 0 : 1);

        const QJsonObject sent =
            _server->requests("POST", u"/api/live-workspace/{m}/join"_s).value(0).json().toObject();
        // The whole body is compared as bytes, so the order of the keys is part of the expectation
        // as well as their values.
        QCOMPARE(_server->requests("POST", u"/api/live-workspace/{m}/join"_s).value(0).body,
                 u"{\"meetingId\":\"%1\",\"deviceInfo\":\"%2\",\"sessionDayId\":\"day-1\"}"_s.arg(kA, kDevice)
                     .toUtf8());
        // The older join carries the day alone; the meeting is named in its path.
        if (joins == 2)
            QCOMPARE(_server->requests("POST", u"/api/meetings/{m}/live/join"_s).value(0).body,
                     R"({"sessionDayId":"day-1"})"_ba);
        QCOMPARE(sent.size(), 3);
    }

    // Without a day the key is left out of the body and not sent empty. The workspace is made to
    // reject, so that one run shows both join bodies: the older one is "{}" and not an empty body.
    // The snapshot's query leaves the day out in the same way.
    void joinWithoutDay()
    {
        testing::FakeLiveMeetings live(*_server);
        FakeLiveMeeting m = meetingOf(kA);
        m.members[0].joinAnswer = LiveJoinAnswer::statusFalse;
        live.add(m);
        LiveRepository repo(_http, identity());
        testing::waitTask(repo.join(kA));
        QCOMPARE(_server->requests("POST", u"/api/live-workspace/{m}/join"_s).value(0).body,
                 u"{\"meetingId\":\"%1\",\"deviceInfo\":\"%2\"}"_s.arg(kA, kDevice).toUtf8());
        QCOMPARE(_server->requests("POST", u"/api/meetings/{m}/live/join"_s).value(0).body, "{}"_ba);
        // join() reads the snapshot after joining, so the last GET is that reading.
        const RecordedRequest snapshot = _server->lastRequest("GET");
        QCOMPARE(snapshot.queryValue(u"allowWithoutJoin"_s), u"false"_s);
        QVERIFY(!snapshot.query.hasQueryItem(u"sessionDayId"_s));
    }

    void joinFailuresNeverStopTheJoin()
    {
        // A server fault on the workspace's join is written down; the older address is asked.
        testing::FakeLiveMeetings live(*_server);
        live.add(meetingOf(kA));
        _server->setFault("POST", u"/api/live-workspace/{m}/join"_s, RouteFault::withStatus(500));
        LiveRepository repo(_http, identity());
        QCOMPARE(outcome([&] { return stateOf(repo.join(kA)); }), u"state InProgress"_s);
        // Position 0 holds the attempt, so position 1 is the line about the workspace's fault. The
        // next check makes sure that the exception's type name is not part of it.
        QVERIFY2(testing::diagLinesOf(u"join"_s).value(1).startsWith(u"workspace.error  "_s),
                 qPrintable(testing::diagLinesOf(u"join"_s).value(1)));
        QVERIFY(!testing::diagLinesOf(u"join"_s).value(1).contains(u"Exception: "_s));
        QCOMPARE(testing::diagLinesOf(u"join"_s).value(2),
                 u"legacy.ok  status=200 {\"joined\":true,\"participantSessionId\":\"%1\"}"_s.arg(
                     live.meeting(kA)->sessionOf(kMe)));
        // The fault is still set. reaffirmJoin() reports it as false instead of throwing, even
        // though the older address has just accepted this user.
        QVERIFY(!testing::waitTask(repo.reaffirmJoin(kA)));
    }

    // The outcome is the state, the day, the active agenda item and "p" for the controller or "-",
    // with blanks between them. An empty day and item therefore leave three blanks, as in "Live
    // -". The request count tells whether the older address was needed.
    void snapshots_data()
    {
        QTest::addColumn<QByteArray>("workspace"); // "fake", "data" (the fake's in an envelope), or a body
        QTest::addColumn<int>("workspaceStatus");
        QTest::addColumn<QByteArray>("older");
        QTest::addColumn<int>("olderStatus");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("requests");
        QTest::newRow("nested") << "fake"_ba << 200 << "fake"_ba << 200 << u"InProgress day-7 ag-1 p"_s << 1;
        QTest::newRow("in a data envelope")
            << "data"_ba << 200 << "fake"_ba << 200 << u"InProgress day-7 ag-1 p"_s << 1;
        // A list is a 200 but no snapshot, so the older address is asked. Its flat answer has to
        // give the same four readings as the nested one.
        QTest::newRow("a list falls back to the flat answer")
            << "[]"_ba << 200 << "fake"_ba << 200 << u"InProgress day-7 ag-1 p"_s << 2;
        // The envelope is opened only when data is an object. Otherwise the body around it is the
        // snapshot, so the state is found and nothing else is asked.
        QTest::newRow("data that is no object is the whole answer")
            << R"({"data":[1],"state":"Live"})"_ba << 200 << "fake"_ba << 200 << u"Live   -"_s << 1;
        // The body would do, but the status is not 200, so the older address decides and the state
        // is "Paused".
        QTest::newRow("201 is no snapshot")
            << R"({"state":"Live"})"_ba << 201 << R"({"state":"Paused"})"_ba << 200 << u"Paused   -"_s << 2;
        QTest::newRow("a fault falls back")
            << ""_ba << 500 << "fake"_ba << 200 << u"InProgress day-7 ag-1 p"_s << 2;
        // A 404 from the older address means that there is nothing to show and gets a message of
        // its own. The 503 in the next row is a fault and comes out as the client's error.
        QTest::newRow("both empty") << "[]"_ba << 200 << ""_ba << 404
                                    << u"error: Live snapshot unavailable."_s << 2;
        QTest::newRow("the older address's fault fails")
            << "[]"_ba << 200 << ""_ba << 503 << u"client error: badResponse"_s << 2;
        // The refusal is recognised in the body of a 403 as well. The workspace's 500 before it
        // did not end the search.
        QTest::newRow("refused on the older address")
            << ""_ba << 500 << R"({"allowed":false,"reasonCode":"MeetingDeleted"})"_ba << 403
            << u"refused: MeetingDeleted"_s << 2;
        // The body is a refusal although the status is 200. It stops the reading at once, or the
        // older address would show the meeting to someone who was refused.
        QTest::newRow("a refusal is not passed over")
            << R"({"allowed":false,"reasonCode":"NotPublished"})"_ba << 200 << "fake"_ba << 200
            << u"refused: NotPublished"_s << 1;
    }

    void snapshots()
    {
        QFETCH(QByteArray, workspace);
        QFETCH(int, workspaceStatus);
        QFETCH(QByteArray, older);
        QFETCH(int, olderStatus);
        QFETCH(QString, outcome);
        QFETCH(int, requests);
        testing::FakeLiveMeetings live(*_server);
        // add() returns a reference to the stored meeting, so the settings below still reach the
        // fake.
        FakeLiveMeeting& m = live.add(meetingOf(kA, u"day-7"_s));
        // The user is marked as joined directly, because a real join would add requests to the
        // count.
        m.joined.insert(kMe);
        m.currentAgendaItemId = u"ag-1"_s;
        m.controllerEmail = kMe;
        m.dataEnvelope = workspace == "data";
        // A route set after the fake's replaces its answer for that address. The words "fake" and
        // "data" leave the fake in charge.
        if (workspace != "fake" && workspace != "data")
            _server->route("GET", u"/api/live-workspace/{id}/snapshot"_s, [=](const RecordedRequest&) {
                // An empty text in the table has to become a null QByteArray, which is what stands
                // for no body.
                return testing::tableAnswer(workspaceStatus, workspace.isEmpty() ? QByteArray() : workspace);
            });
        if (older != "fake")
            _server->route("GET", u"/api/meetings/{id}/live/snapshot"_s, [=](const RecordedRequest&) {
                return testing::tableAnswer(olderStatus, older.isEmpty() ? QByteArray() : older);
            });
        LiveRepository repo(_http, identity());
        // The outer lambda only starts the coroutine and hands it the repository as a parameter. A
        // coroutine lambda with captures reads them from its closure, which could be gone by the
        // time it resumes; parameters are kept in the coroutine's frame.
        const QString got = ::outcome([&]() -> QCoro::Task<QString> {
            return [](LiveRepository& repo) -> QCoro::Task<QString> {
                const LiveSnapshot s = co_await repo.snapshot(kA, u"day-7"_s);
                co_return u"%1 %2 %3 %4"_s.arg(s.state, s.sessionDayId, s.activeAgendaItemId,
                                               s.iAmController() ? u"p"_s : u"-"_s);
            }(repo);
        });
        QCOMPARE(got, outcome);
        QCOMPARE(_server->requests().size(), requests);
        // Both addresses get the same query, so the loop needs no distinction between the first
        // reading and the fallback.
        for (const RecordedRequest& r : _server->requests()) {
            QCOMPARE(r.queryValue(u"allowWithoutJoin"_s), u"false"_s);
            QCOMPARE(r.queryValue(u"sessionDayId"_s), u"day-7"_s);
        }
    }

    // A write can fail with a status of 400 or more, or inside a 200 whose body says so. The rows
    // pin what counts as failure, which text is reported, and the one diagnostic line that goes
    // with it: op.ok, op.fail with "200-fail", or op.fail with the status.
    void writeFrame_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body"); // null: no body
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("line"); // the "live" line, empty when none
        QTest::newRow("200") << 200 << R"({"ok":1})"_ba << u"ok"_s << u"op.ok  state"_s;
        QTest::newRow("204") << 204 << QByteArray() << u"ok"_s << u"op.ok  state"_s;
        // A list is not searched for a failure, so even [false] is a success.
        QTest::newRow("a list") << 200 << R"([false])"_ba << u"ok"_s << u"op.ok  state"_s;
        // Inside a 200, errorMessage comes before message. With an error status it is the other
        // way round, as the 409 row below shows.
        QTest::newRow("success false with errorMessage")
            << 200 << R"({"success":false,"message":"m","errorMessage":"No quorum."})"_ba
            << u"error: No quorum."_s << u"op.fail  state 200-fail msg=No quorum."_s;
        // A null errorMessage gives way to ErrorMessage, the spelling with a capital letter.
        QTest::newRow("status false, ErrorMessage after a null")
            << 200 << R"({"status":false,"errorMessage":null,"ErrorMessage":"Locked."})"_ba
            << u"error: Locked."_s << u"op.fail  state 200-fail msg=Locked."_s;
        QTest::newRow("status false, nothing said")
            << 200 << R"({"status":false})"_ba << u"error: Request failed."_s
            << u"op.fail  state 200-fail msg=Request failed."_s;
        // An errorCode other than 200 is a failure even without a success or status flag.
        QTest::newRow("errorCode 404 as a number")
            << 200 << R"({"errorCode":404,"message":"Gone."})"_ba << u"error: Gone."_s
            << u"op.fail  state 200-fail msg=Gone."_s;
        // The code also counts as numeric text, and a null errorCode gives way to ErrorCode. Text
        // that is no number, such as "E-500" below, is ignored and the write succeeds.
        QTest::newRow("errorCode 404 as text")
            << 200 << R"({"errorCode":null,"ErrorCode":"404","message":"Gone."})"_ba << u"error: Gone."_s
            << u"op.fail  state 200-fail msg=Gone."_s;
        QTest::newRow("errorCode 200")
            << 200 << R"({"errorCode":200,"message":"Fine."})"_ba << u"ok"_s << u"op.ok  state"_s;
        QTest::newRow("errorCode of no number")
            << 200 << R"({"errorCode":"E-500"})"_ba << u"ok"_s << u"op.ok  state"_s;
        // As with other flags, the text "false" is not the boolean false, so this is no failure.
        QTest::newRow("success false as text")
            << 200 << R"({"success":"false"})"_ba << u"ok"_s << u"op.ok  state"_s;
        // With nothing to quote, the message falls back to the status. A null message, as in the
        // 404 row, is treated the same way.
        QTest::newRow("400 without body") << 400 << QByteArray() << u"error: Request failed (400)."_s
                                          << u"op.fail  state status=400 msg=Request failed (400)."_s;
        QTest::newRow("409 with a message")
            << 409 << R"({"message":"Already live.","errorMessage":"x"})"_ba << u"error: Already live."_s
            << u"op.fail  state status=409 msg=Already live."_s;
        QTest::newRow("404 with a null message")
            << 404 << R"({"message":null})"_ba << u"error: Request failed (404)."_s
            << u"op.fail  state status=404 msg=Request failed (404)."_s;
        // On this address a 403 is reported with the server's own words. On the older addresses it
        // becomes an access denial, see noSelfHealWithoutAMeetingInThePath().
        QTest::newRow("403 on the workspace is the write's")
            << 403 << R"({"message":"Hosts only."})"_ba << u"error: Hosts only."_s
            << u"op.fail  state status=403 msg=Hosts only."_s;
        // A server fault keeps the client's own error, and the write adds no line for it, hence
        // the empty last column.
        QTest::newRow("503 passes untouched")
            << 503 << R"({"message":"down"})"_ba << u"client error: badResponse"_s << QString();
    }

    // startSession() stands for the writes in general: the table varies the server's answer while
    // the request stays the same.
    void writeFrame()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        QFETCH(QString, line);
        _server->route("POST", u"/api/live-workspace/{id}/state"_s,
                       [=](const RecordedRequest&) { return testing::tableAnswer(status, body); });
        LiveRepository repo(_http, identity());
        QCOMPARE(::outcome([&] { return done(repo.startSession(kA, u"day-1"_s)); }), outcome);
        // The list is compared as a whole, so a second line about the same write would fail the
        // row as well.
        QCOMPARE(testing::diagLinesOf(u"live"_s), line.isEmpty() ? QStringList() : QStringList{line});
        // Nothing here re-joins.
        QCOMPARE(_server->requests().size(), 1);
        // The note is a fixed text that startSession() adds by itself; the caller gives only the
        // meeting and the day.
        QCOMPARE(_server->requests().value(0).body,
                 R"({"action":"start","note":"Started from mobile.","sessionDayId":"day-1"})"_ba);
    }

    // A write that is turned away because the user is not joined makes the repository join again
    // and repeat the write. The caller sees one success. The day for the new join is the one
    // remembered from the first join.
    void selfHeal()
    {
        testing::FakeLiveMeetings live(*_server);
        live.add(meetingOf(kA, u"day-A"_s));
        LiveRepository repo(_http, identity());
        testing::waitTask(repo.join(kA, u"day-A"_s));
        // The server forgets the user while the repository still holds its day, which is the
        // situation the repair exists for.
        live.forgetJoins(kA);
        // The first join left requests and lines behind. Both logs are emptied so that the
        // positions below start with the write.
        _server->clearLog();
        DiagLog::instance().clear();

        QCOMPARE(outcome([&] { return done(repo.setAgendaState(kA, u"ag-1"_s)); }), u"ok"_s);
        // The order is the point: the write, the join, the same write again. The two bodies are
        // compared further down.
        QCOMPARE(made(*_server), (QStringList{u"POST /api/live-workspace/%1/agenda-state"_s.arg(kA),
                                              u"POST /api/live-workspace/%1/join"_s.arg(kA),
                                              u"POST /api/live-workspace/%1/agenda-state"_s.arg(kA)}));
        QCOMPARE(testing::diagLinesOf(u"join"_s).value(0),
                 u"self-heal  op=agenda-state status=400 → re-join session=day-A"_s);
        QCOMPARE(testing::diagLinesOf(u"join"_s).value(1), u"reaffirm  meeting=%1 session=day-A"_s.arg(kA));
        QVERIFY(testing::diagLinesOf(u"join"_s).value(2).startsWith(u"reaffirm.ok  status=200 "_s));
        // The first, failed try leaves no line of its own under "live"; it is told by the
        // self-heal line under "join".
        QCOMPARE(testing::diagLinesOf(u"live"_s), QStringList{u"op.ok  agenda-state"_s});
        // setAgendaState() was given no day, so this one can only come from the earlier join.
        QCOMPARE(_server->requests().value(1).json()[u"sessionDayId"_s].toString(), u"day-A"_s);
        QCOMPARE(_server->requests().value(0).body, _server->requests().value(2).body);
        // The caller named no state either. "UnderDiscussion" is the default, and it reached the
        // fake with the repeated write.
        QCOMPARE(live.meeting(kA)->agendaStates.value(u"ag-1"_s), u"UnderDiscussion"_s);
    }

    void selfHealRepeatsOnce()
    {
        // The server keeps saying so, in its own letter case: one re-join, one repetition, then failure.
        testing::FakeLiveMeetings live(*_server);
        live.add(meetingOf(kA));
        // This route turns away each submission, joined or not, so the repair cannot succeed and
        // its limit becomes visible.
        _server->route("POST", u"/api/live-workspace/{id}/votes/submit"_s, [](const RecordedRequest&) {
            return testing::tableAnswer(400, R"({"message":"You must JOIN MEETING FIRST."})");
        });
        LiveRepository repo(_http, identity());
        QCOMPARE(outcome([&] { return done(repo.submitLiveVote(kA, u"lv-1"_s, u"Approve"_s)); }),
                 u"error: You must JOIN MEETING FIRST."_s);
        // Two submissions and one join: the failure of the repetition does not start another
        // round.
        QCOMPARE(_server->requests("POST", u"/api/live-workspace/{id}/votes/submit"_s).size(), 2);
        QCOMPARE(_server->requests("POST", u"/api/live-workspace/{id}/join"_s).size(), 1);
        // Just the final failure is written, once, after the repetition.
        QCOMPARE(testing::diagLinesOf(u"live"_s),
                 QStringList{u"op.fail  submit status=400 msg=You must JOIN MEETING FIRST."_s});
        // Without an active day the re-join says so.
        QCOMPARE(testing::diagLinesOf(u"join"_s).value(0),
                 u"self-heal  op=submit status=400 → re-join session="_s);
    }

    // The repair reads the meeting from the request's path. The older addresses have none there,
    // and an id that is no GUID is not recognised, so in both cases the write fails after a single
    // request.
    void noSelfHealWithoutAMeetingInThePath_data()
    {
        QTest::addColumn<QString>("meeting");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("older family") << kA << 400 << u"error: Please join meeting first"_s;
        QTest::newRow("older family, 403") << kA << 403 << u"access denied"_s;
        QTest::newRow("an id that is no GUID")
            << u"aud-2026-q4"_s << 400 << u"error: Please join meeting first"_s;
    }

    void noSelfHealWithoutAMeetingInThePath()
    {
        QFETCH(QString, meeting);
        QFETCH(int, status);
        QFETCH(QString, outcome);
        testing::FakeLiveMeetings live(*_server);
        live.add(meetingOf(meeting));
        // The fake turns an unjoined user away with 400, so the row with 403 needs an answer of
        // its own with the same message.
        if (status == 403)
            _server->route("POST", u"/LiveMeeting/Presenter/Request"_s, [](const RecordedRequest&) {
                return testing::tableAnswer(403, R"({"message":"Please join meeting first"})");
            });
        LiveRepository repo(_http, identity());
        const auto write = [&] {
            // The rows with a GUID use an address that carries the meeting in its body. The other
            // row uses a workspace address, where the id is in the path but is no GUID.
            return meeting == kA ? done(repo.requestPresenter(meeting, u"day-1"_s, u"p-1"_s))
                                 : done(repo.followPresenter(meeting));
        };
        QCOMPARE(::outcome(write), outcome);
        QCOMPARE(_server->requests().size(), 1);
        if (status == 403) {
            // An access denial is the client's: no line, no re-join.
            QVERIFY(testing::diagLinesOf(u"live"_s).isEmpty());
            QVERIFY(testing::diagLinesOf(u"join"_s).isEmpty());
        } else {
            // The attempt at a repair is still written down, although no join follows it; the
            // request count above is what shows that none was sent.
            QCOMPARE(testing::diagLinesOf(u"join"_s).value(0).section(u"  "_s, 0, 0), u"self-heal"_s);
            QCOMPARE(testing::diagLinesOf(u"live"_s).size(), 1);
        }
    }

    // Checks the helpers that shape the diagnostic lines and find the meeting for a re-join. They
    // are called without a repository, so they can be tested on plain text.
    void helpers()
    {
        const QString long300(300, u'x');
        // A long text is cut to 220 characters and gets an ellipsis, 221 in all. The next check is
        // the boundary: exactly 220 characters stay as they are.
        QCOMPARE(LiveRepository::_short(long300), QString(220, u'x') + u'…');
        QCOMPARE(LiveRepository::_short(QString(220, u'y')), QString(220, u'y'));
        // JSON is written compactly, without blanks or line breaks, so that an answer fits into
        // one line. A null value becomes empty text.
        QCOMPARE(LiveRepository::_short(QJsonObject{{u"a"_s, 1}}), u"{\"a\":1}"_s);
        QCOMPARE(LiveRepository::_short(QJsonArray{1, u"b"_s}), u"[1,\"b\"]"_s);
        QCOMPARE(LiveRepository::_short(QJsonValue()), QString());
        // The operation's name is the last segment of the path. The query is cut off first, or the
        // slash in "x=/y" would give "y", and a slash at the end is ignored.
        QCOMPARE(LiveRepository::_op(u"/api/live-workspace/m/votes/v/close"_s), u"close"_s);
        QCOMPARE(LiveRepository::_op(u"/api/live-workspace/m/state?x=/y"_s), u"state"_s);
        QCOMPARE(LiveRepository::_op(u"/LiveMeeting/RaiseHand/"_s), u"RaiseHand"_s);
        // The id is found behind either prefix as long as it is a GUID. Without one the result is
        // empty, which is what keeps a re-join from starting.
        QCOMPARE(LiveRepository::_meetingIdFromPath(u"/api/live-workspace/%1/chat"_s.arg(kA)), kA);
        QCOMPARE(
            LiveRepository::_meetingIdFromPath(u"/MeetingManagement/api/meetings/%1/attachments/x"_s.arg(kB)),
            kB);
        QCOMPARE(LiveRepository::_meetingIdFromPath(u"/api/live-workspace/aud-2026-q4/chat"_s), QString());
        QCOMPARE(LiveRepository::_meetingIdFromPath(u"/LiveMeeting/RaiseHand"_s), QString());
    }

    void longAnswersAreCutInTheLog()
    {
        const QByteArray message(300, 'm');
        _server->route("POST", u"/api/live-workspace/{id}/join"_s, [=](const RecordedRequest&) {
            // The body is a JSON string of 300 letters. It is logged without its quotes, so 220
            // letters and the ellipsis follow the status.
            return testing::tableAnswer(409, "\"" + message + "\"");
        });
        LiveRepository repo(_http, identity());
        // A 409 is an answer and not a fault: the result is false and the line says "rejected",
        // where a success says "reaffirm.ok".
        QVERIFY(!testing::waitTask(repo.reaffirmJoin(kA)));
        QCOMPARE(testing::diagLinesOf(u"join"_s).value(1),
                 u"reaffirm.rejected  status=409 "_s + QString(220, u'm') + u'…');
    }

    // The remembered day belongs to a meeting, not to the repository. Two meetings are joined and
    // the day of the second is set last, so a single shared day would send B's with A's requests.
    void sessionDaysStayWithTheirMeeting()
    {
        testing::FakeLiveMeetings live(*_server);
        live.add(meetingOf(kA, u"day-A"_s));
        live.add(meetingOf(kB, u"day-B"_s));
        LiveRepository repo(_http, identity());
        testing::waitTask(repo.join(kA, u"day-A"_s));
        testing::waitTask(repo.join(kB, u"day-B"_s));
        // An empty day keeps the one before.
        repo.setActiveSession(kA, QString());
        QCOMPARE(repo.activeSession(kA), u"day-A"_s);
        repo.setActiveSession(kB, u"day-B2"_s);
        live.meeting(kA)->controllerEmail = kMe;
        // A is forgotten and B is not, so the page report for A has to pass through the re-join
        // and both uses of the day can be seen.
        live.forgetJoins(kA);
        _server->clearLog();

        // Meeting A's re-join and page report carry A's day, not the one set last.
        testing::waitTask(repo.syncPage(kA, 3, u"doc-1"_s));
        const QList<RecordedRequest> sent = _server->requests();
        // The three requests are the page report, the join and the report repeated. The second and
        // the third are the ones that have to name A's day.
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[1].json()[u"sessionDayId"_s].toString(), u"day-A"_s);
        QCOMPARE(sent[2].json()[u"sessionDayId"_s].toString(), u"day-A"_s);
        QCOMPARE(live.meeting(kA)->page, 3);
        // A day given by the caller wins.
        testing::waitTask(repo.syncPage(kA, 4, u"doc-1"_s, u"day-X"_s));
        // The day given as an argument goes into the report as it is, without a look at the
        // remembered one.
        QCOMPARE(_server->lastRequest().json()[u"sessionDayId"_s].toString(), u"day-X"_s);
    }

    // One row for each operation or variant, with the method, path, query and body exactly as
    // sent. The bodies are compared as bytes, so a new key or another order of keys in the
    // repository means changing the row. A null body means that none is sent, which is different
    // from "{}".
    void operations_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("request"); // method and path as sent
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("body"); // null: none
        const QString w = u"/api/live-workspace/"_s + kA;
        const QString mm = u"/MeetingManagement/api/meetings/"_s + kA;
        // The empty day is left out of the body, while the note is always written, even when it is
        // empty as in the next row.
        QTest::newRow("changeState") << u"changeState"_s << u"POST "_s + w + u"/state"_s << QString()
                                     << R"({"action":"pause","note":"Coffee"})"_ba;
        QTest::newRow("endSession") << u"endSession"_s << u"POST "_s + w + u"/state"_s << QString()
                                    << R"({"action":"end","note":"","sessionDayId":"day-1"})"_ba;
        // Everything goes into the query here, and the request has no body.
        QTest::newRow("bootstrap") << u"bootstrap"_s << u"POST "_s + w + u"/bootstrap"_s
                                   << u"sessionDayId=day-1&forceAgendaPackRefresh=true"_s << QByteArray();
        QTest::newRow("presentDocument")
            << u"presentDocument"_s << u"POST "_s + w + u"/present-document"_s << QString()
            << R"({"documentArchiveId":"doc-1","isForcedSync":true,"currentPageNo":1,"selectedTab":"agenda"})"_ba;
        // The day stands between the document and the sync flag. Without a day the row above has
        // no such key.
        QTest::newRow("presentDocument on a day")
            << u"presentDocumentOnDay"_s << u"POST "_s + w + u"/present-document"_s << QString()
            << R"({"documentArchiveId":"doc-1","sessionDayId":"day-1","isForcedSync":true,"currentPageNo":1,"selectedTab":"agenda"})"_ba;
        QTest::newRow("assignPresenter") << u"assignPresenter"_s << u"POST "_s + w + u"/assign-presenter"_s
                                         << QString() << R"({"participantSessionId":"ps-2"})"_ba;
        QTest::newRow("stopPresenting")
            << u"stopPresenting"_s << u"POST "_s + w + u"/stop-presented-document"_s << QString()
            << QByteArray();
        // This write sends an empty object, whereas stopPresenting above sends nothing.
        QTest::newRow("followPresenter")
            << u"followPresenter"_s << u"POST "_s + w + u"/follow-presenter"_s << QString() << "{}"_ba;
        QTest::newRow("requestPresenter")
            << u"requestPresenter"_s << u"POST /LiveMeeting/Presenter/Request"_s << QString()
            << (u"{\"meetingId\":\"%1\",\"sessionDayId\":\"day-1\",\"requesterSessionId\":\"ps-1\"}"_s.arg(
                    kA))
                   .toUtf8();
        // Here an empty day is sent as an empty text and not left out, unlike in the workspace's
        // writes.
        QTest::newRow("cancelPresenterRequest")
            << u"cancelPresenterRequest"_s << u"POST /LiveMeeting/Presenter/CancelRequest"_s << QString()
            << (u"{\"meetingId\":\"%1\",\"sessionDayId\":\"\",\"requesterSessionId\":\"ps-1\"}"_s.arg(kA))
                   .toUtf8();
        QTest::newRow("declinePresenterRequest")
            << u"declinePresenterRequest"_s << u"POST /LiveMeeting/Presenter/Decline"_s << QString()
            << (u"{\"meetingId\":\"%1\",\"requesterSessionId\":\"ps-2\"}"_s.arg(kA)).toUtf8();
        QTest::newRow("lockScreens")
            << u"lockScreens"_s << u"POST /LiveMeeting/Presenter/LockScreens"_s << QString()
            << (u"{\"meetingId\":\"%1\",\"sessionDayId\":\"day-1\",\"locked\":true}"_s.arg(kA)).toUtf8();
        QTest::newRow("syncPage")
            << u"syncPage"_s << u"POST "_s + w + u"/sync-page"_s << QString()
            << R"({"presentedDocumentId":"doc-1","pageNo":5,"zoomLevel":1,"syncMode":"FollowPresenter","selectedTab":"agenda","sessionDayId":"day-1"})"_ba;
        QTest::newRow("setAgendaState")
            << u"setAgendaState"_s << u"POST "_s + w + u"/agenda-state"_s << QString()
            << R"({"agendaItemId":"ag-1","agendaState":"Closed","isCurrent":false,"isVotingTriggered":false})"_ba;
        // The timer's action is part of the path. A duration of 0 is sent and not treated as
        // missing.
        QTest::newRow("agendaTimer")
            << u"agendaTimer"_s << u"POST /LiveMeeting/AgendaTimer/Pause"_s << QString()
            << (u"{\"meetingId\":\"%1\",\"sessionDayId\":\"day-1\",\"agendaItemId\":\"ag-1\",\"durationSeconds\":0}"_s
                    .arg(kA))
                   .toUtf8();
        QTest::newRow("createAgendaWhiteboard")
            << u"createAgendaWhiteboard"_s << u"POST "_s + mm + u"/attachments/whiteboard"_s << QString()
            << R"({"agendaItemIndex":0,"title":"Whiteboard"})"_ba;
        QTest::newRow("attachLibraryFileToAgenda")
            << u"attachLibraryFileToAgenda"_s << u"POST "_s + mm + u"/attachments/from-library"_s << QString()
            << R"({"libraryFileId":"lib-9","agendaItemIndex":2})"_ba;
        // Raising and lowering are one address with another flag, all in the query. operations()
        // reaches both rows through raiseHand().
        QTest::newRow("raiseHand") << u"raiseHand"_s << u"POST /LiveMeeting/RaiseHand"_s
                                   << u"meetingId=%1&participantSessionId=ps-1&isRaised=true"_s.arg(kA)
                                   << QByteArray();
        QTest::newRow("lowerHand") << u"lowerHand"_s << u"POST /LiveMeeting/RaiseHand"_s
                                   << u"meetingId=%1&participantSessionId=ps-1&isRaised=false"_s.arg(kA)
                                   << QByteArray();
        QTest::newRow("captureDecision")
            << u"captureDecision"_s << u"POST "_s + w + u"/decisions"_s << QString()
            << R"({"decisionTitle":"Adopt the budget","decisionText":"","decisionStatus":"Draft"})"_ba;
        // The subject is passed with blanks around it, "  Budget ", and sent trimmed.
        QTest::newRow("launchLiveVote")
            << u"launchLiveVote"_s << u"POST "_s + w + u"/votes/launch"_s << QString()
            << (u"{\"meetingId\":\"%1\",\"voteType\":\"YesNo\",\"voteMode\":\"SuperMajority\",\"thresholdValue\":0.67,\"isAnonymous\":true,\"subject\":\"Budget\"}"_s
                    .arg(kA))
                   .toUtf8();
        // A subject of blanks alone trims to nothing, and then the key is left out. The
        // justification of a submitted vote follows the same rule.
        QTest::newRow("launchLiveVote, blank subject")
            << u"launchBlank"_s << u"POST "_s + w + u"/votes/launch"_s << QString()
            << (u"{\"meetingId\":\"%1\",\"voteType\":\"ApproveRejectAbstain\",\"voteMode\":\"Majority\",\"thresholdValue\":0.5,\"isAnonymous\":false}"_s
                    .arg(kA))
                   .toUtf8();
        QTest::newRow("submitLiveVote")
            << u"submitLiveVote"_s << u"POST "_s + w + u"/votes/submit"_s << QString()
            << (u"{\"meetingId\":\"%1\",\"liveVoteSessionId\":\"lv-1\",\"voteValue\":\"Reject\",\"justification\":\"Too costly\"}"_s
                    .arg(kA))
                   .toUtf8();
        QTest::newRow("submitLiveVote, blank justification")
            << u"submitBlank"_s << u"POST "_s + w + u"/votes/submit"_s << QString()
            << (u"{\"meetingId\":\"%1\",\"liveVoteSessionId\":\"lv-1\",\"voteValue\":\"Abstain\"}"_s.arg(kA))
                   .toUtf8();
        // The vote's id is "lv 1", and the blank travels as %20 in its one path segment.
        QTest::newRow("closeLiveVote")
            << u"closeLiveVote"_s << u"POST "_s + w + u"/votes/lv%201/close"_s << QString() << QByteArray();
        // A chat text is sent as it was typed; the blanks around "hello" stay, unlike those of a
        // subject or a justification.
        QTest::newRow("postChat")
            << u"postChat"_s << u"POST "_s + w + u"/chat"_s << QString()
            << R"({"messageText":" hello ","channelType":"meeting","messageKind":"text"})"_ba;
        // The kind follows from what is given: a clip alone is "voice", a clip with text is
        // "mixed", and text alone is "text".
        QTest::newRow("postChat, voice")
            << u"postVoice"_s << u"POST "_s + w + u"/chat"_s << QString()
            << R"({"messageText":"","channelType":"meeting","messageKind":"voice","voiceUrl":"/v/a.m4a","voiceDurationSeconds":7,"voiceMimeType":"audio/mp4"})"_ba;
        // With a clip the duration is sent even when it is 0, while an empty type is left out.
        QTest::newRow("postChat, mixed")
            << u"postMixed"_s << u"POST "_s + w + u"/chat"_s << QString()
            << R"({"messageText":"see","channelType":"meeting","messageKind":"mixed","voiceUrl":"/v/a.m4a","voiceDurationSeconds":0})"_ba;
        // The caller passes a duration of 3 here too. Without a clip's address the duration is
        // dropped, but the type is still sent.
        QTest::newRow("postChat, a type without a clip")
            << u"postTypeOnly"_s << u"POST "_s + w + u"/chat"_s << QString()
            << R"({"messageText":"hi","channelType":"meeting","messageKind":"text","voiceMimeType":"audio/mp4"})"_ba;
    }

    void operations()
    {
        QFETCH(QString, op);
        QFETCH(QString, request);
        QFETCH(QString, query);
        QFETCH(QByteArray, body);
        _server->route("*", u"/{a}"_s, [](const RecordedRequest&) { return TestResponse::empty(204); });
        // A braced part stands for a single segment, so each length of path needs its own pattern.
        // The longest paths in the table have six segments, such as those of the attachments.
        for (const QString& pattern :
             {u"/{a}/{b}"_s, u"/{a}/{b}/{c}"_s, u"/{a}/{b}/{c}/{d}"_s, u"/{a}/{b}/{c}/{d}/{e}"_s,
              u"/{a}/{b}/{c}/{d}/{e}/{f}"_s, u"/{a}/{b}/{c}/{d}/{e}/{f}/{g}"_s})
            _server->route("*", pattern, [](const RecordedRequest&) { return TestResponse::empty(204); });
        LiveRepository repo(_http, identity());
        // The table holds functions and not tasks, so building it sends nothing and only the row's
        // own operation is started.
        const QHash<QString, std::function<QCoro::Task<>()>> ops{
            {u"changeState"_s, [&] { return repo.changeState(kA, u"pause"_s, {}, u"Coffee"_s); }},
            {u"endSession"_s, [&] { return repo.endSession(kA, u"day-1"_s); }},
            {u"bootstrap"_s, [&] { return repo.bootstrap(kA, u"day-1"_s); }},
            {u"presentDocument"_s, [&] { return repo.presentDocument(kA, u"doc-1"_s); }},
            {u"presentDocumentOnDay"_s, [&] { return repo.presentDocument(kA, u"doc-1"_s, u"day-1"_s); }},
            {u"assignPresenter"_s, [&] { return repo.assignPresenter(kA, u"ps-2"_s); }},
            {u"stopPresenting"_s, [&] { return repo.stopPresenting(kA); }},
            {u"followPresenter"_s, [&] { return repo.followPresenter(kA); }},
            {u"requestPresenter"_s, [&] { return repo.requestPresenter(kA, u"day-1"_s, u"ps-1"_s); }},
            {u"cancelPresenterRequest"_s, [&] { return repo.cancelPresenterRequest(kA, {}, u"ps-1"_s); }},
            {u"declinePresenterRequest"_s, [&] { return repo.declinePresenterRequest(kA, u"ps-2"_s); }},
            {u"lockScreens"_s, [&] { return repo.lockScreens(kA, true, u"day-1"_s); }},
            {u"syncPage"_s, [&] { return repo.syncPage(kA, 5, u"doc-1"_s, u"day-1"_s); }},
            {u"setAgendaState"_s, [&] { return repo.setAgendaState(kA, u"ag-1"_s, u"Closed"_s, false); }},
            {u"agendaTimer"_s, [&] { return repo.agendaTimer(kA, u"Pause"_s, u"ag-1"_s, 0, u"day-1"_s); }},
            {u"createAgendaWhiteboard"_s,
             [&] { return repo.createAgendaWhiteboard(kA, 0, u"Whiteboard"_s); }},
            {u"attachLibraryFileToAgenda"_s,
             [&] { return repo.attachLibraryFileToAgenda(kA, u"lib-9"_s, 2); }},
            {u"raiseHand"_s, [&] { return repo.raiseHand(kA, u"ps-1"_s, true); }},
            {u"lowerHand"_s, [&] { return repo.raiseHand(kA, u"ps-1"_s, false); }},
            {u"captureDecision"_s, [&] { return repo.captureDecision(kA, u"Adopt the budget"_s, {}); }},
            {u"launchLiveVote"_s,
             [&] {
                 return repo.launchLiveVote(kA, u"YesNo"_s, u"SuperMajority"_s, 0.67, true, u"  Budget "_s);
             }},
            {u"launchBlank"_s,
             [&] {
                 return repo.launchLiveVote(kA, u"ApproveRejectAbstain"_s, u"Majority"_s, 0.5, false,
                                            u"  "_s);
             }},
            {u"submitLiveVote"_s,
             [&] { return repo.submitLiveVote(kA, u"lv-1"_s, u"Reject"_s, u" Too costly "_s); }},
            {u"submitBlank"_s, [&] { return repo.submitLiveVote(kA, u"lv-1"_s, u"Abstain"_s, u" \n"_s); }},
            {u"closeLiveVote"_s, [&] { return repo.closeLiveVote(kA, u"lv 1"_s); }},
            {u"postChat"_s, [&] { return repo.postChat(kA, u" hello "_s); }},
            {u"postVoice"_s, [&] { return repo.postChat(kA, {}, u"/v/a.m4a"_s, 7, u"audio/mp4"_s); }},
            {u"postMixed"_s, [&] { return repo.postChat(kA, u"see"_s, u"/v/a.m4a"_s); }},
            {u"postTypeOnly"_s, [&] { return repo.postChat(kA, u"hi"_s, {}, 3, u"audio/mp4"_s); }},
        };
        // A row whose name is not in the table stops here with that name; calling the empty
        // function it would get instead would throw.
        QVERIFY2(ops.contains(op), qPrintable(op));
        testing::waitTask(ops.value(op)());
        QCOMPARE(_server->requests().size(), 1);
        const RecordedRequest sent = _server->requests().value(0);
        // The raw path is used because the rows write it in its encoded form, as in lv%201. The
        // query is compared decoded.
        QCOMPARE(QString::fromLatin1(sent.method) + u' ' + QString::fromUtf8(sent.rawPath), request);
        QCOMPARE(sent.query.toString(QUrl::FullyDecoded), query);
        // A null body in the table means that nothing was sent, which the server records as empty.
        // The type of the content is checked only where there is a body.
        QCOMPARE(sent.body, body.isNull() ? QByteArray() : body);
        if (!body.isNull())
            QVERIFY(sent.header("Content-Type").startsWith("application/json"));
    }

    void liveMeetingState()
    {
        // The fake meeting's state follows the writes, and the snapshot reads it back.
        testing::FakeLiveMeetings live(*_server);
        FakeLiveMeeting m = meetingOf(kA, u"day-1"_s);
        // The meeting must not have begun, so that startSession() has something to change.
        m.state = u"Scheduled"_s;
        m.documents =
            QJsonArray{QJsonObject{{u"documentArchiveId"_s, u"doc-1"_s}, {u"title"_s, u"Board pack"_s}}};
        live.add(m);
        LiveRepository repo(_http, identity());
        LiveSnapshot s = testing::waitTask(repo.join(kA, u"day-1"_s));
        // An organizer finds the meeting live before it has started, the same split that the
        // snapshot's own tests pin.
        QCOMPARE(s.lifecycle(), LiveLifecycle::live); // the organizer
        QVERIFY(!s.isStarted());
        testing::waitTask(repo.startSession(kA, u"day-1"_s));
        testing::waitTask(repo.presentDocument(kA, u"doc-1"_s));
        testing::waitTask(repo.lockScreens(kA, true, u"day-1"_s));
        testing::waitTask(repo.setAgendaState(kA, u"ag-1"_s));
        // The session id comes from the snapshot that the join returned, so the hand belongs to
        // the user himself.
        testing::waitTask(repo.raiseHand(kA, s.participantSessionId, true));
        testing::waitTask(repo.postChat(kA, u"Welcome"_s));
        testing::waitTask(
            repo.launchLiveVote(kA, u"ApproveRejectAbstain"_s, u"Majority"_s, 0.5, false, u"Budget"_s));
        // A snapshot is a reading of one moment and does not follow the writes, so it has to be
        // fetched again before the checks.
        s = testing::waitTask(repo.snapshot(kA, u"day-1"_s));
        QVERIFY(s.isStarted());
        // No call made the user the controller by name; it follows from presenting the document.
        QVERIFY(s.iAmController());
        QCOMPARE(s.presentedDocumentTitle, u"Board pack"_s);
        QVERIFY(s.screensLocked);
        QVERIFY(s.isCurrentAgendaItem(u"ag-1"_s));
        QVERIFY(s.participants.value(0).isHandRaised);
        // The second member never joined, so he is listed but not connected.
        QVERIFY(!s.participants.value(1).connected);
        QCOMPARE(s.chats.size(), 1);
        QVERIFY(s.chats[0].isMine);
        QCOMPARE(s.chats[0].authorName, u"Amira Haddad"_s);
        // This is a copy of the vote, so its id stays usable after s is replaced further down.
        const std::optional<LiveVote> open = s.openLiveVote();
        QVERIFY(open && open->canVote && !open->hasVoted);

        testing::waitTask(repo.submitLiveVote(kA, open->id, u"Approve"_s));
        testing::waitTask(repo.closeLiveVote(kA, open->id));
        // A vote cast after the closing is turned away with the server's words, and the count of 1
        // below shows that it changed nothing.
        QCOMPARE(outcome([&] { return done(repo.submitLiveVote(kA, open->id, u"Reject"_s)); }),
                 u"error: The vote is closed."_s);
        testing::waitTask(repo.createAgendaWhiteboard(kA, 0, u"Whiteboard"_s));
        // The fake's pack version stands at 2 after the whiteboard is added.
        QCOMPARE(live.meeting(kA)->packVersion, 2);
        s = testing::waitTask(repo.snapshot(kA, u"day-1"_s));
        QVERIFY(!s.openLiveVote());
        // One approval is the whole result: it counts as one yes and carries the vote. The closed
        // vote is no longer the open one but is still the latest.
        QCOMPARE(s.latestLiveVote()->yesCount, 1);
        QVERIFY(s.latestLiveVote()->approved());
        QCOMPARE(s.latestLiveVote()->myVoteValue, u"Approve"_s);
        testing::waitTask(repo.endSession(kA, u"day-1"_s));
        QCOMPARE(testing::waitTask(repo.snapshot(kA)).lifecycle(), LiveLifecycle::ended);
    }

    void voiceNotes()
    {
        testing::FakeLiveMeetings live(*_server);
        live.add(meetingOf(kA));
        // Marking the user as joined directly keeps a join from having to come before the upload.
        live.meeting(kA)->joined.insert(kMe);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"voice_1700000000000.m4a"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("m4a-bytes");
        // The file must be closed before the upload, so that the buffered bytes are on disk when
        // the repository reads it by its path.
        file.close();
        LiveRepository repo(_http, identity());
        const QJsonObject answer = testing::waitTask(repo.uploadChatVoice(kA, path, 4));
        const RecordedRequest sent = _server->lastRequest("POST");
        // The part takes the file's own name without its folder. The duration travels as text in a
        // form field and comes back as a number in the answer.
        QCOMPARE(sent.part(u"file"_s)->fileName, u"voice_1700000000000.m4a"_s);
        QCOMPARE(sent.part(u"durationSeconds"_s)->body, "4"_ba);
        QCOMPARE(answer.value(u"voiceDurationSeconds"_s).toInt(), 4);
        // The clip is fetched by name alone, and the name is the last segment of the address that
        // the upload returned.
        const QString name = answer.value(u"voiceUrl"_s).toString().section(u'/', -1);
        QCOMPARE(testing::waitTask(repo.fetchChatVoice(kA, name)), "m4a-bytes"_ba);

        // An error page is neither a voice note's address nor a clip.
        QCOMPARE(testing::outcomeOf([&]() -> QCoro::Task<QString> {
                     co_return QString::fromUtf8(co_await repo.fetchChatVoice(kA, u"missing.m4a"_s));
                 }()),
                 u"error: Request failed (404)."_s);
        // The status is 200 but the body is a page and not the expected JSON object. The upload
        // has to fail, or the page would pass as an answer without an address.
        _server->route("POST", u"/api/live-workspace/{id}/chat/voice"_s, [](const RecordedRequest&) {
            return testing::tableAnswer(200, "html:<html>Sign in</html>");
        });
        QCOMPARE(testing::outcomeOf([&]() -> QCoro::Task<QString> {
                     co_await repo.uploadChatVoice(kA, path, 4);
                     co_return u"ok"_s;
                 }()),
                 u"error: Request failed (200)."_s);
        // For an upload a 201 is as good as a 200, unlike for a snapshot, where it is passed over.
        _server->route("POST", u"/api/live-workspace/{id}/chat/voice"_s, [](const RecordedRequest&) {
            return testing::tableAnswer(201, R"({"voiceUrl":"/v/x"})");
        });
        QCOMPARE(testing::waitTask(repo.uploadChatVoice(kA, path, 4)).value(u"voiceUrl"_s).toString(),
                 u"/v/x"_s);
    }
};

QTEST_MAIN(LiveRepositoryTest)
#include "tst_live_repository.moc"
