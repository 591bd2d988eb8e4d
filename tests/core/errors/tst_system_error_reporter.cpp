/*
 * Runs SystemErrorReporter against a local test server and follows a report from the exception
 * through the post, the queue in the preferences and the notice to the user. Later cases enter
 * through userErrorMessage() and reportSilently(), which decide whether a failure is reported at
 * all. The reporter is a single shared instance, so init() resets and wires it anew for each case,
 * and cleanup() lets go of it. Posts may still be running when a call returns, so the cases use
 * waitTask() or the QTRY macros before they count.
 */
#include "../network/http/http_harness.h"

#include "core/diag/diag_log.h"
#include "core/errors/app_exception.h"
#include "core/errors/system_error_reporter.h"
#include "core/errors/user_error_message.h"
#include "core/network/http/access_denied_exception.h"
#include "core/platform/preference_store.h"
#include "core/util/clock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <stdexcept>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;

namespace {

const QString kPath = QStringLiteral("/api/system-exceptions/client");
// The T marks a reference made by the client: ERR-20240101-T00042 matches, while the server's
// ERR-20240101-41 does not.
const QRegularExpression kTemporary(QStringLiteral("^ERR-\\d{8}-T\\d{5}$"));

// Each call makes a new exception object, so two failures with the same text count as two errors.
// To repeat one error, a test has to pass the same pointer again.
std::exception_ptr failure(const char* text)
{
    return std::make_exception_ptr(std::logic_error(text));
}

} // namespace

class SystemErrorReporterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void reportCarriesItsContext();
    void sameErrorIsReportedOnce();
    void eleventhReportInAMinuteIsQueued();
    void referencesFollowThePattern_data();
    void referencesFollowThePattern();
    void refusedReportIsPostedAgainWithoutSignIn_data();
    void refusedReportIsPostedAgainWithoutSignIn();
    void reportIsQueuedWhileTheServerIsDownAndFlushedOnTheNextStart();
    void queueKeepsTheNewestTwenty();
    void oneNoticeEveryThirtySeconds();
    void tokenNeverReachesAReport();
    void userMessages_data();
    void userMessages();
    void quietReportsSkipExpectedFailures();

private:
    SystemErrorReporter& reporter() { return SystemErrorReporter::instance(); }
    void connectTo(const QUrl& baseUrl);
    // Each entry is one report as JSON text, the oldest first. A key that was never written reads
    // as an empty list.
    QStringList queue() const
    {
        return _preferences->getStringList(QString::fromLatin1(SystemErrorReporter::kQueueKey))
            .value_or(QStringList());
    }

    // Harness, clock and client of earlier cases. An entry is added per case and kept until the
    // test object goes away.
    std::vector<
        std::tuple<std::unique_ptr<HttpHarness>, std::unique_ptr<ManualClock>, std::shared_ptr<HttpClient>>>
        _retired;
    std::unique_ptr<HttpHarness> _h;
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<QTemporaryDir> _folder;
    std::shared_ptr<PreferenceStore> _preferences;
    std::shared_ptr<HttpClient> _client;
    // The server's route reads this at each request, so a case can change the answer just by
    // assigning it.
    QString _reference;
    // Counted by the route that init() sets up; a case that installs a route of its own has to
    // count in another way.
    int _posts = 0;
    QStringList _notices;
};

void SystemErrorReporterTest::init()
{
    // Several cases search the whole log for a text, so lines of an earlier case could make them
    // pass.
    DiagLog::instance().clear();
    // A flush started by the last case may still be on its way: its client and clock stay alive.
    if (_h)
        _retired.emplace_back(std::move(_h), std::move(_clock), _client);
    // The old clock has been moved away, not destroyed, so requests still running can go on
    // reading it.
    _clock = std::make_unique<ManualClock>();
    _h = std::make_unique<HttpHarness>();
    _h->clock = _clock.get();
    _folder = std::make_unique<QTemporaryDir>();
    // The new folder gives each case an empty queue, and its path lets a case open the same file a
    // second time.
    _preferences = std::make_shared<PreferenceStore>(_folder->path() + "/preferences.ini");
    _reference = QStringLiteral("ERR-20240101-41");
    _posts = 0;
    _notices.clear();
    _h->server->route("POST", kPath, [this](const RecordedRequest&) {
        ++_posts;
        return TestResponse::json(QJsonObject{{"referenceNumber", _reference}});
    });
    // The reset comes first and connectTo() last: connecting sends what is queued, so clock,
    // preferences and callbacks have to be in place by then.
    reporter().reset();
    reporter().setClock(_clock.get());
    reporter().setPreferences(_preferences);
    reporter().setMessageFunction([this](const QString& text) { _notices << text; });
    reporter().setScreenSource([] { return QStringLiteral("MeetingsScreen"); });
    connectTo(_h->server->baseUrl());
}

// Leaves the shared reporter without a client and without the preferences of this case.
void SystemErrorReporterTest::cleanup()
{
    reporter().reset();
    reporter().setPreferences(nullptr);
}

void SystemErrorReporterTest::connectTo(const QUrl& baseUrl)
{
    _client = _h->client(baseUrl);
    // The client is fetched through a function that reads _client when called, so the reporter
    // follows a later change of that field.
    reporter().connect([] { return QStringLiteral("1.0.0"); }, [] { return QStringLiteral("BOARD-PC 7"); },
                       [this] { return _client; });
}

void SystemErrorReporterTest::reportCarriesItsContext()
{
    // Leaves a line in the log that has to come back among the breadcrumbs of the report.
    diag(QStringLiteral("meetings"), QStringLiteral("load"), QStringLiteral("page 1"));
    const QString reference = waitTask(
        reporter().report(failure("Index 4 out of range"), QStringLiteral("#0 f at src/core/x/y.cpp:12")));
    QCOMPARE(reference, _reference);
    const QJsonObject body = _h->server->lastRequest("POST", kPath).json().toObject();
    QCOMPARE(body.value("source").toInt(), 7);
    QCOMPARE(body.value("exceptionType").toString(), QStringLiteral("std::logic_error"));
    QCOMPARE(body.value("message").toString(), QStringLiteral("Index 4 out of range"));
    QCOMPARE(body.value("clientScreen").toString(), QStringLiteral("MeetingsScreen"));
    QCOMPARE(body.value("fileName").toString(), QStringLiteral("src/core/x/y"));
    QCOMPARE(body.value("lineNumber").toInt(), 12);
    QCOMPARE(body.value("methodName").toString(), QStringLiteral("f"));
    QCOMPARE(body.value("deviceName").toString(), QStringLiteral("BOARD-PC 7"));
    QCOMPARE(body.value("operatingSystem").toString(), QStringLiteral("windows"));
    QCOMPARE(body.value("appVersion").toString(), QStringLiteral("1.0.0"));
    QVERIFY(QDateTime::fromString(body.value("occurredUtc").toString(), Qt::ISODateWithMs).isValid());
    // A report sent directly leaves the number to the server; just a report that went through the
    // queue brings its own.
    QVERIFY(!body.contains("referenceNumber"));
    // The breadcrumbs travel as a string that itself holds a JSON array, hence the second parse.
    const QJsonArray crumbs = QJsonDocument::fromJson(body.value("breadcrumbs").toString().toUtf8()).array();
    QVERIFY(!crumbs.isEmpty() && crumbs.size() <= 30);
    QVERIFY(crumbs.first().toString().contains(QStringLiteral("[meetings]  load  page 1")));
    QVERIFY(DiagLog::instance().dump().contains(QStringLiteral("system error ") + _reference));
}

// The same exception object is reported twice. The second call has to return the first reference
// without another post, even though its display setting differs.
void SystemErrorReporterTest::sameErrorIsReportedOnce()
{
    const std::exception_ptr error = failure("once");
    const QString first = waitTask(reporter().report(error, {}, ErrorDisplay::fullMessage));
    const QString second = waitTask(reporter().report(error));
    QCOMPARE(second, first);
    QCOMPARE(_posts, 1);
}

void SystemErrorReporterTest::eleventhReportInAMinuteIsQueued()
{
    // The manual clock stands still, so all of these reports fall into the same minute.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(waitTask(reporter().report(failure("burst"))), _reference);
    // Over the limit the report is not lost: it gets a temporary reference and goes to the queue,
    // while the server still counts ten posts.
    const QString eleventh = waitTask(reporter().report(failure("burst")));
    QVERIFY2(kTemporary.match(eleventh).hasMatch(), qPrintable(eleventh));
    QCOMPARE(_posts, 10);
    QCOMPARE(queue().size(), 1);
    QCOMPARE(QJsonDocument::fromJson(queue().first().toUtf8()).object().value("referenceNumber").toString(),
             eleventh);

    // After 61 seconds the ten posts lie outside the minute. The server's reference coming back
    // shows that this report was posted and not queued.
    _clock->advance(std::chrono::seconds(61));
    QCOMPARE(waitTask(reporter().report(failure("later"))), _reference);
}

void SystemErrorReporterTest::referencesFollowThePattern_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("valid");
    QTest::newRow("server number") << "ERR-20240101-7" << true;
    QTest::newRow("nine digits") << "ERR-20240101-123456789" << true;
    QTest::newRow("client form") << "ERR-20240101-T00042" << true;
    QTest::newRow("base-32 form") << "ERR-240101-7KM9ZX" << true;
    QTest::newRow("no date") << "ERR-1" << false;
    QTest::newRow("leading zero") << "ERR-20240101-0" << false;
    QTest::newRow("ten digits") << "ERR-20240101-1234567890" << false;
    QTest::newRow("base-32 with I") << "ERR-240101-7KM9ZI" << false;
    QTest::newRow("lower case") << "err-20240101-7" << false;
    QTest::newRow("empty") << "" << false;
}

void SystemErrorReporterTest::referencesFollowThePattern()
{
    QFETCH(QString, reference);
    QFETCH(bool, valid);
    QCOMPARE(SystemErrorReporter::isValidReference(reference), valid);
    // The same text is now the server's answer, so the row tests the check itself and then what
    // the reporter makes of it.
    _reference = reference;
    const QString handedBack = waitTask(reporter().report(failure("pattern")));
    if (valid) {
        QCOMPARE(handedBack, reference);
        QVERIFY(queue().isEmpty());
    } else {
        // Not stored: queued with a reference of the client's own, posted again at the next flush.
        QVERIFY(kTemporary.match(handedBack).hasMatch());
        QCOMPARE(queue().size(), 1);
        // The status was 200, yet without a usable reference the report does not count as stored.
        QVERIFY(DiagLog::instance().dump().contains(
            QStringLiteral("System error report not stored (HTTP 200).")));
    }
}

void SystemErrorReporterTest::refusedReportIsPostedAgainWithoutSignIn_data()
{
    QTest::addColumn<int>("refusal");
    QTest::addColumn<int>("signOuts");
    QTest::newRow("401 signs out") << 401 << 1;
    QTest::newRow("403 access denied") << 403 << 0;
}

void SystemErrorReporterTest::refusedReportIsPostedAgainWithoutSignIn()
{
    QFETCH(int, refusal);
    QFETCH(int, signOuts);
    // Takes the place of the route from init(). It refuses while the request carries a sign-in, so
    // just a second post without one can get the number.
    _h->server->route("POST", kPath, [refusal](const RecordedRequest& r) {
        if (r.hasHeader("Authorization"))
            return TestResponse::json(QJsonObject{{"message", "session ended"}}, refusal);
        return TestResponse::json(QJsonObject{{"referenceNumber", "ERR-20240101-77"}});
    });
    QCOMPARE(waitTask(reporter().report(failure("refused"))), QStringLiteral("ERR-20240101-77"));
    const auto posts = _h->server->requests("POST", kPath);
    QCOMPARE(posts.size(), 2);
    // The second post must carry nothing that ties it to the session, the device or the user.
    for (const char* name :
         {"Authorization", "X-Device-Fingerprint", "X-Desktop-User", "X-Correlation-Id", "X-Client-Source"})
        QVERIFY2(!posts.last().hasHeader(name), name);
    // The refusal changes the headers alone; the report itself is sent again unaltered.
    QCOMPARE(posts.last().json(), posts.first().json());
    // Gives a sign-out still waiting in the event loop the chance to arrive before the count is
    // read.
    QCoreApplication::processEvents();
    QCOMPARE(_h->signOuts, signOuts);
}

void SystemErrorReporterTest::reportIsQueuedWhileTheServerIsDownAndFlushedOnTheNextStart()
{
    QUrl gone;
    {
        // Started just to obtain an address: once the block ends, nothing listens there and a
        // connection fails.
        TestOrgServer stopped;
        gone = stopped.baseUrl();
    }
    connectTo(gone);
    const QString reference = waitTask(reporter().report(failure("while offline")));
    QVERIFY(kTemporary.match(reference).hasMatch());
    QCOMPARE(queue().size(), 1);
    QVERIFY(DiagLog::instance().dump().contains(QStringLiteral("report queued  ") + reference));

    // The next start: a fresh reporter over the same preferences, connected to a server that answers.
    reporter().reset();
    // A second store on the same file, so the queue has to come from the disk and not from memory.
    _preferences = std::make_shared<PreferenceStore>(_folder->path() + "/preferences.ini");
    // Has to precede connectTo(), which starts the flush and would otherwise find no queue to
    // send.
    reporter().setPreferences(_preferences);
    connectTo(_h->server->baseUrl());
    // connectTo() does not wait for the flush, so the post and the emptied queue are awaited.
    QTRY_COMPARE(_posts, 1);
    QTRY_VERIFY(queue().isEmpty());
    const QJsonObject posted = _h->server->lastRequest("POST", kPath).json().toObject();
    // The posted report keeps the temporary reference already given to the user, so the two can
    // still be matched.
    QCOMPARE(posted.value("referenceNumber").toString(), reference);
    QCOMPARE(posted.value("message").toString(), QStringLiteral("while offline"));
}

void SystemErrorReporterTest::queueKeepsTheNewestTwenty()
{
    // reset() keeps the preferences from init(), which is why the queue can still be written.
    reporter().reset(); // no client: every report is queued
    QStringList references;
    for (int i = 0; i < 21; ++i)
        references << waitTask(reporter().report(failure("queued")));
    const QStringList kept = queue();
    // Of 21 reports the oldest is dropped, so the first entry kept is the one at index 1.
    QCOMPARE(kept.size(), 20);
    QCOMPARE(QJsonDocument::fromJson(kept.first().toUtf8()).object().value("referenceNumber").toString(),
             references.at(1));
    QCOMPARE(QJsonDocument::fromJson(kept.last().toUtf8()).object().value("referenceNumber").toString(),
             references.last());
}

// On the clock the reports come at 0, 10, 31 and 91 seconds. The second falls within the 30
// seconds after the first notice and stays silent; the third is shown.
void SystemErrorReporterTest::oneNoticeEveryThirtySeconds()
{
    waitTask(reporter().report(failure("first"), {}, ErrorDisplay::fullMessage));
    _clock->advance(std::chrono::seconds(10));
    waitTask(reporter().report(failure("second"), {}, ErrorDisplay::referenceOnly));
    QCOMPARE(_notices, QStringList{SystemErrorReporter::genericMessage(_reference)});
    _clock->advance(std::chrono::seconds(21));
    waitTask(reporter().report(failure("third"), {}, ErrorDisplay::referenceOnly));
    QCOMPARE(_notices.size(), 2);
    QCOMPARE(_notices.last(), QStringLiteral("Reference number: ") + _reference);
    _clock->advance(std::chrono::seconds(60));
    // Enough time has passed for a new notice, so its absence is due to the default display
    // setting, which shows none.
    waitTask(reporter().report(failure("quiet")));
    QCOMPARE(_notices.size(), 2);
}

void SystemErrorReporterTest::tokenNeverReachesAReport()
{
    _h->server->routeJson("GET", "/api/meetings", QJsonObject{});
    // Sends a request with the token first, so that whatever it logs can end up in the breadcrumbs
    // of the report.
    waitTask(_client->get(QStringLiteral("/api/meetings")));
    const QString token = QString::fromLatin1(HttpHarness::kToken);
    // Puts the token both into the message and into the stack trace, since the two reach the
    // report separately.
    waitTask(reporter().report(std::make_exception_ptr(std::runtime_error(
                                   ("request failed: Authorization: Bearer " + token).toStdString())),
                               QStringLiteral("#0 send(token=") + token + QStringLiteral(")")));
    const QByteArray posted = _h->server->lastRequest("POST", kPath).body;
    // Without this check an empty body would pass the search below.
    QVERIFY(!posted.isEmpty());
    QVERIFY(!posted.contains(HttpHarness::kToken));
    QVERIFY(!DiagLog::instance().dump().contains(token));
}

void SystemErrorReporterTest::userMessages_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("reference"); // the "x-error-reference" header, when not empty
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("reports");

    const QString below = SystemErrorReporter::messageWithReferenceBelow();
    QTest::newRow("404 with a title") << 404 << R"({"title":"Meeting not found"})"_ba
                                      << ""_ba
                                      << "Meeting not found" << 0;
    // The markup is passed over and the next key is used, trimmed of its blanks.
    QTest::newRow("404 markup message falls through") << 404 << R"({"message":"<html>","detail":" Gone "})"_ba
                                                      << ""_ba
                                                      << "Gone" << 0;
    // With no text fit to show, the failure counts as unexpected: the sentence points to a
    // reference, and one report supplies it.
    QTest::newRow("404 without a usable key") << 404 << R"({"message":"<html>"})"_ba
                                              << ""_ba << below << 1;
    QTest::newRow("400 text body") << 400 << "Name is required"_ba
                                   << ""_ba
                                   << "Name is required" << 0;
    QTest::newRow("500 counts as unreachable")
        << 500 << R"({"message":"boom"})"_ba
        << ""_ba
        << "Unable to reach the server. Check your connection and try again." << 0;
    // The server has already given this failure a number, so that one is shown and no second
    // report is made.
    QTest::newRow("500 with the server's reference")
        << 500 << "{}"_ba
        << "ERR-20240101-99"_ba << SystemErrorReporter::genericMessage("ERR-20240101-99") << 0;
    QTest::newRow("403 access denied") << 403 << R"({"message":"Board members only"})"_ba
                                       << ""_ba
                                       << "Board members only" << 0;
    QTest::newRow("403 without message") << 403 << "{}"_ba
                                         << ""_ba
                                         << "Access denied" << 0;
    // Unlike 500, this status is not taken for an unreachable server, so it is reported.
    QTest::newRow("501 unexpected") << 501 << "{}"_ba
                                    << ""_ba << below << 1;
}

void SystemErrorReporterTest::userMessages()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, reference);
    QFETCH(QString, expected);
    QFETCH(int, reports);
    _h->server->route("GET", "/api/meetings/9", [=](const RecordedRequest&) {
        // The content type follows from the first character: a body that starts with a brace is
        // sent as JSON, the others as plain text.
        TestResponse r{status, body.startsWith('{') ? "application/json" : "text/plain", {}, body};
        if (!reference.isEmpty())
            r.withHeader("x-error-reference", reference);
        return r;
    });
    HttpRequestOptions strict; // every status below 500 is an answer; make it a failure to read it here
    strict.validateStatus = [](int s) { return s >= 200 && s < 300; };
    std::exception_ptr error;
    try {
        waitTask(_client->get(QStringLiteral("/api/meetings/9"), {}, strict));
    } catch (...) {
        error = std::current_exception();
    }
    // A null error also yields a sentence and a report, so without this check a request that did
    // not fail could look like a result.
    QVERIFY(error);
    QCOMPARE(userErrorMessage(error), expected);
    // userErrorMessage() returns its sentence at once, while the post follows in the background.
    QTRY_COMPARE(_posts, reports);
    // The reference itself arrives in the short bottom message once the report is stored.
    QTRY_COMPARE(_notices.size(), reports);
    if (reports)
        QCOMPARE(_notices.first(), QStringLiteral("Reference number: ") + _reference);
}

void SystemErrorReporterTest::quietReportsSkipExpectedFailures()
{
    // The leading word Exception: is cut off, since it means nothing to the user.
    QCOMPARE(userErrorMessage(std::make_exception_ptr(AppException("Exception: The file is too large."))),
             QStringLiteral("The file is too large."));
    // The type runtime_error says nothing about the network, so the failure has to be recognised
    // by its text.
    QCOMPARE(userErrorMessage(std::make_exception_ptr(std::runtime_error("Connection refused"))),
             QStringLiteral("Unable to reach the server. Check your connection and try again."));
    QCOMPARE(userErrorMessage(std::make_exception_ptr(AccessDeniedException(QStringLiteral("No")))),
             QStringLiteral("No"));
    QCOMPARE(_posts, 0);

    // Four failures that belong to normal operation: a message meant for the user, a lost network,
    // a denied access and a bad response. None may lead to a post.
    reportSilently(std::make_exception_ptr(AppException("Failed to load meetings (404).")));
    reportSilently(std::make_exception_ptr(std::runtime_error("Network is unreachable")));
    reportSilently(std::make_exception_ptr(AccessDeniedException()));
    reportSilently(std::make_exception_ptr(
        HttpClientException(HttpErrorKind::badResponse, HttpRequest{}, QStringLiteral("x"))));
    // Lets a post that was started by mistake get under way before the count is checked.
    QCoreApplication::processEvents();
    QCOMPARE(_posts, 0);
    // Shows that the silent path does report, so the zero above is not due to a reporter that is
    // switched off.
    reportSilently(failure("unexpected"));
    QTRY_COMPARE(_posts, 1);
    QVERIFY(_notices.isEmpty());

    // An error without details is unexpected: reported, and the sentence points below.
    QCOMPARE(userErrorMessage(nullptr), SystemErrorReporter::messageWithReferenceBelow());
    // The second post in this case: one for the unexpected failure and one for the null error.
    QTRY_COMPARE(_posts, 2);
}

QTEST_GUILESS_MAIN(SystemErrorReporterTest)
#include "tst_system_error_reporter.moc"
