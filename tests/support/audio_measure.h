#pragma once

#include "core/platform/web_rtc.h"

#include <QTest>

#include <cmath>
#include <vector>

namespace quorvel::testing {

inline double rms(const std::vector<float>& samples)
{
    double sum = 0;
    for (float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
}

// The frequency of a steady tone from its upward zero crossings; 0 when there is none.
inline double toneFrequency(const std::vector<float>& samples)
{
    int crossings = 0;
    qsizetype first = -1, last = -1;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (first < 0)
                first = qsizetype(i);
            last = qsizetype(i);
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return double(crossings - 1) * WebRtc::kSampleRate / double(last - first);
}

// What the tap played over the next `ms` milliseconds (the event loop runs meanwhile).
inline std::vector<float> listen(PlayoutTap& tap, int ms)
{
    tap.takeSamples();
    QTest::qWait(ms);
    return tap.takeSamples();
}

// Listens half a second at a time, for at most `seconds`, until what the tap played passes `heard`.
template <class Check> bool within(PlayoutTap& tap, int seconds, Check heard)
{
    for (int i = 0; i < seconds * 2; ++i)
        if (heard(listen(tap, 500)))
            return true;
    return false;
}

// Whether the tap plays a steady tone of `hz` (within 5 Hz) in the next `seconds`.
inline bool hears(PlayoutTap& tap, double hz, int seconds)
{
    return within(tap, seconds, [hz](const std::vector<float>& samples) {
        return std::abs(toneFrequency(samples) - hz) <= 5.0;
    });
}

// Whether the tap plays half a second of silence in the next `seconds`.
inline bool silent(PlayoutTap& tap, int seconds)
{
    return within(tap, seconds, [](const std::vector<float>& samples) { return rms(samples) < 0.005; });
}

} // namespace quorvel::testing
