#pragma once

#include "core/platform/web_rtc.h"

#include <QList>
#include <stdexcept>

namespace quorvel::testing {

// An engine whose device list the test sets; it captures and connects nothing.
class FakeWebRtc : public WebRtc {
public:
    QList<MediaDeviceInfo> devices;
    // When set, listing the devices fails.
    bool failListing = false;
    QStringList selectedInputs;

    QCoro::Task<QList<MediaDeviceInfo>> enumerateDevices() override
    {
        if (failListing)
            throw std::runtime_error("device listing failed");
        co_return devices;
    }
    QCoro::Task<> selectAudioInput(QString deviceId) override
    {
        selectedInputs << deviceId;
        co_return;
    }
    QCoro::Task<std::shared_ptr<MediaStream>> getUserMedia(AudioCaptureConstraints) override
    {
        _unsupported();
    }
    QCoro::Task<std::shared_ptr<MediaStream>> createSyntheticStream(SyntheticAudio,
                                                                    AudioCaptureConstraints) override
    {
        _unsupported();
    }
    QCoro::Task<> selectAudioOutput(QString) override { _unsupported(); }
    QCoro::Task<> setSpeakerphoneOn(bool) override { co_return; }
    QCoro::Task<std::shared_ptr<RtcPeerConnection>> createPeerConnection(RtcConfiguration) override
    {
        _unsupported();
    }
    std::shared_ptr<PlayoutTap> tapPlayout() override { return nullptr; }

private:
    [[noreturn]] static void _unsupported() { throw std::runtime_error("the fake engine has no media"); }
};

} // namespace quorvel::testing
