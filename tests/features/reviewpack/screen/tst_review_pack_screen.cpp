/*
 * Drives the review pack reader as a user, a host page and a presenter would, against a local test
 * server, a real PDF engine and a real offline store. A Harness wires server, HTTP client and
 * provider scope together, opens the reader, and the test then reads the shown view, the page, the
 * recorded requests and the log lines. Two kinds of time run side by side: page turns, typing
 * pauses and page reports move when a test advances the manual clock, while loading, opening and
 * drawing need the event loop and are polled for. So the usual order is open, wait until settled,
 * act, advance the clock, compare. The offline store, the log and the address catcher are shared
 * by the whole run, and the log, language and theme are reset before each test or data row.
 */
#include "core/diag/diag_log.h"
#include "core/errors/app_exception.h"
#include "core/l10n/l10n.h"
#include "core/network/http/access_denied_exception.h"
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "core/offline/offline_store_providers.h"
#include "core/offline/offline_test_support.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_engine.h"
#include "core/pdf/pdf_open.h"
#include "core/platform/platform_registry.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_theme.h"
#include "core/util/address_sanitizer.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/util/int_notifier.h"
#include "core/util/open_file.h"
#include "core/widgets/access_denied_view.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/pdf_document_view.h"
#include "core/widgets/pdf_text_searcher.h"
#include "core/widgets/pdf_viewer_controller.h"
#include "core/widgets/resilient_pdf_view.h"
#include "domain/resolution_settings.h"
#include "features/meetings/ui/document_versions_screen.h"
#include "features/reviewpack/review_pack_bundle.h"
#include "features/reviewpack/ui/pack_agenda_drawer.h"
#include "features/reviewpack/ui/pack_fullscreen_reader.h"
#include "features/reviewpack/ui/pack_loading.h"
#include "features/reviewpack/ui/pack_page_view.h"
#include "features/reviewpack/ui/pack_paging.h"
#include "features/reviewpack/ui/pack_thumbnail_grid.h"
#include "features/reviewpack/ui/review_pack_screen.h"
#include "org_server/test_org_server.h"
#include "pdf/pdf_fixtures.h"
#include "session/dio_provider.h"
#include "session/settings_providers.h"
#include "support/accessibility_check.h"
#include "support/diag_lines.h"
#include "support/org_client.h"
#include "support/pack_fixture.h"
#include "support/private_runtime_folder.h"
#include "support/run_offline_store.h"
#include "support/screenshots.h"
#include "task_wait.h"
#include "url_launcher_plugin.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QtMath>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {

// The blank in the id is deliberate test data: it has to be encoded in a request path, while the
// log shows it as it is, in "meeting=brd 7".
const QString kMeeting = u"brd 7"_s;
const QString& kDocId = testing::kPackDocumentId;
// The {m} segment stands for whichever meeting is asked for. The same routes answer here for "brd
// 7", "brd 8" and "room-4", so a test can change the meeting without registering them again.
const QString kPdfRoute = u"/api/meetings/{m}/pack/review-pdf"_s;
const QString kFinalRoute = u"/MeetingManagement/{m}/preview-final-pack-pdf"_s;
const QString kSnapshotRoute = u"/api/live-workspace/{m}/snapshot"_s;
const QString kNavRoute = u"/api/live-workspace/{m}/agenda-navigation-map"_s;
const QString& kAnnotationsRoute = testing::kPackAnnotations;
const QString kSyncRoute = u"/api/live-workspace/{m}/sync-page"_s;

// The status can differ from 200 while the body stays, which the refusal tests use to send a 403
// together with the server's own sentence.
TestResponse jsonAnswer(const QByteArray& body, int status = 200)
{
    return TestResponse::bytes(body, "application/json; charset=utf-8", status);
}

// A pack of `pages` A4 pages: a cover sheet, then numbered paper pages.
QByteArray buildPack(int pages)
{
    // Pages are counted from 1 in the callback, so the dark cover sheet is page 1 and the first
    // numbered paper is "Paper, page 2". The full-screen search relies on this: "PAPER, PAGE 4"
    // has exactly one match, on page 4.
    return testing::packPdf(pages, [](QPainter& painter, int page) {
        painter.fillRect(QRect(40, 40, 515, 80), page == 1 ? QColor(20, 60, 110) : QColor(230, 236, 244));
        painter.setPen(page == 1 ? Qt::white : Qt::black);
        QFont font = painter.font();
        font.setPixelSize(28);
        painter.setFont(font);
        painter.drawText(QRect(60, 40, 480, 80), Qt::AlignVCenter,
                         page == 1 ? u"Board meeting — March"_s : u"Paper, page %1"_s.arg(page));
        font.setPixelSize(14);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // The number of lines matters to the search test. Page 2 carries items 2.1 to 2.20, so the
        // query "item 2.1" hits 2.1 and the ten from 2.10 to 2.19, which makes 11. The last line
        // is drawn at 170 + 19 * 26 = 664, still on an A4 page.
        for (int line = 0; line < 20; ++line)
            painter.drawText(60, 170 + line * 26,
                             u"Item %1.%2 — figures and notes for the board."_s.arg(page).arg(line + 1));
    });
}

// Builds a pack the first time its page count is asked for and hands out the same bytes
// afterwards. Besides saving time this lets tests compare a saved file, or a size in the log, with
// pack(6), which a second build with other metadata could upset.
const QByteArray& pack(int pages)
{
    // The returned reference points into this map. Adding a pack for another page count leaves the
    // existing entries where they are, so a reference taken earlier stays valid.
    static QMap<int, QByteArray> built;
    if (!built.contains(pages))
        built.insert(pages, buildPack(pages));
    return built[pages];
}

QStringList diagLines(const QString& tag)
{
    return testing::diagLinesOf(tag);
}

// The reader's own line about its last page report (the live client writes its own lines around it).
QString syncPageLine()
{
    // Walks from the newest line back and stops at the first match, so after two reports the later
    // one is returned. With no such line the result is a null string, which lets a polling
    // comparison go on waiting.
    const QStringList lines = diagLines(u"live"_s);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (it->startsWith(u"syncPage."_s))
            return *it;
    }
    return {};
}

// Asks the engine how many documents it holds open and waits for the answer. Closing a document
// takes effect after the screen is gone, so tests poll this count instead of reading it once.
int held()
{
    return testing::waitTask(PdfEngine::instance().heldDocumentCount());
}

// Opened in initTestCase and closed in cleanupTestCase. A Harness copies the store pointer when it
// is constructed, so none may be created before the store is open. What one test saves stays for
// the later ones, hence a test that saves a pack needs a meeting of its own.
testing::RunOfflineStore sharedOffline;

// The reader against the test organisation server, with the real offline store.
struct Harness {
    // Paces page turns unless a test brings its own clock.
    ManualClock clock;
    // Declared before the client, because members are destroyed in reverse order: the client
    // reference goes first and the server it talks to after it.
    TestOrgServer server;
    std::shared_ptr<OfflineStore> store = sharedOffline.store;
    std::shared_ptr<HttpClient> http;
    std::unique_ptr<ProviderScope> scope;
    // Guarded pointers, because tests delete the screen themselves and a stack may take its pages
    // with it. They turn null when the widget dies, so settled() can test them and the destructor
    // can delete them again without harm.
    QPointer<ReviewPackScreen> screen;
    QPointer<PageStack> stack;
    // Counts the answers given by the default review PDF route. A test that registers its own
    // handler for that route leaves this at 0 and has to count for itself.
    int pdfRequests = 0;
    // Read when a request is answered, not when the route is set up. Changing it after a load
    // therefore changes what the next reload receives, for example from 6 pages to 3.
    int pages = 6;

    Harness()
    {
        // The client must exist before rescope(), which puts it into the overrides of the new
        // scope.
        http = testing::orgClient(server);
        rescope();
        // These four routes are the defaults of a healthy server. A test registers the same method
        // and path again to replace one, or lays a fault over it. The snapshot names the document
        // being presented, and from it the reader learns the id under which it asks for
        // annotations.
        server.route("GET", kSnapshotRoute, [](const RecordedRequest&) {
            return jsonAnswer(
                QJsonDocument(QJsonObject{{u"syncState"_s, QJsonObject{{u"activeDocumentId"_s, kDocId}}}})
                    .toJson());
        });
        // The handler captures this harness, so a Harness has to stay where it was built and is
        // used as a plain local variable.
        server.route("GET", kPdfRoute, [this](const RecordedRequest&) {
            ++pdfRequests;
            return TestResponse::bytes(pack(pages), "application/pdf");
        });
        // Gives the six pages their roles: cover on 1, minutes from 2, second cover on 4, vote on
        // 6. That makes four page markers, of which one is a file page. Pages 2 and 3 take
        // annotations, pages 1, 4, 5 and 6 do not, and several tests below count on exactly this
        // layout.
        server.route("GET", kNavRoute, [](const RecordedRequest&) {
            return jsonAnswer(R"({"navigation":[
                {"agendaIndex":1,"agendaTitle":"Opening","agendaStartPageNumber":1,
                 "attachments":[{"fileName":"Minutes.pdf","startPageNumber":2}]},
                {"agendaIndex":2,"agendaTitle":"Budget","agendaStartPageNumber":4,
                 "attachments":[{"fileName":"Resolution","startPageNumber":6,"isVoteEntry":true}]}]})");
        });
        // One private annotation is enough to make the controller's hasPrivate() true. It also
        // affects the menu, so the test of the menu entries replaces this answer with an empty
        // list.
        server.route("GET", kAnnotationsRoute, [](const RecordedRequest&) {
            return jsonAnswer(R"([{"annotationId":"a1","pageNo":2,"visibility":"private"}])");
        });
    }

    ~Harness()
    {
        // The order matters: first the stack, then the screen if it is still alive, and the scope
        // last, because the screen was built on a reference to that scope.
        delete stack;
        delete screen;
        scope.reset();
    }

    // Replaces the scope, adding the test's own overrides after the two basic ones. Call it before
    // open(): a screen keeps working on the scope it was given, and the old scope is destroyed
    // here.
    void rescope(std::vector<ProviderOverride> extra = {})
    {
        std::vector<ProviderOverride> overrides{dioProvider.overrideWithValue(http),
                                                offlineStoreProvider.overrideWithValue(store)};
        overrides.insert(overrides.end(), extra.begin(), extra.end());
        scope = std::make_unique<ProviderScope>(std::move(overrides));
    }

    // The reader as the root page of a navigator, so it can push pages over itself.
    ReviewPackScreen* openInStack(ReviewPackParams params = {})
    {
        // The screen is created by open() first, because the stack needs its root page at
        // construction. Only tests in which the reader pushes another page over itself need the
        // stack.
        open(std::move(params));
        stack = new PageStack(screen);
        stack->resize(900, 1000);
        stack->show();
        return screen;
    }

    // Fills in meeting, title and clock where the test left them out, then shows the reader and
    // returns while it is still loading. Callers can check the loading view straight away and must
    // wait for settled() before touching the pages.
    ReviewPackScreen* open(ReviewPackParams params = {})
    {
        if (params.meetingId.isEmpty())
            params.meetingId = kMeeting;
        if (params.title.isEmpty())
            params.title = u"Board meeting — March"_s;
        // With the manual clock a page turn stands still until the test advances it, so
        // half-finished turns can be looked at and no test depends on the speed of the machine.
        if (!params.clock)
            params.clock = &clock;
        screen = new ReviewPackScreen(*scope, std::move(params));
        screen->resize(900, 1000);
        screen->show();
        return screen;
    }

    // True once loading has ended, whether it ended in the reader, an error or a refusal, so tests
    // check shownView() next. The agenda, annotations and page picture may still be on their way
    // at that point and are polled for on their own.
    bool settled() const { return screen && !screen->isLoading(); }
    // Lets a page turn run to its end.
    void turn() { clock.advance(PackPageView::kTurnDuration); }
    // The views lie in a stacked widget and are told apart by object name: packLoading,
    // packReader, packError and packAccessDenied.
    QString shownView() const { return screen->findChild<QStackedWidget*>()->currentWidget()->objectName(); }
    QString subtitle() const { return screen->subtitle(); }
    QString errorText() const { return screen->findChild<KitText*>(u"packErrorText"_s)->text(); }

    // Searches the whole tree below the screen by object name and gives null when nothing of that
    // type and name exists, so a renamed widget shows up here.
    template <typename T> T* find(const QString& name) const { return screen->findChild<T*>(name); }
};

// Commands of the menu as it opens.
QStringList menuCommands(ReviewPackScreen* screen)
{
    // Reads the command stored as data in each action rather than its text, which keeps the
    // comparison independent of the language. An entry without data would appear as an empty
    // string and make the lists differ.
    QStringList out;
    QMenu* menu = screen->openMenu();
    for (QAction* action : menu->actions())
        out << action->data().toString();
    menu->close();
    return out;
}

// The share of pixels in `rect` that carry the current match's orange tint.
double tintedShare(const QImage& image, const QRect& rect)
{
    // The rectangle is in the pixels of the image, and its last row and column count too, because
    // bottom() and right() of a QRect are inclusive. An empty rectangle gives 0.0 instead of a
    // division by zero.
    int tinted = 0;
    int all = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ++all;
            // The limits separate the tint from what lies under it. The heading band (230, 236,
            // 244) passes on red but fails on green, as 236 is not below 220, and white paper and
            // black letters fail as well. Letters inside a match thus lower the share, which is
            // why the caller asks for more than half and not for all of it.
            if (c.red() > 200 && c.green() > 120 && c.green() < 220 && c.blue() < 160)
                ++tinted;
        }
    }
    return all ? double(tinted) / all : 0.0;
}

// The prompt showing, or null.
FieldsDialog* prompt()
{
    // The prompt is a window of its own and not a child of the screen, so it is looked up among
    // the top-level widgets. It opens and closes over the event loop, so callers poll for it in
    // both directions.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<FieldsDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Takes the desktop's place for file addresses.
class FileUrlCatcher : public QObject {
    Q_OBJECT
public:
    // Collects addresses over the whole run in the order they arrive. The download test relies on
    // it being empty at its start, so another test that opens files would have to clear it.
    QList<QUrl> opened;

public Q_SLOTS:
    // Called by name through the meta-object system, as "open" is what initTestCase passes to
    // setUrlHandler. It has to stay a slot taking one QUrl, or the addresses no longer arrive.
    void open(const QUrl& url) { opened << url; }
};

// A macro and not a function, because the QTRY checks leave the enclosing function when they fail.
// Inside a helper they would merely end the helper, and the test would run on with a reader that
// is still loading.
#define WAIT_SETTLED(h) QTRY_VERIFY_WITH_TIMEOUT((h).settled(), 20000)

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot ending in _data
// first to fetch the rows for its test. A new test needs its declaration among these slots to be
// run at all.
class ReviewPackScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Comes before the store and the engine are used, so that whatever they place in the
        // runtime folder goes to a private one.
        testing::usePrivateRuntimeFolder();
        // Downloads land in a private runtime folder of this run.
        QVERIFY(_temp.isValid());
        // A runtime folder has to belong to the user and be closed to others, so it is created
        // with owner rights alone instead of the default ones.
        QVERIFY(QDir().mkdir(_temp.path() + u"/runtime"_s,
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(_temp.path() + u"/runtime"_s));
        // From here on file addresses go to the catcher, and no viewer starts on the machine that
        // runs the tests.
        QDesktopServices::setUrlHandler(u"file"_s, &_catcher, "open");
        PdfEngine::instance().setTestCommandsEnabled(true);
        // A fixed moment in UTC is passed instead of the current time, so the store starts the
        // same way on whatever day and in whatever time zone the tests run.
        sharedOffline.open(QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC));
    }

    void cleanupTestCase()
    {
        // Undoes what outlives a single test. The handler must go because the catcher is a member
        // of this object and dies with it, and the registry is emptied because the download test
        // registers launchers in it.
        sharedOffline.close();
        QDesktopServices::unsetUrlHandler(u"file"_s);
        PlatformRegistry::instance().clear();
    }

    void init()
    {
        // Runs before every test and before every data row. Language and theme are global and the
        // screenshot rows change them; the log is emptied so that "first line" and "last line" in
        // a test mean its own lines.
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
        DiagLog::instance().clear();
    }

    void opensThePackAndTurnsPages();
    void pagedByKeyboardAloneFromTheMomentItOpens();
    void unresolvedDocumentStillOpens();
    void finalPackFirst_data();
    void finalPackFirst();
    void offlineCopyWhenTheServerIsUnreachable();
    void serverFailureThenRetry();
    void accessDenied();
    void loaderWithAnnotationFailure();
    void notAPdf();
    void aPageThatEndsTheWorker();
    void laterLoadWins();
    void closingWhileOpeningLeavesNothingOpen();
    void agendaDrawerJumpsToPages();
    void agendaDrawerWithoutAgenda();
    void friendlyError_data();
    void friendlyError();
    void markers_data();
    void markers();
    void menuEntries_data();
    void menuEntries();
    void menuCommandsRun();
    void goToPage_data();
    void goToPage();
    void download();
    void thumbnailsPickAPage();
    void fullscreenReturnsItsPage();
    void fullscreenBackArrow_data();
    void fullscreenBackArrow();
    void fullscreenSearch();
    void drivingReaderReportsTheSettledPage();
    void drivingReaderRefusals_data();
    void drivingReaderRefusals();
    void followingReader();
    void firstJumpToThePresentersPage_data();
    void firstJumpToThePresentersPage();
    void wheel_data();
    void wheel();
    void swipe_data();
    void swipe();
    void swipeAndTheCoverGuard_data();
    void swipeAndTheCoverGuard();
    void guardedChangesAndMessages();
    void hostReloads();
    void sharedByDefault_data();
    void sharedByDefault();
    void embeddedReader();
    // The rows carry the dark and arabic columns that screenshots() fetches, so both functions
    // have to agree on these names.
    void screenshots_data() { testing::addAppearanceRows(); }
    void screenshots();

private:
    // Holds the runtime folder with the downloaded files and removes it when the test object is
    // destroyed, which is after the last test has read them.
    QTemporaryDir _temp;
    FileUrlCatcher _catcher;
};

void ReviewPackScreenTest::opensThePackAndTurnsPages()
{
    // Declared before the harness and so destroyed after it. The screen fills this object with
    // callbacks and empties them again when it closes, for which the object must still be there.
    ReviewPackController controller;
    Harness h;
    h.open({.controller = &controller});
    // Checked before the event loop has run again, so no answer can have arrived and the loading
    // view must be showing.
    QCOMPARE(h.shownView(), u"packLoading"_s);
    WAIT_SETTLED(h);
    QCOMPARE(h.shownView(), u"packReader"_s);
    QCOMPARE(h.screen->pageCount(), 6);
    QCOMPARE(h.subtitle(), u"Page 1 / 6"_s);
    QCOMPARE(h.screen->bundle()->documentId, kDocId);
    // Drawing happens after the load has settled. Until the first picture arrives the image is
    // null, and its size would say nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!h.screen->pageView()->image().isNull(), 20000);
    // Fitted (A4 is taller than the area is wide-to-high) and never rendered above 150 dpi.
    const QRectF rect = h.screen->pageView()->pageRect();
    QVERIFY(rect.height() == h.screen->pageView()->height() || rect.width() == h.screen->pageView()->width());
    // The document counts its pages from 0 while the screen counts from 1, so this is the size of
    // page 1 in points.
    const QSizeF points = h.screen->document()->pageSize(0);
    // Points are 1/72 inch, so a page 595 points wide may be at most 595 * 150 / 72 = 1239.6,
    // rounded up to 1240 pixels. Without the rounding a picture of exactly the allowed size could
    // fail.
    QVERIFY(h.screen->pageView()->image().width() <= qCeil(points.width() * 150 / 72));

    // The agenda and the annotations follow the pack.
    QTRY_COMPARE(h.screen->bundle()->agenda.size(), 2);
    QTRY_COMPARE(h.screen->annotations().size(), 1);
    // The first half checks that the screen has filled in the callback, the second that it reports
    // the private annotation on page 2. Calling an empty std::function would throw.
    QVERIFY(controller.hasPrivate && controller.hasPrivate());
    QCOMPARE(h.server.lastRequest("GET", kNavRoute).queryValue(u"refresh"_s), u"true"_s);
    QVERIFY(h.screen->markers().has_value());

    const QStringList lines = diagLines(u"pack"_s);
    // value() gives an empty string for a line that is not there, so a lacking log line shows as a
    // plain difference and not as an access outside the list.
    QCOMPARE(lines.value(0),
             u"load.start  meeting=brd 7 session= embedded=false preferFinal=false hasLoader=false"_s);
    // The b after %2 is part of the text: the size is written as a number followed by b. Comparing
    // with the size of the served pack shows that the bytes arrived whole.
    QCOMPARE(lines.value(1), u"pdf.ok  archive=%1 pdf=%2b cache=false"_s.arg(kDocId).arg(pack(6).size()));

    auto* previous = h.screen->findChild<QWidget*>(u"packPreviousPage"_s);
    auto* next = h.screen->findChild<QAbstractButton*>(u"packNextPage"_s);
    // On page 1 there is nothing to go back to, so the button is hidden. At the other end the same
    // holds for the next button on page 6.
    QVERIFY(previous->isHidden());
    QVERIFY(next->isVisible());
    next->click();
    // The page turns over 220 ms, easing out: past halfway early, at rest only at the end.
    QCOMPARE(h.screen->page(), 1);
    // 60 of 220 ms is a little over a quarter of the time. A steady movement would be at 0.27 and
    // still count as page 1; easing out has already passed 0.5, and the page number changes there,
    // before the turn is complete.
    h.clock.advance(60ms);
    QCOMPARE(h.screen->page(), 2);
    QVERIFY(h.screen->pageView()->isAnimating());
    QVERIFY(h.screen->pageView()->position() > 0.5 && h.screen->pageView()->position() < 1);
    // Advances by the remainder, 160 ms, so that the two steps add up to exactly one turn.
    // Positions count from 0, and resting on page 2 therefore means 1.0.
    h.clock.advance(PackPageView::kTurnDuration - 60ms);
    QVERIFY(!h.screen->pageView()->isAnimating());
    QCOMPARE(h.screen->pageView()->position(), 1.0);
    QCOMPARE(h.subtitle(), u"Page 2 / 6"_s);
    QTest::keyClick(h.screen->findChild<QWidget*>(u"packReader"_s), Qt::Key_End);
    h.turn();
    QCOMPARE(h.screen->page(), 6);
    QVERIFY(next->isHidden());
    QVERIFY(previous->isVisible());
    // A step forward on the last page is swallowed: the page stays 6 and does not wrap round to 1.
    QTest::keyClick(h.screen->findChild<QWidget*>(u"packReader"_s), Qt::Key_Right);
    h.turn();
    QCOMPARE(h.screen->page(), 6);
    QTest::keyClick(h.screen->findChild<QWidget*>(u"packReader"_s), Qt::Key_PageUp);
    h.turn();
    QCOMPARE(h.screen->page(), 5);
    QTRY_VERIFY_WITH_TIMEOUT(!h.screen->pageView()->image().isNull(), 20000);

    // A reload to a shorter pack goes back to page 1; one at least as long keeps the page.
    h.screen->reload();
    WAIT_SETTLED(h);
    QCOMPARE(h.screen->page(), 5);
    // Page 5 does not exist in a pack of three, so the next reload has to fall back to page 1. The
    // reload before it got six pages again and could keep page 5.
    h.pages = 3;
    h.screen->reload();
    WAIT_SETTLED(h);
    QCOMPARE(h.screen->pageCount(), 3);
    QCOMPARE(h.screen->page(), 1);
    // Three packs have been opened by now and one may remain, so each reload must have closed the
    // document it replaced.
    QTRY_COMPARE(held(), 1);

    // Closing the screen has to release the document in the engine and withdraw the callbacks from
    // the controller, since a host would otherwise call into a reader that is gone.
    delete h.screen;
    QTRY_COMPARE(held(), 0);
    QVERIFY(!controller.hasPrivate());
}

// Opened from another page as the application opens it, the reader pages with keys at once, and Tab
// reaches the pages and the page buttons, which Space presses.
void ReviewPackScreenTest::pagedByKeyboardAloneFromTheMomentItOpens()
{
    Harness h;
    auto* opener = new QPushButton(u"Open pack"_s);
    h.stack = new PageStack(opener);
    h.stack->resize(900, 1000);
    h.stack->show();
    // Focus is delivered to the active window, so the stack is activated and waited for. Without
    // that focusWidget() could stay null, and the key presses below would have no target.
    QApplication::setActiveWindow(h.stack);
    QVERIFY(QTest::qWaitForWindowActive(h.stack));
    // Puts the focus on the opening button first, so that finding it on the reader later proves
    // that pushing the page has moved it.
    opener->setFocus();
    // Built here and not through open(), which would show the screen as a window of its own before
    // it gets into the stack.
    h.screen = new ReviewPackScreen(
        *h.scope, {.meetingId = kMeeting, .title = u"Board meeting — March"_s, .clock = &h.clock});
    h.stack->push(h.screen);
    WAIT_SETTLED(h);
    auto* reader = h.find<QWidget>(u"packReader"_s);
    // The focus must be on the page area without a click or a Tab, or the first page key would go
    // to another widget.
    QCOMPARE(QApplication::focusWidget(), reader);
    QAccessibleInterface* pages = QAccessible::queryAccessibleInterface(reader);
    QCOMPARE(pages->role(), QAccessible::Document);
    QCOMPARE(pages->text(QAccessible::Name), u"Page 1 / 6"_s);

    // The key goes to whatever has the focus at this moment, not to the reader by name. If the
    // focus had been lost after opening, the page would stay 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    h.turn();
    QCOMPARE(h.screen->page(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    h.turn();
    QCOMPARE(h.screen->page(), 3);

    const QList<QWidget*> path = testing::tabPath(h.screen);
    auto* previous = h.find<QWidget>(u"packPreviousPage"_s);
    auto* next = h.find<QWidget>(u"packNextPage"_s);
    QVERIFY(path.contains(reader));
    QVERIFY(path.contains(previous));
    QVERIFY(path.contains(next));
    QVERIFY(testing::expectAccessible(h.screen));

    // Space on the focused button turns the page and leaves the focus there for the next press.
    next->setFocus(Qt::TabFocusReason);
    QTest::keyClick(next, Qt::Key_Space);
    h.turn();
    QCOMPARE(h.screen->page(), 4);
    QCOMPARE(QApplication::focusWidget(), next);
    // Goes up to page 5 of 6 and no further: on the last page the next button is hidden, and a
    // hidden button cannot keep the focus.
    QTest::keyClick(next, Qt::Key_Space);
    h.turn();
    QCOMPARE(h.screen->page(), 5);
    previous->setFocus(Qt::TabFocusReason);
    QTest::keyClick(previous, Qt::Key_Space);
    h.turn();
    QCOMPARE(h.screen->page(), 4);
    QCOMPARE(pages->text(QAccessible::Name), u"Page 4 / 6"_s);
}

void ReviewPackScreenTest::unresolvedDocumentStillOpens()
{
    Harness h;
    // The snapshot is where the document id comes from. With a 404 there the id stays empty, but
    // the pack and the agenda are asked for by meeting and must still arrive.
    h.server.setFault("GET", kSnapshotRoute, RouteFault::withStatus(404));
    h.open();
    WAIT_SETTLED(h);
    QCOMPARE(h.shownView(), u"packReader"_s);
    QCOMPARE(h.screen->bundle()->documentId, QString());
    QTRY_COMPARE(h.screen->bundle()->agenda.size(), 2);
    // Annotations belong to a document, so without an id no request may go out. The check follows
    // the wait for the agenda, which gives a wrong request time to show up.
    QVERIFY(h.server.requests("GET", kAnnotationsRoute).isEmpty());
    QVERIFY(diagLines(u"pack"_s).value(1).startsWith(u"pdf.ok  archive=(none) pdf="_s));
}

void ReviewPackScreenTest::finalPackFirst_data()
{
    QTest::addColumn<int>("finalStatus");
    QTest::newRow("final pack shown") << 200;
    QTest::newRow("404 falls back to the review pack") << 404;
    QTest::newRow("500 falls back to the review pack") << 500;
}

void ReviewPackScreenTest::finalPackFirst()
{
    // The final pack has two pages and the review pack six, so the page count alone tells which of
    // them is on screen.
    QFETCH(int, finalStatus);
    Harness h;
    h.server.route("GET", kFinalRoute, [finalStatus](const RecordedRequest&) {
        return finalStatus == 200 ? TestResponse::bytes(pack(2), "application/pdf")
                                  : TestResponse::empty(finalStatus);
    });
    h.open({.preferFinal = true});
    WAIT_SETTLED(h);
    QCOMPARE(h.shownView(), u"packReader"_s);
    QCOMPARE(h.server.requests("GET", kFinalRoute).size(), 1);
    if (finalStatus == 200) {
        QCOMPARE(h.screen->pageCount(), 2);
        QCOMPARE(h.screen->bundle()->documentId, QString());
        // A final pack that arrives makes the review PDF unnecessary, so that route must not be
        // asked. In the other rows it is asked exactly once, after the final pack was refused.
        QCOMPARE(h.pdfRequests, 0);
        // An absent request cannot be waited for, so the event loop runs for a short while to let
        // a stray agenda request reach the server before the list is checked.
        QTest::qWait(50);
        QVERIFY(h.server.requests("GET", kNavRoute).isEmpty());
    } else {
        QCOMPARE(h.screen->pageCount(), 6);
        QCOMPARE(h.pdfRequests, 1);
        // The failed attempt at the final pack leaves no trace for the user: once the fallback has
        // opened, no error may remain set.
        QCOMPARE(h.screen->error(), std::nullopt);
    }
}

void ReviewPackScreenTest::offlineCopyWhenTheServerIsUnreachable()
{
    Harness h;
    // Kept from an earlier download, with its agenda map (a meeting of its own: the store is shared).
    const QString meeting = u"brd 8"_s;
    // The copy is stored under the id that the snapshot route returns. That route still answers,
    // so the reader resolves the same id and can find these bytes. Four pages, against six on the
    // server, show where the pack came from.
    testing::waitTask(
        h.store->saveDocumentBytes(pack(4), kDocId, u"Agenda pack.pdf"_s, meeting, std::nullopt));
    testing::waitTask(h.store->upsertMeetingDownload(kDocId, std::nullopt, meeting, u"Board"_s));
    testing::waitTask(h.store->putBaseline(
        meeting, u"agenda-nav"_s,
        uR"({"navigation":[{"agendaIndex":1,"agendaTitle":"Kept","agendaStartPageNumber":1}]})"_s));
    // The fault lies on the PDF route alone. The other routes stay healthy, so the agenda request
    // that must not happen would be answered, and recorded, if it were made.
    h.server.setFault("GET", kPdfRoute, RouteFault::withStatus(503));
    h.open({.meetingId = meeting});
    WAIT_SETTLED(h);
    QCOMPARE(h.shownView(), u"packReader"_s);
    QCOMPARE(h.screen->pageCount(), 4);
    QVERIFY(diagLines(u"pack"_s).value(1).endsWith(u"cache=true"_s));
    // The agenda comes from the cache first: no request for it.
    QTRY_COMPARE(h.screen->bundle()->agenda.value(0).agendaTitle, u"Kept"_s);
    // The title "Kept" exists in the stored map alone, and the empty request list confirms that
    // the stored map was enough.
    QVERIFY(h.server.requests("GET", kNavRoute).isEmpty());
}

void ReviewPackScreenTest::serverFailureThenRetry()
{
    Harness h;
    // Stays in force for every request to this route until clearFaults(), so a retry before that
    // would fail again.
    h.server.setFault("GET", kPdfRoute, RouteFault::withStatus(500));
    h.open();
    WAIT_SETTLED(h);
    QCOMPARE(h.shownView(), u"packError"_s);
    QCOMPARE(h.errorText(),
             u"The server couldn’t open this document. If it’s an Office file it may have failed to "
             u"convert to PDF — try again, or open the original file."_s);
    // Without an open document there is no page to name, so the line under the title is empty.
    QCOMPARE(h.subtitle(), QString());
    QVERIFY(diagLines(u"pack"_s).last().startsWith(u"load.FAIL  "_s));
    // No onOpenOriginal was given, and without something to call the button stays hidden. The test
    // with a body that is not a PDF shows the opposite case.
    QVERIFY(h.screen->findChild<QWidget*>(u"packOpenOriginal"_s)->isHidden());

    h.server.clearFaults();
    h.screen->findChild<QPushButton*>(u"packRetry"_s)->click();
    // The click has to start loading at once, before the event loop runs. Otherwise the wait on
    // the next line could be satisfied by the old, already settled error view.
    QVERIFY(h.screen->isLoading());
    WAIT_SETTLED(h);
    QCOMPARE(h.shownView(), u"packReader"_s);
    QCOMPARE(h.subtitle(), u"Page 1 / 6"_s);

    // A refusal the repository words itself is shown as it is.
    h.server.setFault("GET", kPdfRoute, RouteFault::withStatus(404));
    h.screen->reload();
    WAIT_SETTLED(h);
    QCOMPARE(h.errorText(), u"Meeting pack is not available (404)."_s);
}

void ReviewPackScreenTest::accessDenied()
{
    Harness h;
    h.server.route("GET", kPdfRoute, [](const RecordedRequest&) {
        return jsonAnswer(R"({"message":"You are not a member of this board."})", 403);
    });
    h.open();
    WAIT_SETTLED(h);
    QCOMPARE(h.shownView(), u"packAccessDenied"_s);
    QCOMPARE(h.screen->isAccessDenied(), true);
    QCOMPARE(h.screen->error(), std::optional<QString>(u"Access denied"_s));
    // A refusal leaves no bundle behind, so no page, agenda or document id of the pack can be read
    // from the screen.
    QVERIFY(!h.screen->bundle());
    QVERIFY(diagLines(u"pack"_s).last().startsWith(u"load.FAIL  "_s));

    // A denial raised directly carries its message to the view.
    Harness direct;
    direct.open({.loader = []() -> QCoro::Task<QByteArray> {
        throw AccessDeniedException(u"Only committee members may read this pack."_s);
        // Not reached, but its presence turns the lambda into a coroutine. The exception is then
        // kept in the task and appears where the reader awaits it, as with a real loader.
        co_return QByteArray();
    }});
    WAIT_SETTLED(direct);
    QCOMPARE(direct.shownView(), u"packAccessDenied"_s);
    QCOMPARE(direct.screen->findChild<AccessDeniedView*>()->shownMessage(),
             u"Only committee members may read this pack."_s);
}

void ReviewPackScreenTest::loaderWithAnnotationFailure()
{
    Harness h;
    h.server.setFault("GET", kAnnotationsRoute, RouteFault::withStatus(404));
    bool opened = false;
    // The loader takes the place of the pack request, while meeting and document id are given
    // outright. Three pages, against six on the server, and a request count of 0 show that the
    // bytes came from the loader.
    h.open({.meetingId = u"room-4"_s,
            .documentId = u"file-9"_s,
            .loader = []() -> QCoro::Task<QByteArray> { co_return pack(3); },
            .onOpenOriginal = [&opened] { opened = true; }});
    WAIT_SETTLED(h);
    QCOMPARE(h.shownView(), u"packReader"_s);
    QCOMPARE(h.screen->pageCount(), 3);
    QCOMPARE(h.screen->bundle()->documentId, u"file-9"_s);
    QVERIFY(h.screen->annotations().isEmpty());
    QCOMPARE(h.pdfRequests, 0);
    // Annotations that cannot be loaded are a matter for the log: the list stays empty and the
    // pack remains readable.
    QVERIFY(diagLines(u"anno"_s).value(0).startsWith(u"load.failed  "_s));
    QVERIFY(diagLines(u"pack"_s).value(0).endsWith(u"hasLoader=true"_s));
    // No agenda for a loader-opened document.
    QTest::qWait(50);
    QVERIFY(h.server.requests("GET", kNavRoute).isEmpty());
    // Offering the original file must not open it; that takes a press of the button, and the
    // button belongs to the error view.
    QVERIFY(!opened);
}

void ReviewPackScreenTest::notAPdf()
{
    Harness h;
    h.server.route("GET", kPdfRoute, [](const RecordedRequest&) {
        // Status and content type look right and the body is a web page, so the load itself
        // succeeds and the failure comes from the engine when it tries to open the bytes.
        return TestResponse::bytes("<html><body>Gateway</body></html>", "application/pdf");
    });
    h.open({.onOpenOriginal = [] {}});
    QTRY_VERIFY_WITH_TIMEOUT(h.settled(), 30000);
    QCOMPARE(h.shownView(), u"packError"_s);
    // The engine's own failure, in English in both languages.
    QCOMPARE(h.errorText(), u"Unable to open the document."_s);
    // An empty function is enough here: the button depends on a callback being given, not on what
    // it does.
    QVERIFY(h.screen->findChild<QWidget*>(u"packOpenOriginal"_s)->isVisible());
    // The bundle is present although the error view shows, because the pack had been loaded before
    // opening it failed.
    QVERIFY(h.screen->bundle().has_value());
}

void ReviewPackScreenTest::aPageThatEndsTheWorker()
{
#if defined(QUORVEL_ADDRESS_SANITIZER)
    // The case depends on the worker running into its memory limit, so without that limit there is
    // nothing to test and the row is reported as skipped.
    QSKIP("A checked build runs the PDF worker without its address-space limit.");
#else
    Harness h;
    // It opens (its structure is sound); drawing its only page inflates gigabytes and ends the worker.
    h.server.route("GET", kPdfRoute, [](const RecordedRequest&) {
        return TestResponse::bytes(testing::pdfFixtures().decompressionBomb, "application/pdf");
    });
    h.open();
    // Waits for the view and not for settled(). Loading ends successfully first, and the failure
    // follows while the page is being drawn, so a settled reader may still show packReader for a
    // moment.
    QTRY_COMPARE_WITH_TIMEOUT(h.shownView(), u"packError"_s, 40000);
    QCOMPARE(h.errorText(), u"Unable to open the document."_s);
    QVERIFY(h.screen->findChild<QWidget*>(u"packRetry"_s)->isVisible());

    // "Retry" loads the pack again: a sound one now shows.
    h.server.route("GET", kPdfRoute,
                   [](const RecordedRequest&) { return TestResponse::bytes(pack(6), "application/pdf"); });
    // The worker process has ended by now, so this also checks that the engine can open documents
    // again afterwards.
    h.screen->findChild<QPushButton*>(u"packRetry"_s)->click();
    WAIT_SETTLED(h);
    QCOMPARE(h.shownView(), u"packReader"_s);
    QCOMPARE(h.subtitle(), u"Page 1 / 6"_s);
#endif
}

void ReviewPackScreenTest::laterLoadWins()
{
    Harness h;
    // The first answer is slow and shorter; the reload answers at once.
    int calls = 0;
    // The answers are told apart by size: the first call gets two pages, a later one six. The page
    // count on screen then says which answer was used.
    h.server.route("GET", kPdfRoute, [&calls](const RecordedRequest&) {
        return TestResponse::bytes(pack(++calls == 1 ? 2 : 6), "application/pdf");
    });
    // times(1) limits the delay to the first request, so the reload overtakes it.
    h.server.setFault("GET", kPdfRoute, RouteFault::delayed(1500ms).times(1));
    h.open();
    // The first request must have reached the server before the reload starts. Otherwise the
    // reload could be the first call and get the two-page pack.
    QTRY_COMPARE(calls, 1);
    h.screen->reload();
    WAIT_SETTLED(h);
    QCOMPARE(h.screen->pageCount(), 6);
    // The slow answer arrives after and is dropped.
    QTest::qWait(1700);
    QCOMPARE(h.screen->pageCount(), 6);
    QCOMPARE(h.shownView(), u"packReader"_s);
    // One held document means that the late pack was not left open in the engine behind the one on
    // screen.
    QTRY_COMPARE(held(), 1);
}

void ReviewPackScreenTest::closingWhileOpeningLeavesNothingOpen()
{
    Harness h;
    // The worker is started beforehand, so that its start-up time does not mix with the 400 ms
    // delay set next.
    testing::waitTask(PdfEngine::instance().initialize(5s));
    testing::waitTask(PdfEngine::instance().stallNextOpen(400ms));
    h.open();
    // The timing has three parts: the request has gone out, 100 ms let the bytes reach the engine,
    // and the screen is then deleted while the delayed open is still pending. A much longer pause
    // would delete the screen after the opening and test something else.
    QTRY_VERIFY(h.pdfRequests == 1);
    QTest::qWait(100);
    delete h.screen;
    // 600 ms outlast the 400 ms delay, so the open completes with nobody left to receive the
    // document. It has to be closed all the same, hence a count of 0.
    QTest::qWait(600);
    QTRY_COMPARE_WITH_TIMEOUT(held(), 0, 20000);
}

void ReviewPackScreenTest::agendaDrawerJumpsToPages()
{
    Harness h;
    h.open();
    // There is no agenda to show while the pack loads, so the button starts disabled and becomes
    // usable with the reader.
    QVERIFY(!h.screen->agendaButton()->isEnabled());
    WAIT_SETTLED(h);
    QTRY_COMPARE(h.screen->bundle()->agenda.size(), 2);
    QVERIFY(h.screen->agendaButton()->isEnabled());
    h.screen->agendaButton()->click();
    PackAgendaDrawer* drawer = h.screen->agendaDrawer();
    QVERIFY(drawer && drawer->isVisible());
    // Item 2 opened: its vote page, then back to its cover through "Go to this item".
    h.screen->findChild<QAbstractButton*>(u"packAgendaItem_1"_s)->click();
    // The numbers in the object names count from 0: item first, then the file within it. So _1_0
    // is the first file of the second item, the vote on page 6, and _0_0 is the minutes, hidden
    // because the first item is still folded.
    auto* vote = h.screen->findChild<QAbstractButton*>(u"packAgendaFile_1_0"_s);
    QVERIFY(vote->isVisible());
    QVERIFY(!h.screen->findChild<QAbstractButton*>(u"packAgendaFile_0_0"_s)->isVisible());
    vote->click();
    // A pick closes the drawer at once, while the reader begins its turn, which the next line runs
    // to its end.
    QVERIFY(drawer->isHidden());
    h.turn();
    QCOMPARE(h.screen->page(), 6);
    QCOMPARE(h.subtitle(), u"Page 6 / 6"_s);
    h.screen->openAgenda();
    h.screen->agendaDrawer()->toggleItem(1);
    QTRY_VERIFY(h.screen->agendaDrawer()->isVisible());
    QVERIFY(testing::expectAccessible(h.screen));
    h.screen->findChild<QAbstractButton*>(u"packAgendaGo_1"_s)->click();
    h.turn();
    // Going to the item itself means its start page, 4 for "Budget", and not the page of one of
    // its files.
    QCOMPARE(h.screen->page(), 4);
}

void ReviewPackScreenTest::agendaDrawerWithoutAgenda()
{
    Harness h;
    // An empty agenda differs from a failed load. The button stays usable and the drawer says that
    // there is nothing, while no page guard is built, so pages are not locked.
    h.server.route("GET", kNavRoute,
                   [](const RecordedRequest&) { return jsonAnswer(R"({"navigation":[]})"); });
    h.open();
    WAIT_SETTLED(h);
    QTest::qWait(50);
    QVERIFY(h.screen->agendaButton()->isEnabled());
    h.screen->openAgenda();
    QVERIFY(h.screen->findChild<QWidget*>(u"packAgendaEmpty"_s)->isVisible());
    QVERIFY(!h.screen->markers().has_value());

    Harness denied;
    denied.server.setFault("GET", kPdfRoute, RouteFault::withStatus(403));
    denied.open();
    WAIT_SETTLED(denied);
    QVERIFY(!denied.screen->agendaButton()->isEnabled());
    denied.screen->openAgenda();
    // After a refusal openAgenda() does nothing and not even the drawer is created, so nothing of
    // the pack can be reached through it.
    QVERIFY(!denied.screen->agendaDrawer());
}

void ReviewPackScreenTest::friendlyError_data()
{
    // The kind picks the type of the error: "app" is an error with a sentence of the application's
    // own, "other" a plain runtime error. The same words can therefore end differently, as the
    // first may be shown literally and the second is sorted by keywords into one of the fixed
    // sentences.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString connection = u"The document didn’t load. Check your connection and retry."_s;
    const QString generic = u"We couldn’t open this document. Please retry."_s;
    QTest::newRow("own sentence shown")
        << u"app"_s << u"Final pack is not available (404)."_s << u"Final pack is not available (404)."_s;
    QTest::newRow("own sentence without Exception: prefix")
        << u"app"_s << u"Exception: Meeting pack is not available (403)."_s
        << u"Meeting pack is not available (403)."_s;
    QTest::newRow("own sentence with an address is technical")
        << u"app"_s << u"Could not reach https://org.example/x"_s << generic;
    // Too long to be a sentence meant for a user, so the general text replaces it even though the
    // error is the application's own.
    QTest::newRow("own sentence of 400 characters") << u"app"_s << QString(400, u'x') << generic;
    // The text contains the digits 500 within 5000. Taking them for a status would blame the
    // server, while "connection refused" is about the connection.
    QTest::newRow("port 5000 is no server fault")
        << u"other"_s << u"connection refused by 10.0.0.4:5000"_s << connection;
    QTest::newRow("500 in a text is no status") << u"other"_s << u"failed after 500 ms"_s << generic;
    QTest::newRow("not supported") << u"other"_s << u"Format not supported"_s
                                   << u"This file can’t be displayed here. Open the original file instead."_s;
    QTest::newRow("forbidden") << u"other"_s << u"Forbidden by policy"_s
                               << u"You don’t have access to this document."_s;
    QTest::newRow("restricted") << u"other"_s << u"Restricted document"_s
                                << u"You don’t have access to this document."_s;
    QTest::newRow("socket") << u"other"_s << u"Socket closed"_s << connection;
    QTest::newRow("timeout") << u"other"_s << u"receive timeout"_s << connection;
    QTest::newRow("bad state") << u"app"_s << u"Bad state: no element"_s << generic;
    QTest::newRow("anything else") << u"other"_s << u"weird"_s << generic;
}

void ReviewPackScreenTest::friendlyError()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // make_exception_ptr stores the object under the type written here, which is what
    // friendlyError() can later tell apart. Both branches have to give the same pointer type for
    // the conditional to compile.
    const std::exception_ptr error = kind == u"app"_s
                                         ? std::make_exception_ptr(ServerRefusal(text))
                                         : std::make_exception_ptr(std::runtime_error(text.toStdString()));
    QCOMPARE(PackLoading::friendlyError(error), expected);
}

void ReviewPackScreenTest::markers_data()
{
    QTest::addColumn<QString>("agenda");
    QTest::addColumn<QString>("open"); // per page from 1: 'x' annotatable, '-' locked
    // Page 1 is a cover and locked. The file starting on page 2 opens that page and the next,
    // since a marker holds until the one after it. The vote on page 4 locks 4, and 5 and 6 with
    // it.
    QTest::newRow("cover, file, vote") << uR"([{"agendaStartPageNumber":1,"attachments":[
        {"startPageNumber":2},{"startPageNumber":4,"isVoteEntry":true}]}])"_s
                                       << u"-xx---"_s;
    // Item and file both claim page 2. The file wins, so pages 2 to 4 are open, while page 1 lies
    // before the first marker and stays locked.
    QTest::newRow("file on the item's own page wins")
        << uR"([{"agendaStartPageNumber":2,"attachments":[{"startPageNumber":2}]}])"_s << u"-xxx"_s;
    // Pages 1 and 2 come before the first marker and page 3 is the cover, so the file makes page 4
    // the first open one.
    QTest::newRow("first item on page 3") << uR"([{"agendaStartPageNumber":3,"attachments":[
        {"startPageNumber":4}]}])"_s << u"---x"_s;
    // 0 is not a page number, so it gives no marker. Without markers there is no guard and every
    // page can be annotated, which is the opposite of being locked before the first marker.
    QTest::newRow("no start pages: no guard") << uR"([{"agendaStartPageNumber":0}])"_s << u"xxx"_s;
    QTest::newRow("empty agenda: no guard") << u"[]"_s << u"xxx"_s;
}

void ReviewPackScreenTest::markers()
{
    QFETCH(QString, agenda);
    QFETCH(QString, open);
    QList<AgendaNavItem> items;
    for (const QJsonValue& v : QJsonDocument::fromJson(agenda.toUtf8()).array())
        items.append(AgendaNavItem::fromJson(v.toObject()));
    const std::optional<QList<PackPageMarker>> markers = buildPackMarkers(items);
    QString got;
    // The expected string also sets how many pages are asked about: one character per page,
    // starting with page 1.
    for (int page = 1; page <= open.size(); ++page)
        got += packPageAnnotatable(markers, page) ? u'x' : u'-';
    QCOMPARE(got, open);
    // Signing mode opens every page.
    for (int page = 1; page <= open.size(); ++page)
        QVERIFY(packPageAnnotatable(markers, page, true));
}

void ReviewPackScreenTest::menuEntries_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QStringList>("commands");
    const QStringList all = {u"fullscreen"_s, u"thumbs"_s,    u"annotations"_s, u"page"_s,
                             u"versions"_s,   u"mark_read"_s, u"download"_s,    u"refresh"_s};
    // Versions and the read mark belong to the meeting's review pack, so both entries go for a
    // loader document and for a final pack. Signing mode starts from this shorter list and drops
    // the annotations entry too.
    QStringList withoutVersions = all;
    withoutVersions.removeAll(u"versions"_s);
    withoutVersions.removeAll(u"mark_read"_s);
    QStringList signing = withoutVersions;
    signing.removeAll(u"annotations"_s);
    QTest::newRow("meeting pack") << u"plain"_s << all;
    QTest::newRow("document behind a loader") << u"loader"_s << withoutVersions;
    QTest::newRow("final pack of an ended meeting") << u"final"_s << withoutVersions;
    QTest::newRow("signing mode") << u"sign"_s << signing;
}

void ReviewPackScreenTest::menuEntries()
{
    QFETCH(QString, opener);
    QFETCH(QStringList, commands);
    Harness h;
    // No private annotation: "Delete my private annotations" stays out of these lists.
    h.server.route("GET", kAnnotationsRoute, [](const RecordedRequest&) { return jsonAnswer("[]"); });
    // Exactly one of these settings is made in each row and none for "plain", so a difference in
    // the menu has a single cause.
    ReviewPackParams params;
    if (opener == u"loader"_s)
        params.loader = []() -> QCoro::Task<QByteArray> { co_return pack(2); };
    params.preferFinal = opener == u"final"_s;
    params.signOnly = opener == u"sign"_s;
    h.open(std::move(params));
    WAIT_SETTLED(h);
    QCOMPARE(menuCommands(h.screen), commands);
    // Every entry is worded.
    for (QAction* action : h.screen->openMenu()->actions())
        QVERIFY(!action->text().isEmpty());
}

void ReviewPackScreenTest::menuCommandsRun()
{
    Harness h;
    // The stack is needed because "Document versions" pushes a page over the reader, which a
    // screen standing alone could not do.
    h.openInStack();
    WAIT_SETTLED(h);
    h.screen->jumpTo(3);
    h.turn();
    // "Reload" loads the pack again and keeps the page.
    QMenu* menu = h.screen->openMenu();
    // Each menu action carries an object name made of packMenu_ and its command, so it can be
    // triggered without knowing its wording.
    menu->findChild<QAction*>(u"packMenu_refresh"_s)->trigger();
    QVERIFY(h.screen->isLoading());
    WAIT_SETTLED(h);
    // Two requests, one from opening and one from the reload, so the menu entry has really fetched
    // the pack again.
    QCOMPARE(h.pdfRequests, 2);
    QCOMPARE(h.screen->page(), 3);
    // "Document versions" opens a page over the reader.
    h.screen->openMenu()->findChild<QAction*>(u"packMenu_versions"_s)->trigger();
    QCOMPARE(h.stack->depth(), 2);
    auto* versions = qobject_cast<DocumentVersionsScreen*>(h.stack->top());
    QVERIFY(versions);
    QCOMPARE(versions->title(), u"Document versions"_s);
    // Compared with the parameters of the screen because the test left the meeting out and open()
    // filled it in.
    QCOMPARE(versions->meetingId(), h.screen->params().meetingId);
    h.stack->pop();
    // "Full screen" calls the host's own switch when it has one.
    int toggled = 0;
    Harness hosted;
    hosted.openInStack({.onToggleFullscreen = [&toggled] { ++toggled; }});
    WAIT_SETTLED(hosted);
    hosted.screen->runMenuCommand(u"fullscreen"_s);
    hosted.find<QAbstractButton>(u"packFullscreenControl"_s)->click();
    // The menu command and the side button both end up at the host's switch, which makes two
    // calls. The depth of 1 shows that the built-in full-screen reader was not opened as well.
    QCOMPARE(toggled, 2);
    QCOMPARE(hosted.stack->depth(), 1);
    // "Search" opens the built-in reader even then, searching.
    hosted.find<QAbstractButton>(u"packSearchControl"_s)->click();
    QCOMPARE(hosted.stack->depth(), 2);
    QVERIFY(hosted.screen->fullscreenReader()->isSearching());
}

void ReviewPackScreenTest::goToPage_data()
{
    // The tests start on page 2 of 12. An answer outside 1 to 12, or one that is not a number,
    // leaves the reader on 2 without a message, so those rows expect 2 and not the nearest valid
    // page.
    QTest::addColumn<QString>("answer"); // empty: cancelled
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("opener"); // what is tapped
    QTest::newRow("last page") << u"12"_s << 12 << u"appBarSubtitle"_s;
    QTest::newRow("from the page chip") << u"9"_s << 9 << u"packPageChip"_s;
    QTest::newRow("spaces around") << u" 7 "_s << 7 << u"appBarSubtitle"_s;
    QTest::newRow("past the end") << u"13"_s << 2 << u"appBarSubtitle"_s;
    QTest::newRow("zero") << u"0"_s << 2 << u"appBarSubtitle"_s;
    QTest::newRow("negative") << u"-1"_s << 2 << u"appBarSubtitle"_s;
    QTest::newRow("text") << u"ten"_s << 2 << u"appBarSubtitle"_s;
    QTest::newRow("cancelled") << QString() << 2 << u"appBarSubtitle"_s;
}

void ReviewPackScreenTest::goToPage()
{
    QFETCH(QString, answer);
    QFETCH(int, page);
    QFETCH(QString, opener);
    Harness h;
    h.pages = 12;
    h.open();
    WAIT_SETTLED(h);
    h.screen->jumpTo(2);
    h.turn();
    // A tap on the page line under the title, or on the page chip, asks.
    QWidget* tapped = h.screen->findChild<QWidget*>(opener);
    QTest::mouseClick(tapped, Qt::LeftButton);
    QTRY_VERIFY(prompt());
    FieldsDialog* dialog = prompt();
    QCOMPARE(dialog->windowTitle(), u"Go to page (1–12)"_s);
    // The field starts with the current page, so confirming without typing stays where the reader
    // is.
    QCOMPARE(dialog->text(0), u"2"_s);
    QCOMPARE(dialog->okButton()->text(), u"Go"_s);
    if (answer.isEmpty()) {
        dialog->cancelButton()->click();
    } else {
        dialog->setText(0, answer);
        dialog->okButton()->click();
    }
    QTRY_VERIFY(!prompt());
    // The code that awaited the dialog resumes after it has closed. This short run of the event
    // loop lets it start the page turn; if the clock were advanced earlier there would be no turn
    // to complete.
    QTest::qWait(20);
    h.turn();
    QCOMPARE(h.screen->page(), page);
    QCOMPARE(h.subtitle(), u"Page %1 / 12"_s.arg(page));
}

void ReviewPackScreenTest::download()
{
    QWidget window;
    auto* messages = new BottomMessageHost(&window);
    // The key is global and the message host lives in a local window, so it is attached here and
    // detached on the last line before the window goes out of scope.
    rootScaffoldMessengerKey.attach(messages);
    Harness h;
    h.open({.title = u"Board: March"_s});
    WAIT_SETTLED(h);
    // Without a way to open files the failure is told.
    PlatformRegistry::instance().addUnavailable(QString::fromLatin1(UrlLauncher::kPluginName));
    h.screen->runMenuCommand(u"download"_s);
    QTRY_VERIFY(messages->currentMessage().startsWith(u"Download failed: "_s));
    // A failed download is not handed to the desktop, so the catcher must still be empty. The
    // later size of exactly 1 builds on this.
    QVERIFY(_catcher.opened.isEmpty());
    // Saved under the title (cleaned) and handed to the desktop.
    PlatformRegistry::instance().add(QString::fromLatin1(UrlLauncher::kPluginName),
                                     std::make_shared<QtUrlLauncher>());
    h.screen->runMenuCommand(u"download"_s);
    QTRY_COMPARE(_catcher.opened.size(), 1);
    // The colon in "Board: March" is replaced by an underscore and the blank is kept, which gives
    // "Board_ March.pdf".
    const QString path = openedDocumentsFolder() + u"/Board_ March.pdf"_s;
    QCOMPARE(_catcher.opened.value(0).toLocalFile(), path);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The saved file must match the served pack byte for byte, so nothing is converted or cut on
    // the way to disk.
    QCOMPARE(saved.readAll(), pack(6));
    rootScaffoldMessengerKey.attach(nullptr);
}

void ReviewPackScreenTest::thumbnailsPickAPage()
{
    Harness h;
    h.open();
    WAIT_SETTLED(h);
    h.screen->jumpTo(2);
    h.turn();
    h.find<QAbstractButton>(u"packPagesControl"_s)->click();
    auto* grid = h.screen->findChild<PackThumbnailGrid*>();
    QVERIFY(grid && grid->isVisible());
    QCOMPARE(grid->findChild<KitText*>(u"packThumbCount"_s)->text(), u"6 pages"_s);
    // Rendered no finer than 96 dots per inch.
    QTRY_VERIFY_WITH_TIMEOUT(!grid->thumbnail(2).isNull(), 20000);
    // Index 1 here and thumbnail 2 below are the same page, as the document counts from 0 and the
    // grid from 1.
    const QSizeF points = h.screen->document()->pageSize(1);
    // At 96 dots per inch a page 595 points wide gives at most 595 * 96 / 72 = 793.3, rounded up
    // to 794 pixels.
    QVERIFY(grid->thumbnail(2).width() <= qCeil(points.width() * 96 / 72));
    // The reader's page is outlined in the accent colour, the others are not.
    const QImage current = grid->cell(2)->grab().toImage();
    const QImage other = grid->cell(3)->grab().toImage();
    const QColor accent = KitPalette::current().primary;
    // Looks at one pixel in the middle of the top edge, one row in, where the outline runs. The
    // plain RGB values are compared because two QColor objects can differ in more than the visible
    // colour.
    QCOMPARE(current.pixelColor(current.width() / 2, 1).rgb(), accent.rgb());
    QVERIFY(other.pixelColor(other.width() / 2, 1).rgb() != accent.rgb());
    // A pick closes the sheet, then moves the reader.
    QPointer<KitModalSheet> sheet = KitModalSheet::of(grid);
    QVERIFY(sheet);
    QCOMPARE(sheet->heightShare(), PackThumbnailGrid::kOpenShare);
    grid->cell(5)->click();
    // The guarded pointer turns null when the sheet has been deleted. The clock is advanced after
    // that, because the jump starts once the sheet is closed and an earlier advance would be lost.
    QTRY_VERIFY(!sheet);
    h.turn();
    QCOMPARE(h.screen->page(), 5);
}

void ReviewPackScreenTest::fullscreenReturnsItsPage()
{
    Harness h;
    h.openInStack();
    WAIT_SETTLED(h);
    h.screen->jumpTo(2);
    h.turn();
    h.find<QAbstractButton>(u"packFullscreenControl"_s)->click();
    // Guarded, because the reader is deleted when it closes, and the test waits below for exactly
    // that.
    QPointer<PackFullscreenReader> reader = h.screen->fullscreenReader();
    QVERIFY(reader);
    QCOMPARE(h.stack->top(), reader.data());
    QVERIFY(!reader->isSearching());
    // The page line comes once the viewer is ready.
    QCOMPARE(reader->pageLine(), QString());
    // The full-screen reader opens the pack once more for itself, so its page count is 0 until its
    // own document is ready, although the screen behind it has been ready for long.
    QTRY_COMPARE_WITH_TIMEOUT(reader->pageCount(), 6, 20000);
    QTRY_COMPARE(reader->pageLine(), u"Page 2 / 6"_s);
    reader->controller()->goToPage(5);
    QTRY_COMPARE(reader->page(), 5);
    // The ready viewer fits the page whole into the view on a later turn of the event loop, which
    // would undo a zoom step taken before it.
    PdfDocumentView* view = reader->pdfView()->viewer();
    // Page height not above the view height means that the fit has been applied, so the zoom read
    // next is the settled one.
    QTRY_VERIFY(view->pageRect(5).height() <= view->viewport()->height());
    const double zoom = reader->controller()->zoom();
    reader->findChild<QAbstractButton*>(u"packZoomIn"_s)->click();
    QTRY_VERIFY(reader->controller()->zoom() > zoom);
    QTest::keyClick(reader, Qt::Key_Escape);
    QTRY_VERIFY(!reader);
    QCOMPARE(h.stack->top(), h.screen.data());
    // Escape brings page 5 back to the pack reader, which was left on page 2 and turns there like
    // for other jumps, so the clock has to run.
    h.turn();
    QCOMPARE(h.screen->page(), 5);
    QCOMPARE(h.subtitle(), u"Page 5 / 6"_s);
}

void ReviewPackScreenTest::fullscreenBackArrow_data()
{
    QTest::addColumn<bool>("following");
    QTest::addColumn<int>("pageAfter");
    QTest::newRow("own reader: jumps to the page the reader was on") << false << 9;
    QTest::newRow("following reader: stays on the presenter's page") << true << 3;
}

// The back arrow closes the full-screen reader with the page it shows; the pack reader moves there
// unless it follows a presenter.
void ReviewPackScreenTest::fullscreenBackArrow()
{
    QFETCH(bool, following);
    QFETCH(int, pageAfter);
    // Declared before the harness, so it outlives the screen that listens to it. The same order is
    // kept wherever a test passes notifiers to the reader.
    IntNotifier follow;
    follow.setValue(3);
    Harness h;
    h.pages = 10;
    h.openInStack(following ? ReviewPackParams{.followPage = &follow} : ReviewPackParams{});
    WAIT_SETTLED(h);
    // A follower must not be moved with jumpTo(): that counts as the user's own move and would end
    // following before the test begins. The notifier brings it to page 3 instead.
    if (!following)
        h.screen->jumpTo(3);
    // A follower starts its turn to the presenter's page a little after its document is ready.
    QTRY_VERIFY_WITH_TIMEOUT((h.turn(), h.screen->page() == 3), 20000);
    h.screen->runMenuCommand(u"fullscreen"_s);
    QPointer<PackFullscreenReader> reader = h.screen->fullscreenReader();
    QVERIFY(reader);
    QTRY_COMPARE_WITH_TIMEOUT(reader->pageCount(), 10, 20000);
    reader->controller()->goToPage(9);
    QTRY_COMPARE(reader->page(), 9);
    // Set up before the click, since a spy records only what is emitted after it exists.
    // Afterwards it still holds the arguments, while the reader itself is gone.
    QSignalSpy finished(reader.data(), &PackFullscreenReader::finished);
    reader->findChild<QAbstractButton*>(u"packFullscreenClose"_s)->click();
    QTRY_VERIFY(!reader);
    QCOMPARE(finished.size(), 1);
    // Both rows receive page 9 from the closing reader. The difference lies in what the pack
    // reader makes of it: its own user goes to 9, a follower stays on the presenter's 3.
    QCOMPARE(finished.at(0).at(0).toInt(), 9);
    QCOMPARE(h.stack->top(), h.screen.data());
    h.turn();
    QCOMPARE(h.screen->page(), pageAfter);
}

void ReviewPackScreenTest::fullscreenSearch()
{
    ManualClock clock;
    // With true the reader opens in search mode, as the next checks show. The manual clock
    // controls the typing pause, so the test decides when a query starts.
    PackFullscreenReader reader(pack(6), u"Board pack"_s, 1, true, &clock);
    reader.resize(900, 1000);
    reader.show();
    QVERIFY(reader.isSearching());
    QTRY_VERIFY(reader.searchField()->hasFocus());
    QTRY_COMPARE_WITH_TIMEOUT(reader.pageCount(), 6, 20000);
    PdfTextSearcher* searcher = reader.searcher();
    QVERIFY(searcher);
    auto* previous = reader.findChild<QAbstractButton*>(u"packPreviousMatch"_s);
    auto* next = reader.findChild<QAbstractButton*>(u"packNextMatch"_s);

    // Ignoring case, once typing pauses; the viewer moves to the first match.
    QTest::keyClicks(reader.searchField(), u"PAPER, PAGE 4"_s);
    QTest::qWait(20);
    // The letters are in the field but the pause has not passed, so nothing has been searched.
    // This keeps a long query from starting one search for each letter typed.
    QCOMPARE(searcher->matchCount(), 0);
    clock.advance(PdfTextSearcher::kTypingPause);
    QTRY_COMPARE_WITH_TIMEOUT(searcher->matchCount(), 1, 20000);
    QCOMPARE(reader.counterText(), u"1/1"_s);
    QVERIFY(next->isEnabled() && previous->isEnabled());
    // Matches count pages from 0 and the reader from 1, so match page 3 and reader page 4 are the
    // same page.
    QCOMPARE(searcher->matches().value(0).page, 3);
    QTRY_COMPARE(reader.page(), 4);

    // The current match is painted over the page where the words are.
    PdfDocumentView* view = reader.pdfView()->viewer();
    QTRY_VERIFY_WITH_TIMEOUT(!view->pageImage(4).isNull(), 20000);
    // The box is given in the measure of the page, relative to its corner. Multiplying by the
    // scale and adding the page's place in the view gives the pixels on screen.
    const QRectF box = searcher->matches().value(0).rects.value(0);
    const QRectF page = view->pageRect(4);
    const QRectF shown(page.topLeft() + box.topLeft() * view->scale(), box.size() * view->scale());
    const QImage drawn = view->viewport()->grab().toImage();
    QVERIFY(tintedShare(drawn, shown.toRect()) > 0.5);
    // The same rectangle is moved up by its own height and 4 pixels more. Finding no tint there
    // shows that the highlight covers the words and not the whole heading band.
    QCOMPARE(tintedShare(drawn, shown.toRect().translated(0, -shown.toRect().height() - 4)), 0.0);

    // Several matches: the buttons go round.
    reader.searchField()->setText(u"item 2.1"_s);
    clock.advance(PdfTextSearcher::kTypingPause);
    QTRY_COMPARE_WITH_TIMEOUT(searcher->matchCount(), 11, 20000); // 2.1 and 2.10 to 2.19
    QCOMPARE(reader.counterText(), u"1/11"_s);
    // From the first match backwards leads to the last, 1 to 11, and forwards from there back to
    // 1. Return in the field then acts like the next button and gives 2.
    previous->click();
    QCOMPARE(reader.counterText(), u"11/11"_s);
    next->click();
    QTest::keyClick(reader.searchField(), Qt::Key_Return);
    QCOMPARE(reader.counterText(), u"2/11"_s);

    // No match: "0" and the buttons off; an empty query: no counter and no matches.
    reader.searchField()->setText(u"quorum absent"_s);
    clock.advance(PdfTextSearcher::kTypingPause);
    // A count of 0 could also mean that the search has not begun. So the test waits until the
    // searcher reports this very query and is no longer searching.
    QTRY_VERIFY_WITH_TIMEOUT(!searcher->isSearching() && searcher->query() == u"quorum absent"_s, 20000);
    QCOMPARE(searcher->matchCount(), 0);
    QCOMPARE(reader.counterText(), u"0"_s);
    QVERIFY(!next->isEnabled() && !previous->isEnabled());
    reader.searchField()->setText(u"   "_s);
    // Blanks count as an empty query, and the counter clears at once: the clock is not advanced
    // here.
    QCOMPARE(reader.counterText(), QString());

    // "Close search" goes back to the title with the query cleared.
    reader.searchField()->setText(u"item"_s);
    clock.advance(PdfTextSearcher::kTypingPause);
    QTRY_VERIFY_WITH_TIMEOUT(searcher->matchCount() > 0, 20000);
    reader.findChild<QAbstractButton*>(u"packCloseSearch"_s)->click();
    QVERIFY(!reader.isSearching());
    // Closing the search empties field and matches, so no highlight stays on the page and the next
    // search starts afresh.
    QCOMPARE(reader.searchField()->text(), QString());
    QCOMPARE(searcher->matchCount(), 0);
    QVERIFY(reader.findChild<QWidget*>(u"packFullscreenTitle"_s)->isVisible());
    QVERIFY(testing::expectAccessible(&reader));
}

void ReviewPackScreenTest::drivingReaderReportsTheSettledPage()
{
    IntNotifier goToPage;
    Harness h;
    h.server.route("POST", kSyncRoute,
                   [](const RecordedRequest&) { return jsonAnswer(R"({"success":true})"); });
    // isController makes this reader the one that reports its page, and the session day is passed
    // on in the report.
    h.open({.sessionDayId = u"day-2"_s, .isController = true, .goToPageSignal = &goToPage});
    WAIT_SETTLED(h);
    QTRY_COMPARE(h.screen->bundle()->agenda.size(), 2);
    // Three turns within the pause: one report, with the last page.
    auto* next = h.find<QAbstractButton>(u"packNextPage"_s);
    // The clicks fall at 0, 100 and 200 ms, each before the previous turn of 220 ms is complete.
    // Each must count from the page being turned to, so three clicks lead from 1 to 4.
    next->click();
    h.clock.advance(100ms);
    next->click();
    h.clock.advance(100ms);
    next->click();
    h.turn();
    QCOMPARE(h.screen->page(), 4);
    // The pause counts from the last page change, a little into the last turn.
    h.clock.advance(PackPaging::kSyncDebounce - PackPageView::kTurnDuration);
    QTest::qWait(50);
    // The page number changed some way into the last turn, so less than one turn length had passed
    // since then when turn() returned. Adding the pause minus one turn length stays short of the
    // full pause, and no report is due yet. The next turn() goes past it.
    QVERIFY(h.server.requests("POST", kSyncRoute).isEmpty());
    h.turn();
    QTRY_COMPARE(h.server.requests("POST", kSyncRoute).size(), 1);
    const QJsonObject sent = h.server.requests("POST", kSyncRoute).value(0).json().toObject();
    // The whole object is compared, so an additional field fails as well as a wrong one. The page
    // sent is 4; pages 2 and 3 were passed within the pause and are not reported.
    QCOMPARE(sent, (QJsonObject{{u"presentedDocumentId"_s, kDocId},
                                {u"pageNo"_s, 4},
                                {u"zoomLevel"_s, 1},
                                {u"syncMode"_s, u"FollowPresenter"_s},
                                {u"selectedTab"_s, u"agenda"_s},
                                {u"sessionDayId"_s, u"day-2"_s}}));
    QTRY_COMPARE(syncPageLine(), u"syncPage.ok  page=4"_s);
    // The driver may page freely; the host's page request moves it and is reported.
    QVERIFY(h.find<QWidget>(u"packPagesControl"_s)->isVisibleTo(h.screen));
    // A request from the host is treated like paging by the driver: the reader turns to page 2
    // and, after the pause, sends a second report.
    goToPage.setValue(2);
    h.turn();
    QCOMPARE(h.screen->page(), 2);
    h.clock.advance(PackPaging::kSyncDebounce);
    QTRY_COMPARE(h.server.requests("POST", kSyncRoute).size(), 2);
    QCOMPARE(h.server.requests("POST", kSyncRoute).value(1).json()[u"pageNo"_s].toInt(), 2);
    // Closing within the pause sends nothing.
    next->click();
    // 100 ms are enough for the page number to change, which starts the pause for a report, but
    // not for the pause to end.
    h.clock.advance(100ms);
    QCOMPARE(h.screen->page(), 3);
    delete h.screen;
    // The clock belongs to the harness and still runs after the screen is deleted. A report left
    // waiting would go out now and raise the count to 3.
    h.clock.advance(PackPaging::kSyncDebounce);
    QTest::qWait(100);
    QCOMPARE(h.server.requests("POST", kSyncRoute).size(), 2);
}

void ReviewPackScreenTest::drivingReaderRefusals_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("line");
    // An answer without a body is a success if its status is.
    QTest::newRow("accepted, 204") << 204 << QByteArray() << u"syncPage.ok  page=2"_s;
    QTest::newRow("success false") << 200 << QByteArray(R"({"success":false,"message":"Not the presenter."})")
                                   << u"syncPage.FAIL  page=2 err=Not the presenter."_s;
    QTest::newRow("status false, no message")
        << 200 << QByteArray(R"({"status":false})") << u"syncPage.FAIL  page=2 err=Request failed."_s;
    // The code in the body decides here, not the HTTP status: 409 fails inside a 200, while 0 in
    // the next row passes. The text is taken from errorMessage, and "Request failed." stands in
    // where an answer carries no message.
    QTest::newRow("error code in a 200") << 200 << QByteArray(R"({"errorCode":409,"errorMessage":"Busy."})")
                                         << u"syncPage.FAIL  page=2 err=Busy."_s;
    QTest::newRow("error code below 400 is fine")
        << 200 << QByteArray(R"({"errorCode":0})") << u"syncPage.ok  page=2"_s;
}

void ReviewPackScreenTest::drivingReaderRefusals()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, line);
    Harness h;
    h.server.route("POST", kSyncRoute, [status, answer](const RecordedRequest&) {
        // An empty answer in the row stands for no body at all, which is what a 204 requires.
        return answer.isEmpty() ? TestResponse::empty(status) : jsonAnswer(answer, status);
    });
    h.open({.isController = true});
    WAIT_SETTLED(h);
    h.screen->stepPage(1);
    h.turn();
    h.clock.advance(PackPaging::kSyncDebounce);
    // Waited for first: an answer that changes nothing leaves the line as it was before the request.
    QTRY_COMPARE(h.server.requests("POST", kSyncRoute).size(), 1);
    QTRY_COMPARE(syncPageLine(), line);
    // Nothing is retried or shown.
    QTest::qWait(50);
    // A failed report stays a single request, and the reader remains on screen. The next page
    // change would bring a new report in any case.
    QCOMPARE(h.server.requests("POST", kSyncRoute).size(), 1);
    QCOMPARE(h.shownView(), u"packReader"_s);
}

void ReviewPackScreenTest::followingReader()
{
    IntNotifier follow;
    IntNotifier reFollow;
    IntNotifier goToPage;
    // Set before the reader opens, so it starts out following a known page.
    follow.setValue(1);
    Harness h;
    h.pages = 8;
    h.open({.followPage = &follow, .reFollowSignal = &reFollow, .goToPageSignal = &goToPage});
    WAIT_SETTLED(h);
    QVERIFY(h.screen->isFollowing());
    // The user's own paging is locked; the page chip has no pencil and asks for no page.
    QVERIFY(h.find<QWidget>(u"packPageChipPencil"_s)->isHidden());
    QTest::mouseClick(h.find<QWidget>(u"packPageChip"_s), Qt::LeftButton);
    QTest::qWait(20);
    // The click on the chip was accepted by the widget but opens no prompt. The short wait before
    // gives a prompt the time to appear if one were coming.
    QVERIFY(!prompt());
    QVERIFY(h.find<QWidget>(u"packNextPage"_s)->isHidden());
    QVERIFY(h.find<QWidget>(u"packPagesControl"_s)->isHidden());
    h.screen->stepPage(1);
    QTest::keyClick(h.find<QWidget>(u"packReader"_s), Qt::Key_End);
    // A delta of -120 is one full notch towards the user and would turn a page in a reader that
    // does not follow. Together with the step and the End key it tries each way of paging, and all
    // three must leave page 1.
    QWheelEvent wheel(QPointF(200, 200), QPointF(200, 200), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(h.find<QWidget>(u"packReader"_s), &wheel);
    h.turn();
    QCOMPARE(h.screen->page(), 1);
    QVERIFY(!h.screen->swipeAllowed());
    // The presenter's pages are followed, through the pages between, without ending following; the
    // host's page request is ignored.
    follow.setValue(7);
    // Six pages are crossed in a single turn length. The pages passed between are part of the
    // presenter's move and must not be taken for the user's own.
    h.turn();
    QCOMPARE(h.screen->page(), 7);
    follow.setValue(5);
    h.turn();
    QCOMPARE(h.screen->page(), 5);
    QVERIFY(h.screen->isFollowing());
    goToPage.setValue(2);
    h.turn();
    QCOMPARE(h.screen->page(), 5);
    // A move of the user's own (the agenda, here) ends following until the host asks to resume.
    h.screen->jumpTo(3);
    h.turn();
    QVERIFY(!h.screen->isFollowing());
    follow.setValue(6);
    h.turn();
    QCOMPARE(h.screen->page(), 3);
    // While following was off, the notifier went on to page 6 without moving the reader. Resuming
    // reads that current value, so the reader goes to 6 and not to the page where it stopped
    // following.
    reFollow.ping();
    QVERIFY(h.screen->isFollowing());
    h.turn();
    QCOMPARE(h.screen->page(), 6);
    // Following the page already shown leaves nothing pending: the next own move still counts.
    follow.setValue(6);
    // The reader marks its own jumps for the presenter, so that they do not end following. For a
    // page already shown no change comes that would use up such a mark. If it stayed, this jump
    // would be taken for the presenter's and following would not end.
    h.screen->jumpTo(1);
    h.turn();
    QVERIFY(!h.screen->isFollowing());
    // A silent jump cut short by the user's own move leaves nothing pending either.
    reFollow.ping();
    h.turn();
    QCOMPARE(h.screen->page(), 6);
    follow.setValue(2);
    // 20 ms into the turn to page 2 the jump to 8 takes over. The reader must end on 8 with
    // following off, although the turn it interrupted had been started for the presenter.
    h.clock.advance(20ms);
    h.screen->jumpTo(8);
    h.turn();
    QCOMPARE(h.screen->page(), 8);
    QVERIFY(!h.screen->isFollowing());
    // A follower never reports its page.
    h.clock.advance(PackPaging::kSyncDebounce * 3);
    QTest::qWait(50);
    QVERIFY(h.server.requests("POST", kSyncRoute).isEmpty());
}

void ReviewPackScreenTest::firstJumpToThePresentersPage_data()
{
    QTest::addColumn<int>("presenter");
    QTest::addColumn<bool>("driving");
    QTest::addColumn<int>("shown");
    QTest::newRow("presenter on page 5") << 5 << false << 5;
    QTest::newRow("presenter on page 1") << 1 << false << 1;
    // Page 40 does not exist in a pack of six. The request is ignored and not cut down to page 6,
    // so the reader stays on 1.
    QTest::newRow("past the end") << 40 << false << 1;
    QTest::newRow("the driver does not follow") << 5 << true << 1;
}

void ReviewPackScreenTest::firstJumpToThePresentersPage()
{
    QFETCH(int, presenter);
    QFETCH(bool, driving);
    QFETCH(int, shown);
    IntNotifier follow;
    follow.setValue(presenter);
    Harness h;
    h.open({.isController = driving, .followPage = &follow});
    WAIT_SETTLED(h);
    // The jump starts shortly after the load has settled. The event loop runs first so that the
    // turn has begun, and the clock then completes it.
    QTest::qWait(50);
    h.turn();
    QCOMPARE(h.screen->page(), shown);
    // Holds in every row, the driver's too: nothing here has ended following, and a driver keeps
    // the state without being moved by it.
    QVERIFY(h.screen->isFollowing());
}

void ReviewPackScreenTest::wheel_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<QList<int>>("gaps");   // ms before each notch
    QTest::addColumn<QList<int>>("deltas"); // eighths of a degree; negative: turned towards the user
    QTest::addColumn<int>("page");          // from page 3 (page 1 of a one-page pack)
    // The tenth notch comes 180 ms after the first, inside the 240 ms during which further notches
    // are ignored, so a fast spin of the wheel turns one page.
    QTest::newRow("ten notches in 200 ms")
        << 6 << QList<int>{0, 20, 20, 20, 20, 20, 20, 20, 20, 20} << QList<int>(10, -120) << 4;
    QTest::newRow("two notches 240 ms apart") << 6 << QList<int>{0, 240} << QList<int>{-120, -120} << 5;
    QTest::newRow("two notches 239 ms apart") << 6 << QList<int>{0, 239} << QList<int>{-120, -120} << 4;
    QTest::newRow("away from the user goes back") << 6 << QList<int>{0} << QList<int>{120} << 2;
    // Five eighths of a degree is less than one degree. Such tiny movements, as touchpads send
    // them, must not turn a page.
    QTest::newRow("under one unit") << 6 << QList<int>{0} << QList<int>{-5} << 3;
    QTest::newRow("one-page pack") << 1 << QList<int>{0} << QList<int>{-120} << 1;
}

void ReviewPackScreenTest::wheel()
{
    QFETCH(int, pages);
    QFETCH(QList<int>, gaps);
    QFETCH(QList<int>, deltas);
    QFETCH(int, page);
    Harness h;
    h.pages = pages;
    h.open();
    WAIT_SETTLED(h);
    // A one-page pack has no page 3, so that row starts on page 1.
    if (pages >= 3) {
        h.screen->jumpTo(3);
        h.turn();
    }
    QWidget* reader = h.find<QWidget>(u"packReader"_s);
    for (qsizetype i = 0; i < gaps.size(); ++i) {
        // The gap passes before the notch is sent, so the first entry is 0 and the second one is
        // the distance between the first two notches.
        h.clock.advance(std::chrono::milliseconds(gaps[i]));
        QWheelEvent event(QPointF(200, 200), reader->mapToGlobal(QPointF(200, 200)), {}, QPoint(0, deltas[i]),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(reader, &event);
    }
    h.turn();
    QCOMPARE(h.screen->page(), page);
}

void ReviewPackScreenTest::swipe_data()
{
    QTest::addColumn<QPoint>("drag");
    QTest::addColumn<int>("duration"); // ms from press to the last move
    QTest::addColumn<int>("rest");     // ms held still before letting go
    QTest::addColumn<int>("page");     // from page 3
    // 500 pixels are more than half of a view up to 900 wide, so the page turns even though the
    // finger rested for 200 ms and the speed is gone. 200 pixels with the same rest fall back to
    // page 3.
    QTest::newRow("past halfway, let go still") << QPoint(-500, 0) << 500 << 200 << 4;
    QTest::newRow("short, let go still") << QPoint(-200, 0) << 500 << 200 << 3;
    // 100 pixels in 50 ms are 2000 pixels a second, and without a rest the speed decides although
    // the way is short. The slow drag in the last row covers the same 100 pixels in 5000 ms, 20 a
    // second, and turns nothing.
    QTest::newRow("short quick swipe forward") << QPoint(-100, 0) << 50 << 0 << 4;
    QTest::newRow("short quick swipe back") << QPoint(100, 0) << 50 << 0 << 2;
    QTest::newRow("upward flick") << QPoint(0, -100) << 50 << 0 << 4;
    QTest::newRow("downward flick") << QPoint(0, 100) << 50 << 0 << 2;
    QTest::newRow("slow upward drag") << QPoint(0, -100) << 5000 << 0 << 3;
}

void ReviewPackScreenTest::swipe()
{
    QFETCH(QPoint, drag);
    QFETCH(int, duration);
    QFETCH(int, rest);
    QFETCH(int, page);
    Harness h;
    h.open();
    WAIT_SETTLED(h);
    h.screen->jumpTo(3);
    h.turn();
    QWidget* view = h.screen->pageView();
    const QPoint from = view->rect().center();
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    // Five equal moves give the reader a path from which it can work out a speed; a single jump
    // would not resemble a hand. For 50 ms and 100 pixels each move is 10 ms and 20 pixels.
    for (int step = 1; step <= 5; ++step) {
        h.clock.advance(std::chrono::milliseconds(duration / 5));
        QTest::mouseMove(view, from + drag * step / 5);
    }
    // A horizontal drag carries the pages with it.
    if (drag.x() != 0)
        QCOMPARE(h.screen->pageView()->position(), 2.0 - double(drag.x()) / view->width());
    h.clock.advance(std::chrono::milliseconds(rest));
    QTest::mouseRelease(view, Qt::LeftButton, {}, from + drag);
    h.turn();
    QCOMPARE(h.screen->page(), page);
    // Whether the page turned or fell back, the movement must end exactly on a page, not a
    // fraction beside it.
    QCOMPARE(h.screen->pageView()->position(), double(page - 1));
}

void ReviewPackScreenTest::swipeAndTheCoverGuard_data()
{
    // Item 1 starts on page 1 with its minutes from page 2; item 2's cover is page 4.
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("allowed");
    // With "select" a drag turns the page. With a drawing tool it draws where drawing is allowed,
    // so the swipe is locked on the minutes and stays free on a cover page, which takes no
    // annotations.
    QTest::newRow("select on the minutes") << 2 << u"select"_s << true;
    QTest::newRow("highlight on the minutes") << 2 << u"highlight"_s << false;
    QTest::newRow("highlight on a cover page") << 1 << u"highlight"_s << true;
    QTest::newRow("ink on a cover page") << 4 << u"ink"_s << true;
}

void ReviewPackScreenTest::swipeAndTheCoverGuard()
{
    QFETCH(int, page);
    QFETCH(QString, tool);
    QFETCH(bool, allowed);
    Harness h;
    h.open();
    WAIT_SETTLED(h);
    // Without markers every page counts as open to annotations, and the cover rows would then find
    // the swipe locked. So the guard has to be in place first.
    QTRY_VERIFY(h.screen->markers().has_value());
    // The jump comes before the tool is chosen. Arriving on a locked page puts a drawing tool back
    // to "select", as the end of this test shows, and the cover rows would lose their tool.
    h.screen->jumpTo(page);
    h.turn();
    h.screen->setTool(tool);
    QCOMPARE(h.screen->swipeAllowed(), allowed);
    QWidget* view = h.screen->pageView();
    const QPoint from = view->rect().center();
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    h.clock.advance(20ms);
    // 300 pixels in 20 ms are far above the speed of a flick, so if the page stays, the tool is
    // the reason and not a weak gesture.
    QTest::mouseMove(view, from - QPoint(300, 0));
    QTest::mouseRelease(view, Qt::LeftButton, {}, from - QPoint(300, 0));
    h.turn();
    QCOMPARE(h.screen->page(), allowed ? page + 1 : page);
    // Arriving on a page that takes no annotations (the vote) puts a drawing tool back to "select".
    h.screen->setTool(u"highlight"_s);
    h.screen->jumpTo(6);
    h.turn();
    QCOMPARE(h.screen->tool(), u"select"_s);
}

void ReviewPackScreenTest::guardedChangesAndMessages()
{
    QWidget window;
    window.resize(600, 400);
    auto* messages = new BottomMessageHost(&window);
    rootScaffoldMessengerKey.attach(messages);
    Harness h;
    h.open();
    WAIT_SETTLED(h);
    // Held by shared pointers because the coroutines keep using them while this function goes on
    // to its next lines.
    auto runs = std::make_shared<int>(0);
    auto done = std::make_shared<bool>(false);
    ManualClock* clock = &h.clock;
    // The captures live in the function object and not in the coroutine, so the object has to
    // outlive the run. A local variable of the test does that.
    const std::function<QCoro::Task<>()> slow = [runs, clock]() -> QCoro::Task<> {
        ++*runs;
        // Suspends until the test advances the clock, which keeps the change running for as long
        // as the checks on the busy state need.
        co_await clock->sleep(100ms);
    };
    const std::function<QCoro::Task<>()> quick = [runs]() -> QCoro::Task<> {
        ++*runs;
        co_return;
    };
    const std::function<QCoro::Task<>()> failing = []() -> QCoro::Task<> {
        throw AppException(u"The pack is locked."_s);
        // Not reached; it makes the lambda a coroutine, so the exception travels in the task to
        // guard().
        co_return;
    };
    // Everything the coroutine needs is passed as a parameter, which is kept in its frame. The
    // lambda itself is a temporary that is gone after this statement, so a capture would no longer
    // be there once the coroutine resumes.
    spawn([](ReviewPackScreen* screen, std::function<QCoro::Task<>()> change,
             std::shared_ptr<bool> done) -> QCoro::Task<> {
        co_await screen->annotationStore()->guard(change);
        *done = true;
    }(h.screen, slow, done));
    // No event loop has run since the start, so the busy state must be set before the change first
    // suspends. That closes the gap in which a second press could slip through.
    QVERIFY(h.screen->isBusy());
    QVERIFY(h.find<QWidget>(u"packBusy"_s)->isVisible());
    // A second change while the first runs is dropped, not queued.
    testing::waitTask(h.screen->annotationStore()->guard(slow));
    // The second call returned although the clock stood still, so it did not wait for the first
    // one. The count stays at 1 after the first has ended as well: the next change makes it 2, not
    // 3.
    QCOMPARE(*runs, 1);
    h.clock.advance(100ms);
    QTRY_VERIFY(*done);
    QVERIFY(!h.screen->isBusy());
    QVERIFY(h.find<QWidget>(u"packBusy"_s)->isHidden());
    testing::waitTask(h.screen->annotationStore()->guard(quick));
    QCOMPARE(*runs, 2);
    // A failing change names its error; the reader is free again.
    testing::waitTask(h.screen->annotationStore()->guard(failing));
    // The message is made of "Failed: " and the text of the error, and guard() does not pass the
    // exception on to its caller.
    QCOMPARE(messages->currentMessage(), u"Failed: The pack is locked."_s);
    QVERIFY(!h.screen->isBusy());
    // A toast replaces what shows; a snack of blanks shows nothing, others are trimmed.
    PackLists::toast(u"Saved."_s);
    QCOMPARE(messages->currentMessage(), u"Saved."_s);
    PackLists::snack(u"   "_s);
    // Still the earlier text: a blank message neither shows nor removes the one on screen.
    QCOMPARE(messages->currentMessage(), u"Saved."_s);
    PackLists::snack(u"  Copied.  "_s);
    QCOMPARE(messages->currentMessage(), u"Copied."_s);
    rootScaffoldMessengerKey.attach(nullptr);
}

void ReviewPackScreenTest::hostReloads()
{
    IntNotifier reloadAnnotations;
    IntNotifier reloadPack;
    Harness h;
    // The handler reads both values at each request, so changing them later changes the next
    // answer without a new route.
    auto count = std::make_shared<int>(1);
    auto status = std::make_shared<int>(200);
    h.server.route("GET", kAnnotationsRoute, [count, status](const RecordedRequest&) {
        QJsonArray list;
        for (int i = 0; i < *count; ++i)
            list.append(QJsonObject{{u"annotationId"_s, u"a%1"_s.arg(i)}, {u"pageNo"_s, 2}});
        return jsonAnswer(QJsonDocument(list).toJson(), *status);
    });
    h.open({.reloadAnnotationsSignal = &reloadAnnotations, .reloadPackSignal = &reloadPack});
    WAIT_SETTLED(h);
    QTRY_COMPARE(h.screen->annotations().size(), 1);
    *count = 3;
    reloadAnnotations.ping();
    QTRY_COMPARE(h.screen->annotations().size(), 3);
    // A failing reload keeps the list shown.
    *status = 500;
    // Taken before the signal, so the wait below is for one more request and does not depend on
    // how many went out while opening.
    const qsizetype asked = h.server.requests("GET", kAnnotationsRoute).size();
    reloadAnnotations.ping();
    QTRY_COMPARE(h.server.requests("GET", kAnnotationsRoute).size(), asked + 1);
    // The request has been seen, but its answer still has to reach the reader. Without this pause
    // the list would be compared before the failure could touch it.
    QTest::qWait(50);
    QCOMPARE(h.screen->annotations().size(), 3);
    // The host's pack reload gives a fresh page view; "Retry" and "Reload" keep the one there is.
    QCOMPARE(h.screen->pageViewKey(), u"pack-pv-0-6"_s);
    h.pages = 4;
    reloadPack.ping();
    QVERIFY(h.screen->isLoading());
    WAIT_SETTLED(h);
    QCOMPARE(h.pdfRequests, 2);
    // The key is made of the number of host reloads and the page count: 0 and 6 after opening, 1
    // and 4 now. The reader's own reload leaves the first number alone, so with an equal page
    // count the key stays the same.
    QCOMPARE(h.screen->pageViewKey(), u"pack-pv-1-4"_s);
    h.screen->reload();
    WAIT_SETTLED(h);
    QCOMPARE(h.screen->pageViewKey(), u"pack-pv-1-4"_s);
}

void ReviewPackScreenTest::sharedByDefault_data()
{
    QTest::addColumn<bool>("embedded");
    QTest::addColumn<QString>("mode"); // empty: the settings are not loaded
    QTest::addColumn<bool>("shared");
    QTest::newRow("a page of its own") << false << u"Shared"_s << false;
    QTest::newRow("live workspace") << true << u"Shared"_s << true;
    // Blanks around the word and its case do not matter: "  PRIVATE " is read as private.
    QTest::newRow("live workspace, private organisation") << true << u"  PRIVATE "_s << false;
    // Without settings the live workspace falls back to shared.
    QTest::newRow("live workspace, settings not loaded") << true << QString() << true;
}

void ReviewPackScreenTest::sharedByDefault()
{
    QFETCH(bool, embedded);
    QFETCH(QString, mode);
    QFETCH(bool, shared);
    Harness h;
    if (!mode.isEmpty()) {
        ResolutionSettings settings;
        settings.defaultAnnotationMode = mode;
        // The scope has to be replaced before the reader is opened on it.
        h.rescope({resolutionSettingsProvider.overrideWithValue(settings)});
        // The setting becomes available through the event loop. Opening before that would test the
        // row for settings that are not loaded.
        QTRY_VERIFY(h.scope->read(resolutionSettingsProvider).hasValue());
    }
    h.open({.embedded = embedded});
    // Compared before the load has settled, since the choice is made when the reader opens and
    // does not wait for the pack.
    QCOMPARE(h.screen->isShared(), shared);
    WAIT_SETTLED(h);
}

void ReviewPackScreenTest::embeddedReader()
{
    const QString liveRoute = u"/api/meetings/{m}/live/document/download"_s;
    Harness h;
    h.server.route("GET", liveRoute,
                   [](const RecordedRequest&) { return TestResponse::bytes(pack(6), "application/pdf"); });
    // preferFinal is set on purpose, to show that an embedded reader does not follow it: it shows
    // the document being presented, whatever the host prefers elsewhere.
    h.open({.embedded = true, .canAnnotate = true, .preferFinal = true, .documentId = kDocId});
    WAIT_SETTLED(h);
    // The body alone, on the presented document: no app bar, no final pack, no review PDF.
    QCOMPARE(h.shownView(), u"packReader"_s);
    QVERIFY(!h.find<QWidget>(u"appBar"_s)->isVisible());
    QCOMPARE(h.server.requests("GET", liveRoute).value(0).queryValue(u"documentArchiveId"_s), kDocId);
    QVERIFY(h.server.requests("GET", kFinalRoute).isEmpty());
    QCOMPARE(h.pdfRequests, 0);
    QCOMPARE(h.screen->bundle()->documentId, kDocId);
    QCOMPARE(h.screen->annotations().size(), 1);
    QCOMPARE(diagLines(u"pack"_s).value(0),
             u"load.start  meeting=brd 7 session= embedded=true preferFinal=true hasLoader=false"_s);
    // The cover-page guard is read after the document opened.
    QTRY_VERIFY(diagLines(u"anno"_s).contains(u"coverGuard.markers  items=2 pageMarkers=4 filePages=1"_s));
    // The markers stand on pages 1, 2, 4 and 6, the starts of the two items and of their two
    // files.
    QCOMPARE(h.screen->markers()->size(), 4);

    // A new agenda from the host rebuilds the guard: an item from page 3 locks pages 1 to 3 here.
    ReviewPackParams params = h.screen->params();
    AgendaNavItem item;
    item.agendaStartPageNumber = 3;
    item.attachments = {AgendaNavAttachment{.fileName = u"Budget.pdf"_s, .startPageNumber = 4}};
    params.agenda = QList<AgendaNavItem>{item};
    h.screen->setParams(params);
    // Two markers remain, the cover on page 3 and the file on page 4. Those of the server's agenda
    // are replaced, not added to.
    QCOMPARE(h.screen->markers()->size(), 2);
    QCOMPARE((QList<bool>{h.screen->pageAnnotatable(1), h.screen->pageAnnotatable(2),
                          h.screen->pageAnnotatable(3), h.screen->pageAnnotatable(4)}),
             (QList<bool>{false, false, false, true}));
    // An empty list keeps the markers built before.
    params.agenda = QList<AgendaNavItem>{};
    h.screen->setParams(params);
    QCOMPARE(h.screen->markers()->size(), 2);

    // Annotation switched on later reads the guard when there is none yet.
    Harness late;
    // Begins with an empty map, so that the reader has no guard when annotation is switched on.
    late.server.route("GET", kNavRoute,
                      [](const RecordedRequest&) { return jsonAnswer(R"({"navigation":[]})"); });
    late.open({.embedded = true});
    WAIT_SETTLED(late);
    QTRY_VERIFY(diagLines(u"anno"_s).contains(u"coverGuard.markers  items=0 pageMarkers=0 filePages=0"_s));
    // Both the agenda and the guard read the map, which makes two requests. Waiting for them keeps
    // a late one from being counted as the request that switching on causes.
    QTRY_VERIFY(late.server.requests("GET", kNavRoute).size() >= 2);
    QVERIFY(!late.screen->markers());
    const qsizetype asked = late.server.requests("GET", kNavRoute).size();
    late.server.route("GET", kNavRoute, [](const RecordedRequest&) {
        return jsonAnswer(R"({"navigation":[{"agendaIndex":1,"agendaStartPageNumber":2}]})");
    });
    ReviewPackParams annotate = late.screen->params();
    annotate.canAnnotate = true;
    // Passing changed parameters to an open reader is what triggers the new reading; the pack is
    // not opened again for it.
    late.screen->setParams(annotate);
    QTRY_VERIFY(late.screen->markers().has_value());
    QCOMPARE(late.server.requests("GET", kNavRoute).size(), asked + 1);
    // The only item starts on page 2, so page 1 lies before the first marker and is locked.
    QVERIFY(!late.screen->pageAnnotatable(1));
}

void ReviewPackScreenTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    // Set before the widgets are built, so they take their colours and texts from this row from
    // the start. init() puts both back before the next row.
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    // Becomes part of each file name, so the rows do not overwrite one another's pictures.
    const QString variant = testing::appearanceName(dark, arabic);
    {
        // Each state has a block of its own, so its reader, server and scope are gone before the
        // next one opens.
        Harness h;
        h.open();
        WAIT_SETTLED(h);
        // Without waiting for the drawn page the picture would be saved with an empty page area.
        QTRY_VERIFY_WITH_TIMEOUT(!h.screen->pageView()->image().isNull(), 20000);
        QVERIFY(h.screen->grab().save(testing::screenshotPath(u"review_pack_cover_"_s + variant)));
        h.screen->jumpTo(3);
        h.turn();
        QTRY_VERIFY_WITH_TIMEOUT(!h.screen->pageView()->image().isNull(), 20000);
        QVERIFY(h.screen->grab().save(testing::screenshotPath(u"review_pack_page_"_s + variant)));
        // The page arrows and the side controls follow the reading direction: "previous" at the start
        // side, the controls at the end side.
        auto* previous = h.find<QWidget>(u"packPreviousPage"_s);
        auto* next = h.find<QWidget>(u"packNextPage"_s);
        auto* controls = h.find<QWidget>(u"packControls"_s);
        QVERIFY(previous->isVisible() && next->isVisible());
        // Comparing with the arabic flag covers both directions in one line: "previous" lies to
        // the right of "next" exactly when the text runs from right to left.
        QCOMPARE(previous->x() > next->x(), arabic);
        QCOMPARE(controls->x() < controls->parentWidget()->width() / 2, arabic);
        QTRY_COMPARE(h.screen->bundle()->agenda.size(), 2);
        h.screen->openAgenda();
        h.screen->agendaDrawer()->toggleItem(0);
        h.screen->agendaDrawer()->toggleItem(1);
        QVERIFY(h.screen->grab().save(testing::screenshotPath(u"review_pack_agenda_"_s + variant)));
        QVERIFY(testing::expectAccessible(h.screen));
        // Closed before the menu and the thumbnails are shown, so the drawer does not lie over the
        // following picture.
        h.screen->agendaDrawer()->close();
        QMenu* menu = h.screen->openMenu();
        QVERIFY(menu->grab().save(testing::screenshotPath(u"review_pack_menu_"_s + variant)));
        menu->close();
        h.find<QAbstractButton>(u"packPagesControl"_s)->click();
        auto* grid = h.screen->findChild<PackThumbnailGrid*>();
        // Waits for the sixth and last thumbnail, so the grid is not saved while its end is still
        // blank.
        QTRY_VERIFY_WITH_TIMEOUT(!grid->thumbnail(6).isNull(), 20000);
        QVERIFY(h.screen->grab().save(testing::screenshotPath(u"review_pack_thumbnails_"_s + variant)));
        QVERIFY(testing::expectAccessible(grid));
    }
    {
        ManualClock clock;
        PackFullscreenReader reader(pack(6), u"Board meeting — March"_s, 2, true, &clock);
        reader.resize(900, 1000);
        reader.show();
        QTRY_COMPARE_WITH_TIMEOUT(reader.pageCount(), 6, 20000);
        reader.searchField()->setText(u"figures"_s);
        clock.advance(PdfTextSearcher::kTypingPause);
        QTRY_VERIFY_WITH_TIMEOUT(reader.searcher()->matchCount() > 0, 20000);
        // The match count can be ready before the page is drawn, so the page picture is waited for
        // separately.
        QTRY_VERIFY_WITH_TIMEOUT(!reader.pdfView()->viewer()->pageImage(1).isNull(), 20000);
        QTest::qWait(50);
        QVERIFY(reader.grab().save(testing::screenshotPath(u"review_pack_fullscreen_search_"_s + variant)));
    }
    {
        Harness h;
        h.server.setFault("GET", kPdfRoute, RouteFault::withStatus(500));
        // With this callback the error view shows both of its buttons, which makes it the fuller
        // state to look at.
        h.open({.onOpenOriginal = [] {}});
        WAIT_SETTLED(h);
        QVERIFY(h.screen->grab().save(testing::screenshotPath(u"review_pack_error_"_s + variant)));
        QVERIFY(testing::expectAccessible(h.screen));
    }
    {
        Harness h;
        h.server.route("GET", kPdfRoute, [](const RecordedRequest&) {
            return jsonAnswer(R"({"message":"You are not a member of this board."})", 403);
        });
        h.open();
        WAIT_SETTLED(h);
        QVERIFY(h.screen->grab().save(testing::screenshotPath(u"review_pack_denied_"_s + variant)));
    }
    {
        // A live viewer following the presenter: the body alone, no edge buttons, no "Pages".
        IntNotifier follow;
        follow.setValue(3);
        Harness h;
        h.open({.embedded = true, .followPage = &follow});
        // Made smaller than the usual 900 by 1000, since an embedded reader shares its window with
        // the host's own content.
        h.screen->resize(700, 560);
        WAIT_SETTLED(h);
        // Lets the jump to the presenter's page begin, so that advancing the clock can complete
        // it.
        QTest::qWait(20);
        h.turn();
        QCOMPARE(h.screen->page(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!h.screen->pageView()->image().isNull(), 20000);
        QVERIFY(
            h.screen->grab().save(testing::screenshotPath(u"review_pack_embedded_follower_"_s + variant)));
    }
}

} // namespace quorvel

// Creates the application object, which widgets need, and runs the test class. The .moc file is
// included below because the classes with Q_OBJECT are defined in a .cpp file, and their generated
// code has to be compiled together with them.
QTEST_MAIN(quorvel::ReviewPackScreenTest)
#include "tst_review_pack_screen.moc"
