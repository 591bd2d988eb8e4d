#include "features/meetings/realtime/device_command_handler.h"
#include "features/meetings/realtime/meeting_realtime_service.h"
#include "features/meetings/realtime/realtime_providers.h"

#include "core/diag/diag_log.h"
#include "core/util/clock.h"
#include "features/auth/app_session.h"

#include <QSignalSpy>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;

namespace {

const QString kHub = QString::fromLatin1(MeetingRealtimeService::kHubPath);

struct Command {
    QString action;
    QString fingerprint;
};

// A service of its own against the test server's hub, recording the device commands it hands on.
struct Client {
    TestOrgServer& server;
    QList<Command> commands;
    std::unique_ptr<MeetingRealtimeService> service;

    Client(TestOrgServer& s, const QString& token, Clock* clock = nullptr, bool startNow = true) : server(s)
    {
        server.hub(kHub).setAcceptedTokens({token});
        service = std::make_unique<MeetingRealtimeService>(MeetingRealtimeService::Options{
            .apiBaseUrl = server.baseUrl(),
            .accessToken = [token]() -> QCoro::Task<QString> { co_return token; },
            .onDeviceCommand =
                [this](const QString& a, const QString& f) {
                    commands.append({a, f});
                },
            .clock = clock,
        });
        if (startNow)
            service->start();
    }
    HubServer& hub() { return server.hub(kHub); }
    // The meeting ids of the channel calls the server received, oldest first.
    QStringList channelCalls(const QString& target) const
    {
        QStringList ids;
        for (const HubInvocation& call : server.hub(kHub).invocations(target))
            ids << call.arguments.at(0).toString();
        return ids;
    }
    void join(const QString& id) { waitTask(service->joinMeeting(id)); }
    void leave(const QString& id) { waitTask(service->leaveMeeting(id)); }
};

int diagCount(QLatin1StringView line)
{
    return int(DiagLog::instance().dump().count(line));
}

QStringList tokensSeenBy(const TestOrgServer& server)
{
    QStringList tokens;
    for (const RecordedRequest& r : server.requests()) {
        if (!r.bearerToken().isEmpty())
            tokens << r.bearerToken();
        if (!r.queryValue(u"access_token"_s).isEmpty())
            tokens << r.queryValue(u"access_token"_s);
    }
    for (HubServer* hub : server.hubs()) {
        for (const QString& id : hub->allConnectionIds())
            tokens << hub->accessToken(id);
    }
    return tokens;
}

QJsonObject loginAnswer(const QString& token, const QString& userId)
{
    return {{u"accessToken"_s, token}, {u"user"_s, QJsonObject{{u"id"_s, userId}, {u"userName"_s, userId}}}};
}

} // namespace

// The meeting-notification hub client: its address, the settings-change count, device commands, and
// that a client belongs to one organisation and one session.
class MeetingRealtimeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hubAddress_data();
    void hubAddress();
    void settingsChangesAreCounted();
    void meetingNoticesRaiseTheMeetingTick_data();
    void meetingNoticesRaiseTheMeetingTick();
    void channelsFollowJoinAndLeave();
    void meetingsJoinedBeforeConnectingAreEnteredOnConnect();
    void aDropReconnectsRejoinsAndRaisesBothTicksOnce();
    void aClosedConnectionTellsNobodyAndIsTriedAgainEachMinute();
    void aRefusedFirstConnectionLaterConnects();
    void stopForgetsTheJoinedMeetings();
    void deviceCommandsAreHandedOn_data();
    void deviceCommandsAreHandedOn();
    void reconnectsAfterALostConnection();
    void stopEndsTheConnectionForGood();
    void commandHandling_data();
    void commandHandling();
    void organisationSwitchReplacesTheClient();
    void newSessionReplacesTheClient();
    void clientStopsWhenNoLongerWatched();
    void deviceCommandsReachThisDeviceOnly_data();
    void deviceCommandsReachThisDeviceOnly();
};

void MeetingRealtimeTest::hubAddress_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("hub");
    QTest::newRow("bare host") << u"https://board.example"_s
                               << u"https://board.example/hubs/meeting-notifications"_s;
    QTest::newRow("api suffix") << u"https://board.example/api"_s
                                << u"https://board.example/hubs/meeting-notifications"_s;
    QTest::newRow("api suffix with slashes")
        << u"https://board.example/api//"_s << u"https://board.example/hubs/meeting-notifications"_s;
    QTest::newRow("virtual folder") << u"http://127.0.0.1:5185/vesk/api"_s
                                    << u"http://127.0.0.1:5185/vesk/hubs/meeting-notifications"_s;
    QTest::newRow("api in capitals") << u"https://board.example/API"_s
                                     << u"https://board.example/hubs/meeting-notifications"_s;
    QTest::newRow("only a whole api segment goes")
        << u"https://board.example/rapi"_s << u"https://board.example/rapi/hubs/meeting-notifications"_s;
}

void MeetingRealtimeTest::hubAddress()
{
    QFETCH(QString, base);
    QFETCH(QString, hub);
    QCOMPARE(MeetingRealtimeService::hubUrl(QUrl(base)).toString(), hub);
}

void MeetingRealtimeTest::settingsChangesAreCounted()
{
    TestOrgServer server;
    Client c(server, u"tok-1"_s);
    QTRY_COMPARE(c.hub().connectionCount(), 1);
    QCOMPARE(c.hub().accessToken(c.hub().connectionIds().first()), u"tok-1"_s);
    QSignalSpy changed(c.service.get(), &MeetingRealtimeService::changed);
    DiagLog::instance().clear();

    c.hub().sendToAll(u"SettingsChanged"_s, {});
    c.hub().sendToAll(u"settingschanged"_s, {QJsonObject{{u"group"_s, u"security"_s}}});
    QTRY_COMPARE(c.service->settingsTick(), 2);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(c.service->meetingTick(), 0);
    QCOMPARE(DiagLog::instance().dump().count("[meetingRealtime]  event  SettingsChanged"_L1), 2);
}

void MeetingRealtimeTest::meetingNoticesRaiseTheMeetingTick_data()
{
    QTest::addColumn<QString>("notice");
    for (const QString& notice : MeetingRealtimeService::meetingNotices())
        QTest::newRow(qPrintable(notice)) << notice;
}

void MeetingRealtimeTest::meetingNoticesRaiseTheMeetingTick()
{
    QFETCH(QString, notice);
    TestOrgServer server;
    Client c(server, u"tok-1"_s);
    QTRY_COMPARE(c.hub().connectionCount(), 1);
    QSignalSpy changed(c.service.get(), &MeetingRealtimeService::changed);
    DiagLog::instance().clear();
    for (int i = 0; i < 3; ++i)
        c.hub().sendToAll(notice, {QJsonObject{{u"meetingId"_s, u"m-1"_s}}});
    QTRY_COMPARE(c.service->meetingTick(), 3);
    QCOMPARE(changed.size(), 3);
    QCOMPARE(c.service->settingsTick(), 0);
    QCOMPARE(diagCount(QLatin1StringView(("[meetingRealtime]  event  " + notice).toLatin1())), 3);
}

void MeetingRealtimeTest::channelsFollowJoinAndLeave()
{
    TestOrgServer server;
    Client c(server, u"tok-1"_s);
    QTRY_VERIFY(c.service->isConnected());
    c.join(u"m-1"_s);
    c.join(u"m-1"_s);
    c.join(QString());
    c.join(u"m-2"_s);
    QCOMPARE(c.service->joinedMeetings(), (QStringList{u"m-1"_s, u"m-2"_s}));
    QCOMPARE(c.channelCalls(u"JoinMeetingChannel"_s), (QStringList{u"m-1"_s, u"m-1"_s, u"m-2"_s}));

    // The server does not know the method: its refusal is ignored.
    c.leave(u"m-1"_s);
    c.leave(QString());
    QCOMPARE(c.service->joinedMeetings(), QStringList{u"m-2"_s});
    QCOMPARE(c.channelCalls(u"LeaveMeetingChannel"_s), QStringList{u"m-1"_s});
}

void MeetingRealtimeTest::meetingsJoinedBeforeConnectingAreEnteredOnConnect()
{
    TestOrgServer server;
    Client c(server, u"tok-1"_s, nullptr, false);
    c.join(u"m-1"_s);
    c.join(u"m-2"_s);
    c.leave(u"m-1"_s);
    QVERIFY(c.hub().invocations().isEmpty());
    DiagLog::instance().clear();
    c.service->start();
    QTRY_COMPARE(c.channelCalls(u"JoinMeetingChannel"_s), QStringList{u"m-2"_s});
    QCOMPARE(c.channelCalls(u"LeaveMeetingChannel"_s), QStringList());
    QTRY_COMPARE(diagCount("[meetingRealtime]  start  connected=true url="_L1), 1);
    QCOMPARE(c.service->meetingTick(), 0);
}

void MeetingRealtimeTest::aDropReconnectsRejoinsAndRaisesBothTicksOnce()
{
    TestOrgServer server;
    ManualClock clock;
    Client c(server, u"tok-1"_s, &clock);
    QTRY_VERIFY(c.service->isConnected());
    c.join(u"m-1"_s);
    QSignalSpy changed(c.service.get(), &MeetingRealtimeService::changed);
    DiagLog::instance().clear();

    c.hub().dropAll();
    // The first attempt follows at once; the next ones after 2, 5, 10 and 20 seconds.
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(c.hub().allConnectionIds().size(), 2);
    const QList<HubInvocation> joins = c.hub().invocations(u"JoinMeetingChannel"_s);
    QCOMPARE(joins.size(), 2);
    QCOMPARE(joins.last().connectionId, c.hub().allConnectionIds().last());
    QCOMPARE(joins.last().arguments, QJsonArray{u"m-1"_s});
    QCOMPARE(c.service->meetingTick(), 1);
    QCOMPARE(c.service->settingsTick(), 1);
    QCOMPARE(diagCount("[meetingRealtime]  event  reconnected"_L1), 1);
    QTest::qWait(50);
    QCOMPARE(changed.size(), 1);
}

void MeetingRealtimeTest::aClosedConnectionTellsNobodyAndIsTriedAgainEachMinute()
{
    TestOrgServer server;
    ManualClock clock;
    Client c(server, u"tok-1"_s, &clock);
    QTRY_VERIFY(c.service->isConnected());
    c.join(u"m-1"_s);
    QSignalSpy changed(c.service.get(), &MeetingRealtimeService::changed);

    // Closed by the server without leave to reconnect: the hub client gives up at once.
    c.hub().closeConnection(c.hub().connectionIds().first(), u"kicked"_s);
    QTRY_VERIFY(!c.service->isConnected());
    clock.advance(MeetingRealtimeService::kRetryInterval - std::chrono::seconds(1));
    QTest::qWait(50);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(c.hub().allConnectionIds().size(), 1);

    // Still refused a minute later, connected the minute after.
    c.hub().setAcceptedTokens({u"tok-other"_s});
    clock.advance(std::chrono::seconds(1));
    QTRY_COMPARE(diagCount("[meetingRealtime]  startError"_L1), 1);
    c.hub().setAcceptedTokens({u"tok-1"_s});
    clock.advance(MeetingRealtimeService::kRetryInterval);
    QTRY_VERIFY(c.service->isConnected());
    QCOMPARE(c.hub().allConnectionIds().size(), 2);
    QTRY_COMPARE(c.channelCalls(u"JoinMeetingChannel"_s), (QStringList{u"m-1"_s, u"m-1"_s}));
    // Notices may have been missed meanwhile: both counters rise once.
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(c.service->meetingTick(), 1);
    QCOMPARE(c.service->settingsTick(), 1);
}

void MeetingRealtimeTest::aRefusedFirstConnectionLaterConnects()
{
    TestOrgServer server;
    ManualClock clock;
    Client c(server, u"tok-1"_s, &clock, false);
    c.hub().setAcceptedTokens({u"tok-other"_s});
    DiagLog::instance().clear();
    c.service->start();
    QTRY_COMPARE(diagCount("[meetingRealtime]  startError"_L1), 1);
    QVERIFY(!c.service->isConnected());

    // Tried again after 2 seconds: refused again, then after 5 more accepted.
    clock.advance(std::chrono::seconds(2));
    QTRY_COMPARE(diagCount("[meetingRealtime]  startError"_L1), 2);
    c.hub().setAcceptedTokens({u"tok-1"_s});
    clock.advance(std::chrono::seconds(4));
    QTest::qWait(50);
    QCOMPARE(c.hub().connectionCount(), 0);
    clock.advance(std::chrono::seconds(1));
    QTRY_VERIFY(c.service->isConnected());
    QCOMPARE(c.hub().connectionCount(), 1);
    QCOMPARE(c.service->meetingTick(), 0);
}

void MeetingRealtimeTest::stopForgetsTheJoinedMeetings()
{
    TestOrgServer server;
    Client c(server, u"tok-1"_s);
    QTRY_VERIFY(c.service->isConnected());
    c.join(u"m-1"_s);
    c.service->stop();
    QVERIFY(c.service->joinedMeetings().isEmpty());
    QVERIFY(!c.service->isConnected());
    c.join(u"m-2"_s);
    QVERIFY(c.service->joinedMeetings().isEmpty());
}

void MeetingRealtimeTest::deviceCommandsAreHandedOn_data()
{
    QTest::addColumn<QJsonArray>("arguments");
    QTest::addColumn<QString>("action"); // empty: nothing handed on
    QTest::addColumn<QString>("fingerprint");
    QTest::newRow("erase for a device")
        << QJsonArray{QJsonObject{{u"action"_s, u"erase"_s}, {u"fingerprint"_s, u"ab12"_s}}} << u"erase"_s
        << u"ab12"_s;
    QTest::newRow("sign out without fingerprint")
        << QJsonArray{QJsonObject{{u"action"_s, u"signout"_s}}} << u"signout"_s << QString();
    QTest::newRow("empty action") << QJsonArray{QJsonObject{{u"action"_s, u""_s}}} << QString() << QString();
    QTest::newRow("not an object") << QJsonArray{u"erase"_s} << QString() << QString();
    QTest::newRow("no argument") << QJsonArray{} << QString() << QString();
}

void MeetingRealtimeTest::deviceCommandsAreHandedOn()
{
    QFETCH(QJsonArray, arguments);
    QFETCH(QString, action);
    QFETCH(QString, fingerprint);
    TestOrgServer server;
    Client c(server, u"tok-1"_s);
    QTRY_COMPARE(c.hub().connectionCount(), 1);
    QSignalSpy changed(c.service.get(), &MeetingRealtimeService::changed);
    DiagLog::instance().clear();
    c.hub().sendToAll(u"DeviceCommand"_s, arguments);
    QTRY_VERIFY(DiagLog::instance().dump().contains("[meetingRealtime]  event  DeviceCommand:"_L1 + action));
    // A command is no notice about meetings or settings: nobody reloads for it.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(c.service->settingsTick(), 0);
    QCOMPARE(c.service->meetingTick(), 0);
    if (action.isEmpty()) {
        QVERIFY(c.commands.isEmpty());
        return;
    }
    QCOMPARE(c.commands.size(), 1);
    QCOMPARE(c.commands[0].action, action);
    QCOMPARE(c.commands[0].fingerprint, fingerprint);
    QVERIFY(DiagLog::instance().dump().contains("[meetingRealtime]  event  DeviceCommand:"_L1 + action));
}

void MeetingRealtimeTest::reconnectsAfterALostConnection()
{
    TestOrgServer server;
    ManualClock clock;
    Client c(server, u"tok-1"_s, &clock);
    QTRY_COMPARE(c.hub().connectionCount(), 1);
    c.hub().dropAll();
    // The first attempt follows at once; the next ones after 2, 5, 10 and 20 seconds.
    QTRY_COMPARE(c.hub().allConnectionIds().size(), 2);
    QCOMPARE(c.service->connection()->state(), HubConnection::State::Connected);
}

void MeetingRealtimeTest::stopEndsTheConnectionForGood()
{
    TestOrgServer server;
    ManualClock clock;
    Client c(server, u"tok-1"_s, &clock);
    QTRY_COMPARE(c.hub().connectionCount(), 1);
    c.service->stop();
    QVERIFY(c.service->isStopped());
    QVERIFY(!c.service->connection());
    QTRY_COMPARE(c.hub().connectionCount(), 0);
    clock.advance(std::chrono::minutes(1));
    QTest::qWait(50);
    QCOMPARE(c.hub().allConnectionIds().size(), 1);
    c.service->start();
    QTest::qWait(50);
    QCOMPARE(c.hub().allConnectionIds().size(), 1);
}

void MeetingRealtimeTest::commandHandling_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("fingerprint");
    QTest::addColumn<QString>("done");
    QTest::newRow("erase for this device") << u"erase"_s << u"own"_s << u"wipe"_s;
    QTest::newRow("erase without fingerprint") << u"erase"_s << QString() << u"wipe"_s;
    QTest::newRow("erase for another device") << u"erase"_s << u"other"_s << QString();
    QTest::newRow("sign out this device") << u"signout"_s << u"own"_s << u"signOut"_s;
    QTest::newRow("another action") << u"lock"_s << u"own"_s << QString();
    QTest::newRow("letter case counts") << u"Erase"_s << QString() << QString();
}

void MeetingRealtimeTest::commandHandling()
{
    QFETCH(QString, action);
    QFETCH(QString, fingerprint);
    QFETCH(QString, done);
    QStringList calls;
    waitTask(
        handleDeviceCommand(action, fingerprint,
                            {
                                .deviceFingerprint = []() -> QCoro::Task<QString> { co_return u"own"_s; },
                                .wipeNow = [&]() -> QCoro::Task<> {
                                    calls << u"wipe"_s;
                                    co_return;
                                },
                                .signOut = [&]() -> QCoro::Task<> {
                                    calls << u"signOut"_s;
                                    throw std::runtime_error("ignored");
                                },
                            }));
    QCOMPARE(calls, done.isEmpty() ? QStringList() : QStringList{done});
}

void MeetingRealtimeTest::organisationSwitchReplacesTheClient()
{
    SessionHarness h;
    TestOrgServer other;
    h.fake->values.insert(u"access_token"_s, u"tok-a"_s);
    h.server->hub(kHub).setAcceptedTokens({u"tok-a"_s});
    other.hub(kHub).setAcceptedTokens({u"tok-b"_s});
    other.routeJson("POST", u"/api/account/login"_s, loginAnswer(u"tok-b"_s, u"u-b"_s));
    AppSession app(h);
    QVERIFY(app.restored().isAuthenticated());
    auto keep = app.container.listen(meetingRealtimeServiceProvider, [](const auto&) {});
    QVERIFY(AppSession::waitUntil([&] { return h.server->hub(kHub).connectionCount() == 1; }));
    const auto first = app.container.read(meetingRealtimeServiceProvider);

    app.selectOrganisation(other.baseUrl());
    QVERIFY(AppSession::waitUntil([&] { return h.server->hub(kHub).connectionCount() == 0; }));
    QVERIFY(app.container.read(meetingRealtimeServiceProvider) != first);
    QTest::qWait(100);
    // The session still belongs to the first organisation: its token goes nowhere else.
    QCOMPARE(tokensSeenBy(other), QStringList());
    QCOMPARE(other.hub(kHub).connectionCount(), 0);

    waitTask(app.auth().signOut());
    QVERIFY(waitTask(app.auth().signIn(u"u-b"_s, u"pw"_s)).isSuccess());
    QVERIFY(AppSession::waitUntil([&] { return other.hub(kHub).connectionCount() == 1; }));
    QCOMPARE(other.hub(kHub).accessToken(other.hub(kHub).connectionIds().first()), u"tok-b"_s);
    QVERIFY(!tokensSeenBy(other).contains(u"tok-a"_s));
    QVERIFY(!tokensSeenBy(*h.server).contains(u"tok-b"_s));
    QCOMPARE(h.server->hub(kHub).connectionCount(), 0);
}

void MeetingRealtimeTest::newSessionReplacesTheClient()
{
    SessionHarness h;
    h.fake->values.insert(u"access_token"_s, u"tok-1"_s);
    h.server->hub(kHub).setAcceptedTokens({u"tok-1"_s, u"tok-2"_s});
    h.server->routeJson("POST", u"/api/account/login"_s, loginAnswer(u"tok-2"_s, u"u-2"_s));
    AppSession app(h);
    app.restored();
    auto keep = app.container.listen(meetingRealtimeServiceProvider, [](const auto&) {});
    HubServer& hub = h.server->hub(kHub);
    QVERIFY(AppSession::waitUntil([&] { return hub.connectionCount() == 1; }));

    waitTask(app.auth().signOut());
    QVERIFY(AppSession::waitUntil([&] { return hub.connectionCount() == 0; }));
    QTest::qWait(100);
    QCOMPARE(hub.allConnectionIds().size(), 1); // signed out: no connection at all

    QVERIFY(waitTask(app.auth().signIn(u"someone.else"_s, u"pw"_s)).isSuccess());
    QVERIFY(AppSession::waitUntil([&] { return hub.connectionCount() == 1; }));
    QCOMPARE(hub.allConnectionIds().size(), 2);
    QCOMPARE(hub.accessToken(hub.connectionIds().first()), u"tok-2"_s);
}

void MeetingRealtimeTest::clientStopsWhenNoLongerWatched()
{
    SessionHarness h;
    h.fake->values.insert(u"access_token"_s, u"tok-1"_s);
    HubServer& hub = h.server->hub(kHub);
    hub.setAcceptedTokens({u"tok-1"_s});
    AppSession app(h);
    app.restored();
    auto keep = app.container.listen(meetingRealtimeServiceProvider, [](const auto&) {});
    QVERIFY(AppSession::waitUntil([&] { return hub.connectionCount() == 1; }));
    keep.reset();
    QVERIFY(AppSession::waitUntil([&] { return hub.connectionCount() == 0; }));
    QTest::qWait(50);
    QCOMPARE(hub.allConnectionIds().size(), 1);
}

void MeetingRealtimeTest::deviceCommandsReachThisDeviceOnly_data()
{
    QTest::addColumn<bool>("ownFingerprint");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("wiped");
    QTest::addColumn<bool>("signedOut");
    QTest::newRow("erase this device") << true << u"erase"_s << true << true;
    QTest::newRow("erase another device") << false << u"erase"_s << false << false;
    QTest::newRow("sign out this device") << true << u"signout"_s << false << true;
}

void MeetingRealtimeTest::deviceCommandsReachThisDeviceOnly()
{
    QFETCH(bool, ownFingerprint);
    QFETCH(QString, action);
    QFETCH(bool, wiped);
    QFETCH(bool, signedOut);
    SessionHarness h;
    h.fake->values.insert(u"access_token"_s, u"tok-1"_s);
    h.server->hub(kHub).setAcceptedTokens({u"tok-1"_s});
    h.server->routeJson("POST", u"/api/devices/wipe-confirm"_s, QJsonObject{});
    AppSession app(h);
    app.restored();
    auto keep = app.container.listen(meetingRealtimeServiceProvider, [](const auto&) {});
    HubServer& hub = h.server->hub(kHub);
    QVERIFY(AppSession::waitUntil([&] { return hub.connectionCount() == 1; }));

    const QString fingerprint = ownFingerprint ? h.fingerprint() : u"0123456789abcdef0123456789abcdef"_s;
    hub.sendToAll(u"DeviceCommand"_s, {QJsonObject{{u"action"_s, action}, {u"fingerprint"_s, fingerprint}}});
    if (signedOut)
        QVERIFY(AppSession::waitUntil([&] { return !app.session().value().isAuthenticated(); }));
    else
        QTest::qWait(200);
    QCOMPARE(app.session().value().isAuthenticated(), !signedOut);
    QCOMPARE(h.server->requests("POST", u"/api/devices/wipe-confirm"_s).size(), wiped ? 1 : 0);
    QCOMPARE(h.fake->values.contains(u"access_token"_s), !signedOut);
}

QTEST_GUILESS_MAIN(MeetingRealtimeTest)
#include "tst_meeting_realtime.moc"
