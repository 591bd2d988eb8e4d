#include "core/notifications/desktop_notifications.h"
#include "support/screenshots.h"
#include "task_wait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

// A chat notification through the desktop's own notification daemon, on a real X server: the daemon
// takes it and draws it on the screen.
class DesktopToastTest : public QObject {
    Q_OBJECT

private slots:
    void chatNotificationIsDrawn()
    {
        const QString dunst = QStandardPaths::findExecutable(u"dunst"_s);
        if (dunst.isEmpty())
            QSKIP("This desktop has no notification daemon (dunst) to draw notifications");
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        const QImage before = screen->grabWindow(0).toImage();

        QProcess daemon;
        daemon.start(dunst, {});
        QVERIFY(daemon.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                     QString::fromLatin1(DesktopNotifications::kService)),
                                 10000);

        DesktopNotifications notifications(DesktopNotifications::Options{});
        waitTask(notifications.showChatMessage(u"The revised board pack is ready for your review."_s,
                                               u"t-1"_s, u"Omar Saleh"_s));
        QVERIFY(notifications.initialised());
        // The daemon draws the notification in a window of its own; the screen shows it.
        QImage after;
        QTRY_VERIFY_WITH_TIMEOUT((after = screen->grabWindow(0).toImage()) != before, 10000);
        QVERIFY(after.save(screenshotPath(u"desktop_chat_notification"_s)));

        daemon.terminate();
        if (!daemon.waitForFinished(3000))
            daemon.kill();
        daemon.waitForFinished(3000);
    }
};

int main(int argc, char** argv)
{
    // The X server's own screen, to see what the daemon drew.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    DesktopToastTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktop_toast.moc"
