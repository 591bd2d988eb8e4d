#pragma once

// Needs Qt6::Multimedia: link it in the tests that include this.
#include <QColor>
#include <QCryptographicHash>
#include <QSet>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cmath>

namespace quorvel::testing {

// What arrives in a video sink: how many frames, the last one's size, and the pictures seen (as their
// mean brightness and a digest of their brightness plane).
struct FrameLog {
    QVideoSink sink;
    int frames = 0;
    QSize size;
    double meanLuma = -1;
    QSet<QByteArray> pictures;

    FrameLog()
    {
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink, [this](const QVideoFrame& shown) {
            QVideoFrame frame = shown;
            ++frames;
            size = frame.size();
            if (!frame.map(QVideoFrame::ReadOnly))
                return;
            const int stride = frame.bytesPerLine(0);
            const uchar* luma = frame.bits(0);
            qint64 sum = 0;
            QByteArray plane;
            for (int row = 0; row < size.height(); ++row) {
                const auto* line = reinterpret_cast<const char*>(luma + qsizetype(row) * stride);
                plane.append(line, size.width());
                for (int x = 0; x < size.width(); ++x)
                    sum += uchar(line[x]);
            }
            frame.unmap();
            meanLuma = double(sum) / std::max(1, size.width() * size.height());
            pictures.insert(QCryptographicHash::hash(plane, QCryptographicHash::Sha1));
        });
    }
};

// The colour of one pixel of a mapped YUV 4:2:0 frame (as the engine's tracks deliver them), read as BT.601
// video range; invalid for a frame of another format. Read from the planes themselves:
// QVideoFrame::toImage on a desktop display keeps a GL context for the rest of the process.
inline QColor yuv420Colour(const QVideoFrame& mapped, QPoint at)
{
    if (mapped.pixelFormat() != QVideoFrameFormat::Format_YUV420P ||
        !QRect(QPoint(), mapped.size()).contains(at))
        return {};
    const int c = mapped.bits(0)[at.y() * mapped.bytesPerLine(0) + at.x()] - 16;
    const int chroma = (at.y() / 2) * mapped.bytesPerLine(1) + at.x() / 2;
    const int d = mapped.bits(1)[chroma] - 128;
    const int e = mapped.bits(2)[(at.y() / 2) * mapped.bytesPerLine(2) + at.x() / 2] - 128;
    const auto clamp = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
    return QColor(clamp(1.164 * c + 1.596 * e), clamp(1.164 * c - 0.392 * d - 0.813 * e),
                  clamp(1.164 * c + 2.017 * d));
}

} // namespace quorvel::testing
