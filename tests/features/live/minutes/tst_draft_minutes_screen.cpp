/*
 * Tests the draft minutes screen from its request for a PDF to the file handed to the desktop. The
 * Harness serves demo minutes by language and puts a fake opener in the platform registry; a test
 * may set a fault on the route before opening the page, then follows its view through loading,
 * pdf, error or denied. Reaching the pdf view means only that bytes have arrived: the viewer
 * inside loads them later, so tests that need pages wait a second time. Time-outs are driven by
 * the manual clock of the base fixture, not by real waiting.
 */
#include "demo_data_dir.h"

#include "core/l10n/l10n.h"
#include "core/platform/platform_registry.h"
#include "core/platform/url_launcher.h"
#include "core/theme/app_theme.h"
#include "core/util/open_file.h"
#include "core/widgets/access_denied_view.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/pdf_document_view.h"
#include "core/widgets/resilient_pdf_view.h"
#include "features/live/meeting_record_page.h"
#include "features/live/ui/draft_minutes_screen.h"
#include "support/accessibility_check.h"
#include "support/screenshots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The {id} stands for whatever meeting is asked for, so looking up requests by this pattern does
// not check how the id was escaped.
const QString kMinutes = u"/api/meetings/{id}/minutes/document"_s;

// For "ar" this reads meetings/by_id/rem-2026-11/minutes_ar.pdf. A file that cannot be opened
// gives empty bytes and no error, which is why initTestCase looks at the content once.
QByteArray demoMinutes(const QString& language)
{
    QFile file(QDir(demoDataDir()).filePath(u"meetings/by_id/rem-2026-11/minutes_"_s + language + u".pdf"_s));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the desktop's place: records the files it is asked to open, and can refuse or look at the page
// while it opens.
class FakeOpener : public UrlLauncher {
public:
    QList<QUrl> opened;
    // Called from inside launchUrl, while the page is still waiting for the opener, so a test can
    // look at the page halfway through an opening.
    std::function<void()> whileOpening;
    bool refuse = false;

    QCoro::Task<bool> launchUrl(QUrl url) override
    {
        // Runs before the refusal, so it is called for refused files too; a refused file is never
        // added to the opened list.
        if (whileOpening)
            whileOpening();
        if (refuse)
            throw RefusedFileOpenError(u"The desktop could not open the file."_s, url.toLocalFile());
        opened.append(url);
        co_return true;
    }
};

// The page against the test server, whose minutes answer by language; the desktop is a fake opener.
struct Harness : MeetingRecordPage<DraftMinutesScreen> {
    std::shared_ptr<FakeOpener> opener = std::make_shared<FakeOpener>();

    Harness()
    {
        // The file is read anew for each request and picked by the request's own language, so a
        // page asking for the wrong language gets the wrong bytes.
        server.route("GET", kMinutes, [](const RecordedRequest& r) {
            return TestResponse::bytes(demoMinutes(r.queryValue(u"language"_s)), "application/pdf");
        });
        PlatformRegistry::instance().add(QString::fromLatin1(UrlLauncher::kPluginName), opener);
    }
    ~Harness()
    {
        // Closes the page while the registry still holds the opener. The base destructor calls
        // closePages again, by then with nothing left to close.
        closePages();
        PlatformRegistry::instance().clear();
    }
    DraftMinutesScreen* openShown(const QString& title = QString::fromUtf8(kTitle))
    {
        // Returns once the page has switched to its pdf view, which can be well before the viewer
        // has read the document.
        return openUntil(DraftMinutesScreen::View::pdf, title);
    }
    QStringList languagesAsked() const
    {
        // Keeps the order of the requests and any repeats, so a needless second request shows up
        // as an extra entry.
        QStringList out;
        for (const RecordedRequest& r : server.requests("GET", kMinutes))
            out << r.queryValue(u"language"_s);
        return out;
    }
    void choose(const QString& lang)
    {
        // Finds the entry by the language code in its data, as the visible text is written in each
        // entry's own language. A code that no entry has triggers nothing.
        for (QAction* entry : page->languageButton()->menu()->actions()) {
            if (entry->data().toString() == lang)
                entry->trigger();
        }
    }
    bool actionsShown() const
    {
        // The open button and its spinner take turns, so either of them counts as shown.
        return !page->zoomInButton()->isHidden() && !page->zoomOutButton()->isHidden() &&
               (!page->openButton()->isHidden() || !page->openSpinner()->isHidden());
    }
    bool actionsHidden() const
    {
        // Not the mere opposite of actionsShown: all four must be hidden, so a half-hidden set
        // fails both checks.
        return page->zoomInButton()->isHidden() && page->zoomOutButton()->isHidden() &&
               page->openButton()->isHidden() && page->openSpinner()->isHidden();
    }
};

} // namespace

class DraftMinutesScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(_temp.isValid());
        // On Unix, Qt takes its temporary folder from TMPDIR, so temporary files land in a folder
        // that is removed when the test object goes.
        qputenv("TMPDIR", QFile::encodeName(_temp.path()));
        // Stops the run early when the demo data is missing; otherwise the empty bytes would
        // surface as puzzling failures in later tests.
        QVERIFY(demoMinutes(u"ar"_s).startsWith("%PDF"));
    }
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void failuresAreWorded_data();
    void failuresAreWorded();
    void timeOutAsksToWaitForTheMinutes();
    void retryLoadsAgain();
    void languageFollowsTheInterfaceAndTheMenu();
    void pageLineFollowsTheViewer();
    void savesUnderTheMeetingsName_data();
    void savesUnderTheMeetingsName();
    void failedOpenIsReported();
    void notAPdfReachesTheViewersError();
    void looksRight_data() { addAppearanceRows(); }
    void looksRight();

private:
    QTemporaryDir _temp;
};

void DraftMinutesScreenTest::failuresAreWorded_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("denied");
    QTest::addColumn<QString>("text");
    const QString later =
        u"Could not build the minutes. They appear a minute or two after a recorded meeting ends."_s;
    // The only row that leads to the denied view; the others lead to the error view with its retry
    // button.
    QTest::newRow("refused") << 403 << true << u"You are not allowed to view these minutes."_s;
    QTest::newRow("not found") << 404 << false << u"Could not build the minutes."_s;
    // 204 is a success by its status but brings no document, so it is worded like a 404.
    QTest::newRow("no content") << 204 << false << u"Could not build the minutes."_s;
    QTest::newRow("server fault") << 500 << false << later;
    QTest::newRow("unavailable") << 503 << false << later;
    // Status 0 is this table's own mark for a dropped connection, turned into a fault in the test
    // below.
    QTest::newRow("dropped") << 0 << false << later;
}

void DraftMinutesScreenTest::failuresAreWorded()
{
    QFETCH(int, status);
    QFETCH(bool, denied);
    QFETCH(QString, text);
    Harness h;
    // Set before the page opens, because opening it sends the request.
    h.server.setFault("GET", kMinutes,
                      status ? RouteFault::withStatus(status) : RouteFault::dropConnection());
    h.openPage();
    // Waits for the end of loading and not for the expected view, so a page that ends in the wrong
    // view fails at once in the comparison below.
    QTRY_VERIFY(h.page->view() != DraftMinutesScreen::View::loading);
    QCOMPARE(h.page->errorText(), text);
    QCOMPARE(h.page->view(), denied ? DraftMinutesScreen::View::denied : DraftMinutesScreen::View::error);
    if (denied) {
        auto* view = h.page->findChild<AccessDeniedView*>();
        QVERIFY(view && view->isVisible());
        QCOMPARE(view->shownMessage(), text);
        // A refusal offers no retry, unlike the other failures.
        QVERIFY(!h.shown(u"retryButton"_s));
    } else {
        QCOMPARE(h.text(u"minutesErrorText"_s), text);
        QVERIFY(h.button(u"retryButton"_s));
    }
    QVERIFY(h.actionsHidden());
    // The language menu stays in reach after a failure, while the zoom and open actions go away.
    QVERIFY(!h.page->languageButton()->isHidden());
    const RecordedRequest asked = h.server.requests("GET", kMinutes).first();
    // The fixture opens the meeting "rem 11", and its space must be sent as %20.
    QCOMPARE(asked.rawPath, "/api/meetings/rem%2011/minutes/document"_ba);
    QCOMPARE(asked.queryValue(u"format"_s), u"pdf"_s);
    QCOMPARE(asked.queryValue(u"language"_s), u"en"_s);
}

void DraftMinutesScreenTest::timeOutAsksToWaitForTheMinutes()
{
    Harness h;
    h.server.setFault("GET", kMinutes, RouteFault::neverAnswer());
    h.openPage();
    // The request must be on its way before the clock moves, or the step would pass before there
    // is anything to time out.
    QVERIFY(h.server.waitForRequest("GET", kMinutes));
    QCOMPARE(h.page->view(), DraftMinutesScreen::View::loading);
    QVERIFY(h.shown(u"minutesLoading"_s));
    // Steps past the client's time limit at once, without 31 seconds of real waiting.
    h.clock.advance(std::chrono::seconds(31));
    QTRY_COMPARE(h.page->view(), DraftMinutesScreen::View::error);
    QCOMPARE(h.page->errorText(),
             u"Could not build the minutes. They appear a minute or two after a recorded meeting ends."_s);
}

void DraftMinutesScreenTest::retryLoadsAgain()
{
    Harness h;
    // Limited to one use, so only the first request fails.
    h.server.setFault("GET", kMinutes, RouteFault::withStatus(404).times(1));
    h.openPage();
    QTRY_COMPARE(h.page->view(), DraftMinutesScreen::View::error);
    // The delay keeps the loading view up long enough to be seen right after the click.
    h.server.setFault("GET", kMinutes, RouteFault::delayed(std::chrono::milliseconds(200)));
    h.click(u"retryButton"_s);
    QCOMPARE(h.page->view(), DraftMinutesScreen::View::loading);
    QTRY_COMPARE(h.page->view(), DraftMinutesScreen::View::pdf);
    // One request that failed and one from the retry; loading again must not send more.
    QCOMPARE(h.server.requests("GET", kMinutes).size(), 2);
}

void DraftMinutesScreenTest::languageFollowsTheInterfaceAndTheMenu()
{
    // Set before the page is made, because the page takes its first language from the interface.
    L10n::setLanguage(AppLanguage::arabic);
    Harness h;
    h.openShown();
    QCOMPARE(h.page->language(), u"ar"_s);
    QCOMPARE(h.languagesAsked(), QStringList{u"ar"_s});
    // The entries read as written in their own language, the current one marked.
    QStringList entries;
    // The star is added by this loop for the checked entry, so text and mark can be compared in
    // one list.
    for (QAction* entry : h.page->languageButton()->menu()->actions())
        entries << entry->text() + (entry->isChecked() ? u" *"_s : QString());
    QCOMPARE(entries, (QStringList{u"English"_s, u"العربية *"_s}));
    QCOMPARE(h.page->languageButton()->toolTip(), L10n::t(u"Language"_s));

    // The same language again asks nothing.
    h.choose(u"ar"_s);
    // Checked straight after the choice: choosing the current language must not even start to
    // load.
    QCOMPARE(h.page->view(), DraftMinutesScreen::View::pdf);
    QCOMPARE(h.languagesAsked().size(), 1);

    // Another language shows the loading view again, without the page line, then the other minutes.
    QTRY_VERIFY(!h.page->pageIndicator().isEmpty());
    h.server.setFault("GET", kMinutes, RouteFault::delayed(std::chrono::milliseconds(200)));
    h.choose(u"en"_s);
    QCOMPARE(h.page->view(), DraftMinutesScreen::View::loading);
    QVERIFY(h.shown(u"minutesLoading"_s));
    // The old page line must go while loading, as it belongs to the minutes being replaced. The
    // wait above made sure there was a line to clear.
    QCOMPARE(h.page->pageIndicator(), QString());
    QVERIFY(h.actionsHidden());
    QTRY_COMPARE(h.page->view(), DraftMinutesScreen::View::pdf);
    QCOMPARE(h.languagesAsked(), (QStringList{u"ar"_s, u"en"_s}));
    QCOMPARE(h.page->language(), u"en"_s);
}

void DraftMinutesScreenTest::pageLineFollowsTheViewer()
{
    Harness h;
    h.openShown();
    QVERIFY(h.actionsShown());
    // The viewer is made only after the page shows its pdf view, and loading a document can be
    // slow, hence the longer limit of 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(h.page->pdfView() && h.page->pdfView()->viewer(), 20000);
    // Without a document the count falls back to 0, which the next check reports as a failure.
    const int pages = h.page->pdfView()->document() ? h.page->pdfView()->viewer()->pageCount() : 0;
    QVERIFY(pages >= 1);
    QTRY_COMPARE(h.page->pageIndicator(), u"Page 1 / %1"_s.arg(pages));
    QCOMPARE(h.page->findChild<PageScaffold*>()->subtitle(), h.page->pageIndicator());
    // A report without a page number must leave the line as it was.
    h.page->pageChanged(std::nullopt);
    QCOMPARE(h.page->pageIndicator(), u"Page 1 / %1"_s.arg(pages));
    // Calls the page directly instead of scrolling, so the line must follow the number it is given
    // whatever the viewer shows.
    h.page->pageChanged(2);
    QCOMPARE(h.page->pageIndicator(), u"Page 2 / %1"_s.arg(pages));

    PdfDocumentView* viewer = h.page->pdfView()->viewer();
    // Only the direction of the zoom is compared, so the size of one step can change without
    // breaking the test.
    const double before = viewer->zoom();
    QTest::mouseClick(h.page->zoomInButton(), Qt::LeftButton);
    QTRY_VERIFY(viewer->zoom() > before);
    const double zoomedIn = viewer->zoom();
    QTest::mouseClick(h.page->zoomOutButton(), Qt::LeftButton);
    QTRY_VERIFY(viewer->zoom() < zoomedIn);
}

void DraftMinutesScreenTest::savesUnderTheMeetingsName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("file");
    // The spaces around the title are trimmed before "-minutes.pdf" is added.
    QTest::newRow("title") << u" Remuneration Committee "_s << u"Remuneration Committee-minutes.pdf"_s;
    // A title of nothing but spaces is empty once trimmed, so "meeting" takes its place.
    QTest::newRow("no title") << u"   "_s << u"meeting-minutes.pdf"_s;
    // The slash, the colon and the question mark each become an underscore while the space stays,
    // which gives "Q3_Q4_ pay_".
    QTest::newRow("not allowed in names") << u"Q3/Q4: pay?"_s << u"Q3_Q4_ pay_-minutes.pdf"_s;
}

void DraftMinutesScreenTest::savesUnderTheMeetingsName()
{
    QFETCH(QString, title);
    QFETCH(QString, file);
    Harness h;
    h.openShown(title);
    bool spinnerWhileOpening = false;
    // Captures by reference, which works because the opening ends before this test's local values
    // go.
    h.opener->whileOpening = [&] {
        spinnerWhileOpening =
            h.page->isOpening() && h.page->openButton()->isHidden() && !h.page->openSpinner()->isHidden();
        h.page->openExternally(); // a second request while one runs is ignored
    };
    QTest::mouseClick(h.page->openButton(), Qt::LeftButton);
    QTRY_VERIFY(!h.page->isOpening());
    // Still false if the callback never ran, so this also proves that the opener was called.
    QVERIFY(spinnerWhileOpening);
    // The second request came from inside the first, so a single opened file shows that it was
    // ignored.
    QCOMPARE(h.opener->opened.size(), 1);
    const QString saved = h.opener->opened.first().toLocalFile();
    QCOMPARE(QFileInfo(saved).fileName(), file);
    QFile bytes(saved);
    QVERIFY(bytes.open(QIODevice::ReadOnly));
    // The saved file must hold the served bytes unchanged; they are the English ones, as init set
    // English.
    QCOMPARE(bytes.readAll(), demoMinutes(u"en"_s));
    QVERIFY(!h.page->openButton()->isHidden());
}

void DraftMinutesScreenTest::failedOpenIsReported()
{
    Harness h;
    h.openShown();
    // Turned on after loading, since only the opening is meant to fail.
    h.opener->refuse = true;
    QTest::mouseClick(h.page->openButton(), Qt::LeftButton);
    QTRY_COMPARE(h.message(), u"The desktop could not open the file."_s);
    QTRY_VERIFY(!h.page->isOpening());
    // A failed opening is only reported in a message; the minutes stay on the page and can be
    // opened again.
    QCOMPARE(h.page->view(), DraftMinutesScreen::View::pdf);
    QVERIFY(h.actionsShown());
}

void DraftMinutesScreenTest::notAPdfReachesTheViewersError()
{
    Harness h;
    // Replaces the route set by the harness, before the page sends its request.
    h.server.route("GET", kMinutes, [](const RecordedRequest&) {
        return TestResponse::bytes("<html>Not the minutes</html>", "text/html");
    });
    // The pdf view is reached even with HTML bytes: the page does not judge the content, the
    // viewer does.
    h.openShown();
    QTRY_VERIFY_WITH_TIMEOUT(h.page->pdfView() && h.page->pdfView()->hasFailed(), 20000);
    QVERIFY(h.actionsShown());
    // Without a readable document there is no page count, so the line stays empty.
    QCOMPARE(h.page->pageIndicator(), QString());
}

void DraftMinutesScreenTest::looksRight()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    // Theme and language are set before the page is built; init returns both to light and English
    // before the next row.
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    const QString look = appearanceName(dark, arabic);
    const QString title =
        arabic ? u"لجنة المكافآت — المراجعة السنوية"_s : u"Remuneration Committee — Annual Review"_s;
    {
        Harness h;
        // Without an answer the page stays in its loading view for as long as the picture takes.
        h.server.setFault("GET", kMinutes, RouteFault::neverAnswer());
        h.openPage(title);
        QVERIFY(h.server.waitForRequest("GET", kMinutes));
        PageWindow::settle();
        QVERIFY(h.window.grab().save(screenshotPath(u"minutes_loading_"_s + look)));
        expectAccessible(&h.window);
    }
    {
        Harness h;
        h.openShown(title);
        QTRY_VERIFY_WITH_TIMEOUT(h.page->pdfView() && h.page->pdfView()->viewer(), 20000);
        // Waits until page 1 has been drawn, or the picture could show an empty viewer.
        QTRY_VERIFY_WITH_TIMEOUT(!h.page->pdfView()->viewer()->pageImage(1).isNull(), 20000);
        QTRY_VERIFY(!h.page->pageIndicator().isEmpty());
        QVERIFY(h.window.grab().save(screenshotPath(u"minutes_shown_"_s + look)));
        expectAccessible(&h.window);
    }
    {
        Harness h;
        h.server.setFault("GET", kMinutes, RouteFault::withStatus(404));
        h.openPage(title);
        QTRY_COMPARE(h.page->view(), DraftMinutesScreen::View::error);
        QVERIFY(h.window.grab().save(screenshotPath(u"minutes_error_"_s + look)));
        expectAccessible(&h.window);
    }
}

QTEST_MAIN(DraftMinutesScreenTest)
#include "tst_draft_minutes_screen.moc"
