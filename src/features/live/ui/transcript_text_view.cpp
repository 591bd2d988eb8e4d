/*
 * Shows one text and lets the user select and copy parts of it. The selection is a pair of offsets
 * into the text, _anchor where it began and _cursor where it ends now; mouse and keyboard handlers
 * change the pair and ask for a repaint, and painting and copying read it through _selection().
 * The layout depends on text, marks, font and width, so a change to one of these goes through
 * _relayout().
 */
#include "features/live/ui/transcript_text_view.h"

#include "core/l10n/l10n.h"
#include "core/widgets/kit_palette.h"
#include "features/live/ui/transcript_text_layout.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace quorvel {

TranscriptTextView::TranscriptTextView(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"transcriptTurnText"_s);
    setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

TranscriptTextView::~TranscriptTextView() = default;

void TranscriptTextView::setContent(const QString& text, const QList<TextMark>& marks)
{
    _text = text;
    _marks = marks;
    // Offsets into the previous text could lie past the end of the new one, so the selection is
    // dropped with it.
    _anchor = _cursor = 0;
    setAccessibleName(text);
    _relayout();
}

void TranscriptTextView::_relayout()
{
    _layout = std::make_unique<TranscriptTextLayout>(_text, _marks, font(), width());
    update();
}

TextMark TranscriptTextView::_selection() const
{
    // A drag may run backwards: anchor 9 and cursor 4 give start 4, length 5.
    return {std::min(_anchor, _cursor), std::abs(_cursor - _anchor)};
}

QString TranscriptTextView::selectedText() const
{
    const TextMark s = _selection();
    return _text.mid(s.start, s.length);
}

void TranscriptTextView::select(qsizetype start, qsizetype length)
{
    // Both ends are clamped separately, so a range partly outside the text is cut: with 10
    // characters, select(8, 5) gives 8 to 10 and select(-3, 5) gives 0 to 2.
    _anchor = int(std::clamp<qsizetype>(start, 0, _text.size()));
    _cursor = int(std::clamp<qsizetype>(start + length, 0, _text.size()));
    update();
}

void TranscriptTextView::copy() const
{
    const QString chosen = selectedText();
    QGuiApplication::clipboard()->setText(chosen.isEmpty() ? _text : chosen);
}

void TranscriptTextView::paintEvent(QPaintEvent*)
{
    // There is no layout until the first content, resize or font change has built one.
    if (!_layout)
        return;
    QPainter painter(this);
    _layout->draw(&painter, QPointF(0, 0), KitPalette::currentTitle(), _selection());
}

void TranscriptTextView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _relayout();
}

void TranscriptTextView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange)
        _relayout();
}

void TranscriptTextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !_layout)
        return QWidget::mousePressEvent(event);
    // Setting both ends to the same place clears the old selection and starts a new one, which
    // mouseMoveEvent() then stretches by moving _cursor alone.
    _anchor = _cursor = _layout->cursorAt(event->position());
    update();
}

void TranscriptTextView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !_layout)
        return QWidget::mouseMoveEvent(event);
    _cursor = _layout->cursorAt(event->position());
    update();
}

void TranscriptTextView::mouseDoubleClickEvent(QMouseEvent*)
{
    select(0, _text.size());
}

void TranscriptTextView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        select(0, _text.size());
        return;
    }
    // Other keys go to the base class, which ignores them so that they reach the parent widget.
    QWidget::keyPressEvent(event);
}

void TranscriptTextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(L10n::t(u"Copy"_s), this, &TranscriptTextView::copy);
    menu.exec(event->globalPos());
}

} // namespace quorvel
