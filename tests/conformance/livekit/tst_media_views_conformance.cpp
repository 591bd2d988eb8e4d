// The meeting's video views on a controller in a room of the scripted media server, whose colleagues show
// test-pattern cameras and one of them a screen of four coloured quarters.
#include "core/platform/preference_store.h"
#include "features/media/live_media_controller.h"
#include "features/media/ui/participant_tile.h"
#include "features/media/ui/screen_presenting_surface.h"
#include "features/media/ui/video_filmstrip.h"
#include "features/media/ui/video_track_view.h"
#include "livekit_room.h"
#include "scripted_livekit_server.h"
#include "task_wait.h"
#include "tone_engine.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {

// Compares each channel with a slack of up to 24, since colours that went through video coding and
// scaling don't come back exact. Against pure red, (235, 20, 10) passes and (230, 0, 0) fails, its
// red channel being 25 off. Alpha isn't compared.
bool nearColour(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) <= 24 && qAbs(a.green() - b.green()) <= 24 &&
           qAbs(a.blue() - b.blue()) <= 24;
}

QJsonObject colleague(const QString& identity, const QString& name)
{
    return {{u"identity"_s, identity}, {u"name"_s, name}};
}

} // namespace

class MediaViewsConformanceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void theServersCamerasAndScreenAreShown();

private:
    // Keeps the preferences file out of the user's own settings; QTemporaryDir deletes the folder
    // when the test object is destroyed.
    QTemporaryDir _dir;
};

// Qt Test calls this before the test functions and skips them if it fails. An empty path means the
// Node module wasn't found, and the reason is then in problem.
void MediaViewsConformanceTest::initTestCase()
{
    QString problem;
    if (NodePeer::modulesDir(testing::kPeers, u"@livekit/protocol"_s, &problem).isEmpty())
        QFAIL(qPrintable(problem));
}

void MediaViewsConformanceTest::theServersCamerasAndScreenAreShown()
{
    // Omar has the same identity as camera owner and as presenter, so he is one participant with
    // two videos. That is why three tiles are expected below, not four.
    testing::ScriptedServer server({{u"toneHz"_s, 0},
                                    {u"cameras"_s, QJsonArray{colleague(u"omar"_s, u"Omar Said"_s),
                                                              colleague(u"lena"_s, u"Lena Park"_s)}},
                                    {u"presenter"_s, colleague(u"omar"_s, u"Omar Said"_s)}});
    QVERIFY2(server.start(), server.transcript());

    const auto engine = std::make_shared<testing::ToneEngine>();
    LiveMediaController::Options options;
    const VideoTokenInfo token{server.url(), testing::token(u"amira"_s), u"board"_s, false};
    // Answers each request with the same prepared token. The capture is a copy, so the fetcher
    // doesn't depend on the local variable.
    options.tokenFetcher = [token]() -> QCoro::Task<std::optional<VideoTokenInfo>> {
        const std::optional<VideoTokenInfo> answer = token;
        co_return answer;
    };
    LiveMediaController::Platform platform;
    platform.rooms = std::make_shared<LiveKitRooms>(engine, ReconnectPolicy{});
    platform.engine = engine;
    platform.preferences = std::make_shared<PreferenceStore>(_dir.filePath(u"amira.ini"_s));
    platform.syntheticMicrophone = SyntheticAudio{SyntheticAudio::Kind::Tone, 440.0, 0.5};
    platform.localAddresses = {u"127.0.0.1"_s};
    // Declared before the strip and the surface, so it is destroyed after these widgets, which
    // work from it or its track.
    LiveMediaController controller(u"m-1"_s, nullptr, std::move(options), platform);

    // Created and shown before connecting, so the tiles for the colleagues have to come from
    // updates during the call.
    VideoFilmstrip strip(&controller, {}, u"lena"_s);
    strip.resize(640, VideoFilmstrip::kWorkspaceHeight);
    strip.show();
    testing::waitTask(controller.connect(), 60s);
    QCOMPARE(controller.state(), LiveMediaState::connected);

    // The strip shows the user and both colleagues on their cameras; the screen has no tile.
    QTRY_COMPARE_WITH_TIMEOUT(strip.tiles().size(), 3, 20000);
    QStringList names;
    for (ParticipantTile* tile : strip.tiles())
        names << tile->nameText();
    // The first tile is the user's own and is left out of the comparison. The order checked here
    // is what lets the steps below use index 1 for Omar and 2 for Lena.
    QCOMPARE(names.mid(1), (QStringList{u"Omar Said"_s, u"Lena Park"_s}));
    QTRY_VERIFY_WITH_TIMEOUT(strip.tiles()[1]->showsVideo() && strip.tiles()[2]->showsVideo(), 20000);

    // The speaking outline follows the server's word on who speaks.
    QVERIFY(!strip.tiles()[1]->showsSpeaking() && !strip.tiles()[2]->showsSpeaking());
    server.command(u"speakers"_s, {{u"identities"_s, QJsonArray{u"lena"_s}}});
    QTRY_VERIFY_WITH_TIMEOUT(strip.tiles()[2]->showsSpeaking(), 10000);
    QVERIFY(!strip.tiles()[1]->showsSpeaking());
    server.command(u"speakers"_s, {{u"identities"_s, QJsonArray{u"omar"_s}}});
    QTRY_VERIFY_WITH_TIMEOUT(strip.tiles()[1]->showsSpeaking(), 10000);
    // Not polled: the command named Omar alone, so once his outline is seen, Lena's must already
    // be gone.
    QVERIFY(!strip.tiles()[2]->showsSpeaking());

    // The presenter's screen reaches the controller as the screen share, and the surface letterboxes it.
    QTRY_VERIFY_WITH_TIMEOUT(controller.screenShareTrack(), 20000);
    ScreenPresentingSurface surface(controller.screenShareTrack(), u"Omar Said"_s, false, {}, false);
    surface.resize(640, 480);
    surface.show();
    // Waits for frames first, because the rectangle and the pixels read next describe a picture
    // already on screen.
    QTRY_VERIFY_WITH_TIMEOUT(surface.video()->framesShown() >= 3, 20000);
    const QRectF shown = surface.video()->frameRect();
    // The ratio must be within 0.02 of 16:9, about 1.778: 640x360 passes, 640x370 (about 1.73)
    // doesn't.
    QVERIFY2(qAbs(shown.width() / shown.height() - 16.0 / 9.0) < 0.02,
             qPrintable(u"%1x%2"_s.arg(shown.width()).arg(shown.height())));
    const QImage grab = surface.video()->grab().toImage();
    const QPoint origin = shown.topLeft().toPoint();
    const int w = int(shown.width());
    const int h = int(shown.height());
    // Samples the centre of each quarter, away from the borders where scaling and coding blend
    // colours. For a 640x360 picture these are (160, 90), (480, 90), (160, 270) and (480, 270),
    // counted from the picture's corner.
    const QList<std::pair<QPoint, QColor>> quarters{{{w / 4, h / 4}, Qt::red},
                                                    {{3 * w / 4, h / 4}, Qt::green},
                                                    {{w / 4, 3 * h / 4}, Qt::blue},
                                                    {{3 * w / 4, 3 * h / 4}, Qt::white}};
    for (const auto& [at, colour] : quarters) {
        const QColor seen = grab.pixelColor(origin + at);
        QVERIFY2(nearColour(seen, colour), qPrintable(seen.name() + u" for "_s + QColor(colour).name()));
    }
    // Above the picture: the bars of the letterbox, not the picture.
    if (origin.y() > 4)
        QVERIFY(!nearColour(grab.pixelColor(w / 4, origin.y() / 2), Qt::red));

    // The surface lives until the end of the function, so it gives up its track before the
    // controller leaves the room and is disposed.
    surface.setTrack(nullptr);
    testing::waitTask(controller.leave());
    controller.dispose();
}

} // namespace quorvel

QTEST_MAIN(quorvel::MediaViewsConformanceTest)
#include "tst_media_views_conformance.moc"
