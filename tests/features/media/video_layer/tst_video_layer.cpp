/*
 * Tests the video widgets on top of a real LiveMediaController whose rooms, engine, permissions
 * and clock are fakes. init() describes the people in the room, _make() builds a controller from
 * the fakes, and _join() connects it. HandFedVideoTrack then supplies frames of four known
 * colours, so single pixels of a grabbed widget show how a frame was scaled, cropped or mirrored.
 * Frames and state changes may arrive later through the event loop, hence the many QTRY checks.
 * The last test saves pictures in each appearance and runs the accessibility check.
 */
#include "core/diag/diag_log.h"
#include "core/l10n/l10n.h"
#include "core/platform/preference_store.h"
#include "core/theme/app_theme.h"
#include "core/util/clock.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "fake_media_rooms.h"
#include "fake_web_rtc.h"
#include "features/media/live_media_controller.h"
#include "features/media/ui/focused_video_view.h"
#include "features/media/ui/live_media_bar.h"
#include "features/media/ui/participant_tile.h"
#include "features/media/ui/pip_video_view.h"
#include "features/media/ui/screen_presenting_surface.h"
#include "features/media/ui/video_filmstrip.h"
#include "features/media/ui/video_track_view.h"
#include "support/accessibility_check.h"
#include "support/screenshots.h"
#include "task_wait.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;

namespace {

// A video track whose frames the test hands over.
class HandFedVideoTrack : public VideoStreamTrack {
public:
    QString id() const override { return u"hand-fed"_s; }
    // Stays true whatever setEnabled() or stop() is told, so a widget or controller can't switch
    // this track off in the middle of a test.
    bool enabled() const override { return true; }
    void setEnabled(bool) override {}
    void stop() override {}
    QString deviceId() const override { return {}; }

    // Tells whether a view is attached to receive frames; the tests use it to see a view take hold
    // and let go.
    bool hasSink() const { return videoSink() != nullptr; }
    // A frame of four coloured quarters: red, green / blue, white.
    void pushQuadrants(QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        // Halves are rounded down and the right and bottom quarters take the rest, so a width of 5
        // splits into 2 and 3. A new QImage holds undefined pixels, so each one has to be painted.
        const int w = size.width() / 2;
        const int h = size.height() / 2;
        QPainter p(&image);
        p.fillRect(0, 0, w, h, Qt::red);
        p.fillRect(w, 0, size.width() - w, h, Qt::green);
        p.fillRect(0, h, w, size.height() - h, Qt::blue);
        p.fillRect(w, h, size.width() - w, size.height() - h, Qt::white);
        // Painting must be finished before the image is handed on.
        p.end();
        _present(image);
    }
};

// The sid comes from the source, so two publications of one person differ as long as their sources
// do. Everything but the microphone counts as video, the shared screen included. Without a given
// track a FakeTrack is put in, so the track is never null.
std::shared_ptr<TrackPublication> publication(TrackSource source, bool muted,
                                              std::shared_ptr<MediaStreamTrack> track = nullptr)
{
    auto p = std::make_shared<TrackPublication>();
    p->sid = u"TR_%1"_s.arg(int(source));
    p->kind = source == TrackSource::Microphone ? u"audio"_s : u"video"_s;
    p->source = source;
    p->muted = muted;
    p->track = track ? track : std::make_shared<testing::FakeTrack>();
    return p;
}

// Allows a difference of 24 per colour channel for smoothing at scaled edges: a red of 231 passes
// for 255 and 230 does not. Alpha is not compared.
bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) <= 24 && qAbs(a.green() - b.green()) <= 24 &&
           qAbs(a.blue() - b.blue()) <= 24;
}

} // namespace

class VideoLayerTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void initialsAndNames_data();
    void initialsAndNames();
    void barFollowsTheController();
    void stripShowsPeopleAndFocus();
    void tileMarksSpeakingAndMuted();
    void focusedViewGoesBackWhenThePersonLeaves();
    void pipShowsTheFirstVideo();
    void videoViewCoversOrLetterboxes();
    void aViewLeavesATrackThatANewerViewTook();
    void surfaceTexts_data();
    void surfaceTexts();
    void stopButtonIgnoresTapsWhileStopping();
    void looks_data();
    void looks();

private:
    std::unique_ptr<LiveMediaController> _make();
    void _join(LiveMediaController& controller);

    // Lives as long as the test object, so it is shared by all tests in this class.
    QTemporaryDir _dir;
    std::shared_ptr<FakeWebRtc> _engine;
    std::shared_ptr<FakeMediaRooms> _rooms;
    std::shared_ptr<PreferenceStore> _preferences;
    // Owned here and handed to the controller as a plain pointer. The controllers are locals of
    // the tests, so they are gone before cleanup() drops the clock.
    std::unique_ptr<ManualClock> _clock;
    std::shared_ptr<HandFedVideoTrack> _camera;
};

void VideoLayerTest::init()
{
    L10n::setLanguage(AppLanguage::english);
    _engine = std::make_shared<FakeWebRtc>();
    _rooms = std::make_shared<FakeMediaRooms>();
    // One file per test function keeps stored settings from reaching the next test. The rows of
    // one test share a file.
    _preferences =
        std::make_shared<PreferenceStore>(_dir.filePath(u"prefs-%1.ini"_s.arg(QTest::currentTestFunction())));
    _clock = std::make_unique<ManualClock>();
    _camera = std::make_shared<HandFedVideoTrack>();
    // Three people besides the user: one on camera and speaking, one muted, one presenting a screen only,
    // and the screen participant itself, which no tile shows.
    _rooms->prepare = [camera = _camera](FakeMediaRoom& room) {
        // The lambda holds its own pointer to the camera, so frames pushed through _camera reach
        // the track that this person publishes.
        auto omar = FakeMediaRoom::participant(u"PA_2"_s, u"omar"_s, u"Omar Faruk Said"_s);
        omar->publications = {publication(TrackSource::Microphone, false),
                              publication(TrackSource::Camera, false, camera)};
        omar->isSpeaking = true;
        // The empty name makes the tile fall back to the identity "lena". She is speaking and
        // muted at once, which tests that a muted person gets no speaking outline.
        auto lena = FakeMediaRoom::participant(u"PA_3"_s, u"lena"_s, u""_s);
        lena->publications = {publication(TrackSource::Microphone, true)};
        lena->isSpeaking = true;
        auto sam = FakeMediaRoom::participant(u"PA_4"_s, u"sam"_s, u"Sam Idowu"_s);
        sam->publications = {publication(TrackSource::ScreenShare, false)};
        auto screen = FakeMediaRoom::participant(u"PA_5"_s, u"sam#screen"_s, u"Sam Idowu"_s);
        screen->publications = {publication(TrackSource::ScreenShare, false)};
        // The order matters. The tests reach people by index, with the user at 0, then omar at 1,
        // lena at 2 and sam at 3.
        room.remotes = {omar, lena, sam, screen};
    };
}

void VideoLayerTest::cleanup()
{
    _rooms.reset();
    _clock.reset();
}

// Builds a controller that needs no server: the token fetcher answers straight away with fixed
// values. Rooms, engine and preferences are shared with the test, which can therefore change the
// room behind the controller's back.
std::unique_ptr<LiveMediaController> VideoLayerTest::_make()
{
    LiveMediaController::Options options;
    options.tokenFetcher = []() -> QCoro::Task<std::optional<VideoTokenInfo>> {
        co_return VideoTokenInfo{.url = u"wss://media.test"_s, .token = u"t"_s, .roomName = u"board"_s};
    };
    LiveMediaController::Platform platform;
    platform.rooms = _rooms;
    platform.engine = _engine;
    platform.permissions = std::make_shared<FakePermissions>();
    platform.preferences = _preferences;
    platform.clock = _clock.get();
    return std::make_unique<LiveMediaController>(u"m-1"_s, nullptr, std::move(options), platform);
}

// Waits until connect() has ended, so callers can read participants and tiles afterwards.
void VideoLayerTest::_join(LiveMediaController& controller)
{
    testing::waitTask(controller.connect());
    QCOMPARE(controller.state(), LiveMediaState::connected);
}

void VideoLayerTest::initialsAndNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    // The first letters of the first two words count, in upper case; the third word is ignored. A
    // name of nothing but white space gives "?".
    QTest::newRow("three words") << u"omar faruk said"_s << u"OF"_s;
    QTest::newRow("one word") << u"lena"_s << u"L"_s;
    QTest::newRow("runs of white space") << u"  Amira \t\n  Haddad "_s << u"AH"_s;
    QTest::newRow("empty") << u"   "_s << u"?"_s;
    QTest::newRow("arabic") << u"أمل حداد"_s << u"أح"_s;
}

void VideoLayerTest::initialsAndNames()
{
    QFETCH(QString, name);
    QFETCH(QString, initials);
    QCOMPARE(ParticipantTile::initialsOf(name), initials);
}

void VideoLayerTest::barFollowsTheController()
{
    const auto controller = _make();
    int devices = 0;
    int leaves = 0;
    LiveMediaBar bar(
        controller.get(), [&] { ++devices; }, [&] { ++leaves; });
    bar.resize(480, 100);
    bar.show();
    // Before joining, the join button stands in for the controls.
    QVERIFY(bar.joinButton()->isVisible());
    QVERIFY(!bar.microphone()->isVisible());

    // Wraps the people set up in init(). The capture copies the old function before the assignment
    // replaces it, so the call inside doesn't call itself. holdJoin keeps the join from finishing,
    // which leaves time to look at the connecting state.
    _rooms->prepare = [prepare = _rooms->prepare](FakeMediaRoom& room) {
        prepare(room);
        room.holdJoin = true;
    };
    QTest::mouseClick(bar.joinButton(), Qt::LeftButton);
    QTRY_COMPARE(controller->state(), LiveMediaState::connecting);
    // Joining: the four controls, the microphone spinning and deaf.
    QTRY_VERIFY(bar.microphone()->isVisible());
    QVERIFY(bar.microphone()->isBusy());
    // This click must do nothing while the button is busy; the microphoneCalls check after joining
    // would show a second call. The devices button works during the same phase.
    QTest::mouseClick(bar.microphone(), Qt::LeftButton);
    QTest::mouseClick(bar.devices(), Qt::LeftButton);
    QCOMPARE(devices, 1);

    _rooms->rooms.first()->holdJoin = false;
    QTRY_COMPARE(controller->state(), LiveMediaState::connected);
    QTRY_VERIFY(!bar.microphone()->isBusy());
    const FakeMediaRoom& room = *_rooms->rooms.first();
    // Joining switches the microphone on exactly once.
    QCOMPARE(room.microphoneCalls, QList<bool>{true});
    // The labels name what a tap will do, not the present state: "Mute" while the microphone is on
    // and "Unmute" once it is off.
    QCOMPARE(bar.microphone()->text(), u"Mute"_s);
    QCOMPARE(bar.camera()->text(), u"Start video"_s);
    QCOMPARE(bar.devices()->text(), u"Devices"_s);
    QCOMPARE(bar.leave()->text(), u"Leave"_s);

    QTest::mouseClick(bar.microphone(), Qt::LeftButton);
    QTRY_COMPARE(bar.microphone()->text(), u"Unmute"_s);
    QCOMPARE(bar.microphone()->fill(), QColor(0xD9, 0x30, 0x25));
    QTest::mouseClick(bar.camera(), Qt::LeftButton);
    QTRY_COMPARE(bar.camera()->text(), u"Stop video"_s);
    QTest::mouseClick(bar.leave(), Qt::LeftButton);
    QCOMPARE(leaves, 1);

    // The bar's leave callback above just counts, so the test ends the call itself to bring the
    // join button back.
    testing::waitTask(controller->leave());
    QTRY_VERIFY(bar.joinButton()->isVisible());
    // Qt buttons write a literal ampersand as "&&", because a single one marks a shortcut key. The
    // doubling is undone before comparing.
    QCOMPARE(bar.joinButton()->text().replace(u"&&"_s, u"&"_s), u"Join audio & video"_s);
}

void VideoLayerTest::stripShowsPeopleAndFocus()
{
    const auto controller = _make();
    QStringList focused;
    VideoFilmstrip strip(
        controller.get(), [&](const QString& id) { focused << id; }, u"lena"_s);
    strip.resize(600, VideoFilmstrip::kWorkspaceHeight);
    strip.show();
    // Before the room is joined there are no tiles, and a text takes their place.
    QVERIFY(strip.tiles().isEmpty());
    QVERIFY(strip.findChild<KitText*>() && strip.findChild<KitText*>()->isVisible());
    QCOMPARE(strip.findChild<KitText*>()->text(), u"Connecting…"_s);

    _join(*controller);
    // Five people are in the room counting the user, but "sam#screen" gets no tile, which leaves
    // four.
    QTRY_COMPARE(strip.tiles().size(), 4);
    QStringList names;
    for (ParticipantTile* tile : strip.tiles())
        names << tile->nameText();
    QCOMPARE(names, (QStringList{u"Amira Haddad (You)"_s, u"Omar Faruk Said"_s, u"lena"_s, u"Sam Idowu"_s}));
    QCOMPARE(VideoFilmstrip::tileSize(96).height(), 80.0);
    // A strip height of 96 gives tiles 80 high, and 80 × 4 / 3 is 106.67 wide. The widget itself
    // has whole pixels, hence 107 below.
    QVERIFY(qAbs(VideoFilmstrip::tileSize(96).width() - 106.67) < 0.01);
    QCOMPARE(strip.tiles().first()->size(), QSize(107, 80));
    // The one who presents only a screen shows an avatar; the screen itself has no tile.
    QVERIFY(!strip.tiles()[3]->showsVideo());
    QVERIFY(strip.tiles()[1]->showsVideo());

    // Tapping reports the identity, not the shown name. The user's own identity is "me".
    QTest::mouseClick(strip.tiles()[2], Qt::LeftButton);
    QTest::mouseClick(strip.tiles()[0], Qt::LeftButton);
    QCOMPARE(focused, (QStringList{u"lena"_s, u"me"_s}));

    // The outline moves with the focus, and tiles keep their place as the room changes.
    ParticipantTile* omarTile = strip.tiles()[1];
    strip.setFocusedIdentity(u"omar"_s);
    // The same pointer means that the tile was kept and updated, not built anew.
    QCOMPARE(strip.tiles()[1], omarTile);
    QImage grab = strip.grab().toImage();
    // Takes the middle of the tile's top edge, one pixel down, where the outline runs. The point
    // is mapped because the picture is of the whole strip.
    const QPoint omarEdge = omarTile->mapTo(&strip, QPoint(omarTile->width() / 2, 1));
    QVERIFY2(near(grab.pixelColor(omarEdge), KitPalette::current().primary),
             qPrintable(grab.pixelColor(omarEdge).name()));
}

void VideoLayerTest::tileMarksSpeakingAndMuted()
{
    const auto controller = _make();
    _join(*controller);
    const QList<std::shared_ptr<RoomParticipant>> people = controller->participants();
    // Me: no microphone publication at all.
    ParticipantTile me(people[0], true);
    ParticipantTile omar(people[1], true);
    ParticipantTile lena(people[2], false);
    QVERIFY(me.showsMicOff());
    QVERIFY(!omar.showsMicOff());
    QVERIFY(lena.showsMicOff());
    QVERIFY(omar.showsSpeaking());
    // Speaking with the microphone off: no outline.
    QVERIFY(!lena.showsSpeaking());

    omar.resize(160, 120);
    omar.show();
    QImage grab = omar.grab().toImage();
    // Pixel (80, 0) is the middle of the top edge of a 160 wide tile, where the speaking outline
    // is drawn.
    QVERIFY(near(grab.pixelColor(80, 0), QColor(0x34, 0xC7, 0x59)));
    // Changing the person's data tells nobody, so the tile keeps its old look until refresh()
    // reads it again.
    people[1]->isSpeaking = false;
    omar.refresh();
    grab = omar.grab().toImage();
    QVERIFY(!near(grab.pixelColor(80, 0), QColor(0x34, 0xC7, 0x59)));
}

void VideoLayerTest::focusedViewGoesBackWhenThePersonLeaves()
{
    const auto controller = _make();
    _join(*controller);
    int backs = 0;
    FocusedVideoView view(controller.get(), u"omar"_s, [&] { ++backs; });
    view.resize(640, 400);
    view.show();
    QVERIFY(view.tile());
    QCOMPARE(view.tile()->nameText(), u"Omar Faruk Said"_s);
    QCOMPARE(view.backButton()->text(), u"Back to agenda"_s);
    QTest::mouseClick(view.backButton(), Qt::LeftButton);
    QCOMPARE(backs, 1);

    FakeMediaRoom& room = *_rooms->rooms.first();
    // Index 0 among the remotes is omar, since the user isn't in this list. The list is plain
    // data, so changed() has to be sent by hand to let the controller know.
    room.remotes.removeAt(0);
    Q_EMIT room.changed();
    // The tile goes at once, while the callback follows later from the event loop.
    QVERIFY(!view.tile());
    // Not while building: after the frame.
    QCOMPARE(backs, 1);
    QTRY_COMPARE(backs, 2);
    // A further change with the person still gone must not call back again. The short wait gives a
    // wrongly queued call time to arrive.
    Q_EMIT room.changed();
    QTest::qWait(20);
    QCOMPARE(backs, 2);
}

void VideoLayerTest::pipShowsTheFirstVideo()
{
    const auto controller = _make();
    PipVideoView pip(controller.get());
    pip.resize(240, 135);
    pip.show();
    QCOMPARE(pip.accessibleName(), u"In meeting"_s);
    QVERIFY(!pip.video()->isVisible());

    _join(*controller);
    // Updates the view directly, so the next checks don't depend on when the controller's change
    // arrives.
    pip.rebuild();
    QVERIFY(pip.video()->isVisible());
    // The user has no camera on, so the first video found is omar's.
    QCOMPARE(pip.video()->track(), _camera);
    QVERIFY(_camera->hasSink());
    _camera->pushQuadrants(QSize(320, 180));
    QTRY_COMPARE(pip.video()->framesShown(), 1);
    const QImage grab = pip.grab().toImage();
    // Frame and widget are both 16:9 (320x180 and 240x135), so nothing is cropped and the points
    // near the corners fall in the red and white quarters.
    QVERIFY(near(grab.pixelColor(10, 10), Qt::red));
    QVERIFY(near(grab.pixelColor(230, 125), Qt::white));
}

void VideoLayerTest::videoViewCoversOrLetterboxes()
{
    auto track = std::make_shared<HandFedVideoTrack>();
    VideoTrackView cover(VideoTrackView::Fit::cover);
    VideoTrackView contain(VideoTrackView::Fit::contain);
    cover.resize(200, 200);
    contain.resize(200, 200);
    contain.setTrack(track);
    QVERIFY(track->hasSink());
    track->pushQuadrants(QSize(400, 200));
    QTRY_COMPARE(contain.framesShown(), 1);
    // Contain shows the whole frame: 400x200 is halved to 200x100, which leaves 50 of the 200
    // pixels above it and 50 below. The points at y 20 and y 180 therefore lie in the black bands.
    QCOMPARE(contain.frameRect(), QRectF(0, 50, 200, 100));
    QImage grab = contain.grab().toImage();
    QVERIFY(near(grab.pixelColor(100, 20), Qt::black));
    QVERIFY(near(grab.pixelColor(20, 70), Qt::red));
    QVERIFY(near(grab.pixelColor(180, 130), Qt::white));
    QVERIFY(near(grab.pixelColor(100, 180), Qt::black));

    // A track shows in one view at a time.
    contain.setTrack(nullptr);
    // Letting go must detach the view from the track, or it would keep receiving frames meant for
    // the next one.
    QVERIFY(!track->hasSink());
    cover.setTrack(track);
    track->pushQuadrants(QSize(400, 200));
    QTRY_COMPARE(cover.framesShown(), 1);
    // Cover fills the widget: the frame is already 200 high and keeps its size, so 100 pixels are
    // cut off on each side and the left edge lies at -100.
    QCOMPARE(cover.frameRect(), QRectF(-100, 0, 400, 200));
    // Mirroring repaints the last frame, with no new one needed. Point (20, 20) shows x 120 of the
    // frame, which is red; mirrored it shows about x 280, which is green.
    cover.setMirrored(true);
    grab = cover.grab().toImage();
    // Mirrored: green on the left at the top.
    QVERIFY(near(grab.pixelColor(20, 20), Qt::green));
    QVERIFY(near(grab.pixelColor(180, 180), Qt::blue));
    // Nothing new, nothing repainted for a frame.
    QCOMPARE(cover.framesShown(), 1);
    cover.setTrack(nullptr);
    QVERIFY(!track->hasSink());
}

// A page that rebuilds shows a track in its new view before the old view goes: the old one leaves the
// track feeding the new one (a camera moved from the grid to the strip stayed blank otherwise).
void VideoLayerTest::aViewLeavesATrackThatANewerViewTook()
{
    auto track = std::make_shared<HandFedVideoTrack>();
    auto older = std::make_unique<VideoTrackView>(VideoTrackView::Fit::cover);
    VideoTrackView newer(VideoTrackView::Fit::cover);
    older->setTrack(track);
    // The track now feeds the newer view, although the older one still holds it.
    newer.setTrack(track);
    // The older view's destructor has to notice that it no longer receives the frames and leave
    // the sink alone.
    older.reset();
    QVERIFY(track->hasSink());
    track->pushQuadrants(QSize(64, 36));
    QTRY_COMPARE(newer.framesShown(), 1);
    QCOMPARE(newer.frameSize(), QSize(64, 36));
    // The view the track feeds ends the delivery when it lets go.
    newer.setTrack(nullptr);
    QVERIFY(!track->hasSink());
}

void VideoLayerTest::surfaceTexts_data()
{
    // The "track" column says whether the presenter's video has arrived; "bar" and "main" are the
    // two expected texts.
    QTest::addColumn<bool>("presenter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("track");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("main");
    QTest::newRow("presenter") << true << u"Amira"_s << false << u"You are sharing your screen"_s
                               << u"You are sharing your screen"_s;
    QTest::newRow("viewer waiting") << false << u"Omar"_s << false << u"Omar is presenting"_s
                                    << u"Connecting to Omar's screen…"_s;
    // Without a name both texts change to wordings that need none, so no gap is left in the
    // sentence.
    QTest::newRow("viewer waiting, no name")
        << false << u""_s << false << u"Screen is being shared"_s << u"Connecting to the presentation…"_s;
    // The main text is empty once the video is there, since the picture takes its place.
    QTest::newRow("viewer watching") << false << u"Omar"_s << true << u"Omar is presenting"_s << u""_s;
}

void VideoLayerTest::surfaceTexts()
{
    QFETCH(bool, presenter);
    QFETCH(QString, name);
    QFETCH(bool, track);
    QFETCH(QString, bar);
    QFETCH(QString, main);
    auto screen = std::make_shared<HandFedVideoTrack>();
    ScreenPresentingSurface surface(track ? screen : nullptr, name, presenter, {}, false);
    surface.resize(640, 400);
    surface.show();
    QCOMPARE(surface.barText(), bar);
    QCOMPARE(surface.mainText(), main);
    QCOMPARE(surface.stopButton()->isVisible(), presenter);
    // A presenter doesn't see their own screen here, and a viewer sees the video area once there
    // is a track.
    QCOMPARE(surface.video()->isVisible(), track && !presenter);
    if (track) {
        screen->pushQuadrants(QSize(1280, 800));
        QTRY_COMPARE(surface.video()->framesShown(), 1);
        // Letterboxed: 640 wide, 400 high exactly fits 1280x800; a taller area leaves bands.
        surface.resize(640, 480);
        // 1280x800 scaled to 640 wide is 400 high. Of the 480 available, 80 are left over, 40
        // above and 40 below. The four colour points lie between y 40 and y 440, on either side of
        // the middle at 240.
        QTRY_COMPARE(surface.video()->frameRect(), QRectF(0, 40, 640, 400));
        const QImage grab = surface.grab().toImage();
        QVERIFY(near(grab.pixelColor(320, 20), Qt::black));
        QVERIFY(near(grab.pixelColor(100, 150), Qt::red));
        QVERIFY(near(grab.pixelColor(540, 150), Qt::green));
        QVERIFY(near(grab.pixelColor(100, 400), Qt::blue));
        QVERIFY(near(grab.pixelColor(540, 400), Qt::white));
    }
}

void VideoLayerTest::stopButtonIgnoresTapsWhileStopping()
{
    int stops = 0;
    // The last argument starts the surface in its stopping state, as if a stop were already under
    // way.
    ScreenPresentingSurface surface(
        nullptr, u"Amira"_s, true, [&] { ++stops; }, true);
    surface.resize(640, 400);
    surface.show();
    QTest::mouseClick(surface.stopButton(), Qt::LeftButton);
    QCOMPARE(stops, 0);
    // Taps count again once stopping is over. The first tap was dropped, not saved up, so the
    // count is 1 and not 2.
    surface.setStopping(false);
    QTest::mouseClick(surface.stopButton(), Qt::LeftButton);
    QCOMPARE(stops, 1);
    QCOMPARE(surface.stopButton()->text(), u"Stop sharing"_s);
}

void VideoLayerTest::looks_data()
{
    // Supplies the rows and the "dark" and "arabic" columns that looks() fetches.
    addAppearanceRows();
}

void VideoLayerTest::looks()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    // Theme and language are set before the widgets are built, so texts and colours come out right
    // from the start.
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    const auto controller = _make();
    _join(*controller);
    testing::waitTask(controller->toggleMic());

    // Declared after the controller, so the window and the widgets it owns are destroyed first,
    // while the controller they point to still exists.
    QWidget window;
    window.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    window.resize(720, 640);
    auto* column = new QVBoxLayout(&window);
    // Focuses lena, who has no camera, so omar's track is free to show in the strip.
    auto* focused = new FocusedVideoView(
        controller.get(), u"lena"_s, [] {}, &window);
    auto* strip = new VideoFilmstrip(
        controller.get(), [](const QString&) {}, u"omar"_s, VideoFilmstrip::kWorkspaceHeight, &window);
    auto* bar = new LiveMediaBar(
        controller.get(), [] {}, [] {}, &window);
    column->addWidget(focused, 1);
    column->addWidget(strip);
    column->addWidget(bar);
    window.show();
    _camera->pushQuadrants(QSize(320, 240));
    // Waits until omar's tile has shown the frame; a picture grabbed earlier could lack it.
    QTRY_VERIFY(strip->tiles()[1]->findChild<VideoTrackView*>()->framesShown() > 0);
    const QString look = appearanceName(dark, arabic);
    QVERIFY(window.grab().save(screenshotPath(u"video_layer_"_s + look)));
    QVERIFY(expectAccessible(&window));

    QWidget surfaces;
    surfaces.setLayoutDirection(window.layoutDirection());
    surfaces.resize(960, 300);
    auto* row = new QHBoxLayout(&surfaces);
    auto screen = std::make_shared<HandFedVideoTrack>();
    // The row shows a presenter, a viewer with video and a viewer still waiting, followed by a
    // ScreenSmartScreen.
    row->addWidget(new ScreenPresentingSurface(
        nullptr, u"Amira"_s, true, [] {}, false, &surfaces));
    row->addWidget(new ScreenPresentingSurface(screen, u"Omar"_s, false, {}, false, &surfaces));
    row->addWidget(new ScreenPresentingSurface(nullptr, u"Omar"_s, false, {}, false, &surfaces));
    row->addWidget(new ScreenSmartScreen(u"Omar"_s, &surfaces));
    surfaces.show();
    screen->pushQuadrants(QSize(1280, 800));
    // Index 1 is meant to be the viewer with the track. This relies on the first surface holding
    // exactly one VideoTrackView, so adding another there would shift the index.
    QTRY_VERIFY(surfaces.findChildren<VideoTrackView*>()[1]->framesShown() > 0);
    QVERIFY(surfaces.grab().save(screenshotPath(u"screen_surfaces_"_s + look)));
    QVERIFY(expectAccessible(&surfaces));

    PipVideoView pip(controller.get());
    pip.setLayoutDirection(window.layoutDirection());
    pip.resize(240, 135);
    // grab() renders a widget that was never shown, so no show() is needed for this picture.
    QVERIFY(pip.grab().save(screenshotPath(u"pip_video_"_s + look)));
    // Theme and language are global, so they are put back for the tests that follow.
    AppTheme::apply(AppTheme::light());
    L10n::setLanguage(AppLanguage::english);
}

QTEST_MAIN(VideoLayerTest)
#include "tst_video_layer.moc"
