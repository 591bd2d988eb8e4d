/*
 * Tests the drawing tools of the pack reader: what a gesture sends to the server, how undo, redo,
 * erasing and offline drawing behave, and how stored annotations are painted. A typical test
 * builds a Harness, opens the reader, picks a tool and sends mouse events to the page input, then
 * waits for the recorded request and calls settle before it looks at the screen again. Page turns
 * run on a manual clock, so a jump completes when the test advances it. The painting tests and
 * some dialog tests need no reader and call the painting functions or the dialogs directly.
 */
#include "core/diag/diag_log.h"
#include "core/l10n/l10n.h"
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "core/offline/offline_store_providers.h"
#include "core/offline/offline_test_support.h"
#include "core/pack/annotation_data.h"
#include "core/pdf/pdf_engine.h"
#include "core/platform/platform_registry.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/kit_text.h"
#include "domain/general_settings.h"
#include "features/reviewpack/ui/annotation_colour_dialog.h"
#include "features/reviewpack/ui/pack_annotating.h"
#include "features/reviewpack/ui/pack_annotation_painting.h"
#include "features/reviewpack/ui/pack_annotation_toolbar.h"
#include "features/reviewpack/ui/pack_page_input.h"
#include "features/reviewpack/ui/pack_page_view.h"
#include "features/reviewpack/ui/review_pack_screen.h"
#include "features/reviewpack/ui/sticky_note_sheet.h"
#include "features/reviewpack/ui/text_annotation_dialog.h"
#include "org_server/test_org_server.h"
#include "session/dio_provider.h"
#include "session/settings_providers.h"
#include "support/org_client.h"
#include "support/pack_fixture.h"
#include "support/private_runtime_folder.h"
#include "support/run_offline_store.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {

// Each reader gets a meeting of its own: drawings queued offline by one test never show in another.
QString freshMeeting()
{
    // The counter runs on through the whole program, data rows included, because the offline store
    // outlives a single test.
    static int next = 0;
    return u"brd %1"_s.arg(++next);
}
const QString& kDocId = testing::kPackDocumentId;
const QString& kAnnotations = testing::kPackAnnotations;
const QString& kAnnotation = testing::kPackAnnotation;

QByteArray buildPack(int pages)
{
    // Page 1 gets a dark band and the others a pale one, both starting 40 units below the top.
    // coverPageIsLocked relies on the strip above the band staying white when it looks for the
    // lock pill.
    return testing::packPdf(pages, [](QPainter& painter, int page) {
        painter.fillRect(QRect(40, 40, 515, 80), page == 1 ? QColor(20, 60, 110) : QColor(230, 236, 244));
        QFont font = painter.font();
        font.setPixelSize(14);
        painter.setFont(font);
        for (int line = 0; line < 20; ++line)
            painter.drawText(60, 170 + line * 26,
                             u"Item %1.%2 — figures for the board."_s.arg(page).arg(line + 1));
    });
}

// Open between initTestCase and cleanupTestCase. Harness reads its store member while being built.
testing::RunOfflineStore sharedOffline;

QJsonObject objectOf(const QByteArray& bytes)
{
    // Bytes that are not a JSON object give an empty object, so a broken body shows up as failed
    // comparisons of its fields.
    return QJsonDocument::fromJson(bytes).object();
}

// The reader against the test organisation server, whose annotations route keeps what is posted.
struct Harness {
    // The reader gets a pointer to this clock, so it has to outlive the screen. It moves when a
    // test advances it.
    ManualClock clock;
    TestOrgServer server;
    std::shared_ptr<HttpClient> http;
    std::unique_ptr<ProviderScope> scope;
    QPointer<ReviewPackScreen> screen;
    // Has to stay below server, which it is built from. Ids are the prefix with a running number:
    // srv-1 for the first annotation created, srv-2 for the next.
    testing::FakePackAnnotations annotations{server, u"srv"_s};
    // The fake's own list. Filling it before open() gives the reader annotations to load; a
    // replaced route has to append here itself if a reload is to find its result.
    QList<QJsonObject>& stored = annotations.stored;
    const QString meeting = freshMeeting();

    // switches becomes the mobile feature settings the reader sees; the default sets none of them.
    explicit Harness(QMap<QString, bool> switches = {})
    {
        http = testing::orgClient(server);
        GeneralSettings general;
        general.mobileFeatures = switches;
        scope = std::make_unique<ProviderScope>(std::vector<ProviderOverride>{
            dioProvider.overrideWithValue(http), offlineStoreProvider.overrideWithValue(sharedOffline.store),
            generalSettingsProvider.overrideWithValue(general)});
        // The document is built once for the whole run. The agenda item starts on page 1 and its
        // attachment on page 2, which makes page 1 the cover and page 2 the first page that can be
        // drawn on.
        static const QByteArray pdf = buildPack(4);
        testing::servePack(
            server, pdf,
            {QJsonObject{{u"agendaIndex"_s, 1},
                         {u"agendaTitle"_s, u"Opening"_s},
                         {u"agendaStartPageNumber"_s, 1},
                         {u"attachments"_s, QJsonArray{QJsonObject{{u"fileName"_s, u"Minutes.pdf"_s},
                                                                   {u"startPageNumber"_s, 2}}}}}});
    }

    // The screen was built with the scope and has to be deleted before it. Both go while the
    // client, the server and the clock still exist, since members are destroyed after this body.
    // If open() was not called the pointer is null and the delete does nothing.
    ~Harness()
    {
        delete screen;
        scope.reset();
    }

    // Opens the full-page reader on its first paper page (page 2; page 1 is the agenda cover).
    void open(bool toPaper = true)
    {
        ReviewPackParams params;
        params.meetingId = meeting;
        params.title = u"Board meeting — March"_s;
        params.canAnnotate = true;
        params.clock = &clock;
        screen = new ReviewPackScreen(*scope, params);
        screen->resize(900, 1000);
        screen->show();
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading() && screen->markers(), 20000);
        // The turn runs on the manual clock, so advancing by its full duration finishes it without
        // real waiting. Without the advance the page number would not reach 2.
        if (toPaper) {
            screen->jumpTo(2);
            clock.advance(PackPageView::kTurnDuration);
            QTRY_COMPARE(screen->page(), 2);
        }
    }

    PackAnnotationToolbar* bar() const { return screen->toolbar(); }
    PackPageInput* input() const { return screen->findChild<PackPageInput*>(u"packPageInput"_s); }
    // Looked up again at each call, because buttons come and go with the tool: packStrokeWidth
    // exists for the draw tools and is missing for the others. The result is null when there is no
    // such button, and a pointer should not be kept across a tool change.
    QAbstractButton* button(const QString& name) const { return bar()->findChild<QAbstractButton*>(name); }

    // Meant for tools that take gestures: it waits until the input layer is visible, so that the
    // events sent next find it ready. The page has to be an unlocked one, because the cover has no
    // tool buttons apart from its lock.
    void pick(const QString& tool)
    {
        PackToolButton* button = bar()->toolButton(tool);
        QVERIFY2(button, qPrintable(tool));
        button->click();
        QCOMPARE(screen->tool(), tool);
        QTRY_VERIFY(input()->isVisible());
    }

    void send(QEvent::Type type, QPointF at)
    {
        // buttons holds the state after the event, so a release names the left button as its cause
        // but no longer as held.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, input()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        // Sent straight to the input layer and handled before sendEvent returns. Positions are
        // therefore in that widget's own pixels, and the steps of a gesture cannot be reordered or
        // merged by the event queue.
        QApplication::sendEvent(input(), &event);
    }

    // A press at the first point, moves through the others and a release at the last.
    void drag(const QList<QPointF>& points)
    {
        // points must not be empty. The release repeats the last point, so a gesture of two points
        // is a press, one move and a release at the same place as the move.
        send(QEvent::MouseButtonPress, points.first());
        for (qsizetype i = 1; i < points.size(); ++i)
            send(QEvent::MouseMove, points[i]);
        send(QEvent::MouseButtonRelease, points.last());
    }

    void tap(QPointF at)
    {
        send(QEvent::MouseButtonPress, at);
        send(QEvent::MouseButtonRelease, at);
    }

    QList<RecordedRequest> posts() const { return server.requests("POST", kAnnotations); }
    // Waits for the reader to finish its changes and reload.
    void settle() { QTRY_VERIFY(!screen->isBusy()); }
};

// The modal dialog of type T once it is shown.
template <typename T> T* shownDialog()
{
    // The last visible match wins. Top-level windows are searched first; the second pass over all
    // widgets also finds a dialog shown inside another window. The result is null when nothing
    // matches, so the tests can poll for a dialog to appear and also for it to be gone.
    T* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible())
            found = d;
    if (!found)
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<T*>(w); d && d->isVisible())
                found = d;
    return found;
}

QString expectedData(const QString& type, const AnnotationData& data, const QRectF& box,
                     const QString& text = {})
{
    // Uses the program's own encoder, so a comparison with this checks the values that go in and
    // not the text format itself.
    return data.encode(type, text, box.x(), box.y(), box.width(), box.height());
}

} // namespace

class PackAnnotatingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        testing::usePrivateRuntimeFolder();
        PdfEngine::instance().setTestCommandsEnabled(true);
        sharedOffline.open(QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC));
    }

    void cleanupTestCase()
    {
        sharedOffline.close();
        PlatformRegistry::instance().clear();
    }

    // Runs before each test and each data row. The log has to start empty because
    // sharedRefusalIsSentPrivately counts its lines.
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
        DiagLog::instance().clear();
    }

    void freshToolbar();
    void strokeWidthCycles();
    void strokeWidthOnlyWithDrawTools_data();
    void strokeWidthOnlyWithDrawTools();
    void switchesHideNoteAndAction();
    void coverPageIsLocked();
    void drawingsPostTheirGesture_data();
    void drawingsPostTheirGesture();
    void tooSmallGesturesCreateNothing_data();
    void tooSmallGesturesCreateNothing();
    void undoAndRedoReplayTheSameAnnotation();
    void newDrawingClearsRedo();
    void sharedRefusalIsSentPrivately();
    void offlineDrawingStaysAfterReload();
    void strokeDuringSaveIsCreatedAfterIt();
    void textToolPostsTheDialogsLook();
    void noteToolPostsTheSheetsText();
    void eraserDeletesFirstMatchOnly_data();
    void eraserDeletesFirstMatchOnly();
    void colourDialogSetsTheColour();
    void strokesSplitAtBreaks_data();
    void strokesSplitAtBreaks();
    void highlighterWidthFollowsThePage_data();
    void highlighterWidthFollowsThePage();
    void annotationsWithoutColourFollowTheToolbar();
    void lineWithoutPointsIsTheDiagonal();
    void textDialogDefaultsAndSubmit();
    void stickySheetAuthorAndTime();
    void stickySheetReadOnly();
    void noteComposerReturnsEmptyText();
    void screenshots_data();
    void screenshots();
};

void PackAnnotatingTest::freshToolbar()
{
    Harness h;
    h.open();
    QVERIFY(h.bar()->isVisible());
    QCOMPARE(h.screen->tool(), u"select"_s);
    QVERIFY(h.bar()->toolButton(u"select"_s)->isActive());
    QVERIFY(!h.bar()->toolButton(u"ink"_s)->isActive());
    // This colour and the width of 2.5 are the starting look that drawingsPostTheirGesture expects
    // in its posted data.
    QCOMPARE(h.screen->annotating()->color(), QColor::fromRgba(0xFF1E88E5));
    QCOMPARE(h.screen->annotating()->strokeWidth(), 2.5);
    QVERIFY(!h.button(u"packUndo"_s)->isEnabled());
    QVERIFY(!h.button(u"packRedo"_s)->isEnabled());
    QCOMPARE(h.button(u"packSharing"_s)->toolTip(), u"Private (tap to share)"_s);
    h.button(u"packSharing"_s)->click();
    QVERIFY(h.screen->isShared());
    QCOMPARE(h.button(u"packSharing"_s)->toolTip(), u"Shared (tap for private)"_s);

    // The page chip stays on the page, above the bar: it covers none of the tools.
    auto* chip = h.screen->findChild<QWidget*>(u"packPageChip"_s);
    QVERIFY(chip->isVisible());
    // Brings both rectangles into the coordinates of the chip's parent, since they can be compared
    // only in a common system. The parent has to be an ancestor of the bar for mapTo to work.
    const auto inReader = [&](QWidget* w) {
        return QRect(w->mapTo(chip->parentWidget(), QPoint()), w->size());
    };
    QVERIFY(!inReader(chip).intersects(inReader(h.bar())));
    // A smaller reader has to lay out both widgets again, which may happen later than the resize;
    // hence the polling.
    h.screen->resize(h.screen->width() - 40, h.screen->height() - 60);
    QTRY_VERIFY(!inReader(chip).intersects(inReader(h.bar())));
    QVERIFY(inReader(chip).bottom() < inReader(h.bar()).top());
}

void PackAnnotatingTest::strokeWidthCycles()
{
    Harness h;
    h.open();
    h.pick(u"ink"_s);
    QList<double> seen;
    // Three clicks are one full round from the starting width: 2.5 goes to 4.0, then 1.5, then
    // back to 2.5.
    for (int i = 0; i < 3; ++i) {
        h.button(u"packStrokeWidth"_s)->click();
        seen << h.screen->annotating()->strokeWidth();
    }
    QCOMPARE(seen, (QList<double>{4.0, 1.5, 2.5}));
}

void PackAnnotatingTest::strokeWidthOnlyWithDrawTools_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("shown");
    for (const QString& tool : {u"highlight"_s, u"rectangle"_s, u"ink"_s, u"line"_s})
        QTest::newRow(qPrintable(tool)) << tool << true;
    for (const QString& tool : {u"select"_s, u"text"_s, u"note"_s, u"action"_s, u"eraser"_s})
        QTest::newRow(qPrintable(tool)) << tool << false;
}

void PackAnnotatingTest::strokeWidthOnlyWithDrawTools()
{
    QFETCH(QString, tool);
    QFETCH(bool, shown);
    Harness h;
    h.open();
    // pick() does not fit here: it waits for the input layer to show, and the rows include select.
    h.bar()->toolButton(tool)->click();
    QCOMPARE(h.screen->tool(), tool);
    // For the other tools the button is absent from the bar, not just hidden or disabled.
    QCOMPARE(h.button(u"packStrokeWidth"_s) != nullptr, shown);
}

void PackAnnotatingTest::switchesHideNoteAndAction()
{
    // One switch is off and one is on. The eraser has no entry here and has to stay in the bar.
    Harness h({{u"live.stickyNotes"_s, false}, {u"live.actionAnnotation"_s, true}});
    h.open();
    QTRY_VERIFY(h.bar()->toolButton(u"note"_s) == nullptr);
    QVERIFY(h.bar()->toolButton(u"action"_s));
    QVERIFY(h.bar()->toolButton(u"eraser"_s));
}

void PackAnnotatingTest::coverPageIsLocked()
{
    Harness h;
    h.open();
    h.pick(u"ink"_s);
    // Turning to the cover with a draw tool active has to drop the tool back to select, take the
    // tool buttons out of the bar and hide the input layer, so that no stroke can land on page 1.
    h.screen->jumpTo(1);
    h.clock.advance(PackPageView::kTurnDuration);
    QTRY_COMPARE(h.screen->page(), 1);
    QCOMPARE(h.screen->tool(), u"select"_s);
    QTRY_VERIFY(h.bar()->isLocked());
    QVERIFY(h.bar()->findChild<QWidget*>(u"packToolbarLocked"_s));
    QVERIFY(!h.bar()->toolButton(u"ink"_s));
    QVERIFY(!h.input()->isVisible());
    // The page carries the lock pill: dark pixels across its top centre, where the cover's own band is not.
    const QImage shot = h.screen->pageView()->grab().toImage();
    const QRectF page = h.screen->pageView()->pageRect();
    // One sample 12 pixels below the top edge of the page, at its horizontal centre. White paper
    // there would have a lightness of 255.
    const QColor pill = shot.pixelColor(QPoint(int(page.center().x()), int(page.top() + 8 + 4)));
    QVERIFY2(pill.lightness() < 120, qPrintable(pill.name()));
}

void PackAnnotatingTest::drawingsPostTheirGesture_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QList<QPointF>>("gesture");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("shared");
    // Gestures are in pixels of the input layer. The line runs to the left, and the box goes from
    // its lower right to its upper left corner, so negative directions are covered. The shared row
    // is the highlight.
    QTest::newRow("ink") << u"ink"_s << QList<QPointF>{{100, 200}, {150, 240}, {210, 230}} << u"ink"_s
                         << false;
    QTest::newRow("highlight shared")
        << u"highlight"_s << QList<QPointF>{{80, 300}, {180, 300}, {300, 300}} << u"highlight"_s << true;
    QTest::newRow("line") << u"line"_s << QList<QPointF>{{300, 100}, {120, 260}} << u"line"_s << false;
    QTest::newRow("box") << u"rectangle"_s << QList<QPointF>{{300, 400}, {120, 260}} << u"rectangle"_s
                         << false;
}

void PackAnnotatingTest::drawingsPostTheirGesture()
{
    QFETCH(QString, tool);
    QFETCH(QList<QPointF>, gesture);
    QFETCH(QString, type);
    QFETCH(bool, shared);
    Harness h;
    h.open();
    h.screen->annotating()->setShared(shared);
    h.pick(tool);
    h.drag(gesture);
    QVERIFY(h.server.waitForRequest("POST", kAnnotations));
    const QJsonObject body = objectOf(h.posts().first().body);
    // The posted coordinates are fractions of the page, so the pixels are divided by the size of
    // the input layer that received them.
    const double W = h.input()->width();
    const double H = h.input()->height();

    AnnotationData expected;
    expected.color = QColor::fromRgba(0xFF1E88E5);
    expected.lineWidth = 2.5;
    QRectF box;
    // A box is normalised in pixels first and divided afterwards: (300, 400) to (120, 260) becomes
    // left 120, top 260, width 180 and height 140. It carries no points, as the box already says
    // everything.
    if (type == u"rectangle"_s) {
        const QRectF r = QRectF(gesture.first(), gesture.last()).normalized();
        box = QRectF(r.left() / W, r.top() / H, r.width() / W, r.height() / H);
    } else {
        // The other drawings store their points relative to their own bounding box. The line from
        // (300, 100) to (120, 260) gets the box at (120, 100), 180 by 160 pixels, and the points
        // (1, 0) and (0, 1), which is how its direction survives. For a line just the two ends
        // count.
        QList<QPointF> f;
        for (const QPointF& p : type == u"line"_s ? QList<QPointF>{gesture.first(), gesture.last()} : gesture)
            f << QPointF(p.x() / W, p.y() / H);
        double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
        for (const QPointF& p : f) {
            l = std::min(l, p.x()), t = std::min(t, p.y()), r = std::max(r, p.x()), b = std::max(b, p.y());
        }
        box = QRectF(l, t, r - l, b - t);
        // A side without extent is divided by 1 instead of 0. In the flat highlight the points get
        // y = 0, and x values of 80, 180 and 300 become 0, 100 / 220 = 0.4545 and 1.
        const double dx = box.width() < 1e-6 ? 1 : box.width();
        const double dy = box.height() < 1e-6 ? 1 : box.height();
        for (const QPointF& p : f)
            expected.points << InkPoint{(p.x() - l) / dx, (p.y() - t) / dy};
    }
    QCOMPARE(body.value(u"documentArchiveId"_s).toString(), kDocId);
    QCOMPARE(body.value(u"pageNo"_s).toInt(), 2);
    QCOMPARE(body.value(u"annotationType"_s).toString(), type);
    QCOMPARE(body.value(u"isShared"_s).toBool(), shared);
    QCOMPARE(body.value(u"visibility"_s).toString(), shared ? u"shared"_s : u"private"_s);
    QCOMPARE(body.value(u"x"_s).toDouble(), box.x());
    QCOMPARE(body.value(u"y"_s).toDouble(), box.y());
    QCOMPARE(body.value(u"width"_s).toDouble(), box.width());
    QCOMPARE(body.value(u"height"_s).toDouble(), box.height());
    // The key is missing altogether for a drawing, not present with an empty text.
    QVERIFY(!body.contains(u"noteText"_s));
    // An exact text comparison, unlike the tolerant comparisons of doubles above. The expected
    // values therefore have to be computed in a fitting order of operations, since a difference in
    // the last digit can fail here.
    QCOMPARE(body.value(u"annotationDataJson"_s).toString(), expectedData(type, expected, box));
    if (type == u"highlight"_s) {
        // A perfectly horizontal stroke has no height and keeps its points on y = 0.
        QCOMPARE(box.height(), 0.0);
        for (const InkPoint& p : expected.points)
            QCOMPARE(p.y, 0.0);
    }
    // The new drawing is listed and shown, and can be undone.
    QTRY_COMPARE(h.screen->annotations().size(), 1);
    h.settle();
    QTRY_VERIFY(h.button(u"packUndo"_s) && h.button(u"packUndo"_s)->isEnabled());
}

void PackAnnotatingTest::tooSmallGesturesCreateNothing_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QList<QPointF>>("gesture");
    // Each row is just too small for its tool. The jitter moves by (1, 0.9), which is about 1.35
    // pixels. The box shows that one long side does not help: it is 40 high but 4 wide. The line
    // is 4.9 long.
    QTest::newRow("ink tap") << u"ink"_s << QList<QPointF>{{200, 200}, {200, 200}};
    QTest::newRow("ink jitter under sqrt 2") << u"ink"_s << QList<QPointF>{{200, 200}, {201, 200.9}};
    QTest::newRow("box 4 by 40") << u"rectangle"_s << QList<QPointF>{{200, 200}, {204, 240}};
    QTest::newRow("line 4.9") << u"line"_s << QList<QPointF>{{200, 200}, {204.9, 200}};
}

void PackAnnotatingTest::tooSmallGesturesCreateNothing()
{
    QFETCH(QString, tool);
    QFETCH(QList<QPointF>, gesture);
    Harness h;
    h.open();
    h.pick(tool);
    h.drag(gesture);
    // A large box after it is the first thing posted.
    h.pick(u"rectangle"_s);
    h.drag({{100, 100}, {300, 300}});
    QVERIFY(h.server.waitForRequest("POST", kAnnotations));
    // Leaves time for a second request that must not come, since the wait above ends with the
    // first one.
    QTest::qWait(50);
    QCOMPARE(h.posts().size(), 1);
    QCOMPARE(objectOf(h.posts().first().body).value(u"annotationType"_s).toString(), u"rectangle"_s);
}

void PackAnnotatingTest::undoAndRedoReplayTheSameAnnotation()
{
    Harness h;
    h.open();
    h.pick(u"ink"_s);
    h.button(u"packStrokeWidth"_s)->click(); // 4.0
    h.drag({{100, 100}, {140, 160}, {200, 150}});
    // This returns when the request has arrived, which can be before the reader has dealt with the
    // answer. settle() waits for that, so the annotations and the buttons are read after it.
    QVERIFY(h.server.waitForRequest("POST", kAnnotations));
    h.settle();
    QTRY_COMPARE(h.screen->annotations().size(), 1);
    const QByteArray first = h.posts().first().body;
    // The toolbar changes before the redo; the redo still sends the drawing as it was made.
    h.screen->annotating()->setColor(QColor::fromRgba(0xFFD81B60));
    h.button(u"packUndo"_s)->click();
    QVERIFY(h.server.waitForRequest("DELETE", kAnnotation));
    QCOMPARE(h.server.requests("DELETE", kAnnotation).first().path.section(u'/', -1), u"srv-1"_s);
    h.settle();
    QTRY_COMPARE(h.screen->annotations().size(), 0);
    QTRY_VERIFY(h.button(u"packRedo"_s)->isEnabled());
    QVERIFY(!h.button(u"packUndo"_s)->isEnabled());
    h.button(u"packRedo"_s)->click();
    // The count is the total since the harness was built, not since the previous wait; the first
    // drawing is number 1.
    QVERIFY(h.server.waitForRequest("POST", kAnnotations, 2));
    // The same bytes as the first time, so the redo keeps the old colour and the width of 4.0 and
    // takes nothing from the toolbar as it is now.
    QCOMPARE(h.posts().at(1).body, first);
    h.settle();
    QTRY_VERIFY(h.button(u"packUndo"_s)->isEnabled());
    QVERIFY(!h.button(u"packRedo"_s)->isEnabled());
    // The next undo deletes the redone annotation by its new id.
    h.button(u"packUndo"_s)->click();
    QVERIFY(h.server.waitForRequest("DELETE", kAnnotation, 2));
    QCOMPARE(h.server.requests("DELETE", kAnnotation).at(1).path.section(u'/', -1), u"srv-2"_s);
    h.settle();
}

void PackAnnotatingTest::newDrawingClearsRedo()
{
    Harness h;
    h.open();
    h.pick(u"rectangle"_s);
    h.drag({{100, 100}, {200, 200}});
    QVERIFY(h.server.waitForRequest("POST", kAnnotations, 1));
    h.settle();
    // The tool stays chosen after a drawing, so no second pick is needed.
    h.drag({{250, 250}, {350, 350}});
    QVERIFY(h.server.waitForRequest("POST", kAnnotations, 2));
    h.settle();
    // Undoing both boxes leaves two entries to redo, and the one new drawing after the loop has to
    // drop both. The wait uses i because deletions are counted from the start of the test.
    for (int i = 1; i <= 2; ++i) {
        QTRY_VERIFY(h.button(u"packUndo"_s)->isEnabled());
        h.button(u"packUndo"_s)->click();
        QVERIFY(h.server.waitForRequest("DELETE", kAnnotation, i));
        h.settle();
    }
    QTRY_VERIFY(h.button(u"packRedo"_s)->isEnabled());
    QVERIFY(!h.button(u"packUndo"_s)->isEnabled());
    h.drag({{120, 500}, {220, 600}});
    QVERIFY(h.server.waitForRequest("POST", kAnnotations, 3));
    h.settle();
    QTRY_VERIFY(h.button(u"packUndo"_s)->isEnabled());
    QVERIFY(!h.button(u"packRedo"_s)->isEnabled());
}

void PackAnnotatingTest::sharedRefusalIsSentPrivately()
{
    Harness h;
    h.open();
    // Replaces the creating route after the reader has loaded; the other annotation routes stay
    // with the fake. A shared drawing is refused with 403, and a private one is stored under an id
    // so that a later load finds it. Capturing h by reference works because the server that holds
    // this handler is a member of h.
    h.server.route("POST", kAnnotations, [&h](const RecordedRequest& r) {
        QJsonObject o = objectOf(r.body);
        if (o.value(u"isShared"_s).toBool())
            return TestResponse::json(QJsonObject{{u"message"_s, u"Sharing is off"_s}}, 403);
        o.insert(u"annotationId"_s, u"private-1"_s);
        h.stored.append(o);
        return TestResponse::json(o);
    });
    h.screen->annotating()->setShared(true);
    h.pick(u"rectangle"_s);
    h.drag({{100, 100}, {200, 220}});
    // One gesture makes two requests: the refused shared one and the private one that follows it
    // without any action by the user.
    QVERIFY(h.server.waitForRequest("POST", kAnnotations, 2));
    const QJsonObject second = objectOf(h.posts().at(1).body);
    QCOMPARE(second.value(u"isShared"_s).toBool(), false);
    QCOMPARE(second.value(u"visibility"_s).toString(), u"private"_s);
    h.settle();
    QTRY_COMPARE(h.screen->annotations().size(), 1);
    int lines = 0;
    for (const QString& line : DiagLog::instance().lines())
        lines += line.contains(u"shared-denied→private"_s) ? 1 : 0;
    QCOMPARE(lines, 1);
    // The private creation is what undo removes.
    QTRY_VERIFY(h.button(u"packUndo"_s)->isEnabled());
}

void PackAnnotatingTest::offlineDrawingStaysAfterReload()
{
    Harness h;
    h.open();
    // The star covers all methods, so both the save and a reload lose their connection.
    h.server.setFault("*", kAnnotations, RouteFault::dropConnection());
    h.pick(u"line"_s);
    h.drag({{100, 100}, {300, 180}});
    h.settle();
    QTRY_COMPARE(h.screen->annotations().size(), 1);
    // A copy, so that the id can still be compared after the reload has worked on the list.
    const PackAnnotation shown = h.screen->annotations().first();
    // The drawing is marked as waiting to be sent. It has an id although the server never
    // answered, and that same id has to survive the reload.
    QVERIFY(shown.pendingSync);
    QCOMPARE(shown.annotationType, u"line"_s);
    QVERIFY(!shown.id.isEmpty());
    // Reloading from the unreachable server still shows it from the queue.
    spawn([](QPointer<ReviewPackScreen> s) -> QCoro::Task<> {
        co_await s->annotationStore()->reload();
    }(h.screen));
    // The count is already 1 before the reload, so the test first gives the reload time to run and
    // fail. Otherwise the check below could pass without it.
    QTest::qWait(100);
    QTRY_COMPARE(h.screen->annotations().size(), 1);
    QCOMPARE(h.screen->annotations().first().id, shown.id);
    QTRY_VERIFY(h.button(u"packUndo"_s)->isEnabled());
}

void PackAnnotatingTest::strokeDuringSaveIsCreatedAfterIt()
{
    Harness h;
    h.open();
    // The delay keeps the first save under way long enough for the second stroke to be drawn
    // during it.
    h.server.setFault("POST", kAnnotations, RouteFault::delayed(400ms));
    h.pick(u"ink"_s);
    h.drag({{100, 100}, {160, 140}});
    // While a save runs undo is blocked but drawing is not: the second stroke has to be kept and
    // created once the first is done.
    QTRY_VERIFY(h.screen->isBusy());
    QVERIFY(!h.button(u"packUndo"_s)->isEnabled());
    h.drag({{300, 300}, {360, 380}});
    QVERIFY(h.server.waitForRequest("POST", kAnnotations, 2, 10s));
    h.settle();
    QTRY_COMPARE(h.screen->annotations().size(), 2);
    const QJsonObject first = objectOf(h.posts().at(0).body);
    const QJsonObject second = objectOf(h.posts().at(1).body);
    // The strokes start at x = 100 and x = 300, so a smaller x in the first request shows that
    // they were created in the order they were drawn.
    QVERIFY(first.value(u"x"_s).toDouble() < second.value(u"x"_s).toDouble());
    // Both are in the history: two undos go back to an empty page.
    for (int i = 1; i <= 2; ++i) {
        QTRY_VERIFY(h.button(u"packUndo"_s)->isEnabled());
        h.button(u"packUndo"_s)->click();
        QVERIFY(h.server.waitForRequest("DELETE", kAnnotation, i, 10s));
        h.settle();
    }
    QTRY_COMPARE(h.screen->annotations().size(), 0);
}

void PackAnnotatingTest::textToolPostsTheDialogsLook()
{
    Harness h;
    h.open();
    h.pick(u"text"_s);
    const double W = h.input()->width();
    const double H = h.input()->height();
    h.tap({W - 1, H * 0.5});
    TextAnnotationDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shownDialog<TextAnnotationDialog>()));
    // The spaces at both ends are removed before posting, as the comparison of noteText shows.
    dialog->findChild<QPlainTextEdit*>(u"textAnnotationText"_s)->setPlainText(u"  Check the totals  "_s);
    dialog->findChild<QAbstractButton*>(u"textAnnotationBold"_s)->click();
    dialog->findChild<QComboBox*>(u"textAnnotationFont"_s)->setCurrentText(u"Tahoma"_s);
    dialog->findChild<QComboBox*>(u"textAnnotationSize"_s)->setCurrentText(u"20"_s);
    auto* red = dialog->findChild<ColourDot*>(u"textAnnotationColour_d81b60"_s);
    QTest::mouseClick(red, Qt::LeftButton);
    dialog->findChild<QPushButton*>(u"textAnnotationAdd"_s)->click();
    QVERIFY(h.server.waitForRequest("POST", kAnnotations));
    const QJsonObject body = objectOf(h.posts().first().body);
    // A new text box is 0.42 wide and 0.08 high. The tap is one pixel from the right edge, so x is
    // pulled back to 1 - 0.42 = 0.58, which keeps the whole box on the page, while y stays where
    // the tap was.
    const QRectF box(0.58, (H * 0.5) / H, 0.42, 0.08);
    // The look comes from the dialog. The toolbar still has its starting blue, so a posted blue
    // would mean that the dialog's choice was ignored.
    AnnotationData expected;
    expected.color = QColor::fromRgba(0xFFD81B60);
    expected.fontFamily = u"Tahoma"_s;
    expected.fontSize = 20;
    expected.bold = true;
    QCOMPARE(body.value(u"annotationType"_s).toString(), u"text"_s);
    QCOMPARE(body.value(u"x"_s).toDouble(), 0.58);
    QCOMPARE(body.value(u"noteText"_s).toString(), u"Check the totals"_s);
    QCOMPARE(body.value(u"annotationDataJson"_s).toString(),
             expectedData(u"text"_s, expected, box, u"Check the totals"_s));
    h.settle();
    QTRY_VERIFY(h.button(u"packUndo"_s)->isEnabled());
}

void PackAnnotatingTest::noteToolPostsTheSheetsText()
{
    Harness h;
    h.open();
    h.pick(u"note"_s);
    const double W = h.input()->width();
    const double H = h.input()->height();
    // A blank note creates nothing.
    h.tap({W * 0.5, H * 0.5});
    StickyNoteSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = shownDialog<StickyNoteSheet>()));
    sheet->findChild<QPlainTextEdit*>(u"stickyNoteEditor"_s)->setPlainText(u"   "_s);
    sheet->findChild<QPushButton*>(u"stickyNoteSave"_s)->click();
    // The first sheet has to be gone before the next tap, because shownDialog could otherwise
    // return it again.
    QTRY_VERIFY(!shownDialog<StickyNoteSheet>());
    // At the far right the note keeps x = 1.0, and the sheet's sharing wins over the toolbar's.
    h.tap({W, H * 0.25});
    QTRY_VERIFY((sheet = shownDialog<StickyNoteSheet>()));
    QCOMPARE(sheet->findChild<QPushButton*>(u"stickyNoteSave"_s)->text(), u"Add note"_s);
    QVERIFY(!sheet->findChild<QPushButton*>(u"stickyNoteDelete"_s));
    sheet->findChild<QPlainTextEdit*>(u"stickyNoteEditor"_s)->setPlainText(u" Ask about Q3 \n"_s);
    sheet->findChild<QPushButton*>(u"stickyNoteSharing"_s)->click();
    QVERIFY(sheet->isShared());
    sheet->findChild<QPushButton*>(u"stickyNoteSave"_s)->click();
    QVERIFY(h.server.waitForRequest("POST", kAnnotations));
    // One request in total, so the blank note before it sent nothing.
    QCOMPARE(h.posts().size(), 1);
    const QJsonObject body = objectOf(h.posts().first().body);
    QCOMPARE(body.value(u"annotationType"_s).toString(), u"note"_s);
    // Unlike a text box, a note is not pulled back onto the page by its width of 0.03.
    QCOMPARE(body.value(u"x"_s).toDouble(), 1.0);
    QCOMPARE(body.value(u"width"_s).toDouble(), 0.03);
    QCOMPARE(body.value(u"height"_s).toDouble(), 0.05);
    QCOMPARE(body.value(u"noteText"_s).toString(), u"Ask about Q3"_s);
    QCOMPARE(body.value(u"isShared"_s).toBool(), true);
    // A note gets a yellow of its own, whatever colour the toolbar has.
    AnnotationData expected;
    expected.color = QColor::fromRgba(0xFFF4E27D);
    QCOMPARE(body.value(u"annotationDataJson"_s).toString(),
             expectedData(u"note"_s, expected, QRectF(1.0, 0.25, 0.03, 0.05), u"Ask about Q3"_s));
    h.settle();
}

void PackAnnotatingTest::eraserDeletesFirstMatchOnly_data()
{
    QTest::addColumn<QJsonArray>("list");
    QTest::addColumn<QPointF>("tap"); // page fractions
    QTest::addColumn<QString>("deleted");
    const QJsonObject note{{u"annotationId"_s, u"note"_s},
                           {u"pageNo"_s, 2},
                           {u"annotationType"_s, u"note"_s},
                           {u"x"_s, 0.5},
                           {u"y"_s, 0.5},
                           {u"width"_s, 0.03},
                           {u"height"_s, 0.05}};
    const QJsonObject flat{{u"annotationId"_s, u"line"_s},
                           {u"pageNo"_s, 2},
                           {u"annotationType"_s, u"line"_s},
                           {u"x"_s, 0.2},
                           {u"y"_s, 0.3},
                           {u"width"_s, 0.4},
                           {u"height"_s, 0.0}};
    const QJsonObject boxA{{u"annotationId"_s, u"a"_s},
                           {u"pageNo"_s, 2},
                           {u"annotationType"_s, u"rectangle"_s},
                           {u"x"_s, 0.1},
                           {u"y"_s, 0.6},
                           {u"width"_s, 0.3},
                           {u"height"_s, 0.2}};
    QJsonObject boxB = boxA;
    boxB.insert(u"annotationId"_s, u"b"_s);
    QJsonObject otherPage = boxA;
    otherPage.insert(u"annotationId"_s, u"p3"_s);
    otherPage.insert(u"pageNo"_s, 3);
    // The note ends at x = 0.5 + 0.03 = 0.53, so a tap at 0.55 misses it and nothing is deleted.
    QTest::newRow("0.02 beside a note") << QJsonArray{note} << QPointF(0.55, 0.52) << QString();
    // The line lies at y = 0.3 and has no height. A tap 0.02 below still hits it, so a flat
    // annotation gets a reach that the note in the row above does not have.
    QTest::newRow("beside a flat line") << QJsonArray{flat} << QPointF(0.4, 0.32) << u"line"_s;
    // p3 comes first in the list and covers the same area, but it is on page 3 and does not count
    // on page 2. That makes a the first match; b lies under the same tap and has to stay.
    QTest::newRow("overlap: first only") << QJsonArray{otherPage, boxA, boxB} << QPointF(0.2, 0.7) << u"a"_s;
    // The tap is on the lower right corner of the box: 0.1 + 0.3 = 0.4 and 0.6 + 0.2 = 0.8.
    QTest::newRow("edge included") << QJsonArray{boxB} << QPointF(0.4, 0.8) << u"b"_s;
}

void PackAnnotatingTest::eraserDeletesFirstMatchOnly()
{
    QFETCH(QJsonArray, list);
    QFETCH(QPointF, tap);
    QFETCH(QString, deleted);
    Harness h;
    for (const QJsonValue& v : list)
        h.stored.append(v.toObject());
    h.open();
    // The reader's list covers all pages, so the annotation on page 3 is counted here too.
    QTRY_COMPARE(h.screen->annotations().size(), list.size());
    h.pick(u"eraser"_s);
    const double W = h.input()->width();
    const double H = h.input()->height();
    // Calls the eraser directly. It takes the position in pixels together with the page size, so
    // the fractions of the row are scaled up first.
    spawn(h.screen->annotating()->eraseAt(2, QPointF(tap.x() * W, tap.y() * H), W, H));
    // A rectangle far from everything is posted after: the eraser's request, if any, comes before it.
    h.settle();
    h.pick(u"rectangle"_s);
    h.drag({{W * 0.7, H * 0.05}, {W * 0.9, H * 0.15}});
    QVERIFY(h.server.waitForRequest("POST", kAnnotations));
    const QList<RecordedRequest> deletes = h.server.requests("DELETE", kAnnotation);
    if (deleted.isEmpty()) {
        QVERIFY(deletes.isEmpty());
    } else {
        QCOMPARE(deletes.size(), 1);
        QCOMPARE(deletes.first().path.section(u'/', -1), deleted);
    }
    h.settle();
}

void PackAnnotatingTest::colourDialogSetsTheColour()
{
    Harness h;
    h.open();
    h.button(u"packColourSwatch"_s)->click();
    AnnotationColourDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shownDialog<AnnotationColourDialog>()));
    auto* current = dialog->findChild<ColourDot*>(u"annotationColour_1e88e5"_s);
    QVERIFY(current->isSelected());
    QVERIFY(!dialog->findChild<ColourDot*>(u"annotationColour_00b894"_s)->isSelected());
    QTest::mouseClick(dialog->findChild<ColourDot*>(u"annotationColour_00b894"_s), Qt::LeftButton);
    QTRY_COMPARE(h.screen->annotating()->color(), QColor::fromRgba(0xFF00B894));
    // Closing it otherwise keeps the colour.
    h.button(u"packColourSwatch"_s)->click();
    QTRY_VERIFY((dialog = shownDialog<AnnotationColourDialog>()));
    dialog->reject();
    // Gives the code that waits for the dialog time to act on the rejection before the colour is
    // read.
    QTest::qWait(20);
    QCOMPARE(h.screen->annotating()->color(), QColor::fromRgba(0xFF00B894));
}

void PackAnnotatingTest::strokesSplitAtBreaks_data()
{
    QTest::addColumn<QList<int>>("breaks");
    QTest::addColumn<QList<int>>("sizes");
    // Of the ten points the strokes get 0 to 2, 3 to 6 and 7 to 9.
    QTest::newRow("3 and 7") << QList<int>{3, 7} << QList<int>{3, 4, 3};
    // A break that does not lie beyond the one before it is skipped: after the split at 7, the 3
    // would go backwards.
    QTest::newRow("7 then 3") << QList<int>{7, 3} << QList<int>{7, 3};
    // A break past the last point splits nothing and leaves no empty stroke behind.
    QTest::newRow("12 beyond") << QList<int>{12} << QList<int>{10};
}

void PackAnnotatingTest::strokesSplitAtBreaks()
{
    QFETCH(QList<int>, breaks);
    QFETCH(QList<int>, sizes);
    PackAnnotation a;
    a.annotationType = u"ink"_s;
    for (int i = 0; i < 10; ++i)
        a.data.points << InkPoint{i / 10.0, 0.5};
    a.data.strokeBreaks = breaks;
    // On the 400 by 1000 page this box starts at (40, 200) and is 200 by 400 pixels, so point 0 at
    // (0, 0.5) lands on (40, 400).
    a.x = 0.1;
    a.y = 0.2;
    a.width = 0.5;
    a.height = 0.4;
    const StrokeList strokes = annopaint::strokePixels(a, annopaint::annoBoxNorm(a), QSizeF(400, 1000));
    QList<int> got;
    for (const QList<QPointF>& s : strokes)
        got << int(s.size());
    QCOMPARE(got, sizes);
    // Box-relative points land inside the box: point 0 at its left edge, half way down.
    QCOMPARE(strokes.first().first(), QPointF(0.1 * 400, (0.2 + 0.5 * 0.4) * 1000));
    // Without the flag the points are fractions of the page and the box plays no part: the same
    // (0, 0.5) now gives (0, 500).
    a.data.pointsInBox = false;
    const StrokeList onPage = annopaint::strokePixels(a, annopaint::annoBoxNorm(a), QSizeF(400, 1000));
    QCOMPARE(onPage.first().first(), QPointF(0, 500));
}

void PackAnnotatingTest::highlighterWidthFollowsThePage_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("width");
    // The rows agree with 2 percent of the page height held between 12 and 30: 400 would give 8
    // and is raised to 12, 1000 gives 20, and 2000 would give 40 and is cut to 30.
    QTest::newRow("400 high") << 400.0 << 12.0;
    QTest::newRow("1000 high") << 1000.0 << 20.0;
    QTest::newRow("2000 high") << 2000.0 << 30.0;
}

void PackAnnotatingTest::highlighterWidthFollowsThePage()
{
    QFETCH(double, height);
    QFETCH(double, width);
    QCOMPARE(annopaint::highlighterWidth(height), width);
    // Drawn: a horizontal highlight is as thick as that, whatever its stored line width.
    PackAnnotation a;
    a.annotationType = u"highlight"_s;
    a.x = 0.1, a.y = 0.5, a.width = 0.8, a.height = 0;
    a.data.points = {{0, 0}, {1, 0}};
    a.data.lineWidth = 2;
    a.data.color = Qt::black;
    QImage image(400, int(height), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    annopaint::paintAnnotation(painter, a, QSizeF(400, height), Qt::red);
    painter.end();
    // Counts the tinted pixels in one column at x = 200, well inside the stroke, which runs from
    // 40 to 360. The limit of 230 also counts a pale, see-through black, and the two pixels of
    // slack allow for soft edges.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        dark += image.pixelColor(200, y).lightness() < 230 ? 1 : 0;
    QVERIFY2(std::abs(dark - width) <= 2, qPrintable(QString::number(dark)));
}

void PackAnnotatingTest::annotationsWithoutColourFollowTheToolbar()
{
    PackAnnotation a;
    a.annotationType = u"rectangle"_s;
    a.x = 0.1, a.y = 0.1, a.width = 0.5, a.height = 0.5;
    a.data.lineWidth = 4;
    // The annotation has no colour of its own, so the last argument of paintAnnotation decides.
    // The box covers 20 to 120 in both directions, and its 4 pixel border is centred on the edge:
    // (20, 60) lies on the border and (60, 60) well inside.
    for (const QColor& colour : {QColor(Qt::red), QColor(Qt::blue)}) {
        QImage image(200, 200, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        annopaint::paintAnnotation(painter, a, QSizeF(200, 200), colour);
        painter.end();
        QCOMPARE(image.pixelColor(20, 60), colour);
        QCOMPARE(image.pixelColor(60, 60), QColor(Qt::white)); // no fill
    }
}

void PackAnnotatingTest::lineWithoutPointsIsTheDiagonal()
{
    PackAnnotation a;
    a.annotationType = u"line"_s;
    a.x = 0, a.y = 0, a.width = 1, a.height = 1;
    a.data.lineWidth = 4;
    a.data.color = Qt::black;
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    annopaint::paintAnnotation(painter, a, QSizeF(100, 100), Qt::red);
    painter.end();
    // The line has to run from the top left to the bottom right corner of its box. (50, 50) is on
    // that diagonal; (80, 20) is on the opposite one and has to stay white.
    QVERIFY(image.pixelColor(50, 50).lightness() < 60);
    QVERIFY(image.pixelColor(80, 20).lightness() > 240);
}

void PackAnnotatingTest::textDialogDefaultsAndSubmit()
{
    // The dialog does not take over this font and this size: it starts with Segoe UI and 14
    // instead. With no text typed yet the preview shows a sample.
    TextAnnotationResult initial;
    initial.fontFamily = u"Comic Sans"_s;
    initial.fontSize = 13;
    TextAnnotationDialog dialog(u"Text box"_s, initial, nullptr);
    QCOMPARE(dialog.current().fontFamily, u"Segoe UI"_s);
    QCOMPARE(dialog.current().fontSize, 14.0);
    QCOMPARE(dialog.previewText(), u"Sample text"_s);
    QCOMPARE(dialog.findChild<QPushButton*>(u"textAnnotationAdd"_s)->text(), u"Add"_s);
    auto* field = dialog.findChild<QPlainTextEdit*>(u"textAnnotationText"_s);
    field->setPlainText(u"   "_s);
    // Text made of spaces gives no answer. Further down the preview shows the text as typed, while
    // the answer has the spaces at both ends removed.
    dialog._submit();
    QVERIFY(!dialog.answer());
    field->setPlainText(u"  word  "_s);
    QCOMPARE(dialog.previewText(), u"  word  "_s);
    dialog.findChild<QAbstractButton*>(u"textAnnotationRtl"_s)->click();
    QCOMPARE(field->layoutDirection(), Qt::RightToLeft);
    dialog._submit();
    QVERIFY(dialog.answer());
    QCOMPARE(dialog.answer()->text, u"word"_s);
    QCOMPARE(dialog.answer()->fontFamily, u"Segoe UI"_s);
    QCOMPARE(dialog.answer()->fontSize, 14.0);
    QVERIFY(dialog.answer()->rtl);
    // Black is the sixth colour here.
    QVERIFY(dialog.findChild<ColourDot*>(u"textAnnotationColour_000000"_s));
}

void PackAnnotatingTest::stickySheetAuthorAndTime()
{
    // A note without a time is one being written now. The other case shows the 12-hour form, with
    // 15:07 written as 3:07 PM.
    QCOMPARE(StickyNoteSheet::_when(std::nullopt), u"now"_s);
    const QDateTime made(QDate(2026, 3, 5), QTime(15, 7));
    QCOMPARE(StickyNoteSheet::_when(made), u"5 Mar 2026, 3:07 PM"_s);
    Harness h;
    h.open();
    // A new note: the toolbar's sharing and "You" without a signed-in name.
    h.screen->annotating()->setShared(true);
    QPointer<ReviewPackScreen> screen = h.screen;
    // The flag is shared, so it stays valid for whichever ends last, the coroutine or this
    // function.
    auto done = std::make_shared<bool>(false);
    spawn([](QPointer<ReviewPackScreen> s, std::shared_ptr<bool> flag) -> QCoro::Task<> {
        const std::optional<PackAnnotation> none;
        co_await s->annotating()->openStickyNoteEditor(none);
        *flag = true;
    }(screen, done));
    StickyNoteSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = shownDialog<StickyNoteSheet>()));
    QCOMPARE(sheet->findChild<KitText*>(u"stickyNoteAuthor"_s)->text(), u"You, now"_s);
    QVERIFY(sheet->isShared());
    QCOMPARE(sheet->findChild<KitText*>(u"stickyNoteSharingLabel"_s)->text(), u"Shared"_s);
    sheet->findChild<QPushButton*>(u"stickyNoteClose"_s)->click();
    // Closing the sheet lets the editor coroutine finish. The test waits for that, because the
    // harness deletes the screen it works on right afterwards.
    QTRY_VERIFY(*done);
}

void PackAnnotatingTest::stickySheetReadOnly()
{
    StickyNoteParams params;
    params.author = u"Omar Khalil"_s;
    params.time = QDateTime(QDate(2026, 3, 5), QTime(9, 30));
    params.isExisting = true;
    params.readOnly = true;
    StickyNoteSheet sheet(params, nullptr);
    QCOMPARE(sheet.findChild<KitText*>(u"stickyNoteText"_s)->text(), u"(empty note)"_s);
    QVERIFY(!sheet.findChild<QWidget*>(u"stickyNoteSharingArrow"_s));
    QVERIFY(!sheet.findChild<QPushButton*>(u"stickyNoteDelete"_s));
    QVERIFY(!sheet.findChild<QPushButton*>(u"stickyNoteSave"_s));
    QVERIFY(!sheet.findChild<QPlainTextEdit*>(u"stickyNoteEditor"_s));
    // The sharing button exists on a read-only sheet too, but a click must not change anything.
    sheet.findChild<QPushButton*>(u"stickyNoteSharing"_s)->click();
    QVERIFY(!sheet.isShared());
    // Closing gives no answer, which tells it apart from saving or deleting.
    sheet.findChild<QPushButton*>(u"stickyNoteClose"_s)->click();
    QVERIFY(!sheet.answer());

    // An own existing note offers Delete, which answers the current text and sharing.
    params.readOnly = false;
    params.text = u"Keep"_s;
    StickyNoteSheet own(params, nullptr);
    // isExisting is still set from above, and it makes the button say Save;
    // noteToolPostsTheSheetsText sees Add note for a new one.
    QCOMPARE(own.findChild<QPushButton*>(u"stickyNoteSave"_s)->text(), u"Save"_s);
    own.findChild<QPushButton*>(u"stickyNoteSharing"_s)->click();
    own.findChild<QPushButton*>(u"stickyNoteDelete"_s)->click();
    QVERIFY(own.answer());
    QVERIFY(own.answer()->remove);
    QVERIFY(own.answer()->shared);
    QCOMPARE(own.answer()->text, u"Keep"_s);
}

void PackAnnotatingTest::noteComposerReturnsEmptyText()
{
    // Saving an emptied text is an answer that holds an empty string, which is different from
    // having no answer. That is why the test checks for an answer before it looks inside.
    NoteComposerDialog dialog(u"Old text"_s, nullptr);
    dialog.editor()->clear();
    dialog.findChild<QPushButton*>(u"noteComposerSave"_s)->click();
    QVERIFY(dialog.answer());
    QCOMPARE(*dialog.answer(), QString());
}

void PackAnnotatingTest::screenshots_data()
{
    testing::addAppearanceRows();
}

void PackAnnotatingTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    // Both are set before the harness and the dialogs, so the widgets are built in this language
    // and theme.
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const QString variant = testing::appearanceName(dark, arabic);
    Harness h;
    // Eleven annotations on page 2 that show the shapes side by side, with some sparse ones among
    // them: the highlight has no height, the line has no points and falls back to its diagonal,
    // the pointer has no size, and the note and the action have no drawing data. Text appears
    // twice, once from left to right and once from right to left.
    const QList<QJsonObject> every = {
        {{u"annotationId"_s, u"1"_s},
         {u"pageNo"_s, 2},
         {u"annotationType"_s, u"highlight"_s},
         {u"x"_s, 0.1},
         {u"y"_s, 0.2},
         {u"width"_s, 0.5},
         {u"height"_s, 0.0},
         {u"annotationDataJson"_s, uR"({"color":"#f9a825","points":[{"x":0,"y":0},{"x":1,"y":0}]})"_s}},
        {{u"annotationId"_s, u"2"_s},
         {u"pageNo"_s, 2},
         {u"annotationType"_s, u"rectangle"_s},
         {u"x"_s, 0.08},
         {u"y"_s, 0.3},
         {u"width"_s, 0.4},
         {u"height"_s, 0.12},
         {u"annotationDataJson"_s, uR"({"color":"#d81b60","lineWidth":2.5})"_s}},
        {{u"annotationId"_s, u"3"_s},
         {u"pageNo"_s, 2},
         {u"annotationType"_s, u"ink"_s},
         {u"x"_s, 0.55},
         {u"y"_s, 0.3},
         {u"width"_s, 0.3},
         {u"height"_s, 0.1},
         {u"annotationDataJson"_s,
          uR"({"color":"#1e88e5","lineWidth":4,"points":[{"x":0,"y":1},{"x":0.3,"y":0},{"x":0.6,"y":1},{"x":1,"y":0.2}]})"_s}},
        {{u"annotationId"_s, u"4"_s},
         {u"pageNo"_s, 2},
         {u"annotationType"_s, u"line"_s},
         {u"x"_s, 0.1},
         {u"y"_s, 0.5},
         {u"width"_s, 0.3},
         {u"height"_s, 0.05},
         {u"annotationDataJson"_s, uR"({"color":"#00b894","lineWidth":2.5})"_s}},
        {{u"annotationId"_s, u"5"_s},
         {u"pageNo"_s, 2},
         {u"annotationType"_s, u"underline"_s},
         {u"x"_s, 0.5},
         {u"y"_s, 0.5},
         {u"width"_s, 0.35},
         {u"height"_s, 0.03},
         {u"annotationDataJson"_s, uR"({"color":"#6d4c41"})"_s}},
        {{u"annotationId"_s, u"6"_s},
         {u"pageNo"_s, 2},
         {u"annotationType"_s, u"text"_s},
         {u"x"_s, 0.1},
         {u"y"_s, 0.6},
         {u"width"_s, 0.42},
         {u"height"_s, 0.08},
         {u"noteText"_s, u"Check the totals"_s},
         {u"annotationDataJson"_s,
          uR"({"color":"#d81b60","fontFamily":"Segoe UI","fontSize":16,"bold":true})"_s}},
        {{u"annotationId"_s, u"7"_s},
         {u"pageNo"_s, 2},
         {u"annotationType"_s, u"text"_s},
         {u"x"_s, 0.55},
         {u"y"_s, 0.6},
         {u"width"_s, 0.4},
         {u"height"_s, 0.08},
         {u"noteText"_s, u"راجعوا الأرقام"_s},
         {u"annotationDataJson"_s,
          uR"({"color":"#1e88e5","fontFamily":"Tajawal","fontSize":16,"direction":"rtl"})"_s}},
        {{u"annotationId"_s, u"8"_s},
         {u"pageNo"_s, 2},
         {u"annotationType"_s, u"note"_s},
         {u"x"_s, 0.2},
         {u"y"_s, 0.75},
         {u"width"_s, 0.03},
         {u"height"_s, 0.05},
         {u"noteText"_s, u"Ask"_s}},
        {{u"annotationId"_s, u"9"_s},
         {u"pageNo"_s, 2},
         {u"annotationType"_s, u"action"_s},
         {u"x"_s, 0.4},
         {u"y"_s, 0.75},
         {u"width"_s, 0.03},
         {u"height"_s, 0.05}},
        {{u"annotationId"_s, u"10"_s},
         {u"pageNo"_s, 2},
         {u"annotationType"_s, u"pointer"_s},
         {u"x"_s, 0.6},
         {u"y"_s, 0.75},
         {u"annotationDataJson"_s, uR"({"color":"#d81b60"})"_s}},
        {{u"annotationId"_s, u"11"_s},
         {u"pageNo"_s, 2},
         {u"annotationType"_s, u"box"_s},
         {u"x"_s, 0.7},
         {u"y"_s, 0.85},
         {u"width"_s, 0.2},
         {u"height"_s, 0.08},
         {u"annotationDataJson"_s, uR"({"color":"#00b894","lineWidth":3})"_s}},
    };
    h.stored = every;
    // Skips the jump to page 2. The annotations are listed whatever page is showing, so their
    // number can be checked before the cover is photographed.
    h.open(false);
    QTRY_COMPARE(h.screen->annotations().size(), every.size());
    h.screen->jumpTo(1);
    h.clock.advance(PackPageView::kTurnDuration);
    QTRY_COMPARE(h.screen->page(), 1);
    // The picture is meant to show the locked bar, which may follow the change of page a little
    // later.
    QTRY_VERIFY(h.bar()->isLocked());
    QVERIFY(h.screen->grab().save(testing::screenshotPath(u"pack_annotating_cover_"_s + variant)));
    h.screen->jumpTo(2);
    h.clock.advance(PackPageView::kTurnDuration);
    QTRY_COMPARE(h.screen->page(), 2);
    // The page number changes before the image is sure to be there; without this wait the picture
    // could show an empty page.
    QTRY_VERIFY(!h.screen->pageView()->image().isNull());
    h.pick(u"ink"_s);
    QTest::qWait(50);
    QVERIFY(h.screen->grab().save(testing::screenshotPath(u"pack_annotating_page_"_s + variant)));

    TextAnnotationResult initial;
    // The dialogs are made without a parent and opened with show(), which returns at once, so the
    // test can go on and grab them.
    TextAnnotationDialog text(u"Text box"_s, initial, nullptr);
    text.findChild<QPlainTextEdit*>(u"textAnnotationText"_s)
        ->setPlainText(arabic ? u"راجعوا الأرقام"_s : u"Check the totals"_s);
    text.findChild<QAbstractButton*>(u"textAnnotationBold"_s)->click();
    text.show();
    QTest::qWait(30);
    QVERIFY(text.grab().save(testing::screenshotPath(u"pack_text_dialog_"_s + variant)));

    // No time and no existing note: this is the sheet as it looks while a new note is written.
    StickyNoteParams fresh;
    fresh.author = u"Amira Haddad"_s;
    StickyNoteSheet newSheet(fresh, nullptr);
    newSheet.show();
    QTest::qWait(30);
    QVERIFY(newSheet.grab().save(testing::screenshotPath(u"pack_sticky_new_"_s + variant)));
    StickyNoteParams other;
    other.author = u"Omar Khalil"_s;
    other.text = arabic ? u"هل الميزانية نهائية؟"_s : u"Is the budget final?"_s;
    other.time = QDateTime(QDate(2026, 3, 5), QTime(15, 7));
    other.shared = true;
    other.isExisting = true;
    other.readOnly = true;
    StickyNoteSheet readOnly(other, nullptr);
    readOnly.show();
    QTest::qWait(30);
    QVERIFY(readOnly.grab().save(testing::screenshotPath(u"pack_sticky_readonly_"_s + variant)));
}

} // namespace quorvel

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(quorvel::PackAnnotatingTest)
#include "tst_pack_annotating.moc"
