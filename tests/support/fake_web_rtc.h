/*
 * Plays the platform's WebRTC engine, media stream, track, peer connection and permission prompt
 * for tests, without hardware or a network. Public fields are the controls: a test sets an answer
 * or a failure switch before a call and afterwards reads the flags, counters and lists that the
 * calls left. The coroutines never suspend, so the result or the exception is already in the task
 * when the caller awaits it. FakeWebRtc ties the parts together by handing out one shared stream
 * and keeping each connection it creates.
 */
#pragma once

#include "core/platform/permissions.h"
#include "core/platform/web_rtc.h"

#include <QList>
#include <stdexcept>

namespace quorvel::testing {

class FakeTrack : public MediaStreamTrack {
public:
    QString id() const override { return QStringLiteral("fake-track"); }
    QString kind() const override { return QStringLiteral("audio"); }
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override { _enabled = enabled; }
    // Leaves `_enabled` as it was, so muting and stopping can be checked apart.
    void stop() override { stopped = true; }
    QString deviceId() const override { return {}; }
    bool stopped = false;

private:
    bool _enabled = true;
};

class FakeStream : public MediaStream {
public:
    // Held by its concrete type so that a test can read `stopped`; tracks() gives out this same
    // object on each call.
    std::shared_ptr<FakeTrack> track = std::make_shared<FakeTrack>();
    QString id() const override { return QStringLiteral("fake-stream"); }
    QList<std::shared_ptr<MediaStreamTrack>> tracks() const override { return {track}; }
    // Sets the flag and nothing else: the track's `stopped` stays false unless stop() is called on
    // the track itself.
    void dispose() override { disposed = true; }
    bool disposed = false;
};

// A connection that negotiates nothing: its statistics are what the test sets, the candidates added
// to it are kept, and a remote description fails when the test says so.
class FakePeerConnection : public RtcPeerConnection {
public:
    // Read anew at each getStats(), so a test can change the figures between two polls.
    QList<RtcStatsReport> stats;
    bool failStats = false;
    bool failRemoteDescription = false;
    QList<RtcIceCandidate> added;
    bool closed = false;

    // Tracks are not kept, so removing one that was never added passes as well.
    void addTrack(std::shared_ptr<MediaStreamTrack>, std::shared_ptr<MediaStream>) override {}
    void removeTrack(std::shared_ptr<MediaStreamTrack>) override {}
    QCoro::Task<RtcSessionDescription> createOffer(QVariantMap) override
    {
        co_return RtcSessionDescription{QStringLiteral("offer"), QStringLiteral("v=0 offer")};
    }
    QCoro::Task<RtcSessionDescription> createAnswer(QVariantMap) override
    {
        co_return RtcSessionDescription{QStringLiteral("answer"), QStringLiteral("v=0 answer")};
    }
    QCoro::Task<> setLocalDescription(RtcSessionDescription) override { co_return; }
    QCoro::Task<> setRemoteDescription(RtcSessionDescription) override
    {
        if (failRemoteDescription)
            throw std::runtime_error("unreadable description");
        co_return;
    }
    QCoro::Task<> addCandidate(RtcIceCandidate candidate) override
    {
        // Kept in order of arrival, whether or not a remote description was set before.
        added << candidate;
        co_return;
    }
    QCoro::Task<QList<RtcStatsReport>> getStats() override
    {
        if (failStats)
            throw std::runtime_error("no statistics");
        // QCoro's Task moves from a returned lvalue that is not const: return a copy.
        const QList<RtcStatsReport> reports = stats;
        co_return reports;
    }
    std::shared_ptr<RtcDataChannel> createDataChannel(const QString&, RtcDataChannelInit) override
    {
        // There is no channel object behind this connection; code that opens one gets null and
        // must check for it.
        return nullptr;
    }
    // Both states stay New for the whole life of the object, even after close(); only `closed`
    // shows that it was called.
    RtcPeerConnectionState connectionState() const override { return RtcPeerConnectionState::New; }
    RtcIceConnectionState iceConnectionState() const override { return RtcIceConnectionState::New; }
    void close() override { closed = true; }
};

// An engine whose devices and connections the test sets; it captures and connects nothing.
class FakeWebRtc : public WebRtc {
public:
    QList<MediaDeviceInfo> devices;
    // When set, listing the devices fails; `failSelection` makes choosing a device fail.
    bool failListing = false;
    // Covers input, output and speakerphone alike. The check comes before the recording, so a
    // refused choice does not appear in the lists below.
    bool failSelection = false;
    QStringList selectedInputs;
    QStringList selectedOutputs;
    QList<bool> speakerphone;
    // One stream serves both getUserMedia() and createSyntheticStream(). Once disposed it is still
    // handed out, so a test that needs a fresh one assigns it here.
    std::shared_ptr<MediaStream> userMedia = std::make_shared<FakeStream>();
    // In order of creation. The shared pointers keep a connection readable after the code under
    // test has let go of it.
    QList<std::shared_ptr<FakePeerConnection>> connections;

    QCoro::Task<QList<MediaDeviceInfo>> enumerateDevices() override
    {
        if (failListing)
            throw std::runtime_error("device listing failed");
        const QList<MediaDeviceInfo> listed = devices;
        co_return listed;
    }
    QCoro::Task<> selectAudioInput(QString deviceId) override
    {
        if (failSelection)
            throw std::runtime_error("no such input");
        selectedInputs << deviceId;
        co_return;
    }
    QCoro::Task<> selectAudioOutput(QString deviceId) override
    {
        if (failSelection)
            throw std::runtime_error("no such output");
        selectedOutputs << deviceId;
        co_return;
    }
    QCoro::Task<> setSpeakerphoneOn(bool on) override
    {
        if (failSelection)
            throw std::runtime_error("no speakerphone");
        speakerphone << on;
        co_return;
    }
    QCoro::Task<std::shared_ptr<MediaStream>> getUserMedia(AudioCaptureConstraints) override
    {
        const std::shared_ptr<MediaStream> stream = userMedia;
        co_return stream;
    }
    QCoro::Task<std::shared_ptr<MediaStream>> createSyntheticStream(SyntheticAudio,
                                                                    AudioCaptureConstraints) override
    {
        const std::shared_ptr<MediaStream> stream = userMedia;
        co_return stream;
    }
    QCoro::Task<std::shared_ptr<MediaStream>> getUserVideo(VideoCaptureConstraints) override
    {
        throw std::runtime_error("no camera");
        // Never reached, but the co_return makes this function a coroutine. Without it the
        // exception would leave at the call itself instead of at the co_await, as in the other
        // failing methods.
        co_return std::shared_ptr<MediaStream>();
    }
    QCoro::Task<std::shared_ptr<MediaStream>> getDisplayMedia(QString, VideoCaptureConstraints) override
    {
        throw std::runtime_error("no desktop");
        co_return std::shared_ptr<MediaStream>();
    }
    QCoro::Task<std::shared_ptr<MediaStream>> createSyntheticVideo(VideoCaptureConstraints) override
    {
        throw std::runtime_error("no video");
        co_return std::shared_ptr<MediaStream>();
    }
    QCoro::Task<std::shared_ptr<RtcPeerConnection>> createPeerConnection(RtcConfiguration) override
    {
        const auto connection = std::make_shared<FakePeerConnection>();
        // Kept by its concrete type, so that a test can set `stats` or the failure switches once
        // the connection exists.
        connections << connection;
        co_return connection;
    }
    std::shared_ptr<PlayoutTap> tapPlayout() override { return nullptr; }
};

// Answers a microphone request with `answer`. Opening the settings is only counted and does not
// change `answer`; a test that plays a user granting access there must set it itself.
class FakePermissions : public Permissions {
public:
    PermissionStatus answer = PermissionStatus::Granted;
    int settingsOpened = 0;
    QCoro::Task<PermissionStatus> requestMicrophone() override
    {
        const PermissionStatus status = answer;
        co_return status;
    }
    QCoro::Task<bool> openAppSettings() override
    {
        ++settingsOpened;
        co_return true;
    }
};

} // namespace quorvel::testing
