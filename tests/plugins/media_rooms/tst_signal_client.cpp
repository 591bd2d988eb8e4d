/*
 * Tests SignalClient, the signalling half of a media room connection, against a test server that
 * records upgrades and requests and can be told to misbehave. The static helpers for URLs and
 * candidates are checked without a connection. The other tests join first, mostly through _join(),
 * and then follow messages in one direction: client calls as the server received them, or server
 * responses as the signals they become. The last group covers how a connection stays alive or
 * ends, and keeps a loss apart from a deliberate leave. Server settings that shape the join have
 * to be made before joining.
 */
#include "media_room_server/media_room_server.h"
#include "signal_client.h"
#include "task_wait.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// The word in the middle has no character that URL encoding would change, so the join test can
// search the request address for it and find even an encoded copy of the token.
const QString kToken = u"eyJhbGciOiJIUzI1NiJ9.room-token.sig"_s;

// A port on 127.0.0.1 that nobody listens on.
quint16 closedPort()
{
    // Listening on port 0 makes the system pick a free port. The number has to be read before
    // close(), since a server that is not listening reports port 0.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

// Each function named with a _data suffix supplies the rows for the test of the same name, and
// init() and cleanup() run around every row.
class SignalClientTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rtcUrl_data();
    void rtcUrl();
    void joinCarriesTheTokenOnlyInTheHeader();
    void joinFailures_data();
    void joinFailures();
    void requestsReachTheServer_data();
    void requestsReachTheServer();
    void responsesBecomeSignals_data();
    void responsesBecomeSignals();
    void candidateInit_data();
    void candidateInit();
    void pingsKeepTheConnection();
    void silentPongsLoseTheConnection();
    void droppedSocketLosesTheConnection();
    void leaveTellsTheServerAndIsNoLoss();

private:
    livekit::JoinResponse _join(SignalJoinOptions options = {});

    std::unique_ptr<testing::MediaRoomServer> _server;
    std::unique_ptr<SignalClient> _client;
};

// Only creates the two ends; nothing connects yet. That gap lets a test change the join response,
// the ping settings or the server's behaviour before the client sees them.
void SignalClientTest::init()
{
    _server = std::make_unique<testing::MediaRoomServer>(kToken);
    _client = std::make_unique<SignalClient>();
}

void SignalClientTest::cleanup()
{
    // The client goes before the server so that it does not see the server's destruction as a lost
    // connection.
    _client.reset();
    _server.reset();
}

// Joins with the valid token and returns the server's response. Tests that need another address or
// token call join() themselves.
livekit::JoinResponse SignalClientTest::_join(SignalJoinOptions options)
{
    return testing::waitTask(_client->join(_server->url(), kToken, options));
}

void SignalClientTest::rtcUrl_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("autoSubscribe");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("validate");

    // The whole query is compared as text, so the order of its parameters counts. The placeholder
    // takes 1 or 0 for automatic subscription.
    const QString query = u"?sdk=cpp&version=1.0.0&protocol=12&auto_subscribe=%1&adaptive_stream=1"_s;
    // The signalling address uses the web socket scheme and the validation address the matching
    // HTTP one, whichever of the two the server was given in.
    QTest::newRow("https becomes wss")
        << u"https://media.example.org"_s << true << u"wss://media.example.org/rtc"_s + query.arg(1)
        << u"https://media.example.org/rtc/validate"_s + query.arg(1);
    QTest::newRow("http with port and slash")
        << u"http://127.0.0.1:7880/"_s << false << u"ws://127.0.0.1:7880/rtc"_s + query.arg(0)
        << u"http://127.0.0.1:7880/rtc/validate"_s + query.arg(0);
    // Here the validation address has to turn wss back into https. The base path is kept and its
    // surplus slashes are dropped: /lk// becomes /lk/rtc.
    QTest::newRow("wss with a base path")
        << u"wss://media.example.org/lk//"_s << true << u"wss://media.example.org/lk/rtc"_s + query.arg(1)
        << u"https://media.example.org/lk/rtc/validate"_s + query.arg(1);
}

void SignalClientTest::rtcUrl()
{
    QFETCH(QString, server);
    QFETCH(bool, autoSubscribe);
    QFETCH(QString, expected);
    QFETCH(QString, validate);
    SignalJoinOptions options;
    options.autoSubscribe = autoSubscribe;
    QCOMPARE(SignalClient::rtcUrl(server, options).toString(), expected);
    QCOMPARE(SignalClient::validateUrl(server, options).toString(), validate);
}

void SignalClientTest::joinCarriesTheTokenOnlyInTheHeader()
{
    // The response is filled in before the join, because the server sends it as soon as the client
    // connects.
    _server->joinResponse().mutable_room()->set_name("Board of March");
    livekit::ParticipantInfo* other = _server->joinResponse().add_other_participants();
    other->set_identity("guest-1");
    livekit::ICEServer* ice = _server->joinResponse().add_ice_servers();
    ice->add_urls("turn:127.0.0.1:3478");
    ice->set_username("u");

    const livekit::JoinResponse join = _join();
    QCOMPARE(join.room().name(), "Board of March");
    QCOMPARE(join.participant().identity(), "me");
    QCOMPARE(join.other_participants_size(), 1);
    QCOMPARE(join.other_participants(0).identity(), "guest-1");
    QCOMPARE(join.ice_servers(0).urls(0), "turn:127.0.0.1:3478");
    QVERIFY(_client->isJoined());

    // Exactly one upgrade: the join needs no second try and opens no additional socket.
    QCOMPARE(_server->upgrades().size(), 1);
    const RecordedRequest upgrade = _server->upgrades().first();
    QCOMPARE(upgrade.path, u"/rtc"_s);
    QCOMPARE(upgrade.header("Authorization"), "Bearer " + kToken.toUtf8());
    QCOMPARE(upgrade.queryValue(u"auto_subscribe"_s), u"1"_s);
    QCOMPARE(upgrade.queryValue(u"adaptive_stream"_s), u"1"_s);
    QCOMPARE(upgrade.queryValue(u"sdk"_s), u"cpp"_s);
    // The path and the query are searched separately, and the usual query parameter for a token
    // must be absent altogether, even with an empty value. Addresses tend to end up in logs,
    // headers much less so.
    QVERIFY(!upgrade.rawPath.contains("room-token"));
    QVERIFY(!upgrade.query.toString().contains(u"room-token"_s));
    QVERIFY(!upgrade.query.hasQueryItem(u"access_token"_s));
}

// The status column is 401 only where the server answered with a refusal. In the other rows no
// HTTP refusal took place, so the error carries 0.
void SignalClientTest::joinFailures_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status"); // the server's refusal, which says whether a new token may help

    QTest::newRow("wrong token") << u"wrong token"_s << int(MediaRoomError::Kind::TokenRefused)
                                 << u"The media server refused the access token."_s << 401;
    QTest::newRow("nobody listens") << u"closed port"_s << int(MediaRoomError::Kind::Unreachable)
                                    << u"Could not reach the media server."_s << 0;
    QTest::newRow("no join answer") << u"silent"_s << int(MediaRoomError::Kind::TimedOut)
                                    << u"Joining the media room timed out."_s << 0;
    QTest::newRow("leave instead of join") << u"leave first"_s << int(MediaRoomError::Kind::Unreachable)
                                           << u"Could not reach the media server."_s << 0;
}

void SignalClientTest::joinFailures()
{
    QFETCH(QString, situation);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(int, status);

    // The defaults would join successfully; each situation spoils just the one thing it is about.
    QString url = _server->url();
    QString token = kToken;
    SignalJoinOptions options;
    if (situation == "wrong token"_L1)
        token = u"forged"_s;
    if (situation == "closed port"_L1)
        url = u"http://127.0.0.1:%1"_s.arg(closedPort());
    if (situation == "silent"_L1) {
        // The socket opens but no join response follows, so only the client's own time-out can end
        // the wait. At 300 ms it does so quickly.
        _server->setJoinSilent(true);
        options.joinTimeout = 300ms;
    }
    if (situation == "leave first"_L1) {
        // With its join response held back, the leave is the first message the client gets. The
        // server is also the context object of the connection, which therefore ends with it.
        _server->setJoinSilent(true);
        connect(_server.get(), &testing::MediaRoomServer::clientConnected, _server.get(), [this] {
            livekit::SignalResponse leave;
            leave.mutable_leave()->set_reason(livekit::JOIN_FAILURE);
            _server->send(leave);
        });
    }
    try {
        testing::waitTask(_client->join(url, token, options));
        QFAIL("the join succeeded");
    } catch (const MediaRoomError& e) {
        // The kind travels through the data table as an integer, so the comparison is made on
        // integers too.
        QCOMPARE(int(e.kind()), kind);
        QCOMPARE(e.text(), text);
        QCOMPARE(e.status(), status);
        // Only the 401 row may claim that the token was not accepted; a caller can use this to
        // decide whether fetching a new token makes sense.
        QCOMPARE(e.tokenUnaccepted(), status == 401);
        // The text may be shown to people, so it must not repeat the token.
        QVERIFY(!e.text().contains(token));
    }
    // A failed join leaves the client not joined, whichever way it failed.
    QVERIFY(!_client->isJoined());
}

// The expected strings write enum values as numbers. In "add_track TR_mic 2 0 true", 2 is the
// microphone source, 0 is the audio type, and true is the disable_red flag.
void SignalClientTest::requestsReachTheServer_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("expected");

    QTest::newRow("offer") << u"offer"_s << u"offer offer|v=0 pub"_s;
    QTest::newRow("answer") << u"answer"_s << u"answer answer|v=0 sub"_s;
    // The candidate is compared as raw JSON text, so the order of the keys matters: sdpMLineIndex
    // comes before sdpMid. The leading 1 is the subscriber target.
    QTest::newRow("trickle to the subscriber")
        << u"trickle"_s
        << uR"(trickle 1 {"candidate":"candidate:1 1 UDP 1 127.0.0.1 5000 typ host","sdpMLineIndex":1,"sdpMid":"1"})"_s;
    QTest::newRow("add track") << u"addTrack"_s << u"add_track TR_mic 2 0 true"_s;
    QTest::newRow("mute") << u"mute"_s << u"mute TR_1 true"_s;
    QTest::newRow("subscription permission") << u"permission"_s << u"permission false guest-1 true"_s;
}

void SignalClientTest::requestsReachTheServer()
{
    QFETCH(QString, op);
    QFETCH(QString, expected);
    _join();

    if (op == "offer"_L1)
        _client->sendOffer({u"offer"_s, u"v=0 pub"_s});
    if (op == "answer"_L1)
        _client->sendAnswer({u"answer"_s, u"v=0 sub"_s});
    if (op == "trickle"_L1)
        _client->sendTrickle({u"candidate:1 1 UDP 1 127.0.0.1 5000 typ host"_s, u"1"_s, 1},
                             livekit::SUBSCRIBER);
    if (op == "addTrack"_L1) {
        livekit::AddTrackRequest add;
        add.set_cid("TR_mic");
        add.set_type(livekit::AUDIO);
        add.set_source(livekit::MICROPHONE);
        add.set_disable_red(true);
        _client->sendAddTrack(add);
    }
    if (op == "mute"_L1)
        _client->sendMuteTrack(u"TR_1"_s, true);
    if (op == "permission"_L1) {
        livekit::SubscriptionPermission permission;
        livekit::TrackPermission* track = permission.add_track_permissions();
        track->set_participant_identity("guest-1");
        track->set_all_tracks(true);
        _client->sendSubscriptionPermission(permission);
    }

    // Sending returns before the server has read the message, so the test polls until a request is
    // recorded.
    QTRY_VERIFY(_server->received().size() >= 1);
    const livekit::SignalRequest r = _server->received().last();
    QString got;
    // Turns the received message back into one line of text, so that a single comparison covers
    // its kind and its fields together.
    switch (r.message_case()) {
    case livekit::SignalRequest::kOffer:
        got = u"offer %1|%2"_s.arg(QString::fromStdString(r.offer().type()),
                                   QString::fromStdString(r.offer().sdp()));
        break;
    case livekit::SignalRequest::kAnswer:
        got = u"answer %1|%2"_s.arg(QString::fromStdString(r.answer().type()),
                                    QString::fromStdString(r.answer().sdp()));
        break;
    case livekit::SignalRequest::kTrickle:
        got = u"trickle %1 %2"_s.arg(int(r.trickle().target()))
                  .arg(QString::fromStdString(r.trickle().candidateinit()));
        break;
    case livekit::SignalRequest::kAddTrack:
        got = u"add_track %1 %2 %3 %4"_s.arg(QString::fromStdString(r.add_track().cid()))
                  .arg(int(r.add_track().source()))
                  .arg(int(r.add_track().type()))
                  .arg(r.add_track().disable_red() ? u"true"_s : u"false"_s);
        break;
    case livekit::SignalRequest::kMute:
        got = u"mute %1 %2"_s.arg(QString::fromStdString(r.mute().sid()),
                                  r.mute().muted() ? u"true"_s : u"false"_s);
        break;
    case livekit::SignalRequest::kSubscriptionPermission: {
        const livekit::TrackPermission& t = r.subscription_permission().track_permissions(0);
        got = u"permission %1 %2 %3"_s.arg(
            r.subscription_permission().all_participants() ? u"true"_s : u"false"_s,
            QString::fromStdString(t.participant_identity()), t.all_tracks() ? u"true"_s : u"false"_s);
        break;
    }
    default:
        // A message of an unexpected kind still yields readable text, so the comparison below
        // shows which number arrived.
        got = u"kind %1"_s.arg(int(r.message_case()));
    }
    QCOMPARE(got, expected);
    // Also makes sure the server could parse everything it was sent.
    QCOMPARE(_server->badMessageCount(), 0);
}

// Numbers in the expected strings are enum values again: "trickle 0 0" means the publisher target
// and line index 0, and "leave 4 2" means the reason PARTICIPANT_REMOVED and the action RECONNECT.
void SignalClientTest::responsesBecomeSignals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");

    QTest::newRow("offer") << u"offer"_s << u"offer offer v=0 from server"_s;
    QTest::newRow("answer") << u"answer"_s << u"answer answer v=0 answer"_s;
    QTest::newRow("trickle for the publisher")
        << u"trickle"_s << u"trickle 0 0 candidate:9 1 UDP 7 ::1 9 typ host"_s;
    // The candidate text arrives without its JSON wrapping. The message has to be skipped without
    // a signal and without ending the connection.
    QTest::newRow("unreadable trickle is dropped") << u"badTrickle"_s << u""_s;
    QTest::newRow("participant update") << u"update"_s << u"update guest-1,guest-2"_s;
    QTest::newRow("track published") << u"published"_s << u"published TR_mic TR_server"_s;
    QTest::newRow("track unpublished") << u"unpublished"_s << u"unpublished TR_gone"_s;
    QTest::newRow("speakers") << u"speakers"_s << u"speakers PA_2"_s;
    QTest::newRow("server mute") << u"mute"_s << u"mute TR_mic true"_s;
    QTest::newRow("refreshed token") << u"refresh"_s << u"refresh new-token"_s;
    QTest::newRow("server leave") << u"leave"_s << u"leave 4 2"_s;
}

void SignalClientTest::responsesBecomeSignals()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    _join();

    // All handlers write into one list, so a response that raises the wrong signal, or two signals
    // instead of one, fails the comparison as well.
    QStringList seen;
    const auto str = [](const std::string& s) { return QString::fromStdString(s); };
    connect(_client.get(), &SignalClient::offerReceived, this,
            [&](const RtcSessionDescription& d) { seen << u"offer %1 %2"_s.arg(d.type, d.sdp); });
    connect(_client.get(), &SignalClient::answerReceived, this,
            [&](const RtcSessionDescription& d) { seen << u"answer %1 %2"_s.arg(d.type, d.sdp); });
    connect(_client.get(), &SignalClient::trickleReceived, this,
            [&](const RtcIceCandidate& c, livekit::SignalTarget t) {
                seen << u"trickle %1 %2 %3"_s.arg(int(t)).arg(c.sdpMLineIndex).arg(c.candidate);
            });
    connect(_client.get(), &SignalClient::participantsUpdated, this,
            [&](const livekit::ParticipantUpdate& u) {
                // One update may carry several participants; joining their identities in order
                // shows that none is dropped and that they arrive as a single signal.
                QStringList ids;
                for (const livekit::ParticipantInfo& p : u.participants())
                    ids << str(p.identity());
                seen << u"update "_s + ids.join(u',');
            });
    connect(_client.get(), &SignalClient::trackPublished, this,
            [&](const livekit::TrackPublishedResponse& r) {
                seen << u"published %1 %2"_s.arg(str(r.cid()), str(r.track().sid()));
            });
    connect(_client.get(), &SignalClient::trackUnpublished, this,
            [&](const QString& sid) { seen << u"unpublished "_s + sid; });
    connect(_client.get(), &SignalClient::speakersChanged, this,
            [&](const livekit::SpeakersChanged& s) { seen << u"speakers "_s + str(s.speakers(0).sid()); });
    connect(_client.get(), &SignalClient::muteRequested, this, [&](const QString& sid, bool muted) {
        seen << u"mute %1 %2"_s.arg(sid, muted ? u"true"_s : u"false"_s);
    });
    connect(_client.get(), &SignalClient::tokenRefreshed, this,
            [&](const QString& token) { seen << u"refresh "_s + token; });
    connect(_client.get(), &SignalClient::leaveRequested, this, [&](const livekit::LeaveRequest& l) {
        seen << u"leave %1 %2"_s.arg(int(l.reason())).arg(int(l.action()));
    });
    // Kept apart from the list because no row may lose the connection, not even the one where the
    // server sends a leave.
    QSignalSpy lost(_client.get(), &SignalClient::lost);

    livekit::SignalResponse r;
    if (kind == "offer"_L1) {
        r.mutable_offer()->set_type("offer");
        r.mutable_offer()->set_sdp("v=0 from server");
    } else if (kind == "answer"_L1) {
        r.mutable_answer()->set_type("answer");
        r.mutable_answer()->set_sdp("v=0 answer");
    } else if (kind == "trickle"_L1) {
        r.mutable_trickle()->set_candidateinit(
            R"({"candidate":"candidate:9 1 UDP 7 ::1 9 typ host","sdpMid":"0","sdpMLineIndex":0})");
        r.mutable_trickle()->set_target(livekit::PUBLISHER);
    } else if (kind == "badTrickle"_L1) {
        r.mutable_trickle()->set_candidateinit("candidate:9 1 UDP 7 ::1 9 typ host");
    } else if (kind == "update"_L1) {
        r.mutable_update()->add_participants()->set_identity("guest-1");
        r.mutable_update()->add_participants()->set_identity("guest-2");
    } else if (kind == "published"_L1) {
        r.mutable_track_published()->set_cid("TR_mic");
        r.mutable_track_published()->mutable_track()->set_sid("TR_server");
    } else if (kind == "unpublished"_L1) {
        r.mutable_track_unpublished()->set_track_sid("TR_gone");
    } else if (kind == "speakers"_L1) {
        r.mutable_speakers_changed()->add_speakers()->set_sid("PA_2");
    } else if (kind == "mute"_L1) {
        r.mutable_mute()->set_sid("TR_mic");
        r.mutable_mute()->set_muted(true);
    } else if (kind == "refresh"_L1) {
        r.set_refresh_token("new-token");
    } else if (kind == "leave"_L1) {
        r.mutable_leave()->set_reason(livekit::PARTICIPANT_REMOVED);
        r.mutable_leave()->set_action(livekit::LeaveRequest::RECONNECT);
    }
    _server->send(r);
    // A marker after the message: once it is in, the message before it has been handled.
    livekit::SignalResponse marker;
    marker.mutable_track_unpublished()->set_track_sid("marker");
    _server->send(marker);
    // The leave row cannot wait for the marker, since the marker must not come through. It waits
    // for the leave itself, then allows 50 ms for the marker to turn up wrongly.
    if (kind == "leave"_L1) {
        QTRY_COMPARE(seen.size(), 1);
        QTest::qWait(50);
        // After the server's leave the session is over: later messages are not relayed.
        QCOMPARE(seen.size(), 1);
        QVERIFY(!_client->isJoined());
    } else {
        QTRY_VERIFY(seen.contains(u"unpublished marker"_s));
        // The marker uses the same signal as the row for an unpublished track, so only entries
        // with the marker's own id are removed.
        seen.removeAll(u"unpublished marker"_s);
    }
    QCOMPARE(seen.join(u';'), expected);
    // A leave sent by the server is reported as a leave request, not as a loss.
    QCOMPARE(lost.size(), 0);
}

// For rows marked invalid the last three columns are fillers that the test does not compare.
void SignalClientTest::candidateInit_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("mid");
    QTest::addColumn<int>("index");

    QTest::newRow("full")
        << uR"({"candidate":"candidate:1 1 udp 5 10.0.0.1 9 typ host","sdpMid":"2","sdpMLineIndex":2})"_s
        << true << u"candidate:1 1 udp 5 10.0.0.1 9 typ host"_s << u"2"_s << 2;
    // A missing line index is accepted and read as 0, so it cannot be told apart from an index of
    // 0 that was sent.
    QTest::newRow("no index reads 0")
        << uR"({"candidate":"c","sdpMid":"0"})"_s << true << u"c"_s << u"0"_s << 0;
    QTest::newRow("not JSON") << u"candidate:1"_s << false << u""_s << u""_s << 0;
    // Valid JSON is not enough: the top level has to be an object.
    QTest::newRow("a list") << uR"(["candidate"])"_s << false << u""_s << u""_s << 0;
}

void SignalClientTest::candidateInit()
{
    QFETCH(QString, json);
    QFETCH(bool, valid);
    QFETCH(QString, candidate);
    QFETCH(QString, mid);
    QFETCH(int, index);
    if (!valid) {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, SignalClient::fromCandidateInit(json));
        return;
    }
    const RtcIceCandidate read = SignalClient::fromCandidateInit(json);
    QCOMPARE(read.candidate, candidate);
    QCOMPARE(read.sdpMid, mid);
    QCOMPARE(read.sdpMLineIndex, index);
    // Writes the candidate out and reads it in again. Comparing the fields, not the JSON text,
    // keeps the check independent of key order and of a line index that was missing in the input.
    const RtcIceCandidate again = SignalClient::fromCandidateInit(SignalClient::candidateInit(read));
    QCOMPARE(again.candidate, candidate);
    QCOMPARE(again.sdpMid, mid);
    QCOMPARE(again.sdpMLineIndex, index);
}

void SignalClientTest::pingsKeepTheConnection()
{
    // A generous time-out: a busy machine may answer late, but never that late.
    _server->joinResponse().set_ping_interval(1);
    _server->joinResponse().set_ping_timeout(5);
    _join();
    QSignalSpy lost(_client.get(), &SignalClient::lost);
    // With a ping every second, three of them take about 3 s, well within the 10 s limit. More
    // than one ping shows that the timer keeps repeating after an answer.
    QTRY_VERIFY_WITH_TIMEOUT(_server->received(livekit::SignalRequest::kPingReq).size() >= 3, 10000);
    QCOMPARE(lost.size(), 0);
    QVERIFY(_client->isJoined());
    const QList<livekit::SignalRequest> pings = _server->received(livekit::SignalRequest::kPingReq);
    QVERIFY(pings.first().ping_req().timestamp() > 0);
    // The timestamps must grow from ping to ping, so a constant value would not pass.
    QVERIFY(pings.last().ping_req().timestamp() > pings.first().ping_req().timestamp());
}

void SignalClientTest::silentPongsLoseTheConnection()
{
    // The next ping is due a second after the first one's time-out, so it cannot win a race with it.
    _server->joinResponse().set_ping_interval(2);
    _server->joinResponse().set_ping_timeout(1);
    // Set before joining so that not even the first ping gets an answer.
    _server->setAnswerPings(false);
    _join();
    QSignalSpy lost(_client.get(), &SignalClient::lost);
    // The ping goes out after about 2 s and its time-out strikes at about 3 s, while a second ping
    // would be due only at about 4 s.
    QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, 10000);
    QCOMPARE(lost.first().first().toString(), u"ping-timeout"_s);
    QVERIFY(!_client->isJoined());
    // Exactly one ping: the first unanswered one already ends the connection.
    QCOMPARE(_server->received(livekit::SignalRequest::kPingReq).size(), 1);
}

void SignalClientTest::droppedSocketLosesTheConnection()
{
    _join();
    QSignalSpy lost(_client.get(), &SignalClient::lost);
    _server->dropConnections();
    // One drop must be reported once, although closing a socket can raise more than one event.
    QTRY_COMPARE(lost.size(), 1);
    QCOMPARE(lost.first().first().toString(), u"socket-closed"_s);
    QVERIFY(!_client->isJoined());
}

void SignalClientTest::leaveTellsTheServerAndIsNoLoss()
{
    _join();
    QSignalSpy lost(_client.get(), &SignalClient::lost);
    _client->leave();
    // The leave has to reach the server before the client closes the socket; closing at once could
    // discard the message.
    QTRY_COMPARE(_server->received(livekit::SignalRequest::kLeave).size(), 1);
    const livekit::LeaveRequest leave = _server->received(livekit::SignalRequest::kLeave).first().leave();
    QCOMPARE(leave.reason(), livekit::CLIENT_INITIATED);
    QCOMPARE(leave.action(), livekit::LeaveRequest::DISCONNECT);
    // The client closes the connection itself; nothing in this test makes the server do so.
    QTRY_COMPARE(_server->connectionCount(), 0);
    // Checked after the socket is gone, when a close wrongly taken for a loss would already have
    // been reported.
    QCOMPARE(lost.size(), 0);
    QVERIFY(!_client->isJoined());
}

// Runs the tests with a QCoreApplication and no GUI, which gives sockets and timers their event
// loop. The moc output is included below because the class with Q_OBJECT is defined in a source
// file.
QTEST_GUILESS_MAIN(SignalClientTest)
#include "tst_signal_client.moc"
