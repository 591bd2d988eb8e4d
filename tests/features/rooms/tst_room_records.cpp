/*
 * Checks how a room's data is read and which text a user gets when it cannot be. The reading tests
 * pass JSON straight to RoomSchedule::fromJson and RoomHeader::of without sending a request. The
 * pairing and schedule tests go through RoomRepository to a test server that answers with the
 * row's status and body, and then compare either the parsed result or the text of the exception.
 * The server is started and stopped around each row, so recorded requests belong to that row
 * alone.
 */
#include "core/errors/app_exception.h"
#include "core/errors/user_error_message.h"
#include "core/network/http/http_client_exception.h"
#include "domain/auth_state.h"
#include "features/rooms/room_header.h"
#include "features/rooms/room_repository.h"
#include "org_server/test_org_server.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The body as the server sends it: JSON with its content type, anything else as plain text.
TestResponse answerOf(const QByteArray& body, int status)
{
    // Tested first because an empty body parses as neither object nor array and would otherwise go
    // out as a text answer.
    if (body.isEmpty())
        return TestResponse::empty(status);
    // Text that is not JSON, such as "hello", gives a null document, so both checks below fail and
    // it falls through to plain text.
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject())
        return TestResponse::json(doc.object(), status);
    if (doc.isArray())
        return TestResponse::json(doc.array(), status);
    return TestResponse::text(body, status);
}

// All four keys are present even for a null argument, which goes in as an empty string. A schedule
// without a room is a different case, and the rows use an empty object for it.
QJsonObject roomJson(const QString& name, const QString& company, const QString& logo)
{
    return {{u"roomProfileId"_s, u"rp-7"_s},
            {u"roomName"_s, name},
            {u"companyName"_s, company},
            {u"companyLogoUrl"_s, logo}};
}

// The session's side of the header. Its names and logo differ from those in the held rooms, so the
// result shows which source was used.
AuthState pairedRoom()
{
    AuthState s;
    s.isRoomDevice = true;
    s.roomProfileId = u"rp-7"_s;
    s.roomName = u"Board Room A"_s;
    s.roomCompanyName = u"Northwind Holdings"_s;
    s.roomCompanyLogoUrl = u"https://cdn.example/northwind.png"_s;
    return s;
}

} // namespace

class RoomRecordsTest : public QObject, private OrgServerFixture {
    Q_OBJECT

private Q_SLOTS:
    void init() { startOrg(); }
    void cleanup() { stopOrg(); }

    // The day as the server sends it, leniently: only a JSON true is live, times may be missing or
    // unreadable, elements that are not objects are skipped, a missing room or list gives empty ones.
    void scheduleReading()
    {
        const QJsonObject j = QJsonDocument::fromJson(R"({
            "items": [
                {"title": "Board", "startsOn": "2026-12-17T09:00:00Z", "endsOn": "2026-12-17T10:30:00Z",
                 "isLiveNow": true, "status": "InProgress", "meetingId": "m1"},
                {"title": "Audit", "startsOn": "2026-12-17T11:00:00", "isLiveNow": "true"},
                "not a meeting",
                {"title": 42, "startsOn": "yesterday", "endsOn": null, "isLiveNow": 1}
            ]})")
                                  .object();
        const RoomSchedule s = RoomSchedule::fromJson(j);
        QCOMPARE(s.room.roomName, QString());
        // Four elements go in and the plain text is dropped, so index 2 is the element that came
        // after it, the one titled 42.
        QCOMPARE(s.items.size(), 3);
        QVERIFY(s.items[0].isLiveNow);
        QCOMPARE(s.items[0].status, u"InProgress"_s);
        // Times are converted to local time on reading, so the expected value is converted too.
        // The end is checked the other way, back in UTC; both hold in whatever time zone the test
        // runs.
        QCOMPARE(*s.items[0].startsOn,
                 QDateTime::fromString(u"2026-12-17T09:00:00Z"_s, Qt::ISODate).toLocalTime());
        QCOMPARE(s.items[0].endsOn->toUTC().time(), QTime(10, 30));
        QVERIFY(!s.items[1].isLiveNow);
        QVERIFY(s.items[1].startsOn && !s.items[1].endsOn);
        // This text has no "Z", so it is taken as local time and 11:00 stays 11:00.
        QCOMPARE(s.items[1].startsOn->time(), QTime(11, 0));
        // A title sent as a number is kept as its text rather than dropped.
        QCOMPARE(s.items[2].title, u"42"_s);
        QVERIFY(!s.items[2].startsOn && !s.items[2].endsOn && !s.items[2].isLiveNow);
        QVERIFY(RoomSchedule::fromJson({}).items.isEmpty());
    }

    void headerNames_data()
    {
        // held and heldRoom are separate columns because a schedule without a room differs from no
        // schedule at all: both take the names from the session, but only the second takes its
        // logo.
        QTest::addColumn<bool>("held");
        QTest::addColumn<QJsonObject>("heldRoom");
        QTest::addColumn<bool>("session");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QChar>("initial");
        // The leading spaces stay in companyName and are dropped only for the badge, which also
        // raises the letter: "  fabrikam" gives F.
        const QJsonObject full = roomJson(u"Studio 2"_s, u"  fabrikam"_s, u"http://logo.example/f.png"_s);
        QTest::newRow("schedule wins") << true << full << true << u"Studio 2"_s << u"  fabrikam"_s
                                       << u"http://logo.example/f.png"_s << QChar(u'F');
        QTest::newRow("no room in schedule: session") << true << QJsonObject() << true << u"Board Room A"_s
                                                      << u"Northwind Holdings"_s << QString() << QChar(u'N');
        QTest::newRow("no schedule yet: session")
            << false << QJsonObject() << true << u"Board Room A"_s << u"Northwind Holdings"_s
            << u"https://cdn.example/northwind.png"_s << QChar(u'N');
        QTest::newRow("nothing known")
            << false << QJsonObject() << false << u"Meeting room"_s << QString() << QString() << QChar(u'Q');
        // The ftp address is passed on in logoUrl, but hasWebLogo must be false for it, as the
        // prefix check at the end of headerNames works out.
        QTest::newRow("ftp logo") << true << roomJson(u"R"_s, QString(), u"ftp://x/l.png"_s) << false
                                  << u"R"_s << QString() << u"ftp://x/l.png"_s << QChar(u'Q');
    }

    // Names come from the held schedule, then the session, then fixed defaults; a held schedule decides
    // the logo even when it has none; the badge's letter is the trimmed company's, else the product's.
    void headerNames()
    {
        QFETCH(bool, held);
        QFETCH(QJsonObject, heldRoom);
        QFETCH(bool, session);
        std::optional<RoomSchedule> schedule;
        if (held)
            schedule = RoomSchedule::fromJson({{u"room"_s, heldRoom}});
        const AuthState state = pairedRoom();
        // A null pointer stands for having no session.
        const RoomHeader h = RoomHeader::of(schedule, session ? &state : nullptr);
        QTEST(h.roomName, "room");
        QTEST(h.companyName, "company");
        QTEST(h.logoUrl, "logo");
        QTEST(h.initial(), "initial");
        QCOMPARE(h.hasWebLogo(), h.logoUrl.startsWith(u"http"_s));
    }

    void pairingAnswers_data()
    {
        // An empty error column means that pairing must succeed.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("paired") << 200
                                << R"({"accessToken":"tok-r","roomDeviceId":"d1","room":{"roomName":"A"}})"_ba
                                << QString();
        // A 200 with an empty token is told apart from a bad code and has its own text.
        QTest::newRow("no token") << 200 << R"({"accessToken":"","room":{}})"_ba
                                  << u"Pairing did not return a token. Try again."_s;
        // With no message to show, a list with a 200 and a bare 404 end in the same fixed text.
        QTest::newRow("not an object")
            << 200 << R"(["tok"])"_ba << u"That pairing code is invalid or has expired."_s;
        QTest::newRow("server message")
            << 400 << R"({"message":"Code already used."})"_ba << u"Code already used."_s;
        // The reason is also read from "error", not just from "message".
        QTest::newRow("server error key") << 410 << R"({"error":"Expired."})"_ba << u"Expired."_s;
        QTest::newRow("empty 404") << 404 << QByteArray()
                                   << u"That pairing code is invalid or has expired."_s;
    }

    // Pairing on its own client: the address as typed (trimmed), JSON accepted, the code trimmed and
    // never a session's token; refusals carry the server's text or the fixed one.
    void pairingAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        _server->route("POST", u"/api/room-devices/pair"_s,
                       [&](const RecordedRequest&) { return answerOf(body, status); });
        RoomRepository rooms(_http);
        const QString address = u"  "_s + _server->baseUrl().toString() + u" "_s;
        QString thrown;
        std::optional<RoomPairResult> result;
        // thrown stays empty when nothing is thrown, so the single comparison below covers both
        // outcomes: a call that wrongly succeeds shows as an empty text against the expected one.
        try {
            result = waitTask(rooms.pair(address, u" room-4411 "_s));
        } catch (...) {
            thrown = userErrorMessage(std::current_exception());
        }
        QCOMPARE(thrown, error);
        // QCOMPARE has left the function if the texts differ, so an empty error here means that
        // result holds a value.
        if (error.isEmpty()) {
            QCOMPARE(result->accessToken, u"tok-r"_s);
            QCOMPARE(result->room.roomName, u"A"_s);
        }
        const QList<RecordedRequest> sent = _server->requests("POST", u"/api/room-devices/pair"_s);
        // A refusal must not lead to a second attempt, and the index reads below need this one
        // entry.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].json().toObject(), QJsonObject({{u"code"_s, u"room-4411"_s}}));
        QVERIFY(!sent[0].hasHeader("Authorization"));
        QCOMPARE(sent[0].header("Accept"), "application/json"_ba);
    }

    // A server failure is the client's own error, and an unreachable server reads as one.
    void pairingFailures()
    {
        // The 503 carries a message as the refusals above do, yet it must surface as
        // HttpClientException and not as a refusal with the text "boom".
        _server->routeJson("POST", u"/api/room-devices/pair"_s, QJsonObject{{u"message"_s, u"boom"_s}}, 503);
        RoomRepository rooms(_http);
        QVERIFY_THROWS_EXCEPTION(HttpClientException,
                                 waitTask(rooms.pair(_server->baseUrl().toString(), u"X"_s)));
        // The inner scope creates a server just to learn its address and then destroys it, which
        // leaves a well-formed address with nobody listening.
        QString gone;
        {
            TestOrgServer closed;
            gone = closed.baseUrl().toString();
        }
        try {
            waitTask(rooms.pair(gone, u"X"_s));
            // QFAIL records the failure by itself, so reaching it is reported whatever the catch
            // block compares.
            QFAIL("pairing with nobody listening succeeded");
        } catch (...) {
            QCOMPARE(userErrorMessage(std::current_exception()),
                     u"Unable to reach the server. Check your connection and try again."_s);
        }
    }

    void scheduleAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::newRow("day") << 200 << R"({"room":{"roomName":"A"},"items":[{"title":"T"}]})"_ba << true;
        QTest::newRow("list") << 200 << R"([{"title":"T"}])"_ba << false;
        // This object would read as a day without meetings, so the status has to be checked as
        // well as the shape. Its message is not shown.
        QTest::newRow("404 object") << 404 << R"({"message":"No room"})"_ba << false;
        QTest::newRow("text") << 200 << "hello"_ba << false;
    }

    // Only a successful JSON object is a day; anything else is a failed load with the fixed text.
    void scheduleAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        _server->route("GET", u"/api/room/schedule"_s,
                       [&](const RecordedRequest&) { return answerOf(body, status); });
        RoomRepository rooms(_http);
        if (ok) {
            const RoomSchedule s = waitTask(rooms.schedule());
            QCOMPARE(s.room.roomName, u"A"_s);
            QCOMPARE(s.items.size(), 1);
        } else {
            try {
                waitTask(rooms.schedule());
                // Only ServerRefusal is caught; an exception of another type leaves the slot and
                // fails the test.
                QFAIL("a bad answer was read as a schedule");
            } catch (const ServerRefusal& e) {
                QCOMPARE(e.text(), u"Could not load the room schedule."_s);
            }
        }
    }
};

QTEST_GUILESS_MAIN(RoomRecordsTest)
#include "tst_room_records.moc"
