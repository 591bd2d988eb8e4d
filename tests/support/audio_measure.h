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

// Listens `ms` at a time until the tap plays a tone of `frequency` (± 5 Hz) or `timeoutMs` has passed
// on the clock; gives back the frequency last heard. (QTRY around `listen` would count its own steps,
// not the seconds each listening takes, and wait minutes where it says seconds.)
inline double hearTone(PlayoutTap& tap, double frequency, int timeoutMs, int ms = 1000)
{
    const QDeadlineTimer deadline(timeoutMs);
    double heard = 0;
    do
        heard = toneFrequency(listen(tap, ms));
    while (std::abs(heard - frequency) > 5.0 && !deadline.hasExpired());
    return heard;
}

} // namespace quorvel::testing
