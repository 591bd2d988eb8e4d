/*
 * Drives the room sign-off screen through its widgets against a test server, from drawing a
 * signature to sending the decision. Each test builds a Harness, which owns the server, the
 * session scope, the stored annotations and the window that holds the screen. signCurrentPage
 * waits for the signature dialog, so the tests start it as a detached coroutine, draw on the pad
 * with signOnPad and then wait for a flag. Results are read back from the screen's texts and from
 * the requests the server recorded. The offline store is shared and has to be open before the
 * first Harness exists.
 */
#include "core/l10n/l10n.h"
#include "core/offline/offline_store_providers.h"
#include "core/offline/offline_test_support.h"
#include "core/pack/annotation_data.h"
#include "core/pdf/pdf_engine.h"
#include "core/platform/platform_registry.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/pdf_document_view.h"
#include "core/widgets/resilient_pdf_view.h"
#include "core/widgets/signature_pad.h"
#include "features/review_rooms/ui/review_room_sign_screen.h"
#include "session/settings_providers.h"
#include "support/member_scope.h"
#include "support/pack_fixture.h"
#include "support/page_window.h"
#include "support/private_runtime_folder.h"
#include "support/run_offline_store.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString& kAnnotations = testing::kPackAnnotations;
const QString kSubmit = u"/ReviewRooms/MyTasks/Submit"_s;

QByteArray buildPack(int pages)
{
    return testing::packPdf(pages, [](QPainter& painter, int page) {
        painter.drawText(60, 120, u"Room document page %1"_s.arg(page));
    });
}

// start is the document's first page within the combined pack, counted from 1. The archive id is
// derived from the id, d2 giving arch-d2, so a posted signature can be matched to its document.
QJsonObject doc(const QString& id, int start, int pages)
{
    return {{u"reviewRoomDocumentId"_s, id},
            {u"documentArchiveId"_s, u"arch-"_s + id},
            {u"title"_s, u"Document "_s + id},
            {u"startPageNumber"_s, start},
            {u"pageCount"_s, pages}};
}

ReviewRoomTask roomWith(const QJsonArray& documents)
{
    return ReviewRoomTask::fromJson(QJsonObject{{u"roomId"_s, u"room-7"_s},
                                                {u"roomTitle"_s, u"Minutes"_s},
                                                {u"purpose"_s, u"ForSignOff"_s},
                                                {u"reviewerId"_s, u"rv-7"_s},
                                                {u"documents"_s, documents}});
}

// The ranges follow each other without gaps: pages 1 to 3, 4 to 8 and 9 to 10, which adds up to
// the 10 pages the harness serves.
QJsonArray threeDocs()
{
    return {doc(u"d1"_s, 1, 3), doc(u"d2"_s, 4, 5), doc(u"d3"_s, 9, 2)};
}

// The default box, 0.4 by 0.13 at (0.3, 0.8) in page fractions, equals the one the screen posts.
// The id is built from the page number, so two signatures for the same page would share an id.
QJsonObject signature(int page, const QString& data, double w = 0.4, double h = 0.13,
                      const QString& note = {})
{
    return {{u"annotationId"_s, u"s%1"_s.arg(page)},
            {u"pageNo"_s, page},
            {u"annotationType"_s, u"signature"_s},
            {u"x"_s, 0.3},
            {u"y"_s, 0.8},
            {u"width"_s, w},
            {u"height"_s, h},
            {u"noteText"_s, note},
            {u"annotationDataJson"_s, data},
            {u"isShared"_s, false}};
}

// Harness reads the store member while it is being built, so no Harness may be made before
// initTestCase has opened this.
testing::RunOfflineStore sharedOffline;

struct Harness : testing::PageWindow {
    // Declared before annotationStore, whose initialiser takes member.server.
    testing::MemberScope member{testing::memberSession(u"Daniel Okafor"_s),
                                {offlineStoreProvider.overrideWithValue(sharedOffline.store),
                                 orgAllowsBiometricProvider.overrideWithValue(false)}};
    testing::FakePackAnnotations annotationStore{member.server, u"an"_s};
    // An alias of the fake's own list: what a test assigns here before openRoom is what the screen
    // loads.
    QList<QJsonObject>& annotations = annotationStore.stored;
    // Turns null by itself when the screen is deleted, which is how signAllThenSubmit sees that
    // submitting has closed it.
    QPointer<ReviewRoomSignScreen> page;

    Harness()
    {
        member.server.route("GET", u"/ReviewRooms/Pack"_s, [](const RecordedRequest&) {
            static const QByteArray pdf = buildPack(10);
            return TestResponse::bytes(pdf, "application/pdf");
        });
        member.server.route("POST", kSubmit, [](const RecordedRequest&) { return TestResponse::empty(204); });
        showWindow(QSize(900, 1000));
    }

    // The screen holds on to member.scope, so it has to go while that scope still exists. The
    // PageWindow base would be too late for this, because a base is destroyed after the members of
    // the derived class.
    ~Harness() { closePages(); }

    ReviewRoomSignScreen* openRoom(const QJsonArray& documents)
    {
        // An empty page goes in first, so the sign screen is not the bottom of the stack.
        stack->push(new QWidget);
        page = PageWindow::open(new ReviewRoomSignScreen(*member.scope, roomWith(documents)));
        return page;
    }

    // The page count stays at 0 until the pack is open. On a timeout the macro returns from this
    // helper, so the helper has to be void.
    void waitViewer() { QTRY_VERIFY_WITH_TIMEOUT(page->pageCount() > 0, 20000); }

    QList<RecordedRequest> created() const { return member.server.requests("POST", kAnnotations); }
};

template <class W> W* shownTop()
{
    // Gives null when no such window is visible, so callers can poll it while the dialog is still
    // on its way.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<W*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Draws two strokes on the open pad and confirms it.
void signOnPad(bool signAll, bool expectSignAll)
{
    SignatureDialog* pad = nullptr;
    QTRY_VERIFY((pad = shownTop<SignatureDialog>()) != nullptr);
    QTRY_VERIFY(pad->canvas()->width() > 0);
    // signAll may be true only together with expectSignAll: without the offer signAllBox() is
    // null, and it is dereferenced below.
    QCOMPARE(pad->signAllBox() != nullptr, expectSignAll);
    SignatureCanvas* canvas = pad->canvas();
    const auto send = [canvas](QEvent::Type type, QPointF at) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    };
    // Two zigzags of 6 and 4 points. The first goes from (20, 40) to (95, 52) in steps of 15, with
    // y switching between 40 and 52; the second goes from (20, 110) to (65, 122). The release
    // repeats the place of the last move and adds no point, so the result is 10 points with a
    // break at 6.
    for (int points : {6, 4}) {
        const double top = points == 6 ? 40 : 110;
        send(QEvent::MouseButtonPress, {20, top});
        for (int i = 1; i < points; ++i)
            send(QEvent::MouseMove, {20.0 + i * 15, top + (i % 2) * 12});
        send(QEvent::MouseButtonRelease, {20.0 + (points - 1) * 15, top + ((points - 1) % 2) * 12});
    }
    if (signAll)
        pad->signAllBox()->setChecked(true);
    pad->useButton()->click();
}

QImage overlayImage(ReviewRoomSignScreen* page, int pageNo)
{
    // A new QImage has undefined contents, so without the white fill the pixel comparisons in
    // overlays() would mean nothing.
    QImage image(400, 560, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    page->paintPageOverlays(p, pageNo, QRectF(0, 0, 400, 560));
    p.end();
    return image;
}

} // namespace

class ReviewRoomSignOffTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        testing::usePrivateRuntimeFolder();
        PdfEngine::instance().setTestCommandsEnabled(true);
        sharedOffline.open(QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC));
    }
    void cleanupTestCase()
    {
        sharedOffline.close();
        PlatformRegistry::instance().clear();
    }
    // QtTest calls this after each test and data row, failed ones included. An Arabic screenshot
    // row would otherwise leave a language in which the English texts compared elsewhere do not
    // match.
    void cleanup() { L10n::setLanguage(AppLanguage::english); }

    void signAllThenSubmit();
    void oneUnsignedDocument();
    void noDocuments();
    void overlays();
    void screenshots_data();
    void screenshots();
};

void ReviewRoomSignOffTest::signAllThenSubmit()
{
    Harness h;
    ReviewRoomSignScreen* page = h.openRoom(threeDocs());
    // Until the pack is open the title carries no page number.
    QCOMPARE(page->page()->title(), u"Sign off"_s);
    h.waitViewer();
    QCOMPARE(page->page()->title(), u"Sign — page 1 / 10"_s);
    QCOMPARE(page->bottomText(), u"0 of 3 documents signed"_s);
    QVERIFY(!page->submitButton()->isEnabled());

    // The page and the flag go in as parameters, because a coroutine keeps copies of its
    // parameters in its frame. Captures would live in the lambda object, which is gone after this
    // statement while the coroutine still waits for the pad.
    const auto done = std::make_shared<bool>(false);
    spawn([](ReviewRoomSignScreen* p, std::shared_ptr<bool> out) -> QCoro::Task<> {
        co_await p->signCurrentPage();
        *out = true;
    }(page, done));
    signOnPad(true, true);
    QTRY_VERIFY(*done);
    QCOMPARE(h.message(), u"Signed 3 documents"_s);
    const QList<RecordedRequest> created = h.created();
    QCOMPARE(created.size(), 3);
    QList<int> pages;
    for (const RecordedRequest& r : created) {
        const QJsonObject body = r.json().toObject();
        pages.append(body.value(u"pageNo"_s).toInt());
        QCOMPARE(body.value(u"annotationType"_s).toString(), u"signature"_s);
        // Compared as a QJsonValue, since toBool() gives false for a missing key as well.
        QCOMPARE(body.value(u"isShared"_s), QJsonValue(false));
        QCOMPARE(body.value(u"x"_s).toDouble(), 0.3);
        QCOMPARE(body.value(u"y"_s).toDouble(), 0.8);
        QCOMPARE(body.value(u"width"_s).toDouble(), 0.4);
        QCOMPARE(body.value(u"height"_s).toDouble(), 0.13);
        QCOMPARE(body.value(u"noteText"_s).toString(), u"Daniel Okafor"_s);
        const AnnotationData data = AnnotationData::decode(body.value(u"annotationDataJson"_s).toString());
        QCOMPARE(data.colorHex(), u"#161c26"_s);
        QCOMPARE(data.lineWidth, 2.4);
        QVERIFY(data.pointsInBox);
        QCOMPARE(data.points.size(), 10);
        // The break is the index of the first point of the second stroke.
        QCOMPARE(data.strokeBreaks, QList<int>{6});
        for (const InkPoint& p : data.points)
            QVERIFY(p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1);
    }
    // One signature on the first page of each document, in document order, so index 1 below
    // belongs to d2.
    QCOMPARE(pages, (QList<int>{1, 4, 9}));
    QCOMPARE(created.at(1).json().toObject().value(u"documentArchiveId"_s).toString(), u"arch-d2"_s);
    QTRY_COMPARE(page->bottomText(), u"3 of 3 documents signed"_s);
    QVERIFY(page->submitButton()->isEnabled());

    page->submitButton()->click();
    QTRY_VERIFY(Harness::dialog<ChoiceDialog>(u"submitSignOffDialog"_s));
    Harness::answer(u"submitSignOffDialog"_s, u"submit"_s);
    QTRY_VERIFY(!h.page);
    const QList<RecordedRequest> submits = h.member.server.requests("POST", kSubmit);
    QCOMPARE(submits.size(), 1);
    const QJsonObject body = submits.first().json().toObject();
    QCOMPARE(body.value(u"status"_s).toString(), u"SignedOff"_s);
    QCOMPARE(body.value(u"reviewerId"_s).toString(), u"rv-7"_s);
    QCOMPARE(body.value(u"markReviewed"_s), QJsonValue(true));
    // decisionNote is JSON text inside a JSON string and needs a second parse. Text that does not
    // parse gives an empty object and fails the comparison.
    const QJsonObject note =
        QJsonDocument::fromJson(body.value(u"decisionNote"_s).toString().toUtf8()).object();
    QCOMPARE(note.value(u"documentStatuses"_s).toObject(),
             (QJsonObject{{u"d1"_s, u"SignedOff"_s}, {u"d2"_s, u"SignedOff"_s}, {u"d3"_s, u"SignedOff"_s}}));
    QCOMPARE(h.message(), u"Sign-off submitted"_s);
}

// Page 2 lies in d1 and page 5 in d2, so a signature on a later page of a document counts for it
// too, and d3 alone is open. Signing goes to the current page 1, which is in d1 again: the count
// stays at 2 of 3 and submitting stays blocked.
void ReviewRoomSignOffTest::oneUnsignedDocument()
{
    Harness h;
    // No points at all: a signature counts by being there, not by its strokes.
    const QString data = u"{\"points\":[]}"_s;
    h.annotations = {signature(2, data), signature(5, data)};
    ReviewRoomSignScreen* page = h.openRoom(threeDocs());
    h.waitViewer();
    QTRY_COMPARE(page->bottomText(), u"2 of 3 documents signed"_s);
    const auto done = std::make_shared<bool>(false);
    spawn([](ReviewRoomSignScreen* p, std::shared_ptr<bool> out) -> QCoro::Task<> {
        co_await p->signCurrentPage();
        *out = true;
    }(page, done));
    signOnPad(false, false); // no sign-all offer for one document
    QTRY_VERIFY(*done);
    QCOMPARE(h.message(), u"Signature added"_s);
    QCOMPARE(h.created().size(), 1);
    QCOMPARE(h.created().first().json().toObject().value(u"pageNo"_s).toInt(), 1);
    QCOMPARE(page->bottomText(), u"2 of 3 documents signed"_s);
    QVERIFY(!page->submitButton()->isEnabled());
}

// Without documents there is no count to complete. Here one signature enables the submit button,
// and the request then carries an empty status map.
void ReviewRoomSignOffTest::noDocuments()
{
    Harness h;
    ReviewRoomSignScreen* page = h.openRoom({});
    h.waitViewer();
    QCOMPARE(page->bottomText(), u"No documents"_s);
    QVERIFY(!page->submitButton()->isEnabled());
    const auto done = std::make_shared<bool>(false);
    spawn([](ReviewRoomSignScreen* p, std::shared_ptr<bool> out) -> QCoro::Task<> {
        co_await p->signCurrentPage();
        *out = true;
    }(page, done));
    signOnPad(false, false);
    QTRY_VERIFY(*done);
    // A page of no document: the signature names no stored document.
    QCOMPARE(h.created().first().json().toObject().value(u"documentArchiveId"_s).toString(), QString());
    QTRY_VERIFY(page->submitButton()->isEnabled());
    page->submitButton()->click();
    QTRY_VERIFY(Harness::dialog<ChoiceDialog>(u"submitSignOffDialog"_s));
    Harness::answer(u"submitSignOffDialog"_s, u"submit"_s);
    QTRY_COMPARE(h.member.server.requests("POST", kSubmit).size(), 1);
    const QJsonObject body = h.member.server.requests("POST", kSubmit).first().json().toObject();
    // Compared as text, which also pins down that documentStatuses comes first and is written even
    // when it is empty.
    QVERIFY(body.value(u"decisionNote"_s).toString().startsWith(u"{\"documentStatuses\":{},"_s));
    QCOMPARE(body.value(u"markReviewed"_s), QJsonValue(true));
}

void ReviewRoomSignOffTest::overlays()
{
    // The same two strokes, once relative to the box and once as fractions of the page.
    const QString inBox =
        u"{\"color\":\"#1f7d32\",\"lineWidth\":3,\"pointsInBox\":true,\"strokeBreaks\":[3],\"points\":["
        "{\"x\":0.1,\"y\":0.2},{\"x\":0.5,\"y\":0.8},{\"x\":0.9,\"y\":0.3},"
        "{\"x\":0.2,\"y\":0.9},{\"x\":0.8,\"y\":0.9}]}"_s;
    // Strokes in page fractions are stored as lists of points.
    QJsonArray strokes;
    // The same five points as inBox, split at its break index 3. The loop maps them onto the page
    // with the box from signature(): (0.1, 0.2) becomes (0.3 + 0.1 * 0.4, 0.8 + 0.2 * 0.13) =
    // (0.34, 0.826).
    const QList<QList<QPointF>> boxStrokes{{{0.1, 0.2}, {0.5, 0.8}, {0.9, 0.3}}, {{0.2, 0.9}, {0.8, 0.9}}};
    for (const QList<QPointF>& stroke : boxStrokes) {
        QJsonArray points;
        for (const QPointF& p : stroke)
            points.append(QJsonObject{{u"x"_s, 0.3 + p.x() * 0.4}, {u"y"_s, 0.8 + p.y() * 0.13}});
        strokes.append(points);
    }
    const QString onPage = QString::fromUtf8(
        QJsonDocument(QJsonObject{{u"color"_s, u"#1f7d32"_s}, {u"lineWidth"_s, 3}, {u"strokes"_s, strokes}})
            .toJson(QJsonDocument::Compact));

    Harness h;
    // One case per page, so each can be painted alone: 2 in box form and 3 in page form, both with
    // a name, 4 with zero width, 6 with a name of spaces and 7 with no name.
    h.annotations = {signature(2, inBox, 0.4, 0.13, u"Daniel Okafor"_s),
                     signature(3, onPage, 0.4, 0.13, u"Daniel Okafor"_s), signature(4, inBox, 0, 0.13),
                     signature(6, inBox, 0.4, 0.13, u"  "_s), signature(7, inBox, 0.4, 0.13)};
    ReviewRoomSignScreen* page = h.openRoom(threeDocs());
    // Painting the overlays needs the loaded annotations but not the opened pack, so the viewer is
    // not waited for.
    QTRY_COMPARE(page->annotations().size(), 5);
    const QImage a = overlayImage(page, 2);
    const QImage b = overlayImage(page, 3);
    // Size and format are taken from a, because images that differ in either compare as unequal.
    QImage blank(a.size(), a.format());
    blank.fill(Qt::white);
    QVERIFY(a != blank);
    // Both point forms land on the same pixels.
    QCOMPARE(a, b);
    // No box, nothing drawn.
    QCOMPARE(overlayImage(page, 4), blank);
    // A blank name draws no line under the strokes.
    QCOMPARE(overlayImage(page, 6), overlayImage(page, 7));
    // Pages 2 and 6 have the same strokes and box, so the difference comes from the name line.
    QVERIFY(overlayImage(page, 6) != a);
    // The strokes are drawn across the box in the stored colour, not gathered in one spot.
    QRect inked;
    // Builds the bounding box of the pixels in exactly the stored colour; blended edge pixels do
    // not match and are left out. The stroke points lie between x = 136 and x = 264.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixelColor(x, y) == QColor(0x1f, 0x7d, 0x32))
                inked |= QRect(x, y, 1, 1);
    // The box spans 120..280 by 448..520.8 of the 400 by 560 page.
    QVERIFY2(inked.left() < 150 && inked.right() > 250,
             qPrintable(u"%1..%2"_s.arg(inked.left()).arg(inked.right())));
    // The lowest stroke point is at 448 + 0.9 * 72.8 = 513.5, so the limit of 545 leaves room
    // below the strokes.
    QVERIFY2(
        inked.top() >= 447 && inked.bottom() < 545,
        qPrintable(u"%1..%2"_s.arg(inked.top()).arg(inked.bottom()))); // the name line sits under the box
}

void ReviewRoomSignOffTest::screenshots_data()
{
    testing::addAppearanceRows();
}

void ReviewRoomSignOffTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    // Theme and language are set before the harness, so the window is built with them.
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    Harness h;
    const QString inBox =
        u"{\"pointsInBox\":true,\"lineWidth\":2.4,\"points\":[{\"x\":0.05,\"y\":0.7},{\"x\":0.3,\"y\":0.2},"
        "{\"x\":0.5,\"y\":0.8},{\"x\":0.7,\"y\":0.25},{\"x\":0.95,\"y\":0.6}]}"_s;
    h.annotations = {signature(1, inBox, 0.4, 0.13, u"Daniel Okafor"_s)};
    ReviewRoomSignScreen* page = h.openRoom(threeDocs());
    h.waitViewer();
    QTRY_COMPARE(page->signedPages().size(), 1);
    // The whole first page, with its signature near the foot.
    page->pdfView()->viewer()->fitPage(1);
    // The image of the page can arrive well after fitPage; a grab before that would lack the
    // page's contents. The fixed wait then leaves time to repaint.
    QTRY_VERIFY_WITH_TIMEOUT(!page->pdfView()->viewer()->pageImage(1).isNull(), 20000);
    QTest::qWait(300);
    QVERIFY(h.window.grab().save(
        testing::screenshotPath(u"review_rooms_sign_off_"_s + testing::appearanceName(dark, arabic))));
}

} // namespace quorvel

QTEST_MAIN(quorvel::ReviewRoomSignOffTest)
#include "tst_review_room_sign_off.moc"
