/*
 * Joins the segments into one string and draws it with QTextLayout, marking the highlighted ranges
 * by their offsets. Measuring, painting and isElided() all go through _fit(), which shortens the
 * text until it takes no more than the allowed lines, so the reported height matches what is
 * painted. Nothing is cached: each call lays the text out again for the width it is given.
 */
#include "features/documents/ui/snippet_text.h"

#include "core/widgets/kit_palette.h"

#include <QEvent>
#include <QPainter>
#include <QTextOption>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr double kPixelSize = 13.5;
// The highlight reads the same in both appearances: dark text on pale yellow.
constexpr QRgb kHighlightFill = 0xFFFFF1A8;
constexpr QRgb kHighlightText = 0xFF1C1B1F;

} // namespace

SnippetText::SnippetText(QList<DocSnippetSeg> segments, int maxLines, QWidget* parent)
    : QWidget(parent)
    , _segments(std::move(segments))
    , _maxLines(maxLines)
{
    for (const DocSnippetSeg& s : std::as_const(_segments))
        _text += s.text;
    QFont f = font();
    // Pixel sizes are whole numbers, so 13.5 becomes 14.
    f.setPixelSize(qRound(kPixelSize));
    setFont(f);
    setAccessibleName(_text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Turns segments into ranges of the joined text, clipped to the given length. For "The ", a
// highlighted "red" and " fox", a length of 6 gives start 4 and length 2. The ellipsis lies past
// that length and stays unmarked.
QList<QTextLayout::FormatRange> SnippetText::_formatsUpTo(qsizetype length) const
{
    QList<QTextLayout::FormatRange> formats;
    qsizetype at = 0;
    for (const DocSnippetSeg& s : _segments) {
        const qsizetype end = qMin(at + s.text.size(), length);
        if (s.highlighted && end > at) {
            QTextLayout::FormatRange range;
            range.start = int(at);
            range.length = int(end - at);
            range.format.setFontWeight(QFont::Bold);
            range.format.setBackground(QColor(kHighlightFill));
            range.format.setForeground(QColor(kHighlightText));
            formats.append(range);
        }
        at += s.text.size();
        if (at >= length)
            break;
    }
    return formats;
}

int SnippetText::_layOut(QTextLayout& layout, const Laid& laid, int width) const
{
    layout.setText(laid.text);
    layout.setFont(font());
    layout.setFormats(laid.formats);
    // On the page's start side, but in the text's own direction: an English snippet on an Arabic
    // page still reads left to right.
    const bool rtlPage = layoutDirection() == Qt::RightToLeft;
    QTextOption option(Qt::AlignAbsolute | (rtlPage ? Qt::AlignRight : Qt::AlignLeft));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(laid.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A width of zero or less is raised to 1, so a widget without a size yet can still be
        // measured.
        line.setLineWidth(qMax(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++lines;
    }
    layout.endLayout();
    return lines;
}

SnippetText::Laid SnippetText::_fit(int width) const
{
    Laid whole{_text, _formatsUpTo(_text.size()), false};
    QTextLayout layout;
    // A limit of zero or less means no limit; the layout is then skipped altogether.
    if (_maxLines <= 0 || _layOut(layout, whole, width) <= _maxLines)
        return whole;
    // Cut where the last allowed line ends, then back off until the ellipsis fits on that line.
    const QTextLine last = layout.lineAt(_maxLines - 1);
    qsizetype keep = last.textStart() + last.textLength();
    // Each round drops one more character and lays the text out afresh, because the ellipsis or a
    // changed word break can push it onto another line.
    while (keep > 0) {
        const QString cut = _text.left(keep).trimmed();
        Laid laid{cut + u'…', _formatsUpTo(cut.size()), true};
        QTextLayout trial;
        if (_layOut(trial, laid, width) <= _maxLines)
            return laid;
        --keep;
    }
    return {u"…"_s, {}, true};
}

bool SnippetText::isElided() const
{
    return _fit(width()).elided;
}

int SnippetText::heightForWidth(int width) const
{
    if (_text.isEmpty())
        return 0;
    QTextLayout layout;
    _layOut(layout, _fit(width), width);
    return qCeil(layout.boundingRect().height());
}

QSize SnippetText::sizeHint() const
{
    // Shares the one-line width among the allowed lines: 900 pixels over 3 lines asks for 300, and
    // never less than 200.
    const int width = qMax(200, fontMetrics().horizontalAdvance(_text) / qMax(1, _maxLines));
    return {width, heightForWidth(width)};
}

QSize SnippetText::minimumSizeHint() const
{
    return {0, heightForWidth(qMax(1, width()))};
}

void SnippetText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QTextLayout layout;
    _layOut(layout, _fit(width()), width());
    painter.setPen(KitPalette::theme().scheme.onSurface);
    layout.draw(&painter, QPointF(0, 0));
}

void SnippetText::changeEvent(QEvent* event)
{
    // Both changes can alter the wrapping or the height, so the parent layout must ask for the
    // size again.
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

} // namespace quorvel
