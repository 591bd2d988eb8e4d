#pragma once

// Needs Qt6::Multimedia: link it in the tests that include this.
#include <QCryptographicHash>
#include <QSet>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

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

} // namespace quorvel::testing
