#pragma once

#include "features/live/meeting_transcript.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QTextLayout>

#include <memory>

class QPainter;

namespace quorvel {

// The text of one transcript turn laid out to a width: the reading style (15 px, lines 1.55 apart) with
// the search's matches marked (dark on pale yellow, semi-bold). The list paints turns with it and the
// selectable view over a turn lays the same lines out, so that selecting text moves nothing.
class TranscriptTextLayout {
public:
    static constexpr double kFontSize = 15;
    static constexpr double kLineHeight = 1.55;
    static constexpr QRgb kMatchBackground = 0xFFFFF1A8;
    static constexpr QRgb kMatchText = 0xFF1A1A1A;

    // Each turn reads in the direction of its own words, whatever the interface's: an English turn in the
    // Arabic interface keeps its full stop at its end.
    TranscriptTextLayout(const QString& text, const QList<TextMark>& marks, const QFont& base, double width);

    double height() const { return _height; }
    // Draws the lines at `topLeft` in `color`; `selection` (start, length) is drawn selected when set.
    void draw(QPainter* painter, QPointF topLeft, const QColor& color, TextMark selection = {}) const;
    // The position in the text nearest to `point` (relative to the layout's top left).
    int cursorAt(QPointF point) const;

    // The reading style on `base`.
    static QFont font(const QFont& base);

private:
    std::unique_ptr<QTextLayout> _layout;
    QList<QTextLayout::FormatRange> _marks;
    double _height = 0;
};

} // namespace quorvel
