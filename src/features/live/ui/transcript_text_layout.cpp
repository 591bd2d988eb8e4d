/*
 * Lays a turn's text out once in the constructor and keeps the resulting lines, their match
 * formats and the total height for later use. draw() and cursorAt() both read those stored lines,
 * so a point maps to the same characters that were painted. A change of text, marks, font or width
 * needs a new object.
 */
#include "features/live/ui/transcript_text_layout.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QTextLine>

#include <cmath>

namespace quorvel {

QFont TranscriptTextLayout::font(const QFont& base)
{
    QFont f = base;
    f.setPixelSize(int(kFontSize));
    f.setWeight(QFont::Normal);
    return f;
}

TranscriptTextLayout::TranscriptTextLayout(const QString& text, const QList<TextMark>& marks,
                                           const QFont& base, double width)
    : _layout(std::make_unique<QTextLayout>(text, font(base)))
{
    QTextOption option(Qt::AlignLeading);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LayoutDirectionAuto);
    _layout->setTextOption(option);
    QTextCharFormat match;
    match.setBackground(QColor::fromRgba(kMatchBackground));
    match.setForeground(QColor::fromRgba(kMatchText));
    match.setFontWeight(QFont::DemiBold);
    for (const TextMark& m : marks)
        _marks.append({int(m.start), int(m.length), match});
    _layout->setFormats(_marks);

    // The step is rounded up to whole pixels: a font 18 high gives ceil(27.9) = 28, and the 10
    // spare pixels are split into a leading of 5 above and below.
    const double step = std::ceil(QFontMetricsF(_layout->font()).height() * kLineHeight);
    const double leading = (step - QFontMetricsF(_layout->font()).height()) / 2;
    _layout->beginLayout();
    double y = 0;
    for (QTextLine line = _layout->createLine(); line.isValid(); line = _layout->createLine()) {
        // A width of zero or less becomes 1, so a widget without a size still gets valid lines.
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y + leading));
        // A line taller than the base font, from a fallback face for instance, gets more room: 24
        // high takes 24 + 10 = 34 instead of 28.
        y += std::max(step, line.height() + 2 * leading);
    }
    _layout->endLayout();
    _height = y;
}

void TranscriptTextLayout::draw(QPainter* painter, QPointF topLeft, const QColor& color,
                                TextMark selection) const
{
    painter->save();
    painter->setPen(color);
    QList<QTextLayout::FormatRange> extra;
    if (selection.length > 0) {
        QTextCharFormat selected;
        const QPalette palette = QGuiApplication::palette();
        selected.setBackground(palette.brush(QPalette::Active, QPalette::Highlight));
        selected.setForeground(palette.brush(QPalette::Active, QPalette::HighlightedText));
        extra.append({int(selection.start), int(selection.length), selected});
    }
    _layout->draw(painter, topLeft, extra);
    painter->restore();
}

int TranscriptTextLayout::cursorAt(QPointF point) const
{
    const int lines = _layout->lineCount();
    if (lines == 0)
        return 0;
    for (int i = 0; i < lines; ++i) {
        const QTextLine line = _layout->lineAt(i);
        // Only the lower edge is tested, so the gap above a line belongs to that line. Points
        // above the text fall to the first line, points below it to the last.
        if (point.y() < line.rect().bottom() || i == lines - 1)
            return line.xToCursor(point.x());
    }
    return 0;
}

} // namespace quorvel
