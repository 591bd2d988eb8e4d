#pragma once

#include "core/platform/platform_plugin.h"

#include <QCoroTask>
#include <QString>

namespace quorvel {

// Playback of audio files: one default player, and named players that play beside it and each other.
class AudioPlayer : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "audio_player";
    using PlatformPlugin::PlatformPlugin;

    // How a named player plays its file.
    struct Playback {
        // From the start again whenever the file ends, until stopped.
        bool loop = false;
        // 0 (silent) to 1 (as recorded).
        double volume = 1.0;
    };

    // Plays the file at `path` from its start on the default player, in place of whatever it played;
    // throws when it cannot.
    virtual QCoro::Task<> play(QString path) = 0;
    // Stops the default player; nothing when nothing plays.
    virtual void stop() = 0;

    // Plays the file on the player `playerId` (made on first use), in place of whatever that player
    // played; throws when it cannot. A plug-in with one player plays on it, without loop or volume.
    virtual QCoro::Task<> playOn(QString playerId, QString path, Playback playback)
    {
        Q_UNUSED(playerId);
        Q_UNUSED(playback);
        return play(std::move(path));
    }
    // Stops the player `playerId`; nothing when it plays nothing.
    virtual void stopOn(QString playerId)
    {
        Q_UNUSED(playerId);
        stop();
    }

Q_SIGNALS:
    // The default player played its file to the end.
    void finished();
};

} // namespace quorvel
