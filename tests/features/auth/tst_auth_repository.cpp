#include "features/auth/auth_exception.h"
#include "features/auth/session_harness.h"

#include "core/util/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;

namespace {

template <class T> std::pair<std::optional<T>, std::optional<AuthException>> attempt(QCoro::Task<T> task)
{
    try {
        return {waitTask(std::move(task)), std::nullopt};
    } catch (const AuthException& e) {
        return {std::nullopt, e};
    }
}

TestResponse answer(int status, const QByteArray& body, const QByteArray& contentType)
{
    return TestResponse::bytes(body, contentType, status);
}

} // namespace

// The sign-in requests against the test organisation server: exact bodies, how each answer reads and
// the exact failure texts.
class AuthRepositoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loginSendsTheBodyInItsOrder();
    void loginAnswers_data();
    void loginAnswers();
    void loginClientFailures();
    void loginTimeOut();
    void guestLoginSendsTrimmedValues();
    void guestLoginFailures_data();
    void guestLoginFailures();
    void forgotPassword_data();
    void forgotPassword();
    void forgotPasswordUnreachable();
    void approvalSteps_data();
    void approvalSteps();
    void approvalAnswers_data();
    void approvalAnswers();
    void emailCodeRequest_data();
    void emailCodeRequest();
    void approvalIdCannotChangeThePath();
};

void AuthRepositoryTest::loginSendsTheBodyInItsOrder()
{
    SessionHarness h;
    h.server->routeJson("POST", u"/api/account/login"_s, QJsonObject{{u"accessToken"_s, u"t"_s}});
    waitTask(h.repository()->login(u" sara "_s, u" p@ss "_s));
    const RecordedRequest r = h.server->lastRequest("POST", u"/api/account/login"_s);
    const QByteArray expected =
        R"({"userName":" sara ","password":" p@ss ","deviceFingerprint":")" + h.fingerprint().toLatin1() +
        R"(","deviceName":"BOARD-PC 7","deviceType":1,"operatingSystem":"windows","appVersion":"1.0.0"})";
    QCOMPARE(r.body, expected);
    QCOMPARE(r.header("Content-Type"), "application/json");
}

void AuthRepositoryTest::loginAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<bool>("isSuccess");
    QTest::addColumn<QString>("readStatus");
    QTest::addColumn<QString>("approvalId"); // "<none>" when absent
    QTest::addColumn<QString>("message");    // the failure's message; empty when a result comes back
    QTest::addColumn<bool>("blocked");

    const QByteArray json = "application/json";
    const QString none = u"<none>"_s;
    const QString plain399(399, u'x');
    QTest::newRow("token without status is a success")
        << 200 << R"({"accessToken":"abc","user":{"id":7,"userName":"sara"}})"_ba << json << true
        << u"Success"_s << none << QString() << false;
    QTest::newRow("success in other letter case")
        << 200 << R"({"status":"SUCCESS","accessToken":"abc"})"_ba << json << true << u"SUCCESS"_s << none
        << QString() << false;
    QTest::newRow("success without token is no success")
        << 200 << R"({"status":"Success"})"_ba << json << false << u"Success"_s << none << QString() << false;
    QTest::newRow("approval with a numeric id and no reference")
        << 200 << R"({"status":"needsDeviceApproval","pendingApprovalId":42})"_ba << json << false
        << u"needsDeviceApproval"_s << u"42"_s << QString() << false;
    QTest::newRow("null approval id is absent")
        << 200 << R"({"status":"NeedsDeviceApproval","pendingApprovalId":null})"_ba << json << false
        << u"NeedsDeviceApproval"_s << none << QString() << false;
    QTest::newRow("401 with a message")
        << 401 << R"({"message":"Wrong user name or password"})"_ba << json << false << QString() << none
        << u"Wrong user name or password"_s << false;
    QTest::newRow("401 with an empty message is not passed over for error")
        << 401 << R"({"message":"","error":"invalid_grant"})"_ba << json << false << QString() << none
        << u"Login failed (401)."_s << false;
    QTest::newRow("401 with only a title") << 401 << R"({"title":"Unauthorized"})"_ba << json << false
                                           << QString() << none << u"Unauthorized"_s << false;
    QTest::newRow("plain text of 399 characters is the message")
        << 401 << plain399.toLatin1() << "text/plain"_ba << false << QString() << none << plain399 << false;
    QTest::newRow("plain text of 400 characters is not")
        << 401 << QByteArray(400, 'x') << "text/plain"_ba << false << QString() << none
        << u"Login failed (401)."_s << false;
    QTest::newRow("blocked device with a blank message")
        << 403 << R"({"code":"device_blocked","message":"   "})"_ba << json << false << QString() << none
        << QString::fromLatin1(AuthRepository::kBlockedMessage) << true;
    QTest::newRow("blocked device with its own message")
        << 403 << R"({"code":"device_blocked","message":"  Blocked by IT  "})"_ba << json << false
        << QString() << none << u"Blocked by IT"_s << true;
    QTest::newRow("403 with another code")
        << 403 << R"({"code":"locked","message":"Account locked"})"_ba << json << false << QString() << none
        << u"Account locked"_s << false;
    QTest::newRow("200 with a list") << 200 << "[1,2]"_ba << json << false << QString() << none
                                     << u"Login failed (200)."_s << false;
}

void AuthRepositoryTest::loginAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(bool, isSuccess);
    QFETCH(QString, readStatus);
    QFETCH(QString, approvalId);
    QFETCH(QString, message);
    QFETCH(bool, blocked);

    SessionHarness h;
    h.server->route("POST", u"/api/account/login"_s,
                    [&](const RecordedRequest&) { return answer(status, body, contentType); });
    const auto [result, failure] = attempt(h.repository()->login(u"sara"_s, u"pw"_s));
    if (!message.isEmpty()) {
        QVERIFY(failure);
        QCOMPARE(failure->message(), message);
        QCOMPARE(failure->deviceBlocked(), blocked);
        QCOMPARE(h.unauthorisedSignOuts, 0); // a sign-in path never ends a session
        return;
    }
    QVERIFY(result);
    QCOMPARE(result->isSuccess(), isSuccess);
    QCOMPARE(result->status, readStatus);
    QCOMPARE(result->pendingApprovalId.value_or(u"<none>"_s), approvalId);
    QCOMPARE(result->registrationRefNo, QString());
}

void AuthRepositoryTest::loginClientFailures()
{
    SessionHarness h;
    h.server->routeJson("POST", u"/api/account/login"_s, QJsonObject{{u"message"_s, u"boom"_s}}, 500);
    auto [result, failure] = attempt(h.repository()->login(u"sara"_s, u"pw"_s));
    QVERIFY(failure);
    QCOMPARE(failure->message(), u"Unable to reach the server. Check your connection and try again."_s);
    QVERIFY(!failure->deviceBlocked());

    // Nothing listens on the port of a server that is gone.
    const QUrl gone = h.server->baseUrl();
    h.server.reset();
    std::tie(result, failure) = attempt(h.repository(gone)->login(u"sara"_s, u"pw"_s));
    QVERIFY(failure);
    QCOMPARE(failure->message(),
             u"Could not reach the server. Check the API URL and that Vesk.Api is running."_s);
}

void AuthRepositoryTest::loginTimeOut()
{
    ManualClock clock;
    SessionHarness h;
    h.clock = &clock;
    h.server->routeJson("POST", u"/api/account/login"_s, QJsonObject{});
    h.server->setFault("POST", u"/api/account/login"_s, RouteFault::neverAnswer());
    std::optional<AuthException> failure;
    auto task = [&]() -> QCoro::Task<> {
        try {
            co_await h.repository()->login(u"sara"_s, u"pw"_s);
        } catch (const AuthException& e) {
            failure = e;
        }
    };
    auto running = task();
    QVERIFY(h.server->waitForRequest("POST", u"/api/account/login"_s));
    // The receive limit counts from when the client has seen its request go out.
    QTest::qWait(50);
    clock.advance(std::chrono::seconds(31));
    QTRY_VERIFY(failure.has_value());
    QCOMPARE(failure->message(), u"The server took too long to respond."_s);
}

void AuthRepositoryTest::guestLoginSendsTrimmedValues()
{
    SessionHarness h;
    h.server->routeJson(
        "POST", u"/api/account/guest-login"_s,
        QJsonObject{{u"accessToken"_s, u"g"_s}, {u"meetingId"_s, 12}, {u"email"_s, u"g@x.example"_s}});
    const GuestLoginResult result =
        waitTask(h.repository()->guestLogin(u"  g@x.example "_s, u" 1234 "_s, u"\t9876\n"_s));
    QCOMPARE(h.server->lastRequest("POST", u"/api/account/guest-login"_s).body,
             R"({"email":"g@x.example","securityCode":"1234","passcode":"9876"})"_ba);
    QVERIFY(result.isSuccess());
    QCOMPARE(result.meetingId, u"12"_s);
    QCOMPARE(result.name, QString());
}

void AuthRepositoryTest::guestLoginFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    const QString invalid =
        u"Invalid or expired invitation. Check the security code and passcode from your invitation email, and that you selected the right organisation."_s;
    QTest::newRow("400") << 400 << "{}"_ba << invalid;
    QTest::newRow("401") << 401 << "{}"_ba << invalid;
    QTest::newRow("404")
        << 404 << "{}"_ba
        << u"Guest sign-in isn't available on this organisation. Check that you selected the right organisation."_s;
    QTest::newRow("200 without an object")
        << 200 << "\"ok\""_ba << u"We couldn't complete guest sign-in. Please try again."_s;
    QTest::newRow("409") << 409 << "{}"_ba << u"We couldn't complete guest sign-in. Please try again."_s;
    QTest::newRow("500") << 500 << "{}"_ba
                         << u"The server had a problem signing you in. Please try again in a moment."_s;
}

void AuthRepositoryTest::guestLoginFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    SessionHarness h;
    h.server->route("POST", u"/api/account/guest-login"_s,
                    [&](const RecordedRequest&) { return answer(status, body, "application/json"); });
    const auto [result, failure] = attempt(h.repository()->guestLogin(u"g@x.example"_s, u"1"_s, u"2"_s));
    QVERIFY(failure);
    QCOMPARE(failure->message(), message);
    QVERIFY(!failure->deviceBlocked());
}

void AuthRepositoryTest::forgotPassword_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<int>("first");  // status of "/api/account/forgot-password"
    QTest::addColumn<int>("second"); // status of "/Account/ForgetPassword"; 0: no route
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("requests");
    QTest::newRow("accepted") << u" a@b.example "_s << 200 << 0 << 200 << 1;
    QTest::newRow("older path after 404") << u"a@b.example"_s << 404 << 200 << 200 << 2;
    QTest::newRow("both 404") << u"a@b.example"_s << 404 << 404 << 404 << 2;
    QTest::newRow("405 is the result") << u"a@b.example"_s << 405 << 200 << 405 << 1;
    QTest::newRow("500 is unreachable; no second try") << u"a@b.example"_s << 500 << 200 << 0 << 1;
    QTest::newRow("only spaces: nothing sent") << u"   "_s << 200 << 200 << 400 << 0;
}

void AuthRepositoryTest::forgotPassword()
{
    QFETCH(QString, email);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, result);
    QFETCH(int, requests);
    SessionHarness h;
    h.server->routeJson("POST", u"/api/account/forgot-password"_s, QJsonObject{}, first);
    if (second)
        h.server->routeJson("POST", u"/Account/ForgetPassword"_s, QJsonObject{}, second);
    QCOMPARE(waitTask(h.repository()->forgotPassword(email)), result);
    const QList<RecordedRequest> sent = h.server->requests("POST", u"/api/account/forgot-password"_s) +
                                        h.server->requests("POST", u"/Account/ForgetPassword"_s);
    QCOMPARE(sent.size(), requests);
    for (const RecordedRequest& r : sent)
        QCOMPARE(r.body, R"({"email":"a@b.example"})"_ba);
}

void AuthRepositoryTest::forgotPasswordUnreachable()
{
    SessionHarness h;
    const QUrl gone = h.server->baseUrl();
    h.server.reset();
    QCOMPARE(waitTask(h.repository(gone)->forgotPassword(u"a@b.example"_s)), 0);
}

void AuthRepositoryTest::approvalSteps_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("extra"); // the body after the fingerprint
    QTest::newRow("status") << u"status"_s << u"/api/account/device-approvals/ap-9/status"_s << QByteArray();
    QTest::newRow("verify code") << u"verify"_s << u"/api/account/device-approvals/ap-9/email-otp/verify"_s
                                 << R"(,"code":"123456")"_ba;
    QTest::newRow("backup code") << u"backup"_s << u"/api/account/device-approvals/ap-9/backup-code"_s
                                 << R"(,"backupCode":"ABCD-EFGH")"_ba;
}

void AuthRepositoryTest::approvalSteps()
{
    QFETCH(QString, step);
    QFETCH(QString, path);
    QFETCH(QByteArray, extra);
    SessionHarness h;
    h.server->routeJson(
        "POST", path,
        QJsonObject{{u"status"_s, u"Approved"_s},
                    {u"accessToken"_s, u"tok"_s},
                    {u"user"_s, QJsonObject{{u"id"_s, u"u1"_s}, {u"fullName"_s, u"Sara"_s}}}});
    const std::shared_ptr<AuthRepository> repository = h.repository();
    DeviceApprovalStatus status;
    if (step == "status"_L1)
        status = waitTask(repository->checkApprovalStatus(u"ap-9"_s));
    else if (step == "verify"_L1)
        status = waitTask(repository->verifyEmailOtp(u"ap-9"_s, u"123456"_s));
    else
        status = waitTask(repository->redeemBackupCode(u"ap-9"_s, u"ABCD-EFGH"_s));
    QCOMPARE(h.server->lastRequest("POST", path).body,
             R"({"deviceFingerprint":")" + h.fingerprint().toLatin1() + '"' + extra + '}');
    QCOMPARE(status.status, u"Approved"_s);
    QCOMPARE(status.accessToken, u"tok"_s);
    QCOMPARE(status.user.fullName, u"Sara"_s);
    QVERIFY(!status.isSuccess());
}

void AuthRepositoryTest::approvalAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("readStatus");
    QTest::addColumn<bool>("isSuccess");
    QTest::newRow("404 is pending") << 404 << R"({"status":"Success","accessToken":"t"})"_ba << u"Pending"_s
                                    << false;
    QTest::newRow("200 list is pending") << 200 << "[]"_ba << u"Pending"_s << false;
    QTest::newRow("success") << 200 << R"({"status":"success","accessToken":"t"})"_ba << u"success"_s << true;
    QTest::newRow("no status reads pending") << 200 << R"({"accessToken":"t"})"_ba << u"Pending"_s << false;
}

void AuthRepositoryTest::approvalAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, readStatus);
    QFETCH(bool, isSuccess);
    SessionHarness h;
    h.server->route("POST", u"/api/account/device-approvals/a1/status"_s,
                    [&](const RecordedRequest&) { return answer(status, body, "application/json"); });
    const DeviceApprovalStatus read = waitTask(h.repository()->checkApprovalStatus(u"a1"_s));
    QCOMPARE(read.status, readStatus);
    QCOMPARE(read.isSuccess(), isSuccess);
}

void AuthRepositoryTest::emailCodeRequest_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("sent");
    QTest::newRow("200") << 200 << true;
    QTest::newRow("204") << 204 << true;
    QTest::newRow("202") << 202 << false;
    QTest::newRow("429") << 429 << false;
}

void AuthRepositoryTest::emailCodeRequest()
{
    QFETCH(int, status);
    QFETCH(bool, sent);
    SessionHarness h;
    h.server->route("POST", u"/api/account/device-approvals/a1/email-otp"_s,
                    [&](const RecordedRequest&) { return TestResponse::empty(status); });
    QCOMPARE(waitTask(h.repository()->requestEmailOtp(u"a1"_s)), sent);
    QCOMPARE(h.server->lastRequest("POST", u"/api/account/device-approvals/a1/email-otp"_s).body,
             R"({"deviceFingerprint":")" + h.fingerprint().toLatin1() + "\"}");
}

void AuthRepositoryTest::approvalIdCannotChangeThePath()
{
    SessionHarness h;
    const DeviceApprovalStatus status = waitTask(h.repository()->checkApprovalStatus(u"../../x?y"_s));
    QCOMPARE(h.server->lastRequest().rawPath, "/api/account/device-approvals/..%2F..%2Fx%3Fy/status"_ba);
    QCOMPARE(status.status, u"Pending"_s);
}

QTEST_GUILESS_MAIN(AuthRepositoryTest)
#include "tst_auth_repository.moc"
