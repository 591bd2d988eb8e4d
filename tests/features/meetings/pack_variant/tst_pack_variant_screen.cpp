/*
 * Drives the pack variant screen from a meeting's copy menu to the saved file, against a local
 * test server. The harness answers with different bytes for different copies, so the file handed
 * to the desktop shows which copy was fetched. A test triggers a menu entry, waits for the screen
 * on top of the stack to leave its loading view, and then works its buttons. The catcher for file
 * addresses, the language and the theme are shared by all rows, so init() resets them before a row
 * starts.
 */
#include "core/config/api_base_url_provider.h"
#include "core/config/shared_preferences_provider.h"
#include "core/l10n/l10n.h"
#include "core/platform/platform_registry.h"
#include "core/platform/preference_store.h"
#include "core/state/provider_scope.h"
#include "core/storage/secure_store_provider.h"
#include "core/theme/app_theme.h"
#include "core/util/open_file.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/pdf_document_view.h"
#include "core/widgets/resilient_pdf_view.h"
#include "features/meetings/ui/pack_download_menu.h"
#include "features/meetings/ui/pack_variant_screen.h"
#include "org_server/test_org_server.h"
#include "pdf/pdf_fixtures.h"
#include "support/fake_secure_store.h"
#include "support/screenshots.h"
#include "url_launcher_plugin.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Lets the enum travel through the QTest data column and QFETCH, which keep values by metatype.
// The macro specialises a Qt template, so it has to stand outside namespace quorvel.
Q_DECLARE_METATYPE(quorvel::PackVariant)

namespace quorvel {

namespace {

// The {id} is a route pattern, so a request for any meeting counts here; the path really sent is
// checked through rawPath.
const QString kExport = u"/api/meetings/{id}/pack/export"_s;

// Takes the desktop's place for file addresses.
class FileUrlCatcher : public QObject {
    Q_OBJECT
public:
    // Addresses in the order they were asked for. The catcher outlives a test row, so init()
    // empties the list.
    QList<QUrl> opened;
    // Runs while the desktop is being asked to open a file.
    std::function<void()> whileOpening;

public Q_SLOTS:
    void open(const QUrl& url)
    {
        opened << url;
        if (whileOpening)
            whileOpening();
    }
};

// A meeting card's copy menu in a navigator, against the test organisation server.
// The original is a real document; the other copies are only told apart by their bytes.
QByteArray served(const QString& variantWord)
{
    // This copy has to be a real document because showsThePagesAndZooms() renders its pages and
    // counts them.
    if (variantWord == u"original"_s)
        return testing::pdfFixtures().document;
    // For "full" this gives the bytes "%PDF-1.4 full": a header with no pages, yet enough for the
    // screen to reach its pdf view and for the saved file to be compared.
    return "%PDF-1.4 " + variantWord.toUtf8();
}

// Members are destroyed in reverse order: the window first, then the scope, the folder with the
// preferences file, and the server last. Keep that order, since the widgets use the scope and the
// scope's providers talk to the server.
struct Harness {
    TestOrgServer server;
    QTemporaryDir folder;
    std::unique_ptr<ProviderScope> scope;
    QWidget window;
    PageStack* stack;
    PackDownloadMenu* menu;

    explicit Harness(const QString& title)
    {
        // The answer follows the variant in the query, so a wrong query word would also show up as
        // wrong bytes in the saved file.
        server.route("GET", kExport, [](const RecordedRequest& r) {
            return TestResponse::bytes(served(r.queryValue(u"variant"_s)), "application/pdf");
        });
        // The server's address is stored before the scope exists, so the first provider to read
        // the base address already finds it. The file lies in the temporary folder, away from the
        // user's own settings.
        auto preferences = std::make_shared<PreferenceStore>(folder.filePath(u"preferences.ini"_s));
        preferences->setString(kApiBaseUrlKey, server.baseUrl().toString());
        scope = std::make_unique<ProviderScope>(
            std::vector<ProviderOverride>{sharedPreferencesProvider.overrideWithValue(preferences),
                                          secureStoreProvider.overrideWithValue(std::make_shared<SecureStore>(
                                              std::make_shared<testing::FakeSecureStorage>()))});
        auto* start = new QWidget;
        auto* row = new QVBoxLayout(start);
        // The space in the id is there to be escaped: "brd 12" must go out as "brd%2012".
        menu = new PackDownloadMenu(*scope, u"brd 12"_s, title, start);
        row->addWidget(menu);
        stack = new PageStack(start);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(stack);
        window.resize(700, 800);
        window.show();
    }
    // Runs before any member is destroyed, so the stack and its pages go while scope and server
    // still exist. A deleted child leaves its parent, so the window does not delete it a second
    // time.
    ~Harness() { delete stack; }

    // Goes through the menu's own actions, comparing the enum number kept in an action's data, and
    // then takes the page on top of the stack. The result is null when that page is of another
    // type, as when no entry matched and the start page is still on top.
    PackVariantScreen* open(PackVariant variant)
    {
        for (QAction* entry : menu->entries()) {
            if (PackVariant(entry->data().toInt()) == variant)
                entry->trigger();
        }
        return qobject_cast<PackVariantScreen*>(stack->top());
    }
};

} // namespace

class PackVariantScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(_temp.isValid());
        // On Unix, Qt takes its temporary folder from TMPDIR, so temporary files made from here on
        // land in _temp and disappear with it.
        qputenv("TMPDIR", QFile::encodeName(_temp.path()));
        // From now on QDesktopServices::openUrl() calls the catcher's open slot for file
        // addresses, found by its name, and no viewer starts on the desktop.
        QDesktopServices::setUrlHandler(u"file"_s, &_catcher, "open");
        // The registry is shared by the whole process, which is why cleanupTestCase() clears it
        // again.
        PlatformRegistry::instance().add(QString::fromLatin1(UrlLauncher::kPluginName),
                                         std::make_shared<QtUrlLauncher>());
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(u"file"_s);
        PlatformRegistry::instance().clear();
    }
    void init()
    {
        // Language and theme are global, and showsThePagesAndZooms() changes both, so a later row
        // would otherwise inherit Arabic or the dark theme.
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
        _catcher.opened.clear();
    }

    void menuListsTheVariants();
    void eachVariantAsksAndSaves_data();
    void eachVariantAsksAndSaves();
    void failureShowsRetry();
    void showsThePagesAndZooms_data() { testing::addAppearanceRows(); }
    void showsThePagesAndZooms();

private:
    QTemporaryDir _temp;
    FileUrlCatcher _catcher;
};

void PackVariantScreenTest::menuListsTheVariants()
{
    Harness h(u"Board review"_s);
    QCOMPARE(h.menu->toolTip(), u"Open a copy"_s);
    QStringList labels;
    for (QAction* entry : h.menu->entries())
        labels.append(entry->text());
    QCOMPARE(labels,
             (QStringList{u"Original package"_s, u"With all annotations"_s, u"My annotations only"_s}));
}

// "word" is the variant expected in the query, "file" the expected name of the saved copy. The two
// differ on purpose: "full" is saved as "annotated" and "mine" as "my-notes".
void PackVariantScreenTest::eachVariantAsksAndSaves_data()
{
    QTest::addColumn<PackVariant>("variant");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("file");
    QTest::newRow("original") << PackVariant::original << u"Board review"_s << u"original"_s
                              << u"Board review-original.pdf"_s;
    QTest::newRow("full") << PackVariant::full << u"Board review"_s << u"full"_s
                          << u"Board review-annotated.pdf"_s;
    QTest::newRow("mine") << PackVariant::mine << u"Board review"_s << u"mine"_s
                          << u"Board review-my-notes.pdf"_s;
    // A title of blanks counts as no title, and "meeting" takes its place in the file name.
    QTest::newRow("blank title") << PackVariant::original << u"  "_s << u"original"_s
                                 << u"meeting-original.pdf"_s;
    // Slash and colon each become an underscore while the space stays, so "Q3/Q4: review" turns
    // into "Q3_Q4_ review".
    QTest::newRow("slash and colon") << PackVariant::full << u"Q3/Q4: review"_s << u"full"_s
                                     << u"Q3_Q4_ review-annotated.pdf"_s;
}

void PackVariantScreenTest::eachVariantAsksAndSaves()
{
    QFETCH(PackVariant, variant);
    QFETCH(QString, title);
    QFETCH(QString, word);
    QFETCH(QString, file);
    Harness h(title);
    PackVariantScreen* screen = h.open(variant);
    QVERIFY(screen);
    // Checked straight after opening, before the waiting macro below gives the event loop time to
    // deliver the answer.
    QCOMPARE(screen->view(), PackVariantScreen::View::loading);
    QVERIFY(screen->openButton()->isHidden());
    QVERIFY(screen->zoomInButton()->isHidden());
    QTRY_COMPARE(screen->view(), PackVariantScreen::View::pdf);
    const QList<RecordedRequest> asked = h.server.requests("GET", kExport);
    // A single request must serve both the view and the later saving as far as this point; the
    // space in the id arrives escaped.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().rawPath, "/api/meetings/brd%2012/pack/export"_ba);
    QCOMPARE(asked.first().queryValue(u"variant"_s), word);
    QVERIFY(!screen->openButton()->isHidden());

    bool spinnerShown = false;
    // The callback runs inside the desktop's open call, the one moment when opening is certain to
    // be under way. If the nested openExternally() were not ignored, the catcher would hold more
    // than one address.
    _catcher.whileOpening = [&] {
        spinnerShown = screen->isOpening() && screen->openButton()->isHidden();
        screen->openExternally(); // a second request while one runs is ignored
    };
    QTest::mouseClick(screen->openButton(), Qt::LeftButton);
    QTRY_VERIFY(!screen->isOpening());
    // The lambda refers to local variables, and the catcher lives on after this function, so the
    // callback is taken out before they go.
    _catcher.whileOpening = nullptr;
    QVERIFY(spinnerShown);
    QVERIFY(!screen->openButton()->isHidden());
    QCOMPARE(_catcher.opened.size(), 1);
    const QString saved = _catcher.opened.first().toLocalFile();
    QCOMPARE(QFileInfo(saved).fileName(), file);
    QFile bytes(saved);
    QVERIFY(bytes.open(QIODevice::ReadOnly));
    // The whole content is compared: for "mine" the file must hold exactly "%PDF-1.4 mine".
    QCOMPARE(bytes.readAll(), served(word));
}

void PackVariantScreenTest::failureShowsRetry()
{
    Harness h(u"Board review"_s);
    // Set before the screen opens, because opening sends the request at once.
    h.server.setFault("GET", kExport, RouteFault::withStatus(404));
    PackVariantScreen* screen = h.open(PackVariant::mine);
    QTRY_COMPARE(screen->view(), PackVariantScreen::View::error);
    QCOMPARE(screen->errorText(), u"Package export failed (404)."_s);
    QVERIFY(screen->openButton()->isHidden());
    QVERIFY(screen->zoomOutButton()->isHidden());

    // Retry shows the loading view with the hint again before the new outcome.
    h.server.setFault("GET", kExport, RouteFault::delayed(std::chrono::milliseconds(200)));
    // The delayed fault has replaced the 404, so this request succeeds, and its 200 ms keep the
    // loading view up long enough to be seen.
    screen->retry();
    QCOMPARE(screen->view(), PackVariantScreen::View::loading);
    QTRY_COMPARE(screen->view(), PackVariantScreen::View::pdf);
}

void PackVariantScreenTest::showsThePagesAndZooms()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    // Theme and language are set before the harness builds its widgets, so these are made in the
    // look under test.
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    Harness h(u"Board review"_s);
    PackVariantScreen* screen = h.open(PackVariant::original);
    QVERIFY(screen);
    // No page count is known before the document has loaded, so the indicator starts empty.
    QCOMPARE(screen->pageIndicator(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(screen->pdfView() && screen->pdfView()->viewer(), 20000);
    const int pages = int(testing::pdfFixtures().pageSizes.size());
    // The expected text goes through the same translation as the screen's, so the check holds in
    // Arabic too.
    QTRY_COMPARE(screen->pageIndicator(), L10n::f(u"Page {0} / {1}"_s, {1, pages}));
    PdfDocumentView* viewer = screen->pdfView()->viewer();
    // A page's image can come later than the page count; without this wait the screenshot could
    // show an empty page.
    QTRY_VERIFY_WITH_TIMEOUT(!viewer->pageImage(1).isNull(), 20000);
    QVERIFY(h.window.grab().save(
        testing::screenshotPath(u"pack_variant_pdf_"_s + testing::appearanceName(dark, arabic))));

    // The first page is fitted whole; zooming goes one step each way.
    const double fitted = viewer->zoom();
    QVERIFY(viewer->pageRect(1).height() <= viewer->viewport()->height());
    QTest::mouseClick(screen->zoomInButton(), Qt::LeftButton);
    // Zooming in multiplies by kZoomStep, so one step out must lead back to the fitted zoom. The
    // tolerance of 0.01 absorbs rounding.
    QTRY_VERIFY(std::abs(viewer->zoom() - fitted * PdfDocumentView::kZoomStep) < 0.01);
    QTest::mouseClick(screen->zoomOutButton(), Qt::LeftButton);
    QTRY_VERIFY(std::abs(viewer->zoom() - fitted) < 0.01);
}

} // namespace quorvel

// Creates the QApplication that widgets need. The moc output is included below because classes
// with Q_OBJECT are defined in this source file.
QTEST_MAIN(quorvel::PackVariantScreenTest)
#include "tst_pack_variant_screen.moc"
