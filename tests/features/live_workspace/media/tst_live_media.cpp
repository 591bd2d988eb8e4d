/*
 * Tests the audio, media-room, screen-sharing and picture-in-picture parts of a live meeting page,
 * from plain rule functions up to the whole page. The rule tests fill input structs and compare
 * results without opening a page. The others build a MediaHarness, set its token, server routes or
 * fake devices, call open(), and then drive the page through its widgets and controller. What the
 * page reads while it opens has to be set before open(); a screen-share answer can be replaced
 * later and is seen at the next tick(). Polling runs on a manual clock but the rest on the real
 * event loop, so results are awaited with QTRY_ macros. The picture-in-picture channel, the
 * platform registry, the language and the theme outlive a single test.
 */
#include "core/l10n/l10n.h"
#include "core/pip/pip_channel.h"
#include "core/pip/pip_controller.h"
#include "core/platform/platform_registry.h"
#include "core/platform/preference_store.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "features/live_workspace/live_media_rules.h"
#include "features/live_workspace/live_workspace_controller.h"
#include "features/live_workspace/ui/live_cockpit.h"
#include "features/live_workspace/ui/live_media_area.h"
#include "features/live_workspace/ui/live_meeting_tab.h"
#include "features/live_workspace/ui/live_workspace_screen.h"
#include "features/media/audio_meeting_service.h"
#include "features/media/live_media_controller.h"
#include "features/media/media_providers.h"
#include "features/media/screen_share_controller.h"
#include "features/media/ui/live_media_bar.h"
#include "features/media/ui/screen_share_sheets.h"
#include "features/media/ui/video_filmstrip.h"

#include "session/settings_providers.h"

#include "org_server/ai_recording_routes.h"
#include "org_server/audio_room.h"
#include "org_server/fake_live_meetings.h"
#include "org_server/hub_server.h"
#include "org_server/livekit_token.h"
#include "org_server/screen_share_routes.h"
#include "support/accessibility_check.h"
#include "support/drain_live_pages.h"
#include "support/fake_desktop_sources.h"
#include "support/fake_media_rooms.h"
#include "support/fake_web_rtc.h"
#include "support/file_audio_recorder.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/screenshots.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

using namespace testing;

namespace {

// Used both for the meeting on the fake server and for the page's arguments; the two must agree,
// or the page asks for a meeting that the server does not have.
const QString kMediaMeeting = u"live-m"_s;
const QString kAmiraMail = u"amira@northwind.example"_s;
const QString kOmarMail = u"omar@northwind.example"_s;
// The route pattern with its placeholder left in. share() registers answers under it and
// watchingAShare() counts requests under it, so both have to use the same text.
const QString kCurrentShare = u"/api/meetings/{id}/screenshare/current"_s;

// Folds each button's label, enabled state and colour into one string, so a table row can state
// the look of a whole bar. A disabled "Speaker" gives "Speaker(off)". A button that is both
// dangerous and active gives "(red)" alone, because the green mark needs active without danger.
QStringList labelsOf(const QList<AudioBarButton>& buttons)
{
    QStringList out;
    // The marks are added in a fixed order: off, then red, then green. Expected labels in
    // audioBar_data() must be written in that order.
    for (const AudioBarButton& b : buttons)
        out << b.label + (b.enabled() ? QString() : u"(off)"_s) + (b.danger ? u"(red)"_s : QString()) +
                   (b.active && !b.danger ? u"(green)"_s : QString());
    return out;
}

// Makes a connected participant and takes the email exactly as given, blanks and capitals
// included; sharingAndBarRules() relies on that to see how the candidate list cleans addresses.
LiveParticipant mediaPerson(QString session, QString name, QString email)
{
    LiveParticipant p;
    p.sessionId = std::move(session);
    p.name = std::move(name);
    p.email = std::move(email);
    p.connected = true;
    return p;
}

// The native side of picture in picture as the test plays it: it records what it is told and can say
// that the window entered or left the mode.
class PlayedPipChannel : public PipChannel {
public:
    // Records the method with the argument's "active" value as text: a map holding active = true
    // passed to setActive becomes "setActive=true". An argument without that key leaves nothing
    // after the equals sign. Nothing is awaited, so the entry is there as soon as the call has
    // been made.
    QCoro::Task<> invoke(QString method, QVariant argument) override
    {
        calls << method + u'=' + argument.toMap().value(u"active"_s).toString();
        co_return;
    }
    // Keeps the handler so that a test can call it and so play an event from the native side. A
    // later handler replaces the earlier one.
    void setHandler(Handler h) override { handler = std::move(h); }
    QStringList calls;
    Handler handler;
};

// Created at the first call and shared from then on: initTestCase() installs the same object that
// the tests later inspect. Its calls list is not cleared between tests, so a test should look for
// an entry or at the last one, not at the list's size.
std::shared_ptr<PlayedPipChannel>& playedPip()
{
    static std::shared_ptr<PlayedPipChannel> channel = std::make_shared<PlayedPipChannel>();
    return channel;
}

} // namespace

// A workspace page whose mesh is a real AudioMeetingService on the test server's audio hub (over a fake
// engine), whose media room and screen room are fake rooms, and whose share calls reach the test
// server.
struct MediaHarness : PageWindow {
    // Must stay ahead of live and recordings, which are built from its server. Members are
    // initialised in the order of declaration and destroyed in reverse, so the server also
    // outlives the fake meetings.
    MemberScope member{memberSession(u"Amira Haddad"_s)};
    FakeLiveMeetings live{member.server};
    // Handed to the page's services by address; it stands still until a test advances it, so polls
    // happen at tick() and not by themselves.
    ManualClock clock;
    // Holds both preference files and the recordings. It is new for each harness, so a device
    // chosen in one test is not remembered in the next.
    QTemporaryDir dir;
    // One engine serves the mesh and the media room, so both device sheets list the devices set in
    // the constructor.
    std::shared_ptr<FakeWebRtc> engine = std::make_shared<FakeWebRtc>();
    std::shared_ptr<FakePermissions> permissions = std::make_shared<FakePermissions>();
    std::shared_ptr<FileAudioRecorder> microphone = std::make_shared<FileAudioRecorder>();
    // Kept apart from screenRooms so that a test can tell which room was used: watchingAShare()
    // reads the microphone calls here, presentingAShare() reads the screen calls there.
    std::shared_ptr<FakeMediaRooms> rooms = std::make_shared<FakeMediaRooms>();
    std::shared_ptr<FakeMediaRooms> screenRooms = std::make_shared<FakeMediaRooms>();
    AiRecordingRoutes& recordings = AiRecordingRoutes::install(member.server);
    // The meeting day's media room, answered by the server when set; none: the meeting has none.
    std::optional<VideoTokenInfo> token;
    // Null until open() has run and again once the page is deleted; the destructor depends on this
    // before it touches the controller.
    QPointer<LiveWorkspaceScreen> screen;
    // Messages in the order the controller sent them, never cleared. Comparing the whole list
    // therefore also proves that nothing else was said earlier in the test.
    QStringList toasts;

    // Prepares the server and the devices but opens no page, so a test can still change the token,
    // routes or permissions. With host set, Amira is the organiser, which is what gives her the
    // right to share her screen in presentingAShare().
    explicit MediaHarness(bool host = false)
    {
        // The audio hub needs its handler before the page opens, because the page joins a meeting
        // without a media room by itself.
        AudioRoomHandler::install(member.server.hub(QString::fromLatin1(AudioRoomHandler::kPath)));
        FakeLiveMeeting m;
        m.id = kMediaMeeting;
        m.title = u"Board meeting"_s;
        m.sessionDayId = u"day-1"_s;
        m.members = {FakeLiveMember{.email = kAmiraMail, .name = u"Amira Haddad"_s, .organizer = host},
                     FakeLiveMember{.email = kOmarMail, .name = u"Omar Saleh"_s}};
        // Omar is in the meeting from the start. He is the only member besides Amira, so the
        // host's audience list in presentingAShare() has exactly one entry.
        m.joined = {kOmarMail};
        live.add(m);
        // Two inputs and one output. "mic-b" has no label, and the device sheet is expected to
        // show it as "System default"; the single output is why that sheet has one speaker row.
        engine->devices = {
            {u"mic-a"_s, u"Desk microphone"_s, u"audioinput"_s},
            {u"mic-b"_s, QString(), u"audioinput"_s},
            {u"out-a"_s, u"Desk speakers"_s, u"audiooutput"_s},
        };
    }
    // Tears down in a fixed order: leave the audio, close the pages, then drain what is still
    // running. This happens in the destructor's body because the page uses the clock, the server
    // and factories that capture this harness, and those members go right after it.
    ~MediaHarness()
    {
        // The mesh is left as the page's own leave does before the page goes.
        if (screen && screen->controller()->state().audio) {
            // Guarded, because the event loop runs during the wait below and the mesh may be
            // deleted meanwhile. A null pointer counts as having left.
            QPointer<AudioMeetingService> mesh = screen->controller()->state().audio;
            spawn(mesh->leave());
            // Waits at most 5 seconds. The result is dropped on purpose of the cleanup: whether or
            // not the mesh left in time, the pages still have to be closed.
            const bool left = QTest::qWaitFor([&mesh] { return !mesh || !mesh->joined(); }, 5000);
            Q_UNUSED(left);
        }
        closePages();
        drainLivePages(member.server, clock);
    }

    // Wires the page to the fakes, shows it and returns once it is live, the media room's answer
    // is known and the poll timer exists. Set token and the special routes first; the token is
    // read here and not looked at again.
    void open()
    {
        LiveWorkspaceServices services;
        services.clock = &clock;
        // The meeting day's token as the server answers it: the media room's, or "videoEnabled" false.
        QJsonObject answer{{u"videoEnabled"_s, false}};
        // Without a token the answer says that video is off, which leads to the audio bar. With
        // one, the helper builds the answer from the token's address and room, and the page gets
        // the media bar.
        if (token) {
            answer = mediaTokenAnswer(token->url, {.apiKey = u"key"_s,
                                                   .apiSecret = u"secret"_s,
                                                   .identity = u"amira"_s,
                                                   .name = u"Amira Haddad"_s,
                                                   .room = token->roomName});
            // Added separately because the helper's arguments carry no transcript flag;
            // mediaRoomBarStripAndPill() needs it for the recording pill.
            answer.insert(u"transcriptEnabled"_s, token->transcriptEnabled);
        }
        // Registered before the page is created, since the page asks for it while opening.
        member.server.routeJson("GET", u"/api/meetings/{id}/video/token"_s, answer);
        // The three factories capture this harness and are called by the page, so the harness must
        // outlive the page; the destructor closes the pages for that reason.
        services.makeAudio = [this](const QString& apiBase, LiveWorkspaceServices::TokenReader readToken,
                                    QObject* parent) {
            AudioMeetingService::Platform platform;
            platform.engine = engine;
            platform.permissions = permissions;
            // A file of its own, different from the media room's "media.ini", so the mesh and the
            // media room do not read each other's saved choices.
            platform.preferences = std::make_shared<PreferenceStore>(dir.filePath(u"mesh.ini"_s));
            platform.audioRecorder = microphone;
            platform.recordingFolder = dir.path();
            // Given the page's parent object, which owns and deletes it under Qt's rules; the
            // harness keeps no owning pointer.
            auto* mesh = new AudioMeetingService(apiBase, std::move(readToken), platform, parent);
            // Set before the service is returned, so the page never holds a mesh without its
            // address.
            mesh->setLocalAddresses({u"127.0.0.1"_s});
            return mesh;
        };
        // Uses the same engine and permissions as the mesh but its own rooms. The repository comes
        // from the member's scope, so its requests are made with Amira's session.
        services.makeMedia = [this](const QString& meetingId, QObject* parent) {
            LiveMediaController::Platform platform;
            platform.rooms = rooms;
            platform.engine = engine;
            platform.permissions = permissions;
            platform.preferences = std::make_shared<PreferenceStore>(dir.filePath(u"media.ini"_s));
            return new LiveMediaController(meetingId, member.scope->read(videoMeetingRepositoryProvider), {},
                                           platform, parent);
        };
        // Gets screenRooms and not rooms: a share is published in a room separate from the one
        // used for talking.
        services.makeScreenShare = [this](const QString& meetingId, QObject* parent) {
            return new ScreenShareController(meetingId, member.scope->read(screenShareRepositoryProvider),
                                             {.rooms = screenRooms, .localAddresses = {}}, parent);
        };
        // This is PageWindow's open(), which takes the page and hands it back. The using
        // declaration after this method is needed because a method of the same name would
        // otherwise hide it.
        screen = open(
            new LiveWorkspaceScreen(*member.scope, {kMediaMeeting, u"Board meeting"_s, {}, {}}, services));
        // The page is the connection's context, so the lambda is no longer called once the page is
        // gone. A message sent before this line would not be collected.
        QObject::connect(screen->controller(), &LiveWorkspaceController::toastRequested, screen,
                         [this](const QString& text) { toasts.append(text); });
        showWindow({760, 640});
        QTRY_COMPARE(c().phase(), LiveWorkspacePhase::live);
        // Ready for tick(): the media room's answer is in (before it the bars and the share poll take
        // the room for available) and the 3-s poll runs (it starts after the first snapshot's work).
        QTRY_VERIFY(c().state().mediaProbed);
        QTRY_VERIFY(c().state().media && c().state().media->probed());
        QTRY_VERIFY(c().state().pollTimer);
    }
    using PageWindow::open;
    LiveWorkspaceController& c() { return *screen->controller(); }
    LiveMediaArea& area() { return *screen->mediaArea(); }
    // Moves the clock by exactly one poll interval, which fires the poll timer that open() waited
    // for. The request's answer still comes through the event loop, so a test has to wait for its
    // effect.
    void tick() { clock.advance(LiveWorkspaceController::kPollInterval); }
    // Finds a round button by the end of its object name: "main" looks for "liveAudio_main". The
    // result can be null, so wait for the button before clicking it.
    LiveAudioCircle* circle(const QString& id) { return shown<LiveAudioCircle>(u"liveAudio_"_s + id); }
    // Gives an empty string while the button is missing, so a QTRY_COMPARE on it keeps trying
    // instead of reading through a null pointer.
    QString circleLabel(const QString& id)
    {
        LiveAudioCircle* b = circle(id);
        return b ? b->text() : QString();
    }
    QString status() { return text(u"liveAudioStatus"_s); }
    // Replaces the server's answer to the share poll. The page learns of it at the next tick(),
    // and only when the meeting has a media room.
    void share(const QJsonObject& status) { member.server.routeJson("GET", kCurrentShare, status); }
    // open() uses the address, the room name and the transcript flag from this; the token text the
    // page receives is made by mediaTokenAnswer() from fixed credentials. The room name "board" is
    // also the one given to ScreenShareRoutes.
    VideoTokenInfo mediaToken(bool transcript)
    {
        return {.url = u"wss://media.northwind.example"_s,
                .token = u"media-token"_s,
                .roomName = u"board"_s,
                .transcriptEnabled = transcript};
    }
};

// The page tests build a harness of their own, so server state, preferences and messages do not
// pass from one to the next. Process-wide things do, and a test that changes them has to put them
// back.
class LiveMediaTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test, so the played channel is in place before a page can arm
    // picture in picture.
    void initTestCase() { PipChannel::install(playedPip()); }

    // --- the rules ---------------------------------------------------------------------------------------

    void audioBar_data()
    {
        // The state travels as an int and is cast back in audioBar(). Values in a row must follow
        // the column order exactly: six bool columns stand side by side, and swapping two of them
        // would still compile and run.
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("joined");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<bool>("speakerOff");
        QTest::addColumn<bool>("speaking");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("denied");
        QTest::addColumn<QString>("failure");
        // Counts the others on audio. The status text adds the user, so 0 reads "1 on audio" and 2
        // reads "3 on audio".
        QTest::addColumn<int>("peers");
        QTest::addColumn<bool>("transcript");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("status");
        const int idle = int(AudioConnState::idle);
        const int connecting = int(AudioConnState::connecting);
        const int connected = int(AudioConnState::connected);
        const int failed = int(AudioConnState::failed);
        // Muted is true here, yet nothing is red and the status does not mention it: before
        // joining, the mute state does not show. Record is present but off because the transcript
        // switch is on.
        QTest::newRow("before joining")
            << idle << false << true << false << false << false << false << QString() << 0 << true
            << QStringList{u"Join"_s, u"Speaker(off)"_s, u"Record(off)"_s, u"Devices(off)"_s}
            << u"Tap Join to turn on meeting audio"_s;
        QTest::newRow("connecting") << connecting << false << true << false << false << false << false
                                    << QString() << 0 << true
                                    << QStringList{u"Connecting(off)"_s, u"Speaker(off)"_s, u"Record(off)"_s,
                                                   u"Devices(off)"_s}
                                    << u"Connecting audio…"_s;
        // The transcript switch is off in this row, so the Record button is left out altogether,
        // not just disabled. The failure's own text becomes the status.
        QTest::newRow("failed with its text")
            << failed << false << true << false << false << false << false << u"Audio is down."_s << 0
            << false << QStringList{u"Retry"_s, u"Speaker(off)"_s, u"Devices(off)"_s} << u"Audio is down."_s;
        // An empty failure column means that no text is set at all, and the general retry message
        // takes its place.
        QTest::newRow("failed without text")
            << failed << false << true << false << false << false << false << QString() << 0 << false
            << QStringList{u"Retry"_s, u"Speaker(off)"_s, u"Devices(off)"_s}
            << u"Audio unavailable — tap to retry"_s;
        // A permanent refusal changes the main button from Retry to Settings; the state is still
        // failed and the text is shown as it was given.
        QTest::newRow("microphone refused for good")
            << failed << false << true << false << false << false << true << u"Allow it."_s << 0 << false
            << QStringList{u"Settings"_s, u"Speaker(off)"_s, u"Devices(off)"_s} << u"Allow it."_s;
        // The main button names what a tap will do, not the present state: a muted user sees
        // "Unmute", in red.
        QTest::newRow("joined, muted, alone")
            << connected << true << true << false << false << false << false << QString() << 0 << true
            << QStringList{u"Unmute(red)"_s, u"Speaker(green)"_s, u"Record"_s, u"Devices"_s}
            << u"1 on audio · you are muted"_s;
        // A silenced speaker turns red and adds its own part to the status, after the microphone's
        // part.
        QTest::newRow("muted with the speaker off")
            << connected << true << true << true << false << false << false << QString() << 0 << true
            << QStringList{u"Unmute(red)"_s, u"Speaker off(red)"_s, u"Record"_s, u"Devices"_s}
            << u"1 on audio · you are muted · speaker off"_s;
        QTest::newRow("mic on, alone")
            << connected << true << false << false << false << false << false << QString() << 0 << true
            << QStringList{u"Mute(green)"_s, u"Speaker(green)"_s, u"Record"_s, u"Devices"_s}
            << u"1 on audio · mic on"_s;
        // Speaking replaces "mic on" in the status, and a running recording turns Record into a
        // red Stop.
        QTest::newRow("speaking with two others, recording")
            << connected << true << false << false << true << true << false << QString() << 2 << true
            << QStringList{u"Mute(green)"_s, u"Speaker(green)"_s, u"Stop(red)"_s, u"Devices"_s}
            << u"3 on audio · speaking"_s;
        // The connection state wins over the joined flag: while idle, the bar looks the same as
        // before joining.
        QTest::newRow("joined flag without a connection")
            << idle << true << true << false << false << false << false << QString() << 0 << true
            << QStringList{u"Join"_s, u"Speaker(off)"_s, u"Record(off)"_s, u"Devices(off)"_s}
            << u"Tap Join to turn on meeting audio"_s;
    }

    void audioBar()
    {
        QFETCH(int, state);
        QFETCH(bool, joined);
        QFETCH(bool, muted);
        QFETCH(bool, speakerOff);
        QFETCH(bool, speaking);
        QFETCH(bool, recording);
        QFETCH(bool, denied);
        QFETCH(QString, failure);
        QFETCH(int, peers);
        QFETCH(bool, transcript);
        QFETCH(QStringList, labels);
        QFETCH(QString, status);
        AudioBarInputs in;
        in.state = AudioConnState(state);
        in.joined = joined;
        in.muted = muted;
        in.speakerOff = speakerOff;
        in.speaking = speaking;
        in.recording = recording;
        in.permanentlyDenied = denied;
        // Left unset for an empty column, because "no text" and "empty text" are different inputs
        // to the rules.
        if (!failure.isEmpty())
            in.failure = failure;
        in.remotePeers = peers;
        in.transcriptSwitchOn = transcript;
        QCOMPARE(labelsOf(audioBarButtons(in)), labels);
        QCOMPARE(audioStatusText(in), status);
    }

    // The bottom bar, the audience list and what covers the cockpit while someone shares.
    void sharingAndBarRules()
    {
        using B = LiveBottomBar;
        // Fields that are left out take the struct's defaults. A media room that has not been
        // probed yet does not bring up the media bar; the audio bar stands in until the answer is
        // known.
        QCOMPARE(liveBottomBarOf({.hasMedia = true, .mediaProbed = false}), B::audio);
        QCOMPARE(liveBottomBarOf({.hasMedia = true, .mediaProbed = true}), B::media);
        QCOMPARE(liveBottomBarOf(
                     {.hasMedia = true, .mediaProbed = true, .mediaState = LiveMediaState::unavailable}),
                 B::audio);
        // The same unavailable room as before, but with the audio switch off there is nothing to
        // fall back to.
        QCOMPARE(liveBottomBarOf({.hasMedia = true,
                                  .mediaProbed = true,
                                  .mediaState = LiveMediaState::unavailable,
                                  .audioSwitchOn = false}),
                 B::none);
        // A document in full screen removes the bar even though the media room is usable.
        QCOMPARE(liveBottomBarOf({.docFullscreen = true, .hasMedia = true, .mediaProbed = true}), B::none);
        QCOMPARE(liveBottomBarOf({.hasMedia = false}), B::audio);

        // Five people go in and two come out. "me" is dropped as the user's own session, s3
        // because its address equals that of s2 once blanks and case are ignored, and s4 because
        // its address is blank. Omar's first entry and Layla remain.
        LiveSnapshot snap;
        snap.participantSessionId = u"me"_s;
        snap.participants = {mediaPerson(u"me"_s, u"Amira"_s, kAmiraMail),
                             mediaPerson(u"s2"_s, u"Omar"_s, u"  Omar@Northwind.example "_s),
                             mediaPerson(u"s3"_s, u"Omar again"_s, kOmarMail),
                             mediaPerson(u"s4"_s, u"Guest"_s, u"  "_s),
                             mediaPerson(u"s5"_s, u"Layla"_s, u"layla@northwind.example"_s)};
        const QList<ScreenShareCandidate> people = liveScreenCandidates(snap);
        QCOMPARE(people.size(), 2);
        // Blanks around the address are removed but its capitals are kept; case is ignored for
        // finding duplicates, not changed in the result.
        QCOMPARE(people[0].email, u"Omar@Northwind.example"_s);
        QCOMPARE(people[0].name, u"Omar"_s);
        QCOMPARE(people[1].email, u"layla@northwind.example"_s);
        QVERIFY(liveScreenCandidates(std::nullopt).isEmpty());

        // Sharing needs both flags and the snapshot's right to control. Here the right is missing;
        // the lines below grant it and then take away one flag at a time.
        QVERIFY(!liveCanScreenShare(true, true, snap));
        snap.canControlSync = true;
        QVERIFY(liveCanScreenShare(true, true, snap));
        QVERIFY(!liveCanScreenShare(false, true, snap));
        QVERIFY(!liveCanScreenShare(true, false, snap));

        ScreenShareStatus on;
        on.active = true;
        on.presenterIdentity = u"omar"_s;
        on.presenterName = u"Omar"_s;
        using O = LiveShareOverlay;
        // The second argument matters only for a recipient, where it decides between joinToView
        // and viewer. Someone who is not a recipient gets the private notice, and without an
        // active share there is no overlay.
        QCOMPARE(liveShareOverlayOf(ScreenShareStatus::inactive(), true), O::none);
        QCOMPARE(liveShareOverlayOf(on, true), O::privateNotice);
        on.amRecipient = true;
        QCOMPARE(liveShareOverlayOf(on, false), O::joinToView);
        QCOMPARE(liveShareOverlayOf(on, true), O::viewer);
        // The copy is still a recipient and the second argument is false, so joinToView would fit
        // too; being the presenter comes first.
        ScreenShareStatus mine = on;
        mine.amPresenter = true;
        QCOMPARE(liveShareOverlayOf(mine, false), O::presenter);

        // Only what the cockpit draws counts as a change.
        ScreenShareStatus renamed = on;
        // Name and presenter flag both differ, and the result must still be "no change": neither
        // field is compared.
        renamed.presenterName = u"Omar Saleh"_s;
        renamed.amPresenter = true;
        QVERIFY(!liveShareStatusChanged(on, renamed));
        // Each function alters one field of a fresh copy, so every one of the four fields has to
        // be noticed without help from another.
        for (const auto& change : std::initializer_list<std::function<void(ScreenShareStatus&)>>{
                 [](ScreenShareStatus& s) { s.active = false; },
                 [](ScreenShareStatus& s) { s.presenterIdentity = u"layla"_s; },
                 [](ScreenShareStatus& s) { s.amRecipient = false; },
                 [](ScreenShareStatus& s) { s.scope = u"selected"_s; }}) {
            ScreenShareStatus changed = on;
            change(changed);
            QVERIFY(liveShareStatusChanged(on, changed));
        }
    }

    // --- the mesh ------------------------------------------------------------------------------------------

    // Without a media room the audio bar joins the real mesh: muted at first, the speaker, the device
    // sheet on the engine's devices, and recording after consent with the pill in the strip.
    void meshBarJoinsDevicesAndRecords()
    {
        // No token is set, so the server answers that video is off and the page takes the mesh
        // path. No click on Join is needed.
        MediaHarness h;
        h.open();
        QTRY_COMPARE(h.area().bottomBarKind(), LiveBottomBar::audio);
        QTRY_VERIFY(h.circle(u"main"_s));
        // The automatic join of a started meeting without media room.
        QTRY_COMPARE(h.circleLabel(u"main"_s), u"Unmute"_s);
        // The red that the rule table writes as "Unmute(red)", checked here on the real button.
        QCOMPARE(h.circle(u"main"_s)->fill(), QColor::fromRgba(LiveAudioCircle::kDanger));
        // One, although Omar is in the meeting: being in the meeting is not the same as being on
        // its audio hub.
        QTRY_COMPARE(h.status(), u"1 on audio · you are muted"_s);
        QVERIFY(h.shown(u"liveLeaveAudio"_s));

        h.circle(u"speaker"_s)->click();
        QTRY_COMPARE(h.status(), u"1 on audio · you are muted · speaker off"_s);
        QTRY_COMPARE(h.circleLabel(u"speaker"_s), u"Speaker off"_s);
        // Once joined, the main button switches the microphone instead of joining. The speaker
        // stays off, so the status keeps that part.
        h.circle(u"main"_s)->click();
        QTRY_COMPARE(h.circleLabel(u"main"_s), u"Mute"_s);
        QTRY_COMPARE(h.status(), u"1 on audio · mic on · speaker off"_s);

        // The device sheet: the input in use marked (not the default), no speaker marked before a choice.
        h.circle(u"devices"_s)->click();
        // Searched from the window, since the sheet opens over the page. It opens asynchronously
        // and may not exist right after the click.
        QTRY_VERIFY(h.screen->window()->findChild<QWidget*>(u"liveDeviceSheet"_s));
        QWidget* sheet = h.screen->window()->findChild<QWidget*>(u"liveDeviceSheet"_s);
        QStringList mics;
        QString markedMic;
        for (QPushButton* row : sheet->findChildren<QPushButton*>(u"liveMicRow"_s)) {
            mics << row->text();
            if (row->isChecked())
                markedMic = row->property("deviceId").toString();
        }
        // The default entry comes first, then the two inputs in the engine's order. The last row
        // is "mic-b", which has no label of its own.
        QCOMPARE(mics, (QStringList{u"Default (system)"_s, u"Desk microphone"_s, u"System default"_s}));
        // Falls back to the default row's id when nothing is selected. The next check rules that
        // case out, so the marked row is an actual device.
        QCOMPARE(markedMic, h.c().state().audio->selectedInputId().value_or(u"__audio_default__"_s));
        QVERIFY(h.c().state().audio->selectedInputId());
        const QList<QPushButton*> speakers = sheet->findChildren<QPushButton*>(u"liveSpeakerRow"_s);
        QCOMPARE(speakers.size(), 1);
        QVERIFY(!speakers[0]->isChecked());
        QVERIFY(!sheet->findChild<QWidget*>(u"liveNoDevices"_s));
        speakers[0]->click();
        QTRY_VERIFY(!h.screen->window()->findChild<QWidget*>(u"liveDeviceSheet"_s));
        // The choice is applied after the sheet has closed, so the mesh's selected output is
        // awaited and not read at once.
        QTRY_COMPARE(h.c().state().audio->selectedOutputId(), std::optional<QString>(u"out-a"_s));

        // Record, then Cancel: nothing starts, nothing is said.
        h.circle(u"record"_s)->click();
        QTRY_VERIFY(h.screen->window()->findChild<QPushButton*>(u"liveRecordCancel"_s));
        auto* consent = h.screen->window()->findChild<ChoiceDialog*>(u"liveRecordConsent"_s);
        QCOMPARE(consent->title(), u"Record this meeting?"_s);
        h.screen->window()->findChild<QPushButton*>(u"liveRecordCancel"_s)->click();
        QTRY_VERIFY(!h.screen->window()->findChild<ChoiceDialog*>(u"liveRecordConsent"_s));
        // Opening and cancelling the dialog must leave no trace: no recorder, no message and no
        // pill.
        QVERIFY(!h.c().state().audio->recording());
        QVERIFY(h.toasts.isEmpty());
        QVERIFY(!h.area().recPill()->isVisible());

        // Record, then Record: the recorder runs and the strip says so.
        h.circle(u"record"_s)->click();
        QTRY_VERIFY(h.screen->window()->findChild<QPushButton*>(u"liveRecordConfirm"_s));
        h.screen->window()->findChild<QPushButton*>(u"liveRecordConfirm"_s)->click();
        // Compares the whole list, so it also confirms that the cancelled attempt added no
        // message.
        QTRY_COMPARE(h.toasts, QStringList{u"Recording started."_s});
        QVERIFY(h.c().transcriptRecording());
        QTRY_VERIFY(h.area().recPill()->isVisible());
        QTRY_COMPARE(h.circleLabel(u"record"_s), u"Stop"_s);

        // Stop asks nothing.
        h.circle(u"record"_s)->click();
        QTRY_COMPARE(h.toasts.last(), u"Recording stopped — uploading for transcription."_s);
        QVERIFY(!h.screen->window()->findChild<ChoiceDialog*>(u"liveRecordConsent"_s));
        QTRY_VERIFY(!h.area().recPill()->isVisible());
        // The upload follows the stop message, so it is awaited; one recording must give one
        // upload.
        QTRY_COMPARE(h.recordings.uploads().size(), 1);

        // Leaving audio: back to Join, the other buttons dimmed.
        h.button(u"liveLeaveAudio"_s)->click();
        // Leaving the audio does not leave the meeting: the bar stays and returns to its state
        // before joining.
        QTRY_COMPARE(h.circleLabel(u"main"_s), u"Join"_s);
        QVERIFY(!h.circle(u"devices"_s)->isEnabled());
        QCOMPARE(h.status(), u"Tap Join to turn on meeting audio"_s);
    }

    // A recorder that cannot start: the user is told, and no pill shows.
    void meshRecordingThatCannotStart()
    {
        MediaHarness h;
        // Changed before recording is tried. The consent dialog still comes first, and the refusal
        // shows only after the user has confirmed.
        h.microphone->permission = false;
        h.open();
        QTRY_COMPARE(h.circleLabel(u"main"_s), u"Unmute"_s);
        // Started without waiting for its end, because it is suspended until the dialog is
        // answered by the click below; waiting here would block the test.
        spawn(h.c().toggleRecording());
        QTRY_VERIFY(h.screen->window()->findChild<QPushButton*>(u"liveRecordConfirm"_s));
        h.screen->window()->findChild<QPushButton*>(u"liveRecordConfirm"_s)->click();
        QTRY_COMPARE(h.toasts,
                     QStringList{u"Could not start recording — the microphone may be unavailable."_s});
        QVERIFY(!h.area().recPill()->isVisible());
    }

    // With "live.audio" off and no media room, there is no bottom bar at all.
    void noBarWithoutAudioSwitch()
    {
        MediaHarness h;
        // Has to be set before open(), so that the page's settings request already meets the
        // switched-off feature.
        h.member.server.routeJson("GET", u"/api/general-settings"_s,
                                  QJsonObject{{u"mobileFeatures"_s, QJsonObject{{u"live.audio"_s, false}}}});
        h.open();
        // The settings arrive asynchronously. Waiting for the switch first makes sure that the
        // missing bar is due to it and not to a page that is still loading.
        QTRY_VERIFY(!h.member.scope->read(mobileFeatureProvider(u"live.audio"_s)));
        QTRY_COMPARE(h.area().bottomBarKind(), LiveBottomBar::none);
        QVERIFY(!h.shown(u"liveAudioBar"_s));
    }

    // --- the media room ---------------------------------------------------------------------------------

    // With a token the media bar shows; joining fills the strip and, with a transcribing token, the pill;
    // leaving from the bar clears the enlarged video and keeps the workspace.
    void mediaRoomBarStripAndPill()
    {
        MediaHarness h;
        h.token = h.mediaToken(true);
        // Fills a fake room with Omar before the page joins it. With Amira's own tile, this makes
        // the two tiles expected in the strip.
        h.rooms->prepare = [](FakeMediaRoom& room) {
            room.remotes = {FakeMediaRoom::participant(u"PA_omar"_s, u"omar"_s, u"Omar Saleh"_s)};
        };
        h.open();
        QTRY_COMPARE(h.area().bottomBarKind(), LiveBottomBar::media);
        auto* bar = h.shown<LiveMediaBar>(u"liveMediaBar"_s);
        QVERIFY(bar);
        // The token allows a transcript, but the pill must wait until the room is connected.
        QVERIFY(!h.area().recPill()->isVisible());
        bar->joinButton()->click();
        QTRY_COMPARE(h.c().state().media->state(), LiveMediaState::connected);
        QTRY_VERIFY(h.area().recPill()->isVisible());
        QTRY_VERIFY(h.area().videoStrip() && h.area().videoStrip()->isVisible());
        QTRY_COMPARE(h.area().videoStrip()->tiles().size(), 2);

        // The media-room sheet marks the default output.
        spawn(h.area().openMediaDevices());
        QTRY_VERIFY(h.screen->window()->findChild<QWidget*>(u"liveDeviceSheet"_s));
        QWidget* sheet = h.screen->window()->findChild<QWidget*>(u"liveDeviceSheet"_s);
        const QList<QPushButton*> speakers = sheet->findChildren<QPushButton*>(u"liveSpeakerRow"_s);
        QVERIFY(!speakers.isEmpty());
        // Exactly one output row is marked although the user has chosen none. The mesh sheet
        // differs: it marks no speaker before a choice.
        int marked = 0;
        for (QPushButton* row : speakers)
            marked += row->isChecked() ? 1 : 0;
        QCOMPARE(marked, 1);
        KitModalSheet::of(sheet)->dismiss();

        // A tile tapped: its video takes the meeting tab's place; leaving the room brings the tab back.
        h.c().focusVideo(u"omar"_s);
        QTRY_VERIFY(h.area().focusedVideo() && h.area().focusedVideo()->isVisible());
        QVERIFY(!h.screen->cockpit()->meetingTab()->isVisible());
        bar->leave()->click();
        QTRY_COMPARE(h.c().state().media->state(), LiveMediaState::idle);
        // Leaving the room must also clear the focus, or the meeting tab would stay hidden behind
        // a video that no longer exists.
        QVERIFY(!h.c().state().focusedIdentity);
        QTRY_VERIFY(!h.area().focusedVideo());
        QVERIFY(h.screen->cockpit()->meetingTab()->isVisible());
        QCOMPARE(h.c().phase(), LiveWorkspacePhase::live);
        QTRY_VERIFY(!h.area().recPill()->isVisible());
        QTRY_VERIFY(!h.area().videoStrip()->isVisible());
        QTRY_VERIFY(h.shown<LiveMediaBar>(u"liveMediaBar"_s));
    }

    // --- screen sharing ---------------------------------------------------------------------------------

    // A private share seen by someone left out, then by a recipient who joins to view with the microphone
    // off; the overlay goes with the next tick after the share ends. Nothing is polled on the mesh path.
    void watchingAShare()
    {
        {
            // The mesh path: an active share is on the server, but without a media room the page
            // must not even ask for it.
            MediaHarness h;
            h.open();
            h.share(QJsonObject{{u"active"_s, true}, {u"presenterName"_s, u"Omar Saleh"_s}});
            h.tick();
            // A request that must not happen cannot be awaited, so a short real delay gives a
            // wrong one time to show up before the count is taken.
            QTest::qWait(50);
            QCOMPARE(h.member.server.requests("GET", kCurrentShare).size(), 0);
            QCOMPARE(h.area().shareOverlayKind(), LiveShareOverlay::none);
        }
        MediaHarness h;
        h.token = h.mediaToken(false);
        h.open();
        QTRY_COMPARE(h.area().bottomBarKind(), LiveBottomBar::media);
        // The share has a limited audience and the user is not in it, so the cockpit explains this
        // instead of offering to join.
        h.share(QJsonObject{{u"active"_s, true},
                            {u"presenterIdentity"_s, u"omar"_s},
                            {u"presenterName"_s, u"Omar Saleh"_s},
                            {u"scope"_s, u"selected"_s},
                            {u"amRecipient"_s, false}});
        h.tick();
        QTRY_COMPARE(h.area().shareOverlayKind(), LiveShareOverlay::privateNotice);
        QVERIFY(h.area().shareOverlay()->isVisible());

        // Now the user is a recipient, and the presenter's name is empty: the title must fall back
        // to "Someone is sharing their screen".
        h.share(QJsonObject{{u"active"_s, true},
                            {u"presenterIdentity"_s, u"omar"_s},
                            {u"presenterName"_s, QString()},
                            {u"scope"_s, u"selected"_s},
                            {u"amRecipient"_s, true}});
        h.tick();
        QTRY_COMPARE(h.area().shareOverlayKind(), LiveShareOverlay::joinToView);
        QTRY_COMPARE(h.text(u"liveJoinToViewTitle"_s), u"Someone is sharing their screen"_s);
        // Joins the media room as a viewer. The share itself does not change, only whether the
        // user is in the room, so the overlay moves to viewer without another tick().
        h.click(u"liveJoinToViewButton"_s);
        QTRY_COMPARE(h.area().shareOverlayKind(), LiveShareOverlay::viewer);
        QVERIFY(!h.c().state().media->micOn());
        // Stronger than the check before it: that one sees the microphone's present state, this
        // one proves that it was not switched on for a moment while joining.
        QVERIFY(!h.rooms->rooms.last()->microphoneCalls.contains(true));

        h.share(QJsonObject{{u"active"_s, false}});
        h.tick();
        QTRY_COMPARE(h.area().shareOverlayKind(), LiveShareOverlay::none);
        // The overlay is gone, not just hidden: the area gives a null pointer.
        QVERIFY(!h.area().shareOverlay());
    }

    // A host shares through the audience sheet and the source picker, and stops; a failed start is shown
    // as a message and in a dialog, and can be tried again; a member without the right sees no button.
    void presentingAShare()
    {
        {
            // An ordinary member in a meeting with a media room: the room alone does not give the
            // right to share.
            MediaHarness h;
            h.token = h.mediaToken(false);
            h.open();
            QTRY_COMPARE(h.area().bottomBarKind(), LiveBottomBar::media);
            QVERIFY(!h.c().canScreenShare());
            QVERIFY(!h.area().shareButton()->isVisible());
        }
        auto desktop = std::make_shared<FakeDesktopSources>();
        desktop->sources = {{u"screen:0"_s, u"Screen 1"_s, DesktopSourceKind::screen, {}}};
        // The registry belongs to the whole process, so the former plugin is kept and put back by
        // the guard below. The guard also runs when a failed check returns early from the test.
        const std::shared_ptr<PlatformPlugin> before =
            PlatformRegistry::instance().find(u"desktop_sources"_s);
        PlatformRegistry::instance().add(u"desktop_sources"_s, desktop);
        const auto restore =
            qScopeGuard([before] { PlatformRegistry::instance().add(u"desktop_sources"_s, before); });

        MediaHarness h(true);
        h.token = h.mediaToken(false);
        // Refuses with a message of its own, which must reach the user unchanged, both as a
        // message and in the dialog.
        h.member.server.route("POST", u"/api/meetings/{id}/screenshare/start"_s, [](const RecordedRequest&) {
            return TestResponse::json(QJsonObject{{u"message"_s, u"Sharing is off for this room."_s}}, 403);
        });
        h.open();
        QTRY_VERIFY(h.area().shareButton()->isVisible());
        QCOMPARE(h.area().shareButton()->toolTip(), u"Share screen"_s);
        QCOMPARE(h.c().screenCandidates().size(), 1);

        // Everyone, the first screen: the server refuses.
        const auto runFlow = [&h] {
            // The steps shared by the refused and the allowed attempt. The sheet and the picker
            // open asynchronously, one after the other, so each is awaited before it is used.
            h.area().shareButton()->click();
            QTRY_VERIFY(h.screen->window()->findChild<ScreenShareStartSheet*>());
            auto* sheet = h.screen->window()->findChild<ScreenShareStartSheet*>();
            QTRY_VERIFY(sheet->isVisible());
            sheet->shareButton()->click();
            QTRY_VERIFY(h.screen->window()->findChild<ScreenSourcePicker*>());
            auto* picker = h.screen->window()->findChild<ScreenSourcePicker*>();
            // The card exists only after the sources have been listed; the click below needs a
            // card that is there.
            QTRY_VERIFY(picker->cardFor(u"screen:0"_s));
            QTest::mouseClick(picker->cardFor(u"screen:0"_s), Qt::LeftButton);
        };
        runFlow();
        QTRY_VERIFY(h.screen->window()->findChild<ChoiceDialog*>(u"liveShareFailedDialog"_s));
        auto* failed = h.screen->window()->findChild<ChoiceDialog*>(u"liveShareFailedDialog"_s);
        QCOMPARE(failed->title(), u"Screen share failed"_s);
        QCOMPARE(failed->text(), u"Sharing is off for this room."_s);
        QCOMPARE(h.toasts, QStringList{u"Sharing is off for this room."_s});
        // A failed start must release the busy state and enable the button again, or the second
        // attempt further down could not begin.
        QVERIFY(!h.c().state().screenShareBusy);
        QVERIFY(h.area().shareButton()->isEnabled());
        h.screen->window()->findChild<QPushButton*>(u"liveShareFailedOk"_s)->click();
        QTRY_VERIFY(!h.screen->window()->findChild<ChoiceDialog*>(u"liveShareFailedDialog"_s));

        // Cancelling the audience sheet asks nothing of the server.
        const int starts =
            int(h.member.server.requests("POST", u"/api/meetings/{id}/screenshare/start"_s).size());
        // The requests were counted just before, so an equal count afterwards shows that
        // cancelling sent nothing new.
        h.area().shareButton()->click();
        QTRY_VERIFY(h.screen->window()->findChild<ScreenShareStartSheet*>());
        h.screen->window()->findChild<ScreenShareStartSheet*>()->cancelButton()->click();
        QTRY_VERIFY(!h.screen->window()->findChild<ScreenShareStartSheet*>());
        QCOMPARE(h.member.server.requests("POST", u"/api/meetings/{id}/screenshare/start"_s).size(), starts);

        // Tried again once the server allows it.
        h.member.server.removeRoute("POST", u"/api/meetings/{id}/screenshare/start"_s);
        // Takes over the start route after the refusing one has been removed. It is kept in a
        // variable because the test asks it later whether the server holds an active share.
        ScreenShareRoutes routes(h.member.server, u"wss://media.northwind.example"_s,
                                 {.apiKey = u"key"_s,
                                  .apiSecret = u"secret"_s,
                                  .identity = u"amira"_s,
                                  .name = u"Amira Haddad"_s,
                                  .room = u"board"_s});
        runFlow();
        QTRY_VERIFY(h.c().sharingScreen());
        QCOMPARE(h.area().shareOverlayKind(), LiveShareOverlay::presenter);
        // The user's own share is named "You" and not by the account's name.
        QCOMPARE(h.c().state().screenShareStatus.presenterName, u"You"_s);
        QCOMPARE(h.area().shareButton()->toolTip(), u"Stop sharing"_s);
        QVERIFY(routes.active());
        // The source id of the clicked card has to arrive unchanged in the separate screen room.
        QCOMPARE(h.screenRooms->rooms.last()->screenCalls.first(),
                 (QPair<bool, QString>{true, u"screen:0"_s}));

        // While sharing, the same button stops at once, with no sheet or picker. The server has to
        // hear of it too, hence the last check.
        h.area().shareButton()->click();
        QTRY_VERIFY(!h.c().sharingScreen());
        QTRY_COMPARE(h.area().shareOverlayKind(), LiveShareOverlay::none);
        QTRY_VERIFY(!routes.active());
    }

    // --- picture in picture -------------------------------------------------------------------------

    // The live meeting arms picture in picture while "live.pip" is on; the page then shows only the
    // video, and the cockpit comes back when the mode ends; closing disarms it.
    void pipFollowsTheLiveMeeting()
    {
        // One controller for the whole process. The first harness lives in its own block so that
        // its page is gone before the second one is opened.
        PipController& pip = PipController::instance();
        {
            MediaHarness h;
            // With the switch off, a live meeting alone must not arm the mode.
            h.member.server.routeJson(
                "GET", u"/api/general-settings"_s,
                QJsonObject{{u"mobileFeatures"_s, QJsonObject{{u"live.pip"_s, false}}}});
            h.open();
            QTRY_VERIFY(!h.member.scope->read(mobileFeatureProvider(u"live.pip"_s)));
            QVERIFY(!pip.active());
        }
        MediaHarness h;
        h.token = h.mediaToken(false);
        h.open();
        QTRY_VERIFY(pip.active());
        QVERIFY(playedPip()->calls.contains(u"setActive=true"_s));
        QVERIFY(playedPip()->handler);
        // Plays the native window entering the mode. The page reacts to this event; arming alone
        // does not change its layout.
        playedPip()->handler(u"pipModeChanged"_s, true);
        QTRY_VERIFY(h.area().pipPage()->isVisible());
        QVERIFY(h.area().pipPage()->findChild<QWidget*>(u"livePipVideo"_s));
        QVERIFY(!h.screen->findChild<QWidget*>(u"liveAppBar"_s)->isVisible());
        QVERIFY(!h.screen->findChild<QWidget*>(u"liveCockpitPage"_s)->isVisible());
        playedPip()->handler(u"pipModeChanged"_s, false);
        QTRY_VERIFY(h.screen->findChild<QWidget*>(u"liveCockpitPage"_s)->isVisible());
        QVERIFY(!h.area().pipPage()->isVisible());
        QVERIFY(h.screen->findChild<QWidget*>(u"liveAppBar"_s)->isVisible());
        // Closed here and not left to the destructor, so that disarming can be checked while the
        // test is still running.
        h.closePages();
        QTRY_VERIFY(!pip.active());
        QCOMPARE(playedPip()->calls.last(), u"setActive=false"_s);
    }

    // --- looks ---------------------------------------------------------------------------------------------

    void looks_data() { addAppearanceRows(); }

    // Runs once per combination of theme and language, checks each view for accessibility and
    // saves a picture of it. The views follow one another on the same page, so each step starts
    // from the state the step before has left.
    void looks()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        // Language and theme are set before a harness is built, so the page is created with them
        // from the beginning.
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        const QString look = appearanceName(dark, arabic);
        // Waits briefly, checks accessibility and then saves. The name "pill" gives
        // "live_media_pill_" followed by the look, so pictures of different looks do not overwrite
        // one another.
        const auto shoot = [&look](QWidget* w, const QString& name) {
            QTest::qWait(50);
            QVERIFY2(expectAccessible(w), qPrintable(name));
            QVERIFY(w->grab().save(screenshotPath(u"live_media_"_s + name + u'_' + look)));
        };
        {
            MediaHarness h;
            h.open();
            QTRY_VERIFY(h.c().state().audio && h.c().state().audio->joined());
            PageWindow::settle();
            shoot(h.screen, u"audio_bar_muted"_s);
            spawn(h.area().openAudioDevices());
            QTRY_VERIFY(h.screen->window()->findChild<QWidget*>(u"liveDeviceSheet"_s));
            // Gives the sheet time to come to rest, so that the picture does not show it half
            // open.
            QTest::qWait(300);
            shoot(h.screen->window(), u"mesh_devices"_s);
            // The sheet has to go before recording is started, or it would lie over the page in
            // the later pictures.
            KitModalSheet::of(h.screen->window()->findChild<QWidget*>(u"liveDeviceSheet"_s))->dismiss();
            spawn(h.c().toggleRecording());
            QTRY_VERIFY(h.screen->window()->findChild<ChoiceDialog*>(u"liveRecordConsent"_s));
            shoot(h.screen->window()->findChild<ChoiceDialog*>(u"liveRecordConsent"_s), u"consent"_s);
            h.screen->window()->findChild<QPushButton*>(u"liveRecordConfirm"_s)->click();
            QTRY_VERIFY(h.area().recPill()->isVisible());
            shoot(h.screen, u"pill"_s);
            // Audio is left while the recording is still running; the next picture shows the bar
            // back at Join.
            h.button(u"liveLeaveAudio"_s)->click();
            QTRY_VERIFY(!h.c().state().audio->joined());
            PageWindow::settle();
            shoot(h.screen, u"audio_bar_join"_s);
        }
        {
            MediaHarness h;
            h.token = h.mediaToken(false);
            h.open();
            QTRY_COMPARE(h.area().bottomBarKind(), LiveBottomBar::media);
            h.share(QJsonObject{
                {u"active"_s, true}, {u"presenterName"_s, u"Omar Saleh"_s}, {u"amRecipient"_s, false}});
            h.tick();
            QTRY_COMPARE(h.area().shareOverlayKind(), LiveShareOverlay::privateNotice);
            shoot(h.screen, u"private_notice"_s);
            h.share(QJsonObject{{u"active"_s, true},
                                {u"presenterIdentity"_s, u"omar"_s},
                                {u"presenterName"_s, u"Omar Saleh"_s},
                                {u"amRecipient"_s, true}});
            h.tick();
            QTRY_COMPARE(h.area().shareOverlayKind(), LiveShareOverlay::joinToView);
            shoot(h.screen, u"join_to_view"_s);
            spawn(h.area().openMediaDevices());
            QTRY_VERIFY(h.screen->window()->findChild<QWidget*>(u"liveDeviceSheet"_s));
            QTest::qWait(300);
            shoot(h.screen->window(), u"media_devices"_s);
            KitModalSheet::of(h.screen->window()->findChild<QWidget*>(u"liveDeviceSheet"_s))->dismiss();
        }
        // Language and theme hold for the whole process; without this, whatever runs next would
        // start in the look of this row.
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }
};

} // namespace quorvel

// Supplies main(), which creates the application object and runs the slots. The include below it
// is needed because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(quorvel::LiveMediaTest)
#include "tst_live_media.moc"
