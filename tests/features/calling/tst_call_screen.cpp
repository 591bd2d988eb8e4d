/*
 * Runs the call screen against the harness's fakes and checks both what the user sees and what
 * leaves the client: hub calls, goodbye messages and HTTP requests. A test sets up routes and
 * fakes, opens the page, waits for the join, then lets people come and go and polls for the
 * result. Limits of many seconds are reached with h.pass. A page may delete itself when its call
 * ends, so tests hold it in a guarded pointer and accept null as closed. Where nothing should
 * happen, a short real wait gives a wrong reaction time to show.
 */
#include "calling_harness.h"

#include "core/diag/diag.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_focus_ring.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/user_avatar.h"
#include "features/calling/ui/add_people_dialog.h"
#include "features/calls/ui/call_company_mark.h"
#include "features/guest/ui/invite_sheet.h"
#include "features/media/ui/call_chat_dock.h"
#include "features/media/ui/mic_blocked_view.h"
#include "features/media/ui/video_track_view.h"
#include "org_server/guest_calls.h"
#include "support/accessibility_check.h"
#include "support/diag_lines.h"
#include "support/screenshots.h"
#include "support/text_contrast.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The player's log is searched for this whole line, so a different loop flag or volume counts as
// no ringback.
const QString kRingback = u"play quorvel_call_ringback loop=1 volume=0.6"_s;

CompanyBranding brandOf(const QString& shortName, const QString& name)
{
    CompanyBranding c;
    c.companyId = u"co-1"_s;
    c.nameEn = name;
    c.shortName = shortName;
    return c;
}

// Waits until the page joined its room and turned its microphone (and camera) on.
bool waitJoined(CallingHarness& h, CallScreen* page)
{
    // Polls up to 500 times at 10 ms, about five seconds. The connection is tested first, which
    // also keeps a null page from being dereferenced.
    for (int i = 0; i < 500 && !(h.connected(page) && page->media()->micOn()); ++i)
        QTest::qWait(10);
    // Work queued by the join gets a moment to run. The state is then read afresh, so a call that
    // ended meanwhile gives false.
    QTest::qWait(20);
    return h.connected(page) && page->media()->micOn();
}

QString status(CallScreen* page)
{
    auto* text = page->findChild<KitText*>(u"callStatus"_s);
    // A missing label gives an empty text, so a polling comparison keeps trying until the label
    // exists.
    return text ? text->text() : QString();
}

// Three contacts to add: one with a picture on the server, one with initials, one with an address only.
void contactsToAdd(CallingHarness& h)
{
    h.servePhoto(u"/user-content/photos/lina.png"_s, QColor(0xF4, 0xD9, 0xC6));
    // The order matters: tests address the rows by position, with Lina at 0, Omar at 1 and the
    // nameless address at 2. The routes have to be in place before the dialog asks for its
    // contacts.
    const QJsonArray contacts{
        QJsonObject{{u"fullName"_s, u"Lina Saad"_s},
                    {u"email"_s, u"lina@northwind.example"_s},
                    {u"photoUrl"_s, u"/user-content/photos/lina.png"_s}},
        QJsonObject{{u"fullName"_s, u"Omar Khalil"_s},
                    {u"email"_s, u"omar@northwind.example"_s},
                    {u"initials"_s, u"OK"_s}},
        QJsonObject{{u"fullName"_s, QString()}, {u"email"_s, u"karim@northwind.example"_s}}};
    h.member->server.routeJson("GET", u"/api/messaging/Contacts"_s, contacts);
}

// Opens the add-people dialog of a joined call page; null when it does not come with its contacts.
AddPeopleDialog* openAddPeople(CallingHarness& h, CallScreen* page)
{
    if (!waitJoined(h, page))
        return nullptr;
    clickIn(page, u"addPeople"_s);
    AddPeopleDialog* dialog = nullptr;
    // The dialog is looked up on each try because it may appear some time after the press. Waiting
    // until it has stopped loading means that its rows can be used straight away.
    const bool shown = QTest::qWaitFor(
        [&] { return (dialog = page->findChild<AddPeopleDialog*>()) && !dialog->isLoading(); });
    return shown ? dialog : nullptr;
}

} // namespace

// The call screen: joining, the call's phases, the ways it ends, the layout, and how it looks.
class CallScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and each data row, when the local harness has already been
    // destroyed.
    void cleanup() { resetCallTest(); }

    void aPlacedCallRingsUntilTheCalleeJoins()
    {
        CallingHarness h;
        QPointer<CallScreen> page = h.open();
        // The page counts as busy from the moment it opens, before the room is joined.
        QCOMPARE(busyScreens().value(), 1);
        QVERIFY(waitJoined(h, page));
        // The token names the call and its chat.
        const QList<RecordedRequest> asked = h.member->server.requests("GET", u"/api/call/token"_s);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().queryValue(u"callId"_s), u"c1"_s);
        QCOMPARE(asked.first().queryValue(u"threadId"_s), u"t1"_s);
        // Alone in the room: the ringback plays and the status says it rings. An audio call leaves the
        // camera off.
        QCOMPARE(h.player->count(kRingback), 1);
        QTRY_COMPARE(status(page), u"Ringing…"_s);
        QCOMPARE(h.room()->microphoneCalls, QList<bool>{true});
        QVERIFY(h.room()->cameraCalls.isEmpty());

        // Omar joins: the ringback stops, the microphone is bound once more, two are on the call.
        auto omar = h.join(u"u-omar"_s, u"Omar Khalil"_s);
        QTRY_COMPARE(status(page), u"2 on the call"_s);
        QVERIFY(h.player->log.contains(u"stop quorvel_call_ringback"_s));
        // Binding again shows up as off and then on, so the recorded calls grow from one entry to
        // three.
        QTRY_COMPARE(h.room()->microphoneCalls, (QList<bool>{true, false, true}));
        QVERIFY(page->hadPeer());
        // Later changes do not bind it again.
        h.join(u"u-lina"_s, u"Lina Saad"_s);
        QTRY_COMPARE(status(page), u"3 on the call"_s);
        // The count is already 3 here, so a polling check would pass at once. The wait gives an
        // unwanted fourth call time to show.
        QTest::qWait(50);
        QCOMPARE(h.room()->microphoneCalls.size(), 3);
        // Sixty seconds later nothing ends: someone answered.
        h.pass(65s);
        QVERIFY(page && !page->isEnded());
    }

    void aVideoCallTurnsTheCameraOnAfterTheMicrophone()
    {
        CallingHarness h;
        // Set before open(), because the hook has to be there when the room is made. It leaves the
        // camera request hanging, so the moment between microphone and camera can be examined.
        h.rooms->prepare = [](FakeMediaRoom& room) { room.holdCamera = true; };
        QPointer<CallScreen> page = h.open(u"c1"_s, true);
        // The room does not exist right after open(), so its absence counts as zero camera calls
        // while polling.
        QTRY_COMPARE(h.room() ? h.room()->cameraCalls.size() : 0, 1);
        // The microphone was on before the camera was asked for.
        QCOMPARE(h.room()->microphoneCalls, QList<bool>{true});
        // The ringback waits for the camera: none plays while the request hangs, and one starts
        // when it is released.
        QCOMPARE(h.player->count(kRingback), 0);
        h.room()->holdCamera = false;
        QTRY_COMPARE(h.player->count(kRingback), 1);
        QVERIFY(page->media()->camOn());
    }

    void theCalleesHangUpClosesAtOnce()
    {
        CallingHarness h;
        QPointer<CallScreen> page = h.open();
        QVERIFY(waitJoined(h, page));
        auto omar = h.join(u"u-omar"_s, u"Omar Khalil"_s);
        QTRY_COMPARE(status(page), u"2 on the call"_s);
        // The goodbye comes before the departure. That is what separates a hang-up, which closes
        // the page at once, from a lost peer, for whom the page waits twenty seconds.
        h.bye(omar);
        h.leave(omar);
        QTRY_VERIFY(!page || page->isHidden());
        // The goodbye and the departure both report the same end, yet one Leave and one goodbye go
        // out.
        QTRY_COMPARE(h.leaves(), 1);
        QCOMPARE(h.byesSent(), 1);
    }

    void aloneTwentySecondsEndsTheCall()
    {
        CallingHarness h;
        QPointer<CallScreen> page = h.open();
        QVERIFY(waitJoined(h, page));
        auto omar = h.join(u"u-omar"_s, u"Omar Khalil"_s);
        QTRY_COMPARE(status(page), u"2 on the call"_s);
        // Gone without a word: the screen waits for the other side to come back.
        h.leave(omar);
        QTRY_COMPARE(status(page), u"Reconnecting…"_s);
        QVERIFY(page->findChild<KitText*>(u"callWaitLine"_s)->isVisible());
        h.pass(15s);
        QVERIFY(page && !page->isEnded());
        // While the room itself reconnects, the wait starts again.
        Q_EMIT h.room()->reconnecting();
        // With the earlier 15 seconds this makes 25, more than the limit of 20, and the call still
        // runs: time from before the reconnect does not count.
        h.pass(10s);
        QVERIFY(page && !page->isEnded());
        Q_EMIT h.room()->reconnected();
        QTest::qWait(20);
        QVERIFY(!page->media()->reconnecting());
        // A full twenty seconds after the room has returned, the wait runs out.
        h.pass(20s);
        QTRY_VERIFY(!page || page->isEnded());
        QTRY_COMPARE(h.leaves(), 1);
        QCOMPARE(h.byesSent(), 1);
        // The diagnostic line shows that the call ended for this reason and not by another path.
        QVERIFY(diagLinesOf(u"call"_s).contains(u"peer-gone  alone 20s"_s));
    }

    void nobodyAnswersWithinSixtySeconds()
    {
        CallingHarness h;
        QPointer<CallScreen> page = h.open();
        QVERIFY(waitJoined(h, page));
        // The two steps close in on the limit: at 55 seconds the call still rings, at 60 it has
        // ended.
        h.pass(55s);
        QVERIFY(page && !page->isEnded());
        h.pass(5s);
        QTRY_VERIFY(!page || page->isEnded());
        QTRY_COMPARE(h.leaves(), 1);
        QCOMPARE(h.byesSent(), 1);
    }

    // "others" is how many people join besides the member, and "leaves" is the expected number of
    // both Leave calls and goodbyes. A call the hub reports as ended needs neither, while a
    // decline that leaves the member alone makes the page hang up itself and send one of each.
    void hubNotices_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("callId");
        QTest::addColumn<int>("others");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<int>("leaves");
        QTest::newRow("ended: no leave") << u"callEnded"_s << u"c1"_s << 0 << true << 0;
        QTest::newRow("ended, another call") << u"callEnded"_s << u"c9"_s << 0 << false << 0;
        QTest::newRow("declined while alone") << u"callDeclined"_s << u"c1"_s << 0 << true << 1;
        QTest::newRow("declined by one of a group") << u"callDeclined"_s << u"c1"_s << 1 << false << 0;
        QTest::newRow("accepted") << u"callAccepted"_s << u"c1"_s << 0 << false << 0;
    }

    void hubNotices()
    {
        QFETCH(QString, kind);
        QFETCH(QString, callId);
        QFETCH(int, others);
        QFETCH(bool, ends);
        QFETCH(int, leaves);
        CallingHarness h;
        QPointer<CallScreen> page = h.open();
        QVERIFY(waitJoined(h, page));
        for (int i = 0; i < others; ++i)
            h.join(u"u-%1"_s.arg(i), u"Person %1"_s.arg(i));
        // The member counts too, hence one more than the others. The group row depends on this
        // wait: a decline that arrived before the other person was counted would find the member
        // alone and end the call.
        QTRY_COMPARE(page->media()->participantCount(), 1 + others);
        h.hub().sendToAll(kind, {QJsonObject{{u"callId"_s, callId}}});
        if (ends) {
            QTRY_VERIFY(!page || page->isEnded());
            QTRY_VERIFY(!page || page->isHidden());
        } else {
            // That a call goes on can't be polled for, so the page gets 200 ms in which it could
            // wrongly end.
            QTest::qWait(200);
            QVERIFY(page && !page->isEnded());
        }
        // Leaves time for a late or repeated Leave before the exact counts are compared.
        QTest::qWait(100);
        QCOMPARE(h.leaves(), leaves);
        QCOMPARE(h.byesSent(), leaves);
    }

    void endingTwiceSendsOneLeave()
    {
        CallingHarness h;
        QPointer<CallScreen> page = h.open();
        QVERIFY(waitJoined(h, page));
        clickIn(page, u"callEnd"_s);
        // This press arrives when the call is already being ended, and it must not start a second
        // hang-up.
        clickIn(page, u"callEnd"_s);
        QTRY_VERIFY(!page || page->isHidden());
        // A second Leave could come after the page is hidden, so the count is taken a little
        // later.
        QTest::qWait(100);
        QCOMPARE(h.leaves(), 1);
        QCOMPARE(h.byesSent(), 1);
    }

    void aRoomThatNeverConnectsFailsAfterFortySeconds()
    {
        CallingHarness h;
        // The join stays unanswered, so the page is left connecting until its own limit runs out.
        h.rooms->prepare = [](FakeMediaRoom& room) { room.holdJoin = true; };
        QPointer<CallScreen> page = h.open();
        QTRY_VERIFY(h.room());
        // 35 seconds are still within the limit; the next 5 bring it to 40.
        h.pass(35s);
        QVERIFY(!page->isFailed());
        h.pass(5s);
        QTRY_VERIFY(page->isFailed());
        QTRY_VERIFY(page->findChild<QWidget*>(u"callFailed"_s) &&
                    page->findChild<QWidget*>(u"callFailed"_s)->isVisible());
        QCOMPARE(page->findChild<KitText*>(u"callFailedDetail"_s)->text(),
                 u"Please check your connection and try again."_s);
        // It stays, and counts as busy, until it is closed.
        h.pass(30s);
        QVERIFY(page && !page->isHidden());
        QCOMPARE(busyScreens().value(), 1);
        clickIn(page, u"callFailedClose"_s);
        QTRY_VERIFY(!page);
        QCOMPARE(busyScreens().value(), 0);
        // A Leave goes out although the room was never joined.
        QTRY_COMPARE(h.leaves(), 1);
        // The held join is let go after the page has been destroyed, so the test also covers an
        // answer that comes when no page is there to receive it.
        h.room()->holdJoin = false;
        QTest::qWait(50);
    }

    void aRefusedMicrophoneShowsTheBlockedViewAtOnce()
    {
        CallingHarness h;
        // Set before open(), so that the refusal is in place when the page asks for the
        // microphone.
        h.permissions->answer = PermissionStatus::PermanentlyDenied;
        QPointer<CallScreen> page = h.open();
        QTRY_VERIFY(page->findChild<MicBlockedView*>(u"callMicBlocked"_s));
        QVERIFY(page->findChild<MicBlockedView*>(u"callMicBlocked"_s)->isVisible());
        QVERIFY(page->isFailed());
        // The test looks for a button inside the blocked view and does not press it.
        auto* close = page->findChild<MicBlockedView*>(u"callMicBlocked"_s)->findChild<QPushButton*>();
        QVERIFY(close);
    }

    void closingByAnotherPathStillHangsUp()
    {
        CallingHarness h;
        QPointer<CallScreen> page = h.open();
        QVERIFY(waitJoined(h, page));
        auto omar = h.join(u"u-omar"_s, u"Omar Khalil"_s);
        QTRY_COMPARE(status(page), u"2 on the call"_s);
        // As when a second call is accepted from its notice: the page is taken away.
        h.view->pop();
        QTRY_VERIFY(!page);
        QTRY_COMPARE(h.leaves(), 1);
        QTRY_COMPARE(h.byesSent(), 1);
        QCOMPARE(busyScreens().value(), 0);
    }

    void ownChatLinesGoToTheThread()
    {
        CallingHarness h;
        h.member->server.routeJson("POST", u"/api/messaging/Send"_s, QJsonObject{{u"messageId"_s, u"m-1"_s}});
        QPointer<CallScreen> page = h.open();
        QVERIFY(waitJoined(h, page));
        auto omar = h.join(u"u-omar"_s, u"Omar Khalil"_s);
        clickIn(page, u"callChat"_s);
        auto* dock = page->findChild<CallChatDock*>();
        QTRY_VERIFY(dock->isOpen());
        // The text goes through the panel's own field and send(), the path on which a line is also
        // posted to the thread.
        dock->panel()->field()->setText(u"Can you hear me?"_s);
        dock->panel()->send();
        // A line of Omar's stays in the call.
        Q_EMIT h.room()->dataReceived(R"({"text":"Yes, clearly"})"_ba,
                                      QString::fromLatin1(room_data::kChatTopic), omar);
        QTRY_COMPARE(h.member->server.requests("POST", u"/api/messaging/Send"_s).size(), 1);
        // Omar's line came after the member's own. If it were posted as well, a second request
        // would show up within this time.
        QTest::qWait(100);
        QCOMPARE(h.member->server.requests("POST", u"/api/messaging/Send"_s).size(), 1);
        const QByteArray posted = h.member->server.requests("POST", u"/api/messaging/Send"_s).first().body;
        QVERIFY(posted.contains("Can you hear me?"));
        // "t1" is the thread that open() gave the page, so the line lands in the conversation the
        // call belongs to.
        QVERIFY(posted.contains("t1"));
    }

    void addPeopleRingsTheChosen()
    {
        CallingHarness h;
        h.member->server.routeJson(
            "GET", u"/api/messaging/Contacts"_s,
            QJsonArray{
                QJsonObject{{u"fullName"_s, u"Lina Saad"_s}, {u"email"_s, u"lina@northwind.example"_s}},
                QJsonObject{{u"fullName"_s, u"Omar Khalil"_s}, {u"email"_s, u"omar@northwind.example"_s}}});
        QPointer<CallScreen> page = h.open();
        QVERIFY(waitJoined(h, page));
        clickIn(page, u"addPeople"_s);
        AddPeopleDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = page->findChild<AddPeopleDialog*>()));
        QTRY_VERIFY(!dialog->isLoading());
        // The dialog asks for forty contacts at a time.
        QCOMPARE(h.member->server.requests("GET", u"/api/messaging/Contacts"_s).first().queryValue(u"take"_s),
                 u"40"_s);
        // With nobody ticked there is nothing to add, so the button starts disabled.
        QVERIFY(!dialog->addButton()->isEnabled());
        dialog->findChildren<QCheckBox*>().first()->setChecked(true);
        QVERIFY(dialog->addButton()->isEnabled());
        // A new search keeps the tick.
        QTest::keyClicks(dialog->search()->findChild<QLineEdit*>(), u"li"_s);
        // Gets past the delay between typing and searching. The two letters lead to one more
        // request, which makes two with the first load.
        h.pass(1s);
        QTRY_COMPARE(h.member->server.requests("GET", u"/api/messaging/Contacts"_s).size(), 2);
        QTRY_VERIFY(!dialog->isLoading());
        // The box is looked up again because the new results may have replaced the rows; the tick
        // has to survive that.
        QVERIFY(dialog->findChildren<QCheckBox*>().first()->isChecked());
        dialog->addButton()->click();
        QTRY_VERIFY(h.sent().contains(u"AddParticipants c1"_s));
    }

    // "Invite guest" opens the invitation sheet, which creates an invitation for this call.
    void inviteGuestOpensTheInvitationSheet()
    {
        CallingHarness h;
        // Puts the invitation routes on the test server and records the invitations made. It has
        // to live as long as the sheet may send requests.
        GuestCalls calls(h.member->server, {.memberAuth = TestOrgServer::Auth::None});
        QPointer<CallScreen> page = h.open();
        QVERIFY(waitJoined(h, page));
        clickIn(page, u"inviteGuest"_s);
        InviteSheet* sheet = nullptr;
        // The sheet is searched for under the window, not under the call page.
        QTRY_VERIFY((sheet = h.window->findChild<InviteSheet*>()));
        QTRY_VERIFY(sheet->invite().has_value());
        const QJsonObject body =
            h.member->server.lastRequest("POST", u"/api/call-invite"_s).json().toObject();
        // These fields tie the invitation to this call: its kind, the id given to open(), and the
        // page's title.
        QCOMPARE(body.value(u"targetKind"_s).toString(), u"call"_s);
        QCOMPARE(body.value(u"targetId"_s).toString(), u"c1"_s);
        QCOMPARE(body.value(u"title"_s).toString(), u"Omar Khalil"_s);
        QCOMPARE(calls.calls().size(), 1);
        // The sheet is dismissed through the modal sheet that holds it, and is then expected to be
        // gone from the window.
        KitModalSheet::of(sheet)->dismiss();
        QTRY_VERIFY(!h.window->findChild<InviteSheet*>());
    }

    // "count" includes the member's own tile. Five people in three columns fill one row and leave
    // two for the next.
    void layoutTables_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("columns");
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("two") << 2 << 2;
        QTest::newRow("four") << 4 << 2;
        QTest::newRow("five") << 5 << 3;
    }

    void layoutTables()
    {
        QFETCH(int, count);
        QFETCH(int, columns);
        // The rule is checked by itself first, then on a real page with that many tiles.
        QCOMPARE(CallScreen::columnsFor(count), columns);
        CallingHarness h;
        QPointer<CallScreen> page = h.open();
        QVERIFY(waitJoined(h, page));
        // Starts at 1 because the member already has a tile: for a count of five, four people
        // join.
        for (int i = 1; i < count; ++i)
            h.join(u"u-%1"_s.arg(i), u"Person %1"_s.arg(i));
        QTRY_COMPARE(page->tiles().size(), count);
        QCOMPARE(page->gridColumns(), columns);
    }

    void personTiles()
    {
        // The names and picture paths come from static functions, so these cases need no page.
        // Without a name, "guest_81" is shown as "Guest" and "u-omar" as the identity itself; the
        // local person gets "(You)" after the name.
        auto person = FakeMediaRoom::participant(u"PA_1"_s, u"guest_81"_s, QString());
        QCOMPARE(CallPersonTile::displayNameOf(*person), u"Guest"_s);
        person->identity = u"u-omar"_s;
        QCOMPARE(CallPersonTile::displayNameOf(*person), u"u-omar"_s);
        person->name = u"Amira Haddad"_s;
        person->isLocal = true;
        QCOMPARE(CallPersonTile::displayNameOf(*person), u"Amira Haddad (You)"_s);
        // Surrounding blanks are cut off. A full web address or other text gives an empty path,
        // which means no picture.
        QCOMPARE(CallPersonTile::photoOf(u"  /user-content/photos/u-1.jpg "_s),
                 u"/user-content/photos/u-1.jpg"_s);
        QCOMPARE(CallPersonTile::photoOf(u"https://cdn.example/user-content/u-1.jpg"_s), QString());
        QCOMPARE(CallPersonTile::photoOf(u"{\"role\":\"chair\"}"_s), QString());

        CallingHarness h;
        QPointer<CallScreen> page = h.open();
        QVERIFY(waitJoined(h, page));
        auto guest = h.join(u"guest_81"_s, QString());
        auto omar = h.join(u"u-omar"_s, u"Omar Khalil"_s, true);
        // Changing the publication tells nobody, so the room's signal has to follow before the
        // page can show the muted microphone.
        guest->publications.first()->muted = true;
        Q_EMIT h.room()->changed();
        QTRY_COMPARE(page->tiles().size(), 3);
        QTest::qWait(50);
        // Tiles are found by the name they show, not by position, so the test does not depend on
        // the order of the grid.
        QHash<QString, CallPersonTile*> byName;
        for (CallPersonTile* tile : page->tiles())
            byName.insert(tile->nameText(), tile);
        QVERIFY(byName.contains(u"Amira Haddad (You)"_s));
        // The guest joined without a name and with a "guest_" identity. Omar, whose identity has
        // no such prefix, is checked below not to be marked as external.
        QVERIFY(byName.value(u"Guest"_s)->showsExternal());
        QVERIFY(byName.value(u"Guest"_s)->showsMicOff());
        QVERIFY(!byName.value(u"Guest"_s)->showsVideo());
        QVERIFY(byName.value(u"Omar Khalil"_s)->showsVideo());
        QVERIFY(!byName.value(u"Omar Khalil"_s)->showsExternal());
        // Speaking with the microphone on: the border fades in.
        omar->isSpeaking = true;
        Q_EMIT h.room()->activeSpeakersChanged();
        Q_EMIT h.room()->changed();
        // The border fades in, so its level is polled until it reaches full strength.
        QTRY_COMPARE(byName.value(u"Omar Khalil"_s)->speakingLevel(), 1.0);
    }

    // A person's picture comes from the metadata the room hands on with them: only a path of the
    // organisation's "/user-content/"; anything else, or a picture that does not load, leaves the initials.
    void tilePhotos_data()
    {
        QTest::addColumn<QString>("metadata");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("photo");
        QTest::newRow("picture of the organisation")
            << u"/user-content/photos/omar.png"_s << u"/user-content/photos/omar.png"_s << true;
        QTest::newRow("blanks around it")
            << u"  /user-content/photos/omar.png \n"_s << u"/user-content/photos/omar.png"_s << true;
        QTest::newRow("full web address")
            << u"https://cdn.example/user-content/photos/omar.png"_s << QString() << false;
        QTest::newRow("other text") << u"{\"role\":\"chair\"}"_s << QString() << false;
        QTest::newRow("none") << QString() << QString() << false;
        QTest::newRow("not on the server")
            << u"/user-content/photos/gone.png"_s << u"/user-content/photos/gone.png"_s << false;
    }

    void tilePhotos()
    {
        QFETCH(QString, metadata);
        QFETCH(QString, path);
        QFETCH(bool, photo);
        CallingHarness h;
        h.servePhoto(u"/user-content/photos/omar.png"_s, QColor(0x9F, 0xC5, 0xE8));
        QPointer<CallScreen> page = h.open();
        QVERIFY(waitJoined(h, page));
        // He joins before the room knows his metadata, which then comes with an update.
        auto omar = h.join(u"u-omar"_s, u"Omar Khalil"_s);
        QTRY_COMPARE(page->tiles().size(), 2);
        // The metadata changes without a signal of its own; the page takes it up with the emit
        // that follows.
        omar->metadata = metadata;
        Q_EMIT h.room()->changed();
        // Omar's tile as shown, once the page has drawn the room's change.
        const auto tileOfOmar = [&]() -> CallPersonTile* {
            for (CallPersonTile* tile : page->tiles())
                if (tile->nameText() == u"Omar Khalil"_s && tile->isVisible())
                    return tile;
            return nullptr;
        };
        // Looks the avatar up afresh on each call, because a change in the room may replace the
        // tile and leave an older pointer dangling.
        const auto avatarOfOmar = [&]() -> UserAvatar* {
            CallPersonTile* tile = tileOfOmar();
            auto* avatar = tile ? tile->findChild<UserAvatar*>(u"tileAvatar"_s) : nullptr;
            return avatar && avatar->isVisible() ? avatar : nullptr;
        };
        QTRY_VERIFY(avatarOfOmar() && tileOfOmar()->photoPath() == path);
        if (photo) {
            QTRY_VERIFY(avatarOfOmar()->showsPhoto());
        } else {
            // A picture that can't be loaded takes a moment to fail. After that the path is still
            // kept, but the initials of Omar Khalil stand in for the picture.
            QTest::qWait(150);
            QVERIFY(avatarOfOmar());
            QCOMPARE(tileOfOmar()->photoPath(), path);
            QVERIFY(!avatarOfOmar()->showsPhoto());
            QCOMPARE(avatarOfOmar()->initials(), u"OK"_s);
        }
        // The tile follows the room: with the picture gone, the initials again.
        omar->metadata.clear();
        Q_EMIT h.room()->changed();
        // The path has to become empty as well, so the former picture is dropped and not merely
        // hidden.
        QTRY_VERIFY(avatarOfOmar() && tileOfOmar()->photoPath().isEmpty());
        QVERIFY(!avatarOfOmar()->showsPhoto());
    }

    // Each contact's row: a check box, the picture or the initials, the name (or the address) and the
    // address; a press anywhere on the row ticks it.
    void addPeopleRowsShowPeople()
    {
        CallingHarness h;
        contactsToAdd(h);
        QPointer<CallScreen> page = h.open();
        AddPeopleDialog* dialog = openAddPeople(h, page);
        QVERIFY(dialog);
        // Rows are found by object name, and the test goes on when the three contacts are there.
        QTRY_COMPARE(dialog->findChildren<QWidget*>(u"addPeopleContact"_s).size(), 3);
        const QList<QWidget*> rows = dialog->findChildren<QWidget*>(u"addPeopleContact"_s);
        const auto avatarOf = [](QWidget* row) { return row->findChild<UserAvatar*>(u"addPeopleAvatar"_s); };
        // The picture comes over HTTP after the row is built, so it is polled for. The other two
        // rows have no picture to wait for.
        QTRY_VERIFY(avatarOf(rows.at(0))->showsPhoto());
        QVERIFY(!avatarOf(rows.at(1))->showsPhoto());
        QCOMPARE(avatarOf(rows.at(1))->initials(), u"OK"_s);
        QVERIFY(!avatarOf(rows.at(2))->showsPhoto());
        // This contact's name is empty, so the check box takes the address as its accessible name.
        QCOMPARE(rows.at(2)->findChild<QCheckBox*>()->accessibleName(), u"karim@northwind.example"_s);
        // A press on Omar's name ticks him, a second one clears the tick; his check box ticks once.
        QWidget* omar = rows.at(1);
        QCheckBox* omarBox = omar->findChild<QCheckBox*>();
        // Ten pixels from the right edge and halfway down, the press lands on the row itself and
        // not on its check box.
        QTest::mouseClick(omar, Qt::LeftButton, {}, QPoint(omar->width() - 10, omar->height() / 2));
        QVERIFY(omarBox->isChecked());
        QCOMPARE(dialog->chosen(), QStringList{u"omar@northwind.example"_s});
        QTest::mouseClick(omar, Qt::LeftButton, {}, QPoint(omar->width() - 10, omar->height() / 2));
        QVERIFY(!omarBox->isChecked());
        QVERIFY(!dialog->addButton()->isEnabled());
        // If the row reacted to this press as well, the box would switch twice and end up clear.
        QTest::mouseClick(omarBox, Qt::LeftButton);
        QVERIFY(omarBox->isChecked());
        QCOMPARE(dialog->chosen(), QStringList{u"omar@northwind.example"_s});
        dialog->reject();
    }

    // A camera shown in the grid, then in the strip beside a shared screen, then in the grid again: each
    // time the view on the page gets its pictures, not the one the page let go of.
    void aCameraFollowsThePageFromGridToStrip()
    {
        CallingHarness h;
        QPointer<CallScreen> page = h.open();
        QVERIFY(waitJoined(h, page));
        auto omar = h.join(u"u-omar"_s, u"Omar Khalil"_s, true);
        // join() publishes the camera last, so this is the pattern track whose sink shows which
        // view is being fed.
        auto* camera = dynamic_cast<PatternVideoTrack*>(omar->publications.last()->track.get());
        QVERIFY(camera);
        const auto fedViewShown = [&] {
            // Views that the page has let go of may still be waiting for deletion. Deleting them
            // now keeps an old view from passing as the one being fed.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The sink's parent is the view that draws it. A track without a sink, or one fed to
            // something else, gives null and so false.
            auto* view =
                camera->videoSink() ? qobject_cast<VideoTrackView*>(camera->videoSink()->parent()) : nullptr;
            return view && view->isVisible();
        };
        QTRY_VERIFY(fedViewShown());
        auto screen = h.shareScreen(u"u-omar"_s);
        QTRY_VERIFY(page->showsSharing());
        // Gives the new layout time to settle, so the next check does not pass on the view from
        // the old one.
        QTest::qWait(50);
        QTRY_VERIFY(fedViewShown());
        h.leave(screen);
        QTRY_VERIFY(!page->showsSharing());
        QTest::qWait(50);
        QTRY_VERIFY(fedViewShown());
    }

    // Under the pointer the header's buttons (and the status row) lighten a little; their white glyphs
    // stay readable.
    void headerButtonsStayReadableUnderThePointer()
    {
        for (const bool dark : {false, true}) {
            // The appearance is set before the harness builds its window, so the page starts out
            // in it.
            setAppearance(dark, false);
            CallingHarness h;
            QPointer<CallScreen> page = h.open();
            QVERIFY(waitJoined(h, page));
            for (const QString& name : {u"inviteGuest"_s, u"addPeople"_s, u"callStatusRow"_s}) {
                auto* button = page->findChild<QToolButton*>(name);
                QVERIFY(button);
                // Setting the attribute makes the button draw itself as hovered without moving the
                // real pointer.
                button->setAttribute(Qt::WA_UnderMouse, true);
                const QImage face =
                    page->grab(QRect(button->mapTo(page, QPoint(0, 0)), button->size())).toImage();
                button->setAttribute(Qt::WA_UnderMouse, false);
                // The ground beside the glyph stays dark; the glyph is light.
                const QColor ground = face.pixelColor(face.width() / 2, 2);
                QVERIFY2(ground.lightness() < 110, qPrintable(name + u" "_s + ground.name()));
                // The status row is checked for its ground alone.
                if (name == u"callStatusRow"_s)
                    continue;
                int light = 0;
                for (int y = 0; y < face.height(); ++y)
                    for (int x = 0; x < face.width(); ++x)
                        light += face.pixelColor(x, y).lightness() > 200;
                // More than 20 light pixels mean that a glyph is there. Fewer than half of the
                // face means that the light comes from the glyph and not from a pale ground: a 40
                // by 40 button may have up to 799.
                QVERIFY2(light > 20 && light < face.width() * face.height() / 2, qPrintable(name));
            }
        }
    }

    // Opened over a page where the keyboard had the focus, the call page holds the focus itself: no ring
    // around its first control (the wide status row) until Tab, which rings a control of the page;
    // Escape still hangs up.
    void opensWithoutAFocusRing()
    {
        KitAccessibility::install();
        CallingHarness h;
        h.window->activateWindow();
        // A window has to be active before its widgets can hold the keyboard focus.
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        auto* home = h.window->findChild<QWidget*>(u"homePage"_s);
        QVERIFY(home);
        auto* before = new QPushButton(u"Call"_s, home);
        before->show();
        QTest::keyClick(before, Qt::Key_Shift);
        before->setFocus(Qt::TabFocusReason);
        // The ring has to be showing at this point, or its absence on the call page would prove
        // nothing.
        QTRY_VERIFY(KitFocusRing::showing());

        QPointer<CallScreen> page = h.open();
        // The cast gives both sides of the comparison the same type.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page.data()));
        QVERIFY(!KitFocusRing::showing());
        QVERIFY(waitJoined(h, page));
        // Checked once more after the join, since the page changes then and could move the focus
        // to a control.
        QVERIFY(!KitFocusRing::showing());

        QTest::keyClick(page, Qt::Key_Tab);
        QTRY_VERIFY(KitFocusRing::showing());
        QWidget* ringed = KitFocusRing::showing()->widget();
        // The ring has to be on a control inside the page, not on the page itself or on the button
        // left behind it.
        QVERIFY(ringed && ringed != page && page->isAncestorOf(ringed));

        // Focus returns to the page, so Escape goes to the page and not to the control that Tab
        // had reached.
        page->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_VERIFY(!page);
    }

    void brandLetters_data()
    {
        QTest::addColumn<bool>("branded");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letters");
        // The first two letters of the short name are used, in capitals: "harbour" gives "HA". A
        // short name of blanks counts as missing, so "Northwind Holdings" gives "NO", and without
        // a company the letters are "QU".
        QTest::newRow("short name") << true << u"harbour"_s << u"Harbour Trust"_s << u"HA"_s;
        QTest::newRow("blank short name") << true << u"  "_s << u"Northwind Holdings"_s << u"NO"_s;
        QTest::newRow("no company") << false << QString() << QString() << u"QU"_s;
    }

    void brandLetters()
    {
        QFETCH(bool, branded);
        QFETCH(QString, shortName);
        QFETCH(QString, name);
        QFETCH(QString, letters);
        const std::optional<CompanyBranding> brand =
            branded ? std::optional<CompanyBranding>(brandOf(shortName, name)) : std::nullopt;
        CallingHarness h(brand);
        QPointer<CallScreen> page = h.open();
        auto* mark = page->findChild<CallCompanyMark*>();
        QVERIFY(mark);
        // The letters are computed from the brand here; of the mark on the page, the test checks
        // that it exists. No company is passed as an empty branding.
        QCOMPARE(CallCompanyMark::letters(brand.value_or(CompanyBranding{})), letters);
        QVERIFY(waitJoined(h, page));
    }

    void screenshots_data() { addAppearanceRows(); }

    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        setAppearance(dark, arabic);
        const QString variant = appearanceName(dark, arabic);
        // A failed check in here returns from the lambda, not from the test: the failure is
        // recorded and the remaining pictures are still taken.
        const auto shoot = [&](CallingHarness& h, QWidget* page, const QString& name) {
            QTest::qWait(80);
            QVERIFY(expectAccessible(page));
            QVERIFY(h.window->grab().save(screenshotPath(u"call_screen_"_s + name + u"_"_s + variant)));
        };
        {
            // Each block has a harness of its own that is destroyed at the block's end. Two at
            // once would clash, because the destructor clears the plugin names that the other one
            // needs.
            CallingHarness h(brandOf(u"Northwind"_s, u"Northwind Holdings"_s));
            h.window->resize(900, 640);
            QPointer<CallScreen> page = h.open();
            QVERIFY(waitJoined(h, page));
            shoot(h, page, u"ringing"_s);
            h.join(u"u-omar"_s, u"Omar Khalil"_s, true);
            QTRY_COMPARE(page->tiles().size(), 2);
            shoot(h, page, u"two"_s);
            h.servePhoto(u"/user-content/photos/lina.png"_s, QColor(0xF4, 0xD9, 0xC6));
            // The metadata is set after join() has emitted its signals. The next person's join
            // makes the room signal again, and the page can then pick the picture up.
            h.join(u"lina"_s, u"Lina Saad"_s)->metadata = u"/user-content/photos/lina.png"_s;
            h.join(u"karim"_s, u"Karim Nassar"_s);
            h.join(u"guest_12"_s, QString());
            QTRY_COMPARE(page->tiles().size(), 5);
            // Lina's picture, the others' initials.
            const auto linaShown = [&] {
                // The tiles are fetched on each try, as the page may rebuild them while the
                // picture loads.
                const QList<CallPersonTile*> tiles = page->tiles();
                return std::any_of(tiles.cbegin(), tiles.cend(), [](CallPersonTile* tile) {
                    auto* avatar = tile->findChild<UserAvatar*>(u"tileAvatar"_s);
                    return avatar && avatar->showsPhoto();
                });
            };
            QTRY_VERIFY(linaShown());
            shoot(h, page, u"five"_s);
            clickIn(page, u"callChat"_s);
            shoot(h, page, u"chat_wide"_s);
            // The chat is still open here, so the same panel is pictured in a narrow window too.
            h.window->resize(560, 700);
            shoot(h, page, u"chat_narrow"_s);
            // A second press closes the chat before the shared screen is pictured.
            clickIn(page, u"callChat"_s);
            h.shareScreen(u"u-omar"_s);
            QTRY_VERIFY(page->showsSharing());
            shoot(h, page, u"sharing_theirs"_s);
        }
        {
            CallingHarness h;
            h.window->resize(900, 640);
            h.rooms->prepare = [](FakeMediaRoom& room) {
                // The join fails at once with this error, so the failed view appears without
                // waiting out the forty seconds.
                room.joinError =
                    MediaRoomError(MediaRoomError::Kind::Unreachable, u"The media server did not answer."_s);
            };
            QPointer<CallScreen> page = h.open();
            QTRY_VERIFY(page->isFailed());
            shoot(h, page, u"failed"_s);
        }
        {
            CallingHarness h;
            h.window->resize(900, 640);
            h.permissions->answer = PermissionStatus::PermanentlyDenied;
            QPointer<CallScreen> page = h.open();
            QTRY_VERIFY(page->findChild<MicBlockedView*>());
            shoot(h, page, u"blocked"_s);
            // The blocked view is drawn in the theme's colours: its title reads on what the page paints.
            auto* title = page->findChild<KitText*>(u"micBlockedTitle"_s);
            QVERIFY(title);
            const QRect area(title->mapTo(page, QPoint()), title->size());
            // The same area is grabbed with the title and again without it, so the difference
            // between the two is the drawn text and the rest is its ground. 4.5 is the lowest
            // contrast ratio that WCAG level AA accepts for text of normal size.
            const QImage withTitle = page->grab(area).toImage();
            title->setText(QString());
            QVERIFY2(quorvel::testing::drawnTextContrast(withTitle, page->grab(area).toImage()) >= 4.5,
                     qPrintable(variant));
        }
        {
            CallingHarness h;
            h.window->resize(900, 700);
            contactsToAdd(h);
            QPointer<CallScreen> page = h.open();
            AddPeopleDialog* dialog = openAddPeople(h, page);
            QVERIFY(dialog);
            // The window is larger than in the other blocks, and the dialog still has to keep to
            // its own limits.
            QVERIFY(dialog->width() <= AddPeopleDialog::kMaxWidth &&
                    dialog->height() <= AddPeopleDialog::kMaxHeight);
            // The first avatar is Lina's, and hers is the contact with a picture on the server.
            QTRY_VERIFY(dialog->findChild<UserAvatar*>(u"addPeopleAvatar"_s)->showsPhoto());
            QTest::qWait(80);
            QVERIFY(expectAccessible(dialog));
            QVERIFY(dialog->grab().save(screenshotPath(u"call_screen_add_people_"_s + variant)));
            dialog->reject();
            QTest::qWait(50);
            // Rejecting the dialog must not ring anyone. The wait before this gives a wrong call
            // time to reach the log.
            QVERIFY(!h.sent().contains(u"AddParticipants c1"_s));
        }
    }
};

// Supplies main() with an application object for the widgets. The generated file is included after
// it because the test class, with its Q_OBJECT, is declared in this source file and not in a
// header.
QTEST_MAIN(CallScreenTest)
#include "tst_call_screen.moc"
