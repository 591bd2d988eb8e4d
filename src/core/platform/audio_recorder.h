#pragma once

#include "core/platform/platform_plugin.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quorvel {

// Microphone recording to an AAC-LC file in an MPEG-4 container, without gain control, echo
// cancellation or noise suppression.
class AudioRecorder : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "audio_recorder";
    using PlatformPlugin::PlatformPlugin;

    // Whether a microphone is there and may be used.
    virtual QCoro::Task<bool> hasPermission() = 0;
    // Starts recording to `path` at `bitRate` bits per second, `sampleRate` samples per second and
    // `channels` channels. Throws when recording does not start.
    virtual QCoro::Task<> start(QString path, int bitRate, int sampleRate, int channels) = 0;
    // Stops recording: the path of the file written, or none when nothing was recorded. Throws when
    // the recorder fails while stopping.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
    // While recording: the microphone's level since the last call, in dBFS (0 is full scale); none when
    // this recorder cannot tell or is not recording.
    virtual std::optional<double> amplitudeDb() { return std::nullopt; }
};

} // namespace quorvel
