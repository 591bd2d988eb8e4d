#pragma once

#include "gst_web_rtc.h"

namespace quorvel::testing {

// The real engine, with a generated tone (440 Hz unless told) in place of the microphone (no capture
// device here).
class ToneEngine : public GstWebRtc {
public:
    explicit ToneEngine(double frequency = 440.0) : _frequency(frequency) {}

    QCoro::Task<std::shared_ptr<MediaStream>> getUserMedia(AudioCaptureConstraints) override
    {
        const SyntheticAudio tone{SyntheticAudio::Kind::Tone, _frequency, 0.5};
        const AudioCaptureConstraints off{false, false, false, false, {}};
        co_return co_await createSyntheticStream(tone, off);
    }

private:
    double _frequency;
};

} // namespace quorvel::testing
