#include "features/guest/guest_call_repository.h"
#include "features/guest/guest_host_repository.h"
#include "org_server/guest_calls.h"
#include "org_server/test_org_server.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The claims of a media-room token.
QJsonObject claimsOf(const QString& token)
{
    const QList<QStringView> parts = QStringView(token).split(u'.');
    if (parts.size() != 3)
        return {};
    return QJsonDocument::fromJson(
               QByteArray::fromBase64(parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding))
        .object();
}

QString ticketText(const std::optional<GuestTicket>& t)
{
    return t ? u"ticket "_s + t->status : u"none"_s;
}

} // namespace

// The guest's own client against the test organisation server, and the organisation's guest calls it
// talks to.
class GuestCallRepositoryTest : public QObject, private OrgServerFixture {
    Q_OBJECT

private Q_SLOTS:
    void init() { startOrg(); }

    void cleanup() { stopOrg(); }

    void answers_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("join") << u"join"_s << 200 << R"({"status":"pending","ticketId":"t1"})"_ba
                              << u"ticket pending"_s;
        QTest::newRow("join 201") << u"join"_s << 201 << R"({"status":"pending"})"_ba << u"ticket pending"_s;
        QTest::newRow("join 404 object") << u"join"_s << 404 << R"({"status":"pending"})"_ba << u"none"_s;
        QTest::newRow("join 200 list") << u"join"_s << 200 << R"([{"status":"pending"}])"_ba << u"none"_s;
        QTest::newRow("join not JSON") << u"join"_s << 200 << "text:<html/>"_ba << u"none"_s;
        QTest::newRow("join 500") << u"join"_s << 500 << R"({"status":"pending"})"_ba << u"none"_s;
        QTest::newRow("poll") << u"poll"_s << 200 << R"({"status":"admitted","token":"tk"})"_ba
                              << u"ticket admitted"_s;
        QTest::newRow("poll 403") << u"poll"_s << 403 << R"({"status":"denied"})"_ba << u"none"_s;
        QTest::newRow("poll dropped") << u"poll"_s << 0 << "drop"_ba << u"none"_s;
    }

    void answers()
    {
        QFETCH(QString, op);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        const QByteArray method = op == "join"_L1 ? "POST" : "GET";
        const QString pattern = op == "join"_L1 ? u"/api/guest/join"_s : u"/api/guest/ticket/{id}"_s;
        _server->route(method, pattern, [status, body](const RecordedRequest&) {
            if (body.startsWith("text:"))
                return TestResponse::text(body.mid(5), status);
            return TestResponse::bytes(body, "application/json", status);
        });
        if (body == "drop")
            _server->setFault(method, pattern, RouteFault::dropConnection());
        GuestCallRepository repo(_server->baseUrl().toString());
        const std::optional<GuestTicket> t =
            op == "join"_L1 ? waitTask(repo.join(u" K1 "_s, u" Lina "_s)) : waitTask(repo.poll(u"t/1"_s));
        QCOMPARE(ticketText(t), expected);

        const RecordedRequest sent = _server->lastRequest(method, pattern);
        if (op == "join"_L1)
            QCOMPARE(sent.body, R"({"code":"K1","name":"Lina"})"_ba);
        else
            QCOMPARE(sent.rawPath, "/api/guest/ticket/t%2F1"_ba);
        // Nothing of a member's session or device goes to the guest's server.
        for (const auto& [name, value] : sent.headers) {
            const QByteArray lower = name.toLower();
            QVERIFY2(lower != "authorization" && !lower.startsWith("x-") && lower != "cookie",
                     name.constData());
        }
    }

    void slowServerTimesOut()
    {
        _server->routeJson("GET", u"/api/guest/ticket/{id}"_s, QJsonObject{{u"status"_s, u"pending"_s}});
        _server->setFault("GET", u"/api/guest/ticket/{id}"_s, RouteFault::delayed(std::chrono::seconds(3)));
        GuestCallRepository repo(_server->baseUrl().toString(), std::chrono::milliseconds(300));
        QElapsedTimer waited;
        waited.start();
        QVERIFY(!waitTask(repo.poll(u"t1"_s)));
        QVERIFY(waited.elapsed() < 2500);
    }

    void refusedAddressesSendNothing_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("user info") << u"http://amira:secret@127.0.0.1:%1"_s;
        QTest::newRow("other scheme") << u"ftp://127.0.0.1:%1"_s;
        QTest::newRow("blank") << u"  "_s;
    }

    void refusedAddressesSendNothing()
    {
        QFETCH(QString, address);
        _server->routeJson("POST", u"/api/guest/join"_s, QJsonObject{{u"status"_s, u"pending"_s}});
        GuestCallRepository repo(address.contains(u"%1"_s) ? address.arg(_server->port()) : address);
        QVERIFY(!waitTask(repo.join(u"K1"_s, u"Lina"_s)));
        QVERIFY(_server->requests().isEmpty());
    }

    // The organisation's guest calls, from both sides.
    void guestWaitsThenIsAdmitted()
    {
        GuestCalls calls(*_server, {.mediaUrl = u"ws://127.0.0.1:7880"_s,
                                    .memberAuth = TestOrgServer::Auth::None,
                                    .member = [](const RecordedRequest&) {
                                        return GuestCallMember{u"amira@example.org"_s, u"Amira"_s};
                                    }});
        GuestHostRepository host(_http);
        const std::optional<HostSession> session = waitTask(host.startHostSession(u"Audit prep"_s));
        QVERIFY(session);
        QCOMPARE(session->invite.pin.size(), 6);
        QCOMPARE(session->invite.joinUrl,
                 _server->baseUrl().toString() + u"/j/"_s + session->invite.linkCode);
        QCOMPARE(claimsOf(session->hostToken).value(u"sub"_s).toString(), u"amira@example.org"_s);
        QCOMPARE(claimsOf(session->screenToken).value(u"sub"_s).toString(), u"amira@example.org#screen"_s);
        QCOMPARE(session->url, u"ws://127.0.0.1:7880"_s);

        GuestCallRepository guest(_server->baseUrl().toString());
        const std::optional<GuestTicket> waiting = waitTask(guest.join(session->invite.pin, u"Lina"_s));
        QVERIFY(waiting);
        QCOMPARE(waiting->status, u"pending"_s);
        const QList<PendingGuest> lobby = waitTask(host.listGuests(session->invite.inviteId));
        QCOMPARE(lobby.size(), 1);
        QCOMPARE(lobby.first().displayName, u"Lina"_s);
        QCOMPARE(waitTask(host.decide(session->invite.inviteId, lobby.first().ticketId, true)),
                 std::optional(u"admitted"_s));

        const std::optional<GuestTicket> in = waitTask(guest.poll(waiting->ticketId));
        QVERIFY(in && in->admitted());
        const QJsonObject claims = claimsOf(*in->token);
        QCOMPARE(claims.value(u"sub"_s).toString(), u"guest_"_s + waiting->ticketId);
        QCOMPARE(claims.value(u"video"_s)[u"room"_s].toString(), session->invite.roomName);

        QVERIFY(waitTask(host.muteParticipant(session->invite.inviteId, u"guest_"_s + waiting->ticketId)));
        QCOMPARE(calls.call(session->invite.inviteId)->muted, QStringList{u"guest_"_s + waiting->ticketId});
        const std::optional<GuestTicket> second = waitTask(guest.join(session->invite.linkCode, u"Omar"_s));
        QVERIFY(second);
        QCOMPARE(waitTask(host.listGuests(session->invite.inviteId)).size(), 2);
        QVERIFY(waitTask(host.removeGuest(session->invite.inviteId, second->ticketId)));
        QCOMPARE(waitTask(host.listGuests(session->invite.inviteId)).size(), 1);
        QVERIFY(waitTask(host.endScheduled(session->invite.inviteId)));
        QCOMPARE(waitTask(guest.poll(waiting->ticketId))->status, u"denied"_s);
        QVERIFY(!waitTask(guest.join(session->invite.linkCode, u"Omar"_s)));
    }

    void earlyGuestsWaitForTheStart()
    {
        const QDateTime now(QDate(2026, 12, 16), QTime(9, 0), QTimeZone::utc());
        GuestCalls calls(*_server, {.memberAuth = TestOrgServer::Auth::None, .now = [now] { return now; }});
        const GuestCall planned = calls.add({.title = u"Budget"_s,
                                             .lobbyEnabled = false,
                                             .scheduled = true,
                                             .scheduledStartUtc = now.addSecs(3600)});
        GuestCallRepository guest(_server->baseUrl().toString());
        const std::optional<GuestTicket> early = waitTask(guest.join(planned.linkCode, u"Lina"_s));
        QVERIFY(early && early->scheduled());
        QCOMPARE(early->startsAtUtc, std::optional(now.addSecs(3600)));
        QCOMPARE(early->serverNowUtc, std::optional(now));

        GuestHostRepository host(_http);
        QVERIFY(waitTask(host.startScheduled(planned.inviteId)));
        // Without a lobby the guest is let in as soon as the call runs.
        QVERIFY(waitTask(guest.poll(early->ticketId))->admitted());
        QVERIFY(waitTask(guest.join(planned.pin, u"Omar"_s))->admitted());
    }

    void plannedCallsAndTheirInvitees()
    {
        GuestCalls calls(*_server, {.memberAuth = TestOrgServer::Auth::None});
        GuestHostRepository host(_http);
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(1);
        const std::optional<ScheduledCall> made =
            waitTask(host.scheduleCall(u"Audit"_s, start, 45, u"Asia/Riyadh"_s, true, false, u"Scope"_s,
                                       {{.kind = u"external"_s,
                                         .userId = {},
                                         .email = u"l@x.org"_s,
                                         .name = u"Lina"_s,
                                         .lang = u"ar"_s}}));
        QVERIFY(made);
        QCOMPARE(made->durationMinutes, 45);
        QCOMPARE(made->recipientCount, 1);
        QVERIFY(waitTask(host.addRecipients(made->inviteId,
                                            {{.kind = u"internal"_s,
                                              .userId = u"u7"_s,
                                              .email = u"o@x.org"_s,
                                              .name = u"Omar"_s,
                                              .lang = {}}},
                                            false)));
        std::optional<ScheduledCallDetails> details = waitTask(host.scheduledDetails(made->inviteId));
        QVERIFY(details);
        QCOMPARE(details->recipients.size(), 2);
        QVERIFY(waitTask(host.removeRecipient(made->inviteId, details->recipients.first().id)));
        QVERIFY(waitTask(host.resendScheduled(made->inviteId, true)));
        QCOMPARE(calls.call(made->inviteId)->mailed,
                 (QList<QPair<QString, QString>>{{u"o@x.org"_s, u"ar"_s}}));
        QVERIFY(waitTask(host.reschedule(made->inviteId, u"Audit (moved)"_s, start.addDays(1), 30, u"UTC"_s,
                                         false, false, u""_s)));
        QCOMPARE(waitTask(host.listScheduled(false)).first().title, u"Audit (moved)"_s);
        QVERIFY(waitTask(host.revoke(made->inviteId)));
        QVERIFY(waitTask(host.listScheduled(false)).isEmpty());
        QCOMPARE(waitTask(host.listScheduled(true)).size(), 1);
        QCOMPARE(waitTask(host.listMyCalls()).size(), 1);
        QVERIFY(waitTask(host.listMyCalls()).first().isEnded);
    }

    void faultsTakeOver()
    {
        GuestCalls calls(*_server, {.memberAuth = TestOrgServer::Auth::None});
        const GuestCall call =
            calls.add({.title = u"Audit"_s, .startedUtc = QDateTime::currentDateTimeUtc()});
        _server->setFault("POST", u"/api/guest/join"_s, RouteFault::withStatus(503).times(1));
        GuestCallRepository guest(_server->baseUrl().toString());
        QVERIFY(!waitTask(guest.join(call.pin, u"Lina"_s)));
        QVERIFY(waitTask(guest.join(call.pin, u"Lina"_s)));
    }
};

QTEST_GUILESS_MAIN(GuestCallRepositoryTest)
#include "tst_guest_call_repository.moc"
