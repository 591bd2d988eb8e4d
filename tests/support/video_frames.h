#pragma once

#include "core/platform/video_frame_sink.h"

#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QSet>

#include <algorithm>

namespace quorvel::testing {

// What arrives in a video frame sink: how many frames, the last one's size, and the pictures seen (as
// their mean brightness and a digest of their pixels). `opaque` stays true while every frame is an
// RGB32 picture whose alpha bytes are all 255, as painting them as opaque needs.
struct FrameLog {
    VideoFrameSink sink;
    int frames = 0;
    QSize size;
    double meanLuma = -1;
    bool opaque = true;
    QSet<QByteArray> pictures;

    FrameLog()
    {
        QObject::connect(&sink, &VideoFrameSink::frameArrived, &sink, [this](const QImage& frame) {
            ++frames;
            size = frame.size();
            opaque = opaque && frame.format() == QImage::Format_RGB32;
            qint64 sum = 0;
            QCryptographicHash digest(QCryptographicHash::Sha1);
            for (int row = 0; row < size.height(); ++row) {
                const auto* line = reinterpret_cast<const QRgb*>(frame.constScanLine(row));
                digest.addData(QByteArrayView(reinterpret_cast<const char*>(line), size.width() * 4));
                for (int x = 0; x < size.width(); ++x) {
                    sum += qGray(line[x]);
                    opaque = opaque && qAlpha(line[x]) == 255;
                }
            }
            meanLuma = double(sum) / std::max(1, size.width() * size.height());
            pictures.insert(digest.result());
        });
    }
};

} // namespace quorvel::testing
