/*
 * Runs MinutesSignScreen in a window against a TestOrgServer that serves a two-page PDF and a
 * meeting with eight signature boxes. The harness prepares the server first and builds the screen
 * second, so that a fault or route set by a test already meets the first load. The tests then wait
 * for the load, sign through the button or a box, and compare what the screen shows with the
 * requests the server recorded and the statuses the fake organisation holds. Message host,
 * language and theme are shared by the whole process: the harness detaches the first, and init()
 * resets the other two.
 */
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/pdf_document_view.h"
#include "core/widgets/resilient_pdf_view.h"
#include "core/widgets/signature_pad.h"
#include "features/auth/auth_providers.h"
#include "features/signatures/signature_task_rules.h"
#include "features/signatures/ui/minutes_sign_screen.h"
#include "session/settings_providers.h"
#include "support/accessibility_check.h"
#include "support/fake_organisation.h"
#include "support/member_scope.h"
#include "support/pack_fixture.h"
#include "support/screenshots.h"
#include "support/signing_test_support.h"

#include <QApplication>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;

namespace {

// The spelling that ownership is measured against; the box "mine-2" carries the same address with
// other capitals and outer blanks.
const QString kMe = u"amira@northwind.example"_s;
// The blank is deliberate test data: it has to reach the server percent-encoded, as "mtg%201",
// which the signing test checks on the raw path.
const QString kMeeting = u"mtg 1"_s;
// The parts in braces are route patterns, not text to fill in. The same strings register routes,
// set faults and look up recorded requests, so a changed path has to be changed only here.
const QString kPdf = u"/api/meetings/{m}/minutes-signing/pdf"_s;
const QString kPlaceholders = u"/api/meetings/{id}/signature-placeholders"_s;
// Built from kPlaceholders when the program starts, so it has to stay below it: globals of one
// source file are initialised from top to bottom.
const QString kSign = kPlaceholders + u"/{p}/sign"_s;

// The page count is part of the tests: titles read "page 1 / 2", page 2 holds two boxes, and the
// box on page 5 must find no page.
QByteArray minutesPdf()
{
    return packPdf(2, [](QPainter& painter, int page) {
        painter.drawText(60, 80, u"Minutes of the Board of Directors — page %1"_s.arg(page));
        // Twelve lines, 24 units apart, put the last baseline at 130 + 11 * 24 = 394.
        for (int line = 0; line < 12; ++line)
            painter.drawText(60, 130 + line * 24,
                             u"%1. The board noted the report and resolved."_s.arg(line + 1));
    });
}

// A real PNG, so that the box "signed" takes the path of a readable image; the box "broken"
// carries text that is not base64 instead.
QString pngBase64()
{
    QImage image(64, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(QColor(20, 40, 120), 2));
    p.drawLine(4, 18, 60, 6);
    // Painting is closed before the image is encoded, so the stroke is complete in the saved
    // bytes.
    p.end();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(buffer.data().toBase64());
}

// Builds a placeholder as the server would list it. The rectangle is in PDF points with y counted
// from the bottom of the page, so the default {100, 100, 200, 60} lies near the lower left corner.
QJsonObject box(const QString& id, int page, const QString& status, const QString& name, const QString& email,
                QRectF at = {100, 100, 200, 60}, const QJsonObject& more = {})
{
    QJsonObject p{{u"id"_s, id},
                  {u"mediaId"_s, u"min-1"_s},
                  {u"pageNumber"_s, page},
                  {u"xPt"_s, at.x()},
                  {u"yPt"_s, at.y()},
                  {u"widthPt"_s, at.width()},
                  {u"heightPt"_s, at.height()},
                  {u"status"_s, status},
                  {u"assignedUserName"_s, name},
                  {u"assignedUserEmail"_s, email},
                  {u"title"_s, u"Chair"_s}};
    // insert() replaces a key that is already there, so `more` can override a standard field as
    // well as add one.
    for (auto it = more.begin(); it != more.end(); ++it)
        p.insert(it.key(), it.value());
    return p;
}

// Every kind of box: two of the user's own (one with the e-mail in other capitals and blanks), another
// signer's, a declined one, signed with and without a readable image, one without width and one on a
// page the minutes do not have.
QList<QJsonObject> allKinds()
{
    // The order matters: "mine-1" comes before "mine-2" and is therefore signed first, and
    // "signed" comes after "mine-1" and must lie above it. Page 1 shows four boxes, since "flat"
    // has no width; page 2 shows two. A box added here changes those counts and perhaps the number
    // waiting for the member.
    return {
        box(u"mine-1"_s, 1, u"Pending"_s, u"Amira Haddad"_s, kMe),
        box(u"omar"_s, 1, u"Pending"_s, u"Omar Rahman"_s, u"omar@northwind.example"_s, {340, 100, 200, 60}),
        box(u"lena"_s, 1, u"Declined"_s, u"Lena Fischer"_s, u"lena@northwind.example"_s, {100, 200, 200, 60}),
        box(u"signed"_s, 1, u"Signed"_s, u"Omar Rahman"_s, u"omar@northwind.example"_s, {340, 200, 200, 60},
            {{u"signatureImageBase64"_s, pngBase64()}}),
        box(u"broken"_s, 2, u"signed"_s, u"Omar Rahman"_s, u"omar@northwind.example"_s, {340, 300, 200, 60},
            {{u"signatureImageBase64"_s, u"***"_s}}),
        box(u"mine-2"_s, 2, u"pending"_s, u"Amira Haddad"_s, u"  AMIRA@Northwind.example "_s,
            {100, 300, 200, 60}),
        box(u"flat"_s, 1, u"Pending"_s, u"Omar Rahman"_s, u"omar@northwind.example"_s, {100, 400, 0, 60}),
        box(u"far"_s, 5, u"Pending"_s, u"Omar Rahman"_s, u"omar@northwind.example"_s)};
}

// The fake biometrics are held by shared pointer, so a copy of the options still points to the
// same fake. A test can set its answer before the harness exists and read the recorded prompts
// afterwards.
struct Options {
    QString email = kMe;
    bool orgAllowsBiometric = false;
    std::shared_ptr<FakeBiometrics> biometrics = std::make_shared<FakeBiometrics>();
};

// Declaration order carries the set-up: options come first because member reads the e-mail from
// them, and org needs member's server. Destruction runs the other way, so the window is gone
// before the organisation, the server and the scope.
struct Harness {
    Options options;
    MemberScope member;
    FakeOrganisation org{member.server, options.email};
    QWidget window;
    // The window is the parent and deletes the message host with itself.
    BottomMessageHost* messages = new BottomMessageHost(&window);
    PageStack* stack = nullptr;
    QPointer<MinutesSignScreen> screen;

    // Static because it runs in the constructor's initialiser list, before the harness is
    // complete; it reads only the options passed in.
    static std::vector<ProviderOverride> overrides(const Options& o)
    {
        return {orgAllowsBiometricProvider.overrideWithValue(o.orgAllowsBiometric),
                biometricServiceProvider.overrideWithValue(std::shared_ptr<BiometricService>(o.biometrics))};
    }

    // Takes the options by value and moves them into the member; the later initialisers read that
    // member, not the emptied parameter.
    explicit Harness(Options o = {}, const std::function<void(TestOrgServer&)>& prepare = {})
        : options(std::move(o))
        , member(memberSession(u"Amira Haddad"_s, u"amira"_s, options.email), overrides(options))
    {
        // Attached before the screen is built, so a message from the first load already has a host
        // to land in.
        rootScaffoldMessengerKey.attach(messages);
        TestOrgServer& server = member.server;
        // The PDF is drawn at the first request and kept in a static, so later harnesses in this
        // process reuse the bytes.
        server.route("GET", kPdf, [](const RecordedRequest&) {
            static const QByteArray pdf = minutesPdf();
            return TestResponse::bytes(pdf, "application/pdf");
        });
        QJsonArray placeholders;
        for (const QJsonObject& p : allKinds())
            placeholders.append(p);
        org.addMeeting({.id = kMeeting, .signaturePlaceholders = placeholders});
        // Runs after the standard routes and before the screen exists; this is the moment to set a
        // fault that the first load has to meet.
        if (prepare)
            prepare(server);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        // The id "min-1" is the mediaId that box() gives its placeholders. The last argument is
        // the title shown until the viewer can report a page.
        screen = new MinutesSignScreen(*member.scope, kMeeting, u"min-1"_s, u"Board — December minutes"_s);
        stack = new PageStack(screen);
        column->addWidget(stack);
        window.resize(800, 900);
        window.show();
    }
    ~Harness()
    {
        // The page stack goes first, while the scope, the server and the message host are still
        // alive. The key is cleared afterwards, because the host it points to dies with the
        // window.
        delete stack;
        rootScaffoldMessengerKey.attach(nullptr);
    }
    // Waits in three steps: the load has ended, the PDF has a viewer, and the title has changed
    // from the opening "Board…" to the page form. Tests that touch boxes or the viewer call this
    // first. By default the QTRY macros leave with a bare return, so a helper using them has to
    // return void.
    void waitReady()
    {
        QTRY_VERIFY(!screen->isLoading());
        QTRY_VERIFY(screen->pdfView() && screen->pdfView()->viewer());
        QTRY_VERIFY(!screen->title().startsWith(u"Board"_s));
    }
    // Finds a box through the placeholderId property the screen puts on its widgets. Null means
    // that no such box is drawn on that page, which some tests assert.
    QWidget* boxOf(const QString& id, int page) const
    {
        for (QWidget* w : screen->boxesOnPage(page))
            if (w->property("placeholderId").toString() == id)
                return w;
        return nullptr;
    }
    QString message() const { return messages->currentMessage(); }
    // What the member's signatures sent, in order.
    QList<QJsonObject> signBodies() const
    {
        // Reads the server's log rather than the screen, so it shows what was really sent. The
        // order is the order of the requests.
        QList<QJsonObject> out;
        for (const RecordedRequest& r : member.server.requests("POST", kSign))
            out.append(r.json().toObject());
        return out;
    }
    // The status of a box as the organisation now holds it.
    QString heldStatus(const QString& id) const
    {
        // Asks the fake organisation's own state, which can be ahead of the screen when a reload
        // fails. An unknown id gives an empty string.
        for (const QJsonValue& p : org.meeting(kMeeting).signaturePlaceholders) {
            if (p[u"id"_s].toString() == id)
                return p[u"status"_s].toString();
        }
        return {};
    }
};

} // namespace

class MinutesSignScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so the Arabic and dark rows
    // of screenshots() cannot leak into the next one.
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void boxesOnTheirPages();
    void titleFollowsTheViewer();
    void twoPendingSignedOneAtATime();
    void refusedSignatureKeepsTheBox();
    void noEmailOwnsNothing();
    void biometricGate_data();
    void biometricGate();
    void loadFailures_data();
    void loadFailures();
    void failedReloadKeepsTheBoxes();
    void screenshots_data() { addAppearanceRows(); }
    void screenshots();
};

// Checks position, look and stacking of the boxes. The object name tells the kind:
// minutesSignTarget can be signed by the member, minutesSignedImage shows a picture; the others
// are told apart by their label property.
void MinutesSignScreenTest::boxesOnTheirPages()
{
    Harness h;
    h.waitReady();
    QTRY_COMPARE(h.screen->boxesOnPage(1).size(), 4);
    PdfDocumentView* viewer = h.screen->pdfView()->viewer();
    const QRectF page = viewer->pageRect(1);
    // Repeats the numbers of "mine-1", so the expected place comes from the shared placement rule
    // and not from pixels that depend on the window size.
    SignaturePlaceholder mine;
    mine.xPt = 100;
    mine.yPt = 100;
    mine.widthPt = 200;
    mine.heightPt = 60;
    // The optional can be dereferenced because box and page both have a size. On a page drawn at
    // 1190 x 1684 the result would be (200, 1364, 400, 120).
    const QRectF expected = *sigtasks::overlayRect(mine, QSizeF(595, 842), page.size());
    QWidget* target = h.boxOf(u"mine-1"_s, 1);
    QCOMPARE(target->objectName(), u"minutesSignTarget"_s);
    // The rule works inside the page, so the page's own corner is added first. Widget geometry is
    // in whole pixels, hence the rounding with toRect().
    QCOMPARE(QRectF(target->geometry()),
             QRectF(QRectF(page.topLeft() + expected.topLeft(), expected.size()).toRect()));
    QCOMPARE(h.boxOf(u"omar"_s, 1)->property("label").toString(), u"Omar Rahman"_s);
    // Another signer's box lets the mouse through to the viewer beneath, so it cannot be clicked
    // to sign.
    QVERIFY(h.boxOf(u"omar"_s, 1)->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(h.boxOf(u"lena"_s, 1)->property("label").toString(), u"Declined"_s);
    QCOMPARE(h.boxOf(u"signed"_s, 1)->objectName(), u"minutesSignedImage"_s);
    QVERIFY(!h.boxOf(u"flat"_s, 1));
    // Page 2: the unreadable image shows the title; the e-mail in other capitals is still mine.
    QTRY_COMPARE(h.screen->boxesOnPage(2).size(), 2);
    QCOMPARE(h.boxOf(u"broken"_s, 2)->property("label").toString(), u"Chair"_s);
    QCOMPARE(h.boxOf(u"mine-2"_s, 2)->objectName(), u"minutesSignTarget"_s);
    QVERIFY(h.screen->boxesOnPage(5).isEmpty());
    // Later boxes lie on top of earlier ones.
    const QList<QWidget*> first = h.screen->boxesOnPage(1);
    // Qt draws sibling widgets in the order of their parent's child list, so a higher index lies
    // further up.
    const QObjectList order = viewer->viewport()->children();
    QVERIFY(order.indexOf(h.boxOf(u"signed"_s, 1)) > order.indexOf(h.boxOf(u"mine-1"_s, 1)));
}

// The opening title has to be compared before waitReady(), which returns only once that title has
// gone.
void MinutesSignScreenTest::titleFollowsTheViewer()
{
    Harness h;
    QCOMPARE(h.screen->title(), u"Board — December minutes"_s);
    h.waitReady();
    QCOMPARE(h.screen->title(), u"Sign — page 1 / 2"_s);
    h.screen->pdfView()->viewer()->goToPage(2);
    QTRY_COMPARE(h.screen->title(), u"Sign — page 2 / 2"_s);
}

// Signs through the button twice. Each round signs one box, the first pending one in list order,
// so the count falls from 2 to 1 and then to the closing text.
void MinutesSignScreenTest::twoPendingSignedOneAtATime()
{
    Harness h;
    h.waitReady();
    QCOMPARE(h.screen->barText(), u"2 signature(s) waiting for you"_s);
    QVERIFY(h.screen->signButton()->isEnabled());
    h.screen->signButton()->click();
    signOnPad();
    QTRY_COMPARE(h.message(), u"Signature added"_s);
    QCOMPARE(h.signBodies().size(), 1);
    // rawPath keeps the percent-encoding; it proves both that the blank in the meeting id was
    // escaped and that "mine-1" was chosen.
    QCOMPARE(h.member.server.requests("POST", kSign).first().rawPath,
             u"/api/meetings/mtg%201/signature-placeholders/mine-1/sign"_s);
    // Decodes the posted text back into a picture: the pad's drawing must arrive as a valid image
    // of exactly 640 x 240.
    QImage posted;
    QVERIFY(posted.loadFromData(QByteArray::fromBase64(
        h.signBodies().first().value(u"signatureImageBase64"_s).toString().toLatin1())));
    QCOMPARE(posted.size(), QSize(640, 240));
    QTRY_COMPARE(h.screen->barText(), u"1 signature(s) waiting for you"_s);
    // The next click must not fall into the round that is still closing, so the test waits for
    // isSigning() to end.
    QTRY_VERIFY(!h.screen->isSigning());
    h.screen->signButton()->click();
    signOnPad();
    // Waits on the number of requests, because "Signature added" may still be showing from the
    // first round and would prove nothing.
    QTRY_COMPARE(h.signBodies().size(), 2);
    QTRY_COMPARE(h.screen->barText(), u"You have signed the minutes."_s);
    QTRY_VERIFY(!h.screen->isSigning());
    QVERIFY(!h.screen->signButton()->isEnabled());
    QTRY_COMPARE(h.boxOf(u"mine-1"_s, 1)->objectName(), u"minutesSignedImage"_s);
    // The organisation holds both signatures.
    QCOMPARE(h.heldStatus(u"mine-1"_s), u"Signed"_s);
    QCOMPARE(h.heldStatus(u"mine-2"_s), u"Signed"_s);
}

// Signs by clicking the box itself and has the server refuse. The server's own text must reach the
// user, and nothing may change: same box, same count, no new listing.
void MinutesSignScreenTest::refusedSignatureKeepsTheBox()
{
    Harness h;
    // Registered after the harness has set up the organisation, so this answer is the one the
    // signature gets.
    h.member.server.route("POST", kSign, [](const RecordedRequest&) {
        return TestResponse::json(QJsonObject{{u"message"_s, u"This box was moved by the organiser."_s}},
                                  400);
    });
    h.waitReady();
    // Taken before the click; an equal count afterwards shows that a refusal does not read the
    // list again.
    const qsizetype lists = h.member.server.requests("GET", kPlaceholders).size();
    QTest::mouseClick(h.boxOf(u"mine-1"_s, 1), Qt::LeftButton);
    signOnPad();
    QTRY_COMPARE(h.message(), u"This box was moved by the organiser."_s);
    QTRY_VERIFY(!h.screen->isSigning());
    QCOMPARE(h.member.server.requests("GET", kPlaceholders).size(), lists);
    QCOMPARE(h.screen->barText(), u"2 signature(s) waiting for you"_s);
    QTRY_COMPARE(h.boxOf(u"mine-1"_s, 1)->objectName(), u"minutesSignTarget"_s);
}

// An empty e-mail must match no box, so nothing is pending. "mine-1" then shows the assigned name
// like a stranger's box, although that name equals the member's: ownership goes by e-mail, not by
// name.
void MinutesSignScreenTest::noEmailOwnsNothing()
{
    Harness h(Options{.email = QString()});
    h.waitReady();
    QCOMPARE(h.screen->barText(), u"You have signed the minutes."_s);
    QVERIFY(!h.screen->signButton()->isEnabled());
    QTRY_VERIFY(h.boxOf(u"mine-1"_s, 1));
    QCOMPARE(h.boxOf(u"mine-1"_s, 1)->property("label").toString(), u"Amira Haddad"_s);
}

// A truth table: the prompt appears only if the organisation allows it and the user wants it, and
// the pad opens unless that prompt fails. In the last three rows `verifies` is false, so a prompt
// that should not appear would also keep the pad closed.
void MinutesSignScreenTest::biometricGate_data()
{
    QTest::addColumn<bool>("orgAllows");
    QTest::addColumn<bool>("userAsks");
    QTest::addColumn<bool>("verifies");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("padShown");
    QTest::newRow("allowed and asked, verified") << true << true << true << true << true;
    QTest::newRow("allowed and asked, cancelled") << true << true << false << true << false;
    QTest::newRow("allowed, not asked") << true << false << false << false << true;
    QTest::newRow("asked, not allowed") << false << true << false << false << true;
    QTest::newRow("neither") << false << false << false << false << true;
}

void MinutesSignScreenTest::biometricGate()
{
    QFETCH(bool, orgAllows);
    QFETCH(bool, userAsks);
    QFETCH(bool, verifies);
    QFETCH(bool, asked);
    QFETCH(bool, padShown);
    Options options{.orgAllowsBiometric = orgAllows};
    // Set through the shared pointer, so it also reaches the copy inside the harness built on the
    // next line.
    options.biometrics->verifies = verifies;
    Harness h(options);
    // The user's own setting has to be stored before signing starts, since the gate depends on it.
    waitTask(h.member.scope->read(biometricSignRequiredProvider.notifier).set(userAsks));
    h.waitReady();
    bool done = false;
    // Screen and flag are parameters, not captures: a coroutine copies its parameters into its
    // frame, while captures would die with the temporary lambda at its first suspension.
    spawn([](MinutesSignScreen* screen, bool* flag) -> QCoro::Task<> {
        co_await screen->signFirstPending();
        *flag = true;
    }(h.screen, &done));
    if (padShown) {
        QTRY_VERIFY(shown<SignatureDialog>());
        // Rejecting the pad lets signFirstPending() finish without a signature, so the row can
        // check that nothing was sent.
        shown<SignatureDialog>()->reject();
    } else {
        QTRY_COMPARE(h.message(), u"Biometric verification required to sign."_s);
        QVERIFY(!shown<SignatureDialog>());
    }
    // The coroutine writes to the local `done`, so the test must not leave before it has finished.
    QTRY_VERIFY(done);
    QCOMPARE(h.options.biometrics->reasons,
             asked ? QStringList{u"Verify it is you to sign"_s} : QStringList{});
    QVERIFY(h.signBodies().isEmpty());
}

// Both requests have to succeed for the screen to open. A 204 counts as a failure too, since it
// brings no PDF to show.
void MinutesSignScreenTest::loadFailures_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("status");
    QTest::newRow("minutes 500") << kPdf << 500;
    QTest::newRow("minutes empty") << kPdf << 204;
    // A refused listing is a failure, never "You have signed the minutes.".
    QTest::newRow("placeholders refused") << kPlaceholders << 403;
    QTest::newRow("placeholders not found") << kPlaceholders << 404;
}

void MinutesSignScreenTest::loadFailures()
{
    QFETCH(QString, route);
    QFETCH(int, status);
    // The fault is set through `prepare`, so the very first load fails. The reference captures are
    // fine, as the call happens inside the constructor.
    Harness h({},
              [&](TestOrgServer& server) { server.setFault("GET", route, RouteFault::withStatus(status)); });
    QTRY_VERIFY(h.screen->hasError());
    QVERIFY(!h.screen->isLoading());
    QVERIFY(h.screen->retryButton());
    QVERIFY(!h.screen->findChild<QWidget*>(u"minutesSignBar"_s)->isVisible());
    QVERIFY(h.screen->barText() != u"You have signed the minutes."_s);
    // With the faults gone, Retry must bring back the complete screen, not just hide the error.
    h.member.server.clearFaults();
    h.screen->retryButton()->click();
    h.waitReady();
    QCOMPARE(h.screen->barText(), u"2 signature(s) waiting for you"_s);
}

// The opposite of a refusal: the signature succeeds and only the re-read fails. The fault is set
// after waitReady(), so it spares the first load.
void MinutesSignScreenTest::failedReloadKeepsTheBoxes()
{
    Harness h;
    h.waitReady();
    h.member.server.setFault("GET", kPlaceholders, RouteFault::withStatus(500));
    h.screen->signButton()->click();
    signOnPad();
    QTRY_COMPARE(h.message(), u"Signature added"_s);
    QTRY_VERIFY(!h.screen->isSigning());
    // The server took the signature; the list could not be read again, so the boxes stay as they were.
    QCOMPARE(h.signBodies().size(), 1);
    QCOMPARE(h.screen->placeholders().size(), allKinds().size());
    QCOMPARE(h.screen->barText(), u"2 signature(s) waiting for you"_s);
}

void MinutesSignScreenTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    // Language and theme are set before the harness, so the widgets are built with them; the
    // scope's locale provider is given the same language afterwards.
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const QString look = appearanceName(dark, arabic);
    Harness h;
    waitTask(h.member.scope->read(localeControllerProvider.notifier)
                 .set(arabic ? AppLanguage::arabic : AppLanguage::english));
    h.waitReady();
    QTRY_COMPARE(h.screen->boxesOnPage(1).size(), 4);
    // The lower part of page 1, where its boxes of every kind lie.
    h.screen->pdfView()->viewer()->reveal(1, QRectF(100, 842 - 290, 440, 200));
    // The picture is taken only once page 1 has been rendered; before that the boxes would stand
    // on an empty page.
    QTRY_VERIFY(!h.screen->pdfView()->viewer()->pageImage(1).isNull());
    QVERIFY(expectAccessible(&h.window));
    QVERIFY(h.window.grab().save(screenshotPath(u"minutes_sign_"_s + look)));
    // Held long enough to look at the signing layer; the test waits for the answer before it ends.
    h.member.server.setFault("POST", kSign, RouteFault::delayed(std::chrono::milliseconds(500)));
    h.screen->signButton()->click();
    signOnPad();
    QTRY_VERIFY(h.screen->isSigning());
    QTest::qWait(50);
    QVERIFY(h.window.grab().save(screenshotPath(u"minutes_sign_signing_"_s + look)));
    QTRY_VERIFY(!h.screen->isSigning());
}

QTEST_MAIN(MinutesSignScreenTest)
#include "tst_minutes_sign_screen.moc"
