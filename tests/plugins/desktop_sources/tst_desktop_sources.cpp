/*
 * Puts windows with four coloured quarters on a real X screen and checks what the program sees of
 * them. The first test goes through X11DesktopSources: the list with its thumbnails, then the
 * added and removed signals of a refresh. The second captures part of the screen through GstWebRtc
 * and reads the colours out of the arriving frames. Both wait by retrying, since windows and
 * frames turn up in their own time, and both are skipped without an X server.
 */
#include "core/platform/video_frame_sink.h"
#include "gst_web_rtc.h"
#include "quadrant_window.h"
#include "task_wait.h"
#include "x11_desktop_sources.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using testing::nearColour;
using testing::QuadrantWindow;

namespace {

// Gives a pointer into `sources`, good until that list is changed or replaced; the first match
// wins, and nullptr means there is none.
const DesktopSourceInfo* byName(const QList<DesktopSourceInfo>& sources, const QString& name)
{
    for (const DesktopSourceInfo& source : sources) {
        if (source.name == name)
            return &source;
    }
    return nullptr;
}

} // namespace

class DesktopSourcesTest : public QObject {
    Q_OBJECT

private slots:
    void listsTheScreenAndAWindowWithTheirPictures();
    void aMonitorIsCapturedAsItsPartOfTheScreen();
};

void DesktopSourcesTest::listsTheScreenAndAWindowWithTheirPictures()
{
    // Both conditions count: DISPLAY may be set while Qt itself runs on another platform, and then
    // the test's windows would not be X windows.
    if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != "xcb"_L1)
        QSKIP("Needs an X server (scripts/test provides one)");
    const QList<DesktopSourceKind> both{DesktopSourceKind::screen, DesktopSourceKind::window};
    X11DesktopSources sources;
    QuadrantWindow window;
    // A title beyond ASCII, as it is compared whole and so shows that names survive the way
    // through X.
    window.setTitle(u"Quorvel quadrants — حصة"_s);
    window.setGeometry(40, 40, 400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Points into `listed`. Every retry below replaces the list and looks the window up again in
    // the same expression, so the pointer never refers to an earlier list.
    const DesktopSourceInfo* shown = nullptr;
    QList<DesktopSourceInfo> listed;
    // Each listing grabs every window: on a loaded machine one takes seconds.
    QTRY_VERIFY_WITH_TIMEOUT((listed = testing::waitTask(sources.getSources(both, {320, 180})),
                              shown = byName(listed, window.title())) != nullptr &&
                                 !shown->thumbnail.isEmpty() &&
                                 nearColour(QImage::fromData(shown->thumbnail).pixelColor(40, 30), Qt::red),
                             30000);
    QCOMPARE(listed.first().id, u"screen:0"_s);
    QCOMPARE(listed.first().kind, DesktopSourceKind::screen);
    // The 1280 by 800 screen, kept in shape within 320 by 180.
    QCOMPARE(QImage::fromData(listed.first().thumbnail).size(), QSize(288, 180));
    QCOMPARE(shown->kind, DesktopSourceKind::window);
    // By the window's own id, which the picker compares with its own to leave itself out.
    QCOMPARE(shown->id, u"window:"_s + QString::number(window.winId()));
    const QImage thumbnail = QImage::fromData(shown->thumbnail);
    // 400 by 300 within 320 by 180: the height is the tighter limit, 180 / 300 = 0.6, and 400 *
    // 0.6 = 240.
    QCOMPARE(thumbnail.size(), QSize(240, 180));
    // The quarters meet at (120, 90) in the thumbnail. These three points lie in the upper right,
    // lower left and lower right; the upper left was checked for red while waiting.
    QVERIFY(nearColour(thumbnail.pixelColor(180, 40), Qt::green));
    QVERIFY(nearColour(thumbnail.pixelColor(60, 140), Qt::blue));
    QVERIFY(nearColour(thumbnail.pixelColor(180, 140), Qt::white));

    // Closed: gone at the next refresh; a new one arrives as added.
    QSignalSpy removed(&sources, &DesktopSources::sourceRemoved);
    // Both spies are made after the first listing, so what they hold comes from the refreshes
    // below.
    QSignalSpy added(&sources, &DesktopSources::sourceAdded);
    const QString id = shown->id;
    window.hide();
    QuadrantWindow second;
    second.setTitle(u"Second window"_s);
    second.setGeometry(500, 40, 200, 200);
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    // Refreshing may take several tries. The removal must be reported once over all of them, while
    // more than one window may have been added.
    QTRY_VERIFY_WITH_TIMEOUT(
        (testing::waitTask(sources.refresh(both)), removed.size() == 1 && !added.isEmpty()), 30000);
    QCOMPARE(removed.first().first().toString(), id);
    QCOMPARE(added.last().first().value<DesktopSourceInfo>().name, u"Second window"_s);
}

void DesktopSourcesTest::aMonitorIsCapturedAsItsPartOfTheScreen()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != "xcb"_L1)
        QSKIP("Needs an X server (scripts/test provides one)");
    // The quarters meet in the middle of the 1280 by 800 screen; the part captured is centred on it.
    QuadrantWindow window;
    window.setTitle(u"Whole screen"_s);
    window.setGeometry(0, 0, 1280, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The part asked for runs from (320, 200) for 640 by 400, so its middle is 320 + 320 = 640 and
    // 200 + 200 = 400, the middle of the screen. A capture of the whole screen would show the same
    // four colours, which is why the frame's size is checked too.
    GstWebRtc engine;
    const std::shared_ptr<MediaStream> stream = testing::waitTask(
        engine.getDisplayMedia(u"screen:0:320,200,640,400"_s, {{}, 1920, 1080, 15, 2500000}));
    QCOMPARE(stream->tracks().size(), 1);
    // The list holds general tracks; the cast gives null if this one is not video.
    const auto track = std::dynamic_pointer_cast<VideoStreamTrack>(stream->tracks().first());
    QVERIFY(track);
    VideoFrameSink sink;
    QSize size;
    QList<QColor> quarters; // at the centres of the last frame's quarters
    // With the sink as context the function runs in the sink's thread, which is the test's, so
    // `size` and `quarters` need no lock.
    QObject::connect(&sink, &VideoFrameSink::frameArrived, &sink, [&](const QImage& frame) {
        size = frame.size();
        quarters.clear();
        // In quarters of the frame: for 640 by 400 the points are (160, 100), (480, 100), (160,
        // 300) and (480, 300). Their order has to match that of kQuadrantColours.
        for (const QPoint at : {QPoint(1, 1), QPoint(3, 1), QPoint(1, 3), QPoint(3, 3)})
            quarters << frame.pixelColor(size.width() * at.x() / 4, size.height() * at.y() / 4);
    });
    track->setVideoSink(&sink);
    // False until a frame of the right size has arrived; the size of `quarters` is checked before
    // it is indexed.
    const auto showsQuarters = [&] {
        if (size != QSize(640, 400) || quarters.size() != 4)
            return false;
        for (qsizetype i = 0; i < 4; ++i) {
            if (!nearColour(quarters[i], testing::kQuadrantColours[i]))
                return false;
        }
        return true;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(showsQuarters(), qPrintable(u"%1x%2"_s.arg(size.width()).arg(size.height())),
                              20000);
    // Detached before `sink` goes out of scope, so the track is not left with a pointer to a dead
    // object.
    track->setVideoSink(nullptr);
    stream->dispose();
}

QTEST_MAIN(DesktopSourcesTest)
#include "tst_desktop_sources.moc"
