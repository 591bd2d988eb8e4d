#include "core/diag/diag_log.h"
#include "core/diag/legacy_recorder_settings.h"
#include "core/l10n/l10n.h"
#include "core/platform/platform_registry.h"
#include "core/platform/url_launcher.h"
#include "core/theme/app_theme.h"
#include "core/util/clock.h"
#include "core/util/open_file.h"
#include "core/widgets/app_choice_chip.h"
#include "features/live/ui/diagnostics_screen.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/recording_launcher.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

const QString kInfo = u"/api/ai-service/info"_s;

// A desktop that will not open what it is given.
class RefusingLauncher : public UrlLauncher {
public:
    // Kept as a constant so that the test of a failed save can compare the page's message with the
    // very text thrown here.
    static constexpr const char* kText = "The desktop could not open the file.";
    QCoro::Task<bool> launchUrl(QUrl url) override
    {
        throw RefusedFileOpenError(QString::fromLatin1(kText), url.toLocalFile());
        // Never reached, but a co_return makes this function a coroutine. The exception is then
        // stored in the task and comes out where the task is awaited, not at the call itself.
        co_return false;
    }
};

// The page on a member's scope against the test server, whose AI route answers as the test says and
// whose settings turn the recording panel on or off.
struct Harness : PageWindow {
    MemberScope member{memberSession(u"Amira Haddad"_s)};
    // The time stands still here, so the name of a saved file can be written out in a test.
    ManualClock clock{QDateTime(QDate(2026, 12, 15), QTime(6, 7, 8))};
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    // Turns null by itself when the page is deleted, for example by closing the window.
    QPointer<DiagnosticsScreen> page;

    explicit Harness(bool panel = true, int status = 200, QByteArray body = R"({"serviceUp":true})"_ba)
    {
        // The routes must be in place before openPage, because the page sends its requests as soon
        // as it is open.
        member.server.routeJson(
            "GET", u"/api/general-settings"_s,
            QJsonObject{
                {u"mobileFeatures"_s,
                 QJsonObject{{QString::fromLatin1(DiagnosticsScreen::kRecordingPanelSwitch), panel}}}});
        // Status and body are captured by value, since the handler runs long after the
        // constructor's parameters are gone.
        member.server.route("GET", kInfo, [status, body](const RecordedRequest&) {
            return TestResponse::bytes(body, "application/json", status);
        });
        PlatformRegistry::instance().add(QString::fromLatin1(UrlLauncher::kPluginName), launcher);
    }
    ~Harness()
    {
        // The body of a destructor runs before the members are destroyed, and the members go
        // before the PageWindow base. Closing here makes sure that no page still uses the scope or
        // the clock when they go.
        closePages();
        PlatformRegistry::instance().clear();
    }

    // Opens the page and waits for the probe that follows its first frame.
    void openPage()
    {
        page = open(new DiagnosticsScreen(*member.scope, &clock));
        showWindow({460, 720});
        // Waits for the request first: checking() can still be false before the probe starts, so
        // waiting for that alone could end too early.
        QTRY_COMPARE(member.server.requests("GET", kInfo).size(), 1);
        QTRY_VERIFY(!page->checking());
    }
    AppChoiceChip* chip(const QString& name) const { return shown<AppChoiceChip>(name); }
    // Clicks the shown, enabled button (an icon button or a chip) of this name.
    void press(const QString& name) const
    {
        // A widget that is not shown gives null, so the check covers both a missing and a disabled
        // button and prints the name that was looked for.
        auto* b = shown<QAbstractButton>(name);
        QVERIFY2(b && b->isEnabled(), qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

} // namespace

class DiagnosticsScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        // The log and the recorder settings outlive each test, so lines or switches left by one
        // would otherwise show up in the next.
        DiagLog::instance().clear();
        LegacyRecorderSettings::instance() = {};
    }

    void probeOnOpen_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("message");
        QTest::newRow("up") << 200 << R"({"serviceUp":true})"_ba << true
                            << u"Quorvel AI is reachable through your server."_s;
        QTest::newRow("down")
            << 200 << R"({"serviceUp":false})"_ba << false
            << u"Your server is running but cannot reach the AI service. Check the AI server "
               "is deployed and started."_s;
        QTest::newRow("signed out")
            << 401 << "{}"_ba << false
            << u"The server rejected your session (HTTP 401). Sign out and back in, then "
               "retry."_s;
        QTest::newRow("no endpoint")
            << 404 << "{}"_ba << false
            << u"Your server is reachable but does not have the AI endpoint yet — deploy "
               "the latest Vesk.Web build."_s;
        // The body claims the service is up, but the status decides: with 500 the page must not
        // report it as reachable.
        QTest::newRow("server error") << 500 << R"({"serviceUp":true})"_ba << false
                                      << u"Unexpected response from your server (HTTP 500)."_s;
    }

    void probeOnOpen()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, reachable);
        Harness h(true, status, body);
        h.openPage();
        // reachable() is an optional that is empty while no answer is known, so this also tells
        // "not reachable" from "not yet asked".
        QCOMPARE(h.page->reachable(), std::optional(reachable));
        QTEST(h.text(u"diagnosticsStatus"_s), "message");
        // The sign-in token goes to the server, never onto the page.
        QCOMPARE(h.member.server.lastRequest("GET").header("Authorization"), "Bearer member-token"_ba);
        QVERIFY(h.shown<QAbstractButton>(u"diagnosticsRecheck"_s)->isEnabled());
    }

    void recheckWithoutAServer()
    {
        Harness h;
        h.openPage();
        QCOMPARE(h.page->reachable(), std::optional(true));
        // Borrows a port from a second server that is destroyed at the end of the block, which
        // leaves an address where nothing should be listening any more.
        quint16 closed = 0;
        {
            TestOrgServer gone;
            closed = gone.port();
        }
        // The change of address must be finished before the button is pressed, or the probe could
        // still go to the working server.
        waitTask(h.member.scope->read(apiBaseUrlProvider.notifier)
                     .setBaseUrl(u"http://127.0.0.1:%1"_s.arg(closed)));
        h.press(u"diagnosticsRecheck"_s);
        // Checked without QTRY on purpose: the click is delivered at once, while the network's
        // answer needs the event loop, so these lines see the state in between.
        QVERIFY(h.page->checking());
        // The earlier "reachable" is dropped as soon as the new probe starts, so an old result is
        // never shown beside "Checking".
        QVERIFY(!h.page->reachable());
        QCOMPARE(h.text(u"diagnosticsStatus"_s), u"Checking the AI service…"_s);
        QVERIFY(!h.shown<QAbstractButton>(u"diagnosticsRecheck"_s)->isEnabled());
        QTRY_VERIFY(!h.page->checking());
        QCOMPARE(h.page->reachable(), std::optional(false));
        QCOMPARE(h.text(u"diagnosticsStatus"_s),
                 u"Cannot reach your sign-in server — check your connection."_s);
    }

    void panelAbsentButProbeStillRuns()
    {
        Harness h(false);
        h.openPage();
        // The panel may be missing simply because the settings have not arrived yet. Waiting for
        // their request and letting the page settle makes its absence mean something.
        QTRY_VERIFY(!h.member.server.requests("GET", u"/api/general-settings"_s).isEmpty());
        PageWindow::settle();
        QVERIFY(!h.shown(u"diagnosticsRecordingPanel"_s));
        QCOMPARE(h.page->reachable(), std::optional(true));
        QVERIFY(h.chip(u"diagnosticsFilter_all"_s));
    }

    void recorderSwitchesStartOnAndOutliveThePage()
    {
        {
            // This harness lives in its own block so that its page is closed before a second one
            // opens; only the process-wide recorder settings carry over.
            Harness h;
            h.openPage();
            QTRY_VERIFY(h.shown(u"diagnosticsRecordingPanel"_s));
            // A fresh start: recording on, the section open, "auto" chosen.
            auto* toggle = h.shown<QAbstractButton>(u"diagnosticsRecordSwitch"_s);
            QVERIFY(toggle && toggle->isChecked());
            QVERIFY(h.chip(u"diagnosticsLanguage_auto"_s)->isSelected());
            QVERIFY(!h.chip(u"diagnosticsLanguage_ar"_s)->isSelected());
            QTest::mouseClick(toggle, Qt::LeftButton);
            // The click writes to the shared settings at once, without a save step.
            QCOMPARE(LegacyRecorderSettings::instance().recordMeetingsEnabled, false);
            QTest::mouseClick(h.chip(u"diagnosticsLanguage_ar"_s), Qt::LeftButton);
            QCOMPARE(LegacyRecorderSettings::instance().recordingLanguage, u"ar"_s);
            QVERIFY(h.chip(u"diagnosticsLanguage_ar"_s)->isSelected());
            QVERIFY(!h.chip(u"diagnosticsLanguage_auto"_s)->isSelected());
        }
        // Opened again, the page shows the values as left, with the section closed (recording is off).
        Harness h;
        h.openPage();
        QTRY_VERIFY(h.shown(u"diagnosticsRecordingHeader"_s));
        QVERIFY(!h.shown(u"diagnosticsRecordSwitch"_s));
        // With recording off the section starts closed, so the header has to be clicked before the
        // switch and the language chips can be found.
        QTest::mouseClick(h.shown(u"diagnosticsRecordingHeader"_s), Qt::LeftButton);
        QVERIFY(!h.shown<QAbstractButton>(u"diagnosticsRecordSwitch"_s)->isChecked());
        QVERIFY(h.chip(u"diagnosticsLanguage_ar"_s)->isSelected());
    }

    void filterCopyAndClear()
    {
        DiagLog& log = DiagLog::instance();
        log.log(u"join"_s, u"hub.connected"_s);
        // The token is there to be masked: its value must not turn up in the copied text below.
        log.log(u"chat"_s, u"message.sent"_s, u"token=s3cr3t-value"_s);
        log.log(u"audio"_s, u"join.peer"_s);
        Harness h;
        h.openPage();
        // The two sides are read again at each try, so a line logged while the page opens does not
        // upset the comparison.
        QTRY_COMPARE(h.page->shownLines(), log.linesNewestFirst());
        QCOMPARE(h.shown<QPlainTextEdit>(u"diagnosticsLines"_s)->toPlainText(),
                 log.linesNewestFirst().join(u'\n'));

        QTest::mouseClick(h.chip(u"diagnosticsFilter_chat"_s), Qt::LeftButton);
        QCOMPARE(h.page->filter(), u"chat"_s);
        QVERIFY(h.chip(u"diagnosticsFilter_chat"_s)->isSelected());
        QVERIFY(!h.chip(u"diagnosticsFilter_all"_s)->isSelected());
        // Of the three lines logged above only one has the tag [chat].
        QCOMPARE(h.page->shownLines().size(), 1);
        QVERIFY(h.page->shownLines().first().contains(u"[chat]"_s));
        // A new line of the area shows on top.
        log.log(u"chat"_s, u"message.read"_s);
        QTRY_COMPARE(h.page->shownLines().size(), 2);
        QVERIFY(h.page->shownLines().first().contains(u"message.read"_s));

        // Copy takes every line whatever the filter, with secrets masked.
        h.press(u"diagnosticsCopy"_s);
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, log.dump());
        // Three lines were logged before the page opened and one after it. The count is a lower
        // bound, so that other code may log too.
        QVERIFY(log.size() >= 4);
        // The text has no line break at its end, so four lines hold three breaks and the count is
        // one more than the breaks.
        QCOMPARE(copied.count(u'\n') + 1, log.size());
        QVERIFY(copied.contains(u"message.read"_s));
        QVERIFY(!copied.contains(u"s3cr3t"_s));
        QCOMPARE(h.message(), u"Copied %1 lines"_s.arg(log.size()));

        h.press(u"diagnosticsClear"_s);
        // Clearing empties the log itself, not just the filtered view, so lines of other areas are
        // gone as well.
        QCOMPARE(log.size(), 0);
        QTRY_VERIFY(h.shown(u"diagnosticsEmpty"_s));
        QCOMPARE(h.text(u"diagnosticsEmpty"_s), u"No events yet — open a live meeting."_s);
        QVERIFY(!h.shown(u"diagnosticsLines"_s));
    }

    void saveNamesTheFileByTheClock()
    {
        // The fixed clock gives the same file name on every run, so a file left by an earlier run
        // could otherwise be read below.
        QDir(openedDocumentsFolder()).removeRecursively();
        // The dash and the Arabic word check that the file is written as UTF-8.
        DiagLog::instance().log(u"doc"_s, u"open"_s, u"Board pack — مارس"_s);
        Harness h;
        h.openPage();
        h.press(u"diagnosticsSave"_s);
        QTRY_COMPARE(h.launcher->opened.size(), 1);
        // The harness clock stands at 15 December 2026, 06:07:08, which gives 20261215-060708.
        const QString name = u"quorvel-diag-20261215-060708.txt"_s;
        QCOMPARE(h.launcher->opened.first().fileName(), name);
        QFile saved(QDir(openedDocumentsFolder()).filePath(name));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The log is dumped again here, so nothing may be logged between the saving and this line.
        QCOMPARE(QString::fromUtf8(saved.readAll()), DiagLog::instance().dump());
    }

    void saveFailureIsShown()
    {
        Harness h;
        h.openPage();
        // Registered under the name the harness used for its recording launcher, so that saving
        // meets the refusing one instead.
        PlatformRegistry::instance().add(QString::fromLatin1(UrlLauncher::kPluginName),
                                         std::make_shared<RefusingLauncher>());
        h.press(u"diagnosticsSave"_s);
        QTRY_COMPARE(h.message(), QString::fromLatin1(RefusingLauncher::kText));
    }

    void looks_data() { addAppearanceRows(); }

    void looks()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        // Each pass has its own harness and a freshly filled log, so the two pictures differ by
        // the panel and not by leftover lines.
        for (const bool panel : {true, false}) {
            DiagLog::instance().clear();
            DiagLog& log = DiagLog::instance();
            log.log(u"join"_s, u"hub.connected"_s, u"meeting=brd-2026-12"_s);
            log.log(u"audio"_s, u"mic.open"_s, u"device=default"_s);
            log.log(u"record"_s, u"upload.done"_s, u"track=3 bytes=482113"_s);
            Harness h(panel);
            h.openPage();
            QTRY_COMPARE(h.shown(u"diagnosticsRecordingPanel"_s) != nullptr, panel);
            // The prefix keeps the two pictures of one look apart, as both are saved in the same
            // run.
            const QString name =
                (panel ? u"diagnostics_recording_"_s : u"diagnostics_"_s) + appearanceName(dark, arabic);
            QVERIFY(h.window.grab().save(screenshotPath(name)));
            QVERIFY(expectAccessible(&h.window));
        }
        // init puts back the language but not the theme, so a dark row has to restore the light
        // one itself.
        AppTheme::apply(AppTheme::light());
        L10n::setLanguage(AppLanguage::english);
    }
};

QTEST_MAIN(DiagnosticsScreenTest)
#include "tst_diagnostics_screen.moc"
