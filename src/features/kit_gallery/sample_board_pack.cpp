/*
 * Draws a PDF in memory: a QPainter paints onto a QPdfWriter that writes into a QBuffer, whose
 * bytes are returned. Page 1 is the cover, page 2 the agenda, and later pages cycle through the
 * same list of sections that the agenda prints.
 */
#include "features/kit_gallery/sample_board_pack.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QFont font(const QString& family, double pointSize, bool bold = false)
{
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

} // namespace

QByteArray sampleBoardPack(int pageCount)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 units per inch one unit is one point, so with no margins an A4 page is about 595 by
    // 842 units. The rectangles below rely on this.
    writer.setResolution(72);
    QPainter painter(&writer);
    const QStringList sections = {u"Minutes of the last meeting"_s, u"Chief executive's report"_s,
                                  u"Budget 2027"_s, u"Audit and risk"_s, u"Resolutions"_s};
    for (int page = 1; page <= pageCount; ++page) {
        // The writer starts with its first page open, so a new one is begun only from page 2 on;
        // otherwise the pack would open with a blank page.
        if (page > 1)
            writer.newPage();
        if (page == 1) {
            painter.fillRect(QRectF(0, 0, 595, 842), QColor(0x14, 0x3C, 0x6E));
            painter.setPen(Qt::white);
            painter.setFont(font(u"DejaVu Sans"_s, 30, true));
            painter.drawText(QRectF(50, 300, 495, 60), Qt::AlignLeft, u"Board meeting — December"_s);
            painter.setFont(font(u"Noto Naskh Arabic"_s, 24));
            painter.drawText(QRectF(50, 370, 495, 60), Qt::AlignRight, u"اجتماع مجلس الإدارة"_s);
            continue;
        }
        if (page == 2) {
            painter.setPen(Qt::black);
            painter.setFont(font(u"DejaVu Sans"_s, 22, true));
            painter.drawText(QRectF(50, 60, 495, 40), Qt::AlignLeft, u"Agenda"_s);
            painter.setFont(font(u"DejaVu Sans"_s, 13));
            for (int i = 0; i < sections.size(); ++i)
                painter.drawText(QRectF(60, 130 + i * 30, 480, 24), Qt::AlignLeft,
                                 u"%1. %2"_s.arg(i + 1).arg(sections.at(i)));
            continue;
        }
        // Papers: a heading band, English lines and an Arabic summary.
        const QString section = sections.at((page - 3) % sections.size());
        // Sections repeat from page 3 on: page 3 takes index 0, page 7 index 4 and page 8 index 0
        // again. A pack of 12 pages has ten papers, two for each section.
        painter.fillRect(QRectF(40, 40, 515, 60), QColor(0xE6, 0xEC, 0xF4));
        painter.setPen(Qt::black);
        painter.setFont(font(u"DejaVu Sans"_s, 16, true));
        painter.drawText(QRectF(55, 40, 485, 60), Qt::AlignVCenter, u"%1 — page %2"_s.arg(section).arg(page));
        painter.setFont(font(u"DejaVu Sans"_s, 11));
        // The last of the 28 baselines is at 140 + 27 * 20 = 680, which leaves the Arabic summary
        // at 720 clear.
        for (int line = 0; line < 28; ++line)
            painter.drawText(
                QPointF(55, 140 + line * 20),
                u"%1.%2 The board notes the figures, the risks and the actions agreed."_s.arg(page).arg(line +
                                                                                                        1));
        painter.setFont(font(u"Noto Naskh Arabic"_s, 14));
        painter.drawText(QRectF(55, 720, 485, 60), Qt::AlignRight, u"يحيط المجلس علماً بالأرقام والمخاطر."_s);
    }
    // Ending the painter completes the document in the buffer. Bytes read before this would be an
    // unfinished PDF.
    painter.end();
    return buffer.data();
}

} // namespace quorvel
