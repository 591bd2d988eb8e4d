#pragma once

#include <QPainter>
#include <QRasterWindow>

namespace quorvel::testing {

// A window of four coloured quarters: red, green / blue, white. Captured, it tells a whole picture from a
// cropped, shifted or mirrored one.
class QuadrantWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int w = width() / 2;
        const int h = height() / 2;
        p.fillRect(0, 0, w, h, Qt::red);
        p.fillRect(w, 0, width() - w, h, Qt::green);
        p.fillRect(0, h, w, height() - h, Qt::blue);
        p.fillRect(w, h, width() - w, height() - h, Qt::white);
    }
};

} // namespace quorvel::testing
