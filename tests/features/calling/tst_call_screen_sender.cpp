/*
 * Runs CallScreenSender directly against fake media rooms and a fake server, then exercises the
 * same feature through the call screen's share control and source picker. In the direct tests the
 * sender's room is the only one; in the page tests room 0 belongs to the call and room 1 to the
 * share. Results are read from what the fake room recorded and from the "screenshare" diagnostic
 * lines. Much of the work runs in coroutines, so the tests must keep the event loop turning before
 * they check an outcome.
 */
#include "calling_harness.h"

#include "core/widgets/kit_text.h"

#include "core/util/async.h"
#include "features/calling/call_screen_sender.h"
#include "features/media/media_providers.h"
#include "features/media/ui/screen_presenting_surface.h"
#include "features/media/ui/screen_share_sheets.h"
#include "support/accessibility_check.h"
#include "support/diag_lines.h"
#include "support/screenshots.h"

#include <QAbstractButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Drops what stands before the first double space of each line, so "x  callscreen SHARING" becomes
// "callscreen SHARING". Later double spaces survive, because the section runs to the end of the
// line.
QStringList shareSteps()
{
    QStringList steps;
    for (const QString& line : diagLinesOf(u"screenshare"_s))
        steps << line.section(u"  "_s, 1);
    return steps;
}

// Polls for up to 5 seconds (500 times 10 ms) for both the connection and the microphone. The
// media is only asked for once the page is connected, and the answer reports the connection alone.
bool joinedCall(CallingHarness& h, CallScreen* page)
{
    for (int i = 0; i < 500 && !(h.connected(page) && page->media()->micOn()); ++i)
        QTest::qWait(10);
    return h.connected(page);
}

// The picker over the call screen, once it lists the desktop's sources.
ScreenSourcePicker* picker(CallScreen* page)
{
    // Two waits of up to 3 seconds each: first for the dialog to appear, then for its list to
    // load. The result is null if no dialog came, so callers check it before use.
    ScreenSourcePicker* found = nullptr;
    for (int i = 0; i < 300 && !(found = page->findChild<ScreenSourcePicker*>()); ++i)
        QTest::qWait(10);
    for (int i = 0; found && i < 300 && found->isLoading(); ++i)
        QTest::qWait(10);
    return found;
}

} // namespace

// Sharing a screen or window in a call: the second participant that publishes it, and the call screen's
// share control and sharing layout.
class CallScreenSenderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, so no row inherits the state
    // of the one before.
    void cleanup() { resetCallTest(); }

    void aWindowIsSharedThroughItsOwnRoom()
    {
        CallingHarness h;
        // The harness is declared before the sender and therefore destroyed after it, which keeps
        // the repository and the fake rooms alive for the sender's whole life.
        CallScreenSender sender(h.scope().read(videoMeetingRepositoryProvider), u"c1"_s, u"t1"_s, {},
                                {h.rooms, {}});
        QVERIFY(waitTask(sender.start(u"window:7"_s)));
        QCOMPARE(sender.state(), CallShareState::sharing);
        QCOMPARE(h.rooms->rooms.size(), 1);
        // This reference is kept through stop, restart and disposal, so the later counts all
        // belong to one and the same room.
        FakeMediaRoom& room = *h.room();
        QCOMPARE(room.url, u"ws://media.example"_s);
        // This connection is there to publish. Subscribing as well would bring in the other
        // participants' tracks a second time.
        QVERIFY(!room.connectOptions.autoSubscribe);
        QCOMPARE(room.options.screenShare.width, 1920);
        QCOMPARE(room.options.screenShare.height, 1080);
        QCOMPARE(room.options.screenShare.frameRate, 15);
        QCOMPARE(room.options.screenShare.maxBitrate, 2'500'000);
        QCOMPARE(room.options.videoCodec, u"vp8"_s);
        QCOMPARE(room.screenCalls, (QList<QPair<bool, QString>>{{true, u"window:7"_s}}));
        // The member's voice and camera belong to the call's own room; publishing them here too
        // would double them.
        QVERIFY(room.microphoneCalls.isEmpty() && room.cameraCalls.isEmpty());
        const QList<RecordedRequest> asked = h.member->server.requests("GET", u"/api/call/screen-token"_s);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().queryValue(u"callId"_s), u"c1"_s);

        // Stop, then share again: the room is reused.
        waitTask(sender.stop());
        QCOMPARE(sender.state(), CallShareState::idle);
        // No source id stands for the whole screen: the room records an empty id and the log
        // writes "(whole)".
        QVERIFY(waitTask(sender.start(std::nullopt)));
        QCOMPARE(h.rooms->rooms.size(), 1);
        QCOMPARE(room.screenCalls,
                 (QList<QPair<bool, QString>>{{true, u"window:7"_s}, {false, QString()}, {true, QString()}}));
        const QStringList steps = shareSteps();
        // The list's contains() compares whole lines, so every field has to match, including
        // reuse, which is false for the first start and true for the second.
        QVERIFY(steps.contains(
            u"callscreen START sourceId=window:7 desktop=true reuse=false iosBroadcast=false"_s));
        QVERIFY(steps.contains(
            u"callscreen START sourceId=(whole) desktop=true reuse=true iosBroadcast=false"_s));
        QVERIFY(steps.contains(u"callscreen connect url=ws://media.example"_s));
        QVERIFY(steps.contains(u"callscreen SHARING"_s));

        // Disposal releases the room.
        sender.dispose();
        // The release finishes after dispose() has returned, hence the retrying compare. The
        // single disconnect also shows that the earlier stop() left the connection up.
        QTRY_COMPARE(room.disposes, 1);
        QCOMPARE(room.disconnects, 1);
    }

    // An empty error column means that any non-blank text will do. The state travels as an int so
    // that the enum needs no metatype; only the missing token ends in failed, the other two return
    // to idle.
    void failures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("state");
        QTest::newRow("no token") << u"token"_s << u"Screen sharing is unavailable for this call."_s
                                  << int(CallShareState::failed);
        QTest::newRow("no participant")
            << u"participant"_s << u"Screen participant did not connect."_s << int(CallShareState::idle);
        QTest::newRow("publishing refused") << u"publish"_s << QString() << int(CallShareState::idle);
    }

    void failures()
    {
        QFETCH(QString, failure);
        QFETCH(QString, error);
        QFETCH(int, state);
        CallingHarness h;
        if (failure == "token"_L1)
            h.member->server.routeJson("GET", u"/api/call/screen-token"_s,
                                       QJsonObject{{u"videoEnabled"_s, false}});
        // Must be set before start(), which is what creates the room. The lambda copies the
        // failure name because the fake keeps it beyond this statement.
        h.rooms->prepare = [failure](FakeMediaRoom& room) {
            if (failure == "participant"_L1)
                room.joinAs = nullptr;
            room.failScreen = failure == "publish"_L1;
        };
        CallScreenSender sender(h.scope().read(videoMeetingRepositoryProvider), u"c1"_s, u"t1"_s, {},
                                {h.rooms, {}});
        QVERIFY(!waitTask(sender.start(u"screen:0"_s)));
        QCOMPARE(int(sender.state()), state);
        // A failed QVERIFY leaves the function, so the dereferences of the error below are only
        // reached when there is one.
        QVERIFY(sender.error());
        QVERIFY2(error.isEmpty() ? !sender.error()->trimmed().isEmpty() : sender.error()->contains(error),
                 qPrintable(*sender.error()));
        QVERIFY(!sender.busy());
        QVERIFY(shareSteps().last().startsWith(u"callscreen CAUGHT "_s));
        // A refused publish is followed by a call that turns the screen off again, so the room is
        // not left half sharing.
        if (failure == "publish"_L1)
            QCOMPARE(h.room()->screenCalls.last(), (QPair<bool, QString>{false, QString()}));
    }

    void disposalDuringAStartReleasesTheRoom()
    {
        CallingHarness h;
        h.rooms->prepare = [](FakeMediaRoom& room) { room.holdScreen = true; };
        auto* sender = new CallScreenSender(h.scope().read(videoMeetingRepositoryProvider), u"c1"_s, u"t1"_s,
                                            {}, {h.rooms, {}});
        // Starts as true so that the false checked at the end can only have been written by the
        // coroutine.
        bool answered = true;
        bool done = false;
        // The pointers are passed as parameters because a coroutine copies those into its frame,
        // while captures would stay in the lambda object.
        auto run = [](CallScreenSender* s, bool* answer, bool* finished) -> QCoro::Task<> {
            *answer = co_await s->start(u"window:7"_s);
            *finished = true;
        };
        spawn(run(sender, &answered, &done));
        // One recorded screen call means that start() is now suspended inside the publish. Until
        // the room exists the expression counts as 0.
        QTRY_COMPARE(h.room() ? h.room()->screenCalls.size() : 0, 1);
        // The sender goes away while its own start() is suspended. Once the hold is lifted, that
        // start() must still finish, answer false and have the room disposed.
        delete sender;
        h.room()->holdScreen = false;
        QTRY_VERIFY(done);
        QVERIFY(!answered);
        QTRY_COMPARE(h.room()->disposes, 1);
    }

    void theCallScreensShareControl()
    {
        CallingHarness h;
        h.sources->sources = {{u"screen:0"_s, u"Screen 1"_s, DesktopSourceKind::screen, {}},
                              {u"window:7"_s, u"Board pack.pdf"_s, DesktopSourceKind::window, {}}};
        // A QPointer, because ending the call deletes the page and the test waits for the pointer
        // to turn null.
        QPointer<CallScreen> page = h.open();
        QVERIFY(joinedCall(h, page));
        // A cancelled picker changes nothing.
        spawn(page->toggleScreen());
        ScreenSourcePicker* chooser = picker(page);
        QVERIFY(chooser);
        chooser->reject();
        QTRY_VERIFY(shareSteps().contains(u"call.picker OK sourceId=(cancelled)"_s));
        // Still only the call's own room: the second one is not created until a source has been
        // chosen.
        QCOMPARE(h.rooms->rooms.size(), 1);

        // A window from the picker is shared from a second room; the sharer's own screen shows the
        // presenter's panel once the room lists the share.
        spawn(page->toggleScreen());
        chooser = picker(page);
        QVERIFY(chooser);
        qobject_cast<QAbstractButton*>(chooser->cardFor(u"window:7"_s))->click();
        QTRY_VERIFY(page->iAmSharing());
        QCOMPARE(h.room(1)->screenCalls.first(), (QPair<bool, QString>{true, u"window:7"_s}));
        QVERIFY(shareSteps().contains(u"call.picker OK sourceId=window:7"_s));
        h.shareScreen(u"u-1"_s);
        QTRY_VERIFY(page->showsSharing());
        auto* surface = page->findChild<ScreenPresentingSurface*>();
        // In a call's words: the screen is shared, with nothing of a meeting.
        QCOMPARE(surface->mainText(), u"You are sharing your screen"_s);
        QCOMPARE(surface->presenterLine(), QString());
        for (const KitText* text : surface->findChildren<KitText*>()) {
            // Visibility is judged relative to the surface, so a hidden label may mention a
            // meeting but a shown one may not.
            QVERIFY2(!text->isVisibleTo(surface) || !text->text().contains(u"meeting"_s),
                     qPrintable(text->text()));
        }
        // Its stop button stops the share; the room stays.
        surface->stopButton()->click();
        QTRY_VERIFY(!page->iAmSharing());
        QCOMPARE(h.room(1)->screenCalls.last(), (QPair<bool, QString>{false, QString()}));
        // Stopping only unpublishes; the connection stays open until the call is closed.
        QCOMPARE(h.room(1)->disconnects, 0);

        // Closing the call ends the shared track with the room.
        clickIn(page, u"callEnd"_s);
        QTRY_VERIFY(!page);
        QTRY_COMPARE(h.room(1)->disposes, 1);
    }

    void screenshots_data() { addAppearanceRows(); }

    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        setAppearance(dark, arabic);
        CallingHarness h;
        // Sized before the page opens, so the whole run is laid out at the size that is grabbed.
        h.window->resize(900, 640);
        h.sources->sources = {{u"window:7"_s, u"Board pack.pdf"_s, DesktopSourceKind::window, {}}};
        QPointer<CallScreen> page = h.open();
        QVERIFY(joinedCall(h, page));
        h.join(u"u-omar"_s, u"Omar Khalil"_s, true);
        spawn(page->toggleScreen());
        ScreenSourcePicker* chooser = picker(page);
        QVERIFY(chooser);
        qobject_cast<QAbstractButton*>(chooser->cardFor(u"window:7"_s))->click();
        QTRY_VERIFY(page->iAmSharing());
        h.shareScreen(u"u-1"_s);
        QTRY_VERIFY(page->showsSharing());
        // Gives the sharing layout a moment to settle and paint before it is checked and grabbed.
        QTest::qWait(80);
        QVERIFY(expectAccessible(page));
        QVERIFY(h.window->grab().save(
            screenshotPath(u"call_screen_sharing_mine_"_s + appearanceName(dark, arabic))));
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(CallScreenSenderTest)
#include "tst_call_screen_sender.moc"
