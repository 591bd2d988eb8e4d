#pragma once

#include <QByteArray>

namespace quorvel {

// The sounds and readings of the microphone and speaker check.
namespace audio_check {

inline constexpr int kToneSampleRate = 44100;
// The level at which a reading counts as the microphone hearing the user (−32 dBFS).
inline constexpr double kHeardLevel = 0.36;
// Readings at or below this are digital silence.
inline constexpr double kSilenceFloorDbfs = -159;

// The chime: 660 Hz for 0.42 s, then 988 Hz for 0.55 s, each with a 10-ms fade-in and a 60-ms
// fade-out, at half of full scale, as a complete 16-bit mono WAV file at 44,100 Hz.
QByteArray buildToneWav();

// The meter's level, 0 to 1, of a reading in dBFS: −50 dBFS and below read 0, 0 dBFS reads 1; a
// reading between 0 (exclusive) and 1 is taken as a level already; not a number reads 0.
double levelFromDbfs(double dbfs);

// Whether a reading reaches the heard level.
bool micHeardFromDbfs(double dbfs);

} // namespace audio_check

} // namespace quorvel
