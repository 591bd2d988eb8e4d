#pragma once

#include <QAction>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace quorvel::testing {

// The entries of a shown menu that are not drawn whole, described (empty when all are). An entry is
// whole when its text fits its row in the menu's font and the ink drawn in the row spans that text's
// width: a text drawn larger than measured and cut in the middle ("Docume…rsions") spans more.
inline QStringList menuEntriesNotWhole(QMenu* menu)
{
    const QImage image = menu->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    QStringList faults;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible() || action->text().isEmpty())
            continue;
        const QFontMetrics metrics(action->font().resolve(menu->font()));
        const QRect row = menu->actionGeometry(action);
        const int measured = metrics.boundingRect(action->text()).width();
        // Inside the row, clear of the menu's frame: its most common colour is the background, and ink
        // is what stands well apart from it.
        const QRect inside = row.adjusted(3, 3, -3, -3);
        const int top = int(inside.top() * ratio);
        const int bottom = int(inside.bottom() * ratio);
        const int left = int(inside.left() * ratio);
        const int right = std::min(int((inside.right() + 1) * ratio), image.width()) - 1;
        QHash<QRgb, int> counts;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                ++counts[image.pixel(x, y)];
        QRgb background = 0;
        int most = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > most) {
                most = it.value();
                background = it.key();
            }
        }
        int first = -1, last = -1;
        for (int x = left; x <= right; ++x) {
            for (int y = top; y <= bottom; ++y) {
                const QRgb c = image.pixel(x, y);
                const int distance = std::abs(qRed(c) - qRed(background)) +
                                     std::abs(qGreen(c) - qGreen(background)) +
                                     std::abs(qBlue(c) - qBlue(background));
                if (distance > 120) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
            }
        }
        const int drawn = first < 0 ? 0 : int((last - first + 1) / ratio);
        if (measured >= row.width() || std::abs(drawn - measured) > 3 + measured / 20)
            faults << QStringLiteral("\"%1\": %2 px drawn for %3 px measured, in a row of %4 px")
                          .arg(action->text())
                          .arg(drawn)
                          .arg(measured)
                          .arg(row.width());
    }
    return faults;
}

} // namespace quorvel::testing
