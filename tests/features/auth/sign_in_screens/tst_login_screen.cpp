/*
 * Drives the sign-in page and what opens from it: the organisation chooser and add page, the
 * password-reset and guest dialogs, the biometric prompt and the approval page. Each scenario
 * routes answers on the test server, acts through key presses and clicks, and then reads the page,
 * the router's location, the keyring, the preferences and the recorded requests. What the page
 * looks at while it starts, such as saved credentials or the biometric switch, goes in through the
 * harness's `before` hook, because the page is already shown when the harness constructor returns.
 * Waiting checks cover answers that come through the event loop; plain ones state what must hold
 * at once.
 */
#include "core/l10n/locale_controller.h"
#include "core/storage/secure_store_keys.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/message_dialog.h"
#include "core/widgets/organization_card.h"
#include "features/auth/ui/device_approval_screen.h"
#include "features/auth/ui/guest_login_dialog.h"
#include "features/auth/ui/login_screen.h"
#include "features/guest/ui/guest_join_screen.h"
#include "features/organisation/ui/add_organization_screen.h"
#include "features/organisation/ui/organization_chooser.h"
#include "sign_in_harness.h"
#include "support/accessibility_check.h"
#include "support/screenshots.h"
#include "support/task_wait.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

// Lets a list of biometric kinds be a test data column. The macro has to stand at global scope and
// ahead of the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(QList<quorvel::BiometricKind>)

namespace {

namespace keys = quorvel::secure_keys;

// Must stay equal to the text that acceptSofia() sends with its 401, since the tests expect the
// page to show the server's words unchanged.
const QString kRefused = u"The user name or password is incorrect."_s;
const QString kBlockedByServer = u"Blocked by Northwind IT on 2 December."_s;
// Comes from the application itself, as no server answers in the case that expects it.
const QString kUnreachable = u"Could not reach the server. Check the API URL and that Vesk.Api is running."_s;

// Asks for the route's own page and not the topmost one, so it also finds the sign-in page under a
// pushed page. It aborts on failure because QVERIFY's bare return does not fit a function that
// returns a pointer.
LoginScreen* loginOf(SignInHarness& h)
{
    auto* login = qobject_cast<LoginScreen*>(h.view->routePage());
    if (!login)
        qFatal("The sign-in page is not shown");
    return login;
}

// Clears both fields first, so a second call replaces the text instead of adding to it. The text
// goes in as key events, the way a user enters it.
void typeCredentials(LoginScreen* login, const QString& user, const QString& password)
{
    login->userNameField()->clear();
    login->passwordField()->clear();
    QTest::keyClicks(login->userNameField(), user);
    QTest::keyClicks(login->passwordField(), password);
}

// Routes the login to a 403 with the device_blocked code, whatever the credentials. It takes the
// place of an earlier acceptSofia(), which the screenshots rely on.
void blockEveryone(TestOrgServer& server)
{
    server.routeJson("POST", u"/api/account/login"_s,
                     QJsonObject{{u"code"_s, u"device_blocked"_s}, {u"message"_s, kBlockedByServer}}, 403);
}

// A port on which nothing listens.
QString closedAddress()
{
    // The server ends with this function, so the address it was given is left without a listener
    // and a connection to it is refused.
    TestOrgServer gone;
    return gone.baseUrl().toString();
}

// The harness's biometric set-up: a prompt that works, fingerprint enrolled, the organisation allowing
// it, and optionally a saved sign-in with the switch on.
SignInHarness::Options biometricOptions(bool savedAndOn)
{
    // savedAndOn is captured by value because the hook runs after this function has returned.
    return {.orgAllowsBiometric = true, .apiBaseUrl = {}, .before = [savedAndOn](SignInHarness& h) {
                h.biometrics->supported = true;
                h.biometrics->kinds = {BiometricKind::fingerprint};
                if (savedAndOn) {
                    // Waits for the coroutine to finish, so the credentials are in the keyring
                    // before the start-up goes on to build the page.
                    waitTask(h.store->writeBiometricCredentials(kUser, kPassword));
                    h.preferences->setBool(QString::fromLatin1(kBiometricLoginEnabledKey), true);
                }
            }};
}

// Uses one address as both the organisation's own and its API address, and leaves the times empty.
Organization savedOrg(const QString& name, const QString& apiUrl)
{
    return {.url = apiUrl, .apiUrl = apiUrl, .customerName = name, .addedAt = {}, .lastUsedAt = {}};
}

} // namespace

// The tests share no page: each builds its own harness, apart from methodsLabel, which calls a
// plain function.
class LoginScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Puts back the process-wide language, direction and theme after each test and data row,
    // including those that a failed check cut short.
    void cleanup()
    {
        L10n::setLanguage(AppLanguage::english);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        AppTheme::apply(AppTheme::light());
    }

    // Signs in with the keyboard alone. The user name is typed after two spaces; the server
    // accepts nothing but the exact name, so reaching the welcome page already depends on the
    // trimming that the last check confirms.
    void passwordSignInReachesWelcome()
    {
        SignInHarness h;
        h.acceptSofia();
        LoginScreen* login = loginOf(h);
        QVERIFY(login);
        // Enter moves from the user name to the password, and submits there.
        QTest::keyClicks(login->userNameField(), u"  "_s + kUser);
        QTest::keyClick(login->userNameField(), Qt::Key_Return);
        QVERIFY(login->passwordField()->hasFocus());
        QTest::keyClicks(login->passwordField(), kPassword);
        QTest::keyClick(login->passwordField(), Qt::Key_Return);
        QTRY_COMPARE(h.location(), QString(route_paths::welcome));
        QCOMPARE(h.stored(QString(keys::kAccessToken)), kToken);
        // The user name went out trimmed, the password as typed.
        const QJsonObject body = h.server.lastRequest("POST", u"/api/account/login"_s).json().toObject();
        QCOMPARE(body.value(u"userName"_s).toString(), kUser);
    }

    // After a 401 the page shows the server's message, is ready for another attempt and keeps both
    // fields, so the user can correct the password without typing everything again.
    void refusedPasswordShowsTheServersText()
    {
        SignInHarness h;
        h.acceptSofia();
        LoginScreen* login = loginOf(h);
        typeCredentials(login, kUser, u"wrong"_s);
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        QTRY_COMPARE(login->errorText(), kRefused);
        QVERIFY(!login->isBusy());
        QVERIFY(login->signInButton()->isEnabled());
        QCOMPARE(login->userNameField()->text(), kUser);
        QCOMPARE(login->passwordField()->text(), u"wrong"_s);
        QCOMPARE(h.location(), QString(route_paths::login));
    }

    // The two fields treat spaces differently: a user name of spaces counts as missing, while a
    // password of spaces is a real password and is sent.
    void fieldsAreRequired_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("userMissing");
        QTest::addColumn<bool>("passwordMissing");
        QTest::newRow("both empty") << QString() << QString() << true << true;
        QTest::newRow("user name of spaces") << u"   "_s << u"x"_s << true << false;
        QTest::newRow("password of spaces passes") << kUser << u"   "_s << false << false;
    }
    void fieldsAreRequired()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, userMissing);
        QFETCH(bool, passwordMissing);
        SignInHarness h;
        h.acceptSofia();
        LoginScreen* login = loginOf(h);
        typeCredentials(login, user, password);
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        // Read right after the click, without waiting: the required-field check must not depend on
        // the server.
        QCOMPARE(login->userNameError(), userMissing ? u"Required"_s : QString());
        QCOMPARE(login->passwordError(), passwordMissing ? u"Required"_s : QString());
        // For the row with three spaces as user name, userMissing is true, so sent is false and
        // the wait below has to run out its 200 ms without a request. The password of spaces is
        // sent, and the server refuses it.
        const bool sent = !userMissing && !passwordMissing;
        QCOMPARE(h.server.waitForRequest("POST", u"/api/account/login"_s, 1,
                                         std::chrono::milliseconds(sent ? 5000 : 200)),
                 sent);
        if (sent)
            QTRY_COMPARE(login->errorText(), kRefused);
    }

    // Goes through the toggle twice, to show that the second use hides the password again and does
    // not merely leave it visible.
    void passwordEyeShowsAndHides()
    {
        SignInHarness h;
        LoginScreen* login = loginOf(h);
        QCOMPARE(login->passwordField()->echoMode(), QLineEdit::Password);
        login->passwordToggle()->trigger();
        QCOMPARE(login->passwordField()->echoMode(), QLineEdit::Normal);
        QVERIFY(!login->isPasswordHidden());
        login->passwordToggle()->trigger();
        QCOMPARE(login->passwordField()->echoMode(), QLineEdit::Password);
    }

    // A device_blocked answer goes to the blocked panel with the server's text, and the ordinary
    // error stays empty, so the user never sees both for one refusal.
    void blockedDeviceShowsTheBlockedPanel()
    {
        SignInHarness h;
        blockEveryone(h.server);
        LoginScreen* login = loginOf(h);
        typeCredentials(login, kUser, kPassword);
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        QTRY_COMPARE(login->blockedText(), kBlockedByServer);
        QCOMPARE(login->errorText(), QString());
    }

    // Freezes the actions that could start something else during an attempt, but leaves the fields
    // open so that typing is not interrupted.
    void whileBusyActionsAreDisabledAndFieldsEditable()
    {
        SignInHarness h;
        h.acceptSofia();
        // The refusal comes late enough to look at the page while the attempt runs.
        h.server.setFault("POST", u"/api/account/login"_s,
                          RouteFault::delayed(std::chrono::milliseconds(1500)));
        LoginScreen* login = loginOf(h);
        typeCredentials(login, kUser, u"wrong"_s);
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        // Checked directly after the click: the page must be busy before the event loop runs
        // again, or a quick second press could start another attempt.
        QVERIFY(login->isBusy());
        const QList<QWidget*> controls{login->organizationCard(), login->proxyEntry(),
                                       login->signInButton(),     login->forgotPasswordButton(),
                                       login->guestButton(),      login->joinCallButton(),
                                       login->roomScreenButton()};
        // Each failure names the control by its object name, since the loop would otherwise not
        // tell which one was still enabled.
        for (QWidget* control : controls)
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
        QVERIFY(login->userNameField()->isEnabled());
        QVERIFY(login->passwordField()->isEnabled());
        // A second press while busy sends nothing more.
        QTest::keyClick(login->passwordField(), Qt::Key_Return);
        QVERIFY(h.server.waitForRequest("POST", u"/api/account/login"_s));
        QTRY_COMPARE(login->errorText(), kRefused);
        QVERIFY(!login->isBusy());
        QVERIFY(login->signInButton()->isEnabled());
        // Counted after the attempt has ended, when a request from the second press would have
        // been recorded too.
        QCOMPARE(h.server.requests("POST", u"/api/account/login"_s).size(), 1);
    }

    // The answer has its status in lower case and its approval id as a number, and the page must
    // cope with both. The approval page is pushed over the sign-in page, which has to be idle and
    // free of messages for when the user comes back.
    void approvalIsPushedWithBusyCleared()
    {
        SignInHarness h;
        h.server.routeJson("POST", u"/api/account/login"_s,
                           QJsonObject{{u"status"_s, u"needsdeviceapproval"_s},
                                       {u"pendingApprovalId"_s, 4711},
                                       {u"registrationRefNo"_s, u"NW-4821"_s}});
        LoginScreen* login = loginOf(h);
        typeCredentials(login, kUser, kPassword);
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<DeviceApprovalScreen*>(h.view->top()));
        QVERIFY(!login->isBusy());
        QCOMPARE(login->errorText(), QString());
        QCOMPARE(login->blockedText(), QString());
        auto* approval = qobject_cast<DeviceApprovalScreen*>(h.view->top());
        QVERIFY(approval->referenceChip()->isVisibleTo(approval));
    }

    void organisationCard_data()
    {
        QTest::addColumn<QString>("apiBaseUrl");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("saved organisation") << u"https://api.northwind.example"_s << true
                                            << u"Northwind Holdings"_s << u"api.northwind.example"_s;
        QTest::newRow("saved, written differently")
            << u"api.northwind.example/"_s << true << u"Northwind Holdings"_s << u"api.northwind.example"_s;
        QTest::newRow("direct address")
            << u"https://10.1.2.3:8443"_s << false << u"Select organization"_s << u"Direct · 10.1.2.3"_s;
        QTest::newRow("no address") << QString() << false << u"Select organization"_s
                                    << u"Add your organization to continue"_s;
    }
    void organisationCard()
    {
        QFETCH(QString, apiBaseUrl);
        QFETCH(bool, saved);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        // Even a null text fills the optional here, so the "no address" row starts with an empty
        // address and does not fall back to the test server.
        SignInHarness h({.orgAllowsBiometric = false, .apiBaseUrl = apiBaseUrl, .before = {}});
        if (saved)
            waitTask(h.scope->read(organizationsProvider.notifier)
                         .upsert(savedOrg(u"Northwind Holdings"_s, u"https://api.northwind.example"_s)));
        // The organisation was saved after the page appeared, and the card is read without
        // waiting, so it has to follow the list by the time the save ends.
        OrganizationCard* card = loginOf(h)->organizationCard();
        QCOMPARE(card->title(), title);
        QCOMPARE(card->subtitle(), subtitle);
    }

    // Follows one chooser sheet through both of its actions. Removing the current organisation
    // only takes it off the list, while choosing another one switches the address, stamps its last
    // use and clears what the earlier organisation's server had said.
    void chooserSelectsAndRemoves()
    {
        SignInHarness h;
        blockEveryone(h.server);
        OrganizationsNotifier& list = h.scope->read(organizationsProvider.notifier);
        const QString here = h.server.baseUrl().toString();
        waitTask(list.upsert(savedOrg(u"Fabrikam Board"_s, u"https://api.fabrikam.example"_s)));
        // Sets the two saves a minute apart on the manual clock, so they do not fall on the same
        // moment.
        h.clock.advance(std::chrono::minutes(1));
        waitTask(list.upsert(savedOrg(u"Northwind Holdings"_s, here)));
        LoginScreen* login = loginOf(h);
        // A blocked panel left from an earlier attempt.
        typeCredentials(login, kUser, kPassword);
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        QTRY_VERIFY(!login->blockedText().isEmpty());

        QTest::mouseClick(login->organizationCard(), Qt::LeftButton);
        auto* chooser = h.window->findChild<OrganizationChooser*>();
        QVERIFY(chooser);
        QCOMPARE(chooser->rows().size(), 2);
        // The organisation whose address is in use comes first and carries its own object name.
        QCOMPARE(chooser->rows().first()->objectName(), u"organizationRowCurrent"_s);
        QVERIFY(!chooser->isEmptyNoteShown());

        // Remove the current one: the sheet stays, the address does not change.
        QTest::mouseClick(chooser->rows().first()->findChild<QToolButton*>(u"organizationRemove"_s),
                          Qt::LeftButton);
        QTRY_COMPARE(chooser->rows().size(), 1);
        QVERIFY(h.window->findChild<KitModalSheet*>()->isVisible());
        // Requests still go to the removed organisation's server; the card just has no saved name
        // for that address any more.
        QCOMPARE(h.scope->read(apiBaseUrlProvider), here);
        QCOMPARE(login->organizationCard()->title(), u"Select organization"_s);

        // Choose the other: the sheet closes, the address and the last use change, the panels clear.
        QTest::mouseClick(chooser->rows().first(), Qt::LeftButton);
        // The change of address is awaited first, then the closing of the sheet; the preference
        // file must hold the new address as well, so that it survives a restart.
        QTRY_COMPARE(h.scope->read(apiBaseUrlProvider), u"https://api.fabrikam.example"_s);
        QTRY_VERIFY(!h.window->findChild<KitModalSheet*>());
        QCOMPARE(h.preferences->getString(QString::fromLatin1(kApiBaseUrlKey)),
                 u"https://api.fabrikam.example"_s);
        // An exact comparison is possible because the organisations read the same manual clock,
        // which stands still between advances.
        QCOMPARE(h.scope->read(organizationsProvider).first().lastUsedAt, h.clock.now().toLocalTime());
        QTRY_COMPARE(login->blockedText(), QString());
        QCOMPARE(login->organizationCard()->title(), u"Fabrikam Board"_s);
    }

    // Starts on an address that is not the test server, so the final sign-in can succeed only if
    // the newly added organisation has become the current one.
    void addingAnOrganisationSelectsIt()
    {
        SignInHarness h({.orgAllowsBiometric = false, .apiBaseUrl = u"https://old.example"_s, .before = {}});
        const QString here = h.server.baseUrl().toString();
        // The API address in this answer ends in a slash, while the address read back later must
        // equal the one without it.
        h.server.routeJson("GET", u"/License/OrganizationInfo"_s,
                           QJsonObject{{u"success"_s, true},
                                       {u"customerName"_s, u"Northwind Holdings"_s},
                                       {u"organizationApiUrl"_s, here + u"/"_s}});
        h.acceptSofia();
        LoginScreen* login = loginOf(h);
        QTest::mouseClick(login->organizationCard(), Qt::LeftButton);
        auto* chooser = h.window->findChild<OrganizationChooser*>();
        QVERIFY(chooser->isEmptyNoteShown());
        QTest::mouseClick(chooser->addRow(), Qt::LeftButton);
        auto* add = qobject_cast<AddOrganizationScreen*>(h.view->top());
        QVERIFY(add);
        // The add page puts the focus into its address field by itself; the test waits for that
        // before typing.
        QTRY_COMPARE(add->window()->focusWidget(), add->addressField());
        QTest::keyClicks(add->addressField(), here);
        QTest::keyClick(add->addressField(), Qt::Key_Return);
        // The add page closes itself after a success, which leaves the same sign-in page object on
        // top.
        QTRY_COMPARE(h.view->top(), login);
        QTRY_COMPARE(login->organizationCard()->title(), u"Northwind Holdings"_s);
        QCOMPARE(h.scope->read(apiBaseUrlProvider), here);
        QCOMPARE(h.scope->read(organizationsProvider).size(), 1);
        // Every later request goes to the chosen organisation.
        typeCredentials(login, kUser, kPassword);
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        QTRY_COMPARE(h.location(), QString(route_paths::welcome));
    }

    // "{server}" stands for the test server's address, whose port is not known when the rows are
    // built. Rows with status 0 fail on the typed text alone, and the others fail on the server's
    // answer.
    void addScreenFailures_data()
    {
        QTest::addColumn<bool>("direct");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty organisation") << false << u"  "_s << 0 << u"Enter the organization address."_s;
        QTest::newRow("empty direct") << true << QString() << 0 << u"Enter the API server URL."_s;
        QTest::newRow("direct, no host") << true << u"https://"_s << 0 << u"Enter a valid API server URL."_s;
        QTest::newRow("not an organisation")
            << false << u"{server}"_s << 404 << QString::fromLatin1(OrgRepository::kNotAnOrganization);
        QTest::newRow("unexpected") << false << u"{server}"_s << 401
                                    << OrgRepository::unexpectedResponse(401);
    }
    void addScreenFailures()
    {
        QFETCH(bool, direct);
        QFETCH(QString, typed);
        QFETCH(int, status);
        QFETCH(QString, expected);
        SignInHarness h;
        // The rows with status 0 still get a valid route, answering 200. An error there therefore
        // comes from the input check and not from a failing server.
        h.server.routeJson("GET", u"/License/OrganizationInfo"_s, QJsonObject{}, status ? status : 200);
        auto* add = new AddOrganizationScreen(*h.scope);
        h.view->push(add);
        if (direct)
            QTest::mouseClick(add->modeSwitch(), Qt::LeftButton);
        QTest::keyClicks(add->addressField(),
                         QString(typed).replace(u"{server}"_s, h.server.baseUrl().toString()));
        QTest::mouseClick(add->continueButton(), Qt::LeftButton);
        QTRY_COMPARE(add->errorText(), expected);
        QVERIFY(!add->isBusy());
        QVERIFY(add->continueButton()->isEnabled());
        QCOMPARE(h.view->top(), add);
        // A failed attempt must not leave a half-made organisation in the list.
        QVERIFY(h.scope->read(organizationsProvider).isEmpty());
        // Flipping the mode clears the error and keeps the text.
        const QString text = add->addressField()->text();
        // Works from either mode, since the row decides which one the page is in: the flip has to
        // end in the opposite of `direct`.
        QTest::mouseClick(add->modeSwitch(), Qt::LeftButton);
        QCOMPARE(add->errorText(), QString());
        QCOMPARE(add->addressField()->text(), text);
        QCOMPARE(add->isDirectMode(), !direct);
    }

    // Direct mode takes the typed address as it is meant, without asking a server. From
    // "api.fabrikam.example:8443/" it adds https, drops the last slash and keeps the port in both
    // addresses, while the name is the host alone.
    void directModeSavesWithoutAsking()
    {
        SignInHarness h;
        auto* add = new AddOrganizationScreen(*h.scope);
        std::optional<Organization> confirmed;
        // The page reports its result through this signal, so the test can look at the
        // organisation without going through the chooser.
        connect(add, &AddOrganizationScreen::organizationConfirmed, this,
                [&](const Organization& o) { confirmed = o; });
        h.view->push(add);
        QTest::mouseClick(add->modeSwitch(), Qt::LeftButton);
        QTest::keyClicks(add->addressField(), u"api.fabrikam.example:8443/"_s);
        QTest::mouseClick(add->continueButton(), Qt::LeftButton);
        QTRY_VERIFY(confirmed);
        QCOMPARE(confirmed->url, u"https://api.fabrikam.example:8443"_s);
        QCOMPARE(confirmed->apiUrl, u"https://api.fabrikam.example:8443"_s);
        QCOMPARE(confirmed->customerName, u"api.fabrikam.example"_s);
        // No request at all may have reached the test server, not even one for the organisation's
        // details.
        QVERIFY(h.server.requests().isEmpty());
    }

    // The button needs all four conditions: support, a saved sign-in, the organisation's
    // permission and the switch. The offer appears when the switch is off and both support and
    // permission are there. It does not need a saved sign-in, as tickedOfferSavesTheSignIn shows.
    void biometricControls_data()
    {
        QTest::addColumn<bool>("supported");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("orgAllows");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<bool>("button");
        QTest::addColumn<bool>("offer");
        QTest::newRow("all on") << true << true << true << true << true << false;
        QTest::newRow("switch off: offer") << true << true << true << false << false << true;
        QTest::newRow("nothing saved") << true << false << true << true << false << false;
        QTest::newRow("organisation says no") << true << true << false << true << false << false;
        QTest::newRow("organisation says no, switch off") << true << true << false << false << false << false;
        QTest::newRow("unsupported") << false << true << true << true << false << false;
        QTest::newRow("unsupported, switch off") << false << true << true << false << false << false;
    }
    void biometricControls()
    {
        QFETCH(bool, supported);
        QFETCH(bool, saved);
        QFETCH(bool, orgAllows);
        QFETCH(bool, switchOn);
        QFETCH(bool, button);
        QFETCH(bool, offer);
        // The hook may capture the row's values by reference because it runs inside the harness
        // constructor, while they are still alive.
        SignInHarness h(
            {.orgAllowsBiometric = orgAllows, .apiBaseUrl = {}, .before = [&](SignInHarness& harness) {
                 harness.biometrics->supported = supported;
                 // Listed with fingerprint first, although the expected texts name the face first:
                 // the wording does not follow the order the device reports.
                 harness.biometrics->kinds = {BiometricKind::fingerprint, BiometricKind::face};
                 if (saved)
                     waitTask(harness.store->writeBiometricCredentials(kUser, kPassword));
                 harness.preferences->setBool(QString::fromLatin1(kBiometricLoginEnabledKey), switchOn);
             }});
        LoginScreen* login = loginOf(h);
        // The probe has run by the time the route settled on the sign-in page, or runs now.
        QTRY_VERIFY(login->biometricButton()->isVisibleTo(login) == button &&
                    login->biometricOffer()->isVisibleTo(login) == offer);
        QCOMPARE(login->biometricButton()->isVisibleTo(login), button);
        QCOMPARE(login->biometricOffer()->isVisibleTo(login), offer);
        if (button)
            QCOMPARE(login->biometricButton()->accessibleName(), u"Sign in with Face & Fingerprint"_s);
        if (offer)
            QCOMPARE(login->biometricOffer()->text(), u"Use Face & Fingerprint to sign in next time"_s);
    }

    // Named kinds come out in a fixed order, with "&" before the last: iris, face, fingerprint and
    // strong give "Face, Fingerprint & Iris". The strong and weak classes add nothing beside a
    // named kind; on their own they give a single "Biometric", and an empty list gives an empty
    // text.
    void methodsLabel_data()
    {
        QTest::addColumn<QList<BiometricKind>>("kinds");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << QList<BiometricKind>{} << QString();
        QTest::newRow("face and fingerprint")
            << QList<BiometricKind>{BiometricKind::fingerprint, BiometricKind::face}
            << u"Face & Fingerprint"_s;
        QTest::newRow("three") << QList<BiometricKind>{BiometricKind::iris, BiometricKind::face,
                                                       BiometricKind::fingerprint, BiometricKind::strong}
                               << u"Face, Fingerprint & Iris"_s;
        QTest::newRow("strong and weak")
            << QList<BiometricKind>{BiometricKind::weak, BiometricKind::strong} << u"Biometric"_s;
        QTest::newRow("weak only") << QList<BiometricKind>{BiometricKind::weak} << u"Biometric"_s;
    }
    void methodsLabel()
    {
        QFETCH(QList<BiometricKind>, kinds);
        QFETCH(QString, label);
        QCOMPARE(biometricMethodsLabel(kinds), label);
    }

    // Starts with nothing saved and the switch never set, which is when the offer is the way in.
    // The user name is stored trimmed, so the later biometric sign-in sends the same name as this
    // one.
    void tickedOfferSavesTheSignIn()
    {
        SignInHarness h(biometricOptions(false));
        h.acceptSofia();
        LoginScreen* login = loginOf(h);
        QTRY_VERIFY(login->biometricOffer()->isVisibleTo(login));
        QCOMPARE(login->biometricOffer()->text(), u"Use Fingerprint to sign in next time"_s);
        login->biometricOffer()->setChecked(true);
        typeCredentials(login, u" "_s + kUser + u" "_s, kPassword);
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        // The switch is the one thing waited for. The keyring is read straight afterwards, so the
        // credentials must already be stored when the switch turns on.
        QTRY_COMPARE(h.scope->read(biometricLoginEnabledProvider), true);
        QCOMPARE(h.stored(QString(keys::kBiometricUser)), kUser);
        // The password exactly as typed.
        QCOMPARE(h.stored(QString(keys::kBiometricPassword)), kPassword);
        QCOMPARE(h.preferences->getBool(QString::fromLatin1(kBiometricLoginEnabledKey)), true);
    }

    // Only the refusal removes the saved sign-in, since it means the stored password no longer
    // works. An unreachable server or a blocked device says nothing about the password, so the
    // credentials and the switch stay.
    void biometricSignInOutcomes_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("keptSaved");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("blocked");
        QTest::newRow("success") << u"accept"_s << true << QString() << QString();
        QTest::newRow("server unreachable") << u"unreachable"_s << true << kUnreachable << QString();
        QTest::newRow("refused") << u"refuse"_s << false << u"The password has changed."_s << QString();
        QTest::newRow("blocked") << u"blocked"_s << true << QString() << kBlockedByServer;
    }
    void biometricSignInOutcomes()
    {
        QFETCH(QString, answer);
        QFETCH(bool, keptSaved);
        QFETCH(QString, error);
        QFETCH(QString, blocked);
        SignInHarness h(biometricOptions(true));
        // The unreachable case changes the address after the harness has started, because the
        // start-up sets the test server's address. It goes through the provider, which the next
        // sign-in reads.
        if (answer == u"accept"_s)
            h.acceptSofia();
        else if (answer == u"refuse"_s)
            h.server.routeJson("POST", u"/api/account/login"_s,
                               QJsonObject{{u"message"_s, u"The password has changed."_s}}, 401);
        else if (answer == u"blocked"_s)
            blockEveryone(h.server);
        else
            waitTask(h.scope->read(apiBaseUrlProvider.notifier).setBaseUrl(closedAddress()));
        LoginScreen* login = loginOf(h);
        QTRY_VERIFY(login->biometricButton()->isVisibleTo(login));
        QCOMPARE(login->biometricButton()->accessibleName(), u"Sign in with Fingerprint"_s);
        QTest::mouseClick(login->biometricButton(), Qt::LeftButton);
        // Compared right after the click: the fake prompt answers without suspending, and exactly
        // one prompt may have been shown.
        QCOMPARE(h.biometrics->reasons, QStringList{u"Sign in to Quorvel"_s});
        if (answer == u"accept"_s) {
            QTRY_COMPARE(h.location(), QString(route_paths::welcome));
        } else {
            QTRY_VERIFY(!login->isBusy());
            QTRY_COMPARE(login->errorText(), error);
            QCOMPARE(login->blockedText(), blocked);
        }
        // stored() returns a null text for a key the keyring does not hold, so isNull() tells a
        // removed entry from one that is kept.
        QCOMPARE(!h.stored(QString(keys::kBiometricUser)).isNull(), keptSaved);
        QCOMPARE(h.scope->read(biometricLoginEnabledProvider), keptSaved);
        // After a success the router has left the sign-in page, so `login` must not be used any
        // more. In the other cases the button goes away together with the saved sign-in.
        if (answer != u"accept"_s)
            QCOMPARE(login->biometricButton()->isVisibleTo(login), keptSaved);
    }

    // Cancelling or failing the prompt is the user's own doing, so the page returns to idle
    // without an error and sends nothing.
    void refusedPromptShowsNothing()
    {
        SignInHarness h(biometricOptions(true));
        h.biometrics->verifies = false;
        LoginScreen* login = loginOf(h);
        QTRY_VERIFY(login->biometricButton()->isVisibleTo(login));
        QTest::mouseClick(login->biometricButton(), Qt::LeftButton);
        QTRY_VERIFY(!login->isBusy());
        QCOMPARE(login->errorText(), QString());
        QVERIFY(h.server.requests().isEmpty());
    }

    // `first` is the answer of the current path and `second` that of the older one, which is tried
    // after a 404. With 404 then 204 the reset counts as accepted; with 404 twice the message
    // names the status. -1 drops the connection, and 0 marks an answer that is not needed.
    void passwordReset_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("message");
        const QString sent =
            u"If an account exists for that email, a password-reset link is on its way. The link expires in 24 hours."_s;
        QTest::newRow("accepted") << 200 << 0 << sent;
        QTest::newRow("older path accepts") << 404 << 204 << sent;
        QTest::newRow("unreachable") << -1 << 0
                                     << u"Couldn't reach the server. Check the API URL and try again."_s;
        QTest::newRow("404 on both paths")
            << 404 << 404 << u"Password reset is unavailable on this server (HTTP 404)."_s;
    }
    void passwordReset()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(QString, message);
        SignInHarness h;
        if (first < 0) {
            h.server.setFault("POST", u"/api/account/forgot-password"_s, RouteFault::dropConnection());
        } else {
            h.server.route("POST", u"/api/account/forgot-password"_s,
                           [first](const RecordedRequest&) { return TestResponse::empty(first); });
            h.server.route("POST", u"/Account/ForgetPassword"_s,
                           [second](const RecordedRequest&) { return TestResponse::empty(second); });
        }
        LoginScreen* login = loginOf(h);
        QTest::keyClicks(login->userNameField(), u" "_s + kUser);
        QTest::mouseClick(login->forgotPasswordButton(), Qt::LeftButton);
        // The prompt is a window of its own, so it is looked up among the application's top-level
        // widgets and not among the children of the harness's window.
        auto* prompt = h.dialog<FieldsDialog>();
        QVERIFY(prompt);
        // The user name was typed after a space, and the prompt offers it trimmed, because it
        // looks like an email address.
        QCOMPARE(prompt->text(0), kUser);
        QCOMPARE(prompt->okButton()->text(), u"Send link"_s);
        // The open prompt is not yet an attempt; the page must not be locked while the user is
        // still deciding.
        QVERIFY(!login->isBusy());
        QTest::mouseClick(prompt->okButton(), Qt::LeftButton);
        auto* answer = h.dialog<MessageDialog>();
        QVERIFY(answer);
        // The title is the same for each outcome, failures included; the difference is in the
        // message.
        QCOMPARE(answer->title(), u"Check your email"_s);
        QCOMPARE(answer->message(), message);
        // The first path must have been asked in all rows, including the one whose connection was
        // dropped, and with the trimmed address.
        QCOMPARE(h.server.lastRequest("*", u"/api/account/forgot-password"_s)
                     .json()
                     .toObject()
                     .value(u"email"_s)
                     .toString(),
                 kUser);
        QTest::mouseClick(answer->button(), Qt::LeftButton);
        QTRY_VERIFY(!answer->isVisible());
    }

    // Neither the user name nor the text typed into the prompt holds an at sign. The prompt closes
    // all the same, and no request and no answer dialog follow.
    void passwordResetWithoutAnAtSendsNothing()
    {
        SignInHarness h;
        LoginScreen* login = loginOf(h);
        QTest::keyClicks(login->userNameField(), u"sofia"_s);
        QTest::mouseClick(login->forgotPasswordButton(), Qt::LeftButton);
        auto* prompt = h.dialog<FieldsDialog>();
        // A user name without an at sign is not offered as the address.
        QCOMPARE(prompt->text(0), QString());
        QTest::keyClicks(prompt->editor(0), u"sofia"_s);
        QTest::keyClick(prompt->editor(0), Qt::Key_Return);
        QTRY_VERIFY(!prompt->isVisible());
        // Gives a request or a dialog time to appear, so that the checks for their absence mean
        // something.
        QTest::qWait(100);
        QVERIFY(h.server.requests().isEmpty());
        // Looks through the windows directly, since the harness's dialog() would wait out its
        // whole time-out when there is nothing to find.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<MessageDialog*>(w) || !w->isVisible());
    }

    // Goes through one guest dialog in three attempts: missing fields, a wrong security code, then
    // the right one. The dialog stays open and usable until the last attempt succeeds.
    void guestDialogReachesTheGuestMeeting()
    {
        SignInHarness h;
        // Decides on the security code alone: any other value gets an empty 401, so the text shown
        // for it must come from the application.
        h.server.route("POST", u"/api/account/guest-login"_s, [](const RecordedRequest& r) {
            const QJsonObject body = r.json().toObject();
            if (body.value(u"securityCode"_s).toString() != u"NWG-5120"_s)
                return TestResponse::empty(401);
            return TestResponse::json(QJsonObject{{u"accessToken"_s, u"guest-token"_s},
                                                  {u"meetingId"_s, u"c7a4e2f0-3b9d-4f18-a6e5-2d41b8c09f37"_s},
                                                  {u"email"_s, body.value(u"email"_s)},
                                                  {u"name"_s, u"Hannah Weiss"_s}});
        });
        LoginScreen* login = loginOf(h);
        QTest::keyClicks(login->userNameField(), u"hannah@audit.example"_s);
        QTest::mouseClick(login->guestButton(), Qt::LeftButton);
        auto* dialog = h.dialog<GuestLoginDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->emailField()->text(), u"hannah@audit.example"_s);
        // A press outside is no way to close it.
        QTest::mouseClick(h.window.get(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(dialog->isVisible());

        // With just the email filled in, the dialog refuses by itself and the server hears
        // nothing.
        QTest::mouseClick(dialog->joinButton(), Qt::LeftButton);
        QCOMPARE(dialog->errorText(), u"Email, security code and passcode are all required."_s);
        QVERIFY(h.server.requests().isEmpty());

        QTest::keyClicks(dialog->securityCodeField(), u"WRONG"_s);
        QTest::keyClicks(dialog->passcodeField(), u" 839204 "_s);
        QTest::mouseClick(dialog->joinButton(), Qt::LeftButton);
        // The error from the first attempt has to be gone once this one starts, or the wait would
        // end on the old text and the next check would fail.
        QTRY_VERIFY(!dialog->errorText().isEmpty());
        QVERIFY(dialog->errorText().startsWith(u"Invalid or expired invitation."_s));
        QVERIFY(dialog->joinButton()->isEnabled());

        // Only the code is replaced; the passcode typed before is still in its field after the
        // refusal and goes out without its spaces.
        dialog->securityCodeField()->clear();
        QTest::keyClicks(dialog->securityCodeField(), u"NWG-5120"_s);
        QTest::mouseClick(dialog->joinButton(), Qt::LeftButton);
        QTRY_COMPARE(h.location(), QString(route_paths::guestMeeting));
        const QJsonObject body =
            h.server.lastRequest("POST", u"/api/account/guest-login"_s).json().toObject();
        QCOMPARE(body.value(u"passcode"_s).toString(), u"839204"_s);
    }

    // The two links work differently. Joining a call pushes a page that can be popped to return to
    // the same sign-in page, while the room screen changes the route itself, so the location is
    // awaited.
    void joinCallAndRoomScreen()
    {
        SignInHarness h;
        LoginScreen* login = loginOf(h);
        QTest::mouseClick(login->joinCallButton(), Qt::LeftButton);
        QVERIFY(qobject_cast<GuestJoinScreen*>(h.view->top()));
        h.view->pop();
        QCOMPARE(h.view->top(), login);
        QTest::mouseClick(login->roomScreenButton(), Qt::LeftButton);
        QTRY_COMPARE(h.location(), QString(route_paths::roomPairing));
    }

    // At the smallest window the application opens with, the whole sign-in column shows without
    // scrolling: the parts that show only now and then leave no gaps while hidden.
    void everyLinkShowsInTheSmallestWindow_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::newRow("english") << false;
        QTest::newRow("arabic") << true;
    }
    // Runs in both languages, because the length of the texts can change the height of the column.
    void everyLinkShowsInTheSmallestWindow()
    {
        QFETCH(bool, arabic);
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        // Declared before the harness, so it is destroyed after it: the widgets are gone when the
        // language goes back to English.
        const auto english = qScopeGuard([] { L10n::setLanguage(AppLanguage::english); });
        SignInHarness h;
        LoginScreen* login = loginOf(h);
        h.window->resize(1280, 720);
        auto* scroll = login->findChild<KitScrollArea*>();
        QVERIFY(scroll);
        // The resize takes effect through the event loop. The layout has settled when the scroll
        // area, measured from its top, reaches the lower edge of the page.
        QTRY_COMPARE(scroll->viewport()->height() + scroll->y(), login->height());
        QTest::qWait(0);
        // A maximum of zero means that the content fits into the viewport and there is nothing to
        // scroll.
        QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
        // Maps the room-screen button into the viewport's coordinates, so its rectangle can be
        // compared with the visible area. On failure the message gives the button's lower edge and
        // the viewport's height.
        const QRect room(login->roomScreenButton()->mapTo(scroll->viewport(), QPoint()),
                         login->roomScreenButton()->size());
        QVERIFY2(scroll->viewport()->rect().contains(room),
                 qPrintable(u"%1 below %2"_s.arg(room.bottom()).arg(scroll->viewport()->height())));
    }

    void screenshots_data() { addAppearanceRows(); }
    // Takes its pictures from one harness in sequence, so each step builds on the state the
    // previous one left. The accessibility checks run on the same states, which covers both themes
    // and both directions.
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        const QString variant = appearanceName(dark, arabic);
        SignInHarness h(
            {.orgAllowsBiometric = false, .apiBaseUrl = {}, .before = [arabic](SignInHarness& harness) {
                 harness.preferences->setString(QString::fromLatin1(kAppLanguageKey),
                                                arabic ? u"ar"_s : u"en"_s);
             }});
        // Saved under the test server's own address, so the card shows the organisation's name
        // while requests still reach the server.
        waitTask(h.scope->read(organizationsProvider.notifier)
                     .upsert(savedOrg(u"Northwind Holdings"_s, h.server.baseUrl().toString())));
        h.acceptSofia();
        LoginScreen* login = loginOf(h);
        QCOMPARE(login->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        QVERIFY(expectAccessible(h.window.get()));
        QVERIFY(h.window->grab().save(screenshotPath(u"login_"_s + variant)));

        typeCredentials(login, kUser, u"wrong"_s);
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        QTRY_VERIFY(!login->errorText().isEmpty());
        QVERIFY(h.window->grab().save(screenshotPath(u"login_error_"_s + variant)));

        blockEveryone(h.server);
        // The credentials are still in the fields from the refused attempt, so pressing the button
        // again is enough; this time the new route answers with the block.
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        QTRY_VERIFY(!login->blockedText().isEmpty());
        QVERIFY(expectAccessible(h.window.get()));
        QVERIFY(h.window->grab().save(screenshotPath(u"login_blocked_"_s + variant)));

        // Adds a second organisation, so the chooser is pictured with another one beside the
        // current.
        waitTask(h.scope->read(organizationsProvider.notifier)
                     .upsert(savedOrg(u"Fabrikam Board"_s, u"https://api.fabrikam.example"_s)));
        QTest::mouseClick(login->organizationCard(), Qt::LeftButton);
        QVERIFY(h.window->findChild<KitModalSheet*>());
        QVERIFY(expectAccessible(h.window->findChild<KitModalSheet*>()));
        QVERIFY(h.window->grab().save(screenshotPath(u"organization_chooser_"_s + variant)));
        // The sheet is dismissed before the add page is pushed, so it does not cover the last
        // picture.
        h.window->findChild<KitModalSheet*>()->dismiss();

        // A 404 for the organisation's details brings the add page into its error state.
        h.server.routeJson("GET", u"/License/OrganizationInfo"_s, QJsonObject{}, 404);
        auto* add = new AddOrganizationScreen(*h.scope);
        h.view->push(add);
        QTest::keyClicks(add->addressField(), h.server.baseUrl().toString());
        QTest::mouseClick(add->continueButton(), Qt::LeftButton);
        QTRY_VERIFY(!add->errorText().isEmpty());
        QVERIFY(expectAccessible(add));
        QVERIFY(h.window->grab().save(screenshotPath(u"add_organization_error_"_s + variant)));
    }
};

// As the Q_OBJECT class is declared in this .cpp file, the .moc include that follows has to stay
// with it.
QTEST_MAIN(LoginScreenTest)
#include "tst_login_screen.moc"
