/*
 * Each sample first moves both levels and is then judged against their new spread, so samples must
 * arrive in recording order.
 */
#include "features/assistant/silence_detector.h"

#include <algorithm>

namespace quorvel {

bool SilenceDetector::addSample(double db)
{
    const double a = std::clamp(db, kFloorDb, kCeilingDb);
    if (!_floor || a < *_floor)
        _floor = a;
    else
        _floor = *_floor + (a - *_floor) * kFloorRise;
    if (!_peak || a > *_peak)
        _peak = a;
    else
        _peak = *_peak + (a - *_peak) * kPeakFall;

    const double range = *_peak - *_floor;
    // With a background of -50 and a peak of -20, speech starts above -33.5 and a sample is loud
    // above -41.
    if (range > kMinRangeDb && a > *_floor + kSpeechShare * range)
        _speechStarted = true;
    if (!_speechStarted)
        return false;
    if (a > *_floor + kLoudShare * range) {
        _quietCount = 0;
        return false;
    }
    ++_quietCount;
    return _quietCount >= kQuietSamplesToStop;
}

double SilenceDetector::level(double db)
{
    return std::clamp((db + kMeterRangeDb) / kMeterRangeDb, 0.0, 1.0);
}

} // namespace quorvel
