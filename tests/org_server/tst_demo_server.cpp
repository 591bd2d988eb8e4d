#include "http_probe.h"

#include "core/diag/diag_log.h"
#include "features/calls/call_service.h"
#include "support/task_wait.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kDemoData = QStringLiteral(QUORVEL_SOURCE_DIR "/demo/data");
const QByteArray kAmiraToken = "demo.amira.Qm9hcmQtc2VjcmV0YXJ5LTIwMjY";

// The demo server program on a free port, stopped when the test is done with it.
class DemoProcess {
public:
    explicit DemoProcess(const QString& dataDir)
    {
        _process.start(qEnvironmentVariable("QUORVEL_BUNDLE_DIR") + u"/quorvel-demo-server"_s,
                       {u"--port"_s, u"0"_s, u"--data"_s, dataDir});
        (void)QTest::qWaitFor(
            [this] { return _process.canReadLine() || _process.state() == QProcess::NotRunning; }, 10000);
        const QByteArray line = _process.readLine().trimmed();
        const qsizetype at = line.indexOf("http://");
        if (at >= 0)
            base = QString::fromUtf8(line.mid(at));
    }
    ~DemoProcess()
    {
        _process.terminate();
        _process.waitForFinished(5000);
    }

    QUrl url(const QString& path) const { return QUrl(base + path); }
    QProcess& process() { return _process; }

    QString base;

private:
    QProcess _process;
};

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// The demo organisation server program: what scripts/run-demo starts for the client.
class DemoServerTest : public QObject {
    Q_OBJECT

private slots:
    void announcesTheOrganisation();
    void signIn_data();
    void signIn();
    void hubsNeedASignedInUser();
    void mediaRoomsAreOffUntilCallScreensCome();
    void callsRingThroughTheSwitchboard();
    void goesDownAndComesBack();
    void dataFolderRoutes_data();
    void dataFolderRoutes();
    void refusesABrokenDataFolder_data();
    void refusesABrokenDataFolder();
};

void DemoServerTest::announcesTheOrganisation()
{
    DemoProcess demo(kDemoData);
    QVERIFY2(!demo.base.isEmpty(), demo.process().readAllStandardError());

    const HttpProbe probe = HttpProbe::send("GET", demo.url(u"/License/OrganizationInfo"_s));
    QCOMPARE(probe.status, 200);
    const QJsonObject info = QJsonDocument::fromJson(probe.body).object();
    QCOMPARE(info.value(u"success"_s), QJsonValue(true));
    QCOMPARE(info.value(u"customerName"_s).toString(), u"Northwind Holdings"_s);
    QCOMPARE(info.value(u"organizationApiUrl"_s).toString(), demo.base);
}

void DemoServerTest::signIn_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("fullName");

    QTest::newRow("demo user") << u"amira.haddad@northwind.example"_s << u"Demo!2026"_s << 200
                               << u"Amira Haddad"_s;
    QTest::newRow("letter case and spaces of the name")
        << u" Daniel.Okafor@Northwind.example "_s << u"Demo!2026"_s << 200 << u"Daniel Okafor"_s;
    QTest::newRow("wrong password") << u"amira.haddad@northwind.example"_s << u"demo!2026"_s << 401
                                    << QString();
    QTest::newRow("unknown user") << u"nobody@northwind.example"_s << u"Demo!2026"_s << 401 << QString();
    QTest::newRow("empty") << QString() << QString() << 400 << QString();
}

void DemoServerTest::signIn()
{
    QFETCH(QString, userName);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QString, fullName);

    DemoProcess demo(kDemoData);
    const QJsonObject body{{u"userName"_s, userName}, {u"password"_s, password}, {u"deviceType"_s, 1}};
    const HttpProbe probe = HttpProbe::send("POST", demo.url(u"/api/account/login"_s),
                                            QJsonDocument(body).toJson(QJsonDocument::Compact));
    QCOMPARE(probe.status, status);
    const QJsonObject answer = QJsonDocument::fromJson(probe.body).object();
    if (status == 200) {
        QCOMPARE(answer.value(u"status"_s).toString(), u"Success"_s);
        QVERIFY(!answer.value(u"accessToken"_s).toString().isEmpty());
        QCOMPARE(answer.value(u"user"_s)[u"fullName"_s].toString(), fullName);
        QVERIFY(!answer.value(u"user"_s)[u"id"_s].toString().isEmpty());
    } else {
        QVERIFY(!answer.value(u"message"_s).toString().isEmpty());
        QVERIFY(!answer.contains(u"accessToken"_s));
    }
}

void DemoServerTest::hubsNeedASignedInUser()
{
    DemoProcess demo(kDemoData);
    const QStringList hubs{u"/hubs/meeting-notifications"_s,
                           u"/hubs/governance-live"_s,
                           u"/hubs/laser-pointer"_s,
                           u"/hubs/audio-meeting"_s,
                           u"/hubs/call"_s,
                           u"/hubs/chat"_s};
    for (const QString& hub : hubs) {
        const QUrl negotiate = demo.url(hub + u"/negotiate?negotiateVersion=1"_s);
        QCOMPARE(HttpProbe::send("POST", negotiate).status, 401);
        const HttpProbe granted =
            HttpProbe::send("POST", negotiate, {}, {{"Authorization", "Bearer " + kAmiraToken}});
        QCOMPARE(granted.status, 200);
        const QString token = QJsonDocument::fromJson(granted.body)[u"connectionToken"_s].toString();

        QWebSocket socket;
        QUrl address = demo.url(hub + u"?id="_s + token);
        address.setScheme(u"ws"_s);
        QNetworkRequest upgrade(address);
        upgrade.setRawHeader("Authorization", "Bearer " + kAmiraToken);
        QByteArray received;
        connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& m) { received += m.toUtf8(); });
        connect(&socket, &QWebSocket::connected, [&] {
            socket.sendTextMessage(QString::fromUtf8(R"({"protocol":"json","version":1})"
                                                     "\x1e"));
        });
        socket.open(upgrade);
        QVERIFY2(QTest::qWaitFor([&] { return !received.isEmpty(); }, 5000), qPrintable(hub));
        QCOMPARE(received, "{}\x1e"_ba);
    }
}

void DemoServerTest::callsRingThroughTheSwitchboard()
{
    // The colleague's first call comes a second after the sign-in.
    qputenv("QUORVEL_DEMO_RING_AFTER", "1");
    DemoProcess demo(kDemoData);
    qunsetenv("QUORVEL_DEMO_RING_AFTER");
    DiagLog::instance().clear();
    const auto member = [&demo](const QByteArray& token) {
        const QString given = QString::fromLatin1(token);
        return std::make_unique<CallService>(QUrl(demo.base), [given]() -> QCoro::Task<std::optional<QString>> {
            co_return given;
        });
    };
    std::unique_ptr<CallService> amira = member(kAmiraToken);
    std::unique_ptr<CallService> daniel = member("demo.daniel.Q2hhaXItb2YtdGhlLWJvYXJkLTIw");
    QList<IncomingCall> amiraRings;
    QList<IncomingCall> danielRings;
    QList<CallEvent> amiraEvents;
    connect(amira.get(), &CallService::incoming, [&](const IncomingCall& c) { amiraRings.append(c); });
    connect(daniel.get(), &CallService::incoming, [&](const IncomingCall& c) { danielRings.append(c); });
    connect(amira.get(), &CallService::events, [&](const CallEvent& e) { amiraEvents.append(e); });
    testing::waitTask(amira->ensureConnected());
    testing::waitTask(daniel->ensureConnected());
    QVERIFY(amira->connected() && daniel->connected());

    QTRY_COMPARE_WITH_TIMEOUT(amiraRings.size(), 1, 10000);
    const IncomingCall colleague = amiraRings.first();
    QCOMPARE(colleague.callerName, u"Omar Saleh"_s);
    QCOMPARE(colleague.threadId, u"dm-omar"_s);
    QVERIFY(!colleague.video);
    QCOMPARE(colleague.memberCount, 2);
    testing::waitTask(amira->decline(colleague.callId));

    // Two members ring each other from a conversation they share.
    const std::optional<QJsonObject> placed = testing::waitTask(amira->startCall(u"dm-omar"_s, true));
    QVERIFY(placed);
    const QString callId = placed->value("callId"_L1).toString();
    // Daniel's own colleague may ring him too.
    const auto fromAmira = [&]() -> std::optional<IncomingCall> {
        for (const IncomingCall& c : danielRings) {
            if (c.callId == callId)
                return c;
        }
        return std::nullopt;
    };
    QTRY_VERIFY(fromAmira());
    QCOMPARE(fromAmira()->callerName, u"Amira Haddad"_s);
    QVERIFY(fromAmira()->video);
    QCOMPARE(fromAmira()->threadId, u"dm-omar"_s);
    testing::waitTask(daniel->accept(callId));
    QTRY_VERIFY(!amiraEvents.isEmpty());
    QCOMPARE(amiraEvents.last().kind, u"callAccepted"_s);
    QCOMPARE(amiraEvents.last().callId(), callId);
    QVERIFY2(!DiagLog::instance().dump().contains("FAIL"_L1), qPrintable(DiagLog::instance().dump()));
}

void DemoServerTest::mediaRoomsAreOffUntilCallScreensCome()
{
    DemoProcess demo(kDemoData);
    for (const QString& path :
         {u"/api/meetings/m-1/video/token?sessionDayId=d-1"_s, u"/api/call/token?callId=c-1&threadId=t-1"_s,
          u"/api/call/screen-token?callId=c-1&threadId=t-1"_s}) {
        QCOMPARE(HttpProbe::send("GET", demo.url(path)).status, 401);
        const HttpProbe probe =
            HttpProbe::send("GET", demo.url(path), {}, {{"Authorization", "Bearer " + kAmiraToken}});
        QCOMPARE(probe.status, 200);
        const QJsonObject answer = QJsonDocument::fromJson(probe.body).object();
        QCOMPARE(answer.value(u"videoEnabled"_s), QJsonValue(false));
    }
}

void DemoServerTest::goesDownAndComesBack()
{
    DemoProcess demo(kDemoData);
    const QList<QPair<QByteArray, QByteArray>> bearer{{"Authorization", "Bearer " + kAmiraToken}};
    const QUrl note = demo.url(u"/api/live-workspace/m-1/comments"_s);
    const HttpProbe created = HttpProbe::send("POST", note, R"({"text":"Agreed"})", bearer);
    QCOMPARE(created.status, 200);
    QVERIFY(!QJsonDocument::fromJson(created.body)[u"data"_s][u"commentId"_s].toString().isEmpty());
    QCOMPARE(HttpProbe::send("POST", demo.url(u"/api/desktop/resolutions/res-brd-dividend/vote"_s),
                             R"({"choice":"Yes"})", bearer)
                 .status,
             200);

    QCOMPARE(HttpProbe::send("POST", demo.url(u"/_demo/down"_s)).status, 200);
    // Down: no answer at all, as from a server that is gone.
    QCOMPARE(HttpProbe::send("GET", demo.url(u"/License/OrganizationInfo"_s)).status, 0);
    QCOMPARE(HttpProbe::send("POST", note, "{}", bearer).status, 0);

    QCOMPARE(HttpProbe::send("POST", demo.url(u"/_demo/up"_s)).status, 200);
    QCOMPARE(HttpProbe::send("GET", demo.url(u"/License/OrganizationInfo"_s)).status, 200);
}

void DemoServerTest::dataFolderRoutes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("name");

    QTest::newRow("file by path segment") << u"/api/things/alpha"_s << true << 200 << u"Alpha"_s;
    QTest::newRow("needs the token") << u"/api/things/alpha"_s << false << 401 << QString();
    QTest::newRow("no such file") << u"/api/things/beta"_s << true << 404 << QString();
    QTest::newRow("segment leaving the folder") << u"/api/things/..%2Fsecret"_s << true << 404 << QString();
    QTest::newRow("open route with its own status") << u"/api/plain"_s << false << 201 << u"Plain"_s;
}

void DemoServerTest::dataFolderRoutes()
{
    QFETCH(QString, path);
    QFETCH(bool, signedIn);
    QFETCH(int, status);
    QFETCH(QString, name);

    QTemporaryDir dir;
    writeFile(dir.filePath(u"routes.json"_s), R"({"routes": [
        {"method": "GET", "path": "/api/things/{id}", "file": "things/{id}.json", "auth": true},
        {"method": "GET", "path": "/api/plain", "file": "plain.json", "status": 201}]})");
    writeFile(dir.filePath(u"users.json"_s),
              R"({"users": [{"id": "1", "userName": "u", "password": "p", "token": "tok-9"}]})");
    writeFile(dir.filePath(u"things/alpha.json"_s), R"({"name": "Alpha", "link": "{{baseUrl}}/a"})");
    writeFile(dir.filePath(u"secret.json"_s), R"({"name": "Secret"})");
    writeFile(dir.filePath(u"plain.json"_s), R"({"name": "Plain"})");

    DemoProcess demo(dir.path());
    QVERIFY2(!demo.base.isEmpty(), demo.process().readAllStandardError());
    QList<QPair<QByteArray, QByteArray>> headers;
    if (signedIn)
        headers.append({"Authorization"_ba, "Bearer tok-9"_ba});
    const HttpProbe probe = HttpProbe::send("GET", demo.url(path), {}, headers);
    QCOMPARE(probe.status, status);
    const QJsonObject answer = QJsonDocument::fromJson(probe.body).object();
    if (!name.isEmpty())
        QCOMPARE(answer.value(u"name"_s).toString(), name);
    if (answer.contains(u"link"_s))
        QCOMPARE(answer.value(u"link"_s).toString(), demo.base + u"/a"_s);
}

void DemoServerTest::refusesABrokenDataFolder_data()
{
    QTest::addColumn<QByteArray>("routes");
    QTest::addColumn<QString>("message");

    QTest::newRow("no routes.json") << QByteArray() << u"No routes.json"_s;
    QTest::newRow("not JSON") << "{routes"_ba << u"routes.json"_s;
    QTest::newRow("unknown handler") << R"({"routes":[{"path":"/x","handler":"magic"}]})"_ba
                                     << u"unknown handler"_s;
}

void DemoServerTest::refusesABrokenDataFolder()
{
    QFETCH(QByteArray, routes);
    QFETCH(QString, message);

    QTemporaryDir dir;
    if (!routes.isEmpty())
        writeFile(dir.filePath(u"routes.json"_s), routes);
    DemoProcess demo(dir.path());
    QVERIFY(QTest::qWaitFor([&] { return demo.process().state() == QProcess::NotRunning; }, 5000));
    QCOMPARE(demo.process().exitCode(), 1);
    QVERIFY2(QString::fromUtf8(demo.process().readAllStandardError()).contains(message), qPrintable(message));
}

} // namespace quorvel

QTEST_GUILESS_MAIN(quorvel::DemoServerTest)
#include "tst_demo_server.moc"
