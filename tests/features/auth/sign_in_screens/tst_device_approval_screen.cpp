/*
 * Checks the page that waits for another party to approve a device: polling for the answer, the
 * fallbacks by email code and backup code, and what happens when the token cannot be stored. Time
 * runs on the harness's manual clock, so the tests advance it by poll intervals while the HTTP
 * answers arrive through the real event loop. Routes and faults are set on the test server first,
 * then the clock or a button makes the page send its request. Results are read from the page, the
 * router's location, the keyring and the requests the server recorded.
 */
#include "core/l10n/locale_controller.h"
#include "core/storage/secure_store_keys.h"
#include "core/widgets/kit_error_panel.h"
#include "features/auth/ui/device_approval_screen.h"
#include "features/auth/ui/login_screen.h"
#include "sign_in_harness.h"
#include "support/accessibility_check.h"
#include "support/screenshots.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

namespace keys = quorvel::secure_keys;

// The four paths below repeat this id, so a change here has to be made in them too; otherwise the
// page asks for paths that no test has routed.
const QString kId = u"apr-7f3c91"_s;
const QString kStatusPath = u"/api/account/device-approvals/apr-7f3c91/status"_s;
const QString kOtpPath = u"/api/account/device-approvals/apr-7f3c91/email-otp"_s;
const QString kVerifyPath = u"/api/account/device-approvals/apr-7f3c91/email-otp/verify"_s;
const QString kBackupPath = u"/api/account/device-approvals/apr-7f3c91/backup-code"_s;
// Serves as the expected English text and, in the screenshots, as the key that L10n::t turns into
// Arabic.
const QString kTimedOut = u"Approval timed out. Please start the sign-in again."_s;

// The full answer that ends the wait: status, token and user. The status, code and backup routes
// can all use it, since the page handles the same shape from each.
QJsonObject approved()
{
    return {{u"status"_s, u"Success"_s}, {u"accessToken"_s, kToken}, {u"user"_s, sofia()}};
}

QJsonObject withStatus(const QString& status)
{
    return {{u"status"_s, status}};
}

// The approval page pushed over the sign-in page, as a sign-in that needs approval pushes it.
struct ApprovalHarness : SignInHarness {
    // A QPointer turns null when the page is destroyed, which lets a test see that the page is
    // gone after a sign-in and keeps tick() from touching a deleted widget.
    QPointer<DeviceApprovalScreen> page;

    // The base constructor runs first and returns with the sign-in page shown, so the scope and
    // the view exist when the approval page is made. The language has to be handed over through
    // `before`, because it must be in the preferences before the router is built.
    explicit ApprovalHarness(const QString& reference = u"NW-4821"_s, bool arabic = false)
        : SignInHarness(
              {.orgAllowsBiometric = false, .apiBaseUrl = {}, .before = [arabic](SignInHarness& harness) {
                   // The language the application starts in, as the route table applies it.
                   harness.preferences->setString(QString::fromLatin1(kAppLanguageKey),
                                                  arabic ? u"ar"_s : u"en"_s);
               }})
    {
        page = new DeviceApprovalScreen(*scope, kId, reference);
        view->push(page);
    }

    // Counts what reached the server, including checks that a fault answered with an error.
    int statusChecks() const { return int(server.requests("POST", kStatusPath).size()); }

    // Moves the clock by whole poll intervals, letting each check's answer arrive.
    void tick(int intervals = 1)
    {
        for (int i = 0; i < intervals; ++i) {
            // Both values are read before the clock moves, as advancing it can send the check and
            // change the page's state. With one check recorded, `before` is 1 and the wait below
            // is for the second.
            const int before = statusChecks();
            // A request is expected only from a live page that is polling, idle, not completed and
            // below its limit. Waiting in the other cases would use up the whole time-out for a
            // request that never comes.
            const bool counts = page && !page->isBusy() && !page->isCompleted() && page->isPolling() &&
                                page->checks() < DeviceApprovalScreen::kMaxChecks;
            clock.advance(DeviceApprovalScreen::kPollInterval);
            if (counts)
                server.waitForRequest("POST", kStatusPath, before + 1);
            // Lets the page handle what has already arrived before the next interval begins.
            QCoreApplication::processEvents();
        }
    }
};

} // namespace

// Each test builds its own harness, so checks counted, stored tokens and clock time do not carry
// over from one test to the next.
class DeviceApprovalScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Language, layout direction and theme belong to the whole process. Qt Test calls this after
    // each test and data row, even when a failed check left the test early, so the reset cannot
    // sit at the end of a test body.
    void cleanup()
    {
        L10n::setLanguage(AppLanguage::english);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        AppTheme::apply(AppTheme::light());
    }

    // Pins the first check to exactly one poll interval: nothing at one millisecond less, one
    // request when that millisecond passes. The first answer is Pending and leaves the page open;
    // the second carries the token.
    void approvedOnTheSecondCheckOpensTheSession()
    {
        ApprovalHarness h;
        int answered = 0;
        h.server.route("POST", kStatusPath, [&](const RecordedRequest&) {
            return TestResponse::json(++answered >= 2 ? approved() : withStatus(u"Pending"_s));
        });
        h.clock.advance(DeviceApprovalScreen::kPollInterval - std::chrono::milliseconds(1));
        // A real pause, so that a check sent too early would have time to reach the server and be
        // counted.
        QTest::qWait(50);
        QCOMPARE(h.statusChecks(), 0);
        h.clock.advance(std::chrono::milliseconds(1));
        QVERIFY(h.server.waitForRequest("POST", kStatusPath, 1));
        QTRY_COMPARE(answered, 1);
        QCOMPARE(h.location(), QString(route_paths::login));
        h.tick();
        QTRY_COMPARE(h.location(), QString(route_paths::welcome));
        QCOMPARE(h.stored(QString(keys::kAccessToken)), kToken);
        // Opening the session has also destroyed the approval page.
        QVERIFY(!h.page);
        const QJsonObject body = h.server.lastRequest("POST", kStatusPath).json().toObject();
        QVERIFY(!body.value(u"deviceFingerprint"_s).toString().isEmpty());
    }

    // The statuses are spelled in different letter cases on purpose: the page has to recognise
    // them whatever the case.
    void rejectedOrExpiredStopsPolling_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("rejected") << u"REJECTED"_s << u"Request rejected."_s;
        QTest::newRow("expired") << u"Expired"_s << u"Request expired."_s;
    }
    void rejectedOrExpiredStopsPolling()
    {
        QFETCH(QString, status);
        QFETCH(QString, message);
        ApprovalHarness h;
        h.server.routeJson("POST", kStatusPath, withStatus(status));
        h.tick();
        QTRY_COMPARE(h.page->message(), message);
        QVERIFY(!h.page->isPolling());
        // Three more intervals on the clock must leave the count at the single check that brought
        // the final status.
        h.clock.advance(DeviceApprovalScreen::kPollInterval * 3);
        QTest::qWait(50);
        QCOMPARE(h.statusChecks(), 1);
    }

    // A Success with an empty token is treated like an answer still pending: the page goes on
    // polling, shows no message and does not complete.
    void successWithoutATokenDoesNotComplete()
    {
        ApprovalHarness h;
        h.server.routeJson("POST", kStatusPath,
                           QJsonObject{{u"status"_s, u"Success"_s}, {u"accessToken"_s, u""_s}});
        h.tick(2);
        QTRY_COMPARE(h.statusChecks(), 2);
        QVERIFY(h.page && !h.page->isCompleted());
        QVERIFY(h.page->isPolling());
        QCOMPARE(h.page->message(), QString());
    }

    // Three 404 answers followed by Pending ones use up the limit together, so a failed check
    // costs as much as an answered one. The message comes with the tick after the last check, not
    // with the check itself, and the email code still works once polling has ended.
    void timesOutAfter150ChecksAndACodeStillCompletes()
    {
        ApprovalHarness h;
        h.server.routeJson("POST", kStatusPath, withStatus(u"Pending"_s));
        h.server.setFault("POST", kStatusPath, RouteFault::withStatus(404).times(3)); // failures count too
        h.tick(DeviceApprovalScreen::kMaxChecks);
        QTRY_COMPARE(h.statusChecks(), DeviceApprovalScreen::kMaxChecks);
        QCOMPARE(h.page->message(), QString());
        h.tick(); // the 151st tick sends nothing
        QCOMPARE(h.page->message(), kTimedOut);
        QVERIFY(!h.page->isPolling());
        QTest::qWait(50);
        QCOMPARE(h.statusChecks(), DeviceApprovalScreen::kMaxChecks);

        h.server.routeJson("POST", kOtpPath, QJsonObject{}, 204);
        // Approves the bare digits alone. The test types them with a space on either side, so
        // reaching the welcome page shows that the page trims the code.
        h.server.route("POST", kVerifyPath, [](const RecordedRequest& r) {
            return TestResponse::json(r.json().toObject().value(u"code"_s).toString() == u"246810"_s
                                          ? approved()
                                          : withStatus(u"Pending"_s));
        });
        QTest::mouseClick(h.page->requestCodeButton(), Qt::LeftButton);
        QTRY_VERIFY(h.page->codeField()->isVisibleTo(h.page));
        QTest::keyClicks(h.page->codeField(), u" 246810 "_s);
        QTest::mouseClick(h.page->verifyButton(), Qt::LeftButton);
        QTRY_COMPARE(h.location(), QString(route_paths::welcome));
        QCOMPARE(h.server.lastRequest("POST", kVerifyPath).json().toObject().value(u"code"_s).toString(),
                 u"246810"_s);
    }

    // While a backup code is being verified, three intervals pass without a request and without
    // raising checks(), so a slow step by the user does not shorten the time left for approval.
    void ticksDuringAUserStepNeitherCheckNorCount()
    {
        ApprovalHarness h;
        h.server.routeJson("POST", kStatusPath, withStatus(u"Pending"_s));
        h.server.routeJson("POST", kBackupPath, withStatus(u"Pending"_s));
        // The fault holds the request open, which keeps the page busy for as long as the test
        // needs.
        h.server.setFault("POST", kBackupPath, RouteFault::neverAnswer());
        QTest::keyClicks(h.page->backupCodeField(), u"NWBK-0000"_s);
        QTest::mouseClick(h.page->useBackupButton(), Qt::LeftButton);
        QVERIFY(h.page->isBusy());
        QVERIFY(!h.page->requestCodeButton()->isEnabled());
        QVERIFY(!h.page->useBackupButton()->isEnabled());
        QVERIFY(h.page->backupCodeField()->isEnabled());
        h.clock.advance(DeviceApprovalScreen::kPollInterval * 3);
        QTest::qWait(50);
        QCOMPARE(h.statusChecks(), 0);
        QCOMPARE(h.page->checks(), 0);
        h.server.clearFaults();
        // Ends the held request as a connection failure, which is what frees the page again.
        h.server.dropAllConnections();
        QTRY_VERIFY(!h.page->isBusy());
        // The dropped request failed: the connection sentence, not the invalid-code one.
        QVERIFY(!h.page->message().isEmpty());
    }

    // Status and body are the server's answer; message and codeSent are what the page should show
    // for it. The message of the 500 row is not compared, and the row of spaces expects no
    // request, so its answer is not used.
    void userSteps_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("codeSent");
        QTest::newRow("request 204") << u"request"_s << QString() << 204 << QByteArray() << QString() << true;
        QTest::newRow("request 200 any body")
            << u"request"_s << QString() << 200 << "[]"_ba << QString() << true;
        QTest::newRow("request 400") << u"request"_s << QString() << 400 << "{}"_ba
                                     << u"Could not send the email code."_s << false;
        QTest::newRow("request 500") << u"request"_s << QString() << 500
                                     << R"({"message":"Mail relay down"})"_ba << QString() << false;
        QTest::newRow("backup pending") << u"backup"_s << u"NWBK-0000"_s << 200
                                        << R"({"status":"Pending"})"_ba << u"Invalid backup code."_s << false;
        QTest::newRow("backup 404") << u"backup"_s << u"NWBK-0000"_s << 404 << "{}"_ba
                                    << u"Invalid backup code."_s << false;
        QTest::newRow("backup expired") << u"backup"_s << u"x"_s << 200 << R"({"status":"EXPIRED"})"_ba
                                        << u"Invalid backup code."_s << false;
        QTest::newRow("backup of spaces") << u"backup"_s << u"   "_s << 200 << "{}"_ba << QString() << false;
    }
    void userSteps()
    {
        QFETCH(QString, step);
        QFETCH(QString, code);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, codeSent);
        ApprovalHarness h;
        const QString path = step == u"request"_s ? kOtpPath : kBackupPath;
        h.server.route("POST", path, [&](const RecordedRequest&) {
            return TestResponse::bytes(body, "application/json", status);
        });
        if (step == u"request"_s) {
            QTest::mouseClick(h.page->requestCodeButton(), Qt::LeftButton);
        } else {
            QTest::keyClicks(h.page->backupCodeField(), code);
            QTest::mouseClick(h.page->useBackupButton(), Qt::LeftButton);
        }
        // A code of spaces trims to nothing and must not be sent. The wait then has to run out to
        // prove it, hence 200 ms instead of 5000.
        const bool sends = !code.trimmed().isEmpty() || step == u"request"_s;
        QCOMPARE(h.server.waitForRequest("POST", path, 1, std::chrono::milliseconds(sends ? 5000 : 200)),
                 sends);
        QTRY_VERIFY(!h.page->isBusy());
        if (status >= 500) {
            // The failure's own text, not the refusal sentence.
            QVERIFY(!h.page->message().isEmpty());
            QVERIFY(h.page->message() != u"Could not send the email code."_s);
        } else {
            QCOMPARE(h.page->message(), message);
        }
        // The code field and the request button trade places: once a code is sent the field shows
        // and the button goes, otherwise the reverse.
        QCOMPARE(h.page->isCodeSent(), codeSent);
        QCOMPARE(h.page->codeField()->isVisibleTo(h.page), codeSent);
        QCOMPARE(h.page->requestCodeButton()->isVisibleTo(h.page), !codeSent);
        QVERIFY(!h.page->isCompleted());
    }

    void referenceChipOnlyWhenGiven()
    {
        ApprovalHarness h{QString()};
        QVERIFY(!h.page->referenceChip()->isVisibleTo(h.page));
    }

    // An approval whose token cannot be written is neither completed nor lost: polling stops, the
    // page keeps the answer and offers a retry.
    void keyringRefusalOffersTryAgain()
    {
        ApprovalHarness h;
        h.server.routeJson("POST", kStatusPath, approved());
        h.keyring->refusedWrites.insert(QString(keys::kAccessToken));
        h.tick();
        QTRY_VERIFY(h.page->retryButton()->isVisibleTo(h.page));
        QVERIFY(!h.page->isCompleted());
        QVERIFY(!h.page->message().isEmpty());
        QCOMPARE(h.location(), QString(route_paths::login));
        QVERIFY(!h.page->isPolling());

        // The keyring works again: "Try again" applies the kept status without asking the server.
        h.keyring->refusedWrites.clear();
        // Taken before the retry, so an equal count afterwards shows that the server was not asked
        // again.
        const int checks = h.statusChecks();
        QTest::mouseClick(h.page->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(h.location(), QString(route_paths::welcome));
        QCOMPARE(h.stored(QString(keys::kAccessToken)), kToken);
        QCOMPARE(h.statusChecks(), checks);
    }

    void screenshots_data() { addAppearanceRows(); }
    // Theme, language and direction are set before the harness builds its widgets, and the same
    // language goes into the preferences so that the start-up does not switch it back.
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        const QString variant = appearanceName(dark, arabic);
        ApprovalHarness h(u"NW-4821"_s, arabic);
        h.server.routeJson("POST", kStatusPath, withStatus(u"Pending"_s));
        QCOMPARE(h.page->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        QVERIFY(expectAccessible(h.page));
        QVERIFY(h.window->grab().save(screenshotPath(u"device_approval_waiting_"_s + variant)));
        // The extra tick sends nothing; it is the one that brings up the time-out message.
        h.tick(DeviceApprovalScreen::kMaxChecks + 1);
        QTRY_COMPARE(h.page->message(), arabic ? L10n::t(kTimedOut) : kTimedOut);
        QVERIFY(expectAccessible(h.page));
        QVERIFY(h.window->grab().save(screenshotPath(u"device_approval_timed_out_"_s + variant)));
    }
};

// The .moc include after this is needed because the Q_OBJECT class is declared in a .cpp file and
// not in a header.
QTEST_MAIN(DeviceApprovalScreenTest)
#include "tst_device_approval_screen.moc"
