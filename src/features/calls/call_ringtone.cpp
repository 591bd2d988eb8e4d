/*
 * Plays two looping call sounds from one asset, each through its own player id. A start raises
 * that sound's flag and hands _play the flag's address with the current round; _play then runs on
 * its own while the sound loads. stop() lowers the flags and moves the round on, so that a _play
 * still under way can tell it was overtaken.
 */
#include "features/calls/call_ringtone.h"

#include "core/diag/diag.h"
#include "core/platform/audio_player.h"
#include "core/platform/error_hooks.h"
#include "core/platform/platform_registry.h"
#include "core/util/app_assets.h"
#include "core/util/async.h"

#include <QPointer>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const CallRingtone::Sound kRingtone{CallRingtone::kRingtonePlayer, CallRingtone::kRingtoneVolume,
                                    "ringtone.FAIL"};
const CallRingtone::Sound kRingback{CallRingtone::kRingbackPlayer, CallRingtone::kRingbackVolume,
                                    "ringback.FAIL"};

// Swallows any exception, so that a failure on the ringtone's player cannot keep stop() from going
// on to the ringback.
void stopPlayer(const char* playerId)
{
    try {
        if (const std::shared_ptr<AudioPlayer> player = PlatformRegistry::instance().get<AudioPlayer>())
            player->stopOn(QString::fromLatin1(playerId));
    } catch (...) {
    }
}

} // namespace

CallRingtone& CallRingtone::instance()
{
    static CallRingtone* ringtone = new CallRingtone; // outlives every screen, also at exit
    return *ringtone;
}

void CallRingtone::start()
{
    if (_ringing)
        return;
    // Raised before _play runs, because a missing player makes it lower the flag again without
    // ever suspending.
    _ringing = true;
    spawn(_play(kRingtone, &_ringing, _round));
}

void CallRingtone::startRingback()
{
    if (_ringback)
        return;
    _ringback = true;
    spawn(_play(kRingback, &_ringback, _round));
}

QCoro::Task<> CallRingtone::_play(Sound sound, bool* flag, quint64 round)
{
    try {
        const std::shared_ptr<AudioPlayer> player = PlatformRegistry::instance().get<AudioPlayer>();
        if (!player)
            throw std::runtime_error("no audio player");
        co_await player->playOn(QString::fromLatin1(sound.playerId),
                                AppAssets::path(QString::fromLatin1(kAsset)),
                                {.loop = true, .volume = sound.volume});
        // Stopped while the sound was still loading, and not started again: it must not ring on.
        if (!*flag)
            player->stopOn(QString::fromLatin1(sound.playerId));
    } catch (...) {
        // Started in round 0, stopped (round 1) and started again: a late failure of the first
        // start finds 1 != 0 and leaves the flag to the second.
        if (_round == round)
            *flag = false;
        diag(u"call"_s, QString::fromLatin1(sound.failure), ErrorHooks::describe(std::current_exception()));
    }
}

void CallRingtone::stop()
{
    ++_round;
    if (_ringing) {
        _ringing = false;
        stopPlayer(kRingtonePlayer);
    }
    if (_ringback) {
        _ringback = false;
        stopPlayer(kRingbackPlayer);
    }
}

} // namespace quorvel
