#include "core/l10n/l10n.h"
#include "core/offline/offline_store_providers.h"
#include "core/offline/offline_test_support.h"
#include "core/pack/annotation_data.h"
#include "core/pdf/pdf_engine.h"
#include "core/platform/platform_registry.h"
#include "core/platform/preference_store.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/signature_pad.h"
#include "domain/general_settings.h"
#include "features/auth/auth_providers.h"
#include "features/auth/signing_identity.h"
#include "features/reviewpack/ui/pack_annotating.h"
#include "features/reviewpack/ui/pack_annotation_toolbar.h"
#include "features/reviewpack/ui/pack_page_input.h"
#include "features/reviewpack/ui/pack_page_view.h"
#include "features/reviewpack/ui/placeholder_sheets.h"
#include "features/reviewpack/ui/review_pack_screen.h"
#include "features/reviewpack/ui/sign_only_bar.h"
#include "session/settings_providers.h"
#include "support/member_scope.h"
#include "support/pack_fixture.h"
#include "support/private_runtime_folder.h"
#include "support/run_offline_store.h"
#include "support/screenshots.h"
#include "support/signing_test_support.h"

#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace quorvel {

using testing::FakeBiometrics;
using testing::shown;
using testing::signOnPad;

namespace {

const QString& kDocId = testing::kPackDocumentId;
const QString kMe = u"amira@northwind.example"_s;
const QString kPlaceholders = u"/api/meetings/{m}/signature-placeholders"_s;
const QString& kAnnotations = testing::kPackAnnotations;

QString freshMeeting()
{
    static int next = 0;
    return u"sig %1"_s.arg(++next);
}

QByteArray buildPack(int pages)
{
    return testing::packPdf(pages, [](QPainter& painter, int page) {
        painter.fillRect(QRect(40, 40, 515, 60), QColor(230, 236, 244));
        for (int line = 0; line < 16; ++line)
            painter.drawText(60, 150 + line * 26,
                             u"Resolution %1.%2 — for signature."_s.arg(page).arg(line + 1));
    });
}

QJsonObject placeholder(const QString& id, int page, const QString& status, const QString& name,
                        const QString& email, double x = 60, double y = 600)
{
    return {{u"id"_s, id},
            {u"mediaId"_s, kDocId},
            {u"pageNumber"_s, page},
            {u"xPt"_s, x},
            {u"yPt"_s, y},
            {u"widthPt"_s, 160},
            {u"heightPt"_s, 60},
            {u"status"_s, status},
            {u"assignedUserName"_s, name},
            {u"assignedUserEmail"_s, email}};
}

QJsonObject objectOf(const QByteArray& bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

testing::RunOfflineStore sharedOffline;

struct Options {
    QMap<QString, bool> switches{};
    bool controller = false;
    bool signOnly = false;
    QString focusId{};
    bool orgAllowsBiometric = true;
    std::shared_ptr<FakeBiometrics> biometrics = std::make_shared<FakeBiometrics>();
    // Attachments start on these pages (sign-all pages).
    QList<int> attachments{2};
};

// The reader signed in as Amira Haddad against the test organisation server, which keeps the
// placeholders and annotations it is sent.
struct Harness {
    Options options;
    testing::MemberScope member;
    QPointer<ReviewPackScreen> screen;
    QList<QJsonObject> placeholders;
    testing::FakePackAnnotations annotationStore{member.server, u"an"_s};
    QList<QJsonObject>& annotations = annotationStore.stored;
    int nextId = 1;
    const QString meeting = freshMeeting();
    QWidget window;
    BottomMessageHost* messages = new BottomMessageHost(&window);
    // The sign route's answer: none keeps the placeholder signed.
    std::optional<std::pair<int, QByteArray>> signRefusal;

    static std::vector<ProviderOverride> overrides(const Options& o)
    {
        GeneralSettings general;
        general.mobileFeatures = o.switches;
        return {offlineStoreProvider.overrideWithValue(sharedOffline.store),
                generalSettingsProvider.overrideWithValue(general),
                orgAllowsBiometricProvider.overrideWithValue(o.orgAllowsBiometric),
                biometricServiceProvider.overrideWithValue(std::shared_ptr<BiometricService>(o.biometrics))};
    }

    explicit Harness(Options o = {})
        : options(std::move(o))
        , member(testing::memberSession(u"Amira Haddad"_s), overrides(options))
    {
        rootScaffoldMessengerKey.attach(messages);
        window.resize(900, 1000);
        TestOrgServer& server = member.server;
        QJsonArray files;
        for (int page : options.attachments)
            files.append(
                QJsonObject{{u"fileName"_s, u"Paper %1.pdf"_s.arg(page)}, {u"startPageNumber"_s, page}});
        static const QByteArray pdf = buildPack(4);
        testing::servePack(server, pdf,
                           {QJsonObject{{u"agendaIndex"_s, 1},
                                        {u"agendaTitle"_s, u"Resolutions"_s},
                                        {u"agendaStartPageNumber"_s, 1},
                                        {u"attachments"_s, files}}});
        server.route("GET", kPlaceholders, [this](const RecordedRequest&) {
            QJsonArray list;
            for (const QJsonObject& p : placeholders)
                list.append(p);
            return TestResponse::json(QJsonObject{{u"data"_s, list}});
        });
        server.route("POST", kPlaceholders, [this](const RecordedRequest& r) {
            QJsonObject p = objectOf(r.body);
            p.insert(u"id"_s, u"ph-%1"_s.arg(nextId++));
            p.insert(u"status"_s, u"Pending"_s);
            placeholders.append(p);
            return TestResponse::json(QJsonObject{{u"data"_s, p}}, 201);
        });
        server.route("POST", kPlaceholders + u"/{id}/sign"_s, [this](const RecordedRequest& r) {
            if (signRefusal)
                return TestResponse::bytes(signRefusal->second, "application/json", signRefusal->first);
            update(r.path.section(u'/', -2, -2),
                   {{u"status"_s, u"Signed"_s},
                    {u"signatureImageBase64"_s, objectOf(r.body).value(u"signatureImageBase64"_s)}});
            return TestResponse::empty(204);
        });
        server.route("POST", kPlaceholders + u"/{id}/decline"_s, [this](const RecordedRequest& r) {
            update(r.path.section(u'/', -2, -2),
                   {{u"status"_s, u"Declined"_s}, {u"declineReason"_s, objectOf(r.body).value(u"reason"_s)}});
            return TestResponse::empty(204);
        });
        server.route("DELETE", kPlaceholders + u"/{id}"_s, [this](const RecordedRequest& r) {
            const QString id = r.path.section(u'/', -1);
            placeholders.removeIf([&](const QJsonObject& p) { return p.value(u"id"_s).toString() == id; });
            return TestResponse::empty(204);
        });
        server.route("GET", u"/api/meetings/{m}/participants-min"_s, [](const RecordedRequest&) {
            return TestResponse::json(QJsonArray{QJsonObject{{u"name"_s, u"Omar Rahman"_s},
                                                             {u"email"_s, u"omar@northwind.example"_s},
                                                             {u"role"_s, u"Chair"_s}},
                                                 QJsonObject{{u"name"_s, u""_s},
                                                             {u"email"_s, u"guest@northwind.example"_s},
                                                             {u"role"_s, u""_s}}});
        });
    }

    ~Harness()
    {
        delete screen;
        rootScaffoldMessengerKey.attach(nullptr);
    }

    void update(const QString& id, const QJsonObject& changes)
    {
        for (QJsonObject& p : placeholders)
            if (p.value(u"id"_s).toString() == id)
                for (auto it = changes.begin(); it != changes.end(); ++it)
                    p.insert(it.key(), it.value());
    }

    void open(int page = 2)
    {
        ReviewPackParams params;
        params.meetingId = meeting;
        params.title = u"Board resolutions — signing"_s;
        params.canAnnotate = true;
        params.isController = options.controller;
        params.signOnly = options.signOnly;
        params.focusPlaceholderId = options.focusId;
        screen = new ReviewPackScreen(*member.scope, params, &window);
        screen->resize(900, 1000);
        window.show();
        screen->show();
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading() && screen->markers(), 20000);
        QTRY_COMPARE(screen->signing()->placeholders().size(), placeholders.size());
        if (page > 0 && page != screen->page())
            turnTo(page);
    }

    void turnTo(int page)
    {
        screen->jumpTo(page);
        QTRY_COMPARE(screen->page(), page);
        QTRY_VERIFY(!screen->pageView()->isAnimating());
    }

    PackAnnotationToolbar* bar() const { return screen->toolbar(); }
    PackPageInput* input() const { return screen->findChild<PackPageInput*>(u"packPageInput"_s); }
    QRectF pageRect() const { return screen->pageView()->pageRect(); }
    // Where a point of the page in A4 points (origin top-left) is shown in the page view.
    QPointF viewPoint(double xPt, double yPtFromTop) const
    {
        const QRectF page = pageRect();
        return page.topLeft() + QPointF(xPt / 595 * page.width(), yPtFromTop / 842 * page.height());
    }
    // The centre of a placeholder drawn by its points.
    QPointF centreOf(const QJsonObject& p) const
    {
        const double x = p.value(u"xPt"_s).toDouble() + p.value(u"widthPt"_s).toDouble() / 2;
        const double top = 842 - p.value(u"yPt"_s).toDouble() - p.value(u"heightPt"_s).toDouble() / 2;
        return viewPoint(x, top);
    }

    void click(QWidget* target, QPointF at)
    {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons buttons =
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        }
    }
    void tapPage(QPointF at) { click(screen->pageView(), at); }
    void holdPage(QPointF at)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at.toPoint(),
                                screen->pageView()->mapToGlobal(at.toPoint()));
        QApplication::sendEvent(screen->pageView(), &event);
    }
    // A tap of the active tap tool at a page point given in A4 points from the top-left.
    void tapTool(double xPt, double yPtFromTop)
    {
        QTRY_VERIFY(input()->isVisible());
        const QPointF at(xPt / 595 * input()->width(), yPtFromTop / 842 * input()->height());
        click(input(), at);
    }
    QList<RecordedRequest> requests(const QByteArray& method, const QString& pattern) const
    {
        return member.server.requests(method, pattern);
    }
    QString message() const { return messages->currentMessage(); }
    void settle() { QTRY_VERIFY(!screen->isBusy()); }
};

QWidget* shownNamed(const QString& name)
{
    return shown<QWidget>(name);
}

QStringList menuEntries()
{
    QWidget* menu = shownNamed(u"placeholderMenu"_s);
    if (!menu)
        return {u"no menu"_s};
    QStringList names;
    for (const QString& name :
         {u"placeholderMenuSign"_s, u"placeholderMenuDecline"_s, u"placeholderMenuDelete"_s})
        if (menu->findChild<QWidget*>(name))
            names << name.mid(15).toLower();
    return names;
}

void closeSheets()
{
    while (KitModalSheet* sheet = shown<KitModalSheet>())
        sheet->dismiss();
    QTRY_VERIFY(!shown<KitModalSheet>());
}

} // namespace

class PackSigningTest : public QObject {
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
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void placeholdersAreDrawnInTheirStateColours();
    void tapSaysWhoseTheBoxIs_data();
    void tapSaysWhoseTheBoxIs();
    void menuOffersWhatTheUserMay_data();
    void menuOffersWhatTheUserMay();
    void signingSendsThePng();
    void refusedSignatureStaysPending();
    void deleteAsksFirst();
    void declineSendsAnEmptyReason();
    void assignSignTapCreatesTheDefaultBox();
    void assignSignOnlyForTheDriver();
    void lockedSignToolTellsWhy();
    void signToolPlacesAnUndoableSignature();
    void signAllIsNotUndone();
    void biometricGate_data();
    void biometricGate();
    void signingModeBar();
    void signingModeFocusesTheNamedTarget();
    void anotherUserSeesNoSavedSignature();
    void screenshots_data();
    void screenshots();
};

void PackSigningTest::placeholdersAreDrawnInTheirStateColours()
{
    Harness h;
    h.placeholders = {
        placeholder(u"a"_s, 2, u"Pending"_s, u"Omar Rahman"_s, u"omar@northwind.example"_s, 40, 700),
        placeholder(u"b"_s, 2, u"Signed"_s, u"Lina Saeed"_s, u"lina@northwind.example"_s, 300, 700),
        placeholder(u"c"_s, 2, u"declined"_s, u"Karim Aziz"_s, u"karim@northwind.example"_s, 40, 400),
        placeholder(u"d"_s, 3, u"Pending"_s, u"Amira Haddad"_s, kMe, 300, 400)};
    h.open();
    const QImage shot = h.screen->pageView()->grab().toImage();
    const auto borderColour = [&](const QJsonObject& p) {
        // The left border, half way down the box.
        const QPointF centre = h.centreOf(p);
        const double left = h.viewPoint(p.value(u"xPt"_s).toDouble(), 0).x();
        // The darkest pixel across the border's width.
        QColor darkest = Qt::white;
        for (int dx = -2; dx <= 3; ++dx) {
            const QColor c(shot.pixel(QPoint(qRound(left) + dx, qRound(centre.y()))));
            if (c.lightness() < darkest.lightness())
                darkest = c;
        }
        return darkest;
    };
    const auto near = [](QColor a, QRgb b) {
        const QColor c = QColor::fromRgb(b);
        return qAbs(a.red() - c.red()) < 60 && qAbs(a.green() - c.green()) < 60 &&
               qAbs(a.blue() - c.blue()) < 60;
    };
    QVERIFY2(near(borderColour(h.placeholders[0]), 0xFF1C7FC0),
             qPrintable(borderColour(h.placeholders[0]).name()));
    QVERIFY2(near(borderColour(h.placeholders[1]), 0xFF1F8E5C),
             qPrintable(borderColour(h.placeholders[1]).name()));
    QVERIFY2(near(borderColour(h.placeholders[2]), 0xFFC0392B),
             qPrintable(borderColour(h.placeholders[2]).name()));
    // The box of page 3 is not on page 2.
    QVERIFY(!h.screen->signing()->placeholderAt(2, h.centreOf(h.placeholders[3]) - h.pageRect().topLeft(),
                                                h.pageRect().size()));
    QVERIFY(h.screen->signing()->placeholderAt(3, h.centreOf(h.placeholders[3]) - h.pageRect().topLeft(),
                                               h.pageRect().size()));
    // Only the document's placeholders are asked for outside signing mode.
    QCOMPARE(h.requests("GET", kPlaceholders).last().query.queryItemValue(u"mediaId"_s), kDocId);
}

void PackSigningTest::tapSaysWhoseTheBoxIs_data()
{
    QTest::addColumn<QJsonObject>("box");
    QTest::addColumn<QString>("message");
    QTest::newRow("someone else's") << placeholder(u"a"_s, 2, u"Pending"_s, u"Omar Rahman"_s, u"o@x.org"_s)
                                    << u"Assigned to Omar Rahman."_s;
    QTest::newRow("nameless") << placeholder(u"a"_s, 2, u"Pending"_s, u""_s, u"o@x.org"_s)
                              << u"This signature is assigned to another user."_s;
    QJsonObject declined = placeholder(u"a"_s, 2, u"Declined"_s, u"Omar Rahman"_s, u"o@x.org"_s);
    declined.insert(u"declineReason"_s, u"Not my remit"_s);
    QTest::newRow("declined with reason") << declined << u"Declined: Not my remit"_s;
    QTest::newRow("declined") << placeholder(u"a"_s, 2, u"Declined"_s, u"Omar"_s, u"o@x.org"_s)
                              << u"Declined"_s;
    QTest::newRow("signed") << placeholder(u"a"_s, 2, u"Signed"_s, u"Omar"_s, kMe) << u"Signed"_s;
}

void PackSigningTest::tapSaysWhoseTheBoxIs()
{
    QFETCH(QJsonObject, box);
    QFETCH(QString, message);
    Harness h;
    h.placeholders = {box};
    h.open();
    h.tapPage(h.centreOf(box));
    QTRY_COMPARE(h.message(), message);
    QVERIFY(!shown<SignatureDialog>());
}

void PackSigningTest::menuOffersWhatTheUserMay_data()
{
    QTest::addColumn<bool>("controller");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("mine");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("mine pending") << false << u"Pending"_s << true << QStringList{u"sign"_s, u"decline"_s};
    QTest::newRow("other pending") << false << u"Pending"_s << false << QStringList{u"no menu"_s};
    QTest::newRow("controller other pending")
        << true << u"Pending"_s << false << QStringList{u"decline"_s, u"delete"_s};
    QTest::newRow("controller declined") << true << u"Declined"_s << false << QStringList{u"delete"_s};
    QTest::newRow("controller signed") << true << u"Signed"_s << false << QStringList{u"no menu"_s};
    QTest::newRow("controller mine pending")
        << true << u"Pending"_s << true << QStringList{u"sign"_s, u"decline"_s, u"delete"_s};
}

void PackSigningTest::menuOffersWhatTheUserMay()
{
    QFETCH(bool, controller);
    QFETCH(QString, status);
    QFETCH(bool, mine);
    QFETCH(QStringList, entries);
    Harness h({.controller = controller});
    const QJsonObject box = placeholder(u"a"_s, 2, status, u"Omar Rahman"_s,
                                        mine ? u"  AMIRA@northwind.example "_s : u"omar@northwind.example"_s);
    h.placeholders = {box};
    h.open();
    h.holdPage(h.centreOf(box));
    if (entries == QStringList{u"no menu"_s}) {
        // No right: the long press acts as a tap.
        QTRY_VERIFY(!h.message().isEmpty());
    } else {
        QTRY_VERIFY(shownNamed(u"placeholderMenu"_s));
    }
    QCOMPARE(menuEntries(), entries);
    closeSheets();
}

void PackSigningTest::signingSendsThePng()
{
    Harness h;
    const QJsonObject box = placeholder(u"mine"_s, 2, u"Pending"_s, u"Amira Haddad"_s, kMe);
    h.placeholders = {box};
    h.open();
    h.tapPage(h.centreOf(box));
    signOnPad();
    QTRY_COMPARE(h.requests("POST", kPlaceholders + u"/{id}/sign"_s).size(), 1);
    const RecordedRequest sign = h.requests("POST", kPlaceholders + u"/{id}/sign"_s).first();
    QCOMPARE(sign.path.section(u'/', -2, -2), u"mine"_s);
    QImage png;
    QVERIFY(png.loadFromData(
        QByteArray::fromBase64(objectOf(sign.body).value(u"signatureImageBase64"_s).toString().toLatin1()),
        "PNG"));
    QCOMPARE(png.size(), QSize(640, 240));
    // The reload shows the box signed, without a message.
    QTRY_VERIFY(h.screen->signing()->placeholders().value(0).isSigned());
    QVERIFY(h.message().isEmpty());
}

void PackSigningTest::refusedSignatureStaysPending()
{
    Harness h;
    h.signRefusal = std::pair{400, R"({"message":"The signing window has closed"})"_ba};
    const QJsonObject box = placeholder(u"mine"_s, 2, u"Pending"_s, u"Amira Haddad"_s, kMe);
    h.placeholders = {box};
    h.open();
    h.tapPage(h.centreOf(box));
    signOnPad();
    QTRY_COMPARE(h.message(), u"Failed: The signing window has closed"_s);
    h.settle();
    QTRY_VERIFY(h.requests("GET", kPlaceholders).size() >= 2);
    QVERIFY(h.screen->signing()->placeholders().value(0).isPending());
}

void PackSigningTest::deleteAsksFirst()
{
    Harness h({.controller = true});
    const QJsonObject box =
        placeholder(u"gone"_s, 2, u"Pending"_s, u"Omar Rahman"_s, u"omar@northwind.example"_s);
    h.placeholders = {box};
    h.open();
    for (bool confirm : {false, true}) {
        h.holdPage(h.centreOf(box));
        QWidget* entry = nullptr;
        QTRY_VERIFY((entry = shownNamed(u"placeholderMenuDelete"_s)) != nullptr);
        static_cast<QAbstractButton*>(entry)->click();
        ConfirmDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shown<ConfirmDialog>()) != nullptr);
        QCOMPARE(dialog->windowTitle(), u"Delete placeholder"_s);
        (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
        QTRY_VERIFY(!shown<ConfirmDialog>());
        h.settle();
        QTRY_COMPARE(h.requests("DELETE", kPlaceholders + u"/{id}"_s).size(), confirm ? 1 : 0);
    }
    QTRY_VERIFY(h.screen->signing()->placeholders().isEmpty());
}

void PackSigningTest::declineSendsAnEmptyReason()
{
    Harness h;
    const QJsonObject box = placeholder(u"mine"_s, 2, u"Pending"_s, u"Amira Haddad"_s, kMe);
    h.placeholders = {box};
    h.open();
    h.holdPage(h.centreOf(box));
    QWidget* entry = nullptr;
    QTRY_VERIFY((entry = shownNamed(u"placeholderMenuDecline"_s)) != nullptr);
    static_cast<QAbstractButton*>(entry)->click();
    FieldsDialog* prompt = nullptr;
    QTRY_VERIFY((prompt = shown<FieldsDialog>()) != nullptr);
    QCOMPARE(prompt->okButton()->text(), u"Decline"_s);
    prompt->okButton()->click();
    QTRY_COMPARE(h.requests("POST", kPlaceholders + u"/{id}/decline"_s).size(), 1);
    QCOMPARE(objectOf(h.requests("POST", kPlaceholders + u"/{id}/decline"_s).first().body),
             (QJsonObject{{u"reason"_s, u""_s}}));
    QTRY_VERIFY(h.screen->signing()->placeholders().value(0).isDeclined());
}

void PackSigningTest::assignSignTapCreatesTheDefaultBox()
{
    Harness h({.controller = true});
    h.open();
    h.bar()->toolButton(u"sigplaceholder"_s)->click();
    QCOMPARE(h.screen->tool(), u"sigplaceholder"_s);
    QVERIFY(h.bar()->findChild<QWidget*>(u"packStrokeWidth"_s));
    h.tapTool(100, 200);
    QWidget* row = nullptr;
    QTRY_VERIFY((row = shownNamed(u"signerPickerRow"_s)) != nullptr);
    const QList<SheetChoiceRow*> rows = shownNamed(u"signerPicker"_s)->findChildren<SheetChoiceRow*>();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1]->text(), u"guest@northwind.example"_s);
    rows[0]->click();
    QTRY_COMPARE(h.requests("POST", kPlaceholders).size(), 1);
    const QJsonObject body = objectOf(h.requests("POST", kPlaceholders).first().body);
    QCOMPARE(body.value(u"meetingId"_s).toString(), h.meeting);
    QCOMPARE(body.value(u"mediaId"_s).toString(), kDocId);
    QCOMPARE(body.value(u"pageNumber"_s).toInt(), 2);
    QCOMPARE(body.value(u"title"_s).toString(), u"Chair"_s);
    QCOMPARE(body.value(u"assignedUserEmail"_s).toString(), u"omar@northwind.example"_s);
    // A tap gives 140 by 50 points with its top-left at the tap (up to the pixel the tap landed on).
    QCOMPARE(body.value(u"widthPt"_s).toDouble(), 140.0);
    QCOMPARE(body.value(u"heightPt"_s).toDouble(), 50.0);
    QVERIFY(qAbs(body.value(u"xPt"_s).toDouble() - 100) < 1.5);
    QVERIFY(qAbs(body.value(u"yPt"_s).toDouble() - 592) < 1.5);
    QTRY_COMPARE(h.screen->signing()->placeholders().size(), 1);
    // Dismissing the picker creates nothing.
    h.tapTool(300, 300);
    QTRY_VERIFY(shownNamed(u"signerPicker"_s));
    closeSheets();
    QTest::qWait(50);
    QCOMPARE(h.requests("POST", kPlaceholders).size(), 1);
}

void PackSigningTest::assignSignOnlyForTheDriver()
{
    Harness h;
    h.open();
    QVERIFY(h.bar()->toolButton(u"signature"_s));
    QVERIFY(!h.bar()->toolButton(u"sigplaceholder"_s));
}

void PackSigningTest::lockedSignToolTellsWhy()
{
    Harness h({.switches = {{u"esign.enabled"_s, false}, {u"esign.assignPlaceholder"_s, false}},
               .controller = true});
    h.open();
    for (const QString& tool : {u"signature"_s, u"sigplaceholder"_s}) {
        PackToolButton* button = h.bar()->toolButton(tool);
        QVERIFY(button->adminDisabled());
        button->click();
        QCOMPARE(h.screen->tool(), u"select"_s);
        QCOMPARE(h.message(), u"E-signature has been turned off by your administrator."_s);
    }
    // The switch locks only the tool: a placeholder of the user's is still signed.
    const QJsonObject box = placeholder(u"mine"_s, 2, u"Pending"_s, u"Amira Haddad"_s, kMe);
    h.placeholders = {box};
    spawn(h.screen->signing()->load());
    QTRY_COMPARE(h.screen->signing()->placeholders().size(), 1);
    h.tapPage(h.centreOf(box));
    QTRY_VERIFY(shown<SignatureDialog>());
    shown<SignatureDialog>()->reject();
}

void PackSigningTest::signToolPlacesAnUndoableSignature()
{
    Harness h;
    h.open();
    h.bar()->toolButton(u"signature"_s)->click();
    h.tapTool(590, 838);
    signOnPad();
    QTRY_COMPARE(h.requests("POST", kAnnotations).size(), 1);
    const QJsonObject sent = objectOf(h.requests("POST", kAnnotations).first().body);
    QCOMPARE(sent.value(u"annotationType"_s).toString(), u"signature"_s);
    QCOMPARE(sent.value(u"noteText"_s).toString(), u"Amira Haddad"_s);
    const AnnotationData data = AnnotationData::decode(sent.value(u"annotationDataJson"_s).toString());
    // A tap at the bottom-right corner keeps the box on the page.
    QVERIFY(qAbs(data.x.value_or(0) - 0.7) < 1e-9);
    QVERIFY(qAbs(data.y.value_or(0) - 0.87) < 1e-9);
    QCOMPARE(data.width, 0.3);
    QCOMPARE(data.height, 0.13);
    QCOMPARE(data.points.size(), 17);
    QCOMPARE(data.strokeBreaks, QList<int>{10});
    QCOMPARE(data.colorHex().toLower(), u"#161c26"_s);
    QCOMPARE(data.lineWidth, 2.4);
    h.settle();
    QAbstractButton* undo = h.bar()->findChild<QAbstractButton*>(u"packUndo"_s);
    QTRY_VERIFY(undo->isEnabled());
    undo->click();
    QTRY_VERIFY(h.annotations.isEmpty());
}

void PackSigningTest::signAllIsNotUndone()
{
    Harness h({.attachments = {2, 3, 3}});
    h.open();
    h.bar()->toolButton(u"signature"_s)->click();
    h.tapTool(100, 100);
    SignatureDialog* pad = nullptr;
    QTRY_VERIFY((pad = shown<SignatureDialog>()) != nullptr);
    QCOMPARE(pad->signAllBox()->text(), u"Sign all 2 documents"_s);
    signOnPad(true);
    QTRY_COMPARE(h.requests("POST", kAnnotations).size(), 2);
    h.settle();
    QList<int> pages;
    for (const RecordedRequest& r : h.requests("POST", kAnnotations)) {
        const QJsonObject sent = objectOf(r.body);
        pages << sent.value(u"pageNo"_s).toInt();
        const AnnotationData data = AnnotationData::decode(sent.value(u"annotationDataJson"_s).toString());
        QCOMPARE(
            QRectF(data.x.value_or(0), data.y.value_or(0), data.width.value_or(0), data.height.value_or(0)),
            QRectF(0.3, 0.8, 0.4, 0.13));
    }
    QCOMPARE(pages, (QList<int>{2, 3}));
    QVERIFY(!h.screen->annotating()->canUndo());
    QVERIFY(!h.bar()->findChild<QAbstractButton*>(u"packUndo"_s)->isEnabled());
}

void PackSigningTest::biometricGate_data()
{
    QTest::addColumn<bool>("orgAllows");
    QTest::addColumn<bool>("userAsks");
    QTest::addColumn<bool>("verifies");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("padShown");
    QTest::newRow("asked and verified") << true << true << true << true << true;
    QTest::newRow("asked and refused") << true << true << false << true << false;
    QTest::newRow("organisation does not allow") << false << true << false << false << true;
    QTest::newRow("user does not ask") << true << false << false << false << true;
}

void PackSigningTest::biometricGate()
{
    QFETCH(bool, orgAllows);
    QFETCH(bool, userAsks);
    QFETCH(bool, verifies);
    QFETCH(bool, asked);
    QFETCH(bool, padShown);
    Options options{.orgAllowsBiometric = orgAllows};
    options.biometrics->verifies = verifies;
    Harness h(options);
    testing::waitTask(h.member.scope->read(biometricSignRequiredProvider.notifier).set(userAsks));
    const QJsonObject box = placeholder(u"mine"_s, 2, u"Pending"_s, u"Amira Haddad"_s, kMe);
    h.placeholders = {box};
    h.open();
    h.tapPage(h.centreOf(box));
    if (padShown) {
        QTRY_VERIFY(shown<SignatureDialog>());
        shown<SignatureDialog>()->reject();
    } else {
        QTRY_COMPARE(h.message(), u"Biometric verification required to sign."_s);
        QTest::qWait(50);
        QVERIFY(!shown<SignatureDialog>());
    }
    QCOMPARE(options.biometrics->reasons, asked ? QStringList{u"Verify it is you to sign"_s} : QStringList{});
}

void PackSigningTest::signingModeBar()
{
    Harness h({.signOnly = true});
    h.placeholders = {placeholder(u"c"_s, 4, u"Pending"_s, u"Amira Haddad"_s, kMe),
                      placeholder(u"x"_s, 1, u"Pending"_s, u"Omar"_s, u"omar@northwind.example"_s),
                      placeholder(u"b"_s, 3, u"Signed"_s, u"Amira Haddad"_s, kMe),
                      placeholder(u"a"_s, 2, u"Pending"_s, u"Amira Haddad"_s, kMe)};
    h.open(0);
    SignOnlyBar* bar = h.screen->signing()->bar();
    QVERIFY(bar);
    QVERIFY(!h.bar()->isVisible());
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(bar->text(), u"1 of 3 signed"_s);
    QCOMPARE(bar->button()->text(), u"Next signature"_s);
    // Every placeholder of the meeting is loaded; the first jump goes to the first pending target.
    QCOMPARE(h.requests("GET", kPlaceholders).first().query.hasQueryItem(u"mediaId"_s), false);
    QTRY_COMPARE(h.screen->page(), 2);
    QTRY_VERIFY(!h.screen->pageView()->isAnimating());
    bar->button()->click();
    QTRY_COMPARE(h.screen->page(), 4);
    QTRY_VERIFY(!h.screen->pageView()->isAnimating());
    bar->button()->click();
    QTRY_COMPARE(h.screen->page(), 2);
    // All signed: complete, and "Done".
    h.update(u"a"_s, {{u"status"_s, u"Signed"_s}});
    h.update(u"c"_s, {{u"status"_s, u"Signed"_s}});
    spawn(h.screen->signing()->load());
    QTRY_COMPARE(bar->text(), u"All your signatures are complete."_s);
    QCOMPARE(bar->button()->text(), u"Done"_s);
    h.screen->signing()->next();
    QCOMPARE(h.message(), u"All your signatures are done."_s);
    // None of them: nothing assigned here.
    h.placeholders = {placeholder(u"x"_s, 1, u"Pending"_s, u"Omar"_s, u"omar@northwind.example"_s)};
    spawn(h.screen->signing()->load());
    QTRY_COMPARE(bar->text(), u"No signature is assigned to you here."_s);
    QCOMPARE(bar->button()->text(), u"Done"_s);
}

void PackSigningTest::signingModeFocusesTheNamedTarget()
{
    Harness h({.signOnly = true, .focusId = u"b"_s});
    h.placeholders = {placeholder(u"a"_s, 2, u"Pending"_s, u"Amira Haddad"_s, kMe),
                      placeholder(u"b"_s, 3, u"Signed"_s, u"Amira Haddad"_s, kMe)};
    h.open(0);
    QTRY_COMPARE(h.screen->page(), 3);
    QTRY_VERIFY(!h.screen->pageView()->isAnimating());
    // Later loads only update the bar.
    spawn(h.screen->signing()->load());
    QTest::qWait(100);
    QCOMPARE(h.screen->page(), 3);
}

void PackSigningTest::anotherUserSeesNoSavedSignature()
{
    Harness h;
    const QJsonObject box = placeholder(u"mine"_s, 2, u"Pending"_s, u"Amira Haddad"_s, kMe);
    h.placeholders = {box};
    h.open();
    h.tapPage(h.centreOf(box));
    SignatureDialog* pad = nullptr;
    QTRY_VERIFY((pad = shown<SignatureDialog>()) != nullptr);
    QCOMPARE(pad->nameField()->text(), u"Amira Haddad"_s);
    QVERIFY(!pad->saveBox()->isChecked());
    pad->saveBox()->setChecked(true);
    signOnPad();
    QTRY_COMPARE(h.requests("POST", kPlaceholders + u"/{id}/sign"_s).size(), 1);
    const SavedSignatureSlot mine = signing::savedSignatureSlot(*h.member.scope);
    QVERIFY(loadSavedSignature(mine));
    // Omar signs in on the same device: the same preference store, his own scope.
    testing::MemberScope omar(
        testing::memberSession(u"Omar Rahman"_s, u"omar"_s, u"omar@northwind.example"_s));
    SavedSignatureSlot his = signing::savedSignatureSlot(*omar.scope);
    QVERIFY(his.isUsable());
    QVERIFY(his.scope != mine.scope);
    his.store = mine.store;
    QVERIFY(!loadSavedSignature(his));
    SignatureDialog hisPad(u"Omar Rahman"_s, 0, his, nullptr);
    QVERIFY(!hisPad.saveBox()->isChecked());
    QVERIFY(!hisPad.hadSaved());
}

void PackSigningTest::screenshots_data()
{
    testing::addAppearanceRows();
}

void PackSigningTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const QString variant = testing::appearanceName(dark, arabic);
    const QString signedImage = renderSignatureStrokesToPngBase64(
        {{{0.1, 0.7}, {0.2, 0.3}, {0.3, 0.75}, {0.45, 0.35}, {0.6, 0.7}}, {{0.55, 0.55}, {0.9, 0.4}}});
    {
        Harness h({.controller = true});
        QJsonObject done =
            placeholder(u"b"_s, 2, u"Signed"_s, u"Lina Saeed"_s, u"lina@northwind.example"_s, 320, 640);
        done.insert(u"signatureImageBase64"_s, signedImage);
        QJsonObject declined =
            placeholder(u"c"_s, 2, u"Declined"_s, u"Karim Aziz"_s, u"karim@northwind.example"_s, 60, 420);
        h.placeholders = {
            placeholder(u"a"_s, 2, u"Pending"_s, u"Omar Rahman"_s, u"omar@northwind.example"_s, 60, 640),
            done, declined, placeholder(u"d"_s, 2, u"Pending"_s, u"Amira Haddad"_s, kMe, 320, 420),
            placeholder(u"e"_s, 2, u"Pending"_s, u""_s, u"board@northwind.example"_s, 190, 220)};
        h.open();
        QVERIFY(h.screen->grab().save(testing::screenshotPath(u"pack_placeholders_"_s + variant)));
        h.holdPage(h.centreOf(h.placeholders[3]));
        QTRY_VERIFY(shownNamed(u"placeholderMenu"_s));
        QTest::qWait(50);
        QVERIFY(h.window.grab().save(testing::screenshotPath(u"pack_placeholder_menu_"_s + variant)));
        closeSheets();
        h.bar()->toolButton(u"sigplaceholder"_s)->click();
        h.tapTool(100, 200);
        QTRY_VERIFY(shownNamed(u"signerPickerRow"_s));
        QTest::qWait(50);
        QVERIFY(h.window.grab().save(testing::screenshotPath(u"pack_signer_picker_"_s + variant)));
        closeSheets();
    }
    for (const QString& state : {u"progress"_s, u"complete"_s, u"none"_s}) {
        Harness h({.signOnly = true});
        if (state != u"none"_s)
            h.placeholders = {placeholder(u"a"_s, 2, u"Signed"_s, u"Amira Haddad"_s, kMe),
                              placeholder(u"b"_s, 3, state == u"complete"_s ? u"Signed"_s : u"Pending"_s,
                                          u"Amira Haddad"_s, kMe)};
        h.open(0);
        QTRY_VERIFY(h.screen->signing()->bar()->isVisible());
        // The reader turns to the first box of the user's: shoot the page at rest.
        QTRY_VERIFY(!h.screen->pageView()->isAnimating());
        QTRY_VERIFY(!h.screen->pageView()->image().isNull());
        QTest::qWait(50);
        QVERIFY(
            h.screen->grab().save(testing::screenshotPath(u"pack_signing_bar_%1_%2"_s.arg(state, variant))));
    }
    L10n::setLanguage(AppLanguage::english);
}

} // namespace quorvel

QTEST_MAIN(quorvel::PackSigningTest)
#include "tst_pack_signing.moc"
