#pragma once

#include "core/platform/platform_plugin.h"

#include <QCoroTask>
#include <QString>

namespace quorvel {

// Playback of audio files, one at a time.
class AudioPlayer : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "audio_player";
    using PlatformPlugin::PlatformPlugin;

    // Plays the file at `path` from its start, in place of whatever played; throws when it cannot.
    virtual QCoro::Task<> play(QString path) = 0;
    // Stops playing; nothing when nothing plays.
    virtual void stop() = 0;

Q_SIGNALS:
    // The file played to its end.
    void finished();
};

} // namespace quorvel
