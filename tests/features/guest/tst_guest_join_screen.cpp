/*
 * Plays a guest joining a call from the sign-in window: a code is typed, pasted or taken from a
 * link, the guest waits in a lobby or a countdown, and ends on the call's page or back at the
 * form. Answers come either from the test server's guest calls or from routes scripted inside a
 * test. Polls and countdowns are driven by advancing the harness clock, but answers still travel
 * through the event loop, so steps that need one wait with the QTRY_ macros. Language, layout
 * direction and theme belong to the whole process and are put back after each row.
 */
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/network/http/http_client.h"
#include "core/theme/app_theme.h"
#include "core/widgets/kit_text.h"
#include "features/auth/sign_in_screens/sign_in_harness.h"
#include "features/auth/ui/login_screen.h"
#include "features/guest/guest_host_repository.h"
#include "features/guest/ui/guest_call_screen.h"
#include "features/guest/ui/guest_join_screen.h"
#include "features/media/live_media_controller.h"
#include "org_server/guest_calls.h"
#include "support/accessibility_check.h"
#include "support/screenshots.h"
#include "support/task_wait.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

const QString kJoin = u"/api/guest/join"_s;
// The {id} matches whichever ticket is asked about, so polls() counts the polls of all tickets
// together.
const QString kTicket = u"/api/guest/ticket/{id}"_s;

// The sign-in page's navigator with the join page opened from "Join a call with a code", the test
// server's guest calls and one call running with its lobby on.
struct JoinRig {
    // Opens the sign-in page in the chosen language; English when none is given.
    explicit JoinRig(bool arabic = false) : h(SignInOptions::inLanguage(arabic)) {}

    // Has to stay the first member: the two below are built from its server and clock, and members
    // are destroyed in reverse order, so it also outlives them.
    SignInHarness h;
    // Guest calls read the harness clock, so advancing it moves the server's time as well. The
    // lambda holds this object's address, so the rig must stay where it was built. Without member
    // sign-in, decide() can act as the host over a plain client.
    GuestCalls calls{h.server,
                     {.memberAuth = TestOrgServer::Auth::None, .now = [this] { return h.clock.now(); }}};
    // Started at the current clock time, so a join with PIN 246810 leads to the lobby rather than
    // a countdown.
    GuestCall call = calls.add({.pin = u"246810"_s, .title = u"Audit prep"_s, .startedUtc = h.clock.now()});

    // Gives null when the sign-in page is not showing or the click led to some other page, so
    // tests check the pointer before they use it.
    GuestJoinScreen* open()
    {
        auto* login = qobject_cast<LoginScreen*>(h.view->routePage());
        if (!login)
            return nullptr;
        QTest::mouseClick(login->joinCallButton(), Qt::LeftButton);
        return qobject_cast<GuestJoinScreen*>(h.view->top());
    }
    // Skips the sign-in button and pushes the page as an opened invitation link would fill it.
    GuestJoinScreen* openWith(const GuestCallLink& link)
    {
        auto* page = new GuestJoinScreen(*h.scope, link);
        h.view->push(page);
        return page;
    }
    // Counts since the rig was made, so later steps of a test have to add the earlier joins or
    // compare with a number taken before.
    int joins() { return int(h.server.requests("POST", kJoin).size()); }
    int polls() { return int(h.server.requests("GET", kTicket).size()); }
    // Leaves the server field alone, which open() shows already filled with the test server's
    // address.
    void fill(GuestJoinScreen* page, const QString& name, const QString& code)
    {
        page->nameField()->setText(name);
        page->codeField()->setText(code);
    }
    // Moves the clock by one poll period and waits for the poll to be answered.
    void pollOnce(GuestJoinScreen* page)
    {
        // Read before the clock moves, because the request may arrive as soon as the timer fires.
        const int before = polls();
        h.clock.advance(GuestJoinScreen::kPollInterval);
        QTRY_COMPARE(polls(), before + 1);
        // The server counts a request before the page has its answer. This short turn of the event
        // loop lets the answer arrive, so that a check of the phase sees its effect.
        QTest::qWait(10);
        Q_UNUSED(page);
    }
    // Acts as the host through the repository with a client of its own. It picks the newest
    // ticket, so a guest must have joined first: last() must not be called on an empty list.
    void decide(bool admit)
    {
        HttpClientOptions options;
        options.baseUrl = h.server.baseUrl();
        GuestHostRepository host(HttpClient::create(options));
        const QString ticket = calls.call(call.inviteId)->tickets.last().id;
        // Returns once the server has answered. The page knows nothing of the decision until its
        // next poll.
        waitTask(host.decide(call.inviteId, ticket, admit));
    }
};

} // namespace

// Each test makes its own JoinRig, so request counts, tickets and the clock start afresh and the
// tests can run in any order.
class GuestJoinScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // looks() changes all three settings for the whole process. Left in place, Arabic or the dark
    // theme would break the English texts that other tests compare.
    void cleanup()
    {
        L10n::setLanguage(AppLanguage::english);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        AppTheme::apply(AppTheme::light());
    }

    // Spaces around the address and slashes at its end go, one or several. A missing scheme
    // becomes https, while a typed http is kept, and so is a port.
    void texts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("server");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("host and slash") << u" board.example/ "_s << u"https://board.example"_s;
        QTest::newRow("http and slashes") << u"http://board.example//"_s << u"http://board.example"_s;
        QTest::newRow("https kept") << u"https://board.example:8443"_s << u"https://board.example:8443"_s;
    }

    // The server as typed, made an address.
    void texts()
    {
        QFETCH(QString, typed);
        QTEST(GuestJoinScreen::normalizedServer(typed), "server");
    }

    // The countdown's time left: a negative time is none, days go in front.
    void timeLeft()
    {
        QCOMPARE(GuestJoinScreen::timeLeft(0s), u"00:00:00"_s);
        QCOMPARE(GuestJoinScreen::timeLeft(-5s), u"00:00:00"_s);
        // Hours, minutes and seconds have two digits each, and below one day there is no day part.
        QCOMPARE(GuestJoinScreen::timeLeft(1h + 5min + 9s), u"01:05:09"_s);
        // 26 h 3 min 4 s: 24 hours become "1d" and the other two stay as 02.
        QCOMPARE(GuestJoinScreen::timeLeft(24h + 2h + 3min + 4s), u"1d 02:03:04"_s);
        QCOMPARE(GuestJoinScreen::timeLeft(48h + 3h), u"2d 03:00:00"_s);
    }

    // Checked in order with nothing sent (a blank server first, even with a blank name); a pasted link
    // gives its code and server, a bare PIN is sent as it is; a link's server that is no saved
    // organisation is named and confirmed first.
    void joinForm()
    {
        JoinRig rig;
        GuestJoinScreen* page = rig.open();
        QVERIFY(page);
        // The test server's address is also what the page starts with, so a guest from this
        // sign-in page need not type it.
        const QString here = rig.h.server.baseUrl().toString();
        QCOMPARE(page->serverField()->text(), here);
        // Name and code are blank at this point as well, so the message shows which check comes
        // first. Each later click fixes one field and meets the next message.
        page->serverField()->setText(u"  "_s);
        QTest::mouseClick(page->joinButton(), Qt::LeftButton);
        QCOMPARE(page->errorText(),
                 u"Paste your invitation link, or enter the server address from your invitation."_s);
        // The added slash must not be taken for a mistake: the next message is about the name.
        page->serverField()->setText(here + u"/"_s);
        QTest::mouseClick(page->joinButton(), Qt::LeftButton);
        QCOMPARE(page->errorText(), u"Please enter your name so others recognize you."_s);
        // Padded on purpose: the request checked further down must hold "Karim Nasser" without the
        // spaces.
        page->nameField()->setText(u"  Karim Nasser "_s);
        QTest::mouseClick(page->joinButton(), Qt::LeftButton);
        QCOMPARE(page->errorText(), u"Enter the PIN or code from your invitation."_s);
        QCOMPARE(page->phase(), GuestJoinScreen::Phase::form);
        // Three clicks on Join so far, and none of them reached the server.
        QCOMPARE(rig.joins(), 0);

        // A wrong code: the one text, the fields kept.
        page->codeField()->setText(u"999999"_s);
        QTest::mouseClick(page->joinButton(), Qt::LeftButton);
        // Checked without waiting: the page changes phase within the click, and the disabled name
        // field and button keep a second join from starting before the answer.
        QCOMPARE(page->phase(), GuestJoinScreen::Phase::joining);
        QVERIFY(!page->nameField()->isEnabled() && !page->joinButton()->isEnabled());
        QTRY_COMPARE(page->phase(), GuestJoinScreen::Phase::form);
        QCOMPARE(page->errorText(), u"That code isn’t valid or has expired. Check it and try again."_s);
        QCOMPARE(page->codeField()->text(), u"999999"_s);
        const RecordedRequest sent = rig.h.server.lastRequest("POST", kJoin);
        // Compares whole objects, so an additional field would fail as well. Key order does not
        // matter here.
        QCOMPARE(sent.json().toObject(),
                 QJsonObject({{u"code"_s, u"999999"_s}, {u"name"_s, u"Karim Nasser"_s}}));

        // Pasted links, with and without their scheme, on this server and on another.
        const QString hostPort = rig.h.server.baseUrl().authority();
        for (const QString& pasted : {u"https://%1/j/K1"_s.arg(hostPort), u"%1/j/K1"_s.arg(hostPort)}) {
            // The previous pass left the link's server in the field and confirmed it. Going back
            // and pasting again must ask again, as a confirmation does not carry over to the next
            // pasted link.
            page->serverField()->setText(here);
            page->codeField()->setText(pasted);
            QTest::mouseClick(page->joinButton(), Qt::LeftButton);
            QCOMPARE(page->codeField()->text(), u"K1"_s);
            QCOMPARE(page->serverField()->text(), u"https://"_s + hostPort);
            // Not one of the saved organisations: nothing goes there before the guest says so.
            QVERIFY(!page->serverConfirmed());
            QVERIFY(page->findChild<QWidget*>(u"guestJoinServerWarning"_s)->isVisible());
            QVERIFY(
                page->findChild<KitText*>(u"guestJoinServer"_s)->text().contains(u"https://"_s + hostPort));
            QCOMPARE(page->phase(), GuestJoinScreen::Phase::form);
            // Still the one join from the wrong code above; pasting has sent nothing.
            QCOMPARE(rig.joins(), 1);
            QTest::mouseClick(page->findChild<QPushButton*>(u"guestJoinUseServer"_s), Qt::LeftButton);
            QVERIFY(page->serverConfirmed());
        }
    }

    // A link's server that no saved organisation has is asked about before the first request; a link's
    // code cannot be edited and its server is not shown.
    void linkServerAsksFirst()
    {
        JoinRig rig;
        // The link names the very address that joinForm() uses from the sign-in page without being
        // asked. Coming from a link, it has to be confirmed all the same.
        GuestJoinScreen* page = rig.openWith({.code = u"246810"_s,
                                              .server = rig.h.server.baseUrl().toString(),
                                              .title = u"Audit prep"_s,
                                              .host = u"Amira"_s});
        QVERIFY(page->codeField()->isReadOnly());
        QVERIFY(page->serverField()->isHidden());
        QCOMPARE(page->findChild<KitText*>(u"guestJoinHeading"_s)->text(), u"Join Amira’s call"_s);
        QCOMPARE(page->findChild<KitText*>(u"guestJoinTitle"_s)->text(), u"Audit prep"_s);
        page->nameField()->setText(u"Karim"_s);
        // The first click is held back by the question, so the form stays and no join is sent.
        QTest::mouseClick(page->joinButton(), Qt::LeftButton);
        QCOMPARE(page->phase(), GuestJoinScreen::Phase::form);
        QCOMPARE(rig.joins(), 0);
        // After the confirmation Join is clicked again, and in total one request is expected.
        QTest::mouseClick(page->findChild<QPushButton*>(u"guestJoinUseServer"_s), Qt::LeftButton);
        QTest::mouseClick(page->joinButton(), Qt::LeftButton);
        QTRY_COMPARE(page->phase(), GuestJoinScreen::Phase::lobby);
        QCOMPARE(rig.joins(), 1);
        // Leaves the lobby so that no poll is pending when the rig is taken down.
        QTest::mouseClick(page->findChild<QPushButton*>(u"guestJoinLobbyCancel"_s), Qt::LeftButton);
    }

    // The lobby waits until the host decides on the server; the call's page then takes the join page's
    // place with the ticket's token and the typed name. Nothing is signed in.
    void lobbyThenAdmitted()
    {
        JoinRig rig;
        GuestJoinScreen* page = rig.open();
        QVERIFY(page);
        rig.fill(page, u"Karim Nasser"_s, u"246810"_s);
        // Return in the code field does the same as the Join button.
        QTest::keyClick(page->codeField(), Qt::Key_Return);
        QTRY_COMPARE(page->phase(), GuestJoinScreen::Phase::lobby);
        // One poll while the host has not decided shows that a pending answer keeps the lobby
        // open.
        rig.pollOnce(page);
        QCOMPARE(page->phase(), GuestJoinScreen::Phase::lobby);
        rig.decide(true);
        // Turns null when the page is destroyed. The plain pointer must not be used after the next
        // poll, since the call's page takes over.
        const QPointer<GuestJoinScreen> joinPage(page);
        rig.h.clock.advance(GuestJoinScreen::kPollInterval);
        QTRY_VERIFY(qobject_cast<GuestCallScreen*>(rig.h.view->top()));
        auto* call = qobject_cast<GuestCallScreen*>(rig.h.view->top());
        // Taken from the server's side, so the values handed to the call's page are compared with
        // the ticket itself and not with the page's own copy.
        const GuestCallTicket ticket = rig.calls.call(rig.call.inviteId)->tickets.last();
        QCOMPARE(ticket.status, u"admitted"_s);
        QCOMPARE(call->params().ticketId, ticket.id);
        QVERIFY(!call->params().token.isEmpty());
        QCOMPARE(call->params().displayName, u"Karim Nasser"_s);
        QCOMPARE(call->params().roomName, rig.call.roomName);
        // Waits, because a replaced page may be deleted a little later from the event loop.
        QTRY_VERIFY(!joinPage);
        // Covers the whole record, the host's decision included: neither side may have sent an
        // Authorization header.
        for (const RecordedRequest& r : rig.h.server.requests())
            QVERIFY2(!r.hasHeader("Authorization"), qPrintable(r.path));
        // The call's page leaves the room it could not reach before the test ends.
        QTRY_VERIFY(call->failed() || call->media()->state() != LiveMediaState::connecting);
        call->leave();
    }

    // Scripted answers: an admission without a token waits, a denial shows its view and "Try again" sends
    // nothing, Cancel forgets the ticket, and the lobby gives up on the 161st tick without a request.
    void lobbyOutcomes()
    {
        JoinRig rig;
        // Admitted, but with no token to enter the call with: the page has to go on waiting as if
        // the answer were pending.
        QJsonObject poll{{u"status"_s, u"admitted"_s}, {u"ticketId"_s, u"t-1"_s}};
        rig.h.server.routeJson("POST", kJoin,
                               QJsonObject{{u"status"_s, u"pending"_s}, {u"ticketId"_s, u"t-1"_s}});
        // Holds the poll object by reference, so assigning to it below changes what the next poll
        // is told.
        rig.h.server.route("GET", kTicket, [&](const RecordedRequest&) { return TestResponse::json(poll); });
        GuestJoinScreen* page = rig.open();
        QVERIFY(page);
        rig.fill(page, u"Karim"_s, u"246810"_s);
        QTest::mouseClick(page->joinButton(), Qt::LeftButton);
        QTRY_COMPARE(page->phase(), GuestJoinScreen::Phase::lobby);
        rig.pollOnce(page);
        QCOMPARE(page->phase(), GuestJoinScreen::Phase::lobby);

        poll = {{u"status"_s, u"denied"_s}, {u"ticketId"_s, u"t-1"_s}};
        rig.pollOnce(page);
        QTRY_COMPARE(page->phase(), GuestJoinScreen::Phase::denied);
        // Taken after the denial. Ten more seconds on the clock must not add a poll, which shows
        // that the timer has stopped.
        const int asked = rig.polls();
        rig.h.clock.advance(10s);
        QCOMPARE(rig.polls(), asked);
        QTest::mouseClick(page->findChild<QPushButton*>(u"guestJoinTryAgain"_s), Qt::LeftButton);
        QCOMPARE(page->phase(), GuestJoinScreen::Phase::form);
        QCOMPARE(page->nameField()->text(), u"Karim"_s);
        // "Try again" just reopens the form with the name kept; the count is still the first join.
        QCOMPARE(rig.joins(), 1);

        // Cancel in the lobby tells the server nothing; joining again asks for a new ticket.
        poll = {{u"status"_s, u"pending"_s}, {u"ticketId"_s, u"t-1"_s}};
        QTest::mouseClick(page->joinButton(), Qt::LeftButton);
        QTRY_COMPARE(page->phase(), GuestJoinScreen::Phase::lobby);
        QCOMPARE(rig.joins(), 2);
        // Counts requests of all kinds, so a message to the server about the cancelled ticket
        // would show up too, not just another poll.
        const int before = int(rig.h.server.requests().size());
        QTest::mouseClick(page->findChild<QPushButton*>(u"guestJoinLobbyCancel"_s), Qt::LeftButton);
        QCOMPARE(page->phase(), GuestJoinScreen::Phase::form);
        rig.h.clock.advance(10s);
        QCOMPARE(int(rig.h.server.requests().size()), before);

        // 160 polls, then the 161st tick only gives up.
        QTest::mouseClick(page->joinButton(), Qt::LeftButton);
        QTRY_COMPARE(page->phase(), GuestJoinScreen::Phase::lobby);
        const int start = rig.polls();
        // The clock moves one period at a time and each poll is answered before the next. A single
        // large step would not give each tick its own answered request.
        for (int i = 0; i < GuestJoinScreen::kMaxPolls; ++i)
            rig.pollOnce(page);
        // The number is written out so that a change of kMaxPolls is noticed here.
        QCOMPARE(rig.polls() - start, 160);
        QCOMPARE(page->phase(), GuestJoinScreen::Phase::lobby);
        // Does not use pollOnce(), which would wait for a request that this tick must not send.
        rig.h.clock.advance(GuestJoinScreen::kPollInterval);
        QCOMPARE(page->phase(), GuestJoinScreen::Phase::form);
        QCOMPARE(page->errorText(), u"No response yet. Please try the code again."_s);
        // Gives a stray request time to reach the server before the count is compared a second
        // time.
        QTest::qWait(20);
        QCOMPARE(rig.polls() - start, 160);
    }

    void countdown_data()
    {
        QTest::addColumn<int>("skewSeconds");
        QTest::addColumn<int>("startSeconds"); // after the server's now; -1: no start
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("rejoinAfter");
        // The server runs 7 minutes ahead, so by the guest's clock the start is 17 minutes away.
        // The page must still show the server's 10 minutes and rejoin after 600 - 300 = 300
        // seconds.
        QTest::newRow("ten minutes, server ahead") << 7 * 60 << 10 * 60 << u"00:10:00"_s << 5 * 60;
        // Three hours behind, the start already lies in the past by the guest's clock; trusting
        // that clock would show no time left.
        QTest::newRow("ten minutes, server behind") << -3 * 3600 << 10 * 60 << u"00:10:00"_s << 5 * 60;
        // 51 hours are 2 days and 3 hours. The rejoin comes 300 seconds before the start, after
        // 183300 seconds.
        QTest::newRow("days ahead") << 0 << (51 * 3600) << u"2d 03:00:00"_s << 51 * 3600 - 300;
        QTest::newRow("no start") << 0 << -1 << u"00:00:00"_s << 20;
    }

    // A scheduled call counts down by the server's clock and joins again 5 minutes before its start;
    // without a start it asks again after 20 seconds.
    void countdown()
    {
        QFETCH(int, skewSeconds);
        QFETCH(int, startSeconds);
        QFETCH(int, rejoinAfter);
        JoinRig rig;
        // The skew is applied to the answer alone; the harness clock that drives the page stays as
        // it is.
        const QDateTime serverNow = rig.h.clock.now().addSecs(skewSeconds);
        QJsonObject scheduled{{u"status"_s, u"scheduled"_s},
                              {u"ticketId"_s, u"t-9"_s},
                              {u"serverNowUtc"_s, serverNow.toString(Qt::ISODate)}};
        // With -1 the key is left out altogether, which is the case of a call without a start.
        if (startSeconds >= 0)
            scheduled[u"startsAtUtc"_s] = serverNow.addSecs(startSeconds).toString(Qt::ISODate);
        rig.h.server.routeJson("POST", kJoin, scheduled);
        GuestJoinScreen* page = rig.open();
        QVERIFY(page);
        rig.fill(page, u"Karim"_s, u"246810"_s);
        QTest::mouseClick(page->joinButton(), Qt::LeftButton);
        QTRY_COMPARE(page->phase(), GuestJoinScreen::Phase::scheduled);
        QTEST(page->timeLeftText(), "shown");
        QCOMPARE(page->findChild<KitText*>(u"guestJoinStart"_s)->isVisible(), startSeconds >= 0);
        // Stops one second short of the rejoin and checks that nothing was sent; the next second
        // must then send it. Together the two steps fix the moment exactly.
        rig.h.clock.advance(std::chrono::seconds(rejoinAfter - 1));
        QCOMPARE(rig.joins(), 1);
        QCOMPARE(page->phase(), GuestJoinScreen::Phase::scheduled);
        rig.h.clock.advance(1s);
        QTRY_COMPARE(rig.joins(), 2);
        // The scripted answer has not changed, so the second join leads back to the countdown
        // instead of an error.
        QTRY_COMPARE(page->phase(), GuestJoinScreen::Phase::scheduled);
        QTest::mouseClick(page->findChild<QPushButton*>(u"guestJoinCountdownCancel"_s), Qt::LeftButton);
        QCOMPARE(page->phase(), GuestJoinScreen::Phase::form);
    }

    void looks_data() { addAppearanceRows(); }

    // Every view of the page in both languages and appearances.
    void looks()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        // Set before the rig is made, so the window and its pages are built in the row's language,
        // direction and theme.
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        const QString variant = appearanceName(dark, arabic);
        JoinRig rig(arabic);
        rig.h.window->resize(700, 900);
        QJsonObject answer;
        // An empty answer stands for a refused code and gives 404; anything else is sent as it is.
        // The handler reads the variable at each request, so join() can set the next answer just
        // before it clicks.
        rig.h.server.route("POST", kJoin, [&](const RecordedRequest&) {
            return answer.isEmpty() ? TestResponse::json(QJsonObject{}, 404) : TestResponse::json(answer);
        });
        rig.h.server.routeJson("GET", kTicket,
                               QJsonObject{{u"status"_s, u"pending"_s}, {u"ticketId"_s, u"t-1"_s}});
        GuestJoinScreen* page = nullptr;
        // Captures the page pointer by reference, since it is set later and changes between the
        // views. A failed check inside returns from the lambda alone; the row is marked as failed,
        // but the remaining views are still tried.
        const auto shot = [&](const QString& name) {
            QVERIFY(rig.h.window->grab().toImage().save(
                screenshotPath(u"guest_join_"_s + name + u"_"_s + variant)));
            QVERIFY(expectAccessible(page));
        };
        const auto join = [&](const QJsonObject& next, GuestJoinScreen::Phase phase) {
            answer = next;
            QTest::mouseClick(page->joinButton(), Qt::LeftButton);
            QTRY_COMPARE(page->phase(), phase);
        };

        // This address is just shown in the question and is not contacted: the page is popped
        // again without a click on Join.
        page = rig.openWith({.code = u"246810"_s,
                             .server = u"https://elsewhere.example"_s,
                             .title = u"Audit prep"_s,
                             .host = u"Amira Haddad"_s});
        QCOMPARE(page->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        shot(u"server_prompt"_s);
        rig.h.view->pop();

        page = rig.open();
        QVERIFY(page);
        rig.fill(page, u"Karim Nasser"_s, u"999999"_s);
        // An empty object makes the route answer 404, which brings the form back with its error
        // text.
        join({}, GuestJoinScreen::Phase::form);
        shot(u"form_error"_s);
        // The delay holds the joining view for 1.5 seconds, long enough to save the picture and
        // check accessibility before the answer replaces it.
        rig.h.server.setFault("POST", kJoin, RouteFault::delayed(1500ms));
        QTest::mouseClick(page->joinButton(), Qt::LeftButton);
        QCOMPARE(page->phase(), GuestJoinScreen::Phase::joining);
        shot(u"joining"_s);
        QTRY_COMPARE(page->phase(), GuestJoinScreen::Phase::form);
        // Without this the joins that follow would be delayed as well.
        rig.h.server.clearFaults();

        join({{u"status"_s, u"pending"_s}, {u"ticketId"_s, u"t-1"_s}}, GuestJoinScreen::Phase::lobby);
        shot(u"lobby"_s);
        // Back to the form, where the Join button can be clicked for the next view.
        QTest::mouseClick(page->findChild<QPushButton*>(u"guestJoinLobbyCancel"_s), Qt::LeftButton);
        const QDateTime now = rig.h.clock.now();
        join({{u"status"_s, u"scheduled"_s},
              {u"ticketId"_s, u"t-2"_s},
              {u"serverNowUtc"_s, now.toString(Qt::ISODate)},
              {u"startsAtUtc"_s, now.addSecs(3 * 3600 + 25 * 60).toString(Qt::ISODate)}},
             GuestJoinScreen::Phase::scheduled);
        shot(u"countdown"_s);
        QTest::mouseClick(page->findChild<QPushButton*>(u"guestJoinCountdownCancel"_s), Qt::LeftButton);
        join({{u"status"_s, u"denied"_s}, {u"ticketId"_s, u"t-3"_s}}, GuestJoinScreen::Phase::denied);
        shot(u"denied"_s);
    }
};

// Needs the full application object, as the tests create widgets, click them and grab pictures of
// the window.
QTEST_MAIN(GuestJoinScreenTest)
#include "tst_guest_join_screen.moc"
