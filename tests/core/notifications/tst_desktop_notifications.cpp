/*
 * Drives DesktopNotifications over a real session bus against a fake notification service that
 * lives in the same process. A call to show() travels over D-Bus to the fake, which records it and
 * answers with an id; the fake can then emit ActionInvoked, which comes back through the tap
 * handler into _taps. init() builds a new fake and a new client for every test and data row, and
 * cleanup() takes them down in reverse. A second way out, the tray callback, is recorded in
 * _trayShown and is expected to be used when no service owns the bus name.
 */
#include "core/notifications/desktop_notifications.h"
#include "task_wait.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The name under which QtDBus keeps the fake's private connection within this process, not a name
// on the bus. Constructing QDBusConnection with it anywhere below yields that same connection.
const QString kFakeConnection = u"fake-notification-service"_s;
// The fake's bus name: the standard one may be taken by a real daemon on the same test session.
const QString kFakeService = u"org.quorvel.test.Notifications"_s;

} // namespace

// A notification service as a desktop runs one, on a connection of its own: it records what it is
// asked and hands out its own ids.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One Notify call as it arrived over the bus. The icon and the timeout are not kept, so no
    // test can check them.
    struct Shown {
        QString app;
        uint replaces;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };
    // What GetCapabilities answers. A test that needs other values has to set them before the
    // first show().
    QStringList capabilities{u"body"_s, u"actions"_s};
    QList<Shown> shown;
    QList<uint> closed;
    // Ids start at 41, so the first notification of a test gets 41 and the second 42. The tests
    // rely on these numbers, which also differ from the ids the client passes to show().
    uint nextId = 41;
    // While set, Notify answers with an error, records nothing and uses up no id.
    bool refuse = false;

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    // The parameter types and their order form the D-Bus signature, so unnamed parameters must
    // stay. The trailing QDBusMessage is not part of it: QtDBus fills it with the call being
    // handled, which the error reply needs.
    uint Notify(const QString& app, uint replaces, const QString&, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int,
                const QDBusMessage& message)
    {
        if (refuse) {
            // The return value can carry nothing but an id, so a refusal has to be sent as an
            // error reply to this very call.
            QDBusConnection(kFakeConnection)
                .send(message.createErrorReply(QDBusError::Failed, u"Too many notifications"_s));
            return 0;
        }
        shown.append({app, replaces, summary, body, actions, hints});
        // A replacement keeps its id and does not advance the counter: after 41 and 42, replacing
        // 41 returns 41 and the next new one gets 43.
        return replaces != 0 ? replaces : nextId++;
    }
    void CloseNotification(uint id) { closed.append(id); }

public:
    void invoke(uint id, const QString& action)
    {
        // The signal has to leave on the fake's own connection, which owns kFakeService, so that
        // it comes from the service the client talks to. The interface remains the standard one
        // even though the bus name is not.
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(DesktopNotifications::kPath),
                                                         QString::fromLatin1(DesktopNotifications::kService),
                                                         u"ActionInvoked"_s);
        signal << id << action;
        QDBusConnection(kFakeConnection).send(signal);
    }
};

// The desktop notifications against a fake service on the session bus.
class DesktopNotificationsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void notifyArguments_data();
    void notifyArguments();
    void aRepeatedIdReplaces();
    void actionsReachTheTapHandler_data();
    void actionsReachTheTapHandler();
    void cancelClosesTheIncomingCall();
    void aRefusalThrows();
    void withoutServiceTheTrayStandsIn();

private:
    void _register();
    void _unregister();

    std::unique_ptr<FakeNotificationService> _service;
    // The client under test, bound to kFakeService and the recording tray callback.
    // withoutServiceTheTrayStandsIn builds another one for itself.
    std::shared_ptr<DesktopNotifications> _notifications;
    QList<QJsonObject> _taps;
    QStringList _trayShown;
    // What the tray callback returns; false plays a desktop without a usable tray, and the message
    // is then not recorded.
    bool _trayWorks = true;
};

void DesktopNotificationsTest::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the tests run with a private session bus");
    // The connection stays open under its name after this temporary handle is gone, which lets the
    // other methods fetch it again.
    QVERIFY(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kFakeConnection).isConnected());
}

void DesktopNotificationsTest::_register()
{
    QDBusConnection bus(kFakeConnection);
    // The object is exported before the name is claimed, so anyone who sees the service on the bus
    // also finds it answering.
    QVERIFY(bus.registerObject(QString::fromLatin1(DesktopNotifications::kPath), _service.get(),
                               QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(kFakeService));
}

void DesktopNotificationsTest::_unregister()
{
    QDBusConnection bus(kFakeConnection);
    // The reverse of _register: the name goes first. The results are not checked, because a test
    // may already have called this before cleanup() does.
    bus.unregisterService(kFakeService);
    bus.unregisterObject(QString::fromLatin1(DesktopNotifications::kPath));
}

void DesktopNotificationsTest::init()
{
    // A new fake for each data row as well, which is why ids begin at 41 every time.
    _service = std::make_unique<FakeNotificationService>();
    _taps.clear();
    _trayShown.clear();
    _trayWorks = true;
    _register();
    _notifications = std::make_shared<DesktopNotifications>(DesktopNotifications::Options{
        .bus = QDBusConnection::sessionBus(),
        .service = kFakeService,
        .trayMessage =
            [this](const QString& title, const QString& body) {
                if (_trayWorks)
                    _trayShown << title + u'|' + body;
                return _trayWorks;
            },
    });
    _notifications->setTapHandler([this](const QJsonObject& payload) { _taps.append(payload); });
}

void DesktopNotificationsTest::cleanup()
{
    // The client goes before the service it talks to, and the fake is destroyed last because the
    // bus registration refers to it by a bare pointer.
    _notifications.reset();
    _unregister();
    _service.reset();
}

void DesktopNotificationsTest::notifyArguments_data()
{
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("shownBody");
    QTest::addColumn<QStringList>("actionKeys");
    QTest::addColumn<QString>("category");

    const QString chat = uR"({"type":"chat","threadId":"t1","title":"Lina"})"_s;
    const QString server = uR"({"id":"n1","target":"m:1"})"_s;
    const QString call = uR"({"type":"call","callId":"c1"})"_s;
    QTest::newRow("server notice") << QStringList{u"body"_s} << u"Vote"_s << u"Closes"_s << server
                                   << u"Vote"_s << u"Closes"_s << QStringList{u"default"_s} << QString();
    // A notification needs a summary, so an empty title is replaced by the app name.
    QTest::newRow("empty title") << QStringList{u"body"_s} << QString() << QString() << server << u"Quorvel"_s
                                 << QString() << QStringList{u"default"_s} << QString();
    // The chat type in the payload is what sets the category hint; the other rows expect an empty
    // string, which is also what a missing hint reads as.
    QTest::newRow("chat") << QStringList{u"body"_s} << u"Lina"_s << u"Hi"_s << chat << u"Lina"_s << u"Hi"_s
                          << QStringList{u"default"_s} << u"im.received"_s;
    // With body-markup announced, the body is escaped so that <b> appears as typed. The summary is
    // passed unescaped in either case.
    QTest::newRow("markup escaped where the service reads it")
        << QStringList{u"body"_s, u"body-markup"_s} << u"<b>x</b>"_s << u"<b>x</b> & y"_s << server
        << u"<b>x</b>"_s << u"&lt;b&gt;x&lt;/b&gt; &amp; y"_s << QStringList{u"default"_s} << QString();
    QTest::newRow("markup kept where it is plain text")
        << QStringList{u"body"_s} << u"T"_s << u"<b>x</b>"_s << server << u"T"_s << u"<b>x</b>"_s
        << QStringList{u"default"_s} << QString();
    // The call type adds the accept and decline buttons after the default action. No row announces
    // the "actions" capability, so the keys are expected regardless of it.
    QTest::newRow("incoming call") << QStringList{u"body"_s} << u"Call"_s << u"Omar"_s << call << u"Call"_s
                                   << u"Omar"_s
                                   << QStringList{u"default"_s, u"call_accept"_s, u"call_decline"_s}
                                   << QString();
}

void DesktopNotificationsTest::notifyArguments()
{
    QFETCH(QStringList, capabilities);
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QString, payload);
    QFETCH(QString, summary);
    QFETCH(QString, shownBody);
    QFETCH(QStringList, actionKeys);
    QFETCH(QString, category);
    // Must come before show(), since the client is still unused at this point and the escaping
    // depends on what the service answers.
    _service->capabilities = capabilities;
    waitTask(_notifications->show(7, title, body, payload));
    QVERIFY(_notifications->initialised());
    QCOMPARE(_service->shown.size(), 1);
    const FakeNotificationService::Shown& s = _service->shown.first();
    QCOMPARE(s.app, u"Quorvel"_s);
    QCOMPARE(s.replaces, 0u);
    QCOMPARE(s.summary, summary);
    QCOMPARE(s.body, shownBody);
    QStringList keys;
    // D-Bus sends actions as one flat list of key, label, key, label, so every second entry,
    // starting with the first, is a key. The labels are not compared.
    for (qsizetype i = 0; i < s.actions.size(); i += 2)
        keys << s.actions.at(i);
    QCOMPARE(keys, actionKeys);
    QCOMPARE(s.hints.value(u"desktop-entry"_s).toString(),
             QString::fromLatin1(DesktopNotifications::kDesktopEntry));
    QCOMPARE(s.hints.value(u"category"_s).toString(), category);
    QVERIFY(_trayShown.isEmpty());
}

void DesktopNotificationsTest::aRepeatedIdReplaces()
{
    waitTask(_notifications->show(800001, u"A"_s, u"one"_s, u"{}"_s));
    waitTask(_notifications->show(800002, u"B"_s, u"two"_s, u"{}"_s));
    waitTask(_notifications->show(800001, u"A"_s, u"three"_s, u"{}"_s));
    QCOMPARE(_service->shown.size(), 3);
    QCOMPARE(_service->shown.at(0).replaces, 0u);
    QCOMPARE(_service->shown.at(1).replaces, 0u);
    // The service's id is expected here, not the app's: 800001 was answered with 41, so its second
    // showing asks to replace 41. The notification in between got 42 and must not be mixed up with
    // it.
    QCOMPARE(_service->shown.at(2).replaces, 41u);
}

void DesktopNotificationsTest::actionsReachTheTapHandler_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("added");
    QTest::newRow("the notification itself") << u"default"_s << QString();
    QTest::newRow("accept") << u"call_accept"_s << u"accept"_s;
    QTest::newRow("decline") << u"call_decline"_s << u"decline"_s;
}

void DesktopNotificationsTest::actionsReachTheTapHandler()
{
    QFETCH(QString, action);
    QFETCH(QString, added);
    // This notice gets id 41 and the call below gets 42; the signals further down are addressed by
    // those numbers.
    waitTask(_notifications->show(1, u"First"_s, QString(), uR"({"id":"n1","target":"x"})"_s));
    waitTask(_notifications->show(DesktopNotifications::kIncomingCallId, u"Call"_s, QString(),
                                  uR"({"type":"call","callId":"c9"})"_s));
    _service->invoke(42, action);
    // A signal has no reply to wait for, so the check is repeated while the event loop runs.
    QTRY_COMPARE(_taps.size(), 1);
    QCOMPARE(_taps.first().value(u"callId"_s).toString(), u"c9"_s);
    // A tap on the notification itself adds no action, and a missing key reads as an empty string,
    // the value in the first row.
    QCOMPARE(_taps.first().value(u"action"_s).toString(), added);
    // A notice of another program (an id not ours) reaches nobody.
    _service->invoke(999, u"default"_s);
    // Signals from one sender arrive in order, so once this tap is in, the one for 999 has been
    // handled too. A count of exactly 2 shows that it added nothing.
    _service->invoke(41, u"default"_s);
    QTRY_COMPARE(_taps.size(), 2);
    QCOMPARE(_taps.last(), QJsonObject({{u"id"_s, u"n1"_s}, {u"target"_s, u"x"_s}}));
}

void DesktopNotificationsTest::cancelClosesTheIncomingCall()
{
    // Before anything was shown (and before set-up) it does nothing and does not fail.
    waitTask(_notifications->cancelIncomingCall());
    QVERIFY(_service->closed.isEmpty());
    waitTask(_notifications->show(5, u"Other"_s, QString(), u"{}"_s));
    waitTask(_notifications->show(DesktopNotifications::kIncomingCallId, u"Call"_s, QString(),
                                  uR"({"type":"call"})"_s));
    waitTask(_notifications->cancelIncomingCall());
    // Just 42 may be closed; the other notice, 41, stays open. The retry allows for the close call
    // reaching the fake after the task has finished.
    QTRY_COMPARE(_service->closed, QList<uint>({42u}));
    // The service going away does not make a cancel fail.
    waitTask(_notifications->show(DesktopNotifications::kIncomingCallId, u"Call"_s, QString(), u"{}"_s));
    _unregister();
    waitTask(_notifications->cancelIncomingCall());
}

void DesktopNotificationsTest::aRefusalThrows()
{
    _service->refuse = true;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, waitTask(_notifications->show(1, u"T"_s, u"B"_s, u"{}"_s)));
    // A service that answers with an error is still there, so the failure goes to the caller and
    // the tray is not tried.
    QVERIFY(_trayShown.isEmpty());
}

void DesktopNotificationsTest::withoutServiceTheTrayStandsIn()
{
    // Takes the fixture's fake off the bus, which also frees its object path for the late service
    // below.
    _unregister();
    // A bus name nobody owns and no desktop starts on demand.
    const QString absent = u"org.quorvel.test.AbsentNotifications"_s;
    DesktopNotifications notifications(DesktopNotifications::Options{
        .bus = QDBusConnection::sessionBus(),
        .service = absent,
        .trayMessage =
            [this](const QString& title, const QString& body) {
                if (_trayWorks)
                    _trayShown << title + u'|' + body;
                return _trayWorks;
            },
    });
    notifications.setTapHandler([this](const QJsonObject& payload) { _taps.append(payload); });
    // Permission is granted even without a service, while initialised() stays false, so the client
    // can still look for one later.
    QVERIFY(waitTask(notifications.requestPermission()));
    QVERIFY(!notifications.initialised());
    waitTask(notifications.show(1, QString(), u"first"_s, uR"({"id":"a"})"_s));
    waitTask(notifications.show(2, u"T"_s, u"second"_s, uR"({"id":"b"})"_s));
    QCOMPARE(_trayShown, QStringList({u"Quorvel|first"_s, u"T|second"_s}));
    notifications.trayMessageClicked();
    // A tray click does not say which message it belongs to, so the payload of the latest one,
    // "b", is delivered.
    QCOMPARE(_taps, QList<QJsonObject>({QJsonObject{{u"id"_s, u"b"_s}}}));
    // Neither a service nor a tray: the notification cannot be shown.
    _trayWorks = false;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, waitTask(notifications.show(3, u"T"_s, u"x"_s, u"{}"_s)));
    // A service that comes up later is used.
    QDBusConnection bus(kFakeConnection);
    FakeNotificationService late;
    // Uses the same connection as the fixture's fake; one path on a connection holds one object,
    // so this succeeds only after _unregister().
    QVERIFY(bus.registerObject(u"/org/freedesktop/Notifications"_s, &late, QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(absent));
    waitTask(notifications.show(4, u"T"_s, u"y"_s, u"{}"_s));
    // Just the new notification arrives; those shown in the tray or failed earlier are not sent
    // again.
    QCOMPARE(late.shown.size(), 1);
    QVERIFY(notifications.initialised());
    // The late service is a local object, so its name and path are released before it goes out of
    // scope.
    bus.unregisterService(absent);
    bus.unregisterObject(u"/org/freedesktop/Notifications"_s);
}

QTEST_MAIN(DesktopNotificationsTest)
#include "tst_desktop_notifications.moc"
