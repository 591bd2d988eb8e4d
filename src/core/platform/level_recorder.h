#pragma once

#include "core/platform/platform_plugin.h"

#include <QCoroTask>
#include <QString>

#include <chrono>

namespace quorvel {

// Short microphone recordings to an uncompressed WAV file, with the loudness of what is heard reported
// as it comes in (the microphone check's meter).
class LevelRecorder : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "level_recorder";
    // What a reading of pure digital silence says.
    static constexpr double kSilenceDbfs = -160;
    using PlatformPlugin::PlatformPlugin;

    struct Settings {
        int sampleRate = 16000;
        int channels = 1;
        // The desktop's input gives unprocessed sound: no automatic gain, echo cancellation or noise
        // suppression is added here.
        std::chrono::milliseconds readingInterval{120};
    };

    // Starts recording from the default microphone into a new owner-only file at `path`, in place of
    // a recording that runs. Throws when it cannot start.
    virtual QCoro::Task<> start(QString path, Settings settings) = 0;
    // Stops and completes the file; nothing when nothing records.
    virtual QCoro::Task<> stop() = 0;
    virtual bool isRecording() const = 0;

Q_SIGNALS:
    // Every reading interval while recording: the loudest sample of the interval in dBFS, 0 at full
    // scale, kSilenceDbfs for silence.
    void amplitude(double dbfs);
};

} // namespace quorvel
