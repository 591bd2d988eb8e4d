#include "core/diag/diag_log.h"
#include "core/errors/app_exception.h"
#include "core/l10n/l10n.h"
#include "core/network/http/access_denied_exception.h"
#include "core/network/http/dio_provider.h"
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "core/offline/offline_store_providers.h"
#include "core/offline/offline_test_support.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_engine.h"
#include "core/pdf/pdf_open.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_theme.h"
#include "core/widgets/access_denied_view.h"
#include "core/widgets/kit_text.h"
#include "features/reviewpack/review_pack_bundle.h"
#include "features/reviewpack/ui/pack_agenda_drawer.h"
#include "features/reviewpack/ui/pack_page_view.h"
#include "features/reviewpack/ui/review_pack_screen.h"
#include "org_server/test_org_server.h"
#include "support/accessibility_check.h"
#include "support/screenshots.h"
#include "task_wait.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QtMath>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {

const QString kMeeting = u"brd 7"_s;
const QString kDocId = u"3f2c1a9e-5b7d-4e21-9c3a-8d1f0e6b2a47"_s;
const QString kPdfRoute = u"/api/meetings/{m}/pack/review-pdf"_s;
const QString kFinalRoute = u"/MeetingManagement/{m}/preview-final-pack-pdf"_s;
const QString kSnapshotRoute = u"/api/live-workspace/{m}/snapshot"_s;
const QString kNavRoute = u"/api/live-workspace/{m}/agenda-navigation-map"_s;
const QString kAnnotationsRoute = u"/api/live-workspace/{m}/annotations"_s;

TestResponse jsonAnswer(const QByteArray& body, int status = 200)
{
    return TestResponse::bytes(body, "application/json; charset=utf-8", status);
}

// A pack of `pages` A4 pages: a cover sheet, then numbered paper pages.
QByteArray buildPack(int pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.newPage();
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
        for (int line = 0; line < 20; ++line)
            painter.drawText(60, 170 + line * 26,
                             u"Item %1.%2 — figures and notes for the board."_s.arg(page).arg(line + 1));
    }
    painter.end();
    return buffer.data();
}

const QByteArray& pack(int pages)
{
    static QMap<int, QByteArray> built;
    if (!built.contains(pages))
        built.insert(pages, buildPack(pages));
    return built[pages];
}

QStringList diagLines(const QString& tag)
{
    QStringList out;
    const QString marker = u"  ["_s + tag + u"]  "_s;
    for (const QString& line : DiagLog::instance().lines()) {
        const qsizetype at = line.indexOf(marker);
        if (at >= 0)
            out.append(line.mid(at + marker.size()));
    }
    return out;
}

int held()
{
    return testing::waitTask(PdfEngine::instance().heldDocumentCount());
}

// One real offline store for the whole run: the repository keeps its caches current in writes it does
// not wait for, which may end after a test.
testing::OfflineStoreFixture* sharedOffline = nullptr;
std::shared_ptr<OfflineStore> sharedStore;

// The reader against the test organisation server, with the real offline store.
struct Harness {
    TestOrgServer server;
    std::shared_ptr<OfflineStore> store = sharedStore;
    std::shared_ptr<HttpClient> http;
    std::unique_ptr<ProviderScope> scope;
    QPointer<ReviewPackScreen> screen;
    int pdfRequests = 0;
    int pages = 6;

    Harness()
    {
        HttpClientOptions options;
        options.baseUrl = server.baseUrl();
        http = HttpClient::create(options);
        http->addInterceptor(std::make_shared<StatusInterceptor>([] {}));
        scope = std::make_unique<ProviderScope>(std::vector<ProviderOverride>{
            dioProvider.overrideWithValue(http), offlineStoreProvider.overrideWithValue(store)});
        server.route("GET", kSnapshotRoute, [](const RecordedRequest&) {
            return jsonAnswer(
                QJsonDocument(QJsonObject{{u"syncState"_s, QJsonObject{{u"activeDocumentId"_s, kDocId}}}})
                    .toJson());
        });
        server.route("GET", kPdfRoute, [this](const RecordedRequest&) {
            ++pdfRequests;
            return TestResponse::bytes(pack(pages), "application/pdf");
        });
        server.route("GET", kNavRoute, [](const RecordedRequest&) {
            return jsonAnswer(R"({"navigation":[
                {"agendaIndex":1,"agendaTitle":"Opening","agendaStartPageNumber":1,
                 "attachments":[{"fileName":"Minutes.pdf","startPageNumber":2}]},
                {"agendaIndex":2,"agendaTitle":"Budget","agendaStartPageNumber":4,
                 "attachments":[{"fileName":"Resolution","startPageNumber":6,"isVoteEntry":true}]}]})");
        });
        server.route("GET", kAnnotationsRoute, [](const RecordedRequest&) {
            return jsonAnswer(R"([{"annotationId":"a1","pageNo":2,"visibility":"private"}])");
        });
    }

    ~Harness()
    {
        delete screen;
        scope.reset();
    }

    ReviewPackScreen* open(ReviewPackParams params = {})
    {
        if (params.meetingId.isEmpty())
            params.meetingId = kMeeting;
        if (params.title.isEmpty())
            params.title = u"Board meeting — March"_s;
        screen = new ReviewPackScreen(*scope, std::move(params));
        screen->resize(900, 1000);
        screen->show();
        return screen;
    }

    bool settled() const { return screen && !screen->isLoading(); }
    QString shownView() const { return screen->findChild<QStackedWidget*>()->currentWidget()->objectName(); }
    QString subtitle() const { return screen->subtitle(); }
    QString errorText() const { return screen->findChild<KitText*>(u"packErrorText"_s)->text(); }
};

#define WAIT_SETTLED(h) QTRY_VERIFY_WITH_TIMEOUT((h).settled(), 20000)

} // namespace

class ReviewPackScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        PdfEngine::instance().setTestCommandsEnabled(true);
        sharedOffline = new testing::OfflineStoreFixture;
        sharedOffline->setUp(QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC));
        sharedStore = sharedOffline->newStore();
    }

    void cleanupTestCase()
    {
        // Lets the last cache writes end before the store goes.
        QTest::qWait(300);
        sharedStore.reset();
        sharedOffline->tearDown();
        delete sharedOffline;
    }

    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
        DiagLog::instance().clear();
    }

    void opensThePackAndTurnsPages();
    void unresolvedDocumentStillOpens();
    void finalPackFirst_data();
    void finalPackFirst();
    void offlineCopyWhenTheServerIsUnreachable();
    void serverFailureThenRetry();
    void accessDenied();
    void loaderWithAnnotationFailure();
    void notAPdf();
    void laterLoadWins();
    void closingWhileOpeningLeavesNothingOpen();
    void agendaDrawerJumpsToPages();
    void agendaDrawerWithoutAgenda();
    void friendlyError_data();
    void friendlyError();
    void markers_data();
    void markers();
    void screenshots_data() { testing::addAppearanceRows(); }
    void screenshots();
};

void ReviewPackScreenTest::opensThePackAndTurnsPages()
{
    ReviewPackController controller;
    Harness h;
    h.open({.controller = &controller});
    QCOMPARE(h.shownView(), u"packLoading"_s);
    WAIT_SETTLED(h);
    QCOMPARE(h.shownView(), u"packReader"_s);
    QCOMPARE(h.screen->pageCount(), 6);
    QCOMPARE(h.subtitle(), u"Page 1 / 6"_s);
    QCOMPARE(h.screen->bundle()->documentId, kDocId);
    QTRY_VERIFY_WITH_TIMEOUT(!h.screen->pageView()->image().isNull(), 20000);
    // Fitted (A4 is taller than the area is wide-to-high) and never rendered above 150 dpi.
    const QRectF rect = h.screen->pageView()->pageRect();
    QVERIFY(rect.height() == h.screen->pageView()->height() || rect.width() == h.screen->pageView()->width());
    const QSizeF points = h.screen->document()->pageSize(0);
    QVERIFY(h.screen->pageView()->image().width() <= qCeil(points.width() * 150 / 72));

    // The agenda and the annotations follow the pack.
    QTRY_COMPARE(h.screen->bundle()->agenda.size(), 2);
    QTRY_COMPARE(h.screen->annotations().size(), 1);
    QVERIFY(controller.hasPrivate && controller.hasPrivate());
    QCOMPARE(h.server.lastRequest("GET", kNavRoute).queryValue(u"refresh"_s), u"true"_s);
    QVERIFY(h.screen->markers().has_value());

    const QStringList lines = diagLines(u"pack"_s);
    QCOMPARE(lines.value(0),
             u"load.start  meeting=brd 7 session= embedded=false preferFinal=false hasLoader=false"_s);
    QCOMPARE(lines.value(1), u"pdf.ok  archive=%1 pdf=%2b cache=false"_s.arg(kDocId).arg(pack(6).size()));

    auto* previous = h.screen->findChild<QWidget*>(u"packPreviousPage"_s);
    auto* next = h.screen->findChild<QAbstractButton*>(u"packNextPage"_s);
    QVERIFY(previous->isHidden());
    QVERIFY(next->isVisible());
    next->click();
    QCOMPARE(h.screen->page(), 2);
    QCOMPARE(h.subtitle(), u"Page 2 / 6"_s);
    QTest::keyClick(h.screen->findChild<QWidget*>(u"packReader"_s), Qt::Key_End);
    QCOMPARE(h.screen->page(), 6);
    QVERIFY(next->isHidden());
    QVERIFY(previous->isVisible());
    QTest::keyClick(h.screen->findChild<QWidget*>(u"packReader"_s), Qt::Key_Right);
    QCOMPARE(h.screen->page(), 6);
    QTest::keyClick(h.screen->findChild<QWidget*>(u"packReader"_s), Qt::Key_PageUp);
    QCOMPARE(h.screen->page(), 5);
    QTRY_VERIFY_WITH_TIMEOUT(!h.screen->pageView()->image().isNull(), 20000);

    // A reload to a shorter pack goes back to page 1; one at least as long keeps the page.
    h.screen->reload();
    WAIT_SETTLED(h);
    QCOMPARE(h.screen->page(), 5);
    h.pages = 3;
    h.screen->reload();
    WAIT_SETTLED(h);
    QCOMPARE(h.screen->pageCount(), 3);
    QCOMPARE(h.screen->page(), 1);
    QTRY_COMPARE(held(), 1);

    delete h.screen;
    QTRY_COMPARE(held(), 0);
    QVERIFY(!controller.hasPrivate());
}

void ReviewPackScreenTest::unresolvedDocumentStillOpens()
{
    Harness h;
    h.server.setFault("GET", kSnapshotRoute, RouteFault::withStatus(404));
    h.open();
    WAIT_SETTLED(h);
    QCOMPARE(h.shownView(), u"packReader"_s);
    QCOMPARE(h.screen->bundle()->documentId, QString());
    QTRY_COMPARE(h.screen->bundle()->agenda.size(), 2);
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
        QCOMPARE(h.pdfRequests, 0);
        QTest::qWait(50);
        QVERIFY(h.server.requests("GET", kNavRoute).isEmpty());
    } else {
        QCOMPARE(h.screen->pageCount(), 6);
        QCOMPARE(h.pdfRequests, 1);
        QCOMPARE(h.screen->error(), std::nullopt);
    }
}

void ReviewPackScreenTest::offlineCopyWhenTheServerIsUnreachable()
{
    Harness h;
    // Kept from an earlier download, with its agenda map (a meeting of its own: the store is shared).
    const QString meeting = u"brd 8"_s;
    testing::waitTask(
        h.store->saveDocumentBytes(pack(4), kDocId, u"Agenda pack.pdf"_s, meeting, std::nullopt));
    testing::waitTask(h.store->upsertMeetingDownload(kDocId, std::nullopt, meeting, u"Board"_s));
    testing::waitTask(h.store->putBaseline(
        meeting, u"agenda-nav"_s,
        uR"({"navigation":[{"agendaIndex":1,"agendaTitle":"Kept","agendaStartPageNumber":1}]})"_s));
    h.server.setFault("GET", kPdfRoute, RouteFault::withStatus(503));
    h.open({.meetingId = meeting});
    WAIT_SETTLED(h);
    QCOMPARE(h.shownView(), u"packReader"_s);
    QCOMPARE(h.screen->pageCount(), 4);
    QVERIFY(diagLines(u"pack"_s).value(1).endsWith(u"cache=true"_s));
    // The agenda comes from the cache first: no request for it.
    QTRY_COMPARE(h.screen->bundle()->agenda.value(0).agendaTitle, u"Kept"_s);
    QVERIFY(h.server.requests("GET", kNavRoute).isEmpty());
}

void ReviewPackScreenTest::serverFailureThenRetry()
{
    Harness h;
    h.server.setFault("GET", kPdfRoute, RouteFault::withStatus(500));
    h.open();
    WAIT_SETTLED(h);
    QCOMPARE(h.shownView(), u"packError"_s);
    QCOMPARE(h.errorText(),
             u"The server couldn’t open this document. If it’s an Office file it may have failed to "
             u"convert to PDF — try again, or open the original file."_s);
    QCOMPARE(h.subtitle(), QString());
    QVERIFY(diagLines(u"pack"_s).last().startsWith(u"load.FAIL  "_s));
    QVERIFY(h.screen->findChild<QWidget*>(u"packOpenOriginal"_s)->isHidden());

    h.server.clearFaults();
    h.screen->findChild<QPushButton*>(u"packRetry"_s)->click();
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
    QVERIFY(!h.screen->bundle());
    QVERIFY(diagLines(u"pack"_s).last().startsWith(u"load.FAIL  "_s));

    // A denial raised directly carries its message to the view.
    Harness direct;
    direct.open({.loader = []() -> QCoro::Task<QByteArray> {
        throw AccessDeniedException(u"Only committee members may read this pack."_s);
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
    QVERIFY(diagLines(u"anno"_s).value(0).startsWith(u"load.failed  "_s));
    QVERIFY(diagLines(u"pack"_s).value(0).endsWith(u"hasLoader=true"_s));
    // No agenda for a loader-opened document.
    QTest::qWait(50);
    QVERIFY(h.server.requests("GET", kNavRoute).isEmpty());
    QVERIFY(!opened);
}

void ReviewPackScreenTest::notAPdf()
{
    Harness h;
    h.server.route("GET", kPdfRoute, [](const RecordedRequest&) {
        return TestResponse::bytes("<html><body>Gateway</body></html>", "application/pdf");
    });
    h.open({.onOpenOriginal = [] {}});
    QTRY_VERIFY_WITH_TIMEOUT(h.settled(), 30000);
    QCOMPARE(h.shownView(), u"packError"_s);
    // The engine's own failure, in English in both languages.
    QCOMPARE(h.errorText(), u"Unable to open the document."_s);
    QVERIFY(h.screen->findChild<QWidget*>(u"packOpenOriginal"_s)->isVisible());
    QVERIFY(h.screen->bundle().has_value());
}

void ReviewPackScreenTest::laterLoadWins()
{
    Harness h;
    // The first answer is slow and shorter; the reload answers at once.
    int calls = 0;
    h.server.route("GET", kPdfRoute, [&calls](const RecordedRequest&) {
        return TestResponse::bytes(pack(++calls == 1 ? 2 : 6), "application/pdf");
    });
    h.server.setFault("GET", kPdfRoute, RouteFault::delayed(1500ms).times(1));
    h.open();
    QTRY_COMPARE(calls, 1);
    h.screen->reload();
    WAIT_SETTLED(h);
    QCOMPARE(h.screen->pageCount(), 6);
    // The slow answer arrives after and is dropped.
    QTest::qWait(1700);
    QCOMPARE(h.screen->pageCount(), 6);
    QCOMPARE(h.shownView(), u"packReader"_s);
    QTRY_COMPARE(held(), 1);
}

void ReviewPackScreenTest::closingWhileOpeningLeavesNothingOpen()
{
    Harness h;
    testing::waitTask(PdfEngine::instance().initialize(5s));
    testing::waitTask(PdfEngine::instance().stallNextOpen(400ms));
    h.open();
    QTRY_VERIFY(h.pdfRequests == 1);
    QTest::qWait(100);
    delete h.screen;
    QTest::qWait(600);
    QTRY_COMPARE_WITH_TIMEOUT(held(), 0, 20000);
}

void ReviewPackScreenTest::agendaDrawerJumpsToPages()
{
    Harness h;
    h.open();
    QVERIFY(!h.screen->agendaButton()->isEnabled());
    WAIT_SETTLED(h);
    QTRY_COMPARE(h.screen->bundle()->agenda.size(), 2);
    QVERIFY(h.screen->agendaButton()->isEnabled());
    h.screen->agendaButton()->click();
    PackAgendaDrawer* drawer = h.screen->agendaDrawer();
    QVERIFY(drawer && drawer->isVisible());
    // Item 2 opened: its vote page, then back to its cover through "Go to this item".
    h.screen->findChild<QAbstractButton*>(u"packAgendaItem_1"_s)->click();
    auto* vote = h.screen->findChild<QAbstractButton*>(u"packAgendaFile_1_0"_s);
    QVERIFY(vote->isVisible());
    QVERIFY(!h.screen->findChild<QAbstractButton*>(u"packAgendaFile_0_0"_s)->isVisible());
    vote->click();
    QVERIFY(drawer->isHidden());
    QCOMPARE(h.screen->page(), 6);
    QCOMPARE(h.subtitle(), u"Page 6 / 6"_s);
    h.screen->openAgenda();
    h.screen->agendaDrawer()->toggleItem(1);
    QTRY_VERIFY(h.screen->agendaDrawer()->isVisible());
    QVERIFY(testing::expectAccessible(h.screen));
    h.screen->findChild<QAbstractButton*>(u"packAgendaGo_1"_s)->click();
    QCOMPARE(h.screen->page(), 4);
}

void ReviewPackScreenTest::agendaDrawerWithoutAgenda()
{
    Harness h;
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
    QVERIFY(!denied.screen->agendaDrawer());
}

void ReviewPackScreenTest::friendlyError_data()
{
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
    QTest::newRow("own sentence of 400 characters") << u"app"_s << QString(400, u'x') << generic;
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
    const std::exception_ptr error = kind == u"app"_s
                                         ? std::make_exception_ptr(ServerRefusal(text))
                                         : std::make_exception_ptr(std::runtime_error(text.toStdString()));
    QCOMPARE(ReviewPackScreen::_friendlyError(error), expected);
}

void ReviewPackScreenTest::markers_data()
{
    QTest::addColumn<QString>("agenda");
    QTest::addColumn<QString>("open"); // per page from 1: 'x' annotatable, '-' locked
    QTest::newRow("cover, file, vote") << uR"([{"agendaStartPageNumber":1,"attachments":[
        {"startPageNumber":2},{"startPageNumber":4,"isVoteEntry":true}]}])"_s
                                       << u"-xx---"_s;
    QTest::newRow("file on the item's own page wins")
        << uR"([{"agendaStartPageNumber":2,"attachments":[{"startPageNumber":2}]}])"_s << u"-xxx"_s;
    QTest::newRow("first item on page 3") << uR"([{"agendaStartPageNumber":3,"attachments":[
        {"startPageNumber":4}]}])"_s << u"---x"_s;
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
    for (int page = 1; page <= open.size(); ++page)
        got += packPageAnnotatable(markers, page) ? u'x' : u'-';
    QCOMPARE(got, open);
    // Signing mode opens every page.
    for (int page = 1; page <= open.size(); ++page)
        QVERIFY(packPageAnnotatable(markers, page, true));
}

void ReviewPackScreenTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    const QString variant = testing::appearanceName(dark, arabic);
    {
        Harness h;
        h.open();
        WAIT_SETTLED(h);
        QTRY_VERIFY_WITH_TIMEOUT(!h.screen->pageView()->image().isNull(), 20000);
        QVERIFY(h.screen->grab().save(testing::screenshotPath(u"review_pack_cover_"_s + variant)));
        h.screen->jumpTo(3);
        QTRY_VERIFY_WITH_TIMEOUT(!h.screen->pageView()->image().isNull(), 20000);
        QVERIFY(h.screen->grab().save(testing::screenshotPath(u"review_pack_page_"_s + variant)));
        QTRY_COMPARE(h.screen->bundle()->agenda.size(), 2);
        h.screen->openAgenda();
        h.screen->agendaDrawer()->toggleItem(0);
        h.screen->agendaDrawer()->toggleItem(1);
        QVERIFY(h.screen->grab().save(testing::screenshotPath(u"review_pack_agenda_"_s + variant)));
        QVERIFY(testing::expectAccessible(h.screen));
    }
    {
        Harness h;
        h.server.setFault("GET", kPdfRoute, RouteFault::withStatus(500));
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
}

} // namespace quorvel

QTEST_MAIN(quorvel::ReviewPackScreenTest)
#include "tst_review_pack_screen.moc"
