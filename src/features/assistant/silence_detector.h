#pragma once

#include <optional>

namespace quorvel {

// Tells from the microphone's level, one sample at a time, when someone who has started speaking has
// stopped. It follows a background level that rises slowly and falls at once, and a speech level that
// rises at once and falls slowly; speech has started once a sample stands well above the background, and
// it has ended after enough quiet samples in a row. Leading silence never ends a turn. One per turn.
class SilenceDetector {
public:
    // Levels are clamped to this range of dBFS.
    static constexpr double kFloorDb = -60.0;
    static constexpr double kCeilingDb = 0.0;
    // How fast the background follows a louder sample, and the speech level a quieter one.
    static constexpr double kFloorRise = 0.02;
    static constexpr double kPeakFall = 0.05;
    // The spread between background and speech below which nothing counts as speech.
    static constexpr double kMinRangeDb = 8.0;
    // Shares of that spread above the background: where speech starts, and where a sample is loud.
    static constexpr double kSpeechShare = 0.55;
    static constexpr double kLoudShare = 0.3;
    // Quiet samples in a row that end the turn.
    static constexpr int kQuietSamplesToStop = 7;
    // The level meter shows this many dB below full scale as empty.
    static constexpr double kMeterRangeDb = 45.0;

    // Feeds one sample in dBFS; true when the turn should end.
    bool addSample(double db);
    // The meter's value for a sample: 0 (quiet) to 1 (full scale).
    static double level(double db);

    bool speechStarted() const { return _speechStarted; }
    int quietCount() const { return _quietCount; }
    std::optional<double> noiseFloor() const { return _floor; }
    std::optional<double> peak() const { return _peak; }

private:
    std::optional<double> _floor;
    std::optional<double> _peak;
    bool _speechStarted = false;
    int _quietCount = 0;
};

} // namespace quorvel
