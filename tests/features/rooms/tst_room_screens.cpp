/*
 * Drives the room display's pages in a window, from the login page through pairing to the lobby
 * and out again, against a test server and a clock the tests move by hand. RoomRig holds the app
 * for one test and offers two ways in: openPairing clicks through from the login page, while lobby
 * signs in directly with a ready-made pairing result. Routes have to be set before the step that
 * sends the request, so scheduleRoute comes before lobby or the pairing click. Language, layout
 * direction and theme belong to the whole application, so the tests that change them put them back
 * at the end.
 */
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/storage/secure_store_keys.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_text.h"
#include "features/auth/sign_in_screens/sign_in_harness.h"
#include "features/auth/ui/login_screen.h"
#include "features/rooms/ui/room_lobby_screen.h"
#include "features/rooms/ui/room_pairing_screen.h"
#include "support/accessibility_check.h"
#include "support/screenshots.h"
#include "support/task_wait.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

namespace keys = quorvel::secure_keys;

// The same token is handed out by the pairing answer, accepted by the server, and then looked for
// in the keyring and in the schedule request, which ties those checks to the pairing.
const QString kRoomToken = u"token-room-a"_s;

QJsonObject boardRoomA(const QString& logo = {})
{
    return {{u"roomProfileId"_s, u"room-a"_s},
            {u"roomName"_s, u"Board Room A"_s},
            {u"companyName"_s, u"Northwind Holdings"_s},
            {u"companyLogoUrl"_s, logo}};
}

// The day the test server gives the room, with the running meeting second.
QJsonObject dayOf(const QDateTime& nowUtc)
{
    // Times are offsets in minutes from the given moment, so the meeting from -20 to +70 is
    // running whatever the date. A UTC time written in ISO form ends in "Z", which keeps the
    // reader from taking it as local. The four meetings cover a past one, the live one, one
    // without an end and one with a title alone.
    const auto at = [&](int minutes) { return nowUtc.addSecs(minutes * 60).toString(Qt::ISODate); };
    return {
        {u"room"_s, boardRoomA()},
        {u"items"_s,
         QJsonArray{
             QJsonObject{
                 {u"title"_s, u"Treasury stand-up"_s}, {u"startsOn"_s, at(-120)}, {u"endsOn"_s, at(-90)}},
             QJsonObject{{u"title"_s, u"Audit & Risk Committee — quarterly review of internal controls and "
                                      "the external auditor's management letter"_s},
                         {u"startsOn"_s, at(-20)},
                         {u"endsOn"_s, at(70)},
                         {u"isLiveNow"_s, true}},
             QJsonObject{{u"title"_s, u"Remuneration Committee"_s},
                         {u"startsOn"_s, at(90)},
                         {u"isLiveNow"_s, u"true"_s}},
             QJsonObject{{u"title"_s, u"Untimed briefing"_s}},
         }}};
}

// Pages come from the harness's window, so a pointer got from a rig must not be used after the rig
// is gone.
struct RoomRig {
    explicit RoomRig(bool arabic = false) : h(SignInOptions::inLanguage(arabic)) {}

    SignInHarness h;

    // Registers the token as well as the route: the schedule route asks for a bearer token, so the
    // one handed out here has to be known to the server.
    void pairRoute(const QJsonObject& room = boardRoomA())
    {
        h.server.acceptToken(kRoomToken);
        h.server.routeJson(
            "POST", u"/api/room-devices/pair"_s,
            QJsonObject{{u"accessToken"_s, kRoomToken}, {u"roomDeviceId"_s, u"dev-1"_s}, {u"room"_s, room}});
    }
    // May be called again in the middle of a test: lobbyShowsTheDay relies on the later answer
    // taking the place of the earlier one.
    void scheduleRoute(const QJsonObject& day, int status = 200)
    {
        h.server.routeJson("GET", u"/api/room/schedule"_s, day, status, TestOrgServer::Auth::Bearer);
    }
    // Counts from the start of the server, the lobby's first load included, so a test compares
    // with an earlier reading and not with a fixed number.
    int scheduleRequests() { return int(h.server.requests("GET", u"/api/room/schedule"_s).size()); }

    // Goes through the button on the login page, as a user would. Gives null if the app is not on
    // that page or the pairing page does not appear in time, so callers check the result first.
    RoomPairingScreen* openPairing()
    {
        auto* login = qobject_cast<LoginScreen*>(h.view->routePage());
        if (!login)
            return nullptr;
        QTest::mouseClick(login->roomScreenButton(), Qt::LeftButton);
        if (!QTest::qWaitFor(
                [&] { return qobject_cast<RoomPairingScreen*>(h.view->routePage()) != nullptr; }))
            return nullptr;
        return qobject_cast<RoomPairingScreen*>(h.view->routePage());
    }

    // Signs in as Board Room A and waits for the lobby's first load.
    RoomLobbyScreen* lobby()
    {
        pairRoute();
        // The pairing page is skipped, since the result is built here from JSON. pairRoute is
        // still needed before it for the token it registers, without which the lobby's schedule
        // request would not be accepted.
        waitTask(h.scope->read(authControllerProvider.notifier)
                     .signInAsRoom(RoomPairResult::fromJson(
                         QJsonObject{{u"accessToken"_s, kRoomToken}, {u"room"_s, boardRoomA()}})));
        if (!QTest::qWaitFor([&] { return qobject_cast<RoomLobbyScreen*>(h.view->routePage()) != nullptr; }))
            return nullptr;
        auto* page = qobject_cast<RoomLobbyScreen*>(h.view->routePage());
        // Both conditions are needed. A hidden loading sign alone could mean that loading has not
        // begun, and a recorded request alone does not mean that its answer has been shown.
        if (!QTest::qWaitFor([&] {
                return scheduleRequests() > 0 && !page->findChild<QWidget*>(u"roomLoading"_s)->isVisible();
            }))
            return nullptr;
        return page;
    }
};

// Keeps the order of rows(), so a title's index is its place in the day.
QStringList rowTitles(RoomLobbyScreen* page)
{
    QStringList titles;
    for (QWidget* row : page->rows())
        titles << row->findChild<KitText*>(u"roomRowTitle"_s)->text();
    return titles;
}

} // namespace

// There is no shared set-up: a test that needs the app builds its own RoomRig, and with it a new
// server, window and stores.
class RoomScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The lobby's clock and date read in English 12-hour form whatever the interface's language.
    void timeTexts()
    {
        L10n::setLanguage(AppLanguage::arabic);
        const QDateTime afternoon(QDate(2026, 12, 17), QTime(13, 5));
        // The hour has no leading zero and no AM or PM: 13:05 reads "1:05", and half past midnight
        // reads "12:30", not "0:30". The time in a row does carry the suffix.
        QCOMPARE(RoomLobbyScreen::clockOf(afternoon), u"1:05"_s);
        QCOMPARE(RoomLobbyScreen::clockOf(QDateTime(QDate(2026, 12, 17), QTime(0, 30))), u"12:30"_s);
        QCOMPARE(RoomLobbyScreen::dateOf(afternoon), u"Thursday, 17 December"_s);
        QCOMPARE(RoomLobbyScreen::rowTimeOf(afternoon), u"1:05 PM"_s);
        // A missing time gives an empty text, which is what the untimed meeting shows in the
        // lobby.
        QCOMPARE(RoomLobbyScreen::rowTimeOf(std::nullopt), QString());
        L10n::setLanguage(AppLanguage::english);
    }

    // Checked in order, nothing sent: a blank server first (even with a blank code), then a blank
    // code; a refusal shows the server's text and leaves the page usable with its fields.
    void pairingErrors()
    {
        RoomRig rig;
        rig.h.server.routeJson("POST", u"/api/room-devices/pair"_s,
                               QJsonObject{{u"message"_s, u"Code already used."_s}}, 400);
        RoomPairingScreen* page = rig.openPairing();
        QVERIFY(page);
        // The page opens with the app's current server already filled in.
        QCOMPARE(page->serverField()->text(), rig.h.server.baseUrl().toString());
        QTRY_VERIFY(page->codeField()->hasFocus());
        page->serverField()->setText(u"   "_s);
        QTest::mouseClick(page->pairButton(), Qt::LeftButton);
        QCOMPARE(page->errorText(), u"Enter the server address."_s);
        page->serverField()->setText(rig.h.server.baseUrl().toString());
        // Return in the code field does the same as the pair button; the page is tried both ways.
        QTest::keyClick(page->codeField(), Qt::Key_Return);
        QCOMPARE(page->errorText(), u"Enter the pairing code."_s);
        QVERIFY(rig.h.server.requests("POST", u"/api/room-devices/pair"_s).isEmpty());

        QTest::keyClicks(page->codeField(), u"room-0000"_s);
        QTest::keyClick(page->codeField(), Qt::Key_Return);
        // Read straight after the key press, before any wait lets the answer in, so the page must
        // still be busy here.
        QVERIFY(page->isPairing());
        // The back button is locked too, so the page cannot be left while an answer is on its way.
        QVERIFY(!page->serverField()->isEnabled() && !page->codeField()->isEnabled() &&
                !page->pairButton()->isEnabled() && !page->backButton()->isEnabled());
        QTRY_COMPARE(page->errorText(), u"Code already used."_s);
        QVERIFY(!page->isPairing() && page->pairButton()->isEnabled() && page->backButton()->isEnabled());
        QCOMPARE(page->codeField()->text(), u"room-0000"_s);
        QCOMPARE(rig.h.location(), u"/room-pairing"_s);

        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.h.location(), u"/login"_s);
    }

    // A good code makes the typed server the app's (without its trailing "/"), keeps the room's session
    // in the keyring and shows the lobby, which asks for the day with the room's token.
    void pairingSignsInAsTheRoom()
    {
        RoomRig rig;
        // Pairing keeps the logo address exactly as sent, even one that is not a web address.
        const QString logo = u"ftp://files.example/logo.png"_s;
        rig.pairRoute(boardRoomA(logo));
        // Set before the click because the lobby asks for the day as soon as the sign-in brings it
        // up.
        rig.scheduleRoute(dayOf(rig.h.clock.now()));
        RoomPairingScreen* page = rig.openPairing();
        QVERIFY(page);
        page->serverField()->setText(u" "_s + rig.h.server.baseUrl().toString() + u"/ "_s);
        QTest::keyClicks(page->codeField(), u" ROOM-4411"_s);
        QTest::mouseClick(page->pairButton(), Qt::LeftButton);
        // This waits, but the store checks below do not, so the address and the session must
        // already be written when the location changes.
        QTRY_COMPARE(rig.h.location(), u"/room"_s);
        // The space typed in front of the code is gone and its capitals are kept.
        QCOMPARE(rig.h.server.requests("POST", u"/api/room-devices/pair"_s).at(0).json().toObject(),
                 QJsonObject({{u"code"_s, u"ROOM-4411"_s}}));
        QCOMPARE(rig.h.preferences->getString(QString::fromLatin1(kApiBaseUrlKey)).value_or(QString()),
                 rig.h.server.baseUrl().toString());
        QCOMPARE(rig.h.stored(keys::kAccessToken), kRoomToken);
        QCOMPARE(rig.h.stored(keys::kRoomProfileId), u"room-a"_s);
        QCOMPARE(rig.h.stored(keys::kRoomName), u"Board Room A"_s);
        QCOMPARE(rig.h.stored(keys::kRoomCompanyName), u"Northwind Holdings"_s);
        QCOMPARE(rig.h.stored(keys::kRoomCompanyLogo), logo);
        // The page is awaited separately from the location, because the cast further down needs
        // the lobby to be in place.
        QTRY_VERIFY(qobject_cast<RoomLobbyScreen*>(rig.h.view->routePage()));
        QTRY_VERIFY(rig.scheduleRequests() > 0);
        QCOMPARE(rig.h.server.requests("GET", u"/api/room/schedule"_s).at(0).bearerToken(), kRoomToken);
        auto* lobby = qobject_cast<RoomLobbyScreen*>(rig.h.view->routePage());
        QTRY_COMPARE(lobby->rows().size(), 4);
    }

    // When the session cannot be kept after a good pairing, the display goes back to its old server
    // instead of staying on the new one without a session.
    void failedSignInKeepsTheOldServer()
    {
        RoomRig rig;
        // A second server makes the typed address differ from the one in use; with the rig's own
        // server, going back could not be told from staying.
        TestOrgServer other;
        other.routeJson("POST", u"/api/room-devices/pair"_s,
                        QJsonObject{{u"accessToken"_s, kRoomToken}, {u"room"_s, boardRoomA()}});
        // Just the access token is refused, so pairing itself succeeds and the failure comes while
        // the session is being saved.
        rig.h.keyring->refusedWrites.insert(QString(keys::kAccessToken));
        // Whatever was stored at the start is the expected value later, including nothing at all,
        // which reads as an empty text.
        const QString before =
            rig.h.preferences->getString(QString::fromLatin1(kApiBaseUrlKey)).value_or(QString());
        RoomPairingScreen* page = rig.openPairing();
        QVERIFY(page);
        page->serverField()->setText(other.baseUrl().toString());
        QTest::keyClicks(page->codeField(), u"ROOM-4411"_s);
        QTest::mouseClick(page->pairButton(), Qt::LeftButton);
        // isPairing is also false before a start. Waiting on it works because the click sets it at
        // once, as pairingErrors checks.
        QTRY_VERIFY(!page->isPairing());
        QVERIFY(!page->errorText().isEmpty());
        QCOMPARE(rig.h.preferences->getString(QString::fromLatin1(kApiBaseUrlKey)).value_or(QString()),
                 before);
        QCOMPARE(rig.h.location(), u"/room-pairing"_s);
        QCOMPARE(rig.h.stored(keys::kAccessToken), QString());
    }

    // The day in the server's order, the running meeting alone marked (a text "true" is not live), end
    // times only where known; reloaded every 30 seconds; a failed reload keeps the rows; the clock moves.
    void lobbyShowsTheDay()
    {
        RoomRig rig;
        rig.scheduleRoute(dayOf(rig.h.clock.now()));
        RoomLobbyScreen* page = rig.lobby();
        QVERIFY(page);
        QCOMPARE(page->rows().size(), 4);
        QCOMPARE(rowTitles(page).at(2), u"Remuneration Committee"_s);
        // Both marks are judged by whether the child widget exists, not by whether it is visible:
        // a row that is not live or has no end must lack the widget altogether.
        QList<bool> live;
        QList<bool> ends;
        for (QWidget* row : page->rows()) {
            live << (row->findChild<QWidget*>(u"roomLiveNow"_s) != nullptr);
            ends << (row->findChild<KitText*>(u"roomRowEnd"_s) != nullptr);
        }
        QCOMPARE(live, QList<bool>({false, true, false, false}));
        QCOMPARE(ends, QList<bool>({true, true, false, false}));
        // Unlike the end, the start keeps its widget when the time is unknown and just shows an
        // empty text.
        QCOMPARE(page->rows().at(3)->findChild<KitText*>(u"roomRowStart"_s)->text(), QString());
        // 70 minutes is the end dayOf gives the second meeting. The clock has not been moved yet,
        // so now() is still the moment the day was built from.
        const QDateTime end = rig.h.clock.now().addSecs(70 * 60).toLocalTime();
        QCOMPARE(page->rows().at(1)->findChild<KitText*>(u"roomRowEnd"_s)->text(),
                 u"– "_s + RoomLobbyScreen::rowTimeOf(end));
        QCOMPARE(page->header().roomName, u"Board Room A"_s);
        QCOMPARE(page->clockText(), RoomLobbyScreen::clockOf(rig.h.clock.now().toLocalTime()));

        // The 30 seconds are passed in two steps: nothing may be asked at 29, and the route is
        // changed to a 404 before the last second, so the reload itself is what fails.
        const int asked = rig.scheduleRequests();
        rig.h.clock.advance(29s);
        QCOMPARE(rig.scheduleRequests(), asked);
        rig.scheduleRoute(QJsonObject{{u"message"_s, u"Room not found"_s}}, 404);
        rig.h.clock.advance(1s);
        QTRY_COMPARE(rig.scheduleRequests(), asked + 1);
        // The request is counted when the server gets it. The short wait gives the 404 time to
        // reach the page, or the rows would be checked too early.
        QTest::qWait(50);
        QCOMPARE(page->rows().size(), 4);
        QCOMPARE(page->clockText(), RoomLobbyScreen::clockOf(rig.h.clock.now().toLocalTime()));
        // One jump of 60 seconds covers two reloads. With the one at 30 seconds that makes three,
        // hence asked + 3, and it shows that a failed reload does not stop the next ones.
        rig.h.clock.advance(60s);
        QCOMPARE(page->clockText(), RoomLobbyScreen::clockOf(rig.h.clock.now().toLocalTime()));
        QTRY_COMPARE(rig.scheduleRequests(), asked + 3);
    }

    // A day without room or meetings: the session's room name and the empty-day text.
    void emptyDayAndExit()
    {
        RoomRig rig;
        rig.scheduleRoute(QJsonObject{});
        RoomLobbyScreen* page = rig.lobby();
        QVERIFY(page);
        QVERIFY(page->findChild<QWidget*>(u"roomEmptyDay"_s)->isVisible());
        QVERIFY(page->rows().isEmpty());
        QCOMPARE(page->findChild<KitText*>(u"roomName"_s)->text(), u"Board Room A"_s);
        QCOMPARE(page->findChild<KitText*>(u"roomCompanyName"_s)->text(), u"Northwind Holdings"_s);

        QTest::mouseClick(page->exitButton(), Qt::LeftButton);
        auto* ask = rig.h.dialog<ConfirmDialog>();
        QVERIFY(ask);
        QCOMPARE(ask->windowTitle(), u"Exit room mode?"_s);
        QCOMPARE(ask->findChild<KitText*>(u"confirmDialogText"_s)->text(),
                 u"This screen will sign out and return to the setup screen. You will need the pairing code "
                 "to set it up again."_s);
        QCOMPARE(ask->cancelButton()->text(), u"Cancel"_s);
        QTest::mouseClick(ask->cancelButton(), Qt::LeftButton);
        // Gives a wrong sign-out time to happen; without the wait the location would still be
        // "/room" either way.
        QTest::qWait(50);
        QCOMPARE(rig.h.location(), u"/room"_s);
        QTest::mouseClick(page->exitButton(), Qt::LeftButton);
        // The dialog is fetched again, since the cancelled one is not the one this click opens.
        ask = rig.h.dialog<ConfirmDialog>();
        QVERIFY(ask);
        QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.h.location(), u"/login"_s);
        // Leaving room mode must also clear the stored token, not just change the page.
        QCOMPARE(rig.h.stored(keys::kAccessToken), QString());
    }

    void looks_data() { addAppearanceRows(); }

    // The pairing page with an error and the lobby with a live row and empty, in both languages and
    // appearances (the room screens stay English).
    void looks()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        // Language, direction and theme are set before a rig exists, so its window is built with
        // them.
        QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        // Goes into the picture names, so the rows do not overwrite each other's files.
        const QString variant = appearanceName(dark, arabic);
        {
            RoomRig rig(arabic);
            rig.h.window->resize(900, 800);
            RoomPairingScreen* page = rig.openPairing();
            QVERIFY(page);
            QTest::keyClicks(page->codeField(), u"ROOM-0000"_s);
            // Set after the page is open but before the click that sends the request. The empty
            // object has no message, so the fixed text is shown.
            rig.h.server.routeJson("POST", u"/api/room-devices/pair"_s, QJsonObject{}, 404);
            QTest::mouseClick(page->pairButton(), Qt::LeftButton);
            QTRY_COMPARE(page->errorText(), u"That pairing code is invalid or has expired."_s);
            QCOMPARE(page->findChild<KitText*>(u"roomPairingHeading"_s)->text(),
                     u"Set up this screen as a room display"_s);
            QVERIFY(page->width() >= RoomPairingScreen::kMaxWidth);
            QVERIFY(rig.h.window->grab().toImage().save(screenshotPath(u"room_pairing_error_"_s + variant)));
            QVERIFY(expectAccessible(page));
        }
        for (const bool empty : {false, true}) {
            RoomRig rig(arabic);
            rig.h.window->resize(1100, 700);
            // The empty day still names its room, so here the header has a schedule to read from,
            // unlike in emptyDayAndExit.
            rig.scheduleRoute(empty ? QJsonObject{{u"room"_s, boardRoomA()}} : dayOf(rig.h.clock.now()));
            RoomLobbyScreen* page = rig.lobby();
            QVERIFY(page);
            QCOMPARE(page->exitButton()->toolTip(), u"Exit room mode"_s);
            // An empty day has no row to wait for and passes at once; otherwise the first row must
            // be visible before the picture is taken.
            QTRY_VERIFY(page->rows().isEmpty() || page->rows().constFirst()->isVisible());
            QTest::qWait(50);
            QVERIFY(rig.h.window->grab().toImage().save(
                screenshotPath((empty ? u"room_lobby_empty_"_s : u"room_lobby_live_"_s) + variant)));
            QVERIFY(expectAccessible(page));
        }
        // Puts the application-wide settings back, so whatever runs next starts in English, left
        // to right and light.
        L10n::setLanguage(AppLanguage::english);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        AppTheme::apply(AppTheme::light());
    }
};

// Widgets and screenshots need a full application, unlike the tests that only exchange data.
QTEST_MAIN(RoomScreensTest)
#include "tst_room_screens.moc"
