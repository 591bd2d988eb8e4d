#pragma once

#include "core/widgets/kit_palette.h"

#include <QImage>
#include <QWidget>
#include <functional>

namespace quorvel::testing {

// How well a drawn text reads: the contrast of its strongest pixel (the core of a glyph, where
// smoothing leaves the pure colour) against what lies under it. `withText` and `withoutText` are the
// same widget drawn with and without its text; the pixels where they differ are the text's.
// 0 when no pixel differs.
inline double drawnTextContrast(const QImage& withText, const QImage& withoutText)
{
    double best = 0;
    const int w = std::min(withText.width(), withoutText.width());
    const int h = std::min(withText.height(), withoutText.height());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb ink = withText.pixel(x, y);
            const QRgb under = withoutText.pixel(x, y);
            if (ink != under)
                best = std::max(best, KitPalette::contrast(QColor(ink), QColor(under)));
        }
    }
    return best;
}

// The widget `make` builds, shown on a surface of `surface` colour, drawn once with `text` and once
// without it, and the contrast of its text as drawnTextContrast() measures it.
inline double textContrastOn(const QColor& surface, const QString& text, QSize size,
                             const std::function<QWidget*(const QString& text, QWidget* parent)>& make)
{
    const auto draw = [&](const QString& shown) {
        QWidget host;
        host.setAutoFillBackground(true);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, surface);
        host.setPalette(palette);
        host.resize(size);
        QWidget* element = make(shown, &host);
        element->setGeometry(QRect(QPoint(0, 0), size));
        return host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    return drawnTextContrast(draw(text), draw(QString()));
}

} // namespace quorvel::testing
