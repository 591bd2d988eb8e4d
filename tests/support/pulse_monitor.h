#pragma once

#include "pulse_audio.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

#include <cmath>
#include <cstring>
#include <vector>

namespace quorvel::testing {

// What a PulseAudio sink plays, heard at its monitor: float mono samples at `kRate`, gathered by a
// parec of its own for as long as this lives (or until stop()).
class SinkMonitor {
public:
    static constexpr int kRate = 48000;

    explicit SinkMonitor(const QString& sink)
    {
        _process.start(QStringLiteral("parec"),
                       {QStringLiteral("--device=") + sink + QStringLiteral(".monitor"),
                        QStringLiteral("--format=float32le"), QStringLiteral("--rate=%1").arg(kRate),
                        QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20"),
                        QStringLiteral("--raw")});
        QObject::connect(&_process, &QProcess::readyReadStandardOutput, &_process, [this] { _read(); });
    }
    ~SinkMonitor() { stop(); }
    SinkMonitor(const SinkMonitor&) = delete;
    SinkMonitor& operator=(const SinkMonitor&) = delete;

    // Whether the monitor runs and its sound arrives (a tenth of a second of it, thrown away).
    bool started()
    {
        if (!_process.waitForStarted(5000))
            return false;
        const QDeadlineTimer deadline(20000);
        while (_available() < kRate / 10 && !deadline.hasExpired())
            QTest::qWait(10);
        take();
        return !deadline.hasExpired();
    }
    void stop()
    {
        if (_process.state() == QProcess::NotRunning)
            return;
        _process.kill();
        _process.waitForFinished(2000);
    }

    // Everything heard since the last take.
    std::vector<float> take()
    {
        _read();
        std::vector<float> taken;
        taken.swap(_samples);
        return taken;
    }
    // Waits (the event loop running) until `seconds` more of sound have arrived, and takes them.
    std::vector<float> listen(double seconds)
    {
        take();
        const size_t wanted = size_t(seconds * kRate);
        const QDeadlineTimer deadline(int(seconds * 1000) + 20000);
        while (_samples.size() < wanted && !deadline.hasExpired())
            QTest::qWait(20);
        return take();
    }

private:
    size_t _available()
    {
        _read();
        return _samples.size();
    }
    void _read()
    {
        _pending += _process.readAllStandardOutput();
        const qsizetype whole = _pending.size() / qsizetype(sizeof(float));
        if (whole == 0)
            return;
        const size_t at = _samples.size();
        _samples.resize(at + size_t(whole));
        std::memcpy(_samples.data() + at, _pending.constData(), size_t(whole) * sizeof(float));
        _pending.remove(0, whole * qsizetype(sizeof(float)));
    }

    QProcess _process;
    QByteArray _pending;
    std::vector<float> _samples;
};

// The frequencies of the loud stretches of `samples` (`rate` a second), one for each `windowMs`
// window whose root mean square reaches `floor`, in order; from the upward zero crossings of each.
inline std::vector<double> loudTones(const std::vector<float>& samples, int rate, int windowMs = 50,
                                     double floor = 0.02)
{
    std::vector<double> tones;
    const size_t window = size_t(rate) * size_t(windowMs) / 1000;
    for (size_t start = 0; start + window <= samples.size(); start += window) {
        double energy = 0;
        int crossings = 0;
        qsizetype first = -1, last = -1;
        for (size_t i = start; i < start + window; ++i) {
            energy += double(samples[i]) * samples[i];
            if (i > start && samples[i - 1] < 0 && samples[i] >= 0) {
                if (first < 0)
                    first = qsizetype(i);
                last = qsizetype(i);
                ++crossings;
            }
        }
        if (std::sqrt(energy / double(window)) < floor || crossings < 2)
            continue;
        tones.push_back(double(crossings - 1) * rate / double(last - first));
    }
    return tones;
}

} // namespace quorvel::testing
