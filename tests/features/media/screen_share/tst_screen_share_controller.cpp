/*
 * Runs the screen-share repository and controller against a local HTTP test server and fake media
 * rooms, so that requests, diagnostics lines and room calls can be checked without a media server.
 * A test routes an answer first and then starts the controller, which posts the start, joins a
 * room, sets who may watch and publishes the screen; a start that fails on the way also posts a
 * stop. init and cleanup build and take down the server, rooms, repository and controllers around
 * each test, and tests of overlapping calls hold the join open to act in the middle of a start.
 */
#include "core/diag/diag_log.h"
#include "core/network/http/http_client.h"
#include "diag_lines.h"
#include "fake_media_rooms.h"
#include "features/media/screen_share_controller.h"
#include "features/media/screen_share_repository.h"
#include "org_server/screen_share_routes.h"
#include "org_server/test_org_server.h"
#include "started_task.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using testing::FakeMediaRoom;
using testing::FakeMediaRooms;

namespace {

// This is the token in the default start answer, so a test can search the log and the error texts
// for exactly this text and show that it was masked.
const QString kScreenSecret = u"screen-SECRET-77"_s;
// The {id} part matches any meeting id, also one with escaped characters, so requests are looked
// up by the pattern and not by the path that was sent.
const QString kStartPath = u"/api/meetings/{id}/screenshare/start"_s;
const QString kStopPath = u"/api/meetings/{id}/screenshare/stop"_s;
const QString kCurrentPath = u"/api/meetings/{id}/screenshare/current"_s;

// A start answer with the given fields over a usable default.
QByteArray startAnswer(const QJsonObject& over = {})
{
    QJsonObject answer{{u"ok"_s, true},
                       {u"url"_s, u"wss://media.example.org"_s},
                       {u"screenToken"_s, kScreenSecret},
                       {u"roomName"_s, u"board-7"_s},
                       {u"scope"_s, u"everyone"_s},
                       {u"recipientIdentities"_s, QJsonArray()}};
    // A null in `over` leaves the key out.
    for (auto it = over.begin(); it != over.end(); ++it) {
        // QJsonValue() is null, so {{"url", QJsonValue()}} gives an answer with no url key. Any
        // other value, an empty string included, replaces the default or adds a new key such as
        // message.
        if (it.value().isNull())
            answer.remove(it.key());
        else
            answer.insert(it.key(), it.value());
    }
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

// The screen-share steps written so far, in order.
QStringList steps()
{
    QStringList out;
    for (const QString& line : testing::diagLinesOf(u"screenshare"_s)) {
        // The prefix is six characters long, four letters and two spaces, so mid(6) turns "step
        // room connected" into "room connected". Lines of other events, such as "start FAIL", are
        // left out.
        if (line.startsWith(u"step  "_s))
            out << line.mid(6);
    }
    return out;
}

} // namespace

// QObject has to be the first base, as moc requires; the fixture after it supplies _server and
// _http, which the tests use but this class does not declare. Qt Test calls init before and
// cleanup after each test function, and for a function with data around each row.
class ScreenShareControllerTest : public QObject, private testing::OrgServerFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startAnswers_data();
    void startAnswers();
    void requestsCarryTheirFieldsInOrder();
    void unreachableServerGivesTheConnectionText();
    void currentReadsOrFallsBack_data();
    void currentReadsOrFallsBack();
    void startSetsWhoMayWatchBeforePublishing_data();
    void startSetsWhoMayWatchBeforePublishing();
    void failedJoinTearsDownAndTellsTheServer_data();
    void failedJoinTearsDownAndTellsTheServer();
    void overlappingCallsSendNothing();
    void stopFromIdlePostsAndStaysIdle();
    void stopTearsDownTheRoom();
    void disposeDuringConnectLeavesNoConnection();
    void statefulServerRoundTrip();

private:
    ScreenShareController* _controller(QString meetingId = u"m-1"_s);
    void _routeStart(QByteArray body, int status = 200);

    // Handed to every controller made by _controller, so a test can set prepare before a start and
    // read the recorded rooms after it.
    std::shared_ptr<FakeMediaRooms> _rooms;
    // cleanup reads the reference count of this pointer to tell when background work has ended, so
    // a test must not leave another copy alive after it returns.
    std::shared_ptr<ScreenShareRepository> _repository;
    // Owns the controllers of one test function.
    std::unique_ptr<QObject> _owner;
};

void ScreenShareControllerTest::init()
{
    // This comes first because the lines below need what it sets up: the repository takes _http,
    // and the stop route goes on _server.
    startOrg();
    // The log is one instance for the whole process. Without the clear, lines of an earlier test
    // would turn up in steps() and shift the first line that startAnswers compares.
    DiagLog::instance().clear();
    _rooms = std::make_shared<FakeMediaRooms>();
    _repository = std::make_shared<ScreenShareRepository>(_http);
    _owner = std::make_unique<QObject>();
    // A failed start posts a stop in the background, so the route is there for every test and not
    // just for those that call stop().
    _server->routeJson("POST", kStopPath, QJsonObject{{u"ok"_s, true}});
}

void ScreenShareControllerTest::cleanup()
{
    // The controllers go before the wait, since they were given the repository as a shared pointer
    // and a reference still held would keep the count above 1. The wait then keeps the event loop
    // running, which the background requests need in order to finish.
    _owner.reset();
    // The stops that disposed and failed starts send in the background hold the repository and its client:
    // they end before the server goes.
    QTRY_COMPARE(_repository.use_count(), 1);
    _repository.reset();
    stopOrg();
}

// Makes a new controller over the shared repository and rooms. _owner deletes it in cleanup, so
// callers must not delete it, and the pointer stays valid for the whole test function.
ScreenShareController* ScreenShareControllerTest::_controller(QString meetingId)
{
    auto* controller = new ScreenShareController(meetingId, _repository, {_rooms, {}}, _owner.get());
    return controller;
}

// Sets the answer to the start request; a later call takes the place of the earlier one, which
// stopTearsDownTheRoom needs when a refusal is followed by a usable answer. A body that begins
// with "text:" goes out as plain text without that five-character mark. Everything else is sent as
// it stands under a JSON content type, so an empty body is possible too.
void ScreenShareControllerTest::_routeStart(QByteArray body, int status)
{
    // Both values are captured by copy because the handler runs when a request arrives, after this
    // function has returned.
    _server->route("POST", kStartPath, [body, status](const RecordedRequest&) {
        if (body.startsWith("text:"))
            return TestResponse::text(body.mid(5), status);
        return TestResponse::bytes(body, "application/json; charset=utf-8", status);
    });
}

void ScreenShareControllerTest::startAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body"); // "text:..." a plain-text body
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QString>("lastError"); // a text ending in "*" only has to start so
    QTest::addColumn<QString>("userMessage");
    QTest::addColumn<QString>("error"); // the controller's error after its start

    const QString unavailable = ScreenShareController::kUnavailable;
    // One character more than the 300 in the row names. The rows that use it expect the text to be
    // passed over, not cut to length.
    const QString long301 = QString(301, u'x');
    QTest::newRow("usable") << 200 << startAnswer() << true << u""_s << u""_s << u""_s;
    // A 200 status is not enough when a needed field is empty or absent. The server has refused
    // nothing here, so there is no user message and the controller shows its own kUnavailable
    // text.
    QTest::newRow("empty token") << 200 << startAnswer({{u"screenToken"_s, u""_s}}) << false
                                 << u"HTTP 200 but token/url missing · body=*"_s << u""_s << unavailable;
    QTest::newRow("token without url masks the token")
        << 200 << startAnswer({{u"url"_s, QJsonValue()}}) << false
        << u"HTTP 200 but token/url missing · body=*"_s << u""_s << unavailable;
    // With ok false the answer counts as a refusal even at status 200: lastError says nothing of
    // missing fields, and the message goes to the user with its outer spaces trimmed.
    QTest::newRow("ok false is a refusal")
        << 200 << startAnswer({{u"ok"_s, false}, {u"message"_s, u" Not now "_s}}) << false
        << u"HTTP 200 · body=*"_s << u"Not now"_s << u"Not now"_s;
    // The two texts treat the body differently: lastError quotes the JSON as it came, inner spaces
    // included, while the user sees the trimmed message.
    QTest::newRow("403 message") << 403 << R"({"message":"  Only presenters may share.  "})"_ba << false
                                 << u"HTTP 403 · body={\"message\":\"  Only presenters may share.  \"}"_s
                                 << u"Only presenters may share."_s << u"Only presenters may share."_s;
    QTest::newRow("message over 300 falls to error")
        << 403
        << QJsonDocument(QJsonObject{{u"message"_s, long301}, {u"error"_s, u"Denied"_s}})
               .toJson(QJsonDocument::Compact)
        << false << u"HTTP 403 · body=*"_s << u"Denied"_s << u"Denied"_s;
    // The long message is passed over, and errorMessage is a number and not a text, so nothing is
    // left to show and the fallback is used.
    QTest::newRow("message over 300 and nothing else")
        << 403
        << QJsonDocument(QJsonObject{{u"message"_s, long301}, {u"errorMessage"_s, 5}})
               .toJson(QJsonDocument::Compact)
        << false << u"HTTP 403 · body=*"_s << u""_s << unavailable;
    // A plain-text body reaches the user only if it holds a reference of the right form: the one
    // ending in T00042 passes, the one ending in 042 in the next row does not. lastError quotes
    // the text in both cases.
    QTest::newRow("text with a valid reference")
        << 400 << "text:  Failed, reference ERR-20260301-T00042.\n"_ba << false
        << u"HTTP 400 · body=Failed, reference ERR-20260301-T00042."_s
        << u"Failed, reference ERR-20260301-T00042."_s << u"Failed, reference ERR-20260301-T00042."_s;
    QTest::newRow("text with an invalid reference")
        << 400 << "text:Failed ERR-20260301-042"_ba << false << u"HTTP 400 · body=Failed ERR-20260301-042"_s
        << u""_s << unavailable;
    // After the mark is removed the body has 403 characters, "a", a line feed, "b" and 400 times
    // "c". The cut keeps 300 of them, which is "a b" with the line feed as a space and 297 times
    // "c", and then adds the ellipsis.
    QTest::newRow("long body cut with line feeds as spaces")
        << 409 << ("text:a\nb" + QByteArray(400, 'c')) << false
        << (u"HTTP 409 · body=a b"_s + QString(297, u'c') + u"…"_s) << u""_s << unavailable;
    QTest::newRow("empty body") << 404 << QByteArray() << false << u"HTTP 404 · body=(empty)"_s << u""_s
                                << unavailable;
    // Token and url are usable here, yet a text in place of the list makes the whole start fail.
    // The "*" asks only that some text reaches the user and the controller, not which one.
    QTest::newRow("recipients not a list is a request error")
        << 200 << startAnswer({{u"recipientIdentities"_s, u"a@x"_s}}) << false << u"request error: *"_s
        << u"*"_s << u"*"_s;
}

// Each row is played twice over the same route: first on the repository, for its result, texts and
// log lines, and then through a controller, for the error it passes on.
void ScreenShareControllerTest::startAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, usable);
    QFETCH(QString, lastError);
    QFETCH(QString, userMessage);
    QFETCH(QString, error);
    _routeStart(body, status);

    // An empty want means that there must be no value at all, so an optional holding an empty
    // string does not match. "abc*" matches a value that starts with "abc", a lone "*" matches any
    // value that is present, and everything else must be equal.
    const auto matches = [](const std::optional<QString>& got, const QString& want) {
        if (want.isEmpty())
            return !got.has_value();
        if (want.endsWith(u'*'))
            return got.has_value() && got->startsWith(want.chopped(1));
        return got == want;
    };

    const std::optional<ScreenShareStartInfo> info =
        testing::waitTask(_repository->start(u"m-1"_s, {u"a@x.org"_s}, u"everyone"_s, {}));
    QCOMPARE(info.has_value(), usable);
    QVERIFY2(matches(_repository->lastError(), lastError),
             qPrintable(_repository->lastError().value_or(u"none"_s)));
    QVERIFY2(matches(_repository->lastUserMessage(), userMessage),
             qPrintable(_repository->lastUserMessage().value_or(u"none"_s)));
    // Read before the controller runs its own start below, so the first and last entries belong to
    // this one repository call.
    const QStringList lines = testing::diagLinesOf(u"screenshare"_s);
    // The line carries the number of recipients, 1 for the single address passed above, and not
    // the address itself.
    QCOMPARE(lines.value(0), u"start →  POST /api/meetings/m-1/screenshare/start scope=everyone recips=1"_s);
    if (!usable) {
        const QString event = lastError.startsWith(u"request error"_s) ? u"start ERR"_s : u"start FAIL"_s;
        QCOMPARE(lines.last(), event + u"  "_s + *_repository->lastError());
    }
    // The whole log is searched, not just the screenshare lines, because the token must not appear
    // under another heading either.
    QVERIFY(!DiagLog::instance().dump().contains(kScreenSecret));
    QVERIFY(!_repository->lastError().value_or(QString()).contains(kScreenSecret));

    // The controller fails with the same text, and tells the server to stop.
    ScreenShareController* controller = _controller();
    QCOMPARE(testing::waitTask(controller->start({}, u"everyone"_s, {})), usable);
    if (!usable) {
        QCOMPARE(controller->state(), ScreenShareState::failed);
        QVERIFY2(matches(controller->error(), error), qPrintable(controller->error().value_or(u"none"_s)));
        // The stop goes out in the background and may arrive after start has returned, so the test
        // waits for it and does not read the request list at once.
        QVERIFY(_server->waitForRequest("POST", kStopPath, 1));
    }
}

void ScreenShareControllerTest::requestsCarryTheirFieldsInOrder()
{
    _routeStart(startAnswer());
    _server->routeJson("GET", kCurrentPath, QJsonObject{});
    // The meeting id holds a space and a slash, which must arrive as %20 and %2F. A bare slash
    // would split the id into two path segments, and the request would no longer fit the route.
    testing::waitTask(
        _repository->start(u"m 1/x"_s, {u"b@x.org"_s, u"a@x.org"_s}, u"selected"_s, u"day-2"_s));
    testing::waitTask(_repository->start(u"m 1/x"_s, {}, u"everyone"_s, {}));
    testing::waitTask(_repository->stop(u"m 1/x"_s, u"day-2"_s));
    testing::waitTask(_repository->stop(u"m 1/x"_s, {}));
    testing::waitTask(_repository->current(u"m 1/x"_s, u"day-2"_s));
    testing::waitTask(_repository->current(u"m 1/x"_s, {}));

    const QList<RecordedRequest> starts = _server->requests("POST", kStartPath);
    QCOMPARE(starts.size(), 2);
    QCOMPARE(starts[0].rawPath, "/api/meetings/m%201%2Fx/screenshare/start"_ba);
    // The body is compared as bytes because the order of the keys is part of the check;
    // QJsonObject sorts its keys, so parsing first would hide it. The recipients keep the order in
    // which they were passed and are not sorted.
    QCOMPARE(starts[0].body,
             R"({"sessionDayId":"day-2","scope":"selected","recipientEmails":["b@x.org","a@x.org"]})"_ba);
    // Without a session day the key is left out, not sent as null or as an empty text, while an
    // empty recipient list is still sent as [].
    QCOMPARE(starts[1].body, R"({"scope":"everyone","recipientEmails":[]})"_ba);
    const QList<RecordedRequest> stops = _server->requests("POST", kStopPath);
    QCOMPARE(stops.size(), 2);
    QCOMPARE(stops[0].body, R"({"sessionDayId":"day-2"})"_ba);
    // A stop with no day still has a JSON object as its body, whereas the matching current request
    // below has no query at all.
    QCOMPARE(stops[1].body, "{}"_ba);
    const QList<RecordedRequest> currents = _server->requests("GET", kCurrentPath);
    QCOMPARE(currents.size(), 2);
    QCOMPARE(currents[0].query.toString(), u"sessionDayId=day-2"_s);
    QVERIFY(currents[1].query.isEmpty());
}

void ScreenShareControllerTest::unreachableServerGivesTheConnectionText()
{
    // Listening makes the system pick a free port, and after close nothing listens there, so a
    // connection to it is refused without any outside network.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    // The test needs a client and repository of its own, because _http talks to the test server,
    // which is running.
    HttpClientOptions options;
    options.baseUrl = QUrl(u"http://127.0.0.1:%1"_s.arg(port));
    auto http = HttpClient::create(options);
    auto repository = std::make_shared<ScreenShareRepository>(http);
    ScreenShareController controller(u"m-1"_s, repository, {_rooms, {}});
    QVERIFY(!testing::waitTask(controller.start({}, u"everyone"_s, {})));
    QCOMPARE(controller.error(), u"Unable to reach the server. Check your connection and try again."_s);
    QVERIFY(repository->lastError()->startsWith(u"request error: "_s));
    // current does not pass the failure on to its caller: it gives the inactive status, and the
    // error shows only in the log line looked for below.
    QCOMPARE(testing::waitTask(repository->current(u"m-1"_s, {})), ScreenShareStatus::inactive());
    // The stop after the failed start fails too, in the background: its line may come before or after.
    const QStringList lines = testing::diagLinesOf(u"screenshare"_s);
    QVERIFY(std::any_of(lines.begin(), lines.end(),
                        [](const QString& line) { return line.startsWith(u"current-error  "_s); }));
    // When the start request itself fails there is no token to join with, so no room may have been
    // made.
    QVERIFY(_rooms->rooms.isEmpty());
}

void ScreenShareControllerTest::currentReadsOrFallsBack_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected"); // active|identity|name|scope|presenter|recipient

    QTest::newRow("presenting to selected")
        << 200
        << R"({"active":true,"presenterIdentity":"u7","presenterName":"Omar","scope":"selected","amPresenter":false,"amRecipient":true})"_ba
        << u"1|u7|Omar|selected|0|1"_s;
    // Flags count only as real JSON booleans, so the text "true" and the number 1 both read as
    // false. A null scope becomes everyone, and a null or absent presenter becomes an empty text.
    QTest::newRow("nulls and text flags")
        << 200 << R"({"active":"true","presenterIdentity":null,"scope":null,"amPresenter":1})"_ba
        << u"0|||everyone|0|0"_s;
    // The status decides before the body does: active is true in this JSON, but a 404 still gives
    // the inactive default.
    QTest::newRow("not found") << 404 << R"({"active":true})"_ba << u"0|||everyone|0|0"_s;
    QTest::newRow("list body") << 200 << R"([{"active":true}])"_ba << u"0|||everyone|0|0"_s;
}

void ScreenShareControllerTest::currentReadsOrFallsBack()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    _server->route("GET", kCurrentPath, [body, status](const RecordedRequest&) {
        return TestResponse::bytes(body, "application/json", status);
    });
    const ScreenShareStatus s = testing::waitTask(_repository->current(u"m-1"_s, {}));
    // Each arg call fills the lowest places still open: the first flag goes to %1, the three texts
    // together to %2 to %4, and the last two flags to %5 and %6.
    QCOMPARE(u"%1|%2|%3|%4|%5|%6"_s.arg(int(s.active))
                 .arg(s.presenterIdentity, s.presenterName, s.scope)
                 .arg(int(s.amPresenter))
                 .arg(int(s.amRecipient)),
             expected);
}

void ScreenShareControllerTest::startSetsWhoMayWatchBeforePublishing_data()
{
    QTest::addColumn<QString>("askedScope");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("sourceId");
    QTest::addColumn<bool>("everyone");
    QTest::addColumn<QStringList>("allowed");

    QTest::newRow("everyone, whole screen")
        << u"everyone"_s << startAnswer() << u""_s << true << QStringList();
    // The server's list holds an empty identity between u2 and u9. It must be dropped and the
    // order of the others kept.
    QTest::newRow("selected, one window")
        << u"selected"_s
        << startAnswer(
               {{u"scope"_s, u"selected"_s}, {u"recipientIdentities"_s, QJsonArray{u"u2"_s, u""_s, u"u9"_s}}})
        << u"window:0x2a00007"_s << false << QStringList{u"u2"_s, u"u9"_s};
    // With everyone false an empty list means that nobody may watch. The same empty list beside
    // everyone true, as in the first row, restricts no one.
    QTest::newRow("selected with nobody") << u"selected"_s << startAnswer({{u"scope"_s, u"selected"_s}})
                                          << u"screen:0"_s << false << QStringList();
    // The scope the server answers wins over the one asked for. Everyone may watch, so the list
    // passed to the room is empty although the answer names u2.
    QTest::newRow("selected asked, everyone answered")
        << u"selected"_s << startAnswer({{u"recipientIdentities"_s, QJsonArray{u"u2"_s}}}) << u""_s << true
        << QStringList();
    QTest::newRow("scope missing means everyone")
        << u"selected"_s << startAnswer({{u"scope"_s, QJsonValue()}}) << u""_s << true << QStringList();
}

void ScreenShareControllerTest::startSetsWhoMayWatchBeforePublishing()
{
    QFETCH(QString, askedScope);
    QFETCH(QByteArray, answer);
    QFETCH(QString, sourceId);
    QFETCH(bool, everyone);
    QFETCH(QStringList, allowed);
    _routeStart(answer);

    ScreenShareController* controller = _controller();
    controller->setSessionDayId(u"day-1"_s);
    QSignalSpy changes(controller, &ScreenShareController::changed);
    QVERIFY(testing::waitTask(controller->start({u"b@x.org"_s}, askedScope, sourceId)));
    QCOMPARE(controller->state(), ScreenShareState::sharing);
    QVERIFY(controller->isSharing());
    QVERIFY(!controller->busy());
    // A start logs nine steps but signals only two changes, so listeners cannot follow the single
    // steps through this signal.
    QCOMPARE(changes.size(), 2);

    QCOMPARE(_rooms->rooms.size(), 1);
    const FakeMediaRoom& room = *_rooms->rooms.first();
    QCOMPARE(room.url, u"wss://media.example.org"_s);
    QCOMPARE(room.token, kScreenSecret);
    // This connection is there to send the screen; with autoSubscribe on it would also receive the
    // tracks of the others in the room.
    QVERIFY(!room.connectOptions.autoSubscribe);
    QCOMPARE(room.options.screenShare.width, 1920);
    QCOMPARE(room.options.screenShare.height, 1080);
    QCOMPARE(room.options.screenShare.frameRate, 15);
    QCOMPARE(room.options.screenShare.maxBitrate, 2'500'000);
    QCOMPARE(room.options.videoCodec, u"vp8"_s);
    // The room records permission calls and screen calls in separate lists, which cannot show
    // which came first. That order is checked by the comparison of steps() below, where
    // "permissions OK" must stand before "setScreenShareEnabled BEGIN".
    QCOMPARE(room.permissions.size(), 1);
    QCOMPARE(room.permissions[0].first, everyone);
    QCOMPARE(room.permissions[0].second, allowed);
    QCOMPARE(room.screenCalls.size(), 1);
    QCOMPARE(room.screenCalls[0], qMakePair(true, sourceId));
    QVERIFY(room.cameraCalls.isEmpty() && room.microphoneCalls.isEmpty());

    // Works out the number the log should show from the server's list without its empty entries:
    // u2, empty and u9 give 2. The log counts that list even when everyone may watch, so the row
    // that answers everyone with u2 expects n=1 although the allowed list is empty.
    QStringList answered =
        QJsonDocument::fromJson(answer).object().value("recipientIdentities"_L1).toVariant().toStringList();
    answered.removeAll(QString());
    const QString n = QString::number(answered.size());
    const QString scope = everyone ? u"everyone"_s : u"selected"_s;
    // BEGIN carries the scope that was asked for and SHARING the one the server gave, so the two
    // differ in the rows where selected was asked and everyone came back.
    QCOMPARE(steps(),
             (QStringList{
                 u"BEGIN scope="_s + askedScope + u" sourceId="_s +
                     (sourceId.isEmpty() ? u"(whole-screen)"_s : sourceId) +
                     u" isDesktop=true iOSbroadcast=false"_s,
                 u"server OK room=board-7 recipients="_s + n, u"connecting url=wss://media.example.org"_s,
                 u"room connected"_s,
                 u"permissions BEGIN everyone="_s + (everyone ? u"true"_s : u"false"_s) + u" n="_s + n,
                 u"permissions OK"_s,
                 u"setScreenShareEnabled BEGIN sourceId="_s + (sourceId.isEmpty() ? u"(whole)"_s : sourceId),
                 u"setScreenShareEnabled OK"_s, u"SHARING scope="_s + scope}));
    QVERIFY(_server->requests("POST", kStopPath).isEmpty());
}

void ScreenShareControllerTest::failedJoinTearsDownAndTellsTheServer_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("error");
    // The "*" accepts any error text, but there must be one. Only the missing participant has a
    // fixed text to compare.
    QTest::newRow("join refused") << u"join"_s << u"*"_s;
    QTest::newRow("no local participant") << u"nobody"_s << ScreenShareController::kNotConnected;
    QTest::newRow("publish refused") << u"publish"_s << u"*"_s;
}

void ScreenShareControllerTest::failedJoinTearsDownAndTellsTheServer()
{
    QFETCH(QString, fault);
    QFETCH(QString, error);
    _routeStart(startAnswer());
    // The fault has to be set before the start, because the room it applies to is created during
    // that call.
    _rooms->prepare = [fault](FakeMediaRoom& room) {
        if (fault == "join"_L1)
            room.joinError = MediaRoomError(MediaRoomError::Kind::TokenRefused, u"Token refused"_s, 401);
        // Here the join itself succeeds but leaves no local participant, so the controller fails
        // only after it is connected and has a live room to take down.
        if (fault == "nobody"_L1)
            room.joinAs = nullptr;
        room.failScreen = fault == "publish"_L1;
    };
    ScreenShareController* controller = _controller();
    QVERIFY(!testing::waitTask(controller->start({}, u"everyone"_s, {})));
    QCOMPARE(controller->state(), ScreenShareState::failed);
    QVERIFY(!controller->isSharing());
    QVERIFY(!controller->busy());
    QVERIFY(controller->error().has_value());
    if (error != "*"_L1)
        QCOMPARE(*controller->error(), error);
    // CAUGHT has to be the last step written: neither a further publishing step nor SHARING may
    // follow a failure.
    QVERIFY(steps().last().startsWith(u"CAUGHT "_s));
    QVERIFY(_server->waitForRequest("POST", kStopPath));
    const FakeMediaRoom& room = *_rooms->rooms.first();
    // Disconnect and dispose are counted only where the join went through; for a refused join the
    // test leaves these counts open.
    if (fault != "join"_L1) {
        QCOMPARE(room.disconnects, 1);
        QCOMPARE(room.disposes, 1);
    }
    QVERIFY(!controller->room());
}

void ScreenShareControllerTest::overlappingCallsSendNothing()
{
    _routeStart(startAnswer());
    // Holding the join keeps the first start unfinished, so the calls below meet a controller that
    // is busy.
    _rooms->prepare = [](FakeMediaRoom& room) { room.holdJoin = true; };
    ScreenShareController* controller = _controller();
    // The lambda takes the controller as an argument and captures nothing, because a coroutine
    // copies its parameters into its frame, while captures would die with the temporary lambda at
    // the first suspension. The named locals live in that frame too, so they last as long as the
    // start that was given them.
    auto first = testing::started([](ScreenShareController* c) -> QCoro::Task<> {
        const QStringList nobody;
        const QString scope = u"everyone"_s;
        const QString wholeScreen;
        co_await c->start(nobody, scope, wholeScreen);
    }(controller));
    // Once the room exists the start request has been answered and the join is under way, so the
    // request counts below are settled.
    QTRY_COMPARE(_rooms->rooms.size(), 1);
    QVERIFY(controller->busy());
    QCOMPARE(controller->state(), ScreenShareState::starting);
    // A second start and a stop while the first runs do nothing.
    QVERIFY(!testing::waitTask(controller->start({}, u"everyone"_s, {})));
    testing::waitTask(controller->stop());
    QCOMPARE(_server->requests("POST", kStartPath).size(), 1);
    QVERIFY(_server->requests("POST", kStopPath).isEmpty());

    _rooms->rooms.first()->holdJoin = false;
    QTRY_VERIFY(*first);
    QVERIFY(controller->isSharing());
    // Sharing already: true, and nothing sent.
    QVERIFY(testing::waitTask(controller->start({}, u"selected"_s, {})));
    // The second call asked for another scope, yet no request and no room were added, so calling
    // start again does not change who may watch a running share.
    QCOMPARE(_server->requests("POST", kStartPath).size(), 1);
    QCOMPARE(_rooms->rooms.size(), 1);
}

void ScreenShareControllerTest::stopFromIdlePostsAndStaysIdle()
{
    ScreenShareController* controller = _controller();
    controller->setSessionDayId(u"d-3"_s);
    QSignalSpy changes(controller, &ScreenShareController::changed);
    testing::waitTask(controller->stop());
    QCOMPARE(controller->state(), ScreenShareState::idle);
    // The state ends where it began, but two signals are sent, so a listener cannot take changed
    // as proof of a new state.
    QCOMPARE(changes.size(), 2);
    QCOMPARE(_server->requests("POST", kStopPath).size(), 1);
    QCOMPARE(_server->lastRequest("POST", kStopPath).body, R"({"sessionDayId":"d-3"})"_ba);
}

void ScreenShareControllerTest::stopTearsDownTheRoom()
{
    // The first start is refused on purpose: the second then shows that a controller in the failed
    // state can start again and that its old error is cleared.
    _routeStart("text:no", 409);
    ScreenShareController* controller = _controller();
    QVERIFY(!testing::waitTask(controller->start({}, u"everyone"_s, {})));
    const std::optional<QString> failure = controller->error();
    // Waiting here settles the background stop of the failed start, so the total of 2 at the end
    // is that one and the one from stop().
    QVERIFY(_server->waitForRequest("POST", kStopPath, 1));

    _routeStart(startAnswer());
    QVERIFY(testing::waitTask(controller->start({}, u"everyone"_s, u"screen:0"_s)));
    QVERIFY(!controller->error());
    // The refused start made no room, so the first entry belongs to the second start.
    const std::shared_ptr<FakeMediaRoom> room = _rooms->rooms.first();
    testing::waitTask(controller->stop());
    QCOMPARE(controller->state(), ScreenShareState::idle);
    QCOMPARE(room->screenCalls.last(), qMakePair(false, QString()));
    QCOMPARE(room->disconnects, 1);
    QCOMPARE(room->disposes, 1);
    QVERIFY(!controller->room());
    QCOMPARE(_server->requests("POST", kStopPath).size(), 2);
    Q_UNUSED(failure);
}

void ScreenShareControllerTest::disposeDuringConnectLeavesNoConnection()
{
    _routeStart(startAnswer());
    _rooms->prepare = [](FakeMediaRoom& room) { room.holdJoin = true; };
    ScreenShareController* controller = _controller();
    QSignalSpy changes(controller, &ScreenShareController::changed);
    std::optional<bool> result;
    // result is written only when the held start comes to its end, so comparing it with false
    // below also shows that the start returned and was not left hanging.
    auto done = testing::started([](ScreenShareController* c, std::optional<bool>* out) -> QCoro::Task<> {
        const QStringList nobody;
        const QString scope = u"everyone"_s;
        const QString wholeScreen;
        *out = co_await c->start(nobody, scope, wholeScreen);
    }(controller, &result));
    QTRY_COMPARE(_rooms->rooms.size(), 1);
    const int before = int(changes.size());
    // Dispose comes while the join is still held. The connection completes only after that, so the
    // pending start itself has to notice and disconnect the room.
    controller->dispose();
    _rooms->rooms.first()->holdJoin = false;
    QTRY_VERIFY(*done);
    QCOMPARE(result, false);
    // A disposed controller no longer moves or signals. It stays in starting although the start
    // has ended, and the signal count is the one taken before dispose.
    QCOMPARE(controller->state(), ScreenShareState::starting);
    QCOMPARE(changes.size(), before);
    QCOMPARE(_rooms->rooms.first()->disconnects, 1);
    QVERIFY(!controller->room());
    QVERIFY(_rooms->rooms.first()->screenCalls.isEmpty());
}

void ScreenShareControllerTest::statefulServerRoundTrip()
{
    const testing::LiveKitGrant grant{u"key"_s, u"secret"_s, u"amira"_s, u"Amira Haddad"_s, u"board-7"_s};
    // Unlike the fixed answers of the other tests, these routes keep the state of a share: start
    // sets it, stop clears it, and current answers according to who asks.
    ScreenShareRoutes routes(*_server, u"ws://127.0.0.1:7880"_s, grant);
    routes.addMember(u"tok-omar"_s, {u"omar"_s, u"Omar Said"_s, u"omar@board.org"_s});
    routes.addMember(u"tok-lena"_s, {u"lena"_s, u"Lena"_s, u"lena@board.org"_s});

    ScreenShareController* controller = _controller();
    // One address differs from the member's only in its capitals and must still be found. The
    // other belongs to no member and is dropped without failing the start, which leaves a single
    // identity in the permissions.
    QVERIFY(testing::waitTask(controller->start({u"OMAR@board.org"_s, u"nobody@board.org"_s}, u"selected"_s,
                                                u"window:0x400001"_s)));
    QVERIFY(routes.active());
    const FakeMediaRoom& room = *_rooms->rooms.first();
    QCOMPARE(room.url, u"ws://127.0.0.1:7880"_s);
    // A JWT is three parts with dots between them, so section 1 is the claims, which are JSON in
    // Base64url.
    const QByteArray claims =
        QByteArray::fromBase64(room.token.section(u'.', 1, 1).toLatin1(), QByteArray::Base64UrlEncoding);
    // The screen joins under an identity of its own, the presenter's with a suffix. LiveKit
    // removes an earlier participant when another joins with the same identity, so sharing one
    // would cut off the presenter.
    QCOMPARE(QJsonDocument::fromJson(claims).object().value("sub"_L1).toString(), u"amira#screen"_s);
    QCOMPARE(room.permissions, (QList<QPair<bool, QStringList>>{{false, {u"omar"_s}}}));

    const ScreenShareStatus mine = testing::waitTask(_repository->current(u"m-1"_s, {}));
    QVERIFY(mine.active && mine.amPresenter && !mine.amRecipient);
    QCOMPARE(mine.presenterName, u"Amira Haddad"_s);
    QCOMPARE(mine.scope, u"selected"_s);
    // Both clients ask the same server about the same meeting and differ only in their bearer
    // token, so the difference in amRecipient comes from the member behind it.
    auto omarClient = testing::orgClient(*_server, {.bearer = u"tok-omar"_s});
    auto lenaClient = testing::orgClient(*_server, {.bearer = u"tok-lena"_s});
    QVERIFY(testing::waitTask(ScreenShareRepository(omarClient).current(u"m-1"_s, {})).amRecipient);
    const ScreenShareStatus lena = testing::waitTask(ScreenShareRepository(lenaClient).current(u"m-1"_s, {}));
    QVERIFY(lena.active && !lena.amRecipient && !lena.amPresenter);

    testing::waitTask(controller->stop());
    QVERIFY(!routes.active());
    QCOMPARE(testing::waitTask(_repository->current(u"m-1"_s, {})), ScreenShareStatus::inactive());
}

// No widget is used here, so the main function creates a QCoreApplication and the test runs
// without a display.
QTEST_GUILESS_MAIN(ScreenShareControllerTest)
#include "tst_screen_share_controller.moc"
