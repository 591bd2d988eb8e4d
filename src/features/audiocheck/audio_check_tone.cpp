/*
 * Synthesises the chime and turns readings in dBFS into the 0-to-1 level the meter draws. The
 * heard test goes through the same conversion, so bar and verdict share one scale.
 */
#include "features/audiocheck/audio_check_tone.h"

#include "core/platform/wav_header.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace quorvel::audio_check {

namespace {

constexpr double kChimeTwoPi = 6.283185307179586;
constexpr double kChimeFadeIn = 0.01;
constexpr double kChimeFadeOut = 0.06;

struct ChimeTone {
    double frequency;
    double seconds;
};
constexpr ChimeTone kChimeTones[] = {{660, 0.42}, {988, 0.55}};

void appendToneSample(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

} // namespace

QByteArray buildToneWav()
{
    QByteArray samples;
    for (const ChimeTone& tone : kChimeTones) {
        // Rounded rather than truncated, so a product a hair under a whole number loses no sample:
        // 44100 × 0.42 gives 18522.
        const int count = int(std::round(kToneSampleRate * tone.seconds));
        for (int j = 0; j < count; ++j) {
            const double t = double(j) / kToneSampleRate;
            const double attack = std::clamp(t / kChimeFadeIn, 0.0, 1.0);
            const double release = std::clamp((tone.seconds - t) / kChimeFadeOut, 0.0, 1.0);
            const double value =
                std::sin((kChimeTwoPi * tone.frequency) * t) * 0.5 * (attack * release) * 32767;
            // The signed step keeps negative samples as two's complement bits, which is what
            // 16-bit WAV data holds.
            appendToneSample(samples, quint16(qint16(std::clamp(std::round(value), -32768.0, 32767.0))));
        }
    }
    return wavHeader(kToneSampleRate, 1, quint32(samples.size())) + samples;
}

double levelFromDbfs(double dbfs)
{
    if (!std::isfinite(dbfs))
        return 0;
    if (dbfs > 0 && dbfs <= 1)
        return dbfs;
    // At −32 dBFS this gives (−32 + 50) / 50 = 0.36, exactly kHeardLevel.
    return (std::clamp(dbfs, -50.0, 0.0) + 50) / 50;
}

bool micHeardFromDbfs(double dbfs)
{
    return levelFromDbfs(dbfs) >= kHeardLevel;
}

} // namespace quorvel::audio_check
