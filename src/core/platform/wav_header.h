#pragma once

#include <QByteArray>

namespace quorvel {

// The 44-byte header of a 16-bit PCM WAV file holding `dataBytes` bytes of samples.
QByteArray wavHeader(int sampleRate, int channels, quint32 dataBytes);

} // namespace quorvel
