/*
 * Builds a forty-page A4 PDF in memory, choosing by page index between a photo cover, a scan,
 * charts and a text paper. One painter runs over the whole document, so pen, font and brush carry
 * over from page to page and each drawing routine sets what it needs. Pictures are computed pixel
 * by pixel from a seeded generator and then stretched over the page; text, tables and charts are
 * laid out directly in points. Nothing depends on the clock or on outside files except the
 * installed fonts.
 */
#include "realistic_pack.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPen>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel::bench {

namespace {

constexpr int kPages = 40;
// In points of 1/72 inch: 595 / 72 * 300 is about 2479, so an image 2480 pixels wide that fills
// the page lands at 300 dots per inch.
const QSizeF kA4Points(595, 842);
// A4 at 300 dots per inch.
const QSize kScanPixels(2480, 3508);

QFont packFont(const QString& family, double points, bool bold = false)
{
    QFont font(family);
    // The QFont constructor takes whole sizes only, so fractional ones such as 8.5 and 6.5 have to
    // go through here.
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// A photograph's worth of detail: soft light and colour that change across the frame, with grain
// that JPEG cannot drop, so each image weighs megabytes as a real photo or scan does.
QImage photoLike(quint32 seed, bool paperScan)
{
    QImage image(kScanPixels, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    // Drawn from the generator before any grain, for scans too. Adding, dropping or reordering a
    // draw changes the whole image for a given seed.
    const double phase = random.bounded(6.28);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double fy = double(y) / image.height();
        for (int x = 0; x < image.width(); ++x) {
            const double fx = double(x) / image.width();
            // bounded(48) gives 0 to 47, so the grain runs from -24 to 23.
            const int grain = int(random.bounded(48)) - 24;
            // Bands of 40 rows alternate between type and blank: row 250 gives 250 / 40 = 6, even,
            // so it has ink; row 290 gives 7 and stays blank. The sine makes strokes about 30
            // pixels apart.
            if (paperScan) {
                // Greyish paper with lines of "type" across it.
                const bool ink = (y / 40) % 2 == 0 && std::sin(x * 0.21 + y * 0.03) > 0.2 && fx > 0.08 &&
                                 fx < 0.92 && fy > 0.06 && fy < 0.94;
                const int v = std::clamp((ink ? 60 : 232) + grain, 0, 255);
                line[x] = qRgb(v, v, std::clamp(v - 6, 0, 255));
            } else {
                const double wave = std::sin(fx * 9.0 + phase) * std::cos(fy * 7.0 - phase);
                // The clamp matters here: with wave and fy near 1 the sum is 120 + 90 + 40 + 23 =
                // 273, which would spill into the neighbouring channel.
                const int r = std::clamp(int(120 + 90 * wave + 40 * fy) + grain, 0, 255);
                const int g = std::clamp(int(110 + 60 * std::sin(fx * 5 + fy * 3)) + grain, 0, 255);
                const int b = std::clamp(int(140 + 80 * fy - 50 * wave) + grain, 0, 255);
                line[x] = qRgb(r, g, b);
            }
        }
    }
    return image;
}

void drawFullPageImage(QPainter& painter, const QImage& image)
{
    painter.drawImage(QRectF(QPointF(0, 0), kA4Points), image);
}

// Two columns of 8.5-point text, a table across the page in the middle.
void drawPaper(QPainter& painter, int page)
{
    // Must be set again on each paper, since drawCharts ends with no pen and the text would not
    // show.
    painter.setPen(Qt::black);
    painter.setFont(packFont(u"DejaVu Serif"_s, 13, true));
    painter.drawText(QRectF(40, 30, 515, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     u"Paper %1 — Finance, audit and risk"_s.arg(page));
    const QString sentence =
        u"The committee reviewed the quarter's results against budget, noted the variance "
        u"in operating costs and asked management to report on the revised forecast. "_s;
    painter.setFont(packFont(u"DejaVu Serif"_s, 8.5));
    // Taken after the font is set, so that lines are measured in the 8.5-point face they are drawn
    // in, not the bold title's.
    const QFontMetricsF metrics(painter.font());
    const double columnWidth = 250;
    const double lineHeight = metrics.height();
    for (int column = 0; column < 2; ++column) {
        const double x = 40 + column * (columnWidth + 15);
        // Shifts the starting word by page and column so that the text varies. The sentence has 23
        // words: on page 2 the left column starts at word 14, the right at 27 % 23 = 4.
        int word = page * 7 + column * 13;
        for (double y = 70; y < 800; y += lineHeight) {
            if (y > 360 && y < 520)
                continue; // the table's place
            QString line;
            const QStringList words = sentence.split(u' ', Qt::SkipEmptyParts);
            // The width is tested before a word is added, and the counter moves only for words
            // that fit, so the one that did not fit opens the next line.
            while (true) {
                const QString next = words.at(word % words.size());
                if (metrics.horizontalAdvance(line + u' ' + next) > columnWidth)
                    break;
                line += (line.isEmpty() ? QString() : u" "_s) + next;
                ++word;
            }
            // drawText at a point takes the baseline; adding the ascent makes y the top of the
            // line.
            painter.drawText(QPointF(x, y + metrics.ascent()), line);
        }
    }
    // The table: a header row and twelve rows of figures in a grid.
    const QRectF table(40, 370, 515, 140);
    const int rows = 13;
    const int columns = 6;
    const double rowHeight = table.height() / rows;
    const double cellWidth = table.width() / columns;
    painter.fillRect(QRectF(table.topLeft(), QSizeF(table.width(), rowHeight)), QColor(0xDD, 0xE5, 0xF0));
    painter.setPen(QPen(QColor(0x55, 0x55, 0x55), 0.4));
    // Inclusive bounds, because 13 rows need 14 lines and 6 columns need 7.
    for (int r = 0; r <= rows; ++r)
        painter.drawLine(QPointF(table.left(), table.top() + r * rowHeight),
                         QPointF(table.right(), table.top() + r * rowHeight));
    for (int c = 0; c <= columns; ++c)
        painter.drawLine(QPointF(table.left() + c * cellWidth, table.top()),
                         QPointF(table.left() + c * cellWidth, table.bottom()));
    painter.setPen(Qt::black);
    painter.setFont(packFont(u"DejaVu Sans"_s, 7));
    const QStringList heads = {u"Line"_s, u"Budget"_s, u"Actual"_s, u"Variance"_s, u"Forecast"_s, u"Note"_s};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // The row test comes first, so the top left cell is a heading and not an item. Figures
            // run from 1000.5 to 9999.5: page 1, row 1, column 1 gives 131 + 17 + 29 = 177, shown
            // as 1177.5.
            const QString text =
                r == 0   ? heads.at(c)
                : c == 0 ? u"Item %1.%2"_s.arg(page).arg(r)
                         : QString::number((page * 131 + r * 17 + c * 29) % 9000 + 1000.5, 'f', 1);
            painter.drawText(QRectF(table.left() + c * cellWidth + 3, table.top() + r * rowHeight,
                                    cellWidth - 6, rowHeight),
                             Qt::AlignVCenter | (c == 0 ? Qt::AlignLeft : Qt::AlignRight), text);
        }
    }
}

// Bars, lines of a few hundred points and a pie, all as paths.
void drawCharts(QPainter& painter, int page)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setFont(packFont(u"DejaVu Sans"_s, 13, true));
    painter.drawText(QRectF(40, 30, 515, 24), Qt::AlignLeft, u"Performance dashboard %1"_s.arg(page));
    painter.setFont(packFont(u"DejaVu Sans"_s, 6.5));
    for (int chart = 0; chart < 4; ++chart) {
        // Two by two: chart 3 starts at x 305, y 450 and ends at 555, 790, inside the page.
        const QRectF area(40 + (chart % 2) * 265, 80 + (chart / 2) * 370, 250, 340);
        // Needed for every chart, as the pie in the one before may have left no pen for the grid
        // and labels.
        painter.setPen(QPen(Qt::gray, 0.3));
        for (int tick = 0; tick <= 10; ++tick) {
            const double y = area.bottom() - tick * area.height() / 10;
            painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
            painter.drawText(QPointF(area.left() - 18, y + 2), QString::number(tick * 10));
        }
        if (chart % 2 == 0) {
            for (int bar = 0; bar < 24; ++bar) {
                const double h = area.height() * (0.2 + 0.7 * std::abs(std::sin(bar * 0.7 + page + chart)));
                // Hue must stay below 360: bar 23 of chart 2 gives 345 + 80 = 425, wrapped to 65.
                painter.fillRect(QRectF(area.left() + 4 + bar * 10, area.bottom() - h, 7, h),
                                 QColor::fromHsv((bar * 15 + chart * 40) % 360, 140, 200));
            }
        } else {
            for (int series = 0; series < 3; ++series) {
                QPainterPath path;
                for (int i = 0; i <= 400; ++i) {
                    const double x = area.left() + i * area.width() / 400;
                    // Sine times cosine stays within 1, so a curve strays at most 119 points from
                    // the middle of the 340-point area.
                    const double y = area.center().y() + area.height() * 0.35 *
                                                             std::sin(i * 0.05 + series + page) *
                                                             std::cos(i * 0.013 * (series + 1));
                    if (i == 0)
                        path.moveTo(x, y);
                    else
                        path.lineTo(x, y);
                }
                painter.setPen(QPen(QColor::fromHsv(series * 110, 200, 180), 1.0));
                painter.drawPath(path);
            }
            painter.setPen(Qt::NoPen);
            double start = 0;
            for (int slice = 0; slice < 6; ++slice) {
                // Slices alternate between 48 and 72 degrees, three of each, which closes the
                // circle at 360.
                const double span = 360.0 / 6 + (slice % 2 ? 12 : -12);
                painter.setBrush(QColor::fromHsv(slice * 60, 120, 230));
                // drawPie counts in sixteenths of a degree, hence the factor 16.
                painter.drawPie(QRectF(area.right() - 80, area.top() + 5, 70, 70), int(start * 16),
                                int(span * 16));
                start += span;
            }
            // A brush left set would fill the curves of the next line chart.
            painter.setBrush(Qt::NoBrush);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

} // namespace

QByteArray realisticBoardPack()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // One painter unit is now one point, which all the layout numbers rely on.
    writer.setResolution(72);
    QPainter painter(&writer);
    // Within the first ten pages: the cover, a chart page and a scan, as in a pack's opening papers.
    const QList<int> chartPages = {4, 14, 24, 34};
    const QList<int> scanPages = {7, 17, 27, 37};
    for (int page = 0; page < kPages; ++page) {
        // The painter has already begun the first page; another call here would leave it blank.
        if (page > 0)
            writer.newPage();
        if (page == 0)
            drawFullPageImage(painter, photoLike(11, false));
        else if (scanPages.contains(page))
            drawFullPageImage(painter, photoLike(quint32(100 + page), true));
        else if (chartPages.contains(page))
            drawCharts(painter, page);
        else
            drawPaper(painter, page);
    }
    // Ending the painter writes the closing part of the PDF, so the buffer is complete only after
    // this.
    painter.end();
    return buffer.data();
}

} // namespace quorvel::bench
