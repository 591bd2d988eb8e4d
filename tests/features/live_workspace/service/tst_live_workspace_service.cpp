/*
 * Drives LiveWorkspaceService against a local test server's SignalR hub and checks what it emits,
 * what it invokes there and how messages and addresses are read. init builds a new server and
 * manual clock before each test, makeService ties a service to both, and LiveStreamLog flattens
 * three signals into one list so that order across them can be compared. Connection tests attach
 * the log before connect, await the service's tasks and poll for what the hub sends. Reconnect
 * delays sit on the manual clock, so a test has to advance it. No connection may outlast its test,
 * because cleanup waits for the hub to empty.
 */
#include "core/network/signalr/hub_connection.h"
#include "core/util/clock.h"
#include "features/live_workspace/live_event.h"
#include "features/live_workspace/live_workspace_service.h"

#include "org_server/test_org_server.h"
#include "support/diag_lines.h"
#include "support/task_wait.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

using testing::waitTask;

namespace {
const QString kMeeting = u"m-1"_s;
const QString kLiveHub = u"/hubs/governance-live"_s;
} // namespace

// What a service emitted, in one list: "state:connected", "event:peerJoined", "room:peer.joined".
class LiveStreamLog : public QObject {
public:
    // The log is the context object of its connections, so they end with it. Tests declare it
    // after the service, which makes it go first.
    explicit LiveStreamLog(LiveWorkspaceService& service)
    {
        connect(&service, &LiveWorkspaceService::connectionState, this,
                [this](const QString& s) { lines.append(u"state:"_s + s); });
        // qOverload names the signature because event is also the name of QObject's own virtual
        // handler.
        connect(&service, qOverload<const LiveEvent&>(&LiveWorkspaceService::event), this,
                [this](const LiveEvent& e) { lines.append(u"event:"_s + e.type); });
        connect(&service, &LiveWorkspaceService::roomEvent, this, [this](const LiveRoomEvent& e) {
            lines.append(u"room:"_s + e.type);
            rooms.append(e);
        });
    }
    QStringList lines;
    QList<LiveRoomEvent> rooms;
};

class LiveWorkspaceServiceTest : public QObject {
    Q_OBJECT

private:
    HubServer& hub() { return _server->hub(kLiveHub); }

    std::unique_ptr<LiveWorkspaceService> makeService(QString token = u"tok"_s)
    {
        // With no hub base given, the hub address has to come from the server's base URL.
        return std::make_unique<LiveWorkspaceService>(
            _server->baseUrl().toString(), QString(),
            [token]() -> QCoro::Task<std::optional<QString>> {
                // An empty token becomes nullopt, the answer of a session that has none. The
                // coroutine reads token from the closure, so the closure must live until the task
                // is done.
                if (token.isEmpty())
                    co_return std::nullopt;
                co_return token;
            },
            _clock.get());
    }

    int invocationsOf(const QString& target) const
    {
        // Asks _server directly because hub() is not const; a const unique_ptr still gives access
        // to a mutable server.
        return int(_server->hub(kLiveHub).invocations(target).size());
    }

    // Offering a single transport leaves negotiation no other choice. It has to be called before
    // connect.
    void useTransport(bool longPolling)
    {
        hub().setOfferedTransports(
            {longPolling ? HubServer::Transport::LongPolling : HubServer::Transport::WebSockets});
    }

    std::unique_ptr<TestOrgServer> _server;
    std::unique_ptr<ManualClock> _clock;

private Q_SLOTS:
    void init()
    {
        _server = std::make_unique<TestOrgServer>();
        _clock = std::make_unique<ManualClock>();
        hub().setPingInterval(0ms);
        // The service's three hub methods get an answer without a value: a default QJsonValue is
        // null.
        for (const QString& m : {u"JoinMeetingGroup"_s, u"LeaveMeetingGroup"_s, u"BroadcastRoomEvent"_s})
            hub().onInvoke(m, [](const QJsonArray&, const QString&) { return QJsonValue(); });
    }

    void cleanup()
    {
        // Closing reaches the hub through the event loop, so this polls; the server goes once no
        // connection is left.
        QTRY_COMPARE(hub().connectionCount(), 0);
        _server.reset();
    }

    void envelopes_data()
    {
        // An empty type in a row means that no event is expected, and the payload column is then
        // not compared.
        QTest::addColumn<QJsonObject>("envelope");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QJsonObject>("payload");
        // The type is lowered, and without a payload key the data object is the payload.
        QTest::newRow("capital type, data payload")
            << QJsonObject{{u"type"_s, u"DOCUMENT.PAGE.SYNC"_s}, {u"data"_s, QJsonObject{{u"pageNo"_s, 4}}}}
            << u"document.page.sync"_s << QJsonObject{{u"pageNo"_s, 4}};
        // Both keys are present: payload gives {a: 1} and data's {b: 2} is dropped.
        QTest::newRow("payload before data") << QJsonObject{{u"eventType"_s, u"hand.raised"_s},
                                                            {u"payload"_s, QJsonObject{{u"a"_s, 1}}},
                                                            {u"data"_s, QJsonObject{{u"b"_s, 2}}}}
                                             << u"hand.raised"_s << QJsonObject{{u"a"_s, 1}};
        const QJsonObject itself{{u"eventType"_s, u"chat.new"_s}, {u"text"_s, u"hi"_s}};
        // With neither payload nor data the whole envelope is handed on, its type key included.
        QTest::newRow("envelope is its own payload") << itself << u"chat.new"_s << itself;
        // Presence decides, not content: the empty eventType is taken, so chat.new under type is
        // not reached and there is no event.
        QTest::newRow("present empty eventType wins over type")
            << QJsonObject{{u"eventType"_s, u""_s}, {u"type"_s, u"chat.new"_s}} << QString() << QJsonObject();
        // A JSON null counts as absent, so the search goes on to kind. The payload keeps the null
        // and the capitals, as lowering touches the event's type alone.
        QTest::newRow("null eventType gives way")
            << QJsonObject{{u"eventType"_s, QJsonValue::Null}, {u"kind"_s, u"Meeting.Started"_s}}
            << u"meeting.started"_s
            << QJsonObject{{u"eventType"_s, QJsonValue::Null}, {u"kind"_s, u"Meeting.Started"_s}};
        // An empty payload object is still a payload: the result is {} and not the envelope.
        QTest::newRow("action") << QJsonObject{{u"action"_s, u"chat.new"_s}, {u"payload"_s, QJsonObject()}}
                                << u"chat.new"_s << QJsonObject();
        QTest::newRow("type only in the payload")
            << QJsonObject{{u"payload"_s, QJsonObject{{u"type"_s, u"hand.raised"_s}}}} << u"hand.raised"_s
            << QJsonObject{{u"type"_s, u"hand.raised"_s}};
        QTest::newRow("no type anywhere")
            << QJsonObject{{u"data"_s, QJsonObject{{u"x"_s, 1}}}} << QString() << QJsonObject();
    }

    void envelopes()
    {
        QFETCH(QJsonObject, envelope);
        QFETCH(QString, type);
        QFETCH(QJsonObject, payload);
        const auto event = LiveRoomEvent::fromArguments(QJsonArray{envelope});
        QCOMPARE(event.has_value(), !type.isEmpty());
        if (event) {
            QCOMPARE(event->type, type);
            QCOMPARE(event->payload, payload);
        }
        // Two inputs the rows cannot express: no argument at all, and a first argument that is a
        // string instead of an object.
        QVERIFY(!LiveRoomEvent::fromArguments({}).has_value());
        QVERIFY(!LiveRoomEvent::fromArguments(QJsonArray{u"chat.new"_s}).has_value());
    }

    void payloadReaders()
    {
        const LiveRoomEvent e{u"x"_s,
                              {{u"pageText"_s, u"7"_s},
                               {u"pageNo"_s, 7.9},
                               {u"empty"_s, u""_s},
                               {u"name"_s, u"Ana"_s},
                               {u"state"_s, u"Running"_s},
                               {u"remainingSeconds"_s, 90}}};
        // Text that looks like a number is not converted: "7" reads as 0.
        QCOMPARE(e.integer({u"pageText"_s}), 0);
        // The text is passed over for the next key, and 7.9 is cut to 7, not rounded to 8.
        QCOMPARE(e.integer({u"pageText"_s, u"pageNo"_s}), 7);
        // An empty text is passed over just like a missing key.
        QCOMPARE(e.str({u"empty"_s, u"missing"_s, u"name"_s}), u"Ana"_s);
        QCOMPARE(e.str({u"pageNo"_s}), u"7.9"_s);
        QCOMPARE(e.str({u"missing"_s}), QString());
        const LiveTimerState timer = LiveTimerState::fromEvent(e);
        QCOMPARE(timer.remainingSeconds, 90);
        // The state arrives as "Running", so its capital must not matter.
        QVERIFY(timer.running());
    }

    void hubAddress_data()
    {
        QTest::addColumn<QString>("api");
        QTest::addColumn<QString>("hubBase");
        QTest::addColumn<QString>("expected");
        // The hub base replaces the API address, so /api is gone; its outer blanks and closing
        // slash are trimmed.
        QTest::newRow("web address") << u"https://o.example/api"_s << u" https://o.example/ "_s
                                     << u"https://o.example/hubs/governance-live"_s;
        // Two spaces count as no hub base. The API base loses both closing slashes before the hub
        // path is added.
        QTest::newRow("blank hub base: the api base, /api kept")
            << u"https://o.example/api//"_s << u"  "_s << u"https://o.example/api/hubs/governance-live"_s;
    }

    void hubAddress()
    {
        QFETCH(QString, api);
        QFETCH(QString, hubBase);
        QFETCH(QString, expected);
        QCOMPARE(LiveWorkspaceService(api, hubBase, {}).hubUrl(), expected);
    }

    void transports_data()
    {
        // Qt Test finds a slot's rows by its name plus _data, so two tests forward to this table.
        QTest::addColumn<bool>("longPolling");
        QTest::newRow("WebSockets") << false;
        QTest::newRow("long polling") << true;
    }

    // The whole life of one connection: start, the group, each server notice in its order, a reaction,
    // and the end.
    void connectsJoinsAndRelaysInOrder_data() { transports_data(); }
    void connectsJoinsAndRelaysInOrder()
    {
        QFETCH(bool, longPolling);
        useTransport(longPolling);
        auto service = makeService();
        LiveStreamLog log(*service);
        waitTask(service->connect(kMeeting));
        // Compared without polling: connect completes after these lines were emitted and the group
        // was joined.
        QCOMPARE(log.lines, (QStringList{u"state:connecting"_s, u"state:connected"_s, u"event:connected"_s}));
        QCOMPARE(invocationsOf(u"JoinMeetingGroup"_s), 1);
        QCOMPARE(hub().invocations(u"JoinMeetingGroup"_s).first().arguments, QJsonArray{kMeeting});
        QCOMPARE(hub().accessToken(hub().connectionIds().value(0)), u"tok"_s);
        QVERIFY(testing::diagLinesOf(u"live"_s).last().contains(u"hub.connected"_s));
        QVERIFY(testing::diagLinesOf(u"live"_s).last().contains(u"meeting=m-1"_s));
        log.lines.clear();

        hub().sendToAll(u"peerJoined"_s, {});
        hub().sendToAll(u"liveRoomEvent"_s,
                        QJsonArray{QJsonObject{{u"type"_s, u"Hand.Raised"_s}, {u"data"_s, QJsonObject()}}});
        hub().sendToAll(u"governanceEvent"_s, QJsonArray{u"no map"_s});
        hub().sendToAll(u"peerUpdated"_s, {});
        hub().sendToAll(u"peerLeft"_s, {});
        hub().sendToAll(u"meetingEnded"_s, {});
        // A peer notice gives its event first and the room event second, while liveRoomEvent gives
        // them the other way round. governanceEvent without an object yields no room event, and
        // peerUpdated yields no line; the later peerLeft lines show that its turn had passed.
        const QStringList expected{
            u"event:peerJoined"_s,    u"room:peer.joined"_s,      u"room:hand.raised"_s,
            u"event:liveRoomEvent"_s, u"event:governanceEvent"_s, u"event:peerLeft"_s,
            u"room:peer.left"_s,      u"event:meetingEnded"_s,    u"room:meeting.ended"_s};
        QTRY_COMPARE(log.lines, expected);

        const QJsonObject reaction{{u"emoji"_s, u"👏"_s}, {u"displayName"_s, u"Ana"_s}};
        QVERIFY(waitTask(service->broadcastRoomEvent(kMeeting, reaction)));
        QCOMPARE(hub().invocations(u"BroadcastRoomEvent"_s).first().arguments,
                 (QJsonArray{kMeeting, u"participant.reaction"_s, reaction}));

        log.lines.clear();
        waitTask(service->disconnect(kMeeting));
        QCOMPARE(invocationsOf(u"LeaveMeetingGroup"_s), 1);
        QTRY_COMPARE(hub().connectionCount(), 0);
        hub().sendToAll(u"peerJoined"_s, {});
        // Silence cannot be polled for, so a stray signal gets 50 ms to show up.
        QTest::qWait(50);
        QCOMPARE(log.lines, QStringList());
    }

    // A reconnection joins the group again; once the last scheduled retry fails the state ends at
    // "disconnected" and nothing joins any more.
    void rejoinsAfterReconnectUntilRetriesRunOut_data() { transports_data(); }
    void rejoinsAfterReconnectUntilRetriesRunOut()
    {
        QFETCH(bool, longPolling);
        useTransport(longPolling);
        auto service = makeService();
        LiveStreamLog log(*service);
        waitTask(service->connect(kMeeting));
        log.lines.clear();

        hub().dropAll();
        QTRY_VERIFY(log.lines.contains(u"state:reconnecting"_s));
        // The first retry is due at once but still waits on the clock, so an advance by zero
        // releases it. The line above makes sure the drop was noticed first.
        _clock->advance(0ms);
        QTRY_COMPARE(invocationsOf(u"JoinMeetingGroup"_s), 2);
        QCOMPARE(log.lines, (QStringList{u"state:reconnecting"_s, u"event:reconnecting"_s,
                                         u"state:connected"_s, u"event:connected"_s}));

        log.lines.clear();
        // From here negotiation fails, so no retry can succeed.
        hub().setNegotiateError(u"down"_s);
        hub().dropAll();
        QTRY_VERIFY(log.lines.contains(u"state:reconnecting"_s));
        // Each retry waits on the clock once the one before has failed.
        const auto runOut = [&] {
            // QTRY calls this again and again. A call releases at most one timer and returns
            // false, which lets the event loop run that attempt to its failure before the next
            // advance.
            if (log.lines.contains(u"state:disconnected"_s))
                return true;
            if (const auto next = _clock->timeToNextTimer(); next >= 0ms)
                _clock->advance(next);
            return false;
        };
        // The failed attempts run in real time, hence more than the default five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(runOut(), 20000);
        QTRY_COMPARE(log.lines.last(), u"event:info"_s);
        // The closing info event comes after the state, so the state is second to last.
        QCOMPARE(log.lines.value(log.lines.size() - 2), u"state:disconnected"_s);
        // Still the first join and the one rejoin.
        QCOMPARE(invocationsOf(u"JoinMeetingGroup"_s), 2);
        waitTask(service->disconnect(kMeeting));
    }

    void failedStartIsReportedAndNotRetried()
    {
        hub().setNegotiateError(u"Exception: the hub is down"_s);
        auto service = makeService(QString());
        LiveStreamLog log(*service);
        QVERIFY_THROWS_EXCEPTION(std::exception, waitTask(service->connect(kMeeting)));
        // The failure reaches the caller as an exception, and no further state is emitted.
        QCOMPARE(log.lines, QStringList{u"state:connecting"_s});
        const QString line = testing::diagLinesOf(u"live"_s).last();
        QVERIFY2(line.startsWith(u"hub.connect.FAIL"_s), qPrintable(line));
        // A minute on the clock would release a retry if one were waiting; the single negotiate
        // request shows there was none.
        _clock->advance(60s);
        QTest::qWait(30);
        QCOMPARE(_server->requests("POST", kLiveHub + u"/negotiate"_s).size(), 1);
        waitTask(service->disconnect(kMeeting));
        // No group was joined, so there is none to leave.
        QCOMPARE(invocationsOf(u"LeaveMeetingGroup"_s), 0);
    }

    void broadcastWithoutConnectionIsFalse()
    {
        auto service = makeService();
        QVERIFY(!waitTask(service->broadcastRoomEvent(kMeeting, {})));
        // The refusal is local: the hub has seen no call of any name.
        QCOMPARE(hub().invocations().size(), 0);
    }

    // A start that completes after the workspace let go of the client ends the connection at once.
    void connectFinishingAfterDisconnectStops()
    {
        auto service = makeService();
        LiveStreamLog log(*service);
        // A QCoro task starts at once, so connect is already under way when disconnect is called.
        auto connecting = service->connect(kMeeting);
        waitTask(service->disconnect(kMeeting));
        QVERIFY_THROWS_EXCEPTION(std::exception, waitTask(std::move(connecting)));
        QTRY_COMPARE(hub().connectionCount(), 0);
        QCOMPARE(invocationsOf(u"JoinMeetingGroup"_s), 0);
        QCOMPARE(log.lines, QStringList{u"state:connecting"_s});
    }
};

} // namespace quorvel

// No GUI is needed, just the event loop.
QTEST_GUILESS_MAIN(quorvel::LiveWorkspaceServiceTest)
#include "tst_live_workspace_service.moc"
