/*
 * Runs the preview, version history and activity pages of a document against a test server, and
 * checks what they show, request and save. A test builds a Harness, whose callback sets up routes
 * and faults before the window appears, then opens a page on its stack and finds widgets by object
 * name. Pages load through coroutines, so results are awaited with the QTRY macros, while states
 * that must hold at once are checked without waiting. Delayed or one-time faults hold a page in a
 * passing state long enough to be seen. The launcher, language, theme and folder of opened
 * documents outlast a single test, so they are reset around it.
 */
#include "core/diag/diag_log.h"
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/platform/platform_registry.h"
#include "core/platform/url_launcher.h"
#include "core/state/provider_subscription.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/util/open_file.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/resilient_pdf_view.h"
#include "features/documents/documents_providers.h"
#include "features/documents/ui/doc_audit_screen.h"
#include "features/documents/ui/doc_preview_screen.h"
#include "features/documents/ui/doc_versions_screen.h"
#include "features/documents/ui/zoomable_image.h"
#include "pdf/pdf_fixtures.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/private_runtime_folder.h"
#include "support/screenshots.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// These patterns serve both to install a route and to look up its faults and recorded requests, so
// a test has to pass the same constant to both. The {id} part matches one path segment: a request
// for /DocumentCenter/File/f%201 is found under kFile.
const QString kPreview = u"/DocumentCenter/Preview/{id}"_s;
const QString kFile = u"/DocumentCenter/File/{id}"_s;
const QString kVersions = u"/DocumentCenter/Versions/{id}"_s;
const QString kRestore = u"/DocumentCenter/RestoreVersion"_s;
const QString kContents = u"/DocumentCenter/Contents"_s;
const QString kAudit = u"/DocumentCenter/AuditTrail"_s;

// Takes the place of the desktop's launcher so that no outside application starts. It reports
// success at once and keeps the URLs in call order, which lets tests check both how often
// something was opened and under which file name.
class RecordingLauncher : public UrlLauncher {
public:
    QList<QUrl> opened;
    QCoro::Task<bool> launchUrl(QUrl url) override
    {
        opened.append(url);
        co_return true;
    }
};

// Encodes a small picture in memory, so the tests need no image file on disk.
// imageZoomsUpToFiveTimes() compares the decoded picture with 40 by 30, so the two sizes must
// change together.
QByteArray pngBytes()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A page stack in a window with the bottom messages, over the test organisation server.
struct Harness : PageWindow {
    MemberScope member{memberSession(u"Amira Haddad"_s)};
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();

    // The callback gets the member's own server, which lives as long as the harness. A route
    // handler may therefore keep a reference to it and change faults later, as
    // failedReloadAfterARestoreKeepsTheList() does.
    explicit Harness(const std::function<void(TestOrgServer&)>& prepare)
    {
        // Routes must be in place before a page is opened, because a page sends its first request
        // as soon as it loads.
        prepare(member.server);
        // The registry is shared by the whole process, so the launcher registered here would still
        // be found by the next test if the destructor did not clear it.
        PlatformRegistry::instance().add(QString::fromLatin1(UrlLauncher::kPluginName), launcher);
        showWindow(QSize(720, 620));
    }
    // Members are destroyed before the PageWindow base, so pages left open would outlast the scope
    // they were built with. Closing them in the destructor body keeps that order right.
    ~Harness()
    {
        closePages();
        PlatformRegistry::instance().clear();
    }
    TestOrgServer& server() { return member.server; }
    ProviderScope& scope() { return *member.scope; }
};

// Changes the language through the provider, as the running app would, and waits for that task to
// finish before applying the theme. Nothing is restored here; init() puts English and the light
// theme back before the next row.
void setAppearance(Harness& h, bool dark, bool arabic)
{
    waitTask(h.scope()
                 .read(localeControllerProvider.notifier)
                 .set(arabic ? AppLanguage::arabic : AppLanguage::english));
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
}

// Builds one version record as the server sends it. Empty status, uploader and notes are sent as
// empty strings, while an empty time leaves the uploadedOn key out altogether, so the page meets
// both forms of a missing value.
QJsonObject version(const QString& id, int number, bool current, const QString& status, const QString& by,
                    const QString& notes, const QString& when)
{
    QJsonObject v{{u"id"_s, id},         {u"versionNumber"_s, number}, {u"isCurrent"_s, current},
                  {u"status"_s, status}, {u"uploaderEmail"_s, by},     {u"versionNotes"_s, notes}};
    if (!when.isEmpty())
        v.insert(u"uploadedOn"_s, when);
    return v;
}

// The order and contents matter to several tests, which pick rows by position. Row 0 is the
// current version with every field filled. Row 1 has no details and an id with a space, to show
// how ids are encoded in a path. Row 2 has a status in small letters and no notes.
QJsonArray threeVersions()
{
    return QJsonArray{version(u"v3"_s, 3, true, u"Approved"_s, u"amira@northwind.example"_s,
                              u"Final wording"_s, u"2024-03-05T12:00:00Z"_s),
                      version(u"v 2"_s, 2, false, QString(), QString(), QString(), QString()),
                      version(u"v1"_s, 1, false, u"obsoleted"_s, u"sofia@northwind.example"_s, QString(),
                              u"2024-02-01T12:00:00Z"_s)};
}

} // namespace

// Qt Test runs the private slots in the order they are declared and pairs a slot with the one of
// the same name ending in _data. For a slot with data, init() runs again before each row, so no
// row starts from the state the previous one left.
class DocItemPagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testing::usePrivateRuntimeFolder(); }
    void init()
    {
        // screenshots() changes both language and theme, and the texts compared elsewhere are
        // English.
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
        // A file saved by an earlier row could otherwise satisfy a later check that reads the same
        // name back.
        QDir(openedDocumentsFolder()).removeRecursively();
    }

    void typesAndSaveNames_data();
    void typesAndSaveNames();
    void loadingTexts_data();
    void loadingTexts();
    void officeDocumentShowsThePdfWithItsPill();
    void textIsShownWithReplacementCharacters();
    void imageZoomsUpToFiveTimes();
    void failures_data();
    void failures();
    void downloadOnceAtATime();
    void aVersionIsPreviewedByItsId();

    void versionRows();
    void restoreReloadsTheVersionsAndTheFolder();
    void restoreRefusedKeepsTheList();
    void failedReloadAfterARestoreKeepsTheList();
    void versionsErrorOffersRetry();

    void auditLabels_data();
    void auditLabels();
    void auditPage();

    // The shared helper supplies the columns dark and arabic, which screenshots() fetches by those
    // names.
    void screenshots_data() { addAppearanceRows(); }
    void screenshots();
};

// The rows fix the naming rule: blanks around the name are trimmed, a blank name becomes
// "document", and the extension is added unless the name already ends with it in any case. Office
// types are saved as PDF, so the ending looked for is .pdf: "Budget.xlsx" does not have it and
// becomes "Budget.xlsx.pdf".
void DocItemPagesTest::typesAndSaveNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("saved");
    QTest::newRow("office saved as pdf") << u"Minutes"_s << u"docx"_s << u"Minutes.pdf"_s;
    QTest::newRow("already ends with it in capitals") << u"Report.PDF"_s << u"pdf"_s << u"Report.PDF"_s;
    QTest::newRow("blank name") << u"   "_s << u"png"_s << u"document.png"_s;
    QTest::newRow("trimmed") << u"  Notes "_s << u"txt"_s << u"Notes.txt"_s;
    QTest::newRow("no extension") << u"Archive"_s << QString() << u"Archive"_s;
    QTest::newRow("office name ending in its own type")
        << u"Budget.xlsx"_s << u"xlsx"_s << u"Budget.xlsx.pdf"_s;
}

void DocItemPagesTest::typesAndSaveNames()
{
    QFETCH(QString, name);
    QFETCH(QString, ext);
    QFETCH(QString, saved);
    QCOMPARE(DocPreviewScreen::_saveName(name, ext), saved);
    QVERIFY(DocPreviewScreen::_isOffice(u"pptx"_s) && !DocPreviewScreen::_isOffice(u"pdf"_s));
    // The type checks compare the extension exactly, so "csv" is text and "CSV" is not. Callers
    // have to pass it in small letters.
    QVERIFY(DocPreviewScreen::_isText(u"csv"_s) && !DocPreviewScreen::_isText(u"CSV"_s));
    QVERIFY(DocPreviewScreen::_isImage(u"jpeg"_s) && !DocPreviewScreen::_isImage(u"svg"_s));
}

// The conversion text and the hint about large files go together: both belong to Office types,
// which the server turns into PDF first.
void DocItemPagesTest::loadingTexts_data()
{
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hint");
    QTest::newRow("docx") << u"docx"_s << u"Converting to PDF…"_s << true;
    QTest::newRow("pptx") << u"pptx"_s << u"Converting to PDF…"_s << true;
    QTest::newRow("pdf") << u"pdf"_s << u"Loading…"_s << false;
    QTest::newRow("png") << u"png"_s << u"Loading…"_s << false;
}

// Checks the page while its request is still pending. The 404 behind the delay matters only at the
// end, where it gives the page a definite state to finish in.
void DocItemPagesTest::loadingTexts()
{
    QFETCH(QString, ext);
    QFETCH(QString, text);
    QFETCH(bool, hint);
    Harness h([](TestOrgServer& server) {
        server.route("GET", kPreview, [](const RecordedRequest&) { return TestResponse::empty(404); });
        // Without this delay the answer could arrive before the loading texts have been compared.
        server.setFault("GET", kPreview, RouteFault::delayed(400ms));
    });
    auto* page = h.open(new DocPreviewScreen(h.scope(), u"f1"_s, u"Minutes"_s, ext));
    QCOMPARE(page->findChild<KitText*>(u"loadingText"_s)->text(), text);
    auto* hintText = page->findChild<KitText*>(u"loadingHint"_s);
    // The hint must be absent for other types, not merely hidden, because findChild() also returns
    // hidden widgets.
    QCOMPARE(hintText != nullptr, hint);
    if (hint)
        QCOMPARE(hintText->text(), u"Large files may take a moment the first time."_s);
    // The actions widget already exists while loading, but stays hidden because there are no bytes
    // to act on yet.
    QVERIFY(!page->findChild<QWidget*>(u"previewActions"_s)->isVisible());
    // Lets the delayed request end before the harness is taken down.
    QTRY_VERIFY(page->errorText().has_value());
}

// Follows a docx from its converted PDF to the file handed to another app. The waits follow the
// stages of loading: bytes received, document loaded, pages counted, pill shown.
void DocItemPagesTest::officeDocumentShowsThePdfWithItsPill()
{
    const QByteArray pdf = pdfFixtures().document;
    Harness h([&](TestOrgServer& server) {
        server.route("GET", kPreview,
                     [pdf](const RecordedRequest&) { return TestResponse::bytes(pdf, "application/pdf"); });
    });
    auto* page = h.open(new DocPreviewScreen(h.scope(), u"f1"_s, u"Minutes"_s, u"docx"_s));
    QTRY_VERIFY(page->bytes().has_value());
    auto* pill = page->findChild<KitText*>(u"pagePill"_s);
    QVERIFY(pill);
    // The pill must let mouse events through, or it would block clicks and dragging on the part of
    // the PDF beneath it.
    QVERIFY(pill->testAttribute(Qt::WA_TransparentForMouseEvents));
    auto* view = page->findChild<ResilientPdfView*>();
    QVERIFY(view);
    // Loading the document can take much longer than the five seconds a plain QTRY_VERIFY allows,
    // hence 20 seconds here and for the page count.
    QTRY_VERIFY_WITH_TIMEOUT(!view->isLoading(), 20000);
    // On failure the diagnostic log is printed as well, since the view itself reports only that it
    // failed.
    QVERIFY2(!view->hasFailed(), qPrintable(DiagLog::instance().dump()));
    QTRY_VERIFY_WITH_TIMEOUT(page->pageCount() > 0, 20000);
    QCOMPARE(page->pageCount(), pdfFixtures().pageSizes.size());
    QTRY_VERIFY(pill->isVisible());
    QCOMPARE(pill->text(), u"1 / %1"_s.arg(page->pageCount()));

    // "Open in another app" saves the converted PDF under the name with ".pdf".
    auto* open = page->findChild<QToolButton*>(u"openExternally"_s);
    QVERIFY(open->isVisible());
    QTest::mouseClick(open, Qt::LeftButton);
    // The launch is recorded while the action may still be finishing, so the test also waits for
    // the page to stop being busy before it reads the file.
    QTRY_COMPARE(h.launcher->opened.size(), 1);
    QTRY_VERIFY(!page->isBusy());
    QCOMPARE(h.launcher->opened.first().fileName(), u"Minutes.pdf"_s);
    // The saved file must equal the preview answer byte for byte. No File route is set up in this
    // test: what is opened elsewhere is the converted PDF, not the original docx.
    QFile saved(QDir(openedDocumentsFolder()).filePath(u"Minutes.pdf"_s));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), pdf);
}

void DocItemPagesTest::textIsShownWithReplacementCharacters()
{
    Harness h([](TestOrgServer& server) {
        server.route("GET", kPreview, [](const RecordedRequest&) {
            // The bytes ff and fe can never occur in UTF-8, so each one turns into its own U+FFFD
            // while the text around them is kept. The comma after \xfe also ends the hex escape,
            // as it is not a hex digit.
            return TestResponse::bytes("Name,Total\nAb\xff\xfe,3\n", "text/csv");
        });
    });
    auto* page = h.open(new DocPreviewScreen(h.scope(), u"f1"_s, u"Totals"_s, u"csv"_s));
    QTRY_VERIFY(page->findChild<QPlainTextEdit*>(u"previewText"_s));
    auto* text = page->findChild<QPlainTextEdit*>(u"previewText"_s);
    QCOMPARE(text->toPlainText(), u"Name,Total\nAb\uFFFD\uFFFD,3\n"_s);
    // The text cannot be edited but can still be selected with the mouse, so a member can copy
    // from it.
    QVERIFY(text->isReadOnly());
    QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByMouse);
    // The fixed pitch keeps the columns of a CSV or plain text file lined up.
    QVERIFY(text->font().fixedPitch());
    QCOMPARE(text->font().styleHint(), QFont::TypeWriter);
}

void DocItemPagesTest::imageZoomsUpToFiveTimes()
{
    const QByteArray png = pngBytes();
    Harness h([&](TestOrgServer& server) {
        server.route("GET", kPreview,
                     [png](const RecordedRequest&) { return TestResponse::bytes(png, "image/png"); });
    });
    auto* page = h.open(new DocPreviewScreen(h.scope(), u"f1"_s, u"Logo"_s, u"png"_s));
    QTRY_VERIFY(page->findChild<ZoomableImage*>());
    auto* image = page->findChild<ZoomableImage*>();
    // The widget must hold the picture at its own size; zooming changes the view and not the
    // stored image.
    QCOMPARE(image->image().size(), QSize(40, 30));
    image->zoomBy(2.0, QPointF(image->width() / 2.0, image->height() / 2.0));
    QCOMPARE(image->zoom(), 2.0);
    // Factors multiply the present zoom and the result is clamped. From 2.0 a factor of 100 would
    // give 200, so it stops at kMaxZoom. The factor 0.001 then leads far below 1, so it stops at
    // 1.0.
    image->zoomBy(100.0, QPointF(0, 0));
    QCOMPARE(image->zoom(), ZoomableImage::kMaxZoom);
    image->zoomBy(0.001, QPointF(0, 0));
    QCOMPARE(image->zoom(), 1.0);
    // Zooming around a corner moves the picture, so returning to 1.0 must also clear the offset,
    // or the picture would stay out of place.
    QCOMPARE(image->offset(), QPointF(0, 0));
}

// The download column marks answers that mean the type cannot be shown. For those the page offers
// the original file; for other failures it offers a retry.
void DocItemPagesTest::failures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("download");
    QTest::newRow("415 without message")
        << 415 << QByteArray() << u"Preview is not supported for this file type — download it instead."_s
        << true;
    // The status decides, whatever the server's words.
    QTest::newRow("415 with its own words")
        << 415 << "Archives are not shown"_ba << u"Archives are not shown"_s << true;
    // A status other than 415 also counts as not previewable when the server's message says the
    // type is not supported.
    QTest::newRow("other status naming it")
        << 400 << "Type not supported here"_ba << u"Type not supported here"_s << true;
    // A successful answer without bytes is a failure too, not an empty document, and gets the
    // general text with its status.
    QTest::newRow("200 empty") << 200 << QByteArray() << u"Preview failed (200)."_s << false;
    QTest::newRow("404") << 404 << QByteArray() << u"Preview failed (404)."_s << false;
}

// Opens a page that fails in the given way, then follows the one way out that the error view
// offers: downloading the original or trying again.
void DocItemPagesTest::failures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QFETCH(bool, download);
    const QByteArray pdf = pdfFixtures().document;
    Harness h([&](TestOrgServer& server) {
        // The handler keeps copies of status and body, because it runs later, when the page asks
        // for the preview.
        server.route("GET", kPreview, [status, body](const RecordedRequest&) {
            return body.isEmpty() ? TestResponse::empty(status) : TestResponse::text(body, status);
        });
        server.route("GET", kFile, [pdf](const RecordedRequest&) { return TestResponse::bytes(pdf); });
    });
    auto* page = h.open(new DocPreviewScreen(h.scope(), u"f 1"_s, u"Archive"_s, u"zip"_s));
    QTRY_VERIFY(page->errorText().has_value());
    QCOMPARE(page->findChild<KitText*>(u"errorText"_s)->text(), text);
    QCOMPARE(page->notPreviewable(), download);
    // The icon tells the two kinds of failure apart, in the same way as notPreviewable().
    QCOMPARE(page->findChild<AppIconView*>(u"errorIcon"_s)->glyph(),
             download ? AppIcon::visibilityOff : AppIcon::warning);
    if (download) {
        auto* button = page->findChild<QPushButton*>(u"downloadOriginal"_s);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(h.launcher->opened.size(), 1);
        const RecordedRequest sent = h.server().lastRequest("GET", kFile);
        // The id "f 1" holds a space to prove that it is percent-encoded in the path.
        QCOMPARE(sent.rawPath, "/DocumentCenter/File/f%201"_ba);
        QCOMPARE(sent.queryValue(u"original"_s), u"false"_s);
        // The original keeps its own extension here: a zip is not an Office type, so no .pdf is
        // added.
        QCOMPARE(h.launcher->opened.first().fileName(), u"Archive.zip"_s);
        QVERIFY(page->errorText().has_value()); // the page stays in its error view
    } else {
        auto* retry = page->findChild<QPushButton*>(u"retryPreview"_s);
        QVERIFY(retry);
        QTest::mouseClick(retry, Qt::LeftButton);
        // Checked straight after the click: the old error must be gone and the loading view back
        // before the new answer arrives.
        QVERIFY(!page->errorText());
        QVERIFY(page->findChild<QWidget*>(u"previewLoading"_s));
        // One request from opening the page and one from the retry. The route still answers with
        // the same failure, so the error has to return.
        QTRY_COMPARE(h.server().requests("GET", kPreview).size(), 2);
        QTRY_VERIFY(page->errorText().has_value());
    }
}

// The 300 ms delay on the file route keeps the first download running while a second one is
// attempted.
void DocItemPagesTest::downloadOnceAtATime()
{
    Harness h([](TestOrgServer& server) {
        server.route("GET", kPreview, [](const RecordedRequest&) { return TestResponse::empty(415); });
        server.route("GET", kFile, [](const RecordedRequest&) { return TestResponse::bytes("PK\x05\x06"); });
        server.setFault("GET", kFile, RouteFault::delayed(300ms));
    });
    auto* page = h.open(new DocPreviewScreen(h.scope(), u"f1"_s, u"Archive"_s, u"zip"_s));
    QTRY_VERIFY(page->findChild<QPushButton*>(u"downloadOriginal"_s));
    auto* button = page->findChild<QPushButton*>(u"downloadOriginal"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(page->isBusy());
    QVERIFY(!button->isEnabled());
    // The button is disabled by now and would ignore a click, so the method is called directly.
    // This shows that the method itself refuses a second run; the single request counted below
    // proves it.
    spawn(page->_downloadOriginal()); // a second press while the first runs
    QTRY_VERIFY(!page->isBusy());
    QCOMPARE(h.server().requests("GET", kFile).size(), 1);
    // The same button pointer is used again, which also shows that the error view was not rebuilt
    // during the download.
    QVERIFY(button->isEnabled());
}

// Goes from a row of the version history to the preview and checks that the version's own id is
// requested, not the id of the document.
void DocItemPagesTest::aVersionIsPreviewedByItsId()
{
    Harness h([](TestOrgServer& server) {
        server.routeJson("GET", kVersions, threeVersions());
        server.route("GET", kPreview,
                     [](const RecordedRequest&) { return TestResponse::bytes("v2 text", "text/plain"); });
    });
    auto* page = h.open(new DocVersionsScreen(h.scope(), u"f1"_s, u"Budget notes"_s, u"txt"_s, u"fo-1"_s));
    QTRY_VERIFY(page->versions().has_value());
    auto* row = page->findChildren<QWidget*>(u"versionRow"_s).at(1);
    // Triggering the menu's action directly runs the same code as choosing it, without having to
    // open a popup.
    row->findChild<QToolButton*>(u"versionMenu"_s)
        ->menu()
        ->findChild<QAction*>(u"previewVersion"_s)
        ->trigger();
    // The preview must be on the stack as soon as the action has run, so there is no wait here.
    auto* preview = qobject_cast<DocPreviewScreen*>(h.stack->top());
    QVERIFY(preview);
    // The title is the document's name without a version number, and the name of a saved copy is
    // built from it in the same way.
    QCOMPARE(preview->title(), u"Budget notes"_s);
    QTRY_VERIFY(preview->bytes().has_value());
    // Row 1 has the id "v 2", so the space has to appear as %20 in the path.
    QCOMPARE(h.server().lastRequest("GET", kPreview).rawPath, "/DocumentCenter/Preview/v%202"_ba);
    QCOMPARE(DocPreviewScreen::_saveName(u"Budget notes"_s, u"txt"_s), u"Budget notes.txt"_s);
}

// Collects the texts, badges and menus of the rows into lists, so that one comparison covers both
// their contents and their order.
void DocItemPagesTest::versionRows()
{
    Harness h([](TestOrgServer& server) { server.routeJson("GET", kVersions, threeVersions()); });
    auto* page = h.open(new DocVersionsScreen(h.scope(), u"f1"_s, u"Budget"_s, u"xlsx"_s, u"fo-1"_s));
    QCOMPARE(page->title(), u"Versions · Budget"_s);
    QTRY_VERIFY(page->versions().has_value());
    const QList<QWidget*> rows = page->findChildren<QWidget*>(u"versionRow"_s);
    QCOMPARE(rows.size(), 3);
    QStringList titles, subtitles, badges, actions;
    for (QWidget* row : rows) {
        titles.append(row->findChild<KitText*>(u"rowTitle"_s)->text());
        auto* sub = row->findChild<KitText*>(u"rowSubtitle"_s);
        // A version with neither uploader nor notes has no subtitle label at all; the dash stands
        // for that.
        subtitles.append(sub ? sub->text() : u"-"_s);
        badges.append(row->findChild<QWidget*>(u"badge"_s)->property("current").toBool() ? u"green"_s
                                                                                         : u"plain"_s);
        QStringList items;
        for (QAction* a : row->findChild<QToolButton*>(u"versionMenu"_s)->menu()->actions())
            items.append(a->text());
        actions.append(items.join(u'+'));
    }
    // Builds a record equal to the first row and lets the page's own title function format it. The
    // test spells out the start and the month but not the day, and then requires the row to show
    // exactly the same title.
    DocVersion current;
    current.isCurrent = true;
    current.status = u"Approved"_s;
    current.uploadedOn = QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC);
    const QString march = DocVersionsScreen::_title(current);
    QVERIFY2(march.startsWith(u"Current · Approved · "_s) && march.endsWith(u"Mar 2024"_s),
             qPrintable(march));
    QCOMPARE(titles.at(0), march);
    QCOMPARE(titles.at(1), u"Draft"_s); // no status, no time
    // The server's word "obsoleted" is shown as "Obsolete".
    QVERIFY(titles.at(2).startsWith(u"Obsolete · "_s));
    // The dash between uploader and notes appears only when both are there, so the third row is
    // the bare address.
    QCOMPARE(subtitles, (QStringList{u"amira@northwind.example — Final wording"_s, u"-"_s,
                                     u"sofia@northwind.example"_s}));
    QCOMPARE(badges, (QStringList{u"green"_s, u"plain"_s, u"plain"_s}));
    // The current version offers no Restore, as it would only replace itself.
    QCOMPARE(actions, (QStringList{u"Preview"_s, u"Preview+Restore"_s, u"Preview+Restore"_s}));
}

// A successful restore must refresh two things: the version list on this page and the folder
// listing that the library watches through the provider.
void DocItemPagesTest::restoreReloadsTheVersionsAndTheFolder()
{
    Harness h([](TestOrgServer& server) {
        server.routeJson("GET", kVersions, threeVersions());
        server.route("POST", kRestore, [](const RecordedRequest&) { return TestResponse::empty(204); });
        server.routeJson("GET", kContents,
                         QJsonObject{{u"folders"_s, QJsonArray()}, {u"files"_s, QJsonArray()}});
    });
    // The library's listing of the folder, as the library screen watches it.
    int listings = 0;
    // A listing counts only when it has a value and is no longer loading, since a reload can pass
    // on the old value while it runs. The subscription is declared after the harness, so it ends
    // before the scope it listens to.
    auto watched = h.scope().container().listen(
        docContentsProvider(u"fo-1"_s),
        [&listings](const AsyncValue<DocContents>& v) { listings += v.hasValue() && !v.isLoading() ? 1 : 0; },
        true);
    // The first listing has to be settled before the restore, or the second count could not be put
    // down to it.
    QTRY_COMPARE(listings, 1);
    auto* page = h.open(new DocVersionsScreen(h.scope(), u"f1"_s, u"Budget"_s, u"xlsx"_s, u"fo-1"_s));
    QTRY_VERIFY(page->versions().has_value());
    QWidget* row = page->findChildren<QWidget*>(u"versionRow"_s).at(1);
    row->findChild<QToolButton*>(u"versionMenu"_s)
        ->menu()
        ->findChild<QAction*>(u"restoreVersion"_s)
        ->trigger();
    ChoiceDialog* dialog = nullptr;
    // The assignment inside the macro is repeated until the dialog exists, which leaves the
    // pointer ready for the lines below.
    QTRY_VERIFY((dialog = h.window.findChild<ChoiceDialog*>(u"restoreDialog"_s)));
    QCOMPARE(dialog->title(), u"Restore this version?"_s);
    QCOMPARE(dialog->text(), u"Version 2 becomes the current document. The present version is archived."_s);
    dialog->findChild<QPushButton*>(u"confirmRestore"_s)->click();
    // Waiting for busy first and for idle second matters: a wait for idle alone could pass before
    // the restore had begun.
    QTRY_VERIFY(page->isBusy());
    QVERIFY(page->findChild<QWidget*>(u"busyLayer"_s)->isVisible());
    QTRY_VERIFY(!page->isBusy());
    // In the JSON body the id keeps its space, unlike in a path, and nothing else is sent with it.
    QCOMPARE(h.server().lastRequest("POST", kRestore).body, R"({"id":"v 2"})"_ba);
    QCOMPARE(h.messages->currentMessage(), u"Version restored"_s);
    // One request from opening the page and one after the restore.
    QCOMPARE(h.server().requests("GET", kVersions).size(), 2);
    QTRY_COMPARE(listings, 2);
    QCOMPARE(h.server().requests("GET", kContents).size(), 2);
}

// A refused restore must leave the rows alone and load nothing again. The member sees the page's
// own text for a 403, not the "No" sent by the server.
void DocItemPagesTest::restoreRefusedKeepsTheList()
{
    Harness h([](TestOrgServer& server) {
        server.routeJson("GET", kVersions, threeVersions());
        server.routeJson("POST", kRestore, QJsonObject{{u"message"_s, u"No"_s}}, 403);
    });
    auto* page = h.open(new DocVersionsScreen(h.scope(), u"f1"_s, u"Budget"_s, u"xlsx"_s, u"fo-1"_s));
    QTRY_VERIFY(page->versions().has_value());
    // Starts the restore without waiting for it, because it is held up until the dialog is
    // answered.
    spawn(page->_restore(page->versions()->at(2)));
    ChoiceDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = h.window.findChild<ChoiceDialog*>(u"restoreDialog"_s)));
    dialog->findChild<QPushButton*>(u"confirmRestore"_s)->click();
    QTRY_COMPARE(h.messages->currentMessage(),
                 u"Document Center management is restricted to administrators."_s);
    QTRY_VERIFY(!page->isBusy());
    // Still the single request from opening the page: a refusal changes nothing that would need
    // loading again.
    QCOMPARE(h.server().requests("GET", kVersions).size(), 1);
    QCOMPARE(page->findChildren<QWidget*>(u"versionRow"_s).size(), 3);

    // Cancelling asks nothing of the server.
    spawn(page->_restore(page->versions()->at(2)));
    QTRY_VERIFY((dialog = h.window.findChild<ChoiceDialog*>(u"restoreDialog"_s)));
    dialog->findChild<QPushButton*>(u"cancel"_s)->click();
    // A request that must not happen cannot be waited for, so a short pause gives a wrong one time
    // to arrive. The count stays at the one from the confirmed attempt above.
    QTest::qWait(50);
    QCOMPARE(h.server().requests("POST", kRestore).size(), 1);
}

// The restore itself succeeds and only the reload after it fails. The page must report the failure
// but keep the three old rows instead of changing to its error view.
void DocItemPagesTest::failedReloadAfterARestoreKeepsTheList()
{
    Harness h([](TestOrgServer& server) {
        server.routeJson("GET", kVersions, threeVersions());
        server.route("POST", kRestore, [&server](const RecordedRequest&) {
            // The fault is set from within the restore handler, so the first load of the versions
            // still succeeds and the next one gets the 404.
            server.setFault("GET", kVersions, RouteFault::withStatus(404));
            return TestResponse::empty(204);
        });
    });
    auto* page = h.open(new DocVersionsScreen(h.scope(), u"f1"_s, u"Budget"_s, u"xlsx"_s, u"fo-1"_s));
    QTRY_VERIFY(page->versions().has_value());
    spawn(page->_restore(page->versions()->at(1)));
    ChoiceDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = h.window.findChild<ChoiceDialog*>(u"restoreDialog"_s)));
    dialog->findChild<QPushButton*>(u"confirmRestore"_s)->click();
    QTRY_COMPARE(h.messages->currentMessage(), u"Request failed (404)."_s);
    QTRY_VERIFY(!page->isBusy());
    QCOMPARE(page->findChildren<QWidget*>(u"versionRow"_s).size(), 3);
    QVERIFY(!page->findChild<QWidget*>(u"pageError"_s));
}

// The fault applies once, so the first load fails with 401 and the retry reaches the route behind
// it. That route answers with no versions, which leads to the empty text.
void DocItemPagesTest::versionsErrorOffersRetry()
{
    Harness h([](TestOrgServer& server) {
        server.routeJson("GET", kVersions, QJsonArray());
        server.setFault("GET", kVersions, RouteFault::withStatus(401).times(1));
    });
    auto* page = h.open(new DocVersionsScreen(h.scope(), u"f1"_s, u"Budget"_s, u"xlsx"_s, u"fo-1"_s));
    QTRY_VERIFY(page->findChild<QWidget*>(u"pageError"_s));
    QCOMPARE(page->findChild<KitText*>(u"errorText"_s)->text(),
             u"Document Center access is restricted for your role."_s);
    QTest::mouseClick(page->findChild<QPushButton*>(u"retry"_s), Qt::LeftButton);
    QTRY_VERIFY(page->findChild<KitText*>(u"versionsEmpty"_s));
    QCOMPARE(page->findChild<KitText*>(u"versionsEmpty"_s)->text(), u"No version history."_s);
}

// Action names match in any case, as "UPLOAD" and "updatedescription" show. Some known actions
// have a label but share the default icon, and an unknown action is shown exactly as the server
// sent it.
void DocItemPagesTest::auditLabels_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("label");
    // The icon is kept as an int so that a failed comparison prints two numbers.
    QTest::addColumn<int>("icon");
    QTest::newRow("upload in capitals") << u"UPLOAD"_s << u"Uploaded"_s << int(AppIcon::addCircle);
    QTest::newRow("download original") << u"DownloadOriginal"_s << u"Downloaded"_s << int(AppIcon::download);
    QTest::newRow("preview") << u"Preview"_s << u"Viewed"_s << int(AppIcon::visibility);
    QTest::newRow("workflow status") << u"WorkflowStatus"_s << u"Status changed"_s << int(AppIcon::flag);
    QTest::newRow("restore") << u"RestoreVersion"_s << u"Version restored"_s << int(AppIcon::schedule);
    QTest::newRow("description has a label and the default icon")
        << u"updatedescription"_s << u"Description updated"_s << int(AppIcon::sparkle);
    QTest::newRow("sequence") << u"ChangeSequence"_s << u"Reordered"_s << int(AppIcon::sparkle);
    QTest::newRow("sign") << u"Sign"_s << u"Signed"_s << int(AppIcon::signature);
    QTest::newRow("unknown as sent") << u"ArchiveSnapshot"_s << u"ArchiveSnapshot"_s << int(AppIcon::sparkle);
}

void DocItemPagesTest::auditLabels()
{
    QFETCH(QString, action);
    QFETCH(QString, label);
    QFETCH(int, icon);
    QCOMPARE(DocAuditScreen::_labelFor(action), label);
    QCOMPARE(int(DocAuditScreen::_iconFor(action)), icon);
}

// Covers the trail of a file, a refresh that finds it empty, and the trail of a folder whose first
// load fails.
void DocItemPagesTest::auditPage()
{
    Harness h([](TestOrgServer& server) {
        // This answer wraps the entries in an object under "items", while later answers are plain
        // arrays; the page has to read both.
        server.routeJson(
            "GET", kAudit,
            QJsonObject{
                {u"items"_s, QJsonArray{QJsonObject{{u"actionName"_s, u"Upload"_s},
                                                    {u"actionDateTime"_s, u"2024-03-05T14:30:00"_s},
                                                    {u"performedByName"_s, u"Amira Haddad"_s}},
                                        QJsonObject{{u"actionName"_s, u"Rename"_s},
                                                    {u"performedByEmail"_s, u"omar@northwind.example"_s}},
                                        QJsonObject{{u"actionName"_s, u"Sign"_s}}}}});
    });
    auto* page = h.open(new DocAuditScreen(h.scope(), u"f1"_s, QString()));
    QCOMPARE(page->title(), u"Activity"_s);
    QTRY_COMPARE(page->findChildren<QWidget*>(u"activityTile"_s).size(), 3);
    QStringList details;
    for (QWidget* tile : page->findChildren<QWidget*>(u"activityTile"_s)) {
        auto* sub = tile->findChild<KitText*>(u"rowSubtitle"_s);
        details.append(sub ? sub->text() : u"-"_s);
    }
    // The time has no zone and is shown as sent, so 14:30 becomes 2:30 PM. The email takes the
    // place of a missing name, a missing time leaves out the bullet, and an entry with neither has
    // no subtitle.
    QCOMPARE(details,
             (QStringList{u"Amira Haddad • 5 Mar 2024, 2:30 PM"_s, u"omar@northwind.example"_s, u"-"_s}));
    const RecordedRequest sent = h.server().lastRequest("GET", kAudit);
    // For a file the folder parameter is left out rather than sent empty.
    QCOMPARE(sent.query.toString(QUrl::FullyDecoded), u"fileId=f1&take=200"_s);

    // Refreshing reads the trail again; an empty trail shows the empty view.
    h.server().routeJson("GET", kAudit, QJsonArray());
    QTest::mouseClick(page->findChild<QToolButton*>(u"refreshActivity"_s), Qt::LeftButton);
    QTRY_VERIFY(page->findChild<EmptyState*>(u"activityEmpty"_s));
    QCOMPARE(page->findChild<EmptyState*>(u"activityEmpty"_s)->message(), u"No activity recorded yet."_s);

    // A folder's trail sends only the folder; a failure offers Retry.
    h.server().setFault("GET", kAudit, RouteFault::withStatus(403).times(1));
    // The fault set above is used up by this page's first load. Its id holds a space, which the
    // fully decoded query shows as it is.
    auto* folderPage = h.open(new DocAuditScreen(h.scope(), QString(), u"fo 1"_s));
    QTRY_COMPARE(folderPage->content()->view(), AsyncValueWidget::View::error);
    QCOMPARE(h.server().lastRequest("GET", kAudit).query.toString(QUrl::FullyDecoded),
             u"folderId=fo 1&take=200"_s);
    folderPage->content()->retryButton()->click();
    // The retry reaches the empty array set earlier, which counts as data and not as an error.
    QTRY_COMPARE(folderPage->content()->view(), AsyncValueWidget::View::data);
}

// Opens each page in turn for one combination of theme and language and saves a picture of the
// window, after checking it for accessibility.
void DocItemPagesTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    const QByteArray pdf = pdfFixtures().document;
    const QByteArray png = pngBytes();
    Harness h([&](TestOrgServer& server) {
        // A single route serves all the preview pages and picks its answer by the id in the path.
        // An id not named here, such as "pdf", gets the PDF.
        server.route("GET", kPreview, [pdf, png](const RecordedRequest& r) {
            const QString id = r.params.value(u"id"_s);
            if (id == "img"_L1)
                return TestResponse::bytes(png, "image/png");
            if (id == "txt"_L1)
                return TestResponse::bytes("Budget 2027 — working assumptions\n\n• Revenue growth 6.5%\n",
                                           "text/plain");
            if (id == "zip"_L1)
                return TestResponse::empty(415);
            return TestResponse::bytes(pdf, "application/pdf");
        });
        server.routeJson("GET", kVersions, threeVersions());
        server.routeJson("GET", kAudit,
                         QJsonArray{QJsonObject{{u"actionName"_s, u"ReplaceVersion"_s},
                                                {u"actionDateTime"_s, u"2024-03-05T14:30:00"_s},
                                                {u"performedByName"_s, u"Amira Haddad"_s}},
                                    QJsonObject{{u"actionName"_s, u"Preview"_s},
                                                {u"actionDateTime"_s, u"2024-03-04T09:05:00"_s},
                                                {u"performedByName"_s, u"Daniel Okafor"_s}},
                                    QJsonObject{{u"actionName"_s, u"ArchiveSnapshot"_s},
                                                {u"performedByEmail"_s, u"system@northwind.example"_s}}});
    });
    // Set before the first page is opened, so that its texts are built in the chosen language.
    setAppearance(h, dark, arabic);
    // The short wait lets the page lay itself out and paint before it is grabbed. A failed QVERIFY
    // returns from this lambda alone: the test is marked as failed but goes on, with that page
    // still on the stack.
    const auto shoot = [&](QWidget* page, const QString& name) {
        QTest::qWait(80);
        QVERIFY(expectAccessible(&h.window));
        QVERIFY(h.window.grab().save(screenshotPath(name + u"_"_s + appearanceName(dark, arabic))));
        h.stack->pop();
        Q_UNUSED(page);
    };
    auto* pdfPage =
        h.open(new DocPreviewScreen(h.scope(), u"pdf"_s, u"Board Pack — December 2026"_s, u"docx"_s));
    // Waiting for the page count rather than the bytes makes sure that the document has been
    // loaded before the picture is taken.
    QTRY_VERIFY_WITH_TIMEOUT(pdfPage->pageCount() > 0, 20000);
    shoot(pdfPage, u"doc_preview_pdf"_s);
    auto* imagePage = h.open(new DocPreviewScreen(h.scope(), u"img"_s, u"Committee letterhead"_s, u"png"_s));
    QTRY_VERIFY(imagePage->bytes().has_value());
    shoot(imagePage, u"doc_preview_image"_s);
    auto* textPage = h.open(new DocPreviewScreen(h.scope(), u"txt"_s, u"Budget assumptions"_s, u"txt"_s));
    QTRY_VERIFY(textPage->bytes().has_value());
    shoot(textPage, u"doc_preview_text"_s);
    auto* zipPage = h.open(new DocPreviewScreen(h.scope(), u"zip"_s, u"Budget working files"_s, u"zip"_s));
    QTRY_VERIFY(zipPage->notPreviewable());
    shoot(zipPage, u"doc_preview_not_previewable"_s);
    auto* versions = h.open(new DocVersionsScreen(h.scope(), u"f1"_s, u"Budget"_s, u"xlsx"_s, u"fo-1"_s));
    QTRY_VERIFY(versions->versions().has_value());
    shoot(versions, u"doc_versions"_s);
    auto* audit = h.open(new DocAuditScreen(h.scope(), u"f1"_s, QString()));
    QTRY_COMPARE(audit->findChildren<QWidget*>(u"activityTile"_s).size(), 3);
    shoot(audit, u"doc_activity"_s);
}

// The test class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it has to
// be included after it, or linking would fail.
QTEST_MAIN(DocItemPagesTest)
#include "tst_doc_item_pages.moc"
