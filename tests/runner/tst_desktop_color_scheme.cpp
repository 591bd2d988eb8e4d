/*
 * Checks that a NativeWindow's title bar follows the desktop's colour scheme, using a settings
 * portal served from the test process itself. The portal answers the window's reads over D-Bus and
 * counts them; a change is made by setting its scheme and then announcing it by signal. Replies
 * arrive through the event loop, so results are polled or waited for. The second test takes the
 * service name off the bus, so it has to stay after the first: Qt Test runs the slots in the order
 * they are declared.
 */
#include "native_window.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTest>

using namespace quorvel;

namespace {
// The portal lives on a connection of its own, as a separate process would.
QDBusConnection portalBus()
{
    // Qt returns the existing connection when the name is already in use, so registering,
    // signalling and unregistering all act as one bus client.
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
}

// The part of the desktop's settings portal the window reads.
class FakeSettingsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    uint scheme = 1;
    int reads = 0;

    void announce()
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(scheme));
        portalBus().send(signal);
    }

public Q_SLOTS:
    // message() is only meaningful while a D-Bus call is being handled, so this slot cannot be
    // called directly as a plain function.
    QDBusVariant ReadOne(const QString& group, const QString& key)
    {
        // Other tests on the same session bus may ask too: count only this process's window.
        if (message().service() == QDBusConnection::sessionBus().baseService())
            ++reads;
        if (group == QStringLiteral("org.freedesktop.appearance") && key == QStringLiteral("color-scheme"))
            return QDBusVariant(scheme);
        return QDBusVariant(QString());
    }
};
} // namespace

class DesktopColorSchemeTest : public QObject {
    Q_OBJECT

    FakeSettingsPortal _portal;

private Q_SLOTS:
    void initTestCase()
    {
        QDBusConnection bus = portalBus();
        if (!bus.isConnected())
            QFAIL("no session bus: run this test through scripts/test");
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &_portal,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    void titleBarFollowsTheDesktopAndItsChanges()
    {
        _portal.scheme = 1; // dark
        NativeWindow window;
        QVERIFY(window.OpenWindow(QStringLiteral("Quorvel"), {10, 10}, {1280, 720}));
        QTRY_COMPARE(window.titleBarDark(), std::optional<bool>(true));
        // Taken after the title bar has turned dark, so the reads made while opening are already
        // in the count.
        const int readsAfterOpen = _portal.reads;

        // No change notice: no new read.
        QTest::qWait(100);
        QCOMPARE(_portal.reads, readsAfterOpen);

        _portal.scheme = 2; // light
        _portal.announce();
        QTRY_COMPARE(window.titleBarDark(), std::optional<bool>(false));
        // The signal carries the new value too, but the window is expected to ask the portal
        // again.
        QVERIFY(_portal.reads > readsAfterOpen);
    }

    void anUnreadableSettingChangesNothing()
    {
        QVERIFY(portalBus().unregisterService(QStringLiteral("org.freedesktop.portal.Desktop")));
        NativeWindow window;
        QVERIFY(window.OpenWindow(QStringLiteral("Quorvel"), {10, 10}, {1280, 720}));
        QTest::qWait(300);
        // An empty optional means neither dark nor light was ever decided.
        QCOMPARE(window.titleBarDark(), std::optional<bool>());
    }
};

QTEST_MAIN(DesktopColorSchemeTest)
#include "tst_desktop_color_scheme.moc"
