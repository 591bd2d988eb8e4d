#pragma once

#include <QColor>
#include <QList>
#include <QPainter>
#include <QRasterWindow>

namespace quorvel::testing {

// The four colours of the test pattern, quarter by quarter: red and green above, blue and white below.
inline const QList<QColor> kQuadrantColours{Qt::red, Qt::green, Qt::blue, Qt::white};

// A window of four coloured quarters, for tests that capture or list the desktop.
class QuadrantWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int w = width() / 2;
        const int h = height() / 2;
        p.fillRect(0, 0, w, h, kQuadrantColours[0]);
        p.fillRect(w, 0, width() - w, h, kQuadrantColours[1]);
        p.fillRect(0, h, w, height() - h, kQuadrantColours[2]);
        p.fillRect(w, h, width() - w, height() - h, kQuadrantColours[3]);
    }
};

// Whether two colours are within 24 of each other in each of red, green and blue (what a picture keeps
// of its colours through scaling or a video codec).
inline bool nearColour(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) <= 24 && qAbs(a.green() - b.green()) <= 24 &&
           qAbs(a.blue() - b.blue()) <= 24;
}

} // namespace quorvel::testing
