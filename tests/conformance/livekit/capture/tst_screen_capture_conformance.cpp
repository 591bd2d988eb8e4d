// The presenter's whole path on the test X server (1280 by 800): a window of four coloured quarters is
// listed by the source picker with its picture; the whole screen and then that window are captured and
// published by the screen-share controller as "<identity>#screen" on the scripted media server, which
// measures what it receives before passing it on to those allowed to watch.
#include "core/platform/video_frame_sink.h"
#include "features/media/screen_share_controller.h"
#include "features/media/screen_share_repository.h"
#include "features/media/ui/screen_share_sheets.h"
#include "gst_web_rtc.h"
#include "livekit_room.h"
#include "org_server/screen_share_routes.h"
#include "org_server/test_org_server.h"
#include "quadrant_window.h"
#include "scripted_livekit_server.h"
#include "support/org_client.h"
#include "task_wait.h"
#include "x11_desktop_sources.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QJsonArray>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {

const QString kPresenter = u"amira#screen"_s;

// Whether the server's colours at the centres of a received frame's quarters are the four of the pattern.
bool showsQuarters(const QJsonObject& video)
{
    const QJsonArray quarters = video.value(u"quarters"_s).toArray();
    if (quarters.size() != 4)
        return false;
    for (qsizetype i = 0; i < 4; ++i) {
        const QJsonArray rgb = quarters[i].toArray();
        if (!testing::nearColour(QColor(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt()),
                                 testing::kQuadrantColours[i]))
            return false;
    }
    return true;
}

// The server's report (from event `from` on) of the presenter's picture at `size` showing the pattern.
bool receivedPattern(const testing::ScriptedServer& server, qsizetype from, QSize size)
{
    const QList<QJsonObject> videos = server.events(u"video"_s);
    for (qsizetype i = from; i < videos.size(); ++i) {
        const QJsonObject& v = videos[i];
        if (v.value(u"identity"_s).toString() == kPresenter && v.value(u"width"_s).toInt() == size.width() &&
            v.value(u"height"_s).toInt() == size.height() && showsQuarters(v))
            return true;
    }
    return false;
}

// The sizes of the last report of the presenter's picture, for failure messages.
QString lastVideoOf(const testing::ScriptedServer& server)
{
    const QList<QJsonObject> videos = server.where(
        u"video"_s, [](const QJsonObject& e) { return e.value(u"identity"_s).toString() == kPresenter; });
    if (videos.isEmpty())
        return u"no picture from the presenter"_s;
    return QString::fromUtf8(QJsonDocument(videos.last()).toJson(QJsonDocument::Compact));
}

// The positions, among the presenter's requests from `from` on, of the first of each case.
std::pair<qsizetype, qsizetype> permissionAndAddTrack(const testing::ScriptedServer& server, qsizetype from)
{
    const QList<QJsonObject> requests = server.events(u"request"_s);
    qsizetype permission = -1;
    qsizetype addTrack = -1;
    for (qsizetype i = from; i < requests.size(); ++i) {
        if (requests[i].value(u"identity"_s).toString() != kPresenter)
            continue;
        const QString kind = requests[i].value(u"case"_s).toString();
        if (kind == u"subscriptionPermission"_s && permission < 0)
            permission = i;
        if (kind == u"addTrack"_s && addTrack < 0)
            addTrack = i;
    }
    return {permission, addTrack};
}

// Who the server passed the presenter's tracks on to (from event `from` on).
QStringList forwardedTo(const testing::ScriptedServer& server, qsizetype from)
{
    QStringList out;
    const QList<QJsonObject> forwarded = server.events(u"forwarded"_s);
    for (qsizetype i = from; i < forwarded.size(); ++i) {
        if (forwarded[i].value(u"from"_s).toString() == kPresenter)
            out << forwarded[i].value(u"identity"_s).toString();
    }
    out.sort();
    return out;
}

// The presenter's screen as a viewer's room receives it; null until its media is there.
std::shared_ptr<VideoStreamTrack> receivedScreen(const MediaRoom& viewer)
{
    for (const std::shared_ptr<RoomParticipant>& p : viewer.remoteParticipants()) {
        if (p->identity != kPresenter)
            continue;
        for (const std::shared_ptr<TrackPublication>& publication : p->publications) {
            if (publication->source == TrackSource::ScreenShare && publication->track)
                return std::dynamic_pointer_cast<VideoStreamTrack>(publication->track);
        }
    }
    return nullptr;
}

// The card of the source named `name` in the picker's "Windows" section; null when none.
QWidget* windowCard(const ScreenSourcePicker& picker, const QString& name)
{
    for (const QString& id : picker.shownIds(u"Windows"_s)) {
        QWidget* card = picker.cardFor(id);
        if (card && card->accessibleName() == name)
            return card;
    }
    return nullptr;
}

// Whether a card's picture (200 by 112, the thumbnail covering it) shows the four quarters.
bool cardShowsQuarters(QWidget* card)
{
    const QImage shown = card->grab().toImage();
    const QList<QPoint> centres{{50, 28}, {150, 28}, {50, 84}, {150, 84}};
    for (qsizetype i = 0; i < 4; ++i) {
        if (!testing::nearColour(shown.pixelColor(centres[i]), testing::kQuadrantColours[i]))
            return false;
    }
    return true;
}

QString sourceIdOf(const ScreenSourcePicker& picker, QWidget* card)
{
    for (const QString& section : {u"Screens"_s, u"Windows"_s}) {
        for (const QString& id : picker.shownIds(section)) {
            if (picker.cardFor(id) == card)
                return id;
        }
    }
    return {};
}

} // namespace

class ScreenCaptureConformanceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void theScreenAndAWindowReachThoseAllowedToWatch();

private:
    QCoro::Task<> _joinViewer(std::shared_ptr<MediaRoom> room, QString url, QString identity);
};

void ScreenCaptureConformanceTest::initTestCase()
{
    QString problem;
    if (NodePeer::modulesDir(testing::kPeers, u"@livekit/protocol"_s, &problem).isEmpty())
        QFAIL(qPrintable(problem));
    if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != "xcb"_L1)
        QSKIP("Needs an X server (scripts/test provides one)");
}

QCoro::Task<> ScreenCaptureConformanceTest::_joinViewer(std::shared_ptr<MediaRoom> room, QString url,
                                                        QString identity)
{
    const QString access = testing::token(identity);
    co_await room->connect(url, access, MediaRoomConnectOptions{});
}

void ScreenCaptureConformanceTest::theScreenAndAWindowReachThoseAllowedToWatch()
{
    const QSize screenSize = QGuiApplication::primaryScreen()->geometry().size() *
                             QGuiApplication::primaryScreen()->devicePixelRatio();
    QCOMPARE(screenSize, QSize(1280, 800));

    // The whole screen shows the pattern; the window sits on its right, clear of where the server samples
    // the screen (the centres of its quarters) and of the picker at the top left: an X server without
    // backing store gives what covers a window as its picture.
    testing::QuadrantWindow backdrop;
    backdrop.setTitle(u"Backdrop"_s);
    backdrop.setGeometry(0, 0, screenSize.width(), screenSize.height());
    backdrop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
    testing::QuadrantWindow window;
    const QString title = u"Quarterly figures — أرقام"_s;
    window.setTitle(title);
    window.setGeometry(860, 250, 400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    testing::ScriptedServer server({{u"toneHz"_s, 0}});
    QVERIFY2(server.start(), server.transcript());
    TestOrgServer org;
    ScreenShareRoutes routes(
        org, server.url(),
        {testing::kApiKey, testing::kApiSecret, u"amira"_s, u"Amira Haddad"_s, u"board"_s});
    routes.addMember(u"tok-omar"_s, {u"omar"_s, u"Omar Said"_s, u"omar@board.org"_s});
    routes.addMember(u"tok-lena"_s, {u"lena"_s, u"Lena Park"_s, u"lena@board.org"_s});

    const auto engine = std::make_shared<GstWebRtc>();
    const auto rooms = std::make_shared<LiveKitRooms>(engine, ReconnectPolicy{});
    MediaRoomOptions viewerOptions;
    viewerOptions.localAddresses = {u"127.0.0.1"_s};
    const std::shared_ptr<MediaRoom> omar = rooms->createRoom(viewerOptions);
    const std::shared_ptr<MediaRoom> lena = rooms->createRoom(viewerOptions);
    testing::waitTask(_joinViewer(omar, server.url(), u"omar"_s), 60s);
    testing::waitTask(_joinViewer(lena, server.url(), u"lena"_s), 60s);

    const auto repository = std::make_shared<ScreenShareRepository>(testing::orgClient(org));
    ScreenShareController controller(u"m-1"_s, repository, {rooms, {}});
    const auto desktop = std::make_shared<X11DesktopSources>();

    // The picker lists the window under "Windows" by its name, with a picture of its colours.
    QString screenId;
    QString windowId;
    {
        ScreenSourcePicker picker(desktop);
        picker.move(0, 0);
        picker.show();
        QWidget* card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = windowCard(picker, title)) && cardShowsQuarters(card), 30000);
        windowId = sourceIdOf(picker, card);
        QVERIFY(windowId.startsWith(u"window:"_s));
        QCOMPARE(picker.shownIds(u"Screens"_s), QStringList{u"screen:0"_s});
        QTest::mouseClick(picker.cardFor(u"screen:0"_s), Qt::LeftButton);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        screenId = picker.chosenId().value_or(QString());
    }
    QCOMPARE(screenId, u"screen:0"_s);

    // The whole screen, for everyone: the server receives it at the screen's size, and only after the
    // permission; both viewers are given it.
    qsizetype videos = server.events(u"video"_s).size();
    qsizetype requests = server.events(u"request"_s).size();
    qsizetype forwards = server.events(u"forwarded"_s).size();
    QVERIFY(testing::waitTask(controller.start({}, u"everyone"_s, screenId), 90s));
    QVERIFY2(controller.isSharing(), qPrintable(controller.error().value_or(QString())));
    QVERIFY(routes.active());
    QTRY_VERIFY2_WITH_TIMEOUT(receivedPattern(server, videos, screenSize), qPrintable(lastVideoOf(server)),
                              60000);
    auto [permission, addTrack] = permissionAndAddTrack(server, requests);
    QVERIFY2(permission >= 0 && addTrack > permission, qPrintable(u"%1 %2"_s.arg(permission).arg(addTrack)));
    QTRY_VERIFY_WITH_TIMEOUT(receivedScreen(*omar) && receivedScreen(*lena), 60000);
    QCOMPARE(forwardedTo(server, forwards), (QStringList{u"lena"_s, u"omar"_s}));

    testing::waitTask(controller.stop(), 60s);
    QVERIFY(!controller.isSharing());
    QVERIFY(!routes.active());
    QTRY_VERIFY_WITH_TIMEOUT(!receivedScreen(*omar) && !receivedScreen(*lena), 30000);

    // The window, for Omar only: the server receives it at the window's size and passes it on to him
    // alone, who sees it arrive.
    {
        ScreenSourcePicker picker(desktop);
        picker.move(0, 0);
        picker.show();
        QTRY_VERIFY_WITH_TIMEOUT(picker.cardFor(windowId), 30000);
        QTest::mouseClick(picker.cardFor(windowId), Qt::LeftButton);
        QCOMPARE(picker.chosenId(), windowId);
    }
    videos = server.events(u"video"_s).size();
    requests = server.events(u"request"_s).size();
    forwards = server.events(u"forwarded"_s).size();
    const qsizetype permits = server.events(u"permission"_s).size();
    QVERIFY(testing::waitTask(controller.start({u"omar@board.org"_s}, u"selected"_s, windowId), 90s));
    QVERIFY2(controller.isSharing(), qPrintable(controller.error().value_or(QString())));
    QCOMPARE(routes.recipientIdentities(), QStringList{u"omar"_s});
    QTRY_VERIFY2_WITH_TIMEOUT(receivedPattern(server, videos, window.size()), qPrintable(lastVideoOf(server)),
                              60000);
    std::tie(permission, addTrack) = permissionAndAddTrack(server, requests);
    QVERIFY2(permission >= 0 && addTrack > permission, qPrintable(u"%1 %2"_s.arg(permission).arg(addTrack)));
    const QJsonObject permit = server.events(u"permission"_s).value(permits);
    QCOMPARE(permit.value(u"identity"_s).toString(), kPresenter);
    QCOMPARE(permit.value(u"all"_s).toBool(), false);
    QCOMPARE(permit.value(u"allowed"_s).toArray(), QJsonArray{u"omar"_s});

    QTRY_VERIFY_WITH_TIMEOUT(receivedScreen(*omar), 60000);
    QList<QSize> shown; // sizes only: a frame held keeps the decoder's buffer from being used again
    VideoFrameSink sink;
    QObject::connect(&sink, &VideoFrameSink::frameArrived, &sink,
                     [&shown](const QImage& frame) { shown << frame.size(); });
    const std::shared_ptr<VideoStreamTrack> seen = receivedScreen(*omar);
    seen->setVideoSink(&sink);
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 3, 30000);
    seen->setVideoSink(nullptr);
    // The server passes a track on to everyone allowed at once: by now Lena would have been given it.
    QCOMPARE(forwardedTo(server, forwards), QStringList{u"omar"_s});
    QVERIFY(!receivedScreen(*lena));

    testing::waitTask(controller.stop(), 60s);
    QVERIFY(!routes.active());

    // A window closed while the picker is open leaves it at the next refresh.
    {
        ScreenSourcePicker picker(desktop);
        picker.move(0, 0);
        picker.show();
        QTRY_VERIFY_WITH_TIMEOUT(picker.shownIds(u"Windows"_s).contains(windowId), 30000);
        window.close();
        QTRY_VERIFY_WITH_TIMEOUT(!picker.shownIds(u"Windows"_s).contains(windowId), 30000);
        QVERIFY(windowCard(picker, u"Backdrop"_s));
        picker.reject();
    }

    controller.dispose();
    for (const std::shared_ptr<MediaRoom>& viewer : {omar, lena}) {
        testing::waitTask(viewer->disconnect(), 30s);
        testing::waitTask(viewer->dispose(), 30s);
    }
}

} // namespace quorvel

QTEST_MAIN(quorvel::ScreenCaptureConformanceTest)
#include "tst_screen_capture_conformance.moc"
