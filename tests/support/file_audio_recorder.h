#pragma once

#include "core/network/signalr/deferred.h"
#include "core/platform/audio_recorder.h"

#include <QFile>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace quorvel::testing {

// A recorder that writes `bytes` bytes into its file when it stops, so that what is uploaded is known.
// The settings of every start are kept; a start can be made to fail, a stop to wait for the test.
class FileAudioRecorder : public AudioRecorder {
public:
    struct Start {
        QString path;
        int bitRate = 0;
        int sampleRate = 0;
        int channels = 0;
    };

    bool permission = true;
    qsizetype bytes = 4000;
    // Starts after this many succeed fail (none when negative).
    int failStartAfter = -1;
    QList<Start> starts;
    int stops = 0;
    // While set, a stop waits for it.
    std::optional<Deferred<void>> stopGate;
    // The levels the microphone reports while recording, one a call, oldest first; none once used up.
    QList<double> amplitudes;

    bool recording() const { return _recording; }

    QCoro::Task<bool> hasPermission() override
    {
        const bool allowed = permission;
        co_return allowed;
    }
    QCoro::Task<> start(QString path, int bitRate, int sampleRate, int channels) override
    {
        if (failStartAfter >= 0 && starts.size() >= failStartAfter)
            throw std::runtime_error("the microphone is busy");
        starts.append(Start{path, bitRate, sampleRate, channels});
        _path = path;
        _recording = true;
        co_return;
    }
    QCoro::Task<std::optional<QString>> stop() override
    {
        if (stopGate) {
            const Deferred<void> gate = *stopGate;
            co_await gate;
        }
        ++stops;
        if (!_recording)
            co_return std::nullopt;
        _recording = false;
        QFile file(_path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the recording");
        file.write(QByteArray(bytes, 'a'));
        co_return _path;
    }

    std::optional<double> amplitudeDb() override
    {
        if (!_recording || amplitudes.isEmpty())
            return std::nullopt;
        return amplitudes.takeFirst();
    }

private:
    QString _path;
    bool _recording = false;
};

} // namespace quorvel::testing
