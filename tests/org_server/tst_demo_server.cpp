#include "core/network/signalr/hub_connection.h"
#include "http_probe.h"
#include "node_peer.h"
#include "scripted_livekit_server.h"
#include "task_wait.h"
#include "test_paths.h"

#include "core/diag/diag_log.h"
#include "features/calls/call_service.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kDemoData = testing::testPath("SOURCE_DIR") + u"/demo/data"_s;
const QByteArray kAmiraToken = "demo.amira.Qm9hcmQtc2VjcmV0YXJ5LTIwMjY";

// The demo server program on a free port, stopped when the test is done with it.
class DemoProcess {
public:
    explicit DemoProcess(const QString& dataDir, const QStringList& more = {},
                         const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        _process.setProcessEnvironment(environment);
        _process.start(qEnvironmentVariable("QUORVEL_BUNDLE_DIR") + u"/quorvel-demo-server"_s,
                       QStringList{u"--port"_s, u"0"_s, u"--data"_s, dataDir} + more);
        (void)QTest::qWaitFor(
            [this] { return _process.canReadLine() || _process.state() == QProcess::NotRunning; }, 30000);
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

// This process's environment with the media room's Node packages (the server and the LiveKit SDK) on
// NODE_PATH; what is missing when they are not installed, else "".
QString withMediaPeers(QProcessEnvironment& environment)
{
    QString problem;
    const QString modules = NodePeer::modulesDir(u"livekit"_s, u"@livekit/rtc-node"_s, &problem);
    environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"NODE_PATH"_s, modules);
    return modules.isEmpty() ? problem : QString();
}

// The demo with its media room and `wait` (one of its QUORVEL_DEMO_* waits) at one second; none, and what is
// missing in `problem`, without the media room's Node packages.
std::unique_ptr<DemoProcess> demoWithMediaRoom(const QString& wait, QString* problem)
{
    QProcessEnvironment environment;
    *problem = withMediaPeers(environment);
    if (!problem->isEmpty())
        return nullptr;
    environment.insert(wait, u"1"_s);
    return std::make_unique<DemoProcess>(kDemoData, QStringList{u"--media-room"_s, testing::kServerScript},
                                         environment);
}

// Amira's call service on the demo.
std::unique_ptr<CallService> amiraCalls(const DemoProcess& demo)
{
    const QString given = QString::fromLatin1(kAmiraToken);
    return std::make_unique<CallService>(
        QUrl(demo.base), [given]() -> QCoro::Task<std::optional<QString>> { co_return given; });
}

// Amira's SDK peer in the media room of the call, by the token the demo gives her; none without a token.
std::unique_ptr<NodePeer> joinCallRoom(DemoProcess& demo, const QString& callId)
{
    const HttpProbe probe =
        HttpProbe::send("GET", demo.url(u"/api/call/token?callId=%1&threadId=dm-omar"_s.arg(callId)), {},
                        {{"Authorization", "Bearer " + kAmiraToken}});
    const QJsonObject token = QJsonDocument::fromJson(probe.body).object();
    if (probe.status != 200 || token.value("videoEnabled"_L1) != QJsonValue(true))
        return nullptr;
    return std::make_unique<NodePeer>(testing::kPeers, testing::kSdkScript,
                                      QStringList{token.value("url"_L1).toString(),
                                                  token.value("token"_L1).toString(),
                                                  u"{\"greet\": false}"_s});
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
    void theMediaRoomAdmitsTheSignedInPerson();
    void aColleagueAnswersAMembersCall();
    void aColleaguesCallTakenIsTalkedIn();
    void aGroupCallIsTakenByOneColleague();
    void guestCallsOfAmira();
    void callsRingThroughTheSwitchboard();
    void goesDownAndComesBack();
    void dataFolderRoutes_data();
    void dataFolderRoutes();
    void refusesABrokenDataFolder_data();
    void refusesABrokenDataFolder();
    void audioRoomsRelayBetweenMembers();
    void meetingRecordingsAreKept();
    void serverRecordingsOfMeetings();
    void helpAssistantAnswers_data();
    void helpAssistantAnswers();
    void helpAssistantStatus_data();
    void helpAssistantStatus();
    void signatureTasksOfAmiraAreOnePerDocument();
    void heardFileAnswersTheClips();
    void aGuestByPinMeetsTheScriptedHost();
    void aGuestLetInJoinsTheHostsCall();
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
        return std::make_unique<CallService>(
            QUrl(demo.base), [given]() -> QCoro::Task<std::optional<QString>> { co_return given; });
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
    QCOMPARE(colleague.callerPhoto, u"/user-content/photos/omar-saleh.png"_s);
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
    testing::waitTask(amira->leave(callId));
    testing::waitTask(daniel->leave(callId));
    QVERIFY2(!DiagLog::instance().dump().contains("FAIL"_L1), qPrintable(DiagLog::instance().dump()));

    // Each member's history holds their own calls of this run, newest first, above the older ones.
    const auto historyOf = [&demo](const QByteArray& token) {
        const HttpProbe probe = HttpProbe::send("GET", demo.url(u"/api/call/history?take=80"_s), {},
                                                {{"Authorization", "Bearer " + token}});
        QHash<QString, QJsonObject> byId;
        for (const QJsonValue& call : QJsonDocument::fromJson(probe.body)["calls"_L1].toArray())
            byId.insert(call["callId"_L1].toString(), call.toObject());
        return byId;
    };
    QTRY_VERIFY(historyOf(kAmiraToken).value(callId).contains("durationSeconds"_L1));
    const QHash<QString, QJsonObject> amiras = historyOf(kAmiraToken);
    const QHash<QString, QJsonObject> daniels = historyOf("demo.daniel.Q2hhaXItb2YtdGhlLWJvYXJkLTIw");
    struct Expected {
        QJsonObject entry;
        bool outgoing;
        bool missed;
        QString caller;
        bool timed;
    };
    const QList<Expected> expected{
        {amiras.value(colleague.callId), false, true, u"Omar Saleh"_s, false},
        {amiras.value(callId), true, false, QString(), true},
        {daniels.value(callId), false, false, u"Amira Haddad"_s, true},
    };
    for (const Expected& e : expected) {
        QVERIFY(!e.entry.isEmpty());
        QCOMPARE(e.entry.value("outgoing"_L1), QJsonValue(e.outgoing));
        QCOMPARE(e.entry.value("missed"_L1), QJsonValue(e.missed));
        QCOMPARE(e.entry.value("callerName"_L1).toString(), e.caller);
        QCOMPARE(e.entry.contains("durationSeconds"_L1), e.timed);
        const QDateTime started =
            QDateTime::fromString(e.entry.value("startedUtc"_L1).toString(), Qt::ISODate);
        QVERIFY(qAbs(started.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    }
    // The colleague's ring to Amira is hers alone.
    QVERIFY(!daniels.contains(colleague.callId));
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

// With its media room, calls and the video meetings answer tokens the scripted media server accepts.
void DemoServerTest::theMediaRoomAdmitsTheSignedInPerson()
{
    QProcessEnvironment environment;
    const QString missing = withMediaPeers(environment);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    DemoProcess demo(kDemoData,
                     {u"--media-room"_s, testing::testPath("LIVEKIT_SCRIPTS") + u"/livekit_server.js"_s},
                     environment);
    QVERIFY(!demo.base.isEmpty());
    const QList<QPair<QByteArray, QByteArray>> bearer{{"Authorization", "Bearer " + kAmiraToken}};
    const auto answer = [&](const QString& path) {
        const HttpProbe probe = HttpProbe::send("GET", demo.url(path), {}, bearer);
        return probe.status == 200 ? QJsonDocument::fromJson(probe.body).object() : QJsonObject{};
    };
    // The running live meeting keeps its audio on the mesh.
    QCOMPARE(answer(u"/api/meetings/m-1/video/token?sessionDayId=d-1"_s).value(u"videoEnabled"_s),
             QJsonValue(false));
    const QList<std::pair<QString, QString>> admitted{
        {u"/api/meetings/media-gallery/video/token"_s, u"amira.haddad@northwind.example"_s},
        {u"/api/call/token?callId=c-1&threadId=t-1"_s, u"amira.haddad@northwind.example"_s},
        {u"/api/call/screen-token?callId=c-1&threadId=t-1"_s, u"amira.haddad@northwind.example#screen"_s}};
    for (const auto& [path, identity] : admitted) {
        QCOMPARE(HttpProbe::send("GET", demo.url(path)).status, 401);
        const QJsonObject token = answer(path);
        QCOMPARE(token.value(u"videoEnabled"_s), QJsonValue(true));
        QCOMPARE(token.value(u"identity"_s).toString(), identity);
        QCOMPARE(token.value(u"displayName"_s).toString(), u"Amira Haddad"_s);
        QCOMPARE(token.value(u"roomName"_s).toString(), u"board"_s);
        const QUrl room(token.value(u"url"_s).toString());
        QCOMPARE(room.host(), u"127.0.0.1"_s);
        // The media server itself takes the token for its room, and refuses one it did not sign.
        QUrl validate = room.resolved(QUrl(u"/rtc/validate"_s));
        validate.setQuery(u"access_token="_s + token.value(u"token"_s).toString());
        QCOMPARE(HttpProbe::send("GET", validate).status, 200);
        validate.setQuery(u"access_token="_s + token.value(u"token"_s).toString().chopped(2) + u"xx"_s);
        QCOMPARE(HttpProbe::send("GET", validate).status, 401);
    }
}

// With its media room, a member's call is answered by the conversation's colleague, who talks, chats and
// hangs up when asked; the call is then in the member's history.
void DemoServerTest::aColleagueAnswersAMembersCall()
{
    QString problem;
    const std::unique_ptr<DemoProcess> started = demoWithMediaRoom(u"QUORVEL_DEMO_ANSWER_AFTER"_s, &problem);
    QVERIFY2(started && !started->base.isEmpty(), qPrintable(problem));
    DemoProcess& demo = *started;
    const QList<QPair<QByteArray, QByteArray>> bearer{{"Authorization", "Bearer " + kAmiraToken}};

    const std::unique_ptr<CallService> calls = amiraCalls(demo);
    CallService& amira = *calls;
    QList<CallEvent> events;
    connect(&amira, &CallService::events, [&](const CallEvent& e) { events.append(e); });
    const auto heard = [&](const QString& kind) {
        return std::any_of(events.cbegin(), events.cend(), [&](const CallEvent& e) {
            return e.kind == kind && e.payload.value("userId"_L1).toString() == u"c-omar"_s;
        });
    };
    testing::waitTask(amira.ensureConnected());
    const std::optional<QJsonObject> placed = testing::waitTask(amira.startCall(u"dm-omar"_s, true));
    QVERIFY(placed);
    const QString callId = placed->value("callId"_L1).toString();
    QVERIFY(!callId.isEmpty());

    // Amira on the line with the LiveKit SDK, in a room of the calls' own: nobody there but the colleague.
    const std::unique_ptr<NodePeer> sdk = joinCallRoom(demo, callId);
    QVERIFY(sdk);
    NodePeer& line = *sdk;
    QVERIFY2(line.waitFor(u"connected"_s, 1, 30000), line.transcript());
    QCOMPARE(line.events(u"connected"_s).first().value("remote"_L1).toArray(), QJsonArray());

    QTRY_VERIFY_WITH_TIMEOUT(heard(u"callAccepted"_s), 15000);
    const QString omar = u"omar.saleh@northwind.example"_s;
    QVERIFY2(testing::reportsTone(line, omar, {}, 660), line.transcript());
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     for (const QJsonObject& e : line.events(u"subscribed"_s)) {
                         if (e.value("identity"_L1).toString() == omar && e.value("kind"_L1) == "video"_L1)
                             return true;
                     }
                     return false;
                 },
                 20000),
             line.transcript());

    // Each chat line has an answer, under the colleague's name; a goodbye ends the colleague's side.
    const auto say = [&](const QString& text) {
        const QJsonObject chat{{u"t"_s, u"chat"_s}, {u"name"_s, u"Amira Haddad"_s}, {u"text"_s, text}};
        line.send({{u"cmd"_s, u"send"_s},
                   {u"topic"_s, u"quorvel-call-chat"_s},
                   {u"payload"_s, QString::fromUtf8(QJsonDocument(chat).toJson(QJsonDocument::Compact))}});
    };
    const auto received = [&](const QString& topic) {
        QList<QJsonObject> out;
        for (const QJsonObject& e : line.events(u"data"_s)) {
            if (e.value("identity"_L1).toString() == omar && e.value("topic"_L1).toString() == topic)
                out.append(e);
        }
        return out;
    };
    say(u"Can you hear me?"_s);
    QTRY_COMPARE_WITH_TIMEOUT(received(u"quorvel-call-chat"_s).size(), 1, 15000);
    const QJsonObject reply =
        QJsonDocument::fromJson(
            received(u"quorvel-call-chat"_s).first().value("payload"_L1).toString().toUtf8())
            .object();
    QCOMPARE(reply.value("t"_L1).toString(), u"chat"_s);
    QCOMPARE(reply.value("name"_L1).toString(), u"Omar Saleh"_s);
    QCOMPARE(reply.value("text"_L1).toString(), u"Yes, I can hear you clearly."_s);
    QVERIFY(!heard(u"participantLeft"_s));

    say(u"I have to go, bye!"_s);
    QTRY_COMPARE_WITH_TIMEOUT(received(u"quorvel-call-bye"_s).size(), 1, 15000);
    QCOMPARE(received(u"quorvel-call-bye"_s).first().value("payload"_L1).toString(), u"bye"_s);
    QTRY_VERIFY_WITH_TIMEOUT(heard(u"participantLeft"_s), 15000);

    testing::waitTask(amira.leave(callId));
    line.closeInput();
    QVERIFY(line.waitForExit(20000));
    const HttpProbe history = HttpProbe::send("GET", demo.url(u"/api/call/history"_s), {}, bearer);
    QCOMPARE(history.status, 200);
    const QJsonObject latest = QJsonDocument::fromJson(history.body)["calls"_L1][0].toObject();
    QCOMPARE(latest.value("callId"_L1).toString(), callId);
    QCOMPARE(latest.value("outgoing"_L1), QJsonValue(true));
    QCOMPARE(latest.value("video"_L1), QJsonValue(true));
    QVERIFY(latest.value("durationSeconds"_L1).toInt() >= 1);
}

// A member who takes the call a colleague places finds the colleague on the line.
void DemoServerTest::aColleaguesCallTakenIsTalkedIn()
{
    QString problem;
    const std::unique_ptr<DemoProcess> started = demoWithMediaRoom(u"QUORVEL_DEMO_RING_AFTER"_s, &problem);
    QVERIFY2(started && !started->base.isEmpty(), qPrintable(problem));
    DemoProcess& demo = *started;
    const std::unique_ptr<CallService> calls = amiraCalls(demo);
    CallService& amira = *calls;
    QList<IncomingCall> rings;
    connect(&amira, &CallService::incoming, [&](const IncomingCall& c) { rings.append(c); });
    testing::waitTask(amira.ensureConnected());
    QTRY_COMPARE_WITH_TIMEOUT(rings.size(), 1, 15000);
    const IncomingCall ring = rings.first();
    QCOMPARE(ring.callerName, u"Omar Saleh"_s);
    QVERIFY(!ring.video);

    testing::waitTask(amira.accept(ring.callId));
    const std::unique_ptr<NodePeer> line = joinCallRoom(demo, ring.callId);
    QVERIFY(line);
    QVERIFY2(line->waitFor(u"connected"_s, 1, 30000), line->transcript());
    const QString omar = u"omar.saleh@northwind.example"_s;
    QVERIFY2(testing::reportsTone(*line, omar, {}, 660), line->transcript());
    // A voice call: his microphone, and no camera. The room hands on his picture with him.
    const QList<QJsonObject> tracks = line->events(u"subscribed"_s);
    QVERIFY(std::none_of(tracks.cbegin(), tracks.cend(),
                         [](const QJsonObject& e) { return e.value("kind"_L1).toString() == u"video"_s; }));
    QCOMPARE(tracks.first().value("metadata"_L1).toString(), u"/user-content/photos/omar-saleh.png"_s);
    const HttpProbe photo = HttpProbe::send("GET", demo.url(u"/user-content/photos/omar-saleh.png"_s), {},
                                            {{"Authorization", "Bearer " + kAmiraToken}});
    QCOMPARE(photo.status, 200);
    QVERIFY(photo.body.startsWith("\x89PNG"));

    testing::waitTask(amira.leave(ring.callId));
    line->closeInput();
    QVERIFY(line->waitForExit(20000));
    // Taken, so not missed, and timed from when she took it.
    const HttpProbe history = HttpProbe::send("GET", demo.url(u"/api/call/history"_s), {},
                                              {{"Authorization", "Bearer " + kAmiraToken}});
    const QJsonObject latest = QJsonDocument::fromJson(history.body)["calls"_L1][0].toObject();
    QCOMPARE(latest.value("callId"_L1).toString(), ring.callId);
    QCOMPARE(latest.value("outgoing"_L1), QJsonValue(false));
    QCOMPARE(latest.value("missed"_L1), QJsonValue(false));
    QCOMPARE(latest.value("callerName"_L1).toString(), u"Omar Saleh"_s);
    QVERIFY(latest.value("durationSeconds"_L1).toInt() >= 1);
}

// A call to a group conversation: its first colleague takes it, and nobody declines (a decline while the
// caller is still alone in the room would end the call for her).
void DemoServerTest::aGroupCallIsTakenByOneColleague()
{
    QString problem;
    const std::unique_ptr<DemoProcess> started = demoWithMediaRoom(u"QUORVEL_DEMO_ANSWER_AFTER"_s, &problem);
    QVERIFY2(started && !started->base.isEmpty(), qPrintable(problem));
    const std::unique_ptr<CallService> calls = amiraCalls(*started);
    CallService& amira = *calls;
    QList<CallEvent> events;
    connect(&amira, &CallService::events, [&](const CallEvent& e) { events.append(e); });
    testing::waitTask(amira.ensureConnected());
    const std::optional<QJsonObject> placed = testing::waitTask(amira.startCall(u"grp-audit"_s, false));
    QVERIFY(placed);
    const QString callId = placed->value("callId"_L1).toString();
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(events.cbegin(), events.cend(),
                                         [](const CallEvent& e) { return e.kind == u"callAccepted"_s; }),
                             15000);
    QTest::qWait(500);
    QStringList kinds;
    for (const CallEvent& e : events)
        kinds << e.kind + u" "_s + e.payload.value("userId"_L1).toString();
    QCOMPARE(kinds, QStringList{u"callAccepted c-omar"_s});
    testing::waitTask(amira.leave(callId));
}

void DemoServerTest::guestCallsOfAmira()
{
    DemoProcess demo(kDemoData);
    const QList<QPair<QByteArray, QByteArray>> bearer{{"Authorization", "Bearer " + kAmiraToken}};
    const auto get = [&](const QString& path) {
        const HttpProbe probe = HttpProbe::send("GET", demo.url(path), {}, bearer);
        [&] { QCOMPARE(probe.status, 200); }();
        return QJsonDocument::fromJson(probe.body).object();
    };
    const auto titles = [](const QJsonArray& list) {
        QStringList out;
        for (const QJsonValue& v : list)
            out.append(v[u"title"_s].toString());
        return out;
    };

    // The call history: the hosted code, the call running now, tomorrow's and the ended one.
    QCOMPARE(HttpProbe::send("GET", demo.url(u"/api/call-invite/mine?includePast=true"_s)).status, 401);
    const QJsonArray mine = get(u"/api/call-invite/mine?includePast=true"_s).value(u"calls"_s).toArray();
    QCOMPARE(mine.size(), 4);
    QCOMPARE(titles(mine).filter(u"Vendor due diligence"_s).size(), 1);

    const QJsonArray upcoming =
        get(u"/api/call-invite/scheduled?includePast=false"_s).value(u"scheduled"_s).toArray();
    QCOMPARE(titles(upcoming), (QStringList{u"Q4 results briefing with Gulf Advisory"_s,
                                            u"Strategy offsite planning with the facilitators"_s}));
    QCOMPARE(upcoming.at(0)[u"isLive"_s], QJsonValue(true));
    QCOMPARE(upcoming.at(1)[u"isStarted"_s], QJsonValue(false));
    const QDateTime tomorrow =
        QDateTime::fromString(upcoming.at(1)[u"scheduledStartUtc"_s].toString(), Qt::ISODateWithMs)
            .toLocalTime();
    QCOMPARE(tomorrow.date(), QDate::currentDate().addDays(1));
    QCOMPARE(tomorrow.time(), QTime(10, 0));
    QCOMPARE(get(u"/api/call-invite/scheduled?includePast=true"_s).value(u"scheduled"_s).toArray().size(), 3);

    const QJsonArray invitees =
        get(u"/api/call-invite/gci-2026-0421/details"_s).value(u"recipients"_s).toArray();
    QCOMPARE(invitees.size(), 3);
    QCOMPARE(invitees.at(2)[u"name"_s].toString(), u"حصة القحطاني"_s);
    const QJsonArray lobby = get(u"/api/call-invite/gci-2026-0418/guests"_s).value(u"guests"_s).toArray();
    QCOMPARE(lobby.size(), 1);
    QCOMPARE(lobby.at(0)[u"status"_s].toString(), u"pending"_s);

    // The hosted code opens a host session with real tokens for the media room.
    const HttpProbe hosted =
        HttpProbe::send("POST", demo.url(u"/api/call-invite/by-code/BOARD-PREP/host"_s), {}, bearer);
    QCOMPARE(hosted.status, 200);
    const QJsonObject session = QJsonDocument::fromJson(hosted.body).object();
    QCOMPARE(session.value(u"pin"_s).toString(), u"418203"_s);
    QCOMPARE(session.value(u"joinUrl"_s).toString(), demo.base + u"/j/BOARD-PREP"_s);
    QCOMPARE(session.value(u"hostToken"_s).toString().count(u'.'), 2);
    QVERIFY(!session.value(u"screenToken"_s).toString().isEmpty());
    // Another member is not its host.
    QCOMPARE(HttpProbe::send("POST", demo.url(u"/api/call-invite/by-code/BOARD-PREP/host"_s), {},
                             {{"Authorization", "Bearer demo.daniel.Q2hhaXItb2YtdGhlLWJvYXJkLTIw"}})
                 .status,
             403);

    // "Rejoin" on the call running now starts its host session again; leaving it ends the call, which
    // the list then shows as ended (the client loads it again) and which cannot be started once more.
    const QUrl q4 = demo.url(u"/api/call-invite/gci-2026-0418/start"_s);
    const HttpProbe rejoined = HttpProbe::send("POST", q4, {}, bearer);
    QCOMPARE(rejoined.status, 200);
    const QJsonObject again = QJsonDocument::fromJson(rejoined.body).object();
    QCOMPARE(again.value(u"title"_s).toString(), u"Q4 results briefing with Gulf Advisory"_s);
    QCOMPARE(again.value(u"hostToken"_s).toString().count(u'.'), 2);
    QVERIFY(!again.value(u"url"_s).toString().isEmpty());
    QCOMPARE(HttpProbe::send("POST", demo.url(u"/api/call-invite/gci-2026-0418/end"_s), {}, bearer).status,
             200);
    const QJsonArray ended = get(u"/api/call-invite/mine?includePast=true"_s).value(u"calls"_s).toArray();
    const auto q4Entry = std::find_if(ended.cbegin(), ended.cend(), [](const QJsonValue& v) {
        return v[u"inviteId"_s].toString() == u"gci-2026-0418"_s;
    });
    QVERIFY(q4Entry != ended.cend());
    QCOMPARE((*q4Entry)[u"isEnded"_s], QJsonValue(true));
    QCOMPARE(HttpProbe::send("POST", q4, {}, bearer).status, 404);

    // A guest joins with the PIN, without signing in, and waits in the lobby.
    const HttpProbe joined =
        HttpProbe::send("POST", demo.url(u"/api/guest/join"_s), R"({"code":"418203","name":"Jonas Meyer"})");
    QCOMPARE(joined.status, 200);
    const QJsonObject ticket = QJsonDocument::fromJson(joined.body).object();
    QCOMPARE(ticket.value(u"status"_s).toString(), u"pending"_s);
    const HttpProbe polled =
        HttpProbe::send("GET", demo.url(u"/api/guest/ticket/"_s + ticket.value(u"ticketId"_s).toString()));
    QCOMPARE(QJsonDocument::fromJson(polled.body)[u"status"_s].toString(), u"pending"_s);
    QCOMPARE(
        HttpProbe::send("POST", demo.url(u"/api/guest/join"_s), R"({"code":"VENDOR-DD","name":"X"})").status,
        404);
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

// The audio-meeting hub of the demo: rooms by meeting, the roster, relays and departures.
void DemoServerTest::audioRoomsRelayBetweenMembers()
{
    DemoProcess demo(kDemoData);
    const auto connect = [&](QList<QPair<QString, QJsonObject>>* heard) {
        HubConnectionOptions options;
        options.url = demo.url(u"/hubs/audio-meeting"_s);
        options.accessTokenFactory = []() -> QCoro::Task<QString> {
            co_return QString::fromLatin1(kAmiraToken);
        };
        auto hub = std::make_unique<HubConnection>(options);
        for (const QString& event :
             {u"audioPeerJoined"_s, u"audioPeerLeft"_s, u"audioSdp"_s, u"audioMuteChanged"_s})
            hub->on(event, [heard, event](const QJsonArray& a) {
                heard->append({event, a.first().toObject()});
            });
        testing::waitTask(hub->start());
        return hub;
    };
    const QJsonArray join{QJsonObject{
        {u"meetingId"_s, u"m-1"_s}, {u"sessionDayId"_s, u"d-1"_s}, {u"displayName"_s, u"Amira Haddad"_s}}};
    QList<QPair<QString, QJsonObject>> firstHeard, secondHeard;
    const std::unique_ptr<HubConnection> first = connect(&firstHeard);
    const QJsonObject roster1 = testing::waitTask(first->invoke(u"JoinAudioRoom"_s, join)).toObject();
    QCOMPARE(roster1.value(u"selfPeerId"_s).toString(), first->connectionId());
    QCOMPARE(roster1.value(u"existingPeers"_s).toArray().size(), 0);

    const std::unique_ptr<HubConnection> second = connect(&secondHeard);
    const QJsonObject roster2 = testing::waitTask(second->invoke(u"JoinAudioRoom"_s, join)).toObject();
    QCOMPARE(roster2.value(u"existingPeers"_s).toArray().first()[u"peerId"_s].toString(),
             first->connectionId());
    QTRY_COMPARE(firstHeard.value(0).first, u"audioPeerJoined"_s);
    QCOMPARE(firstHeard.value(0).second.value(u"peerId"_s).toString(), second->connectionId());

    testing::waitTask(second->invoke(u"RelaySdp"_s, {QJsonObject{{u"meetingId"_s, u"m-1"_s},
                                                                 {u"toPeerId"_s, first->connectionId()},
                                                                 {u"sdpType"_s, u"offer"_s},
                                                                 {u"sdp"_s, u"v=0"_s}}}));
    QTRY_COMPARE(firstHeard.size(), 2);
    QCOMPARE(firstHeard[1].first, u"audioSdp"_s);
    QCOMPARE(firstHeard[1].second, (QJsonObject{{u"fromPeerId"_s, second->connectionId()},
                                                {u"sdpType"_s, u"offer"_s},
                                                {u"sdp"_s, u"v=0"_s}}));
    testing::waitTask(
        second->invoke(u"UpdateMute"_s, {QJsonObject{{u"meetingId"_s, u"m-1"_s}, {u"isMuted"_s, false}}}));
    QTRY_COMPARE(firstHeard.size(), 3);
    QCOMPARE(firstHeard[2].second,
             (QJsonObject{{u"peerId"_s, second->connectionId()}, {u"isMuted"_s, false}}));

    const QString secondId = second->connectionId();
    testing::waitTask(second->stop());
    QTRY_COMPARE(firstHeard.size(), 4);
    QCOMPARE(firstHeard[3].first, u"audioPeerLeft"_s);
    QCOMPARE(firstHeard[3].second.value(u"peerId"_s).toString(), secondId);
    // Nothing of the other member reached the newcomer but its own roster.
    QVERIFY(secondHeard.isEmpty());
    testing::waitTask(first->stop());
}

// The device-side recorder's routes: the session and the uploaded chunks, kept for whoever runs the demo.
void DemoServerTest::meetingRecordingsAreKept()
{
    DemoProcess demo(kDemoData);
    const QList<QPair<QByteArray, QByteArray>> signedIn{{"Authorization", "Bearer " + kAmiraToken}};
    const QUrl active = demo.url(u"/api/meetings/m-1/ai-recording-sessions/active"_s);
    QCOMPARE(HttpProbe::send("GET", active).status, 401);
    QCOMPARE(HttpProbe::send("GET", active, {}, signedIn).status, 404);
    const HttpProbe created =
        HttpProbe::send("POST", demo.url(u"/api/meetings/m-1/ai-recording-sessions"_s), {}, signedIn);
    QCOMPARE(created.status, 201);
    const QString session = QJsonDocument::fromJson(created.body)[u"id"_s].toString();
    QVERIFY(!session.isEmpty());
    const HttpProbe now = HttpProbe::send("GET", active, {}, signedIn);
    QCOMPARE(QJsonDocument::fromJson(now.body)[u"sessionId"_s].toString(), session);

    const QString name = u"meetingrec_Amira_%1.m4a"_s.arg(QDateTime::currentMSecsSinceEpoch());
    const QByteArray audio(3000, 'x');
    const QByteArray body = "--b0undary\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
                            name.toUtf8() + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + audio +
                            "\r\n--b0undary--\r\n";
    QList<QPair<QByteArray, QByteArray>> multipart = signedIn;
    multipart.append(
        qMakePair(QByteArray("Content-Type"), QByteArray("multipart/form-data; boundary=b0undary")));
    const HttpProbe uploaded =
        HttpProbe::send("POST",
                        demo.url(u"/api/meetings/m-1/ai-recording-tracks?language=en&sessionId="_s + session +
                                 u"&speakerName=Amira&recordedStartUtc=2026-03-09T14%3A05%3A07.250Z"_s),
                        body, multipart);
    QCOMPARE(uploaded.status, 201);
    QDir kept(QDir::tempPath() + u"/quorvel-demo-recordings"_s);
    const QStringList files = kept.entryList({u"*_"_s + name}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile file(kept.filePath(files.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), audio);
    file.remove();
}

void DemoServerTest::serverRecordingsOfMeetings()
{
    DemoProcess demo(kDemoData);
    const QList<QPair<QByteArray, QByteArray>> signedIn{{"Authorization", "Bearer " + kAmiraToken}};
    const auto items = [&](const QString& meeting) {
        const HttpProbe list =
            HttpProbe::send("GET", demo.url(u"/api/meetings/%1/recordings"_s.arg(meeting)), {}, signedIn);
        return QJsonDocument::fromJson(list.body)[u"items"_s].toArray();
    };
    QCOMPARE(HttpProbe::send("GET", demo.url(u"/api/meetings/brd-2026-12/recordings"_s)).status, 401);
    // The board meeting is being recorded already.
    QCOMPARE(items(u"brd-2026-12"_s).first()[u"status"_s].toString(), u"Recording"_s);

    // The running committee meeting: start, hide the agenda, stop.
    const QString running = u"c7a4e2f0-3b9d-4f18-a6e5-2d41b8c09f37"_s;
    const HttpProbe started = HttpProbe::send(
        "POST", demo.url(u"/api/meetings/%1/recording/start?sessionDayId=day-1"_s.arg(running)), {},
        signedIn);
    QCOMPARE(started.status, 200);
    const QString id = QJsonDocument::fromJson(started.body)[u"id"_s].toString();
    QCOMPARE(items(running).first()[u"status"_s].toString(), u"Recording"_s);
    QList<QPair<QByteArray, QByteArray>> json = signedIn;
    json.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    QCOMPARE(HttpProbe::send("POST", demo.url(u"/api/meetings/%1/recording/agenda-hidden"_s.arg(running)),
                             R"({"hidden":true})", json)
                 .status,
             200);
    QVERIFY(items(running).first()[u"agendaHidden"_s].toBool());
    QCOMPARE(HttpProbe::send("POST", demo.url(u"/api/recordings/%1/stop"_s.arg(id)), {}, signedIn).status,
             200);
    QCOMPARE(items(running).first()[u"status"_s].toString(), u"Completed"_s);
    // Refusals: no recording runs for the agenda, recording is off for the offsite.
    QCOMPARE(HttpProbe::send("POST", demo.url(u"/api/meetings/%1/recording/agenda-hidden"_s.arg(running)),
                             R"({"hidden":true})", json)
                 .status,
             400);
    QCOMPARE(HttpProbe::send("POST", demo.url(u"/api/meetings/str-2027-01/recording/start"_s), {}, signedIn)
                 .status,
             400);
}

} // namespace quorvel

namespace quorvel {

void DemoServerTest::helpAssistantAnswers_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answerStart");

    QTest::newRow("vote") << u"How do I vote on a resolution?"_s << u"Open Resolutions from the side menu"_s;
    QTest::newRow("capitals") << u"SURVEY results?"_s << u"Surveys sent to you"_s;
    QTest::newRow("a word inside another is not that word")
        << u"How do I assign an action to Omar?"_s << u"Your action items are under Tasks"_s;
    QTest::newRow("plural") << u"Where are my signatures?"_s << u"Documents waiting for your signature"_s;
    QTest::newRow("arabic") << u"كيف أصوت في التصويت؟"_s << u"افتح «القرارات»"_s;
    QTest::newRow("arabic word with its article") << u"أين القرارات؟"_s << u"افتح «القرارات»"_s;
    QTest::newRow("nothing known") << u"What is the weather?"_s << u"I can help with meetings"_s;
    QTest::newRow("nothing known, arabic") << u"كم الساعة؟"_s << u"أقدر أساعدك"_s;
}

void DemoServerTest::helpAssistantAnswers()
{
    QFETCH(QString, question);
    QFETCH(QString, answerStart);

    DemoProcess demo(kDemoData);
    const QByteArray body =
        QJsonDocument(QJsonObject{{u"question"_s, question}, {u"history"_s, QJsonArray{}}})
            .toJson(QJsonDocument::Compact);
    QCOMPARE(HttpProbe::send("POST", demo.url(u"/HelpAssistant/Ask"_s), body).status, 401);
    const HttpProbe probe = HttpProbe::send("POST", demo.url(u"/HelpAssistant/Ask"_s), body,
                                            {{"Authorization", "Bearer " + kAmiraToken}});
    QCOMPARE(probe.status, 200);
    const QJsonObject answer = QJsonDocument::fromJson(probe.body).object();
    QCOMPARE(answer.value(u"success"_s), QJsonValue(true));
    QVERIFY2(answer.value(u"answer"_s).toString().startsWith(answerStart),
             qPrintable(answer.value(u"answer"_s).toString()));
}

void DemoServerTest::helpAssistantStatus_data()
{
    QTest::addColumn<QString>("unavailable");
    QTest::addColumn<bool>("available");

    QTest::newRow("available") << QString() << true;
    QTest::newRow("switched off") << u"1"_s << false;
}

void DemoServerTest::helpAssistantStatus()
{
    QFETCH(QString, unavailable);
    QFETCH(bool, available);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"QUORVEL_DEMO_ASSISTANT_UNAVAILABLE"_s);
    if (!unavailable.isEmpty())
        environment.insert(u"QUORVEL_DEMO_ASSISTANT_UNAVAILABLE"_s, unavailable);
    DemoProcess demo(kDemoData, {}, environment);
    QCOMPARE(HttpProbe::send("GET", demo.url(u"/HelpAssistant/Status"_s)).status, 401);
    const HttpProbe probe = HttpProbe::send("GET", demo.url(u"/HelpAssistant/Status"_s), {},
                                            {{"Authorization", "Bearer " + kAmiraToken}});
    QCOMPARE(probe.status, 200);
    const QJsonObject status = QJsonDocument::fromJson(probe.body).object();
    QCOMPARE(status.value(u"modelAvailable"_s).toBool(), available);
    QCOMPARE(status.value(u"statusMessage"_s).toString().isEmpty(), available);
}

// Amira signs two documents; a card per document, each naming the page the reader opens on.
void DemoServerTest::signatureTasksOfAmiraAreOnePerDocument()
{
    DemoProcess demo(kDemoData);
    const HttpProbe probe = HttpProbe::send("GET", demo.url(u"/api/meetings/my-signature-tasks"_s), {},
                                            {{"Authorization", "Bearer " + kAmiraToken}});
    QCOMPARE(probe.status, 200);
    const QJsonArray tasks = QJsonDocument::fromJson(probe.body)[u"data"_s].toArray();
    QSet<QString> documents;
    int pending = 0;
    for (const QJsonValue& t : tasks) {
        const QString document = t[u"meetingId"_s].toString() + u'/' + t[u"mediaId"_s].toString();
        QVERIFY2(!documents.contains(document), qPrintable(document));
        documents.insert(document);
        QVERIFY(t[u"pageNumber"_s].toInt() >= 1);
        pending += t[u"status"_s].toString().compare(u"pending"_s, Qt::CaseInsensitive) == 0;
    }
    QCOMPARE(pending, 2);
}

// Whoever shows the demo may write what the clips are heard to say: each whole line answers one clip,
// whatever it holds and in either language; blank lines are passed over, a line still being typed waits,
// and without a line left the recogniser hears the clip again.
void DemoServerTest::heardFileAnswersTheClips()
{
    QTemporaryDir dir;
    const QString heard = dir.filePath(u"heard.txt"_s);
    writeFile(heard, u"raise my hand\n\n  ارفع يدي  \nnext agen"_s.toUtf8());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QUORVEL_DEMO_HEARD"_s, heard);
    DemoProcess demo(kDemoData, {}, environment);
    QVERIFY2(!demo.base.isEmpty(), demo.process().readAllStandardError());
    const auto transcribe = [&demo](const QString& language) {
        const QByteArray body =
            "--clip\r\nContent-Disposition: form-data; name=\"file\"; filename=\"clip.m4a\"\r\n"
            "Content-Type: audio/mp4\r\n\r\nnot a recording\r\n--clip--\r\n";
        const HttpProbe probe =
            HttpProbe::send("POST", demo.url(u"/api/voice/transcribe?language="_s + language), body,
                            {{"Authorization", "Bearer " + kAmiraToken},
                             {"Content-Type", "multipart/form-data; boundary=clip"}});
        return QString::number(probe.status) + u' ' +
               QJsonDocument::fromJson(probe.body).object().value(u"text"_s).toString();
    };
    QCOMPARE(transcribe(u"en"_s), u"200 raise my hand"_s);
    QCOMPARE(transcribe(u"ar"_s), u"200 ارفع يدي"_s);
    // Arabic has no recogniser in the demo: without a line left the clip is not heard.
    QCOMPARE(transcribe(u"ar"_s), u"503 "_s);
    QFile file(heard);
    QVERIFY(file.open(QIODevice::Append));
    file.write("da item\n");
    file.close();
    QCOMPARE(transcribe(u"ar"_s), u"200 next agenda item"_s);
    QCOMPARE(transcribe(u"ar"_s), u"503 "_s);
}

// Whether `peer` received a chat line from `identity` whose text contains `part`, within 30 seconds.
bool demoChatFrom(const NodePeer& peer, const QString& identity, const QString& name, const QString& part)
{
    return QTest::qWaitFor(
        [&] {
            for (const QJsonObject& e : peer.events(u"data"_s)) {
                const QJsonObject chat =
                    QJsonDocument::fromJson(e.value("payload"_L1).toString().toUtf8()).object();
                if (e.value("identity"_L1).toString() == identity &&
                    e.value("topic"_L1).toString() == u"quorvel-call-chat"_s &&
                    chat.value("name"_L1).toString() == name &&
                    chat.value("text"_L1).toString().contains(part))
                    return true;
            }
            return false;
        },
        30000);
}

// A guest joins Daniel's call by its PIN and is let in by the demo's host on the third check: Daniel is in
// the calls' room with a tone and a camera, and welcomes the guest by name in the call's chat.
void DemoServerTest::aGuestByPinMeetsTheScriptedHost()
{
    QString problem;
    const std::unique_ptr<DemoProcess> started = demoWithMediaRoom(u"QUORVEL_DEMO_ANSWER_AFTER"_s, &problem);
    QVERIFY2(started && !started->base.isEmpty(), qPrintable(problem));
    DemoProcess& demo = *started;
    const HttpProbe joined =
        HttpProbe::send("POST", demo.url(u"/api/guest/join"_s), R"({"code":"246810","name":"Karim Nasser"})");
    QCOMPARE(joined.status, 200);
    const QString ticketId = QJsonDocument::fromJson(joined.body)["ticketId"_L1].toString();
    QJsonObject ticket;
    for (int check = 0; check < 3 && ticket.value("status"_L1).toString() != u"admitted"_s; ++check)
        ticket =
            QJsonDocument::fromJson(HttpProbe::send("GET", demo.url(u"/api/guest/ticket/"_s + ticketId)).body)
                .object();
    QCOMPARE(ticket.value("status"_L1).toString(), u"admitted"_s);

    NodePeer karim(
        testing::kPeers, testing::kSdkScript,
        {ticket.value("url"_L1).toString(), ticket.value("token"_L1).toString(), u"{\"greet\": false}"_s});
    QVERIFY2(karim.waitFor(u"connected"_s, 1, 30000), karim.transcript());
    const QString daniel = u"daniel.okafor@northwind.example"_s;
    QVERIFY2(testing::reportsTone(karim, daniel, {}, 660), karim.transcript());
    QVERIFY2(demoChatFrom(karim, daniel, u"Daniel Okafor"_s, u"Welcome, Karim Nasser!"_s),
             karim.transcript());
    karim.closeInput();
    QVERIFY(karim.waitForExit(20000));
}

// Amira hosts an instant guest call and joins its room; Layla knocks a little later and is let in: she
// joins with a tone and greets the call in its chat under her name.
void DemoServerTest::aGuestLetInJoinsTheHostsCall()
{
    QString problem;
    const std::unique_ptr<DemoProcess> started = demoWithMediaRoom(u"QUORVEL_DEMO_ANSWER_AFTER"_s, &problem);
    QVERIFY2(started && !started->base.isEmpty(), qPrintable(problem));
    DemoProcess& demo = *started;
    const QList<QPair<QByteArray, QByteArray>> bearer{{"Authorization", "Bearer " + kAmiraToken},
                                                      {"Content-Type", "application/json"}};
    const HttpProbe hosted =
        HttpProbe::send("POST", demo.url(u"/api/call-invite/host-session"_s), "{}", bearer);
    QCOMPARE(hosted.status, 200);
    const QJsonObject session = QJsonDocument::fromJson(hosted.body).object();
    const QString inviteId = session.value("inviteId"_L1).toString();
    NodePeer amira(testing::kPeers, testing::kSdkScript,
                   {session.value("url"_L1).toString(), session.value("hostToken"_L1).toString(),
                    u"{\"greet\": false}"_s});
    QVERIFY2(amira.waitFor(u"connected"_s, 1, 30000), amira.transcript());

    QString ticketId;
    QVERIFY(QTest::qWaitFor(
        [&] {
            const HttpProbe lobby =
                HttpProbe::send("GET", demo.url(u"/api/call-invite/%1/guests"_s.arg(inviteId)), {}, bearer);
            const QJsonArray guests = QJsonDocument::fromJson(lobby.body)["guests"_L1].toArray();
            ticketId = guests.isEmpty() ? QString() : guests.first()["ticketId"_L1].toString();
            return !ticketId.isEmpty();
        },
        40000));
    const HttpProbe decided = HttpProbe::send(
        "POST", demo.url(u"/api/call-invite/%1/decide"_s.arg(inviteId)),
        QJsonDocument(QJsonObject{{u"ticketId"_s, ticketId}, {u"admit"_s, true}}).toJson(), bearer);
    QCOMPARE(decided.status, 200);

    const QString layla = u"guest_"_s + ticketId;
    QVERIFY2(testing::reportsTone(amira, layla, {}, 660), amira.transcript());
    QVERIFY2(demoChatFrom(amira, layla, u"Layla Mansour"_s, u"Hello from Gulf Advisory"_s),
             amira.transcript());
    amira.closeInput();
    QVERIFY(amira.waitForExit(20000));
}

} // namespace quorvel

QTEST_GUILESS_MAIN(quorvel::DemoServerTest)
#include "tst_demo_server.moc"
