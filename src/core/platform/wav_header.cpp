/*
 * Builds the RIFF, format and data chunk headers in file order, with each number little-endian
 * whatever the host's byte order.
 */
#include "core/platform/wav_header.h"

#include <QtEndian>

namespace quorvel {

namespace {

void appendWavLe16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void appendWavLe32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

QByteArray wavHeader(int sampleRate, int channels, quint32 dataBytes)
{
    // One 16-bit sample per channel: stereo gives 4 bytes a frame, so 48000 Hz makes 192000 bytes
    // per second.
    const int frameBytes = 2 * channels;
    QByteArray out;
    out.reserve(44);
    out.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    appendWavLe32(out, 36 + dataBytes);
    out.append("WAVE");
    out.append("fmt ");
    appendWavLe32(out, 16);
    appendWavLe16(out, 1);
    appendWavLe16(out, quint16(channels));
    appendWavLe32(out, quint32(sampleRate));
    appendWavLe32(out, quint32(sampleRate * frameBytes));
    appendWavLe16(out, quint16(frameBytes));
    appendWavLe16(out, 16);
    out.append("data");
    appendWavLe32(out, dataBytes);
    return out;
}

} // namespace quorvel
