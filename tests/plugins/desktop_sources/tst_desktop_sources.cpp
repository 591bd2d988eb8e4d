#include "quadrant_window.h"
#include "task_wait.h"
#include "x11_desktop_sources.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

using testing::QuadrantWindow;

const DesktopSourceInfo* byName(const QList<DesktopSourceInfo>& sources, const QString& name)
{
    for (const DesktopSourceInfo& source : sources) {
        if (source.name == name)
            return &source;
    }
    return nullptr;
}

bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) <= 24 && qAbs(a.green() - b.green()) <= 24 &&
           qAbs(a.blue() - b.blue()) <= 24;
}

} // namespace

class DesktopSourcesTest : public QObject {
    Q_OBJECT

private slots:
    void listsTheScreenAndAWindowWithTheirPictures();
};

void DesktopSourcesTest::listsTheScreenAndAWindowWithTheirPictures()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != "xcb"_L1)
        QSKIP("Needs an X server (scripts/test provides one)");
    const QList<DesktopSourceKind> both{DesktopSourceKind::screen, DesktopSourceKind::window};
    X11DesktopSources sources;
    QuadrantWindow window;
    window.setTitle(u"Quorvel quadrants — حصة"_s);
    window.setGeometry(40, 40, 400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const DesktopSourceInfo* shown = nullptr;
    QList<DesktopSourceInfo> listed;
    QTRY_VERIFY((listed = testing::waitTask(sources.getSources(both, {320, 180})),
                 shown = byName(listed, window.title())) != nullptr &&
                !shown->thumbnail.isEmpty() &&
                near(QImage::fromData(shown->thumbnail).pixelColor(40, 30), Qt::red));
    QCOMPARE(listed.first().id, u"screen:0"_s);
    QCOMPARE(listed.first().kind, DesktopSourceKind::screen);
    // The 1280 by 800 screen, kept in shape within 320 by 180.
    QCOMPARE(QImage::fromData(listed.first().thumbnail).size(), QSize(288, 180));
    QCOMPARE(shown->kind, DesktopSourceKind::window);
    QVERIFY(shown->id.startsWith(u"window:"_s));
    const QImage thumbnail = QImage::fromData(shown->thumbnail);
    QCOMPARE(thumbnail.size(), QSize(240, 180));
    QVERIFY(near(thumbnail.pixelColor(180, 40), Qt::green));
    QVERIFY(near(thumbnail.pixelColor(60, 140), Qt::blue));
    QVERIFY(near(thumbnail.pixelColor(180, 140), Qt::white));

    // Closed: gone at the next refresh; a new one arrives as added.
    QSignalSpy removed(&sources, &DesktopSources::sourceRemoved);
    QSignalSpy added(&sources, &DesktopSources::sourceAdded);
    const QString id = shown->id;
    window.hide();
    QuadrantWindow second;
    second.setTitle(u"Second window"_s);
    second.setGeometry(500, 40, 200, 200);
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QTRY_VERIFY((testing::waitTask(sources.refresh(both)), removed.size() == 1 && !added.isEmpty()));
    QCOMPARE(removed.first().first().toString(), id);
    QCOMPARE(added.last().first().value<DesktopSourceInfo>().name, u"Second window"_s);
}

QTEST_MAIN(DesktopSourcesTest)
#include "tst_desktop_sources.moc"
