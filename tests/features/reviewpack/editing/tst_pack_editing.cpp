/*
 * Drives the review pack screen through real widgets, mouse events and dialogs, and checks both
 * what the screen shows and what it sends to a test server. Each test fills the lists of a Harness
 * with annotations or notes, calls open(), acts on the screen, then waits for the recorded request
 * and compares its JSON body. The harness answers notes itself and leaves annotations to a shared
 * fake, so a reload shows what was really saved. One offline store serves the whole run, and each
 * harness uses a new meeting id. Dialogs are found by polling for a visible widget of their type,
 * so one dialog has to be gone before the next of that type is looked for.
 */
#include "core/l10n/l10n.h"
#include "core/offline/offline_store_providers.h"
#include "core/offline/offline_test_support.h"
#include "core/pack/annotation_data.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_engine.h"
#include "core/platform/platform_registry.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/util/int_notifier.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "features/actions/ui/action_item_sheet.h"
#include "features/reviewpack/pack_version_store.h"
#include "features/reviewpack/reviewpack_providers.h"
#include "features/reviewpack/ui/annotation_colour_dialog.h"
#include "features/reviewpack/ui/annotation_sheets.h"
#include "features/reviewpack/ui/annotations_list_sheet.h"
#include "features/reviewpack/ui/my_notes_panel.h"
#include "features/reviewpack/ui/pack_links.h"
#include "features/reviewpack/ui/pack_page_view.h"
#include "features/reviewpack/ui/pack_selection_gizmo.h"
#include "features/reviewpack/ui/review_pack_screen.h"
#include "features/reviewpack/ui/sticky_note_sheet.h"
#include "features/reviewpack/ui/text_annotation_dialog.h"
#include "pdf/pdf_fixtures.h"
#include "support/member_scope.h"
#include "support/pack_fixture.h"
#include "support/private_runtime_folder.h"
#include "support/recording_launcher.h"
#include "support/run_offline_store.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString& kDocId = testing::kPackDocumentId;
const QString& kAnnotations = testing::kPackAnnotations;
const QString& kAnnotation = testing::kPackAnnotation;
const QString kNotes = u"/api/live-workspace/{m}/my-notes"_s;
const QString kNote = u"/api/live-workspace/{m}/my-notes/{id}"_s;
const QString kActions = u"/MeetingManagement/api/meetings/{m}/action-items"_s;
const QString kVersion = u"/MeetingManagement/DeliveryStatus/{m}/Version"_s;
const QString kMe = u"Amira Haddad"_s;

// Opened in initTestCase and closed in cleanupTestCase. Harnesses only borrow the store, so none
// may be built outside that span.
testing::RunOfflineStore sharedOffline;

// Gives edit-1, edit-2 and so on. The offline store outlives the single test, so a new id keeps
// what was stored for one meeting from turning up in the next test.
QString freshMeeting()
{
    static int next = 0;
    return u"edit-%1"_s.arg(++next);
}

// Bytes that are not a JSON object give an empty object, so a bad body shows up in the checks as
// missing fields and not as a parse error.
QJsonObject objectOf(const QByteArray& bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

// Builds an annotation as the server would send it. The box is in fractions of the page: {0.5,
// 0.7, 0.3, 0.1} covers x from 0.5 to 0.8 and y from 0.7 to 0.8. The shared flag sets both
// isShared and visibility, so the two cannot disagree.
QJsonObject anno(const QString& id, const QString& type, QRectF box, const QString& author, bool shared,
                 const QString& data = {}, const QString& note = {}, int page = 1)
{
    return {{u"annotationId"_s, id},
            {u"pageNo"_s, page},
            {u"annotationType"_s, type},
            {u"x"_s, box.x()},
            {u"y"_s, box.y()},
            {u"width"_s, box.width()},
            {u"height"_s, box.height()},
            {u"isShared"_s, shared},
            {u"visibility"_s, shared ? u"shared"_s : u"private"_s},
            {u"createdByName"_s, author},
            {u"noteText"_s, note},
            {u"annotationDataJson"_s, data}};
}

// Returns the first visible widget of type T, or null when there is none, which makes it fit for
// polling inside QTRY_VERIFY. An empty name accepts any object name. Qt gives no order for
// allWidgets, so the result is only definite while a single match is on screen.
template <typename T> T* shown(const QString& name = {})
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible() && (name.isEmpty() || t->objectName() == name))
            return t;
    return nullptr;
}

// The reader over the fixture document, whose first page carries links, against the test organisation
// server; annotations, notes and the mark-as-read version live in the harness.
struct Harness {
    // Declared first because the annotations member below takes its server on construction.
    // Members are destroyed in reverse order, so the server also outlives the window and the
    // fakes.
    testing::MemberScope member;
    std::shared_ptr<testing::RecordingLauncher> launcher = std::make_shared<testing::RecordingLauncher>();
    QWidget window;
    BottomMessageHost* messages = nullptr;
    // A QPointer turns null if the screen is deleted elsewhere, for instance by its parent window,
    // so the delete in the destructor cannot hit it a second time.
    QPointer<ReviewPackScreen> screen;
    testing::FakePackAnnotations annotations{member.server, u"an"_s};
    // A second name for the list inside the fake, not a copy. Assigning to stored before open() is
    // how a test decides what the server holds.
    QList<QJsonObject>& stored = annotations.stored;
    QList<QJsonObject> notes;
    // One counter for the ids of added notes (n-1, n-2) and, in the action tool test, of pins
    // (pin-1).
    int nextId = 1;
    const QString meeting = freshMeeting();

    // myName becomes the session's user name. Tests compare it with createdByName, which separates
    // a member's own annotations from those of others.
    explicit Harness(const QString& myName = kMe)
        : member(testing::memberSession(myName),
                 {offlineStoreProvider.overrideWithValue(sharedOffline.store)})
    {
        // Takes the place of the platform's URL launcher, so a tapped web link ends up in
        // launcher->opened and no browser starts.
        PlatformRegistry::instance().add(QString::fromLatin1(UrlLauncher::kPluginName), launcher);
        TestOrgServer& s = member.server;
        testing::servePack(s, testing::pdfFixtures().document);
        // The handlers capture this, so the harness has to stay at one address as long as its
        // server answers. The search is a plain case-sensitive substring test, and an empty search
        // lists every note.
        s.route("GET", kNotes, [this](const RecordedRequest& r) {
            const QString search = r.queryValue(u"search"_s);
            QJsonArray list;
            for (const QJsonObject& o : notes)
                if (search.isEmpty() || o.value(u"noteText"_s).toString().contains(search))
                    list.append(o);
            return TestResponse::json(list);
        });
        // Stores the body as sent and adds only the id. A field the client leaves out is therefore
        // missing from the next listing too.
        s.route("POST", kNotes, [this](const RecordedRequest& r) {
            QJsonObject o = objectOf(r.body);
            o.insert(u"annotationId"_s, u"n-%1"_s.arg(nextId++));
            notes.append(o);
            return TestResponse::json(o);
        });
        // The id is the last part of the path. The whole note is replaced by the body and not
        // merged with it, so a PUT without pageNo also removes the page from the stored note.
        s.route("PUT", kNote, [this](const RecordedRequest& r) {
            QJsonObject o = objectOf(r.body);
            const QString id = r.path.section(u'/', -1);
            o.insert(u"annotationId"_s, id);
            for (QJsonObject& kept : notes)
                if (kept.value(u"annotationId"_s).toString() == id)
                    kept = o;
            return TestResponse::json(o);
        });
        // Answers 204 whether or not a note had this id, so tests look at the recorded request or
        // the remaining list to see what was deleted.
        s.route("DELETE", kNote, [this](const RecordedRequest& r) {
            const QString id = r.path.section(u'/', -1);
            notes.erase(std::remove_if(notes.begin(), notes.end(),
                                       [&](const QJsonObject& o) {
                                           return o.value(u"annotationId"_s).toString() == id;
                                       }),
                        notes.end());
            return TestResponse::empty(204);
        });
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        // Messages go through a global key. While the host is attached, the texts the screen
        // reports can be read with message(); the destructor detaches it again.
        messages = new BottomMessageHost(&window);
        rootScaffoldMessengerKey.attach(messages);
    }

    // Takes things down from the top: open dialogs are closed first, while the screen they were
    // opened from still exists, then the screen goes, and last the two process-wide registrations.
    // Left in place, those would reach into the next test with a pointer to a destroyed message
    // host and the old launcher.
    ~Harness()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w))
                w->close();
        delete screen;
        rootScaffoldMessengerKey.attach(nullptr);
        PlatformRegistry::instance().clear();
    }

    TestOrgServer& server() { return member.server; }

    // Call this after stored, notes and any special routes are set, since it loads at once. It
    // overwrites meetingId, title and canAnnotate of the given params; linksEnabled, followPage
    // and the link callbacks pass through. It returns only when the document, the page's place and
    // the annotations are there, because taps are computed from the page rectangle.
    void open(ReviewPackParams params = {})
    {
        params.meetingId = meeting;
        params.title = u"Board meeting — March"_s;
        // A reader that follows the presenter takes no annotations here.
        params.canAnnotate = !params.followPage;
        screen = new ReviewPackScreen(*member.scope, params);
        window.layout()->addWidget(screen);
        window.resize(900, 1000);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading() && screen->pageCount() > 0, 20000);
        QTRY_VERIFY(!screen->pageView()->pageRect().isEmpty());
        // The count has to match too: a tap sent before the annotations arrive would land on an
        // empty page.
        QTRY_COMPARE(screen->annotations().size(), stored.size());
    }

    // The page's rectangle in page view pixels. It is read anew on each call, so points follow a
    // page that has moved or been resized.
    QRectF page() const { return screen->pageView()->pageRect(); }
    // A point of the shown page, in page fractions, in the page view's pixels.
    QPointF at(double fx, double fy) const
    {
        return page().topLeft() + QPointF(fx * page().width(), fy * page().height());
    }

    void tapPage(double fx, double fy) { tapView(at(fx, fy)); }

    // A click on whatever lies on top at `point` of the page view.
    void tapView(QPointF point)
    {
        // A mouse event sent straight to the page view would pass by the widgets lying over it,
        // such as the selection frame. childAt finds the widget that a real click would meet, and
        // the point is converted to that widget's own coordinates. With no child there, the view
        // itself gets the click.
        QWidget* view = screen->pageView();
        QWidget* target = view->childAt(point.toPoint());
        if (!target)
            target = view;
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(view, point.toPoint()));
    }

    // A drag on `w` from its point `from` by `by` pixels, in steps, with screen positions.
    static void drag(QWidget* w, QPointF from, QPointF by, int steps = 4)
    {
        // The path is laid out in screen coordinates and turned into local ones for each event.
        // The widget may move under the pointer during the drag, and a path fixed in its own
        // coordinates would then drift. For 100 pixels in four steps the moves go to 25, 50, 75
        // and 100.
        const QPointF start = w->mapToGlobal(from);
        const auto send = [w](QEvent::Type type, QPointF global, Qt::MouseButtons buttons) {
            QMouseEvent e(type, w->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (int i = 1; i <= steps; ++i)
            send(QEvent::MouseMove, start + by * (double(i) / steps), Qt::LeftButton);
        // The left button is named as the cause of the event, but the set of held buttons is
        // empty, as Qt reports a release.
        send(QEvent::MouseButtonRelease, start + by, Qt::NoButton);
    }

    // The annotation updates received so far, oldest first. Tests index into this list, so an
    // unexpected extra save shifts the later entries.
    QList<RecordedRequest> puts() const { return member.server.requests("PUT", kAnnotation); }
    // Waits until the screen has no work under way. Tests end with it after a save, so that the
    // harness is not torn down in the middle of one.
    void settle() { QTRY_VERIFY(!screen->isBusy()); }
    QString message() const { return messages->currentMessage(); }
};

} // namespace

// Each test function, and each data row, builds its own Harness on the stack, so a failed check
// that returns early still runs the clean-up in its destructor.
class PackEditingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        testing::usePrivateRuntimeFolder();
        PdfEngine::instance().setTestCommandsEnabled(true);
        // A fixed date and time is handed to the store, so the run does not depend on the day it
        // is started.
        sharedOffline.open(QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC));
    }

    void cleanupTestCase() { sharedOffline.close(); }

    // Qt Test calls this before each test and each data row. It undoes the language and theme that
    // screenshots() changes, on which the English texts compared elsewhere depend.
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void tapsSelectOpenOrPass_data();
    void tapsSelectOpenOrPass();
    void noSelectionWhileDrawing();
    void moveStopsAtThePageEdgeAndSaves();
    void resizeStretchesTheDrawing();
    void pointFrameHasNoHandlesAndBarStaysOnPage();
    void recolourKeepsTheRest();
    void refusedMoveShowsFailure();
    void detailsSheet_data();
    void detailsSheet();
    void detailsActionsChangeTheAnnotation();
    void editTextOffersDefaults();
    void notesOpenByAuthor();
    void filterByAuthor();
    void linksFollowTheHost_data();
    void linksFollowTheHost();
    void noLinksWithoutHostSettings();
    void notesPanel();
    void notesPanelOffline();
    void notesPanelRefusal();
    void annotationsListTabs();
    void actionFromTheList();
    void actionToolCreatesTheItemAndItsPin_data();
    void actionToolCreatesTheItemAndItsPin();
    void privatePurge();
    void markAsRead_data();
    void markAsRead();
    void menuEntries();
    void screenshots_data();
    void screenshots();
};

// --- selecting -------------------------------------------------------------------------------------------

void PackEditingTest::tapsSelectOpenOrPass_data()
{
    // Each row holds one annotation, one tap in page fractions and what should open. The flat line
    // is tapped inside its box (y 0.7505 lies between 0.75 and 0.751), so it is the tiny height
    // and not a miss that leaves it unselected. The pointer is tapped at its centre, 0.6 + 0.03 /
    // 2 = 0.615, and the last row taps at y 0.9, below a box that ends at 0.8.
    QTest::addColumn<QJsonObject>("annotation");
    QTest::addColumn<QPointF>("tap");
    QTest::addColumn<QString>("outcome"); // "select", "note", "details", "none"
    const QString ink = uR"({"color":"#1e88e5","points":[{"x":0,"y":0},{"x":1,"y":1}]})"_s;
    QTest::newRow("box selects") << anno(u"a"_s, u"rectangle"_s, {0.5, 0.7, 0.3, 0.1}, u"Omar"_s, true)
                                 << QPointF(0.6, 0.75) << u"select"_s;
    QTest::newRow("ink selects through its box")
        << anno(u"a"_s, u"ink"_s, {0.5, 0.7, 0.3, 0.1}, u"Omar"_s, true, ink) << QPointF(0.6, 0.75)
        << u"select"_s;
    QTest::newRow("flat line has no target")
        << anno(u"a"_s, u"line"_s, {0.5, 0.75, 0.3, 0.001}, u"Omar"_s, true, ink) << QPointF(0.6, 0.7505)
        << u"none"_s;
    QTest::newRow("note opens") << anno(u"a"_s, u"note"_s, {0.6, 0.8, 0.03, 0.05}, u"Omar"_s, true, {},
                                        u"Hi"_s)
                                << QPointF(0.6, 0.8) << u"note"_s;
    QTest::newRow("pointer opens details")
        << anno(u"a"_s, u"pointer"_s, {0.6, 0.8, 0.03, 0.03}, u"Omar"_s, true) << QPointF(0.615, 0.815)
        << u"details"_s;
    QTest::newRow("beside the box") << anno(u"a"_s, u"rectangle"_s, {0.5, 0.7, 0.3, 0.1}, u"Omar"_s, true)
                                    << QPointF(0.55, 0.9) << u"none"_s;
}

// Only the outcome select may leave a selection behind. Notes and pointers open a sheet in its
// place, so the two checks after the branches hold for every row.
void PackEditingTest::tapsSelectOpenOrPass()
{
    QFETCH(QJsonObject, annotation);
    QFETCH(QPointF, tap);
    QFETCH(QString, outcome);
    Harness h;
    h.stored = {annotation};
    h.open();
    h.tapPage(tap.x(), tap.y());
    if (outcome == u"note"_s) {
        QTRY_VERIFY(shown<StickyNoteSheet>());
        shown<StickyNoteSheet>()->reject();
    } else if (outcome == u"details"_s) {
        QTRY_VERIFY(shown<AnnotationDetailsSheet>());
    } else {
        // There is no event to wait for when nothing should happen, so the test gives a wrong
        // reaction 50 ms to show itself before it checks.
        QTest::qWait(50);
    }
    QCOMPARE(h.screen->selection()->selectedId().has_value(), outcome == u"select"_s);
    QCOMPARE(h.screen->selection()->gizmo()->isVisible(), outcome == u"select"_s);
    if (outcome == u"select"_s) {
        // While something is selected, page swiping is off; otherwise a drag on the frame could
        // also be taken as a swipe.
        QVERIFY(!h.screen->swipeAllowed());
        // A tap on an empty part of the page ends the selection.
        h.tapPage(0.9, 0.2);
        QTRY_VERIFY(!h.screen->selection()->selectedId());
        QVERIFY(!h.screen->selection()->gizmo()->isVisible());
    }
}

// Uses the same box and tap as the row "box selects", so the active drawing tool is the only thing
// that can prevent the selection.
void PackEditingTest::noSelectionWhileDrawing()
{
    Harness h;
    h.stored = {anno(u"a"_s, u"rectangle"_s, {0.5, 0.7, 0.3, 0.1}, u"Omar"_s, true)};
    h.open();
    h.screen->setTool(u"rectangle"_s);
    h.tapPage(0.6, 0.75);
    QTest::qWait(50);
    QVERIFY(!h.screen->selection()->selectedId());
    h.settle();
}

// The box starts at x 0.5, y 0.7 and is dragged a full page width to the right and a full page
// height up. Unlimited, it would end at x 1.5, y -0.3. Limited to the page, x becomes 1 - 0.3 =
// 0.7 and y becomes 0, while the width stays 0.3: the box stops and is not squeezed.
void PackEditingTest::moveStopsAtThePageEdgeAndSaves()
{
    Harness h;
    h.stored = {anno(u"a"_s, u"rectangle"_s, {0.5, 0.7, 0.3, 0.1}, u"Omar"_s, true,
                     uR"({"color":"#d81b60","lineWidth":3})"_s)};
    h.open();
    h.tapPage(0.6, 0.75);
    QTRY_VERIFY(h.screen->selection()->gizmo()->isVisible());
    PackSelectionGizmo* gizmo = h.screen->selection()->gizmo();
    const QPointF inside = gizmo->frameRect().center();
    // Far to the right and up: the box stops with its right edge at 1 and its top at 0.
    Harness::drag(gizmo, inside, QPointF(h.page().width(), -h.page().height()));
    QVERIFY(h.server().waitForRequest("PUT", kAnnotation));
    const QJsonObject body = objectOf(h.puts().first().body);
    QCOMPARE(body.value(u"x"_s).toDouble() + body.value(u"width"_s).toDouble(), 1.0);
    QCOMPARE(body.value(u"y"_s).toDouble(), 0.0);
    QVERIFY(qAbs(body.value(u"width"_s).toDouble() - 0.3) < 1e-9);
    QCOMPARE(body.value(u"isShared"_s).toBool(), true);
    h.settle();
    // dragBox holds the place shown during the drag. Once it is empty, the frame follows the
    // reloaded annotation, so the checks below read the saved state.
    QTRY_VERIFY(!h.screen->selection()->dragBox());
    // The selection survives the save and the reload.
    QCOMPARE(h.screen->selection()->selectedId().value_or(QString()), u"a"_s);
    // The default -1 lies outside the page, so a missing x fails the comparison in a way that can
    // be told from a wrong place.
    QCOMPARE(h.screen->annotations().first().x.value_or(-1), 0.7);
    // A press without a drag sends nothing.
    QTest::mouseClick(gizmo, Qt::LeftButton, Qt::NoModifier, gizmo->frameRect().center().toPoint());
    QTest::qWait(50);
    // Still the one update from the drag. Without this rule, each click on a selected annotation
    // would cost a save and a reload.
    QCOMPARE(h.puts().size(), 1);
}

// The handle at the bottom right moves by 0.2 of the page width and not at all downwards. The left
// edge stays at 0.5 and the width goes from 0.2 to 0.4. The width is compared with a tolerance of
// 0.005, because the drag passes through pixel positions.
void PackEditingTest::resizeStretchesTheDrawing()
{
    Harness h;
    const QString data =
        uR"({"color":"#1e88e5","lineWidth":4,"points":[{"x":0,"y":1},{"x":0.5,"y":0},{"x":1,"y":1}]})"_s;
    h.stored = {anno(u"a"_s, u"ink"_s, {0.5, 0.7, 0.2, 0.1}, kMe, true, data)};
    h.open();
    h.tapPage(0.6, 0.75);
    QTRY_VERIFY(h.screen->selection()->gizmo()->isVisible());
    PackSelectionGizmo* gizmo = h.screen->selection()->gizmo();
    QVERIFY(gizmo->hasHandles());
    Harness::drag(gizmo, gizmo->handleCentre(annoedit::Corner::bottomRight),
                  QPointF(0.2 * h.page().width(), 0));
    QVERIFY(h.server().waitForRequest("PUT", kAnnotation));
    const QJsonObject body = objectOf(h.puts().first().body);
    QVERIFY(qAbs(body.value(u"width"_s).toDouble() - 0.4) < 0.005);
    QCOMPARE(body.value(u"x"_s).toDouble(), 0.5);
    // The points are fractions of the box, so the drawing stretches with it.
    const AnnotationData sent = AnnotationData::decode(body.value(u"annotationDataJson"_s).toString());
    // All three points are sent back and the middle one is still at 0.5 of the box. Rescaling the
    // points as well as the box would stretch the drawing twice.
    QCOMPARE(sent.points.size(), 3);
    QCOMPARE(sent.points[1].x, 0.5);
    QCOMPARE(sent.lineWidth, 4.0);
    h.settle();
}

// A highlight only 0.003 wide is too small to hold a frame with handles. It gets a frame 0.06 of
// the page wide, centred on its x: 0.55 - 0.06 / 2 = 0.52, the left edge checked below. The
// annotation is selected by a direct call, so the test does not depend on hitting so narrow a box.
void PackEditingTest::pointFrameHasNoHandlesAndBarStaysOnPage()
{
    Harness h;
    h.stored = {anno(u"a"_s, u"highlight"_s, {0.55, 0.02, 0.003, 0.2}, u"Omar"_s, true)};
    h.open();
    h.screen->selection()->select(h.screen->annotations().first());
    QTRY_VERIFY(h.screen->selection()->gizmo()->isVisible());
    PackSelectionGizmo* gizmo = h.screen->selection()->gizmo();
    QVERIFY(!gizmo->hasHandles());
    // frameRect is in the gizmo's own coordinates. Adding the gizmo's position makes it comparable
    // with the page rectangle, which is in page view pixels.
    const QRectF frame = gizmo->frameRect().translated(gizmo->pos());
    QVERIFY(qAbs(frame.width() - 0.06 * h.page().width()) < 1.5);
    QVERIFY(qAbs(frame.left() - (h.page().left() + 0.52 * h.page().width())) < 1.5);
    // The frame's top lies less than 46 below the page top: the bar keeps 2 from the top.
    QCOMPARE(h.screen->selection()->gizmoBar()->y(), int(h.page().top() + 2));
    QVERIFY(h.screen->selection()->gizmoBar()->colourButton()->isVisible());
}

void PackEditingTest::recolourKeepsTheRest()
{
    Harness h;
    // The ink carries a fontFamily that its type has no use for. It is there to show that a
    // recolour changes the colour inside the stored data and does not rebuild the data from the
    // fields the type needs.
    const QString data =
        uR"({"color":"#d81b60","lineWidth":4,"points":[{"x":0,"y":1},{"x":1,"y":0}],"fontFamily":"Tajawal"})"_s;
    h.stored = {anno(u"a"_s, u"ink"_s, {0.5, 0.7, 0.2, 0.1}, kMe, true, data)};
    h.open();
    h.tapPage(0.6, 0.75);
    QTRY_VERIFY(h.screen->selection()->gizmoBar()->isVisible());
    h.screen->selection()->gizmoBar()->colourButton()->click();
    AnnotationColourDialog* dialog = nullptr;
    // The assignment sits inside the polled expression, so the pointer is refreshed on every try
    // and is set once the check has passed.
    QTRY_VERIFY((dialog = shown<AnnotationColourDialog>()));
    // The dots are named after their colour in hex. The annotation's present colour has to come up
    // selected, and a click on another dot saves at once, with no further button.
    QVERIFY(dialog->findChild<ColourDot*>(u"annotationColour_d81b60"_s)->isSelected());
    QTest::mouseClick(dialog->findChild<ColourDot*>(u"annotationColour_00b894"_s), Qt::LeftButton);
    QVERIFY(h.server().waitForRequest("PUT", kAnnotation));
    const AnnotationData sent =
        AnnotationData::decode(objectOf(h.puts().first().body).value(u"annotationDataJson"_s).toString());
    // The stored colour has six digits and no alpha, so the decoded value is expected to be fully
    // opaque, with FF in front.
    QCOMPARE(sent.color, std::optional<QColor>(QColor::fromRgba(0xFF00B894)));
    QCOMPARE(sent.lineWidth, 4.0);
    QCOMPARE(sent.points.size(), 2);
    QCOMPARE(sent.fontFamily, u"Tajawal"_s);
    h.settle();
}

void PackEditingTest::refusedMoveShowsFailure()
{
    Harness h;
    h.stored = {anno(u"a"_s, u"rectangle"_s, {0.5, 0.7, 0.3, 0.1}, u"Omar"_s, true)};
    h.open();
    // Replaces the harness's normal answer for updates, so it has to come after the harness is
    // built. The fake's list is never touched by this handler, which is why the reload brings back
    // the old place.
    h.server().route("PUT", kAnnotation, [](const RecordedRequest&) {
        return TestResponse::json(QJsonObject{{u"message"_s, u"Not your annotation"_s}}, 403);
    });
    h.tapPage(0.6, 0.75);
    QTRY_VERIFY(h.screen->selection()->gizmo()->isVisible());
    Harness::drag(h.screen->selection()->gizmo(), h.screen->selection()->gizmo()->frameRect().center(),
                  QPointF(-60, 0));
    // Both parts matter to the user: the fixed start tells that the save failed, and the server's
    // own message tells why.
    QTRY_VERIFY(h.message().startsWith(u"Failed: "_s));
    QVERIFY(h.message().contains(u"Not your annotation"_s));
    h.settle();
    // The reload shows the server's place again.
    QTRY_VERIFY(!h.screen->selection()->dragBox());
    QCOMPARE(h.screen->annotations().first().x.value_or(-1), 0.5);
}

// --- the details sheet ----------------------------------------------------------------------------------

void PackEditingTest::detailsSheet_data()
{
    // The rows cover who counts as the author. A different or missing name on a shared annotation
    // gives a created-by line and no actions. A private annotation without a name still counts as
    // one's own, even when the session has no name either. Notes and texts have an edit action
    // ahead of share and delete.
    QTest::addColumn<QJsonObject>("annotation");
    QTest::addColumn<QString>("myName");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("createdBy"); // empty: the own actions show
    QTest::addColumn<QStringList>("actions");
    QTest::newRow("another's shared")
        << anno(u"a"_s, u"rectangle"_s, {0.5, 0.7, 0.3, 0.1}, u"Omar Khalil"_s, true) << kMe
        << u"Page 1 • Shared • Omar Khalil"_s << u"Created by Omar Khalil."_s << QStringList{};
    QTest::newRow("another's without a name")
        << anno(u"a"_s, u"line"_s, {0.5, 0.7, 0.3, 0.1}, QString(), true) << kMe << u"Page 1 • Shared"_s
        << u"Created by another participant."_s << QStringList{};
    QTest::newRow("private with no user name")
        << anno(u"a"_s, u"note"_s, {0.6, 0.8, 0.03, 0.05}, QString(), false, {}, u"Hi"_s) << QString()
        << u"Page 1 • Private"_s << QString() << QStringList{u"note"_s, u"share"_s, u"delete"_s};
    QTest::newRow("own shared text") << anno(u"a"_s, u"text"_s, {0.5, 0.7, 0.3, 0.1}, kMe, true) << kMe
                                     << u"Page 1 • Shared • Amira Haddad"_s << QString()
                                     << QStringList{u"text"_s, u"share"_s, u"delete"_s};
}

void PackEditingTest::detailsSheet()
{
    QFETCH(QJsonObject, annotation);
    QFETCH(QString, myName);
    QFETCH(QString, subtitle);
    QFETCH(QString, createdBy);
    QFETCH(QStringList, actions);
    Harness h(myName);
    h.stored = {annotation};
    h.open();
    h.screen->selection()->editAnnotation(h.screen->annotations().first());
    AnnotationDetailsSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = shown<AnnotationDetailsSheet>()));
    QCOMPARE(sheet->findChild<KitText*>(u"detailsSubtitle"_s)->text(), subtitle);
    auto* by = sheet->findChild<KitText*>(u"detailsCreatedBy"_s);
    // The label is absent when the member's own actions show. A missing label is read as an empty
    // text, so one column can cover both cases.
    QCOMPARE(by ? by->text() : QString(), createdBy);
    QStringList found;
    // Collects the action buttons by their name prefix; mid(14) cuts off detailsAction_, which is
    // 14 characters long. The list is compared as a whole, so an extra button or a changed order
    // fails too.
    for (QWidget* w : sheet->findChildren<QWidget*>())
        if (w->objectName().startsWith(u"detailsAction_"_s))
            found.append(w->objectName().mid(14));
    QCOMPARE(found, actions);
    if (actions.contains(u"share"_s)) {
        auto* share = sheet->findChild<QAbstractButton*>(u"detailsAction_share"_s);
        // The button names what a click would do, not the present state: a shared annotation
        // offers to become private.
        QCOMPARE(share->text(),
                 annotation.value(u"isShared"_s).toBool() ? u"Make private"_s : u"Share with attendees"_s);
    }
}

void PackEditingTest::detailsActionsChangeTheAnnotation()
{
    Harness h;
    const QString data = uR"({"color":"#d81b60","lineWidth":3})"_s;
    // The order counts: first() below is the rectangle and at(1) the note. The updates must keep
    // this order, since the test looks the annotations up by position after each reload.
    h.stored = {anno(u"a"_s, u"rectangle"_s, {0.5, 0.7, 0.3, 0.1}, kMe, true, data),
                anno(u"n"_s, u"note"_s, {0.6, 0.9, 0.03, 0.05}, kMe, false, {}, u"Old"_s)};
    h.open();
    // Sharing: only the flag changes.
    h.screen->selection()->editAnnotation(h.screen->annotations().first());
    QTRY_VERIFY(shown<AnnotationDetailsSheet>());
    shown<AnnotationDetailsSheet>()->findChild<QAbstractButton*>(u"detailsAction_share"_s)->click();
    QVERIFY(h.server().waitForRequest("PUT", kAnnotation));
    QJsonObject body = objectOf(h.puts().first().body);
    QCOMPARE(body.value(u"isShared"_s).toBool(), false);
    QCOMPARE(body.value(u"x"_s).toDouble(), 0.5);
    QCOMPARE(AnnotationData::decode(body.value(u"annotationDataJson"_s).toString()).lineWidth, 3.0);
    h.settle();
    // The next step opens a sheet of the same type. Without this wait, shown() could return the
    // old sheet while it is still closing, and the click would go to the wrong annotation.
    QTRY_VERIFY(!shown<AnnotationDetailsSheet>());
    // A note's text edited to nothing in the composer is saved empty.
    h.screen->selection()->editAnnotation(h.screen->annotations().at(1));
    QTRY_VERIFY(shown<AnnotationDetailsSheet>());
    shown<AnnotationDetailsSheet>()->findChild<QAbstractButton*>(u"detailsAction_note"_s)->click();
    NoteComposerDialog* composer = nullptr;
    QTRY_VERIFY((composer = shown<NoteComposerDialog>()));
    composer->editor()->setPlainText(u"   "_s);
    composer->findChild<QPushButton*>(u"noteComposerSave"_s)->click();
    // The 2 asks for two updates in total, not two more. The note's update is therefore the one at
    // index 1 of puts().
    QVERIFY(h.server().waitForRequest("PUT", kAnnotation, 2));
    body = objectOf(h.puts().at(1).body);
    QCOMPARE(body.value(u"annotationType"_s).toString(), u"note"_s);
    // Three spaces are saved as an empty text. Here blank means "clear the note", unlike in the
    // sticky note sheet, where notesOpenByAuthor expects a blank text to change nothing.
    QVERIFY(body.value(u"noteText"_s).toString().isEmpty());
    h.settle();
    // Delete from the bar deletes and deselects.
    h.screen->selection()->select(h.screen->annotations().first());
    QTRY_VERIFY(h.screen->selection()->gizmoBar()->isVisible());
    h.screen->selection()->gizmoBar()->deleteButton()->click();
    QVERIFY(h.server().waitForRequest("DELETE", kAnnotation));
    QTRY_VERIFY(!h.screen->selection()->selectedId());
    // Two were stored and the rectangle is gone, so the note is what remains.
    QTRY_COMPARE(h.screen->annotations().size(), 1);
}

// The stored data has font size 0 and no font family. The dialog must offer usable values in their
// place, Segoe UI and 14, while text, position and colour of the annotation go back unchanged.
void PackEditingTest::editTextOffersDefaults()
{
    Harness h;
    h.stored = {anno(u"t"_s, u"text"_s, {0.5, 0.7, 0.3, 0.1}, kMe, true,
                     uR"({"color":"#d81b60","fontSize":0})"_s, u"Totals"_s)};
    h.open();
    // Started without waiting for it, because the task finishes only when the dialog is answered
    // and the test itself has to do that. Waiting here would block for good.
    spawn(h.screen->selection()->editTextAnnotation(h.screen->annotations().first()));
    TextAnnotationDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shown<TextAnnotationDialog>()));
    QCOMPARE(dialog->findChild<QComboBox*>(u"textAnnotationFont"_s)->currentText(), u"Segoe UI"_s);
    QCOMPARE(dialog->findChild<QComboBox*>(u"textAnnotationSize"_s)->currentText(), u"14"_s);
    dialog->findChild<QAbstractButton*>(u"textAnnotationBold"_s)->click();
    dialog->findChild<QPushButton*>(u"textAnnotationAdd"_s)->click();
    QVERIFY(h.server().waitForRequest("PUT", kAnnotation));
    const QJsonObject body = objectOf(h.puts().first().body);
    QCOMPARE(body.value(u"noteText"_s).toString(), u"Totals"_s);
    QCOMPARE(body.value(u"x"_s).toDouble(), 0.5);
    const AnnotationData sent = AnnotationData::decode(body.value(u"annotationDataJson"_s).toString());
    QVERIFY(sent.bold);
    // The stored data names no line width, yet the sent data decodes to 2.5, so a default takes
    // its place.
    QCOMPARE(sent.lineWidth, 2.5);
    QVERIFY(sent.points.isEmpty());
    QCOMPARE(sent.color, std::optional<QColor>(QColor::fromRgba(0xFFD81B60)));
    h.settle();
}

void PackEditingTest::notesOpenByAuthor()
{
    Harness h;
    h.stored = {anno(u"o"_s, u"note"_s, {0.3, 0.8, 0.03, 0.05}, u"Omar"_s, true, {}, u"Theirs"_s),
                anno(u"m"_s, u"note"_s, {0.7, 0.8, 0.03, 0.05}, kMe, true, {}, u"Mine"_s)};
    h.open();
    // Another's note is read-only and its answer changes nothing.
    h.tapPage(0.3, 0.8);
    StickyNoteSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = shown<StickyNoteSheet>()));
    // The missing Save button is what makes another member's note read-only. The sheet still
    // opens, so the text can be read.
    QVERIFY(!sheet->findChild<QPushButton*>(u"stickyNoteSave"_s));
    sheet->reject();
    // One's own note: a blank text changes nothing, Delete deletes it.
    h.tapPage(0.7, 0.8);
    QTRY_VERIFY((sheet = shown<StickyNoteSheet>()));
    sheet->findChild<QPlainTextEdit*>(u"stickyNoteEditor"_s)->setPlainText(u"  "_s);
    sheet->findChild<QPushButton*>(u"stickyNoteSave"_s)->click();
    QTest::qWait(100);
    // No update may have been sent after the wait. The note keeps its text, and the sheet can be
    // opened on it again for the deletion.
    QVERIFY(h.puts().isEmpty());
    h.tapPage(0.7, 0.8);
    QTRY_VERIFY((sheet = shown<StickyNoteSheet>()));
    sheet->findChild<QPushButton*>(u"stickyNoteDelete"_s)->click();
    QVERIFY(h.server().waitForRequest("DELETE", kAnnotation));
    // The two notes differ in their author only, so the id in the path proves that the member's
    // own note was deleted.
    QCOMPARE(h.server().requests("DELETE", kAnnotation).first().path.section(u'/', -1), u"m"_s);
    h.settle();
}

void PackEditingTest::filterByAuthor()
{
    Harness h;
    // Four boxes test one name in its variants. Box 2 has a space before the name and must be
    // grouped with box 1. Box 4 is private, so it does not pass the filter although the name
    // matches. The picker must therefore list Omar Khalil once, and the filter must leave 1 and 2.
    h.stored = {anno(u"1"_s, u"rectangle"_s, {0.5, 0.7, 0.1, 0.1}, u"Omar Khalil"_s, true),
                anno(u"2"_s, u"rectangle"_s, {0.6, 0.7, 0.1, 0.1}, u" Omar Khalil"_s, true),
                anno(u"3"_s, u"rectangle"_s, {0.7, 0.7, 0.1, 0.1}, kMe, true),
                anno(u"4"_s, u"rectangle"_s, {0.8, 0.7, 0.1, 0.1}, u"Omar Khalil"_s, false)};
    h.open();
    auto* chip = qobject_cast<QAbstractButton*>(h.screen->selection()->filterChip());
    QTRY_VERIFY(chip->isVisible());
    QCOMPARE(chip->text(), u"All annotations"_s);
    chip->click();
    AnnotationFilterSheet* picker = nullptr;
    QTRY_VERIFY((picker = shown<AnnotationFilterSheet>()));
    QStringList entries;
    QAbstractButton* omar = nullptr;
    for (QAbstractButton* b : picker->findChildren<QAbstractButton*>(u"filterEntry"_s)) {
        entries.append(b->text());
        // The entry is found by its filter value, since its visible text adds words around the
        // name.
        if (b->property("filterValue").toString() == u"Omar Khalil"_s)
            omar = b;
    }
    QCOMPARE(entries,
             (QStringList{u"All annotations"_s, u"My annotations"_s, u"Omar Khalil's annotations"_s}));
    omar->click();
    // Choosing an entry changes the store's filter, and the chip then shows the bare name. Both
    // are awaited, because the sheet closes before the screen has caught up.
    QTRY_COMPARE(h.screen->annotationStore()->filter(), u"Omar Khalil"_s);
    QTRY_COMPARE(chip->text(), u"Omar Khalil"_s);
    QStringList passing;
    for (const PackAnnotation& a : h.screen->annotations())
        if (h.screen->annotationStore()->shows(a))
            passing.append(a.id);
    QCOMPARE(passing, (QStringList{u"1"_s, u"2"_s}));
    // A hidden annotation takes no tap.
    h.tapPage(0.75, 0.75);
    // The tapped point (0.75, 0.75) lies inside box 3, which runs from 0.7 to 0.8 both ways and is
    // hidden by the filter. A selection here would mean that hidden annotations still catch
    // clicks.
    QTest::qWait(50);
    QVERIFY(!h.screen->selection()->selectedId());
}

// --- links ------------------------------------------------------------------------------------------------

void PackEditingTest::linksFollowTheHost_data()
{
    // The host column says which link settings the reader is opened with, and the value drawing,
    // used in the last row, adds an active tool. The outcome is either none or a prefix with its
    // argument: open: for the launcher, page: for the page reached, and vote: or quorvel: for the
    // callback. The same link appears with different hosts to show that the settings decide, not
    // the link alone.
    QTest::addColumn<QString>("link"); // fixture row name
    QTest::addColumn<QString>("host"); // "enabled", "vote", "quorvel", "enabled+vote", "follower"
    QTest::addColumn<QString>("outcome");
    QTest::newRow("https opens outside")
        << u"https"_s << u"enabled"_s << u"open:https://example.org/papers?id=7"_s;
    QTest::newRow("mailto opens outside")
        << u"mailto"_s << u"enabled"_s << u"open:mailto:secretary@example.org"_s;
    QTest::newRow("page destination jumps") << u"goto array"_s << u"enabled"_s << u"page:3"_s;
    // The same link as in the row above, which leads to page 3. A reader that follows a presenter
    // has to stay on page 1.
    QTest::newRow("follower ignores contents") << u"goto array"_s << u"follower"_s << u"page:1"_s;
    QTest::newRow("vote id in a fragment")
        << u"vote"_s << u"vote"_s << u"vote:3f2a9c4e-1b7d-4e8a-9c3f-2d6b8e1a7f40"_s;
    QTest::newRow("vote link without a vote host opens outside")
        << u"vote"_s << u"enabled"_s
        << u"open:https://example.org/meeting#openResolutionVote=3f2a9c4e-1b7d-4e8a-9c3f-2d6b8e1a7f40"_s;
    QTest::newRow("quorvel goes to the host")
        << u"quorvel"_s << u"quorvel"_s << u"quorvel:quorvel://review-room/12/status"_s;
    QTest::newRow("quorvel without its host does nothing") << u"quorvel"_s << u"enabled"_s << u"none"_s;
    // Run with web links and votes both on, so the link is refused for its scheme and not for lack
    // of a setting.
    QTest::newRow("javascript is never tappable") << u"javascript"_s << u"enabled+vote"_s << u"none"_s;
    QTest::newRow("file is never tappable") << u"file"_s << u"enabled+vote"_s << u"none"_s;
    QTest::newRow("web link while drawing") << u"https"_s << u"drawing"_s << u"none"_s;
}

void PackEditingTest::linksFollowTheHost()
{
    QFETCH(QString, link);
    QFETCH(QString, host);
    QFETCH(QString, outcome);
    Harness h;
    QStringList calls;
    IntNotifier follow;
    ReviewPackParams params;
    // The hosts vote and quorvel alone leave linksEnabled off. Their rows show that a callback is
    // enough to make its own kind of link work.
    params.linksEnabled = host.contains(u"enabled"_s) || host == u"follower"_s || host == u"drawing"_s;
    if (host.contains(u"vote"_s))
        params.onVoteLink = [&calls](QString id) { calls.append(u"vote:"_s + id); };
    // The lambda is a coroutine, and its capture lives in the lambda object, not in the
    // coroutine's frame. It uses calls before any point where it could be suspended, so the
    // reference is still good.
    if (host == u"quorvel"_s)
        params.onQuorvelLink = [&calls](QString url, QWidget*) -> QCoro::Task<bool> {
            calls.append(u"quorvel:"_s + url);
            co_return false;
        };
    if (host == u"follower"_s) {
        params.followPage = &follow;
    }
    h.open(params);
    // Links are read from the document separately from the page itself. A tap before they arrive
    // would find nothing, and the rows that expect none would pass for the wrong reason.
    QTRY_VERIFY(!h.screen->packLinks()->links().isEmpty());
    if (host == u"drawing"_s)
        h.screen->setTool(u"ink"_s);
    const auto fixture =
        std::find_if(testing::pdfFixtures().links.cbegin(), testing::pdfFixtures().links.cend(),
                     [&](const testing::PdfFixtureLink& l) { return l.name == link; });
    QVERIFY(fixture != testing::pdfFixtures().links.cend());
    const QSizeF points = h.screen->document()->pageSize(0);
    // The fixture gives the link's rectangle in the PDF's own units. linkArea turns it into pixels
    // for the shown page size, and the page's top left is added because the result is relative to
    // the page.
    const QRectF area = annoedit::linkArea(fixture->rect, points, h.page().size());
    h.tapView(h.page().topLeft() + area.center());
    // Both prefixes, open: and page:, are five characters long, so mid(5) leaves the address or
    // the page number.
    if (outcome.startsWith(u"open:"_s)) {
        QTRY_COMPARE(h.launcher->opened.size(), 1);
        QCOMPARE(h.launcher->opened.first().toString(), outcome.mid(5));
    } else if (outcome.startsWith(u"page:"_s)) {
        const int page = outcome.mid(5).toInt();
        // For page 1 there is no change to wait for. The pause after it applies to both cases and
        // shows that the reader stays where it is.
        if (page > 1)
            QTRY_COMPARE(h.screen->page(), page);
        QTest::qWait(100);
        QCOMPARE(h.screen->page(), page);
        QVERIFY(h.launcher->opened.isEmpty());
    } else if (outcome == u"none"_s) {
        QTest::qWait(100);
        QVERIFY(calls.isEmpty());
        QVERIFY(h.launcher->opened.isEmpty());
        QCOMPARE(h.screen->page(), 1);
    } else {
        // The callbacks write the same prefixes as the outcome column, so the record can be
        // compared directly. Exactly one call is allowed.
        QTRY_COMPARE(calls, QStringList{outcome});
        QVERIFY(h.launcher->opened.isEmpty());
    }
    h.settle();
}

// The document is the one whose first page carries links, but the params are left at their
// defaults. The list must stay empty, which means that links are not merely blocked on a click.
void PackEditingTest::noLinksWithoutHostSettings()
{
    Harness h;
    h.open();
    QTest::qWait(300);
    QVERIFY(h.screen->packLinks()->links().isEmpty());
}

// --- my notes ---------------------------------------------------------------------------------------------

namespace {

// Returns the visible input dialog or null. A dialog that has been answered but not yet deleted is
// skipped, because it is no longer visible.
FieldsDialog* prompt()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<FieldsDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Waits for the prompt, fills its first field and confirms. On a time-out QTRY_VERIFY returns from
// this function only, so the calling test carries on with its next line.
void answer(const QString& text)
{
    QTRY_VERIFY(prompt());
    prompt()->setText(0, text);
    prompt()->okButton()->click();
}

QStringList noteTexts(MyNotesPanel* panel)
{
    QStringList out;
    for (const PackAnnotation& n : panel->notes())
        out.append(n.noteText);
    return out;
}

// QTRY_VERIFY contains a plain return, which does not compile in a function that returns a
// pointer. Each one is therefore wrapped in a lambda without a result. The returned panel has
// finished its first load.
MyNotesPanel* openNotes(Harness& h)
{
    h.screen->lists()->notesButton()->click();
    MyNotesPanel* panel = nullptr;
    [&] { QTRY_VERIFY((panel = shown<MyNotesPanel>())); }();
    [&] { QTRY_VERIFY(panel && !panel->isLoading()); }();
    return panel;
}

} // namespace

void PackEditingTest::notesPanel()
{
    Harness h;
    // Page 0 stands for a note without a page, which matters when n-b is edited below.
    h.notes = {
        QJsonObject{{u"annotationId"_s, u"n-a"_s}, {u"pageNo"_s, 3}, {u"noteText"_s, u"Ask about Q3"_s}},
        QJsonObject{{u"annotationId"_s, u"n-b"_s}, {u"pageNo"_s, 0}, {u"noteText"_s, u"Bring forms"_s}}};
    h.open();
    QVERIFY(h.screen->lists()->notesButton()->isEnabled());
    MyNotesPanel* panel = openNotes(h);
    QCOMPARE(noteTexts(panel), (QStringList{u"Ask about Q3"_s, u"Bring forms"_s}));
    QCOMPARE(KitModalSheet::of(panel)->heightShare(), 0.70);
    // A blank note is not sent.
    panel->addButton()->click();
    QTRY_VERIFY(prompt());
    QCOMPARE(prompt()->windowTitle(), u"Add note"_s);
    answer(u"   "_s);
    QTest::qWait(50);
    // The spaces are trimmed before the check for an empty text, so nothing goes to the server.
    QVERIFY(h.server().requests("POST", kNotes).isEmpty());
    // A new note goes on the reader's page.
    panel->addButton()->click();
    answer(u" Check quorum "_s);
    QVERIFY(h.server().waitForRequest("POST", kNotes));
    QJsonObject body = objectOf(h.server().requests("POST", kNotes).first().body);
    // The outer spaces are trimmed from the text. The page is that of the reader, 1 after opening,
    // although the user never enters it.
    QCOMPARE(body.value(u"noteText"_s).toString(), u"Check quorum"_s);
    QCOMPARE(body.value(u"pageNo"_s).toInt(), 1);
    QCOMPARE(body.value(u"documentArchiveId"_s).toString(), kDocId);
    QTRY_COMPARE(panel->notes().size(), 3);
    // Editing the note without a page to nothing saves nothing-text and no page.
    for (QWidget* row : panel->findChildren<QWidget*>(u"noteRow"_s))
        if (row->property("noteId").toString() == u"n-b"_s)
            row->findChild<QToolButton*>(u"noteEdit"_s)->click();
    QTRY_VERIFY(prompt());
    // The prompt starts with the stored text, so confirming it unchanged would keep the note as it
    // was.
    QCOMPARE(prompt()->text(0), u"Bring forms"_s);
    answer(QString());
    QVERIFY(h.server().waitForRequest("PUT", kNote));
    body = objectOf(h.server().requests("PUT", kNote).first().body);
    QCOMPARE(body.value(u"noteText"_s).toString(), QString());
    // The note had page 0, and the update leaves the field out and does not send 0. An empty text
    // is allowed here, unlike when a note is added.
    QVERIFY(!body.contains(u"pageNo"_s));
    // Search on Enter asks the server.
    panel->searchField()->field()->setText(u"Ask"_s);
    QTest::keyClick(panel->searchField()->field(), Qt::Key_Return);
    // Only the note that contains the search text is left. The comparison is made by the server
    // handler in the harness, which receives the text as a query value.
    QTRY_COMPARE(noteTexts(panel), QStringList{u"Ask about Q3"_s});
    // Deleting asks nothing.
    panel->findChild<QWidget*>(u"noteRow"_s)->findChild<QToolButton*>(u"noteDelete"_s)->click();
    QVERIFY(h.server().waitForRequest("DELETE", kNote));
    // The search for Ask is still active, so the panel is empty once this one match is deleted,
    // though two other notes exist on the server.
    QTRY_VERIFY(panel->notes().isEmpty());
    QTRY_VERIFY(panel->findChild<QWidget*>(u"notesEmpty"_s)->isVisible());
    // A note with a page takes the reader there.
    panel->searchField()->field()->clear();
    QTest::keyClick(panel->searchField()->field(), Qt::Key_Return);
    // With the search cleared the remaining two return: n-b, now without text, and the added note.
    QTRY_COMPARE(panel->notes().size(), 2);
    // The added note was the first POST of this harness, so its id is n-1. Its page is 1, and a
    // click on its row closes the panel and leaves the reader on that page.
    QAbstractButton* pageRow = nullptr;
    for (QWidget* row : panel->findChildren<QWidget*>(u"noteRow"_s))
        if (row->property("noteId").toString() == u"n-1"_s)
            pageRow = qobject_cast<QAbstractButton*>(row);
    QVERIFY(pageRow);
    QTest::mouseClick(pageRow, Qt::LeftButton, Qt::NoModifier, QPoint(20, pageRow->height() / 2));
    QTRY_VERIFY(!shown<MyNotesPanel>());
    QCOMPARE(h.screen->page(), 1);
}

void PackEditingTest::notesPanelOffline()
{
    Harness h;
    h.notes = {
        QJsonObject{{u"annotationId"_s, u"n-a"_s}, {u"pageNo"_s, 3}, {u"noteText"_s, u"Ask about Q3"_s}}};
    h.open();
    MyNotesPanel* panel = openNotes(h);
    QCOMPARE(panel->notes().size(), 1);
    // Drops the connection for every method on both note routes, so listing, adding and deleting
    // all fail as they would without a network. This comes after the panel's first load, which
    // gives it notes to fall back on.
    h.server().setFault("*", kNotes, RouteFault::dropConnection());
    h.server().setFault("*", kNote, RouteFault::dropConnection());
    // Taken before the note is added, so that a reload caused by the add can be told from the
    // first load.
    const int before = panel->reloads();
    panel->addButton()->click();
    answer(u"Offline thought"_s);
    QTRY_VERIFY(panel->reloads() > before);
    // Listed from the queue, and waiting there.
    QTRY_VERIFY(noteTexts(panel).contains(u"Offline thought"_s));
    // pendingSync marks a note that waits to be sent. The next check shows the other half: the
    // server's list still has only its one note.
    QVERIFY(std::any_of(panel->notes().cbegin(), panel->notes().cend(),
                        [](const PackAnnotation& n) { return n.pendingSync; }));
    QVERIFY(h.notes.size() == 1);
    // A note deleted offline is gone at once.
    for (QWidget* row : panel->findChildren<QWidget*>(u"noteRow"_s))
        if (row->property("noteId").toString() == u"n-a"_s)
            row->findChild<QToolButton*>(u"noteDelete"_s)->click();
    QTRY_VERIFY(!noteTexts(panel).contains(u"Ask about Q3"_s));
    // Removing the stored note must not disturb the one still waiting to be sent.
    QVERIFY(noteTexts(panel).contains(u"Offline thought"_s));
}

// A refusal differs from a lost connection: the server has answered, so the note must not be
// queued as in notesPanelOffline. The user gets the reason, and the panel stays open for another
// try.
void PackEditingTest::notesPanelRefusal()
{
    Harness h;
    h.open();
    MyNotesPanel* panel = openNotes(h);
    h.server().route("POST", kNotes, [](const RecordedRequest&) {
        return TestResponse::json(QJsonObject{{u"message"_s, u"Notes are closed"_s}}, 403);
    });
    // The first load is already counted here, so an equal number at the end means that the refused
    // write started no reload.
    const int before = panel->reloads();
    panel->addButton()->click();
    answer(u"Too late"_s);
    QTRY_VERIFY(h.message().startsWith(u"Failed: "_s));
    QVERIFY(h.message().contains(u"Notes are closed"_s));
    // The panel stays, and no reload follows a refused write.
    QTest::qWait(50);
    QVERIFY(shown<MyNotesPanel>());
    QCOMPARE(panel->reloads(), before);
}

// --- lists and housekeeping -------------------------------------------------------------------------------

void PackEditingTest::annotationsListTabs()
{
    Harness h;
    // Stored on purpose in the order page 3, 2, 1. The list has to sort by page, and the pin on
    // page 1 must not appear in it.
    h.stored = {anno(u"b"_s, u"rectangle"_s, {0.5, 0.7, 0.1, 0.1}, u"Omar"_s, true, {}, {}, 3),
                anno(u"a"_s, u"highlight"_s, {0.5, 0.7, 0.1, 0.1}, u"Omar"_s, true, {}, u"Key figure"_s, 2),
                anno(u"p"_s, u"action"_s, {0.5, 0.7, 0.03, 0.05}, kMe, true)};
    int actionCalls = 0;
    // Counts the requests as well as answering them. The first item's address differs in case from
    // the member's own and must still be shown as Me. The second has nothing but an id, so the
    // fallback texts Action and Unassigned appear.
    h.server().route("GET", kActions, [&actionCalls](const RecordedRequest&) {
        ++actionCalls;
        return TestResponse::json(QJsonArray{QJsonObject{{u"id"_s, u"i-1"_s},
                                                         {u"text"_s, u"Send figures"_s},
                                                         {u"assignedToEmail"_s, u"AMIRA@northwind.example"_s},
                                                         {u"sourcePageNo"_s, 2}},
                                             QJsonObject{{u"id"_s, u"i-2"_s}}});
    });
    h.open();
    h.screen->lists()->openAnnotationsList();
    AnnotationsListSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = shown<AnnotationsListSheet>()));
    QCOMPARE(KitModalSheet::of(sheet)->heightShare(), 0.62);
    // Joins title and subtitle of every row, for instance "Key figure | Page 2 • Shared". One
    // comparison then covers number, order and texts of the rows.
    const auto rowTexts = [&sheet](const QString& name) {
        QStringList out;
        for (QWidget* row : sheet->findChildren<QWidget*>(name))
            out.append(row->findChild<KitText*>(u"rowTitle"_s)->text() + u" | "_s +
                       row->findChild<KitText*>(u"rowSubtitle"_s)->text());
        return out;
    };
    // By page, without action pins.
    QTRY_COMPARE(rowTexts(u"annotationRow"_s),
                 (QStringList{u"Key figure | Page 2 • Shared"_s, u"Box | Page 3 • Shared"_s}));
    sheet->selectTab(u"mine"_s);
    // The member's only annotation is the action pin, which the list leaves out, so this tab is
    // empty although something of theirs is stored.
    QTRY_COMPARE(sheet->findChild<KitText*>(u"listEmptyHint"_s)->text(), u"You have no annotations yet."_s);
    sheet->selectTab(u"actions"_s);
    QTRY_VERIFY(sheet->actionsLoaded());
    QTRY_COMPARE(rowTexts(u"actionRow"_s), (QStringList{u"Send figures | Me"_s, u"Action | Unassigned"_s}));
    sheet->selectTab(u"all"_s);
    sheet->selectTab(u"actions"_s);
    QTest::qWait(50);
    // Leaving the tab and coming back must not fetch again. The server's count and the sheet's own
    // count have to agree on one load.
    QCOMPARE(actionCalls, 1);
    QCOMPARE(sheet->actionLoads(), 1);
}

void PackEditingTest::actionFromTheList()
{
    Harness h;
    // The pin points to item i-9, so of the two items below only i-1 is without one. That is the
    // row clicked in this test.
    h.stored = {
        anno(u"pin"_s, u"action"_s, {0.5, 0.7, 0.03, 0.05}, kMe, true, uR"({"actionItemId":"i-9"})"_s)};
    h.server().route("GET", kActions, [](const RecordedRequest&) {
        return TestResponse::json(QJsonArray{
            QJsonObject{{u"id"_s, u"i-1"_s}, {u"text"_s, u"Send figures"_s}, {u"status"_s, u"Open"_s}},
            QJsonObject{{u"id"_s, u"i-9"_s}, {u"text"_s, u"Pinned"_s}, {u"status"_s, u"Open"_s}}});
    });
    // Saving an existing item is a POST to the item's own path, while a new item is posted to the
    // path without an id. The two need separate routes.
    h.server().route("POST", kActions + u"/{id}"_s, [](const RecordedRequest&) {
        return TestResponse::json(QJsonObject{{u"ok"_s, true}});
    });
    h.open();
    // An item without a pin opens the dialog itself; its save updates the item and says so.
    h.screen->lists()->openAnnotationsList();
    AnnotationsListSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = shown<AnnotationsListSheet>()));
    sheet->selectTab(u"actions"_s);
    QTRY_COMPARE(sheet->findChildren<QAbstractButton*>(u"actionRow"_s).size(), 2);
    sheet->findChildren<QAbstractButton*>(u"actionRow"_s).first()->click();
    // The list has to close before the dialog is looked for, so that the two are not open on top
    // of each other.
    QTRY_VERIFY(!shown<AnnotationsListSheet>());
    QPushButton* save = nullptr;
    QTRY_VERIFY((save = shown<QPushButton>(u"actionSheetSave"_s)));
    save->click();
    QVERIFY(h.server().waitForRequest("POST", kActions + u"/{id}"_s));
    // The id in the path shows that the clicked row, not the pinned item, was saved.
    QCOMPARE(h.server().requests("POST", kActions + u"/{id}"_s).first().path.section(u'/', -1), u"i-1"_s);
    QTRY_COMPARE(h.message(), u"Action updated"_s);
    h.settle();
}

void PackEditingTest::actionToolCreatesTheItemAndItsPin_data()
{
    // Three answers to the same save. Only the first returns an id, so only there does the pin
    // refer to an item; in the other two pinnedId is empty and the message tells the user what is
    // missing.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("pinnedId");
    const QString id = u"7d1e5c2a-0b4f-4c8e-9a63-2f1b8e4d6c90"_s;
    QTest::newRow("created") << 201 << (R"({"id":")" + id.toLatin1() + R"("})") << u"Action created"_s << id;
    QTest::newRow("saved without an id")
        << 204 << QByteArray()
        << u"Action saved, but the server returned no id — it may not appear in the list."_s << QString();
    // A refused action still leaves its pin, without an item behind it, and says why.
    QTest::newRow("refused") << 400 << QByteArray(R"({"message":"The assignee is not in this meeting."})")
                             << u"Could not save the action: The assignee is not in this meeting."_s
                             << QString();
}

void PackEditingTest::actionToolCreatesTheItemAndItsPin()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    QFETCH(QString, pinnedId);
    Harness h;
    h.server().route("POST", kActions, [status, answer](const RecordedRequest&) {
        return TestResponse::bytes(answer, "application/json", status);
    });
    // Stands in for the shared fake here. It adds the id and the author to the sent pin and
    // appends it to stored, which is where the reload at the end of the test finds it.
    h.server().route("POST", kAnnotations, [&h](const RecordedRequest& r) {
        QJsonObject o = objectOf(r.body);
        o.insert(u"annotationId"_s, u"pin-%1"_s.arg(h.nextId++));
        o.insert(u"createdByName"_s, kMe);
        h.stored.append(o);
        return TestResponse::json(o);
    });
    h.open();
    // Remembered before the tap, since both the action and the pin must name the page that was
    // shown then.
    const int page = h.screen->page();
    h.screen->setTool(u"action"_s);
    // Tapped at the right edge: the pin is kept on the page.
    h.tapPage(0.995, 0.5);
    ActionItemSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = shown<ActionItemSheet>()));
    sheet->findChild<QPlainTextEdit*>(u"actionDetails"_s)->setPlainText(u" Circulate the revised budget "_s);
    sheet->findChild<QPushButton*>(u"actionSheetSave"_s)->click();

    QVERIFY(h.server().waitForRequest("POST", kActions));
    const QJsonObject action = objectOf(h.server().requests("POST", kActions).first().body);
    // The text was typed with a space at each end and is sent without them.
    QCOMPARE(action.value(u"text"_s).toString(), u"Circulate the revised budget"_s);
    QCOMPARE(action.value(u"sourcePageNo"_s).toInt(), page);
    QCOMPARE(action.value(u"sourceDocumentArchiveId"_s).toString(), kDocId);

    // The pin is posted after the action, because it carries the id that the action's answer
    // returned.
    QVERIFY(h.server().waitForRequest("POST", kAnnotations));
    QCOMPARE(h.server().requests("POST", kAnnotations).size(), 1);
    const QJsonObject pin = objectOf(h.server().requests("POST", kAnnotations).first().body);
    QCOMPARE(pin.value(u"annotationType"_s).toString(), u"action"_s);
    QCOMPARE(pin.value(u"pageNo"_s).toInt(), page);
    // The tap at 0.995 would put a pin of width 0.03 past the right edge. It is moved back to 1 -
    // 0.03 = 0.97, so it fits on the page exactly.
    QCOMPARE(pin.value(u"x"_s).toDouble(), 0.97);
    QCOMPARE(pin.value(u"width"_s).toDouble(), 0.03);
    QCOMPARE(pin.value(u"height"_s).toDouble(), 0.05);
    QCOMPARE(AnnotationData::decode(pin.value(u"annotationDataJson"_s).toString()).actionItemId, pinnedId);
    QTRY_COMPARE(h.message(), message);
    h.settle();
    // The reader reloads and shows the pin.
    QTRY_COMPARE(h.screen->annotations().size(), 1);
    QCOMPARE(h.screen->annotations().first().annotationType, u"action"_s);
}

void PackEditingTest::privatePurge()
{
    Harness h;
    h.open();
    spawn(h.screen->lists()->deleteMyPrivateAnnotations());
    // With nothing to delete, the user gets a message at once and is not asked to confirm
    // anything.
    QTRY_COMPARE(h.message(), u"No private annotations to delete."_s);
    QVERIFY(!shown<ConfirmDialog>());
    // Three of the four are private and the member's own. Number 2 is shared and by someone else,
    // and its place in the middle shows that it is skipped and does not end the run.
    h.stored = {anno(u"1"_s, u"rectangle"_s, {0.5, 0.7, 0.1, 0.1}, kMe, false),
                anno(u"2"_s, u"rectangle"_s, {0.5, 0.7, 0.1, 0.1}, u"Omar"_s, true),
                anno(u"3"_s, u"ink"_s, {0.5, 0.7, 0.1, 0.1}, kMe, false),
                anno(u"4"_s, u"note"_s, {0.5, 0.7, 0.1, 0.1}, kMe, false)};
    // Changing the fake's list does not reach the screen by itself. Only a reload brings the four
    // annotations in.
    spawn(h.screen->annotationStore()->reload());
    QTRY_COMPARE(h.screen->annotations().size(), 4);
    spawn(h.screen->lists()->deleteMyPrivateAnnotations());
    ConfirmDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shown<ConfirmDialog>()));
    QCOMPARE(dialog->findChild<KitText*>(u"confirmDialogText"_s)->text(),
             u"Delete 3 private annotation(s)? This cannot be undone."_s);
    dialog->confirmButton()->click();
    QVERIFY(h.server().waitForRequest("DELETE", kAnnotation, 3));
    QStringList order;
    for (const RecordedRequest& r : h.server().requests("DELETE", kAnnotation))
        order.append(r.path.section(u'/', -1));
    // The deletions follow the order of the list. The order and the missing 2 are checked in one
    // comparison.
    QCOMPARE(order, (QStringList{u"1"_s, u"3"_s, u"4"_s}));
    QTRY_COMPARE(h.message(), u"Deleted 3 private annotation(s)."_s);
    QTRY_COMPARE(h.screen->annotations().size(), 1);
}

void PackEditingTest::markAsRead_data()
{
    // The stored version is the higher of the cached and the server's one: 4 against 3 gives 4,
    // and 2 against 5 gives 5. With neither known it is 1. The values 0 and -1 are markers of the
    // test and are never stored or sent.
    QTest::addColumn<qint64>("cached"); // 0: none stored
    QTest::addColumn<int>("server");    // -1: unreachable
    QTest::addColumn<qint64>("stored");
    QTest::newRow("nothing cached, server unreachable") << qint64(0) << -1 << qint64(1);
    QTest::newRow("cached newer than the server") << qint64(4) << 3 << qint64(4);
    QTest::newRow("server newer") << qint64(2) << 5 << qint64(5);
}

void PackEditingTest::markAsRead()
{
    QFETCH(qint64, cached);
    QFETCH(int, server);
    QFETCH(qint64, stored);
    Harness h;
    if (server < 0)
        h.server().setFault("GET", kVersion, RouteFault::dropConnection());
    else
        h.server().route("GET", kVersion, [server](const RecordedRequest&) {
            return TestResponse::json(QJsonObject{{u"currentVersion"_s, server}});
        });
    // Read from the same scope that the screen is built with, so the test and the screen share one
    // store. The cached version is set before open(), as if left from an earlier visit.
    const std::shared_ptr<PackVersionStore> store = h.member.scope->read(packVersionStoreProvider);
    if (cached > 0)
        store->setCached(h.meeting, cached);
    h.open();
    spawn(h.screen->lists()->markAsRead());
    QTRY_COMPARE(h.message(), u"Marked as read."_s);
    // The acknowledged version is kept under the meeting id, and the new id of each harness makes
    // sure that no earlier row has left one there.
    QCOMPARE(store->acknowledged(h.meeting), stored);
}

void PackEditingTest::menuEntries()
{
    Harness h;
    h.stored = {anno(u"1"_s, u"rectangle"_s, {0.5, 0.7, 0.1, 0.1}, u"Omar"_s, true)};
    h.open();
    // Identifies the entries by the data of their actions and not by their text, so the comparison
    // does not depend on the wording. The menu is closed again before the list is returned.
    const auto entries = [&h] {
        QStringList out;
        for (QAction* a : h.screen->openMenu()->actions())
            out.append(a->data().toString());
        h.screen->openMenu()->close();
        return out;
    };
    // The only annotation is another member's shared one, so the full list has no entry for
    // deleting private annotations.
    QCOMPARE(entries(), (QStringList{u"fullscreen"_s, u"thumbs"_s, u"annotations"_s, u"page"_s, u"versions"_s,
                                     u"mark_read"_s, u"download"_s, u"refresh"_s}));
    h.stored.append(anno(u"2"_s, u"rectangle"_s, {0.5, 0.7, 0.1, 0.1}, kMe, false));
    spawn(h.screen->annotationStore()->reload());
    QTRY_COMPARE(h.screen->annotations().size(), 2);
    // One private annotation of the member's own is enough to bring the entry in.
    QVERIFY(entries().contains(u"delete_private"_s));
}

void PackEditingTest::screenshots_data()
{
    testing::addAppearanceRows();
}

void PackEditingTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    // Language and theme are set before the harness is built, so the widgets are created with them
    // from the start.
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const QString variant = testing::appearanceName(dark, arabic);
    // The short wait lets pending layout and painting finish. The whole window around the widget
    // is grabbed, so a sheet is pictured together with what lies behind it. A failed save returns
    // from this lambda only, and the remaining pictures are still taken.
    const auto save = [&variant](QWidget* w, const QString& name) {
        QTest::qWait(60);
        QVERIFY(
            w->window()->grab().save(testing::screenshotPath(u"pack_editing_"_s + name + u"_"_s + variant)));
    };
    Harness h;
    // The three annotations feed different pictures: the member's own box for the frame and the
    // first details sheet, another member's highlight for the second, and a private note that
    // fills the list of own annotations and gives the purge dialog something to count.
    h.stored = {anno(u"r"_s, u"rectangle"_s, {0.5, 0.7, 0.35, 0.1}, kMe, true,
                     uR"({"color":"#d81b60","lineWidth":3})"_s),
                anno(u"o"_s, u"highlight"_s, {0.5, 0.85, 0.4, 0.03}, u"Omar Khalil"_s, true,
                     uR"({"color":"#f9a825"})"_s, arabic ? u"رقم مهم"_s : u"Key figure"_s),
                anno(u"n"_s, u"note"_s, {0.9, 0.6, 0.03, 0.05}, kMe, false, {}, u"Ask"_s, 2)};
    h.notes = {QJsonObject{{u"annotationId"_s, u"n-a"_s},
                           {u"pageNo"_s, 3},
                           {u"noteText"_s, arabic ? u"اسأل عن الربع الثالث"_s : u"Ask about Q3"_s}}};
    h.server().route("GET", kActions, [](const RecordedRequest&) {
        return TestResponse::json(QJsonArray{QJsonObject{{u"id"_s, u"i-1"_s},
                                                         {u"text"_s, u"Send figures"_s},
                                                         {u"assignedToName"_s, u"Omar Khalil"_s},
                                                         {u"sourcePageNo"_s, 2}}});
    });
    h.open();
    // open() waits for the page's place but not for its rendered image. Without this line the
    // first picture could show a blank page.
    QTRY_VERIFY(!h.screen->pageView()->image().isNull());
    h.tapPage(0.6, 0.75);
    QTRY_VERIFY(h.screen->selection()->gizmoBar()->isVisible());
    save(h.screen, u"frame"_s);
    h.screen->selection()->editAnnotation(h.screen->annotations().first());
    QTRY_VERIFY(shown<AnnotationDetailsSheet>());
    save(shown<AnnotationDetailsSheet>(), u"details_own"_s);
    // Each sheet is dismissed and awaited before the next one opens. Otherwise shown() could
    // return the old sheet, and the next picture would contain both.
    KitModalSheet::of(shown<AnnotationDetailsSheet>())->dismiss();
    QTRY_VERIFY(!shown<AnnotationDetailsSheet>());
    h.screen->selection()->editAnnotation(h.screen->annotations().at(1));
    QTRY_VERIFY(shown<AnnotationDetailsSheet>());
    save(shown<AnnotationDetailsSheet>(), u"details_other"_s);
    KitModalSheet::of(shown<AnnotationDetailsSheet>())->dismiss();
    QTRY_VERIFY(!shown<AnnotationDetailsSheet>());
    h.screen->selection()->pickFilter();
    QTRY_VERIFY(shown<AnnotationFilterSheet>());
    save(shown<AnnotationFilterSheet>(), u"filter"_s);
    KitModalSheet::of(shown<AnnotationFilterSheet>())->dismiss();
    QTRY_VERIFY(!shown<AnnotationFilterSheet>());
    MyNotesPanel* panel = openNotes(h);
    save(panel, u"notes"_s);
    KitModalSheet::of(panel)->dismiss();
    QTRY_VERIFY(!shown<MyNotesPanel>());
    // Emptied on the server's side, so the panel opened next loads an empty list and shows its
    // empty state.
    h.notes.clear();
    panel = openNotes(h);
    save(panel, u"notes_empty"_s);
    KitModalSheet::of(panel)->dismiss();
    QTRY_VERIFY(!shown<MyNotesPanel>());
    h.screen->lists()->openAnnotationsList();
    AnnotationsListSheet* list = nullptr;
    QTRY_VERIFY((list = shown<AnnotationsListSheet>()));
    save(list, u"list_all"_s);
    list->selectTab(u"mine"_s);
    save(list, u"list_mine"_s);
    list->selectTab(u"actions"_s);
    // The actions are fetched when their tab is first opened, so the picture has to wait for them.
    QTRY_VERIFY(list->actionsLoaded());
    save(list, u"list_actions"_s);
    KitModalSheet::of(list)->dismiss();
    QTRY_VERIFY(!shown<AnnotationsListSheet>());
    spawn(h.screen->lists()->deleteMyPrivateAnnotations());
    QTRY_VERIFY(shown<ConfirmDialog>());
    save(shown<ConfirmDialog>(), u"purge"_s);
    // Rejecting the dialog lets the waiting task end without deleting anything, and settle() then
    // sees the screen idle before the harness is destroyed.
    shown<ConfirmDialog>()->reject();
    h.settle();
}

} // namespace quorvel

QTEST_MAIN(quorvel::PackEditingTest)
#include "tst_pack_editing.moc"
