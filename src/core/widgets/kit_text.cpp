#include "core/widgets/kit_text.h"

#include "core/l10n/composed_text.h"
#include "core/widgets/kit_accessibility.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QtMath>

#include <limits>

namespace quorvel {

namespace {

// Point sizes at the logical 96 dots per inch that Qt uses for device-independent pixels.
constexpr double kPointsPerPixel = 72.0 / 96.0;
// The narrowest a wrapping text asks to be, in average characters.
constexpr int kMinimumChars = 6;

// A text of the kit: a heading or a plain text, as the text says.
class KitTextRoleAccessible : public KitTextAccessible {
public:
    explicit KitTextRoleAccessible(KitText* text) : KitTextAccessible(text, QAccessible::StaticText) {}

    QAccessible::Role role() const override
    {
        return static_cast<KitText*>(widget())->isHeading() ? QAccessible::Heading : QAccessible::StaticText;
    }
};

QString layoutText(QString text)
{
    return text.replace(u'\n', QChar::LineSeparator);
}

// The text keeps inside the widget's contents margins: the width it has in a widget `width` wide.
int textWidth(const QWidget& widget, int width)
{
    const QMargins margins = widget.contentsMargins();
    return std::max(width - margins.left() - margins.right(), 1);
}

int marginsHeight(const QWidget& widget)
{
    return widget.contentsMargins().top() + widget.contentsMargins().bottom();
}

int marginsWidth(const QWidget& widget)
{
    return widget.contentsMargins().left() + widget.contentsMargins().right();
}

} // namespace

struct KitText::Lines {
    std::unique_ptr<QTextLayout> layout;
    int shown = 0;
    bool elided = false;
    double height = 0;
};

KitText::KitText(const QString& text, Style style, ColorFn color, QWidget* parent)
    : QWidget(parent)
    , _text(text)
    , _style(style)
    , _color(std::move(color))
{
    KitAccessibility::install(staticMetaObject.className(), [](QWidget* widget) -> QAccessibleInterface* {
        return new KitTextRoleAccessible(static_cast<KitText*>(widget));
    });
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void KitText::setText(const QString& text)
{
    if (text == _text)
        return;
    _text = text;
    _cachedWidth = -1;
    updateGeometry();
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
}

void KitText::setTextStyle(Style style)
{
    _style = style;
    _cachedWidth = -1;
    updateGeometry();
    update();
}

void KitText::setColor(ColorFn color)
{
    _color = std::move(color);
    update();
}

void KitText::setMaxLines(int maxLines)
{
    _maxLines = maxLines;
    _cachedWidth = -1;
    updateGeometry();
    update();
}

void KitText::setAlignment(Qt::Alignment alignment)
{
    _alignment = alignment;
    update();
}

QFont KitText::fontFor(const QFont& base, const Style& style)
{
    QFont font = base;
    font.setPointSizeF(style.pixelSize * kPointsPerPixel);
    font.setWeight(style.weight);
    if (style.letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    return font;
}

QFont KitText::textFont() const
{
    return fontFor(font(), _style);
}

KitText::Lines KitText::_layout(double width) const
{
    Lines lines;
    lines.layout = std::make_unique<QTextLayout>(layoutText(_text), textFont());
    // The start side is the right in right-to-left, whatever language the text itself is in; a text
    // written wholly in the other direction (an English comment on an Arabic page) still reads in its
    // own order there.
    QTextOption option(QStyle::visualAlignment(layoutDirection(), _alignment) | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(ComposedText::directionOf(_text, layoutDirection()));
    lines.layout->setTextOption(option);
    lines.layout->setCacheEnabled(true);
    lines.layout->beginLayout();
    double y = 0;
    while (true) {
        QTextLine line = lines.layout->createLine();
        if (!line.isValid())
            break;
        if (_maxLines > 0 && lines.shown == _maxLines) {
            lines.elided = true;
            break;
        }
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++lines.shown;
    }
    lines.layout->endLayout();
    lines.height = y;
    return lines;
}

double KitText::_naturalWidth() const
{
    const QFontMetricsF metrics(textFont());
    double widest = 0;
    for (const QString& paragraph : _text.split(u'\n')) {
        // A last glyph that reaches past its advance ("y", "f" in many faces) counts too: the line
        // breaker adds it, and a text given only its advance would wrap its last letter.
        const double overhang =
            paragraph.isEmpty() ? 0 : std::max(0.0, -metrics.rightBearing(paragraph.back()));
        widest = std::max(widest, metrics.horizontalAdvance(paragraph) + overhang);
        // Joined right-to-left letters take the width of their shapes in the line, which can be a pixel
        // more than the letters' advances: the line breaker's own measure, so the word is not split.
        if (ComposedText::hasRightToLeft(paragraph)) {
            QTextLayout line(paragraph, textFont());
            line.beginLayout();
            QTextLine only = line.createLine();
            only.setLineWidth(std::numeric_limits<int>::max() / 4);
            line.endLayout();
            widest = std::max(widest, only.naturalTextWidth() + overhang);
        }
    }
    return widest;
}

bool KitText::isElided() const
{
    return _layout(textWidth(*this, width())).elided;
}

int KitText::lineCount(int width) const
{
    return _layout(textWidth(*this, width)).shown;
}

// The cache is kept by the width of the text itself, so that it holds also when the margins change.
int KitText::heightForWidth(int width) const
{
    if (_text.isEmpty())
        return 0;
    const int inside = textWidth(*this, width);
    if (inside != _cachedWidth) {
        _cachedWidth = inside;
        _cachedHeight = qCeil(_layout(inside).height);
    }
    return _cachedHeight + marginsHeight(*this);
}

QSize KitText::sizeHint() const
{
    const int natural = qCeil(_naturalWidth()) + marginsWidth(*this);
    return {natural, heightForWidth(natural)};
}

// The height that layouts give follows heightForWidth(); as a minimum, one line is enough. A minimum
// taken at the narrowest width would keep whole pages as tall as their text laid out a word a line.
QSize KitText::minimumSizeHint() const
{
    const QFontMetricsF metrics(textFont());
    const int narrowest = std::min(qCeil(_naturalWidth()), qCeil(metrics.averageCharWidth() * kMinimumChars));
    if (_text.isEmpty())
        return {narrowest, 0};
    return {narrowest + marginsWidth(*this), qCeil(metrics.height()) + marginsHeight(*this)};
}

void KitText::paintEvent(QPaintEvent*)
{
    if (_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setLayoutDirection(ComposedText::directionOf(_text, layoutDirection()));
    painter.setPen(_color());
    painter.setFont(textFont());
    // Inside the widget's contents margins.
    const QRect area = contentsRect();
    painter.translate(area.topLeft());
    const Lines lines = _layout(textWidth(*this, width()));
    const int full = lines.elided ? lines.shown - 1 : lines.shown;
    for (int i = 0; i < full; ++i)
        lines.layout->lineAt(i).draw(&painter, QPointF(0, 0));
    if (!lines.elided || lines.shown == 0)
        return;
    // The last line shown holds the rest of the text, cut to the width with an ellipsis.
    const QTextLine last = lines.layout->lineAt(lines.shown - 1);
    const QString rest = _text.mid(last.textStart()).replace(u'\n', u' ');
    const QFontMetricsF metrics(textFont());
    const QString cut = metrics.elidedText(rest, Qt::ElideRight, area.width());
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), _alignment);
    painter.drawText(QRectF(0, last.y(), area.width(), last.height()),
                     int(horizontal | Qt::AlignTop | Qt::TextSingleLine), cut);
}

void KitText::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange ||
        event->type() == QEvent::ContentsRectChange) {
        _cachedWidth = -1;
        updateGeometry();
    }
}

} // namespace quorvel
