/*
 * Drives the media-room client and a scripted server against each other and judges the outcome
 * from two sides: the client's own state and signals, and the JSON events the server logs about
 * requests, data, tones and pictures. Helper processes speak for the protocol library and the
 * client SDK. Each test starts its own server, joins with a token, acts, and then waits for the
 * matching log events. The log and the sockets are independent streams, so a check on the log
 * usually has to wait even when the client call has already finished. `init()` and `cleanup()`
 * give every test a fresh WebRTC engine, and a room made through `_room()` is disposed before that
 * engine is released.
 */
#include "audio_measure.h"
#include "core/network/http/http_client.h"
#include "gst_web_rtc.h"
#include "livekit_room.h"
#include "org_server/test_org_server.h"
#include "room_transport.h"
#include "scripted_livekit_server.h"
#include "task_wait.h"

#include <livekit.pb.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/util/json_util.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

using testing::hears;
using testing::kApiKey;
using testing::kApiSecret;
using testing::kPeers;
using testing::kSamplesScript;
using testing::kSdkScript;
using testing::ScriptedServer;
using testing::token;

namespace {

// Whether the server measured `identity`'s published track passing `check` within `timeoutMs`.
bool measured(ScriptedServer& server, const QString& identity,
              const std::function<bool(double, double)>& check, int timeoutMs = 20000)
{
    // Reports already logged are skipped, so only a measurement that comes in after the call can
    // pass. The mute check depends on this: the 440 Hz reports from before the mute are still in
    // the list.
    const qsizetype seen = server.events(u"tone"_s).size();
    // `qWaitFor` keeps the event loop running between polls, so new events can come in while this
    // waits; a blocking sleep would stall the test's own thread.
    return QTest::qWaitFor(
        [&] {
            // The whole list is fetched again on each poll, while `seen` stays fixed. With 7 old
            // reports, entries 7 and up are looked at each time, and reports for other identities
            // are passed over.
            const QList<QJsonObject> tones = server.events(u"tone"_s);
            for (qsizetype i = seen; i < tones.size(); ++i)
                if (tones[i].value(u"identity"_s).toString() == identity &&
                    check(tones[i].value(u"hz"_s).toDouble(), tones[i].value(u"rms"_s).toDouble()))
                    return true;
            return false;
        },
        timeoutMs);
}

// Whether the server received frames of the published video track `trackSid` (frames that differ from
// one another when `moving`) within `timeoutMs`.
bool picturesArrive(ScriptedServer& server, const QString& trackSid, bool moving, int timeoutMs)
{
    // Unlike `measured`, this looks through the entire log, so a match from before the call counts
    // as well. The track sid is what ties the result to one publication.
    return QTest::qWaitFor(
        [&] {
            return !server
                        .where(u"video"_s,
                               [&](const QJsonObject& e) {
                                   return e.value(u"track"_s).toString() == trackSid &&
                                          e.value(u"frames"_s).toInt() > 0 &&
                                          (!moving || e.value(u"changed"_s).toInt() > 0);
                               })
                        .isEmpty();
        },
        timeoutMs);
}

// Joins the room; the failure's text when it could not.
QString join(MediaRoom& room, const QString& url, const QString& accessToken)
{
    // The failure comes back as text because Qt Test's macros only return from the function they
    // stand in: a `QVERIFY` here would leave the calling test running. An empty string means the
    // room was joined, and callers pass anything else to `QVERIFY2` as the message.
    try {
        testing::waitTask(room.connect(url, accessToken, MediaRoomConnectOptions{}), 60s);
        return {};
    } catch (const std::exception& e) {
        return u"not joined: "_s + QString::fromUtf8(e.what());
    }
}

} // namespace

// The media-room client and the scripted media server it is tested against, checked against the LiveKit
// protocol's own generated code and a LiveKit client SDK, all under Node.
class LiveKitConformanceTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the tests, and `init()` and `cleanup()` around each test
    // function, or around each row when it has data.
    void initTestCase();
    void init();
    void cleanup();
    void messagesReadTheSameOnBothSides();
    void sdkClientJoinsExchangesDataAndLeaves();
    void ourClientTalksAndExchangesData();
    void aWrongSecretIsRefused();
    void theServerEndsTheSession();
    void aLostConnectionIsJoinedAgain_data();
    void aLostConnectionIsJoinedAgain();
    void givingUpEndsTheRoom();
    void joinsWithTokensTheOrganisationMinted();
    void twoAudioTracksArriveEachWithItsOwnTone();
    void aCameraAfterTheMicrophoneSendsPictures();

private:
    // Makes a room with synthetic devices on the current `_engine` and remembers it in `_joined`.
    // There is one slot: a second call in the same test would replace the first room, and
    // `cleanup()` would no longer dispose that one.
    std::shared_ptr<LiveKitRoom> _room(ReconnectPolicy policy = {});

    // Made anew for each test and shared by the rooms, transports and synthetic streams of that
    // test.
    std::shared_ptr<GstWebRtc> _engine;
    // The last room made by `_room()`, null in tests that never call it. It keeps the room alive
    // past the end of the test function, so that `cleanup()` can dispose it.
    std::shared_ptr<LiveKitRoom> _joined;
};

void LiveKitConformanceTest::initTestCase()
{
    QString problem;
    // A failure here makes Qt Test skip all the test functions, so a missing Node module is
    // reported once, with its reason, rather than as a failed start in each test.
    if (NodePeer::modulesDir(kPeers, u"@livekit/protocol"_s, &problem).isEmpty())
        QFAIL(qPrintable(problem));
}

void LiveKitConformanceTest::init()
{
    _engine = std::make_shared<GstWebRtc>();
}

void LiveKitConformanceTest::cleanup()
{
    // This runs after a failed test too, when a macro has returned early and the room may still be
    // connected. The room is disposed and let go before the engine it was built on. It may also
    // have been disconnected by the test already, so `dispose()` has to work after `disconnect()`.
    if (_joined)
        testing::waitTask(_joined->dispose());
    _joined.reset();
    _engine.reset();
}

std::shared_ptr<LiveKitRoom> LiveKitConformanceTest::_room(ReconnectPolicy policy)
{
    MediaRoomOptions options;
    options.microphone = AudioCaptureConstraints{false, false, false, false, {}};
    // The 440 Hz here is the value the tests look for in the server's tone reports. The scripted
    // participant's tone is checked at 660 Hz, so one cannot pass for the other.
    options.syntheticMicrophone = SyntheticAudio{SyntheticAudio::Kind::Tone, 440.0, 0.5};
    options.syntheticCamera = true;
    options.camera = {320, 180, 15, 300'000};
    options.localAddresses = {u"127.0.0.1"_s};
    // The factory is a temporary that is gone after this statement, while the room lives on. The
    // tests need the concrete `LiveKitRoom`; if the factory gave another kind of room, the cast
    // would yield null.
    _joined = std::dynamic_pointer_cast<LiveKitRoom>(LiveKitRooms(_engine, policy).createRoom(options));
    return _joined;
}

void LiveKitConformanceTest::messagesReadTheSameOnBothSides()
{
    namespace pb = google::protobuf;
    NodePeer samples(kPeers, kSamplesScript, {});
    QVERIFY2(samples.waitFor(u"ready"_s), samples.transcript());
    const QList<QJsonObject> all = samples.events(u"sample"_s);
    // The peer says how many samples it sent. Comparing the counts keeps a lost sample from
    // shrinking the test unnoticed, since the loop below checks only what came in.
    QCOMPARE(all.size(), samples.events(u"ready"_s).first().value(u"count"_s).toInt());

    pb::util::JsonPrintOptions print;
    // Prints field names in lowerCamelCase, the protobuf JSON form, as in `addTrack` for
    // `add_track`. With the names kept as written in the schema, the comparison with the peer's
    // JSON would fail on the keys alone.
    print.preserve_proto_field_names = false;
    for (const QJsonObject& sample : all) {
        const QString name = sample.value(u"name"_s).toString();
        // The lookup is by full name, so a sample of type `AddTrackRequest` is sought as
        // `livekit.AddTrackRequest`. The generated pool knows only the message types linked into
        // this program, and null means this one is not among them.
        const pb::Descriptor* type = pb::DescriptorPool::generated_pool()->FindMessageTypeByName(
            "livekit." + sample.value(u"type"_s).toString().toStdString());
        QVERIFY2(type, qPrintable(name));
        // `GetPrototype` returns a shared default instance that belongs to the factory and must
        // not be changed or deleted. `New()` makes an empty message of the same type that the
        // caller owns.
        std::unique_ptr<pb::Message> message(
            pb::MessageFactory::generated_factory()->GetPrototype(type)->New());
        const QByteArray bytes = QByteArray::fromBase64(sample.value(u"binary"_s).toString().toLatin1());
        QVERIFY2(message->ParseFromArray(bytes.constData(), int(bytes.size())), qPrintable(name));

        // Every field the protocol wrote is one we read, with the same value.
        std::string json;
        QVERIFY(pb::util::MessageToJsonString(*message, &json, print).ok());
        const QJsonObject ours = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
        // Compares JSON objects, not text, so the order of the fields does not matter.
        QVERIFY2(ours == sample.value(u"json"_s).toObject(),
                 qPrintable(name + u": "_s + QString::fromStdString(json)));
        // Parsing accepts fields the schema lacks and sets them aside as unknown, so a successful
        // parse alone does not show that everything was understood. This looks at the outer
        // message's own fields; nested messages are covered by the JSON comparison above.
        QVERIFY2(message->GetReflection()->GetUnknownFields(*message).empty(), qPrintable(name));

        // And what we write reads back as the same message there.
        const std::string written = message->SerializeAsString();
        // Protobuf does not promise one fixed byte sequence for a message, so the bytes are not
        // compared here. The peer reads them and answers with a `checked` event whose `equal` is
        // the verdict for that name.
        samples.send({{u"name"_s, name},
                      {u"binary"_s, QString::fromLatin1(QByteArray::fromStdString(written).toBase64())}});
    }
    // One answer is awaited for each sample before the verdicts are read; otherwise the loop could
    // run over a partial list and pass.
    QVERIFY2(samples.waitFor(u"checked"_s, int(all.size())), samples.transcript());
    for (const QJsonObject& checked : samples.events(u"checked"_s))
        QVERIFY2(checked.value(u"equal"_s).toBool(), qPrintable(checked.value(u"name"_s).toString()));
    samples.closeInput();
    QVERIFY(samples.waitForExit());
}

void LiveKitConformanceTest::sdkClientJoinsExchangesDataAndLeaves()
{
    ScriptedServer server;
    QVERIFY2(server.start(), server.transcript());
    NodePeer sdk(kPeers, kSdkScript, {server.url(), token(u"sdk-peer"_s)});
    // Waiting for the later step, `sent`, also covers the `connected` event read next. `first()`
    // on an empty list is undefined, so that event has to be in the log by then.
    QVERIFY2(sdk.waitFor(u"sent"_s, 1, 60000), sdk.transcript() + server.transcript());
    const QJsonObject connected = sdk.events(u"connected"_s).first();
    QCOMPARE(connected.value(u"room"_s).toString(), u"board"_s);
    QCOMPARE(connected.value(u"remote"_s).toArray(), QJsonArray{u"tone"_s});

    // The newer signalling path is refused, then the client joins on "/rtc" with its token in the header.
    const QList<QJsonObject> http = server.events(u"http"_s);
    QVERIFY(http.size() >= 2);
    QCOMPARE(http.first().value(u"path"_s).toString(), u"/rtc/v1"_s);
    QCOMPARE(http.first().value(u"status"_s).toInt(), 404);
    // `value(0)` gives an empty object when no request matched, so its status reads as 0 and the
    // comparison with 200 fails cleanly instead of reading past the end of the list.
    const QJsonObject join =
        server
            .where(u"http"_s, [](const QJsonObject& e) { return e.value(u"path"_s).toString() == u"/rtc"_s; })
            .value(0);
    QCOMPARE(join.value(u"status"_s).toInt(), 200);
    QCOMPARE(join.value(u"token"_s).toString(), u"header"_s);

    // Its packets arrive on the channel it chose, with their topics and its identity.
    QVERIFY2(server.waitFor(u"data"_s, 2), server.transcript());
    // Keyed by channel label, because packets on two separate channels have no fixed order between
    // them. Two packets on one label would collapse into a single entry and fail the comparison.
    QMap<QString, QString> topics;
    for (const QJsonObject& d : server.events(u"data"_s)) {
        QCOMPARE(d.value(u"identity"_s).toString(), u"sdk-peer"_s);
        QCOMPARE(d.value(u"connection"_s).toString(), u"publisher"_s);
        topics.insert(d.value(u"label"_s).toString(), d.value(u"topic"_s).toString());
    }
    QCOMPARE(topics, (QMap<QString, QString>{{u"_reliable"_s, u"quorvel-call-chat"_s},
                                             {u"_lossy"_s, u"quorvel-call-share"_s}}));

    // The server's packets reach it on both of the subscriber connection's channels.
    server.sendFromTone();
    QVERIFY2(sdk.waitFor(u"data"_s, 2), sdk.transcript() + server.transcript());
    QStringList received;
    for (const QJsonObject& d : sdk.events(u"data"_s))
        received << d.value(u"topic"_s).toString() + u' ' + d.value(u"identity"_s).toString();
    // The two channels may deliver in either order, so the list is sorted before it is compared:
    // "quorvel-call-bye tone" comes before "quorvel-call-share tone".
    received.sort();
    QCOMPARE(received, (QStringList{u"quorvel-call-bye tone"_s, u"quorvel-call-share tone"_s}));

    // The end of its input is the only thing the test gives the peer before waiting for it to
    // exit. The leave request checked below must therefore come from the SDK's own orderly
    // shutdown.
    sdk.closeInput();
    QVERIFY2(sdk.waitForExit(30000), sdk.transcript());
    QCOMPARE(sdk.exitCode(), 0);
    const QList<QJsonObject> leaves = server.signalling(u"request"_s, u"leave"_s);
    QCOMPARE(leaves.size(), 1);
    // Indexing a JSON value that lacks the key gives an undefined value, whose string is empty. A
    // missing level in the message therefore shows up as a failed comparison, not a crash.
    QCOMPARE(leaves.first().value(u"message"_s)[u"leave"_s][u"reason"_s].toString(), u"CLIENT_INITIATED"_s);
}

void LiveKitConformanceTest::ourClientTalksAndExchangesData()
{
    ScriptedServer server;
    QVERIFY2(server.start(), server.transcript());
    const std::shared_ptr<LiveKitRoom> room = _room();
    QList<QStringList> data;
    // Context object for the connection below. The lambda writes to the local `data`, while the
    // room outlives this function in `_joined`. Declared after `data`, `scope` is destroyed first
    // and cuts the connection, so a packet that arrives during `cleanup()` cannot touch a dead
    // list.
    QObject scope;
    connect(
        room.get(), &MediaRoom::dataReceived, &scope,
        [&data](const QByteArray& payload, const QString& topic, std::shared_ptr<RoomParticipant> sender) {
            // The sender may be null, and is then recorded as an empty identity. The comparison
            // further down would fail on that, since both packets must come from "tone".
            data << QStringList{QString::fromUtf8(payload), topic, sender ? sender->identity : QString()};
        });
    QSignalSpy disconnected(room.get(), &MediaRoom::disconnected);
    const QString notJoined = join(*room, server.url(), token(u"me"_s));
    QVERIFY2(notJoined.isEmpty(), qPrintable(notJoined));
    QCOMPARE(room->name(), u"board"_s);
    QCOMPARE(room->localParticipant()->identity, u"me"_s);
    QCOMPARE(room->remoteParticipants().value(0)->identity, u"tone"_s);

    // The join: path, parameters, and the token in the header only.
    const QList<QJsonObject> http = server.events(u"http"_s);
    // Exactly one request: this client goes straight to "/rtc", while the SDK in the test above
    // tries "/rtc/v1" first.
    QCOMPARE(http.size(), 1);
    QCOMPARE(http.first().value(u"path"_s).toString(), u"/rtc"_s);
    QCOMPARE(http.first().value(u"token"_s).toString(), u"header"_s);
    const QJsonObject query = http.first().value(u"query"_s).toObject();
    QCOMPARE(query.value(u"auto_subscribe"_s).toString(), u"1"_s);
    // No adaptive streams: a server adapting them would wait for view sizes this client does not send.
    QCOMPARE(query.value(u"adaptive_stream"_s).toString(), u"0"_s);
    QCOMPARE(query.value(u"sdk"_s).toString(), u"cpp"_s);
    QVERIFY(!query.value(u"version"_s).toString().isEmpty());
    QVERIFY(query.value(u"protocol"_s).toString().toInt() > 0);
    QVERIFY(!query.contains(u"access_token"_s));

    // Both connections: the server offers the subscriber one and we answer; we offer the publisher one
    // once the microphone goes out; candidates go both ways for both.
    const std::shared_ptr<PlayoutTap> ears = _engine->tapPlayout();
    testing::waitTask(room->setMicrophoneEnabled(true), 30s);
    const QList<QJsonObject> added = server.signalling(u"request"_s, u"addTrack"_s);
    QCOMPARE(added.size(), 1);
    const QJsonObject addTrack = added.first().value(u"message"_s)[u"addTrack"_s].toObject();
    QCOMPARE(addTrack.value(u"source"_s).toString(), u"MICROPHONE"_s);
    QVERIFY(addTrack.value(u"disableRed"_s).toBool());
    // The request's `cid` must be the local track's own id. The same id appears in the offer, and
    // that is how the server matches an announced track to the media that arrives.
    QCOMPARE(addTrack.value(u"cid"_s).toString(),
             room->localParticipant()->publications.value(0)->track->id());
    // Passes for 435 to 445 Hz. The second argument, the level, is ignored here and is what the
    // mute check uses instead.
    QVERIFY2(measured(server, u"me"_s, [](double hz, double) { return std::abs(hz - 440.0) <= 5.0; }),
             server.transcript().right(4000));
    // The server's WebRTC peer refuses an Opus line without its channel count ("OPUS/48000"); the
    // server would complete such a line and report it, so an offer of ours must never need it.
    QVERIFY(server.events(u"sdp-mended"_s).isEmpty());
    QVERIFY(!server.signalling(u"request"_s, u"answer"_s).isEmpty());
    QVERIFY(!server.signalling(u"request"_s, u"offer"_s).isEmpty());
    // The request and the offered Opus line agree on DTX: the encoder leaves silence out.
    QVERIFY(!addTrack.value(u"disableDtx"_s).toBool());
    // The publisher connection may have been negotiated more than once, so the latest offer is the
    // one examined.
    const QString offer = server.signalling(u"request"_s, u"offer"_s)
                              .last()
                              .value(u"message"_s)[u"offer"_s][u"sdp"_s]
                              .toString();
    // `[^\r\n]*` keeps the match within a single line, so `usedtx=1` on some other format line
    // cannot satisfy it.
    QVERIFY2(offer.contains(QRegularExpression(u"a=fmtp:111 [^\\r\\n]*usedtx=1"_s)), qPrintable(offer));
    QVERIFY(!server.signalling(u"response"_s, u"offer"_s).isEmpty());
    QVERIFY(!server.signalling(u"response"_s, u"answer"_s).isEmpty());
    // Two targets times two directions: four separate trickle checks, each named by its target on
    // failure.
    for (const QString& target : {u"PUBLISHER"_s, u"SUBSCRIBER"_s}) {
        QVERIFY2(server.trickled(u"request"_s, target), qPrintable(target));
        QVERIFY2(server.trickled(u"response"_s, target), qPrintable(target));
    }
    for (const QString& connection : {u"publisher"_s, u"subscriber"_s})
        QVERIFY(!server
                     .where(u"ice"_s,
                            [&](const QJsonObject& e) {
                                return e.value(u"connection"_s).toString() == connection &&
                                       e.value(u"state"_s).toString() == u"connected"_s;
                            })
                     .isEmpty());

    // The other participant's tone plays here.
    QVERIFY(hears(*ears, 660.0, 20));

    // Muted, the server hears nothing.
    testing::waitTask(room->setMicrophoneEnabled(false));
    // The request is logged apart from the finished client call, hence the retry. After it,
    // `measured` counts only reports that are still to come.
    QTRY_COMPARE(server.signalling(u"request"_s, u"mute"_s).size(), 1);
    // Silence has to be measured, not assumed: a report for "me" with a level under 0.005 must
    // arrive. If the reports simply stopped, this would time out and fail.
    QVERIFY2(measured(server, u"me"_s, [](double, double rms) { return rms < 0.005; }),
             server.transcript().right(4000));

    // Data up, on each channel with its topic and our identity.
    testing::waitTask(room->publishData("chat line", u"quorvel-call-chat"_s, true));
    testing::waitTask(room->publishData("pointer", u"quorvel-call-share"_s, false));
    QVERIFY2(server.waitFor(u"data"_s, 2), server.transcript().right(4000));
    // One entry per channel label, holding topic, payload and identity, so the order in which the
    // two packets arrive does not matter.
    QMap<QString, QStringList> up;
    for (const QJsonObject& d : server.events(u"data"_s))
        up.insert(d.value(u"label"_s).toString(),
                  {d.value(u"topic"_s).toString(), d.value(u"payload"_s).toString(),
                   d.value(u"identity"_s).toString()});
    QCOMPARE(up,
             (QMap<QString, QStringList>{{u"_reliable"_s, {u"quorvel-call-chat"_s, u"chat line"_s, u"me"_s}},
                                         {u"_lossy"_s, {u"quorvel-call-share"_s, u"pointer"_s, u"me"_s}}}));

    // Data down, on each of the server's channels, from a participant we know.
    server.sendFromTone();
    QTRY_COMPARE_WITH_TIMEOUT(data.size(), 2, 10000);
    // Lists of strings compare element by element, so the payload decides: "bye" sorts before "{}"
    // because `b` comes before `{`.
    std::sort(data.begin(), data.end());
    QCOMPARE(data, (QList<QStringList>{{u"bye"_s, u"quorvel-call-bye"_s, u"tone"_s},
                                       {u"{}"_s, u"quorvel-call-share"_s, u"tone"_s}}));
    QCOMPARE(server.events(u"data-sent"_s).size(), 2);

    // Leaving says why.
    testing::waitTask(room->disconnect());
    QTRY_COMPARE(server.signalling(u"request"_s, u"leave"_s).size(), 1);
    QCOMPARE(server.signalling(u"request"_s, u"leave"_s)
                 .first()
                 .value(u"message"_s)[u"leave"_s][u"reason"_s]
                 .toString(),
             u"CLIENT_INITIATED"_s);
    // A leave that the client starts itself also emits `disconnected`, once, with the same reason
    // it sent to the server.
    QCOMPARE(disconnected.size(), 1);
    QCOMPARE(disconnected.first().first().toString(), u"CLIENT_INITIATED"_s);
}

void LiveKitConformanceTest::aWrongSecretIsRefused()
{
    ScriptedServer server;
    QVERIFY2(server.start(), server.transcript());
    const std::shared_ptr<LiveKitRoom> room = _room();
    // `join()` would reduce the failure to text, and this test needs the error's kind. Another
    // type of exception is not caught here and fails the test as unexpected.
    try {
        testing::waitTask(room->connect(server.url(), token(u"me"_s, u"another-secret"_s), {}), 60s);
        QFAIL("joined with a token under the wrong secret");
    } catch (const MediaRoomError& error) {
        QCOMPARE(error.kind(), MediaRoomError::Kind::TokenRefused);
    }
    // Without this check the loop below would pass on an empty list, as it would if the client had
    // failed before reaching the server.
    QVERIFY(!server.events(u"http"_s).isEmpty());
    for (const QJsonObject& e : server.events(u"http"_s))
        QCOMPARE(e.value(u"status"_s).toInt(), 401);
    QVERIFY(server.events(u"joined"_s).isEmpty());
}

void LiveKitConformanceTest::theServerEndsTheSession()
{
    ScriptedServer server;
    QVERIFY2(server.start(), server.transcript());
    const std::shared_ptr<LiveKitRoom> room = _room();
    QSignalSpy disconnected(room.get(), &MediaRoom::disconnected);
    QSignalSpy reconnecting(room.get(), &MediaRoom::reconnecting);
    const QString notJoined = join(*room, server.url(), token(u"me"_s));
    QVERIFY2(notJoined.isEmpty(), qPrintable(notJoined));

    // The action decides what the client does next: `DISCONNECT` ends the room for good, while the
    // same command with `RECONNECT`, used in the next test, must lead to a new join.
    server.command(u"leave"_s, {{u"action"_s, u"DISCONNECT"_s}, {u"reason"_s, u"ROOM_DELETED"_s}});
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.size(), 1, 10000);
    QCOMPARE(disconnected.first().first().toString(), u"ROOM_DELETED"_s);
    // Checked only after `disconnected` has arrived. Earlier, an empty list would prove nothing,
    // since the client might not have handled the message yet.
    QVERIFY(reconnecting.isEmpty());
    QCOMPARE(server.events(u"joined"_s).size(), 1);
}

void LiveKitConformanceTest::aLostConnectionIsJoinedAgain_data()
{
    // The value is also the name of the command sent to the server, so a new row needs a command
    // the script knows, and a branch in the test if that command takes arguments.
    QTest::addColumn<QString>("loss");
    QTest::newRow("socket dropped") << u"drop"_s;
    QTest::newRow("no pong") << u"pongs"_s;
    QTest::newRow("server asks for a new join") << u"leave"_s;
}

void LiveKitConformanceTest::aLostConnectionIsJoinedAgain()
{
    QFETCH(QString, loss);
    // Small ping values, so that in the "no pong" row the client notices the silence within the 15
    // seconds allowed below.
    ScriptedServer server({{u"pingInterval"_s, 1}, {u"pingTimeout"_s, 3}});
    QVERIFY2(server.start(), server.transcript());
    const std::shared_ptr<LiveKitRoom> room = _room();
    QSignalSpy reconnecting(room.get(), &MediaRoom::reconnecting);
    QSignalSpy reconnected(room.get(), &MediaRoom::reconnected);
    QSignalSpy disconnected(room.get(), &MediaRoom::disconnected);
    const QString notJoined = join(*room, server.url(), token(u"me"_s));
    QVERIFY2(notJoined.isEmpty(), qPrintable(notJoined));
    // Set before the connection is lost, so that there is a permission to repeat. The later count
    // of two is this request plus the one made to the new session.
    testing::waitTask(room->setTrackSubscriptionPermissions(true, {}));
    testing::waitTask(room->setCameraEnabled(true), 30s);
    // Keeps the track object itself, to show later that the republished camera is this same
    // capture and not a newly opened one.
    const std::shared_ptr<MediaStreamTrack> camera = room->localParticipant()->publications.value(0)->track;
    QVERIFY(camera);
    // The ping exchange must have begun before it is disturbed; otherwise the "no pong" row could
    // cut off answers to pings that were never sent.
    QTRY_VERIFY_WITH_TIMEOUT(!server.signalling(u"request"_s, u"pingReq"_s).isEmpty(), 5000);

    if (loss == u"pongs"_s)
        server.command(loss, {{u"answer"_s, false}});
    else if (loss == u"leave"_s)
        server.command(loss, {{u"action"_s, u"RECONNECT"_s}});
    else
        server.command(loss);
    QTRY_COMPARE_WITH_TIMEOUT(reconnecting.size(), 1, 15000);
    // Sent in all three rows, though only "no pong" had switched the answers off. Without it the
    // new session would go unanswered too and be lost in the same way.
    server.command(u"pongs"_s, {{u"answer"_s, true}});
    QTRY_COMPARE_WITH_TIMEOUT(reconnected.size(), 1, 60000);
    QVERIFY(disconnected.isEmpty());

    // A full second join with the same token, not a resumed session.
    const QList<QJsonObject> joins = server.events(u"joined"_s);
    // One join from before the loss and one after it. A third would mean the client had joined
    // again more often than needed.
    QCOMPARE(joins.size(), 2);
    QCOMPARE(joins.at(1).value(u"identity"_s).toString(), u"me"_s);
    for (const QJsonObject& e : server.where(
             u"http"_s, [](const QJsonObject& e) { return e.value(u"path"_s).toString() == u"/rtc"_s; }))
        QVERIFY(!e.value(u"query"_s).toObject().contains(u"reconnect"_s));
    QCOMPARE(room->localParticipant()->identity, u"me"_s);

    // Who may receive our tracks is told to the new session too.
    QTRY_COMPARE(server.signalling(u"request"_s, u"subscriptionPermission"_s).size(), 2);
    // Takes the last request, the one made to the second session; the first would merely repeat
    // what the test itself asked for.
    const QJsonObject again = server.signalling(u"request"_s, u"subscriptionPermission"_s).last();
    QCOMPARE(again.value(u"message"_s)[u"subscriptionPermission"_s][u"allParticipants"_s], QJsonValue(true));

    // The camera that was on is published to the new session, the same capture, and its pictures arrive.
    QTRY_COMPARE_WITH_TIMEOUT(room->localParticipant()->publications.size(), 1, 20000);
    const std::shared_ptr<TrackPublication> republished = room->localParticipant()->publications.first();
    QCOMPARE(republished->source, TrackSource::Camera);
    // Compares pointers: the same track object is in use, so the `cid` stays the same, while the
    // `sid` used below is read from the new publication.
    QCOMPARE(republished->track, camera);
    const QList<QJsonObject> added = server.signalling(u"request"_s, u"addTrack"_s);
    QCOMPARE(added.size(), 2);
    QCOMPARE(added.last().value(u"message"_s)[u"addTrack"_s][u"cid"_s].toString(), camera->id());
    // `moving` is false, so frames arriving at all is enough. Whether the pictures change is
    // checked in the camera test at the end.
    QVERIFY2(picturesArrive(server, republished->sid, false, 20000),
             qPrintable(server.transcript().right(3000)));

    // Switched off, it leaves the new session's publisher connection, and the server ends the track.
    testing::waitTask(room->setCameraEnabled(false), 30s);
    QVERIFY(room->localParticipant()->publications.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(server.events(u"unpublished"_s).size(), 1, 10000);
    QCOMPARE(server.events(u"unpublished"_s).first().value(u"track"_s).toString(), republished->sid);
}

void LiveKitConformanceTest::givingUpEndsTheRoom()
{
    ReconnectPolicy quick;
    // Two delays mean two attempts: one at once, one after 100 ms. Together with the short attempt
    // timeout this lets the client give up well inside the 30 second wait below.
    quick.delays = {0ms, 100ms};
    quick.attemptTimeout = 3s;
    std::shared_ptr<LiveKitRoom> room = _room(quick);
    QSignalSpy attempts(room.get(), &MediaRoom::reconnectAttempt);
    QSignalSpy disconnected(room.get(), &MediaRoom::disconnected);
    {
        // The server lives only in this block, while the room and the spies are declared outside
        // it and go on after it is gone.
        ScriptedServer server;
        QVERIFY2(server.start(), server.transcript());
        const QString notJoined = join(*room, server.url(), token(u"me"_s));
        QVERIFY2(notJoined.isEmpty(), qPrintable(notJoined));
        server.command(u"quit"_s);
        // Waits until the process has really ended, so that there is no server left at the URL to
        // answer the attempts.
        QVERIFY(server.waitForExit());
    }
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.size(), 1, 30000);
    QCOMPARE(disconnected.first().first().toString(), u"JOIN_FAILURE"_s);
    QCOMPARE(attempts.size(), 2);
    // The arguments are the attempt's number and the total, so the last of two reads 2 of 2.
    QCOMPARE(attempts.last(), (QVariantList{2, 2}));
}

void LiveKitConformanceTest::joinsWithTokensTheOrganisationMinted()
{
    // With `toneHz` at 0 there is no "tone" participant. The roster checks below count on this:
    // the member must see exactly one other participant, the screen share.
    ScriptedServer server({{u"toneHz"_s, 0}});
    QVERIFY2(server.start(), server.transcript());
    TestOrgServer organisation;
    organisation.acceptToken(u"member-session"_s);
    // The organisation signs with the key and secret the tests share with the scripted server, and
    // hands out that server's URL. With another secret the join would be refused with 401, as in
    // the wrong-secret test.
    organisation.routeMediaTokens(server.url(),
                                  {kApiKey, kApiSecret, u"amira"_s, u"Amira Haddad"_s, u"board"_s});
    HttpClientOptions http;
    http.baseUrl = organisation.baseUrl();
    const std::shared_ptr<HttpClient> client = HttpClient::create(http);
    HttpRequestOptions signedIn;
    // The session goes into these request options, not into the client, so a request made without
    // them carries no session. The last check in this test uses that.
    setHeader(signedIn.headers, "Authorization", "Bearer member-session");
    const QueryParameters call{{u"callId"_s, u"c-1"_s}, {u"threadId"_s, u"t-1"_s}};

    // The member's token and the screen share's: two participants of one room, each seeing the other.
    const HttpResponse member = testing::waitTask(client->get(u"/api/call/token"_s, call, signedIn));
    QCOMPARE(member.status, 200);
    QCOMPARE(member.data[u"videoEnabled"_s], QJsonValue(true));
    QCOMPARE(member.data[u"url"_s].toString(), server.url());
    // `_room()` stores this one for `cleanup()`. The screen share's room is built directly from
    // the factory instead, so that it does not take the member's place in `_joined`.
    const std::shared_ptr<LiveKitRoom> memberRoom = _room();
    const QString memberNotJoined =
        join(*memberRoom, member.data[u"url"_s].toString(), member.data[u"token"_s].toString());
    QVERIFY2(memberNotJoined.isEmpty(), qPrintable(memberNotJoined));
    QCOMPARE(memberRoom->localParticipant()->identity, u"amira"_s);
    QCOMPARE(memberRoom->localParticipant()->name, u"Amira Haddad"_s);

    const HttpResponse screen = testing::waitTask(client->get(u"/api/call/screen-token"_s, call, signedIn));
    MediaRoomOptions options;
    options.localAddresses = {u"127.0.0.1"_s};
    const std::shared_ptr<MediaRoom> screenRoom = LiveKitRooms(_engine).createRoom(options);
    const QString screenNotJoined =
        join(*screenRoom, screen.data[u"url"_s].toString(), screen.data[u"token"_s].toString());
    QVERIFY2(screenNotJoined.isEmpty(), qPrintable(screenNotJoined));
    QCOMPARE(screenRoom->localParticipant()->identity, u"amira#screen"_s);
    QCOMPARE(screenRoom->remoteParticipants().value(0)->identity, u"amira"_s);
    // The screen share's join is already complete here, but the member's room hears of it in a
    // separate message, so its roster has to be waited for.
    QTRY_COMPARE(memberRoom->remoteParticipants().size(), 1);
    QCOMPARE(memberRoom->remoteParticipants().first()->identity, u"amira#screen"_s);

    // The screen share is for the member only.
    testing::waitTask(screenRoom->setTrackSubscriptionPermissions(false, {u"amira"_s}));
    QTRY_COMPARE(server.signalling(u"request"_s, u"subscriptionPermission"_s).size(), 1);
    const QJsonObject permission = server.signalling(u"request"_s, u"subscriptionPermission"_s)
                                       .first()
                                       .value(u"message"_s)[u"subscriptionPermission"_s]
                                       .toObject();
    // The whole object is compared, so an extra field would fail too. `allParticipants` is absent
    // because it is false, and protobuf's JSON form leaves out a plain field at its default value.
    QCOMPARE(permission, (QJsonObject{{u"trackPermissions"_s,
                                       QJsonArray{QJsonObject{{u"participantIdentity"_s, u"amira"_s},
                                                              {u"allTracks"_s, true}}}}}));

    // Leaving, the screen share drops out of the member's roster.
    testing::waitTask(screenRoom->disconnect());
    QTRY_VERIFY_WITH_TIMEOUT(memberRoom->remoteParticipants().isEmpty(), 10000);
    // `cleanup()` does not know this room, so it is disposed here, while the engine it shares with
    // the member's room still exists.
    testing::waitTask(screenRoom->dispose());

    // Without the member's session the organisation gives no token.
    const HttpResponse refused = testing::waitTask(client->get(u"/api/meetings/m-1/video/token"_s));
    QCOMPARE(refused.status, 401);
}

void LiveKitConformanceTest::twoAudioTracksArriveEachWithItsOwnTone()
{
    ScriptedServer server({{u"toneHz"_s, 0}});
    QVERIFY2(server.start(), server.transcript());
    NodePeer sdk(kPeers, kSdkScript, {server.url(), token(u"sdk-peer"_s)});
    // Returns a temporary, and `constData()` on it is valid only within the same statement. It
    // must be called inside each check and not stored once at the top.
    const auto transcript = [&] { return (sdk.transcript() + server.transcript()).right(6000); };
    QVERIFY2(sdk.waitFor(u"connected"_s, 1, 60000), transcript().constData());

    // Works on the transport directly, below `LiveKitRoom`, because the test has to choose the
    // order itself: both announcements first, then both tracks in one offer.
    RoomTransport transport(_engine);
    RoomConnectOptions options;
    options.localAddresses = {u"127.0.0.1"_s};
    testing::waitTask(transport.connect(server.url(), token(u"me"_s), options), 60s);
    const AudioCaptureConstraints off{false, false, false, false, {}};
    const std::shared_ptr<MediaStream> microphone = testing::waitTask(
        _engine->createSyntheticStream(SyntheticAudio{SyntheticAudio::Kind::Tone, 440.0, 0.5}, off));
    const std::shared_ptr<MediaStream> screenAudio = testing::waitTask(
        _engine->createSyntheticStream(SyntheticAudio{SyntheticAudio::Kind::Tone, 660.0, 0.5}, off));
    const std::shared_ptr<MediaStreamTrack> first = microphone->tracks().constFirst();
    const std::shared_ptr<MediaStreamTrack> second = screenAudio->tracks().constFirst();

    // Both are announced before either is offered, as two tracks switched on together are: the server has
    // two audio tracks pending and tells them apart only by their ids.
    QHash<QString, QString> sids; // cid -> track sid
    // Declared after `sids`, so it is destroyed first and the connection ends before the hash
    // does. The transport, declared earlier, outlives both.
    QObject scope;
    connect(transport.signal(), &SignalClient::trackPublished, &scope,
            [&sids](const livekit::TrackPublishedResponse& answer) {
                sids.insert(QString::fromStdString(answer.cid()),
                            QString::fromStdString(answer.track().sid()));
            });
    for (const auto& [track, source] :
         {std::pair{first, livekit::MICROPHONE}, std::pair{second, livekit::SCREEN_SHARE_AUDIO}}) {
        livekit::AddTrackRequest request;
        request.set_cid(track->id().toStdString());
        request.set_name(source == livekit::MICROPHONE ? "microphone" : "screen-audio");
        request.set_type(livekit::AUDIO);
        request.set_source(source);
        request.set_disable_red(true);
        transport.signal()->sendAddTrack(request);
    }
    // Both answers must be in before anything is offered. The hash is keyed by `cid`, so reaching
    // two entries also shows that the two tracks have different ids.
    QTRY_COMPARE_WITH_TIMEOUT(sids.size(), 2, 10000);
    // Both tracks are added before the single `negotiate()`, so one offer carries them together.
    transport.publisher()->addTrack(first, microphone);
    transport.publisher()->addTrack(second, screenAudio);
    testing::waitTask(transport.negotiate());

    // The offer names each track by the id the request gave the server. (The server's log lines come on
    // their own pipe: they may trail what came over the socket.)
    const auto namesBoth = [&] {
        const QList<QJsonObject> offers = server.signalling(u"request"_s, u"offer"_s);
        if (offers.isEmpty())
            return false;
        const QString offer = offers.last().value(u"message"_s)[u"offer"_s][u"sdp"_s].toString();
        const QList<std::shared_ptr<MediaStreamTrack>> tracks{first, second};
        return std::all_of(
            tracks.cbegin(), tracks.cend(), [&](const std::shared_ptr<MediaStreamTrack>& track) {
                // The pattern wants `msid:`, a stream id, a space, the track id and then the end
                // of the line. The line end matters: without it, an id that is only the beginning
                // of a longer one would match.
                return offer.contains(QRegularExpression(u"msid:\\S+ "_s + track->id() + u"\\r?\\n"_s));
            });
    };
    QVERIFY2(QTest::qWaitFor(namesBoth, 10000), transcript().constData());

    // Each arrives as its own track with its own tone, at the server and at the other participant.
    const QString firstSid = sids.value(first->id());
    const QString secondSid = sids.value(second->id());
    // The four checks pair each sid with its own frequency. Were the server to swap the tracks,
    // both tones would still arrive, but 440 Hz would be reported under the second sid and the
    // check would fail.
    QVERIFY2(testing::reportsTone(server, u"me"_s, firstSid, 440.0), transcript().constData());
    QVERIFY2(testing::reportsTone(server, u"me"_s, secondSid, 660.0), transcript().constData());
    QVERIFY2(testing::reportsTone(sdk, u"me"_s, firstSid, 440.0), sdk.transcript().right(4000).constData());
    QVERIFY2(testing::reportsTone(sdk, u"me"_s, secondSid, 660.0), sdk.transcript().right(4000).constData());
    QVERIFY2(server.events(u"unpaired"_s).isEmpty(), transcript().constData());

    // `_joined` is null in this test, so `cleanup()` has no room to dispose. The session is left
    // first, then its streams are disposed, all while the engine is still there.
    transport.leave();
    microphone->dispose();
    screenAudio->dispose();
    sdk.closeInput();
    QVERIFY2(sdk.waitFor(u"left"_s, 1, 30000), transcript().constData());
}

void LiveKitConformanceTest::aCameraAfterTheMicrophoneSendsPictures()
{
    ScriptedServer server({{u"toneHz"_s, 0}});
    QVERIFY2(server.start(), server.transcript());
    const std::shared_ptr<LiveKitRoom> room = _room();
    const QString notJoined = join(*room, server.url(), token(u"me"_s));
    QVERIFY2(notJoined.isEmpty(), qPrintable(notJoined));

    // The microphone goes first and the camera straight after it, as a video call turns them on: the
    // camera's offer is asked for while the microphone's still waits for its answer.
    testing::waitTask(room->setMicrophoneEnabled(true), 30s);
    QCOMPARE(room->localParticipant()->publications.size(), 1);
    // The sid is noted now, while the microphone is the only publication and `first()` can mean
    // nothing else.
    const QString microphone = room->localParticipant()->publications.first()->sid;
    testing::waitTask(room->setCameraEnabled(true), 30s);
    QCOMPARE(room->localParticipant()->publications.size(), 2);
    std::shared_ptr<TrackPublication> camera;
    // The camera is found by its source, so the test does not depend on the order of the
    // publications.
    for (const std::shared_ptr<TrackPublication>& publication : room->localParticipant()->publications)
        if (publication->source == TrackSource::Camera)
            camera = publication;
    QVERIFY(camera);
    // `moving` is true here: the server must report frames that differ from one another, so a
    // single frozen picture repeated over and over is not enough.
    QVERIFY2(picturesArrive(server, camera->sid, true, 30000), qPrintable(server.transcript().right(6000)));
    QVERIFY2(server.events(u"unpaired"_s).isEmpty(), qPrintable(server.transcript().right(6000)));
    // The microphone is looked up under its own sid once the camera has been added, which would
    // fail if the second negotiation had mixed up the two tracks.
    QVERIFY2(testing::reportsTone(server, u"me"_s, microphone, 440.0),
             server.transcript().right(4000).constData());
    // One session throughout: no answer was applied to an offer it did not answer.
    QCOMPARE(server.events(u"joined"_s).size(), 1);
}

} // namespace quorvel

// Runs the tests under a `QCoreApplication`, so no display is needed. The generated moc code is
// included below because the `Q_OBJECT` class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(quorvel::LiveKitConformanceTest)
#include "tst_livekit_conformance.moc"
