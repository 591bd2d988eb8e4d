#pragma once

#include "gst_web_rtc.h"

namespace quorvel::testing {

// The real engine, with a generated 440 Hz tone in place of the microphone (no capture device here).
class ToneEngine : public GstWebRtc {
public:
    QCoro::Task<std::shared_ptr<MediaStream>> getUserMedia(AudioCaptureConstraints) override
    {
        const SyntheticAudio tone{SyntheticAudio::Kind::Tone, 440.0, 0.5};
        const AudioCaptureConstraints off{false, false, false, false, {}};
        co_return co_await createSyntheticStream(tone, off);
    }
};

} // namespace quorvel::testing
