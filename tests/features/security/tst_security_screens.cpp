/*
 * Drives the security page, the backup codes dialog and the password page as a signed-in member
 * would, against a local test server, and checks what is shown, what is sent and whether the
 * session survives. Apart from the icon table, a test builds a Harness, registers the server's
 * answers and then opens a page, in that order, because the page loads its data once it is opened.
 * Clicks start asynchronous work, so outcomes are awaited with the QTRY macros, and plain checks
 * follow when an awaited state already implies them. Confirmations are top-level windows and are
 * looked up through the application, not through the page.
 */
#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_stack.h"
#include "domain/security_settings.h"
#include "features/security/security_providers.h"
#include "features/security/ui/backup_codes_dialog.h"
#include "features/security/ui/change_password_screen.h"
#include "features/security/ui/security_screen.h"
#include "session/dio_provider.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The same constants register the answers and count the requests, so a reload check cannot drift
// away from the route that was served.
const QString kTwoFa = u"/api/security/2fa"_s;
const QString kMine = u"/api/devices/mine"_s;
const QString kTrusted = u"/api/security/devices"_s;

// Builds the two-step settings answer. The defaults describe an account with the feature off and
// no codes; twoFa(true, 3, 10) is what the card shows as "3 of 10 remaining".
QJsonObject twoFa(bool on, int remaining = 0, int total = 0, bool email = false)
{
    return {{u"twoFactorEnabled"_s, on},
            {u"fallbackEmailEnabled"_s, email},
            {u"backupCodesRemaining"_s, remaining},
            {u"backupCodesTotal"_s, total}};
}

// Builds one signed-in device. The tail is the part that matters for identity: the page compares
// it with the end of its own fingerprint to decide which row is this device.
QJsonObject myDevice(const QString& id, const QString& name, const QString& platform, const QString& tail)
{
    return {{u"id"_s, id},
            {u"deviceName"_s, name},
            {u"platform"_s, platform},
            {u"fingerprintTail"_s, tail},
            {u"lastSeenUtc"_s, u"2026-12-14T08:05:00Z"_s},
            {u"status"_s, u"Active"_s}};
}

// Builds one trusted device. System and version are fixed, so details start with "Windows 11 ·
// v4.2.0", and the two flags decide both the ending of that text and whether the row can be
// revoked.
QJsonObject trusted(const QString& id, const QString& name, bool current = false, bool revoked = false)
{
    return {{u"id"_s, id},
            {u"deviceName"_s, name},
            {u"operatingSystem"_s, u"Windows 11"_s},
            {u"appVersion"_s, u"4.2.0"_s},
            {u"isCurrent"_s, current},
            {u"isRevoked"_s, revoked}};
}

// The codes run from QRVL-1001 to QRVL-1010. They are all different and in rising order, so
// comparing whole lists also catches a lost, doubled or reordered code.
QStringList tenCodes()
{
    QStringList codes;
    for (int i = 1; i <= 10; ++i)
        codes << u"QRVL-%1"_s.arg(1000 + i);
    return codes;
}

// A window with a page stack plus a member who is signed in to the test server. The stack is in
// the base class and the scope in a member, and C++ destroys members before bases, which is why
// the destructor has to close the pages itself.
struct Harness : PageWindow {
    // Has to stay above member: the initialiser of member copies this pointer into a lambda, and
    // members are built in declaration order. It is shared so that the lambda and the tests see
    // the same list.
    std::shared_ptr<QList<QString>> wipes = std::make_shared<QList<QString>>();
    MemberScope member;

    // Signs the member in and replaces just the device security provider. The lambdas below refer
    // to ref instead of copying it, so ref must live as long as the object built here.
    Harness()
        : member(memberSession(u"Amira Haddad"_s, u"amira.h"_s, u"amira.haddad@northwind.example"_s),
                 {deviceSecurityProvider.overrideWith([wipes = wipes](Ref& ref) {
                     // The real check-in against the test server; the erase only leaves a mark.
                     return std::make_shared<DeviceSecurity>(DeviceSecurityServices{
                         .httpClient = [&ref] { return ref.read(dioProvider); },
                         .session = [&ref]() -> const AuthState* {
                             // Asked at each call, so a check-in sees the session of that moment
                             // and not the one that existed when the provider was built.
                             return ref.read(authControllerProvider.notifier).session();
                         },
                         .eraseLocalData = [wipes]() -> QCoro::Task<> {
                             // The coroutine has no suspension point, so the mark is set by the
                             // time the call returns. That also matters for wipes: a capture
                             // belongs to the lambda object and not to the coroutine frame, so it
                             // should not be used after a suspension.
                             wipes->append(u"erased"_s);
                             co_return;
                         },
                         .signOut = [&ref]() -> QCoro::Task<> {
                             // Ends the session through the same controller that the session
                             // lambda reads, so a wipe is visible to tests as a member who is no
                             // longer signed in.
                             co_await ref.read(authControllerProvider.notifier).signOut();
                         },
                     });
                 })})
    {
        showWindow(QSize(900, 1000));
    }

    // Pages read from the scope inside member, so they have to go while it still exists.
    ~Harness() { closePages(); }

    TestOrgServer& server() { return member.server; }

    // Sets the answers for the three cards of the security page. Serving a path again replaces its
    // earlier answer, which tests use to change one card or to move on to a new state; call it
    // before open().
    void serve(const QJsonObject& settings, const QJsonArray& mine, const QJsonArray& devices)
    {
        server().routeJson("GET", kTwoFa, settings);
        server().routeJson("GET", kMine, mine);
        server().routeJson("GET", kTrusted, devices);
    }

    // Takes the last six characters of the fingerprint from the same scope the page uses. A device
    // row built with this value is therefore the one the page recognises as its own.
    QString fingerprintTail()
    {
        return waitTask(member.scope->read(deviceIdentityProvider)->fingerprint()).right(6);
    }

    // The stack takes the page over, so the returned pointer is good only until the page is
    // popped.
    SecurityScreen* open()
    {
        auto* page = new SecurityScreen(*member.scope);
        stack->push(page);
        return page;
    }

    // Finds the first widget of that name on the top page that is not hidden. isVisibleTo() asks
    // whether the widget would show if the page did, so a hidden parent in between counts too.
    // Null means "not offered", and several tests check for exactly that. Ask again after a reload
    // instead of keeping the pointer.
    template <class T = QWidget> T* shown(const QString& name) const
    {
        for (T* w : stack->top()->findChildren<T*>(name)) {
            if (w->isVisibleTo(stack->top()))
                return w;
        }
        return nullptr;
    }
    // Same filter as shown(), but keeps every match. Tests read the list by position, so they
    // first wait for the expected number of rows; value(0) of an empty list would be a null
    // pointer.
    QList<QWidget*> rows(const QString& name) const
    {
        QList<QWidget*> out;
        for (QWidget* w : stack->top()->findChildren<QWidget*>(name)) {
            if (w->isVisibleTo(stack->top()))
                out << w;
        }
        return out;
    }
    // A disabled button ignores click(), so it is checked first and a failure prints the name.
    // QVERIFY2 returns from this helper only: the test is marked as failed, but its caller runs
    // on.
    void click(const QString& name)
    {
        auto* b = shown<QPushButton>(name);
        QVERIFY2(b && b->isEnabled(), qPrintable(name));
        b->click();
    }
    // Skips hidden windows, because a dialog that was closed can exist for a while longer. An
    // empty name accepts any visible dialog of type D.
    template <class D> static D* dialog(const QString& name = {})
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<D*>(w);
                d && d->isVisible() && (name.isEmpty() || d->objectName() == name))
                return d;
        }
        return nullptr;
    }
    // Waits for the confirmation, since it may open some time after the click that asks for it,
    // and then presses the button with the given object name, such as securityConfirmOk or
    // securityConfirmCancel.
    static void answer(const QString& button)
    {
        QTRY_VERIFY(dialog<ChoiceDialog>(u"securityConfirm"_s));
        auto* b = dialog<ChoiceDialog>(u"securityConfirm"_s)->findChild<QPushButton*>(button);
        QVERIFY(b);
        b->click();
    }
    // Triggers an item of the "more" menu of the signed-in device row `id`.
    void menu(const QString& id, const QString& item)
    {
        // Rows carry their server id in a property, so the row is picked by id and not by its
        // place in the list.
        for (QWidget* row : rows(u"myDeviceRow"_s)) {
            if (row->property("deviceId").toString() != id)
                continue;
            auto* more = row->findChild<QToolButton*>(u"myDeviceMenu"_s);
            QVERIFY(more && more->isEnabled());
            auto* action = more->menu()->findChild<QAction*>(item);
            QVERIFY(action);
            // Runs the action without opening the menu, so no popup has to be handled.
            action->trigger();
            return;
        }
        // Reached when no visible row has the id. It names the id at once, where otherwise a later
        // wait would time out with no hint of the cause.
        QFAIL(qPrintable(u"no row "_s + id));
    }
};

} // namespace

// A slot with a _data partner runs once for each row of its table. QTEST(value, "column") compares
// with the current row's column, so expected values are often not fetched by hand.
class SecurityScreensTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each row as well, also after a failed one, so a dark or Arabic picture row or a
    // set of copied codes cannot leak into the next test.
    void cleanup()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
        QGuiApplication::clipboard()->clear();
    }

    // The rows show that letter case does not matter ("IPAD OS"), that the word may stand inside a
    // longer text ("Web (Edge)"), and that an unmatched name such as "Linux" gets the generic
    // icon. Icons travel as int, so the enum needs no metatype registration.
    void platformIcons_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<int>("icon");
        QTest::newRow("android") << u"Android 14"_s << int(DevicePlatformIcon::android);
        QTest::newRow("iPad any case") << u"IPAD OS"_s << int(DevicePlatformIcon::phone);
        QTest::newRow("iphone") << u"iPhone"_s << int(DevicePlatformIcon::phone);
        QTest::newRow("windows") << u"Windows 11"_s << int(DevicePlatformIcon::windowsLaptop);
        QTest::newRow("mac") << u"macOS 15"_s << int(DevicePlatformIcon::macLaptop);
        QTest::newRow("web") << u"Web (Edge)"_s << int(DevicePlatformIcon::web);
        QTest::newRow("other") << u"Linux"_s << int(DevicePlatformIcon::generic);
        // The first word found decides: "mac" inside "android" does not matter.
        QTest::newRow("first rule wins") << u"android on a machine"_s << int(DevicePlatformIcon::android);
    }

    void platformIcons()
    {
        QFETCH(QString, platform);
        QTEST(int(devicePlatformIcon(platform)), "icon");
    }

    // Gives the server's copy of the tail the opposite letter case, for example 9f8E7d as 9F8e7D,
    // and expects the row to be recognised all the same. Digits stay as they are, so the letters
    // carry the test.
    void thisDeviceIgnoresLetterCase()
    {
        Harness h;
        const QString tail = h.fingerprintTail();
        QVERIFY(tail.size() == 6);
        QString flipped;
        for (QChar c : tail)
            flipped += c.isUpper() ? c.toLower() : c.toUpper();
        h.serve(twoFa(false),
                QJsonArray{myDevice(u"d1"_s, u"BOARD-PC 7"_s, u"Windows 11"_s, flipped),
                           myDevice(u"d2"_s, u"Amira's iPad"_s, u"iPadOS"_s, u"zzzzzz"_s)},
                QJsonArray{});
        SecurityScreen* page = h.open();
        QTRY_COMPARE(h.rows(u"myDeviceRow"_s).size(), 2);
        // The page learns its own tail apart from the device list, so rows can be there before any
        // is marked. Once the first row has its mark, the plain check that the second has none
        // means something.
        QTRY_COMPARE(page->thisDeviceTail(), tail);
        QTRY_VERIFY(h.rows(u"myDeviceRow"_s).value(0)->property("thisDevice").toBool());
        QVERIFY(!h.rows(u"myDeviceRow"_s).value(1)->property("thisDevice").toBool());
        QCOMPARE(h.rows(u"thisDeviceTag"_s).size(), 1);
        // Compares just the part before the first separator, the platform; the rest of the details
        // is not checked here.
        QCOMPARE(h.shown<KitText>(u"myDeviceDetails"_s)->text().section(u" · "_s, 0, 0), u"Windows 11"_s);
    }

    // Both answers have no body, so the page has to find the text itself: for 409 it puts the
    // status into the message, for 204 it reports success and the session ends.
    void signingOutThisDeviceWaitsForTheServer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << 409 << true << u"Failed to sign out the device (409)."_s;
        QTest::newRow("agreed") << 204 << false << u"Device signed out."_s;
    }

    // Follows one sign-out from the row's menu through the confirmation to the server's answer.
    // The local session may end only after the server has agreed.
    void signingOutThisDeviceWaitsForTheServer()
    {
        QFETCH(int, status);
        QFETCH(bool, signedIn);
        Harness h;
        h.serve(twoFa(false),
                QJsonArray{myDevice(u"d1"_s, u"BOARD-PC 7"_s, u"Windows"_s, h.fingerprintTail())},
                QJsonArray{});
        h.server().route("POST", u"/api/devices/{id}/sign-out"_s,
                         [status](const RecordedRequest&) { return TestResponse::empty(status); });
        h.open();
        // Waits for the tag and not just for the row, because the confirmation checked below has
        // the wording for this device.
        QTRY_VERIFY(h.rows(u"thisDeviceTag"_s).size() == 1);
        h.menu(u"d1"_s, u"signout"_s);
        QTRY_VERIFY(Harness::dialog<ChoiceDialog>(u"securityConfirm"_s));
        QCOMPARE(Harness::dialog<ChoiceDialog>(u"securityConfirm"_s)->text(),
                 u"You will be signed out on this device."_s);
        Harness::answer(u"securityConfirmOk"_s);
        // The message has to be awaited first. In the "refused" row the member is signed in from
        // the start, so a wait on the session alone would pass before the answer had arrived.
        QTRY_VERIFY(!h.messages->currentMessage().isEmpty());
        QTRY_COMPARE(h.member.signedIn(), signedIn);
        QTEST(h.messages->currentMessage(), "message");
    }

    // An accepted erase of this device is carried out by way of the check-in: the server answers
    // wipeRequested there, and that leads to the local erase and then to the end of the session.
    void erasingThisDeviceChecksIn()
    {
        Harness h;
        h.serve(twoFa(false),
                QJsonArray{myDevice(u"d1"_s, u"BOARD-PC 7"_s, u"Windows"_s, h.fingerprintTail())},
                QJsonArray{});
        h.server().routeJson("POST", u"/api/devices/{id}/erase"_s, QJsonObject{{u"ok"_s, true}});
        h.server().routeJson("POST", u"/api/devices/checkin"_s, QJsonObject{{u"wipeRequested"_s, true}});
        h.server().routeJson("POST", u"/api/devices/wipe-confirm"_s, QJsonObject{});
        h.open();
        QTRY_VERIFY(h.rows(u"thisDeviceTag"_s).size() == 1);
        h.menu(u"d1"_s, u"erase"_s);
        QTRY_VERIFY(Harness::dialog<ChoiceDialog>(u"securityConfirm"_s));
        // The confirmation names the device on its first line, so the member can see which one is
        // about to be wiped.
        QCOMPARE(Harness::dialog<ChoiceDialog>(u"securityConfirm"_s)->text(),
                 u"BOARD-PC 7\nIts offline copies will be wiped and the session ended."_s);
        Harness::answer(u"securityConfirmOk"_s);
        // Compares the whole list, so an erase that ran twice by then would fail as well as one
        // that did not run.
        QTRY_COMPARE(*h.wipes, QList<QString>{u"erased"_s});
        QTRY_VERIFY(!h.member.signedIn());
        QCOMPARE(h.server().requests("POST", u"/api/devices/checkin"_s).size(), 1);
    }

    // A failure with no body gets the page's own text with the status in it; a message sent by the
    // server is shown as it is, without the status.
    void eraseFailuresShowTheirText_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("no message") << 404 << QByteArray() << u"Failed to erase the device (404)."_s;
        QTest::newRow("server message") << 409 << R"({"message":"This device is already being erased."})"_ba
                                        << u"This device is already being erased."_s;
    }

    // The erased device is another one and the server refuses, so this device must stay as it was:
    // still signed in, nothing wiped and no check-in sent. These checks come after the message,
    // when the failure has been dealt with.
    void eraseFailuresShowTheirText()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Harness h;
        h.serve(twoFa(false), QJsonArray{myDevice(u"d2"_s, u"Old laptop"_s, u"macOS"_s, u"abcdef"_s)},
                QJsonArray{});
        h.server().route("POST", u"/api/devices/{id}/erase"_s, [=](const RecordedRequest&) {
            // A null array stands for "no body at all", which is how the 404 row asks for an empty
            // answer.
            return body.isNull() ? TestResponse::empty(status)
                                 : TestResponse::bytes(body, "application/json", status);
        });
        h.open();
        QTRY_COMPARE(h.rows(u"myDeviceRow"_s).size(), 1);
        h.menu(u"d2"_s, u"erase"_s);
        Harness::answer(u"securityConfirmOk"_s);
        QTRY_VERIFY(!h.messages->currentMessage().isEmpty());
        QTEST(h.messages->currentMessage(), "message");
        QVERIFY(h.member.signedIn());
        QVERIFY(h.wipes->isEmpty());
        QVERIFY(h.server().requests("POST", u"/api/devices/checkin"_s).isEmpty());
    }

    // Covers the three kinds of row: t1 is the current device, t2 is already revoked and t3 is
    // neither. With more than one device, the button for signing out the others is offered too.
    void trustedDeviceActions()
    {
        Harness h;
        h.serve(twoFa(false), QJsonArray{},
                QJsonArray{trusted(u"t1"_s, u"This PC"_s, true),
                           trusted(u"t2"_s, u"Old phone"_s, false, true), trusted(u"t3"_s, u"Tablet"_s)});
        h.server().route("DELETE", u"/api/security/devices/{id}"_s,
                         [](const RecordedRequest&) { return TestResponse::empty(204); });
        h.open();
        QTRY_COMPARE(h.rows(u"trustedDeviceRow"_s).size(), 3);
        QVERIFY(h.shown<QPushButton>(u"signOutOthers"_s));
        // Only the row that is neither current nor revoked can be revoked.
        const QList<QWidget*> revokes = h.rows(u"revokeDevice"_s);
        QCOMPARE(revokes.size(), 1);
        // The button is a direct child of its row, so the parent's id tells which device it would
        // revoke.
        QCOMPARE(revokes.first()->parentWidget()->property("deviceId").toString(), u"t3"_s);
        // Text is read as a Qt property, so the label's class need not be known. isCurrent ends
        // the line with "This device" and isRevoked with "Revoked".
        const QStringList details{h.rows(u"trustedDeviceDetails"_s).value(0)->property("text").toString(),
                                  h.rows(u"trustedDeviceDetails"_s).value(1)->property("text").toString()};
        QCOMPARE(details,
                 (QStringList{u"Windows 11 · v4.2.0 · This device"_s, u"Windows 11 · v4.2.0 · Revoked"_s}));
        // rows() gives plain widgets. The cast is unchecked and relies on the name revokeDevice
        // being used for push buttons.
        static_cast<QPushButton*>(revokes.first())->click();
        Harness::answer(u"securityConfirmOk"_s);
        QTRY_COMPARE(h.messages->currentMessage(), u"Device revoked"_s);
        // The route is registered with {id}, but the recorded path has the real value, which
        // proves that the request went to t3.
        QCOMPARE(h.server().lastRequest("DELETE", u"/api/security/devices/{id}"_s).path,
                 u"/api/security/devices/t3"_s);
        // Every card loads again after an action.
        QTRY_COMPARE(h.server().requests("GET", kTwoFa).size(), 2);
        // Two requests: one from opening the page and one from the reload after the revocation.
        QTRY_COMPARE(h.server().requests("GET", kMine).size(), 2);
    }

    // With the current device alone there is nobody else to sign out. The row is awaited first,
    // since the button would also be missing while the card was still loading.
    void oneTrustedDeviceHasNoSignOutOthers()
    {
        Harness h;
        h.serve(twoFa(false), QJsonArray{}, QJsonArray{trusted(u"t1"_s, u"This PC"_s, true)});
        h.open();
        QTRY_COMPARE(h.rows(u"trustedDeviceRow"_s).size(), 1);
        QVERIFY(!h.shown<QPushButton>(u"signOutOthers"_s));
    }

    // One card fails while the other two load, and the failure must stay inside its card.
    void cardsShowTheirOwnFailure()
    {
        Harness h;
        h.serve(twoFa(true, 3, 10), QJsonArray{}, QJsonArray{});
        // Replaces the list that serve() has just registered for this path with a 503.
        h.server().routeJson("GET", kMine, QJsonObject{}, 503);
        h.open();
        QTRY_VERIFY(h.shown<KitText>(u"securityCardError"_s));
        QCOMPARE(h.shown<KitText>(u"securityCardError"_s)->text(), u"Could not load your devices."_s);
        QTRY_COMPARE(h.shown<KitText>(u"twoFaBackupCodes"_s)->text(), u"Backup codes: 3 of 10 remaining"_s);
        QTRY_VERIFY(h.shown<KitText>(u"trustedDevicesEmpty"_s));
    }

    // Follows the codes from the server's answer to the dialog and the clipboard. They come with
    // the answer to enabling; the settings answer has nothing but their counts.
    void enablingShowsTheCodesOnce()
    {
        Harness h;
        h.serve(twoFa(false), QJsonArray{}, QJsonArray{});
        h.server().routeJson("POST", u"/api/security/2fa/enable"_s,
                             QJsonObject{{u"backupCodes"_s, QJsonArray::fromStringList(tenCodes())}});
        SecurityScreen* page = h.open();
        QTRY_VERIFY(h.shown<QPushButton>(u"twoFaEnable"_s));
        // The e-mail fallback is offered only once two-step verification is on, which makes the
        // box a good sign of the reload at the end.
        QVERIFY(!h.shown<QCheckBox>(u"twoFaEmailFallback"_s));
        // Changed before the click, because the page loads its settings again after enabling. With
        // the old answer it would show the feature as off and the fallback box would not appear.
        h.server().routeJson("GET", kTwoFa, twoFa(true, 10, 10));
        h.click(u"twoFaEnable"_s);
        QTRY_VERIFY(Harness::dialog<BackupCodesDialog>());
        BackupCodesDialog* codes = Harness::dialog<BackupCodesDialog>();
        // The page counts as busy for as long as the codes are open, not just while the request
        // runs.
        QVERIFY(page->isBusy());
        QCOMPARE(codes->findChild<KitText*>(u"backupCodesTitle"_s)->text(), u"Two-step verification is on"_s);
        QStringList shown;
        for (QLabel* line : codes->findChildren<QLabel*>(u"backupCode"_s))
            shown << line->text();
        QCOMPARE(shown, tenCodes());
        codes->copyButton()->click();
        // The copied text has one code per line. Splitting it gives the list back, so a trailing
        // line break would fail as an eleventh, empty entry.
        QCOMPARE(QGuiApplication::clipboard()->text().split(u'\n'), tenCodes());
        QCOMPARE(h.messages->currentMessage(), u"Codes copied"_s);
        // Copying must not close the dialog; the member leaves it with the done button, and that
        // ends the busy state.
        QVERIFY(codes->isVisible());
        codes->doneButton()->click();
        QTRY_VERIFY(!page->isBusy());
        QTRY_VERIFY(h.shown<QCheckBox>(u"twoFaEmailFallback"_s));
        QCOMPARE(h.server().requests("POST", u"/api/security/2fa/enable"_s).size(), 1);
    }

    // The server accepts the request but sends no backupCodes. The dialog still opens, with a note
    // in place of the list and without a copy button, for which copyButton() gives null.
    void answerWithoutCodesStillOpensTheDialog()
    {
        Harness h;
        h.serve(twoFa(true, 2, 10), QJsonArray{}, QJsonArray{});
        h.server().routeJson("POST", u"/api/security/2fa/backup-codes/regenerate"_s, QJsonObject{});
        h.open();
        QTRY_VERIFY(h.shown<QPushButton>(u"twoFaNewCodes"_s));
        h.click(u"twoFaNewCodes"_s);
        // New codes are asked for only after a confirmation, while enabling goes ahead at once.
        Harness::answer(u"securityConfirmOk"_s);
        QTRY_VERIFY(Harness::dialog<BackupCodesDialog>());
        BackupCodesDialog* codes = Harness::dialog<BackupCodesDialog>();
        QCOMPARE(codes->findChild<KitText*>(u"backupCodesTitle"_s)->text(), u"New backup codes"_s);
        QVERIFY(codes->findChild<KitText*>(u"backupCodesNone"_s));
        QVERIFY(!codes->copyButton());
        codes->doneButton()->click();
    }

    // Waits until the confirmation has gone before looking at the requests, so that a request sent
    // by mistake on closing has its chance to start.
    void cancelledRegenerationSendsNothing()
    {
        Harness h;
        h.serve(twoFa(true, 2, 10), QJsonArray{}, QJsonArray{});
        SecurityScreen* page = h.open();
        QTRY_VERIFY(h.shown<QPushButton>(u"twoFaNewCodes"_s));
        h.click(u"twoFaNewCodes"_s);
        QTRY_VERIFY(Harness::dialog<ChoiceDialog>(u"securityConfirm"_s));
        QCOMPARE(Harness::dialog<ChoiceDialog>(u"securityConfirm"_s)->title(),
                 u"Generate new backup codes?"_s);
        Harness::answer(u"securityConfirmCancel"_s);
        QTRY_VERIFY(!Harness::dialog<ChoiceDialog>(u"securityConfirm"_s));
        QVERIFY(!page->isBusy());
        QVERIFY(h.server().requests("POST", u"/api/security/2fa/backup-codes/regenerate"_s).isEmpty());
    }

    // The settings say the fallback is on, so one click turns the box off and the request must
    // carry the new value, false. The served settings still say true, so the test looks at the
    // request and not at the box afterwards.
    void fallbackCheckBoxSendsItsValue()
    {
        Harness h;
        h.serve(twoFa(true, 3, 10, true), QJsonArray{}, QJsonArray{});
        h.server().route("POST", u"/api/security/2fa/fallback-email"_s,
                         [](const RecordedRequest&) { return TestResponse::empty(204); });
        h.open();
        QTRY_VERIFY(h.shown<QCheckBox>(u"twoFaEmailFallback"_s));
        QVERIFY(h.shown<QCheckBox>(u"twoFaEmailFallback"_s)->isChecked());
        h.shown<QCheckBox>(u"twoFaEmailFallback"_s)->click();
        QTRY_COMPARE(h.messages->currentMessage(), u"Email fallback updated"_s);
        QCOMPARE(h.server().lastRequest("POST", u"/api/security/2fa/fallback-email"_s).json().toObject(),
                 (QJsonObject{{u"enabled"_s, false}}));
    }

    // The rows follow the order of the checks: empty fields, then mismatch, then same as current,
    // then the rule. A row further down has to pass the checks before it.
    void changePasswordChecks_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty field") << u"Old#Pass12"_s << u""_s << u"x"_s
                                     << u"Please fill in all three fields."_s;
        // Three blanks are not empty, so the first check lets them through. New and current are
        // equal here as well, yet the mismatch with the two blanks of the confirmation is what
        // gets reported.
        QTest::newRow("spaces count as filled, mismatch first")
            << u"   "_s << u"   "_s << u"  "_s << u"The new password and confirmation don't match."_s;
        // Old#Pass12 has ten characters, two digits, both letter cases and a symbol. It meets the
        // rule, so being the same as the current one is the only reason left.
        QTest::newRow("same as current")
            << u"Old#Pass12"_s << u"Old#Pass12"_s << u"Old#Pass12"_s
            << u"The new password must be different from your current password."_s;
        // Boardx#2a has nine characters and one digit, so it falls short on both length and
        // digits.
        QTest::newRow("rule")
            << u"Old#Pass12"_s << u"Boardx#2a"_s << u"Boardx#2a"_s
            << u"At least 10 characters with 2 digits, 1 uppercase, 1 lowercase, and 1 symbol."_s;
    }

    // All of these mistakes are caught on the page itself, so no request may reach the server.
    void changePasswordChecks()
    {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, confirmation);
        Harness h;
        // Supplies just the minimum length; the other numbers in the rule text are the program's
        // own defaults.
        h.server().routeJson("GET", QString::fromLatin1(SecuritySettings::kPath),
                             QJsonObject{{u"minPasswordLength"_s, 10}});
        auto* page = new ChangePasswordScreen(*h.member.scope);
        h.stack->push(page);
        // Typing starts after the rule text is there, so the last row is judged by the rule that
        // the page shows.
        QTRY_COMPARE(page->ruleText(),
                     u"At least 10 characters with 2 digits, 1 uppercase, 1 lowercase, and 1 symbol."_s);
        // An empty string presses no key, which is how the first row leaves its field blank.
        QTest::keyClicks(page->currentField(), current);
        QTest::keyClicks(page->newField(), next);
        QTest::keyClicks(page->confirmField(), confirmation);
        page->submitButton()->click();
        QTRY_VERIFY(!page->errorText().isEmpty());
        QTEST(page->errorText(), "error");
        QVERIFY(h.server().requests("POST", u"/api/account/change-password"_s).isEmpty());
    }

    // A 401 here means a wrong current password, not an expired session, so the page shows the
    // message and the member stays signed in.
    void refusedPasswordChangeKeepsTheSession()
    {
        Harness h;
        h.server().routeJson("POST", u"/api/account/change-password"_s,
                             QJsonObject{{u"message"_s, u"Your current password is incorrect."_s}}, 401);
        auto* page = new ChangePasswordScreen(*h.member.scope);
        h.stack->push(page);
        // The start page and this one. The same depth at the end shows that a refusal does not
        // close the page.
        QVERIFY(h.stack->depth() == 2);
        QTest::keyClicks(page->currentField(), u"Wrong#Pass1"_s);
        // Eleven characters with four digits, both letter cases and a symbol: it passes the page's
        // own checks, so the request is really sent.
        QTest::keyClicks(page->newField(), u"Board#2027x"_s);
        QTest::keyClicks(page->confirmField(), u"Board#2027x"_s);
        // The fields hide and show together.
        QCOMPARE(page->newField()->echoMode(), QLineEdit::Password);
        page->toggleButton()->click();
        for (QLineEdit* field : {page->currentField(), page->newField(), page->confirmField()})
            QCOMPARE(field->echoMode(), QLineEdit::Normal);
        QCOMPARE(page->toggleButton()->text(), u"Hide passwords"_s);
        page->submitButton()->click();
        QTRY_COMPARE(page->errorText(), u"Your current password is incorrect."_s);
        QVERIFY(!page->isBusy());
        QVERIFY(h.member.signedIn());
        QCOMPARE(h.stack->depth(), 2);
        // Compares the whole object, so the confirmation field may not be sent along.
        QCOMPARE(
            h.server().lastRequest("POST", u"/api/account/change-password"_s).json().toObject(),
            (QJsonObject{{u"currentPassword"_s, u"Wrong#Pass1"_s}, {u"newPassword"_s, u"Board#2027x"_s}}));
    }

    // The saved sign-in counts as the member's own if it matches the user name or the e-mail,
    // ignoring letter case and, as " AMIRA.H " shows, blanks around it. A sign-in of somebody else
    // keeps its old password.
    void changedPasswordReachesTheSavedSignIn_data()
    {
        QTest::addColumn<QString>("savedUser");
        QTest::addColumn<QString>("expectedPassword");
        QTest::newRow("same user name") << u" AMIRA.H "_s << u"Board#2027x"_s;
        QTest::newRow("same e-mail") << u"Amira.Haddad@northwind.example"_s << u"Board#2027x"_s;
        QTest::newRow("someone else") << u"omar"_s << u"Old#Pass12"_s;
    }

    void changedPasswordReachesTheSavedSignIn()
    {
        QFETCH(QString, savedUser);
        Harness h;
        // Stored before the page opens, with the old password, so that a later difference can only
        // come from the change.
        waitTask(h.member.store->writeBiometricCredentials(savedUser, u"Old#Pass12"_s));
        h.server().route("POST", u"/api/account/change-password"_s,
                         [](const RecordedRequest&) { return TestResponse::empty(204); });
        auto* page = new ChangePasswordScreen(*h.member.scope);
        h.stack->push(page);
        QTest::keyClicks(page->currentField(), u"Old#Pass12"_s);
        QTest::keyClicks(page->newField(), u"Board#2027x"_s);
        QTest::keyClicks(page->confirmField(), u"Board#2027x"_s);
        page->submitButton()->click();
        // Success closes the page, so page must not be used below. The saved sign-in is read right
        // after this, so its update has to be finished before the page closes.
        QTRY_COMPARE(h.stack->depth(), 1);
        QCOMPARE(h.messages->currentMessage(), u"Your password has been changed."_s);
        QVERIFY(h.member.signedIn());
        const std::optional<BiometricCredentials> saved =
            waitTask(h.member.store->readBiometricCredentials());
        QVERIFY(saved);
        // Only the password is replaced; the name stays as it was saved, with its blanks and
        // capitals.
        QCOMPARE(saved->userName, savedUser);
        QTEST(saved->password, "expectedPassword");
    }

    void screenshots_data() { addAppearanceRows(); }

    // Takes pictures of the security page, the codes dialog and the password page in each
    // appearance. Language and theme are set before the harness exists, so every widget is built
    // with them.
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        const QString look = appearanceName(dark, arabic);
        Harness h;
        const QJsonArray mine{myDevice(u"d1"_s, u"BOARD-PC 7"_s, u"Windows 11"_s, h.fingerprintTail()),
                              myDevice(u"d2"_s, u"Amira's iPad"_s, u"iPadOS 18"_s, u"9f8e7d"_s)};
        const QJsonArray devices{trusted(u"t1"_s, u"BOARD-PC 7"_s, true), trusted(u"t2"_s, u"Amira's iPad"_s),
                                 trusted(u"t3"_s, u"Old phone"_s, false, true)};
        for (const bool on : {false, true}) {
            h.serve(on ? twoFa(true, 7, 10, true) : twoFa(false), mine, devices);
            // Turns null when the page is deleted, which is how the end of the loop knows that the
            // page has really gone.
            const QPointer<SecurityScreen> page = h.open();
            // This button exists only in the matching state, so the picture cannot show a card
            // that is still loading.
            QTRY_VERIFY(h.shown<QPushButton>(on ? u"twoFaNewCodes"_s : u"twoFaEnable"_s));
            QTRY_COMPARE(h.rows(u"thisDeviceTag"_s).size(), 1);
            QVERIFY(expectAccessible(h.stack->top()));
            QVERIFY(
                h.window.grab().save(screenshotPath(u"security_"_s + (on ? u"on_"_s : u"off_"_s) + look)));
            h.stack->pop();
            // Gone with its watches; the cards' values go in the next turn, so the next page loads them
            // afresh.
            QTRY_VERIFY(!page);
            QCoreApplication::processEvents();
        }
        // Built without a parent and without the page behind it, so the test has to delete it.
        auto* codes = new BackupCodesDialog(tenCodes(), true);
        codes->show();
        QVERIFY(QTest::qWaitForWindowExposed(codes));
        QVERIFY(codes->grab().save(screenshotPath(u"backup_codes_"_s + look)));
        delete codes;

        h.server().routeJson("POST", u"/api/account/change-password"_s,
                             QJsonObject{{u"message"_s, u"Your current password is incorrect."_s}}, 400);
        auto* page = new ChangePasswordScreen(*h.member.scope);
        h.stack->push(page);
        QTest::keyClicks(page->currentField(), u"Wrong#Pass1"_s);
        QTest::keyClicks(page->newField(), u"Board#2027x"_s);
        QTest::keyClicks(page->confirmField(), u"Board#2027x"_s);
        page->submitButton()->click();
        // The picture is meant to show the refusal, so it waits for the error text.
        QTRY_VERIFY(!page->errorText().isEmpty());
        QVERIFY(expectAccessible(page));
        QVERIFY(h.window.grab().save(screenshotPath(u"change_password_"_s + look)));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc code has to be included below, after
// the class.
QTEST_MAIN(SecurityScreensTest)
#include "tst_security_screens.moc"
