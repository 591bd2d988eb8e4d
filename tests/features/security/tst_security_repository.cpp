/*
 * Calls SecurityRepository against a test server and compares each result as one short text. An
 * operation's name ties the pieces together: perform turns it into a call and flattens the result,
 * endpointOf gives the request it should make, and _outcome adds the text for failures. One test
 * varies the server's answer and checks the outcome, the other checks the method, path and body
 * sent. A new operation therefore needs an entry in perform, in endpointOf and in the data tables.
 */
#include "core/errors/server_failure.h"
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "features/security/security_repository.h"
#include "org_server/test_org_server.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// Ids travel as one percent-encoded path segment.
const QString kDeviceId = u"d 1/x"_s;

// The name is taken by value so that the coroutine owns it across suspensions. The repository is
// only pointed to and must outlive the task.
QCoro::Task<QString> perform(SecurityRepository* repo, QString op)
{
    if (op == "devices"_L1) {
        // Each device is written as id:name, followed by * for the current one, - for a revoked
        // one and @ when the last-seen time could be read, as in "t1:Laptop*@".
        QStringList out;
        for (const TrustedDevice& d : co_await repo->devices())
            out << d.id + u':' + d.deviceName + (d.isCurrent ? u"*"_s : u""_s) +
                       (d.isRevoked ? u"-"_s : u""_s) + (d.lastSeenOnUtc.isValid() ? u"@"_s : u""_s);
        co_return out.join(u',');
    }
    if (op == "myDevices"_L1) {
        QStringList out;
        for (const MyDevice& d : co_await repo->myDevices())
            out << d.id + u':' + d.platform + u':' + d.fingerprintTail +
                       (d.lastSeenUtc.isValid() ? u"@"_s : u""_s);
        co_return out.join(u',');
    }
    if (op == "twoFa"_L1) {
        const TwoFaSettings s = co_await repo->twoFa();
        co_return u"on=%1 email=%2 %3/%4"_s
            .arg(s.twoFactorEnabled ? u"true"_s : u"false"_s, s.fallbackEmailEnabled ? u"true"_s : u"false"_s)
            .arg(s.backupCodesRemaining)
            .arg(s.backupCodesTotal);
    }
    // The two calls that return codes give the joined list, so no codes shows as an empty text and
    // not as "ok".
    if (op == "enableTwoFa"_L1)
        co_return (co_await repo->enableTwoFa()).join(u',');
    if (op == "regenerateBackupCodes"_L1)
        co_return (co_await repo->regenerateBackupCodes()).join(u',');
    if (op == "revokeDevice"_L1)
        co_await repo->revokeDevice(kDeviceId);
    else if (op == "signOutOtherDevices"_L1)
        co_await repo->signOutOtherDevices();
    else if (op == "signOutMyDevice"_L1)
        co_await repo->signOutMyDevice(kDeviceId);
    else if (op == "eraseMyDevice"_L1)
        co_await repo->eraseMyDevice(kDeviceId);
    else if (op == "disableTwoFa"_L1)
        co_await repo->disableTwoFa();
    else if (op == "setFallbackEmail"_L1)
        co_await repo->setFallbackEmail(false);
    else if (op == "changePassword"_L1)
        co_await repo->changePassword(u"Old pass 1"_s, u"New!Pass22"_s);
    else
        qFatal("unknown operation %s", qPrintable(op));
    // Reached only if the call returned without throwing, so "ok" stands for a write accepted by
    // the repository.
    co_return u"ok"_s;
}

struct Endpoint {
    QByteArray method;
    // Serves both to register the route and to look up the recorded request; {id} stands for one
    // path segment.
    QString pattern;
    // The JSON body sent, compact; empty for none.
    QByteArray body;
};

Endpoint endpointOf(const QString& op)
{
    // A POST without arguments still sends an empty JSON object, while GET and DELETE send no body
    // at all.
    static const QHash<QString, Endpoint> endpoints{
        {u"devices"_s, {"GET", u"/api/security/devices"_s, {}}},
        {u"myDevices"_s, {"GET", u"/api/devices/mine"_s, {}}},
        {u"twoFa"_s, {"GET", u"/api/security/2fa"_s, {}}},
        {u"revokeDevice"_s, {"DELETE", u"/api/security/devices/{id}"_s, {}}},
        {u"signOutOtherDevices"_s, {"POST", u"/api/security/devices/sign-out-others"_s, "{}"}},
        {u"signOutMyDevice"_s, {"POST", u"/api/devices/{id}/sign-out"_s, "{}"}},
        {u"eraseMyDevice"_s, {"POST", u"/api/devices/{id}/erase"_s, "{}"}},
        {u"enableTwoFa"_s, {"POST", u"/api/security/2fa/enable"_s, "{}"}},
        {u"regenerateBackupCodes"_s, {"POST", u"/api/security/2fa/backup-codes/regenerate"_s, "{}"}},
        {u"disableTwoFa"_s, {"POST", u"/api/security/2fa/disable"_s, "{}"}},
        {u"setFallbackEmail"_s, {"POST", u"/api/security/2fa/fallback-email"_s, R"({"enabled":false})"}},
        {u"changePassword"_s,
         {"POST", u"/api/account/change-password"_s,
          R"({"currentPassword":"Old pass 1","newPassword":"New!Pass22"})"}},
    };
    // An unknown name gives an empty Endpoint, not an error; it is perform that stops the run on
    // one.
    return endpoints.value(op);
}

} // namespace

// QObject has to be the first base class, as moc requires with multiple inheritance.
class SecurityRepositoryTest : public QObject, private testing::OrgServerFixture {
    Q_OBJECT

    QString _outcome(const QString& op)
    {
        // Lives until waitTask has finished the coroutine that points to it. The two prefixes
        // below tell a refusal with a readable sentence from a failure known only by its kind.
        SecurityRepository repo(_http);
        try {
            return testing::waitTask(perform(&repo, op));
        } catch (const ServerRefusal& e) {
            return u"error: "_s + e.text();
        } catch (const HttpClientException& e) {
            return u"client error: "_s + httpErrorKindName(e.kind());
        }
    }

private slots:
    // Qt Test runs this before each data row, so no row sees routes or requests left by another.
    void init() { startOrg(); }

    void cleanup() { stopOrg(); }

    void outcomes_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body"); // null: no body
        // Uses the marks written by perform. In the first row the bare "x" is skipped, and t2 has
        // neither - nor @ because the text "true" is no boolean and "soon" is no date.
        QTest::addColumn<QString>("expected");

        // --- reads: anything but a 200 of the expected shape is the empty value
        QTest::newRow("trusted devices")
            << u"devices"_s << 200
            << R"([{"id":"t1","deviceName":"Laptop","isCurrent":true,"lastSeenOnUtc":"2026-12-01T10:00:00Z"},
                                               "x",{"id":"t2","isRevoked":"true","lastSeenOnUtc":"soon"}])"_ba
            << u"t1:Laptop*@,t2:"_s;
        QTest::newRow("trusted devices object")
            << u"devices"_s << 200 << R"({"items":[{"id":"t1"}]})"_ba << u""_s;
        // The body is a valid list, yet the status decides first and the result is empty.
        QTest::newRow("trusted devices 404") << u"devices"_s << 404 << R"([{"id":"t1"}])"_ba << u""_s;
        // A 500 is not turned into the empty value like the 404 above: it comes out of the read as
        // an exception.
        QTest::newRow("trusted devices 500")
            << u"devices"_s << 500 << QByteArray() << u"client error: badResponse"_s;
        // A numeric id is accepted and becomes the text "7".
        QTest::newRow("my devices")
            << u"myDevices"_s << 200
            << R"([{"id":7,"platform":"Windows","fingerprintTail":"A1B2C3","lastSeenUtc":"2026-12-01T10:00:00Z"}])"_ba
            << u"7:Windows:A1B2C3@"_s;
        QTest::newRow("my devices 401 answer") << u"myDevices"_s << 401 << QByteArray() << u""_s;
        // A fractional count is cut off, not rounded: 3.9 gives 3.
        QTest::newRow("two-step")
            << u"twoFa"_s << 200
            << R"({"twoFactorEnabled":true,"fallbackEmailEnabled":true,"backupCodesRemaining":3.9,"backupCodesTotal":10})"_ba
            << u"on=true email=true 3/10"_s;
        // Text is not converted: "true" reads as false and "3" as 0, the same as missing keys.
        QTest::newRow("two-step text values")
            << u"twoFa"_s << 200 << R"({"twoFactorEnabled":"true","backupCodesRemaining":"3"})"_ba
            << u"on=false email=false 0/0"_s;
        QTest::newRow("two-step not an object")
            << u"twoFa"_s << 200 << R"([{"twoFactorEnabled":true}])"_ba << u"on=false email=false 0/0"_s;
        QTest::newRow("two-step 404")
            << u"twoFa"_s << 404 << R"({"twoFactorEnabled":true})"_ba << u"on=false email=false 0/0"_s;

        // --- writes: 200 or 204, else the server's "message", else the action's sentence
        const QList<std::pair<QString, QString>> writes{
            {u"revokeDevice"_s, u"revoke the device"_s},
            {u"signOutOtherDevices"_s, u"sign out other devices"_s},
            {u"signOutMyDevice"_s, u"sign out the device"_s},
            {u"eraseMyDevice"_s, u"erase the device"_s},
            {u"disableTwoFa"_s, u"disable two-step verification"_s},
            {u"setFallbackEmail"_s, u"update the email fallback"_s},
            {u"changePassword"_s, u"change your password"_s},
            {u"enableTwoFa"_s, u"update two-step verification"_s},
            {u"regenerateBackupCodes"_s, u"update two-step verification"_s},
        };
        for (const auto& [op, words] : writes) {
            // A 204 has no body to take codes from, so these two succeed with an empty list where
            // the other writes give "ok".
            const bool codes = op == u"enableTwoFa" || op == u"regenerateBackupCodes";
            QTest::addRow("%s 204", qPrintable(op)) << op << 204 << QByteArray() << (codes ? u""_s : u"ok"_s);
            QTest::addRow("%s 404", qPrintable(op))
                << op << 404 << QByteArray() << u"error: Failed to %1 (404)."_s.arg(words);
            // The server's "message" replaces the whole sentence, status number included, and the
            // "error" key beside it is ignored.
            QTest::addRow("%s 400 message", qPrintable(op))
                << op << 400 << R"({"message":"Not allowed right now","error":"x"})"_ba
                << u"error: Not allowed right now"_s;
        }
        // The status alone makes a write succeed; "ok":false in the body changes nothing.
        QTest::newRow("write 200") << u"eraseMyDevice"_s << 200 << R"({"ok":false})"_ba << u"ok"_s;
        QTest::newRow("write 201 is no success")
            << u"disableTwoFa"_s << 201 << R"({})"_ba
            << u"error: Failed to disable two-step verification (201)."_s;
        // A null message counts as none, so the action's own sentence is used.
        QTest::newRow("write null message") << u"eraseMyDevice"_s << 409 << R"({"message":null})"_ba
                                            << u"error: Failed to erase the device (409)."_s;
        QTest::newRow("write message only under another key")
            << u"revokeDevice"_s << 400 << R"({"error":"nope"})"_ba
            << u"error: Failed to revoke the device (400)."_s;
        QTest::newRow("password refused with 401 answer")
            << u"changePassword"_s << 401 << R"({"message":"Current password is incorrect."})"_ba
            << u"error: Current password is incorrect."_s;
        // Unlike a 4xx, a 500 never gets as far as its message: the caller sees a client error.
        QTest::newRow("write 500") << u"eraseMyDevice"_s << 500 << R"({"message":"x"})"_ba
                                   << u"client error: badResponse"_s;
        // The order is kept, and a code sent as a number becomes text instead of being dropped.
        QTest::newRow("codes in order")
            << u"enableTwoFa"_s << 200 << R"({"backupCodes":["c-1","c-2",3]})"_ba << u"c-1,c-2,3"_s;
        QTest::newRow("codes not a list")
            << u"regenerateBackupCodes"_s << 200 << R"({"backupCodes":"c-1"})"_ba << u""_s;
    }

    void outcomes()
    {
        QFETCH(QString, op);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        const Endpoint e = endpointOf(op);
        // Status and body are captured by value because the handler runs later, when the request
        // arrives. The null test matters: an empty but non-null body would be sent as JSON.
        _server->route(e.method, e.pattern, [status, body](const RecordedRequest&) {
            return body.isNull() ? TestResponse::empty(status)
                                 : TestResponse::bytes(body, "application/json", status);
        });
        QTEST(_outcome(op), "expected");
    }

    void requests_data()
    {
        QTest::addColumn<QString>("op");
        for (const QString& op :
             {u"devices"_s, u"myDevices"_s, u"twoFa"_s, u"revokeDevice"_s, u"signOutOtherDevices"_s,
              u"signOutMyDevice"_s, u"eraseMyDevice"_s, u"enableTwoFa"_s, u"regenerateBackupCodes"_s,
              u"disableTwoFa"_s, u"setFallbackEmail"_s, u"changePassword"_s})
            QTest::newRow(qPrintable(op)) << op;
    }

    void requests()
    {
        QFETCH(QString, op);
        const Endpoint e = endpointOf(op);
        // The same bare 204 serves reads and writes, since only the request is examined and the
        // outcome is thrown away.
        _server->route(e.method, e.pattern, [](const RecordedRequest&) { return TestResponse::empty(204); });
        _outcome(op);
        const RecordedRequest sent = _server->lastRequest(e.method, e.pattern);
        QCOMPARE(sent.method, e.method);
        // The decoded path must hold the id as given, and the raw one its escaped form: "d 1/x"
        // travels as d%201%2Fx. An unescaped slash would split the id into two segments.
        if (e.pattern.contains(u"{id}"_s)) {
            QVERIFY2(sent.path.contains(kDeviceId), qPrintable(sent.path));
            QVERIFY2(sent.rawPath.contains("d%201%2Fx"), sent.rawPath.constData());
        }
        // Parsed and printed again so that spacing on the wire does not matter. QJsonObject keeps
        // its keys sorted, so the bodies in endpointOf must list theirs alphabetically.
        const QByteArray body = sent.body.isEmpty()
                                    ? QByteArray()
                                    : QJsonDocument::fromJson(sent.body).toJson(QJsonDocument::Compact);
        QCOMPARE(body, e.body);
    }
};

QTEST_GUILESS_MAIN(SecurityRepositoryTest)
#include "tst_security_repository.moc"
