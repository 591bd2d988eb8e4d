#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace quorvel {

// The call sounds: the looping ringtone of an incoming call (full volume) and the looping ringback a
// caller hears while waiting for an answer (quieter), each on a player of its own so that both can
// play at once. Both play "assets/audio/ringtone.wav" through the audio player plug-in. A sound that
// cannot play leaves the screen silent and is logged ("call" / "ringtone.FAIL", "ringback.FAIL"); the
// next start tries again.
class CallRingtone : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kAsset = "assets/audio/ringtone.wav";
    static constexpr const char* kRingtonePlayer = "quorvel_call_ringtone";
    static constexpr const char* kRingbackPlayer = "quorvel_call_ringback";
    static constexpr double kRingtoneVolume = 1.0;
    static constexpr double kRingbackVolume = 0.6;

    static CallRingtone& instance();

    // Rings for an incoming call; nothing while it rings already.
    void start();
    // Plays the ringback; nothing while it plays already.
    void startRingback();
    // Stops whichever of the two plays.
    void stop();

    bool isRinging() const { return _ringing; }
    bool isRingingBack() const { return _ringback; }

    // One of the two sounds: its player, volume and the diagnostics event of its failure.
    struct Sound {
        const char* playerId;
        double volume;
        const char* failure;
    };

private:
    CallRingtone() = default;
    QCoro::Task<> _play(Sound sound, bool* flag, quint64 round);

    bool _ringing = false;
    bool _ringback = false;
    // Grows with every stop, so that a failure of a sound stopped meanwhile leaves a newer start alone.
    quint64 _round = 0;
};

} // namespace quorvel
