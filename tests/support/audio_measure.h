#pragma once

#include "core/platform/web_rtc.h"

#include <QDeadlineTimer>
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

// Listens `ms` at a time until what the tap played passes `heard`, for at most `seconds` on the clock.
// (QTRY around `listen` would count its own steps, not the time each listening takes, and wait minutes
// where it says seconds.)
template <class Check> bool within(PlayoutTap& tap, int seconds, Check heard, int ms = 500)
{
    const QDeadlineTimer deadline(seconds * 1000);
    do {
        if (heard(listen(tap, ms)))
            return true;
    } while (!deadline.hasExpired());
    return false;
}

// Whether the tap plays a steady tone of `hz` (within 5 Hz) in the next `seconds`.
inline bool hears(PlayoutTap& tap, double hz, int seconds)
{
    return within(tap, seconds, [hz](const std::vector<float>& samples) {
        return std::abs(toneFrequency(samples) - hz) <= 5.0;
    });
}

// Listens a second at a time, for at most `seconds`, until the tap plays a tone of `hz` (within 5 Hz);
// gives back the frequency last heard, for the failure message.
inline double hearTone(PlayoutTap& tap, double hz, int seconds)
{
    double last = 0;
    within(
        tap, seconds,
        [hz, &last](const std::vector<float>& samples) {
            last = toneFrequency(samples);
            return std::abs(last - hz) <= 5.0;
        },
        1000);
    return last;
}

// Whether the tap plays half a second of silence in the next `seconds`.
inline bool silent(PlayoutTap& tap, int seconds)
{
    return within(tap, seconds, [](const std::vector<float>& samples) { return rms(samples) < 0.005; });
}

} // namespace quorvel::testing
