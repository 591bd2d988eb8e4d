// The screens offered to share for an X screen's RandR monitors, and the capture their ids ask for.
#include "desktop_monitors.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

using Monitors = QList<DesktopMonitor>;
using Areas = QList<DesktopScreenArea>;
// The aliases give the list types one name for the column templates and for QFETCH, which takes
// the type as a macro argument.
Q_DECLARE_METATYPE(Monitors)
Q_DECLARE_METATYPE(Areas)

class DesktopMonitorsTest : public QObject {
    Q_OBJECT

private slots:
    void monitorsBecomeScreens_data();
    void monitorsBecomeScreens();
    void screenIdsNameWhatIsCaptured_data();
    void screenIdsNameWhatIsCaptured();
};

// A monitor is its rectangle and whether it is primary. In the expected ids the plain "screen:N"
// stands for the whole root window; as soon as an area is less than that, its x, y, width and
// height follow.
void DesktopMonitorsTest::monitorsBecomeScreens_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<QSize>("root");
    QTest::addColumn<Monitors>("monitors");
    QTest::addColumn<Areas>("expected");

    const QRect all(0, 0, 1280, 800);
    // Even with nothing known of the monitors there is one entry to share, the whole root window.
    QTest::newRow("no monitor known: the X screen")
        << 0 << QSize(1280, 800) << Monitors{} << Areas{{u"screen:0"_s, u"Screen 1"_s, all}};
    // The monitor equals the root window, so the id stays short and the result is the same as with
    // no monitor at all.
    QTest::newRow("one monitor showing it all")
        << 0 << QSize(1280, 800) << Monitors{{all, true}} << Areas{{u"screen:0"_s, u"Screen 1"_s, all}};
    // With one area the name follows the X screen's number: screen 1 gives "Screen 2", although it
    // is the only entry in the list.
    QTest::newRow("second X screen") << 1 << QSize(1024, 768) << Monitors{{QRect(0, 0, 1024, 768), false}}
                                     << Areas{{u"screen:1"_s, u"Screen 2"_s, QRect(0, 0, 1024, 768)}};
    // Two side by side, the right one primary: it comes first.
    QTest::newRow("side by side, primary first")
        << 0 << QSize(3840, 1080)
        << Monitors{{QRect(0, 0, 1920, 1080), false}, {QRect(1920, 0, 1920, 1080), true}}
        << Areas{{u"screen:0:1920,0,1920,1080"_s, u"Screen 1"_s, QRect(1920, 0, 1920, 1080)},
                 {u"screen:0:0,0,1920,1080"_s, u"Screen 2"_s, QRect(0, 0, 1920, 1080)}};
    // Different heights, listed out of order, none primary: left to right.
    QTest::newRow("left to right")
        << 0 << QSize(3200, 1200)
        << Monitors{{QRect(1280, 0, 1920, 1200), false}, {QRect(0, 400, 1280, 800), false}}
        << Areas{{u"screen:0:0,400,1280,800"_s, u"Screen 1"_s, QRect(0, 400, 1280, 800)},
                 {u"screen:0:1280,0,1920,1200"_s, u"Screen 2"_s, QRect(1280, 0, 1920, 1200)}};
    // Both have x 0, so y decides, and the input order (lower one first) is turned round.
    QTest::newRow("stacked: top to bottom")
        << 0 << QSize(1920, 2160)
        << Monitors{{QRect(0, 1080, 1920, 1080), false}, {QRect(0, 0, 1920, 1080), false}}
        << Areas{{u"screen:0:0,0,1920,1080"_s, u"Screen 1"_s, QRect(0, 0, 1920, 1080)},
                 {u"screen:0:0,1080,1920,1080"_s, u"Screen 2"_s, QRect(0, 1080, 1920, 1080)}};
    // A projector mirroring the laptop's panel is one screen, primary when either is.
    QTest::newRow("mirrored once") << 0 << QSize(1920, 1080)
                                   << Monitors{{QRect(0, 0, 1920, 1080), false},
                                               {QRect(0, 0, 1920, 1080), true}}
                                   << Areas{{u"screen:0"_s, u"Screen 1"_s, QRect(0, 0, 1920, 1080)}};
    // Reaching past the root window: cut to it; one outside it entirely is left out.
    QTest::newRow("cut to the root window")
        << 0 << QSize(2560, 1080)
        << Monitors{{QRect(0, 0, 1280, 1080), true},
                    {QRect(1280, 0, 1920, 1080), false},
                    {QRect(4000, 0, 800, 600), false}}
        << Areas{{u"screen:0:0,0,1280,1080"_s, u"Screen 1"_s, QRect(0, 0, 1280, 1080)},
                 {u"screen:0:1280,0,1280,1080"_s, u"Screen 2"_s, QRect(1280, 0, 1280, 1080)}};
    // Nothing of the monitor is left after the cut, so the result is that of an empty list: the
    // whole root window, under its short id.
    QTest::newRow("only a monitor outside the root")
        << 0 << QSize(1280, 800) << Monitors{{QRect(2000, 0, 800, 600), true}}
        << Areas{{u"screen:0"_s, u"Screen 1"_s, all}};
    // One monitor showing part of a larger root window (a panning desktop): that part.
    QTest::newRow("one monitor, part of the root")
        << 0 << QSize(2560, 1600) << Monitors{{QRect(0, 0, 1280, 800), true}}
        << Areas{{u"screen:0:0,0,1280,800"_s, u"Screen 1"_s, QRect(0, 0, 1280, 800)}};
}

// Checks the list and also the way back: parsing each id produced has to give the rectangle it was
// made for, so the two functions cannot drift apart in their format.
void DesktopMonitorsTest::monitorsBecomeScreens()
{
    QFETCH(int, screen);
    QFETCH(QSize, root);
    QFETCH(Monitors, monitors);
    QFETCH(Areas, expected);
    const Areas areas = desktopScreenAreas(screen, root, monitors);
    // Compared first because the loop indexes `expected` by the length of `areas`.
    QCOMPARE(areas.size(), expected.size());
    for (qsizetype i = 0; i < areas.size(); ++i) {
        QCOMPARE(areas[i].id, expected[i].id);
        QCOMPARE(areas[i].name, expected[i].name);
        QCOMPARE(areas[i].area, expected[i].area);
        // Each id asks for the part it shows.
        const std::optional<DesktopScreenCapture> capture = parseScreenSourceId(areas[i].id);
        QVERIFY(capture);
        QCOMPARE(capture->screen, screen);
        // A null crop means the whole root window, so that is put in its place: "screen:0" with a
        // root of 1280 by 800 compares as (0, 0, 1280, 800), while "screen:0:1920,0,1920,1080"
        // compares by its own rectangle.
        QCOMPARE(capture->crop.isNull() ? QRect(QPoint(0, 0), root) : capture->crop, areas[i].area);
    }
}

// In the rows that are not valid the screen and the crop merely fill the columns; the test does
// not compare them.
void DesktopMonitorsTest::screenIdsNameWhatIsCaptured_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("screen");
    QTest::addColumn<QRect>("crop");

    // No rectangle in the id gives a null crop, which is different from a crop that happens to
    // cover everything.
    QTest::newRow("whole screen") << u"screen:0"_s << true << 0 << QRect();
    QTest::newRow("third screen") << u"screen:2"_s << true << 2 << QRect();
    // The four numbers are x, y, width and height, in the order QRect takes them, and not two
    // corners.
    QTest::newRow("a monitor") << u"screen:0:1920,0,1280,1024"_s << true << 0 << QRect(1920, 0, 1280, 1024);
    // Window ids share the list of sources with screens, so the parser has to turn down the other
    // prefix.
    QTest::newRow("a window") << u"window:0x400001"_s << false << 0 << QRect();
    QTest::newRow("no number") << u"screen:"_s << false << 0 << QRect();
    QTest::newRow("not a number") << u"screen:one"_s << false << 0 << QRect();
    QTest::newRow("negative screen") << u"screen:-1"_s << false << 0 << QRect();
    // The number has an upper bound as well as a lower one: 2 is taken above, 256 is not.
    QTest::newRow("screen out of range") << u"screen:256"_s << false << 0 << QRect();
    QTest::newRow("three numbers") << u"screen:0:0,0,640"_s << false << 0 << QRect();
    // The corner is counted from the root window's own, so a part of the root cannot start below
    // 0.
    QTest::newRow("negative corner") << u"screen:0:-10,0,640,480"_s << false << 0 << QRect();
    // The height of 480 is fine; a width of 1 alone is enough to refuse the id.
    QTest::newRow("too narrow") << u"screen:0:0,0,1,480"_s << false << 0 << QRect();
    // A second colon promises a rectangle. Without one the id is refused and not read as the whole
    // screen.
    QTest::newRow("empty part") << u"screen:0:"_s << false << 0 << QRect();
    // The first four numbers would do by themselves; what follows them is not ignored.
    QTest::newRow("extra part") << u"screen:0:0,0,640,480:1"_s << false << 0 << QRect();
}

void DesktopMonitorsTest::screenIdsNameWhatIsCaptured()
{
    QFETCH(QString, id);
    QFETCH(bool, valid);
    QFETCH(int, screen);
    QFETCH(QRect, crop);
    const std::optional<DesktopScreenCapture> capture = parseScreenSourceId(id);
    // Compared before the value is looked at, so the dereference below happens just for ids that
    // were parsed.
    QCOMPARE(capture.has_value(), valid);
    // The inner parentheses keep the commas of the braces from splitting the macro's arguments.
    if (valid)
        QCOMPARE(*capture, (DesktopScreenCapture{screen, crop}));
}

// No display is needed: the functions under test work on numbers and strings alone.
QTEST_GUILESS_MAIN(DesktopMonitorsTest)
#include "tst_desktop_monitors.moc"
