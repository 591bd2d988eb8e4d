/*
 * Joins a LiveKitRoom to a media room server inside the test and compares what the room reports
 * with what the server received. Signalling goes over the server's connection, while real sound
 * flows between two GstWebRtc engines, the room's and the one in ScriptedMedia. A test first fills
 * in the server's join response if it needs others in the room, then calls _connect(), then acts
 * from either side. The room's signals are written to _events as short texts, so one comparison
 * checks which came and in what order.
 */
#include "audio_measure.h"
#include "livekit_room.h"
#include "media_room_server/scripted_media.h"
#include "task_wait.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace std::chrono_literals;
using testing::hears;
using testing::ScriptedMedia;
using testing::silent;

namespace {

// The server is made with this token and _connect() presents the same one.
const QString kToken = u"room-token"_s;

// The sid is the server's id for the participant, used in speaker messages and stream names; the
// identity is what the tests find in _events.
livekit::ParticipantInfo participantInfo(const char* sid, const char* identity, const char* name)
{
    livekit::ParticipantInfo info;
    info.set_sid(sid);
    info.set_identity(identity);
    info.set_name(name);
    info.set_state(livekit::ParticipantInfo::ACTIVE);
    return info;
}

// add_tracks() returns a pointer owned by `info`, so the fields are filled in place and nothing is
// freed here.
void addMicrophone(livekit::ParticipantInfo& info, const char* trackSid, bool muted = false)
{
    livekit::TrackInfo* track = info.add_tracks();
    track->set_sid(trackSid);
    track->set_type(livekit::AUDIO);
    track->set_source(livekit::MICROPHONE);
    track->set_muted(muted);
}

} // namespace

class LiveKitRoomTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void publishesTheMicrophoneAndMutesIt();
    void receivesTheOtherParticipantsTone();
    void aRejoinReceivesTheTracksAgain();
    void followsTheRosterAndItsSpeakers();
    void leavingIsClientInitiated();

private:
    void _connect();

    std::unique_ptr<testing::MediaRoomServer> _server;
    // Built on *_server, so it has to go before the server does; cleanup() keeps to that order.
    std::unique_ptr<ScriptedMedia> _media;
    // Kept here as well as in the room, so that a test can listen to what the room plays.
    std::shared_ptr<GstWebRtc> _engine;
    std::shared_ptr<LiveKitRoom> _room;
    // Compared as a whole list, so a signal too many fails a test as surely as a missing one.
    QStringList _events;
};

void LiveKitRoomTest::init()
{
    _server = std::make_unique<testing::MediaRoomServer>(kToken);
    _media = std::make_unique<ScriptedMedia>(*_server);
    _engine = std::make_shared<GstWebRtc>();
    MediaRoomOptions options;
    options.microphone = AudioCaptureConstraints{false, false, false, false, {}};
    // A generated 440 Hz tone in place of a sound device: the test runs on machines without a
    // microphone, and the far end can recognise what it hears.
    options.syntheticMicrophone = SyntheticAudio{SyntheticAudio::Kind::Tone, 440.0, 0.5};
    options.localAddresses = {u"127.0.0.1"_s};
    // createRoom() returns the general room type. The cast gives the tests the concrete class, and
    // null if another kind was made.
    _room = std::dynamic_pointer_cast<LiveKitRoom>(LiveKitRooms(_engine).createRoom(options));
    QVERIFY(_room);
    // One test object serves all the test functions, so the log would otherwise carry over from
    // the one before.
    _events.clear();
    // These connections end with the room in cleanup(), so each test has one set and nothing is
    // logged twice.
    connect(_room.get(), &MediaRoom::participantConnected, this,
            [this](std::shared_ptr<RoomParticipant> p) { _events << u"joined "_s + p->identity; });
    connect(_room.get(), &MediaRoom::participantDisconnected, this,
            [this](std::shared_ptr<RoomParticipant> p) { _events << u"left "_s + p->identity; });
    connect(_room.get(), &MediaRoom::trackSubscribed, this,
            [this](std::shared_ptr<RoomParticipant> p, std::shared_ptr<TrackPublication> t) {
                _events << u"subscribed %1 %2 %3"_s.arg(p->identity, t->sid, t->kind);
            });
    connect(_room.get(), &MediaRoom::trackMuted, this,
            [this](std::shared_ptr<RoomParticipant> p, std::shared_ptr<TrackPublication> t) {
                _events << u"muted %1 %2"_s.arg(p->identity, t->sid);
            });
    connect(_room.get(), &MediaRoom::disconnected, this,
            [this](const QString& reason) { _events << u"disconnected "_s + reason; });
}

// Takes things down from the user to the used: the room while the server is still there, the
// scripted side once its `running` count is back at 0, then the server, and the engine last.
void LiveKitRoomTest::cleanup()
{
    if (_room)
        testing::waitTask(_room->dispose());
    _room.reset();
    QTRY_COMPARE(_media->running, 0);
    _media.reset();
    _server.reset();
    _engine.reset();
}

// Called by the test and not by init(), because whatever the join response should contain has to
// be set before this.
void LiveKitRoomTest::_connect()
{
    testing::waitTask(_room->connect(_server->url(), kToken, MediaRoomConnectOptions{}), 60s);
}

void LiveKitRoomTest::publishesTheMicrophoneAndMutesIt()
{
    _connect();
    // The test sets neither of these names; they reach the room from the server when it joins.
    QCOMPARE(_room->name(), u"board"_s);
    QCOMPARE(_room->localParticipant()->identity, u"me"_s);
    // Taps the playout of the server's engine, so it hears what has really crossed the connection
    // and not what the room meant to send.
    const std::shared_ptr<PlayoutTap> serverEars = _media->engine->tapPlayout();

    testing::waitTask(_room->setMicrophoneEnabled(true), 30s);
    QCOMPARE(_media->addedTracks.size(), 1);
    const livekit::AddTrackRequest& request = _media->addedTracks.first();
    QCOMPARE(request.type(), livekit::AUDIO);
    QCOMPARE(request.source(), livekit::MICROPHONE);
    QVERIFY(request.disable_red());
    QVERIFY(!request.muted());
    // value(0) gives null for an empty list, which the next line catches; first() would not.
    const std::shared_ptr<TrackPublication> microphone = _room->localParticipant()->publications.value(0);
    QVERIFY(microphone);
    QCOMPARE(microphone->sid, u"TR_1"_s);
    // The client names its track with the cid and the server answers with a sid. This checks that
    // the request carried the id of the very track now published.
    QCOMPARE(QString::fromStdString(request.cid()), microphone->track->id());
    QCOMPARE(microphone->source, TrackSource::Microphone);
    // The track went out in a second offer on the publisher connection.
    QTRY_COMPARE(_server->received(livekit::SignalRequest::kOffer).size(), 2);
    QVERIFY(hears(*serverEars, 440.0, 20));

    testing::waitTask(_room->setMicrophoneEnabled(false));
    QVERIFY(microphone->muted);
    // The local flag has changed by the time the task is done, but the request still has to
    // travel, so the server's side is waited for.
    QTRY_COMPARE(_server->received(livekit::SignalRequest::kMute).size(), 1);
    const livekit::MuteTrackRequest mute = _server->received(livekit::SignalRequest::kMute).value(0).mute();
    QCOMPARE(mute.sid(), "TR_1");
    QVERIFY(mute.muted());
    QVERIFY(silent(*serverEars, 5));

    // Unmuting sends again on the same publication: no second add-track request.
    testing::waitTask(_room->setMicrophoneEnabled(true));
    QCOMPARE(_media->addedTracks.size(), 1);
    // Counted over the whole test: the first request muted, and this second one must carry false.
    QTRY_COMPARE(_server->received(livekit::SignalRequest::kMute).size(), 2);
    QVERIFY(!_server->received(livekit::SignalRequest::kMute).last().mute().muted());
    QVERIFY(hears(*serverEars, 440.0, 10));

    // A mute the server orders silences the track as well.
    _events.clear();
    // Now the other way round: the server sends the mute and the room has to follow.
    livekit::SignalResponse serverMute;
    serverMute.mutable_mute()->set_sid("TR_1");
    serverMute.mutable_mute()->set_muted(true);
    _server->send(serverMute);
    QTRY_VERIFY(microphone->muted);
    // The flag by itself would leave the sound running; the track has to be switched off with it.
    QVERIFY(!microphone->track->enabled());
    // The room raises the same signal for its own participant, here with the identity "me". The
    // log was emptied above, so the earlier changes made by the test do not count.
    QCOMPARE(_events, QStringList{u"muted me TR_1"_s});
}

void LiveKitRoomTest::receivesTheOtherParticipantsTone()
{
    livekit::ParticipantInfo other = participantInfo("PA_other", "other", "Other Person");
    addMicrophone(other, "TR_other");
    *_server->joinResponse().add_other_participants() = other;
    _connect();
    const std::shared_ptr<PlayoutTap> ears = _engine->tapPlayout();
    // The stream is named by participant sid and track sid, which tells the room whose publication
    // the sound belongs to. 660 Hz differs from the 440 Hz of the room's own tone, so hearing
    // itself would not pass.
    testing::waitTask(_media->offerSubscriber(u"PA_other|TR_other"_s, 660.0));

    // No "joined other" comes before it: whoever is in the join response is already there and is
    // not announced.
    QTRY_COMPARE_WITH_TIMEOUT(_events, QStringList{u"subscribed other TR_other audio"_s}, 20000);
    const std::shared_ptr<RoomParticipant> remote = _room->remoteParticipants().value(0);
    QCOMPARE(remote->name, u"Other Person"_s);
    QVERIFY(remote->publications.first()->track);
    QVERIFY(hears(*ears, 660.0, 20));
}

void LiveKitRoomTest::aRejoinReceivesTheTracksAgain()
{
    livekit::ParticipantInfo other = participantInfo("PA_other", "other", "Other Person");
    addMicrophone(other, "TR_other");
    *_server->joinResponse().add_other_participants() = other;
    _connect();
    testing::waitTask(_media->offerSubscriber(u"PA_other|TR_other"_s, 660.0));
    QTRY_COMPARE_WITH_TIMEOUT(_events.size(), 1, 20000);
    const std::shared_ptr<RoomParticipant> remote = _room->remoteParticipants().value(0);
    QVERIFY(remote);

    // The connection drops; the room joins again and the server sends the same track anew.
    QSignalSpy reconnected(_room.get(), &MediaRoom::reconnected);
    // Connected in this test alone, so the logs of the others stay free of unsubscriptions.
    connect(_room.get(), &MediaRoom::trackUnsubscribed, this,
            [this](std::shared_ptr<RoomParticipant> p, std::shared_ptr<TrackPublication> t) {
                _events << u"unsubscribed %1 %2"_s.arg(p->identity, t->sid);
            });
    // Cuts the connection without a leave message, which the room must take as a loss to recover
    // from and not as the end.
    _server->dropConnections();
    QTRY_COMPARE_WITH_TIMEOUT(reconnected.size(), 1, 30000);
    // The publication outlives the break but its old track does not: it stays without one until
    // the server offers again.
    QVERIFY(!remote->publications.first()->track);
    testing::waitTask(_media->offerSubscriber(u"PA_other|TR_other"_s, 660.0));
    // Waits for at least three entries and then compares them all, so a fourth that slipped in
    // would be seen as well.
    QVERIFY(QTest::qWaitFor([this] { return _events.size() >= 3; }, 20000));
    QCOMPARE(_events, (QStringList{u"subscribed other TR_other audio"_s, u"unsubscribed other TR_other"_s,
                                   u"subscribed other TR_other audio"_s}));
    // The same participant object is kept across the rejoin.
    QCOMPARE(_room->remoteParticipants().value(0), remote);
    QVERIFY(remote->publications.first()->track);
}

void LiveKitRoomTest::followsTheRosterAndItsSpeakers()
{
    livekit::ParticipantInfo annaJoined = participantInfo("PA_a", "anna", "Anna");
    annaJoined.set_metadata("/user-content/photos/anna.png");
    *_server->joinResponse().add_other_participants() = annaJoined;
    _server->joinResponse().mutable_participant()->set_metadata("/user-content/photos/me.png");
    _connect();
    QCOMPARE(_room->remoteParticipants().size(), 1);
    // Each participant's metadata, as the server hands it on.
    QCOMPARE(_room->remoteParticipants().first()->metadata, u"/user-content/photos/anna.png"_s);
    QCOMPARE(_room->localParticipant()->metadata, u"/user-content/photos/me.png"_s);
    // Made after joining, so the count below starts with the message sent by this test.
    QSignalSpy speakers(_room.get(), &MediaRoom::activeSpeakersChanged);

    livekit::SignalResponse update;
    livekit::ParticipantInfo bilal = participantInfo("PA_b", "bilal", "Bilal");
    // Muted from the start: the state has to come from the track's description, as no mute message
    // follows.
    addMicrophone(bilal, "TR_b", true);
    *update.mutable_update()->add_participants() = bilal;
    _server->send(update);
    QTRY_COMPARE(_room->remoteParticipants().size(), 2);
    QVERIFY(_room->remoteParticipants().last()->publications.first()->muted);
    // No metadata was set for him, which reads as an empty string.
    QCOMPARE(_room->remoteParticipants().last()->metadata, QString());
    // A later update changes it in place.
    livekit::SignalResponse pictured;
    // The same message with one field changed. Its sid is already known, so it must alter the
    // entry and not add a third.
    bilal.set_metadata("/user-content/photos/bilal.png");
    *pictured.mutable_update()->add_participants() = bilal;
    _server->send(pictured);
    QTRY_COMPARE(_room->remoteParticipants().last()->metadata, u"/user-content/photos/bilal.png"_s);

    livekit::SignalResponse speaking;
    livekit::SpeakerInfo* speaker = speaking.mutable_speakers_changed()->add_speakers();
    // Speakers are named by sid, so the room has to find the participant behind it.
    speaker->set_sid("PA_b");
    speaker->set_level(0.6f);
    speaker->set_active(true);
    _server->send(speaking);
    QTRY_COMPARE(speakers.size(), 1);
    QVERIFY(_room->remoteParticipants().last()->isSpeaking);
    // Checks the other one too, so that marking everybody as speaking would fail.
    QVERIFY(!_room->remoteParticipants().first()->isSpeaking);

    livekit::SignalResponse gone;
    // The leaving comes as an ordinary update with the same sid and the state DISCONNECTED, not as
    // a message of its own.
    livekit::ParticipantInfo anna = participantInfo("PA_a", "anna", "Anna");
    anna.set_state(livekit::ParticipantInfo::DISCONNECTED);
    *gone.mutable_update()->add_participants() = anna;
    _server->send(gone);
    QTRY_COMPARE(_room->remoteParticipants().size(), 1);
    QCOMPARE(_room->remoteParticipants().first()->identity, u"bilal"_s);
    // Anna was there on joining, so she has a "left" but no "joined". The metadata and speaker
    // changes in between add nothing to the log.
    QCOMPARE(_events, (QStringList{u"joined bilal"_s, u"left anna"_s}));
}

void LiveKitRoomTest::leavingIsClientInitiated()
{
    _connect();
    // Awaited before the checks: disconnect() has to tell the server and also end the room on this
    // side.
    testing::waitTask(_room->disconnect());
    QTRY_COMPARE(_server->received(livekit::SignalRequest::kLeave).size(), 1);
    QCOMPARE(_server->received(livekit::SignalRequest::kLeave).first().leave().reason(),
             livekit::CLIENT_INITIATED);
    // The reason given to the application is the name of the one sent to the server.
    QCOMPARE(_events, QStringList{u"disconnected CLIENT_INITIATED"_s});
    QVERIFY(!_room->localParticipant());
    // After leaving there is no participant to publish for, and the call has to fail through its
    // task instead of quietly doing nothing.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, testing::waitTask(_room->setMicrophoneEnabled(true)));
}

QTEST_GUILESS_MAIN(LiveKitRoomTest)
#include "tst_livekit_room.moc"
