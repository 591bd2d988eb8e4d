/*
 * Drives AudioMeetingService through Qt Test with a fake WebRTC engine, fake permissions and a
 * real preference file, so that every rule is checked without a microphone or a network. Before
 * each test or data row, init() builds new fakes and a new service, and cleanup() destroys the
 * service afterwards. The tests set fields on the fakes, call the service, wait for its task to
 * finish, then read the result from the service's getters, the calls recorded by the fakes, the
 * changed signal or the diagnostic log. Level polls and signalling messages are fed in by calling
 * the service's handlers directly, so nothing depends on timers. Slots ending in _data supply the
 * rows for the slot of the same name.
 */
#include "core/diag/diag_log.h"
#include "core/platform/preference_store.h"
#include "fake_web_rtc.h"
#include "features/media/audio_meeting_service.h"
#include "task_wait.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The level is a QVariant rather than a double so that a row can also send text, which the service
// must not count as a level.
RtcStatsReport levelReport(const QString& type, const QVariant& level)
{
    return RtcStatsReport{type, type, {{u"type"_s, type}, {u"audioLevel"_s, level}}};
}

} // namespace

// The mesh's rules on an engine whose connections report what the test sets.
class TstAudioMeshRules : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, not one test, so the preference file in it is shared by
    // all tests and has to be cleared in init().
    QTemporaryDir _dir;
    // Shared with the service, so a test can change devices, streams or failure flags after the
    // service has been built and still affect its next call.
    std::shared_ptr<testing::FakeWebRtc> _engine;
    std::shared_ptr<testing::FakePermissions> _permissions;
    std::shared_ptr<PreferenceStore> _preferences;
    std::unique_ptr<AudioMeetingService> _service;

    // Adds a peer through the service and returns the connection the service now holds for it. The
    // static cast has no runtime check; it holds because the service gets its connections from the
    // fake engine.
    std::shared_ptr<testing::FakePeerConnection> _addPeer(const QString& id, bool muted = false)
    {
        AudioPeer peer;
        peer.peerId = id;
        peer.isMuted = muted;
        testing::waitTask(_service->addPeer(peer, false));
        return std::static_pointer_cast<testing::FakePeerConnection>(_service->connectionOf(id));
    }

private Q_SLOTS:
    void init()
    {
        _engine = std::make_shared<testing::FakeWebRtc>();
        // Two inputs, one usable output and one output with an empty id. deviceLists() relies on
        // this mix: the nameless output must not be offered.
        _engine->devices = {{u"default"_s, u"Default"_s, u"audioinput"_s},
                            {u"usb"_s, u"USB Microphone"_s, u"audioinput"_s},
                            {u"spk"_s, u"Speakers"_s, u"audiooutput"_s},
                            {u""_s, u"Nameless"_s, u"audiooutput"_s}};
        _permissions = std::make_shared<testing::FakePermissions>();
        _preferences = std::make_shared<PreferenceStore>(_dir.filePath(u"prefs.ini"_s));
        // The file path is the same for each test, so a microphone stored by an earlier one would
        // otherwise be picked up here.
        _preferences->clear();
        _service = std::make_unique<AudioMeetingService>(
            AudioMeetingService::Platform{_engine, _permissions, _preferences, nullptr, nullptr, {}, {}});
        // The second argument is the local peer's id; the test for descriptions sends a message
        // from "self" and expects it to be ignored.
        _service->setMeeting(u"m1"_s, u"self"_s);
        // The log is a process-wide singleton. Emptying it last means that the later contains()
        // checks can only match lines written by the current test.
        DiagLog::instance().clear();
    }
    void cleanup() { _service.reset(); }

    void remoteLevels_data()
    {
        QTest::addColumn<double>("before"); // the received level of an earlier poll; -1: none
        QTest::addColumn<QList<RtcStatsReport>>("reports");
        QTest::addColumn<bool>("peerMuted");
        QTest::addColumn<bool>("speaking");
        QTest::addColumn<double>("level");
        QTest::addColumn<bool>("notified");

        const auto inbound = [](double v) { return QList{levelReport(u"inbound-rtp"_s, v)}; };
        QTest::newRow("inbound above the threshold") << -1.0 << inbound(0.2) << false << true << 0.2 << true;
        // The speaking threshold is exclusive, and a level that does not pass it is reported as
        // 0.0, not as the measured 0.012.
        QTest::newRow("exactly 0.012 is not speaking")
            << -1.0 << inbound(0.012) << false << false << 0.0 << false;
        // The expected level stays 0.2, not 0.23: a step that is too small is not stored, so the
        // next poll is still compared with the last announced level.
        QTest::newRow("a step of exactly 0.03 is no change")
            << 0.2 << inbound(0.23) << false << true << 0.2 << false;
        QTest::newRow("a larger step is") << 0.2 << inbound(0.24) << false << true << 0.24 << true;
        // Going from speaking to silent is announced, and the level drops to 0.
        QTest::newRow("falling silent") << 0.2 << inbound(0.0) << false << false << 0.0 << true;
        QTest::newRow("track reports count as received")
            << -1.0 << QList{levelReport(u"track"_s, 0.5)} << false << true << 0.5 << true;
        // Two reports in one poll give the maximum, 0.4, not a sum or the last one read. The
        // mixed-case type shows that report types are matched without regard to case.
        QTest::newRow("the largest received level")
            << -1.0 << QList{levelReport(u"inbound-rtp"_s, 0.1), levelReport(u"Inbound-RTP"_s, 0.4)} << false
            << true << 0.4 << true;
        // Neither 0.9 counts: one has the wrong report type, the other is a string. With no usable
        // level left, the peer falls from 0.5 to 0 and that change is announced.
        QTest::newRow("other reports and text levels are skipped")
            << 0.5 << QList{levelReport(u"candidate-pair"_s, 0.9), levelReport(u"inbound-rtp"_s, u"0.9"_s)}
            << false << false << 0.0 << true;
        // The mute flag wins over a loud 0.9, and since the peer was already silent there is
        // nothing to announce.
        QTest::newRow("a muted peer stays silent") << -1.0 << inbound(0.9) << true << false << 0.0 << false;
    }

    void remoteLevels()
    {
        QFETCH(double, before);
        QFETCH(QList<RtcStatsReport>, reports);
        QFETCH(bool, peerMuted);
        QFETCH(bool, speaking);
        QFETCH(double, level);
        QFETCH(bool, notified);
        const auto connection = _addPeer(u"p1"_s, peerMuted);
        // A first poll sets the starting level when the row asks for one. Checking it here keeps a
        // broken setup from looking like a failure of the rule under test.
        if (before >= 0) {
            connection->stats = {levelReport(u"inbound-rtp"_s, before)};
            testing::waitTask(_service->_pollLevels());
            QCOMPARE(_service->peers().value(u"p1"_s).level, before);
        }
        connection->stats = reports;
        // Created after the first poll, so only signals from the second one are counted.
        QSignalSpy changed(_service.get(), &AudioMeetingService::changed);
        testing::waitTask(_service->_pollLevels());
        QCOMPARE(_service->peers().value(u"p1"_s).speaking, speaking);
        QCOMPARE(_service->peers().value(u"p1"_s).level, level);
        QCOMPARE(!changed.isEmpty(), notified);
    }

    void localLevelOnlyWhileUnmuted()
    {
        const auto first = _addPeer(u"p1"_s);
        const auto second = _addPeer(u"p2"_s);
        // The local level is read from the sending side, media-source and outbound-rtp, and the
        // largest value over all connections wins: 0.4 here, although the first connection says
        // 0.2.
        first->stats = {levelReport(u"media-source"_s, 0.2)};
        second->stats = {levelReport(u"outbound-rtp"_s, 0.4)};
        testing::waitTask(_service->_pollLevels());
        // Muted (the start): never heard, level 0.
        QVERIFY(!_service->speaking());
        QCOMPARE(_service->level(), 0.0);
        testing::waitTask(_service->toggleMute());
        testing::waitTask(_service->_pollLevels());
        QVERIFY(_service->speaking());
        QCOMPARE(_service->level(), 0.4);
        // A connection whose statistics fail is passed over.
        second->failStats = true;
        testing::waitTask(_service->_pollLevels());
        // With the second connection failing, only the first one's 0.2 remains; the poll itself
        // still completes.
        QCOMPARE(_service->level(), 0.2);
        testing::waitTask(_service->toggleMute());
        // No poll runs between muting and these checks, so toggleMute() itself must reset the
        // local state.
        QVERIFY(!_service->speaking());
        QCOMPARE(_service->level(), 0.0);
    }

    void candidatesWaitForTheRemoteDescription_data()
    {
        QTest::addColumn<QJsonValue>("mid");
        QTest::addColumn<QJsonValue>("index");
        QTest::addColumn<QString>("expectedMid");
        QTest::addColumn<int>("expectedIndex");
        QTest::newRow("text and number") << QJsonValue(u"audio"_s) << QJsonValue(1) << u"audio"_s << 1;
        QTest::newRow("fraction truncated") << QJsonValue(u"0"_s) << QJsonValue(2.9) << u"0"_s << 2;
        // The types are swapped: a numeric mid becomes the text "3", and a text index is trimmed
        // and parsed to 4.
        QTest::newRow("numeric text") << QJsonValue(3) << QJsonValue(u" 4 "_s) << u"3"_s << 4;
        QTest::newRow("other text") << QJsonValue() << QJsonValue(u"x"_s) << QString() << 0;
        // 1e12 does not fit into an int, so the index falls back to 0 instead of being cut to some
        // arbitrary number.
        QTest::newRow("out of range") << QJsonValue(u"0"_s) << QJsonValue(1e12) << u"0"_s << 0;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QJsonValue(QJsonValue::Undefined)
                                << QString() << 0;
    }

    void candidatesWaitForTheRemoteDescription()
    {
        QFETCH(QJsonValue, mid);
        QFETCH(QJsonValue, index);
        QFETCH(QString, expectedMid);
        QFETCH(int, expectedIndex);
        const auto connection = _addPeer(u"p1"_s);
        QJsonObject candidate{{u"fromPeerId"_s, u"p1"_s},
                              {u"candidate"_s, u"candidate:1 1 UDP 1 10.0.0.2 9 typ srflx"_s}};
        // Undefined stands for a key that is left out of the message, while the null value in the
        // "other text" row is really sent. Both must end as an empty mid.
        if (!mid.isUndefined())
            candidate.insert(u"sdpMid"_s, mid);
        if (!index.isUndefined())
            candidate.insert(u"sdpMLineIndex"_s, index);
        _service->_onIce(candidate);
        // Unknown peers' candidates are dropped; empty candidates too.
        QJsonObject stranger = candidate;
        stranger[u"fromPeerId"_s] = u"p9"_s;
        _service->_onIce(stranger);
        QJsonObject empty = candidate;
        empty[u"candidate"_s] = QString();
        _service->_onIce(empty);
        // Of the three messages only the first is held. Nothing reaches the connection yet,
        // because it has no remote description.
        QCOMPARE(_service->pendingCandidateCount(u"p1"_s), 1);
        QCOMPARE(_service->pendingCandidateCount(u"p9"_s), 0);
        QVERIFY(connection->added.isEmpty());

        // The upper-case type must be accepted like "offer".
        const QJsonObject offer{
            {u"fromPeerId"_s, u"p1"_s}, {u"sdpType"_s, u"OFFER"_s}, {u"sdp"_s, u"v=0 x"_s}};
        // Applying the description hands the held candidate to the connection and empties the
        // queue.
        testing::waitTask(_service->_onSdp(offer));
        QCOMPARE(connection->added.size(), 1);
        QCOMPARE(connection->added[0].sdpMid, expectedMid);
        QCOMPARE(connection->added[0].sdpMLineIndex, expectedIndex);
        QCOMPARE(_service->pendingCandidateCount(u"p1"_s), 0);
        // After the description: added at once.
        _service->_onIce(candidate);
        // One candidate replayed from the queue plus this one added directly. The log's srflx
        // comes from the "typ" part of the candidate text.
        QCOMPARE(connection->added.size(), 2);
        QVERIFY(DiagLog::instance().dump().contains(u"ice.recv  peer=p1 type=srflx pending=false"_s));
    }

    void descriptionsTheEngineRefusesCloseOnlyThatConnection()
    {
        const auto refused = _addPeer(u"p1"_s);
        const auto other = _addPeer(u"p2"_s);
        refused->failRemoteDescription = true;
        const QJsonObject offer{
            {u"fromPeerId"_s, u"p1"_s}, {u"sdpType"_s, u"offer"_s}, {u"sdp"_s, u"v=0 x"_s}};
        testing::waitTask(_service->_onSdp(offer));
        QVERIFY(refused->closed);
        // The service drops the closed connection but keeps the peer in its list, so a refused
        // description does not remove a participant.
        QVERIFY(!_service->connectionOf(u"p1"_s));
        QVERIFY(_service->peers().contains(u"p1"_s));
        QVERIFY(!other->closed);
        QVERIFY(DiagLog::instance().dump().contains(u"sdp.FAIL  peer=p1 unreadable description"_s));
        // An answer from a peer without a connection is ignored; so are own and typeless messages.
        const QJsonObject answer{
            {u"fromPeerId"_s, u"p7"_s}, {u"sdpType"_s, u"answer"_s}, {u"sdp"_s, u"v=0 x"_s}};
        testing::waitTask(_service->_onSdp(answer));
        const QJsonObject own{
            {u"fromPeerId"_s, u"self"_s}, {u"sdpType"_s, u"offer"_s}, {u"sdp"_s, u"v=0 x"_s}};
        testing::waitTask(_service->_onSdp(own));
        QVERIFY(!_service->connectionOf(u"p7"_s) && !_service->connectionOf(u"self"_s));
        // Still the two made by _addPeer(): the ignored messages did not cause a connection to be
        // created.
        QCOMPARE(_engine->connections.size(), 2);
    }

    void captureNeedsPermissionAndAStream_data()
    {
        QTest::addColumn<PermissionStatus>("answer");
        QTest::addColumn<bool>("stream");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("permanentlyDenied");
        QTest::newRow("granted") << PermissionStatus::Granted << true << QString() << false;
        QTest::newRow("denied") << PermissionStatus::Denied << true
                                << u"Microphone permission is required for voice."_s << false;
        QTest::newRow("permanently denied") << PermissionStatus::PermanentlyDenied << true
                                            << u"Microphone permission is required for voice."_s << true;
        // Permission is granted but the engine returns no stream, which gives its own message and
        // leaves the permanent-denial flag unset.
        QTest::newRow("no stream") << PermissionStatus::Granted << false
                                   << u"Microphone unavailable — no audio stream."_s << false;
    }

    void captureNeedsPermissionAndAStream()
    {
        QFETCH(PermissionStatus, answer);
        QFETCH(bool, stream);
        QFETCH(QString, error);
        QFETCH(bool, permanentlyDenied);
        _permissions->answer = answer;
        if (!stream)
            _engine->userMedia = nullptr;
        QString thrown;
        // An exception from the task comes out of waitTask(). If none is thrown the text stays
        // empty, which is what the granted row expects.
        try {
            testing::waitTask(_service->openCapture());
        } catch (const std::exception& e) {
            thrown = QString::fromUtf8(e.what());
        }
        QCOMPARE(thrown, error);
        QCOMPARE(_service->micPermanentlyDenied(), permanentlyDenied);
        // The remaining checks need an open capture, so rows that expect an error end here.
        if (!error.isEmpty())
            return;
        // Bound to the resolved input, muted, speakerphone on.
        QCOMPARE(_engine->selectedInputs, QStringList{u"default"_s});
        QCOMPARE(_service->selectedInputId(), std::optional<QString>(u"default"_s));
        QVERIFY(_service->isMuted());
        // Muting disables the track and leaves the capture open, so both the service's flag and
        // the track itself are checked.
        QVERIFY(!_service->localStream()->tracks().first()->enabled());
        QCOMPARE(_engine->speakerphone, QList<bool>{true});
        QVERIFY(DiagLog::instance().dump().contains(u"input.bind  mesh capture bound to selected device"_s));

        _service->releaseCapture();
        // The engine still holds the stream after the service has let go of it, which is why its
        // stopped and disposed flags can be read here.
        const auto fake = std::static_pointer_cast<testing::FakeStream>(_engine->userMedia);
        QVERIFY(fake->track->stopped && fake->disposed);
        QVERIFY(!_service->localStream());
    }

    void microphoneChoice()
    {
        QSignalSpy changed(_service.get(), &AudioMeetingService::changed);
        testing::waitTask(_service->selectMic(u"usb"_s));
        QCOMPARE(_service->selectedInputId(), std::optional<QString>(u"usb"_s));
        QCOMPARE(_preferences->getString(u"audio.input.deviceId"_s), std::optional<QString>(u"usb"_s));
        QCOMPARE(changed.size(), 1);

        // The default entry forgets the choice and follows the system, even though a device resolves.
        testing::waitTask(_service->selectMic(u"__audio_default__"_s));
        QCOMPARE(_service->selectedInputId(), std::nullopt);
        QVERIFY(!_preferences->contains(u"audio.input.deviceId"_s));
        // The system default is still bound on the engine as "default", although the service
        // reports no selected input.
        QCOMPARE(_engine->selectedInputs, (QStringList{u"usb"_s, u"default"_s}));
        QCOMPARE(changed.size(), 2);

        // An engine that fails changes nothing and says nothing.
        _engine->failSelection = true;
        testing::waitTask(_service->selectMic(u"usb"_s));
        QCOMPARE(_service->selectedInputId(), std::nullopt);
        QVERIFY(!_preferences->contains(u"audio.input.deviceId"_s));
        QCOMPARE(changed.size(), 2);
    }

    void speakerChoice()
    {
        QSignalSpy changed(_service.get(), &AudioMeetingService::changed);
        // The two special ids switch the speakerphone off and on and never reach the engine as an
        // output device; only "spk" does.
        testing::waitTask(_service->selectSpeaker(u"__earpiece__"_s));
        testing::waitTask(_service->selectSpeaker(u"__speaker__"_s));
        testing::waitTask(_service->selectSpeaker(u"spk"_s));
        QCOMPARE(_engine->speakerphone, (QList<bool>{false, true}));
        QCOMPARE(_engine->selectedOutputs, QStringList{u"spk"_s});
        QCOMPARE(_service->selectedOutputId(), std::optional<QString>(u"spk"_s));
        QCOMPARE(changed.size(), 3);
        _engine->failSelection = true;
        testing::waitTask(_service->selectSpeaker(u"other"_s));
        // A failed selection keeps the earlier output and emits no signal.
        QCOMPARE(_service->selectedOutputId(), std::optional<QString>(u"spk"_s));
        QCOMPARE(changed.size(), 3);
    }

    void deviceLists()
    {
        const QList<AudioDevice> outputs{{u"spk"_s, u"Speakers"_s}};
        QCOMPARE(testing::waitTask(_service->audioOutputs()), outputs);
        QCOMPARE(testing::waitTask(_service->audioInputs()).size(), 2);
        _engine->failListing = true;
        // A listing that fails gives an empty list, not an exception.
        QVERIFY(testing::waitTask(_service->audioOutputs()).isEmpty());
        testing::waitTask(_service->openMicSettings());
        QCOMPARE(_permissions->settingsOpened, 1);
    }

    void peerInfo_data()
    {
        QTest::addColumn<QJsonObject>("info");
        QTest::addColumn<QString>("peerId");
        QTest::addColumn<bool>("muted");
        QTest::newRow("complete") << QJsonObject{{u"peerId"_s, u"p1"_s}, {u"isMuted"_s, true}} << u"p1"_s
                                  << true;
        // A numeric id is turned into text, but the string "true" does not count as muted; only a
        // JSON boolean does.
        QTest::newRow("muted only for true")
            << QJsonObject{{u"peerId"_s, 7}, {u"isMuted"_s, u"true"_s}} << u"7"_s << false;
        QTest::newRow("empty") << QJsonObject() << QString() << false;
    }

    void peerInfo()
    {
        QFETCH(QJsonObject, info);
        QFETCH(QString, peerId);
        QFETCH(bool, muted);
        const AudioPeer peer = AudioPeer::fromInfo(info);
        QCOMPARE(peer.peerId, peerId);
        QCOMPARE(peer.isMuted, muted);
        QVERIFY(!peer.speaking);
        QCOMPARE(peer.level, 0.0);
    }
};

} // namespace quorvel

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(quorvel::TstAudioMeshRules)
#include "tst_audio_mesh_rules.moc"
