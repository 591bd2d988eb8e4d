/*
 * Paints the rows of the transcript list, measures their heights and supplies the widget laid over
 * one row for selecting text. _parts() divides a row into name, stamp and text, and both painting
 * and the overlay's geometry use it, so the overlay's text lands on the painted text. sizeHint()
 * adds up the same insets and fonts on its own and caches the result per turn, so a change to the
 * spacing in one has to be made in the other. showSelectableText() moves the overlay, and Qt then
 * calls the three editor methods.
 */
#include "features/live/ui/transcript_turn_delegate.h"

#include "core/theme/app_metrics.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/text_style.h"
#include "features/live/ui/transcript_text_layout.h"
#include "features/live/ui/transcript_text_view.h"
#include "features/live/ui/transcript_turn_model.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QListView>
#include <QPainter>

#include <cmath>

namespace quorvel {

namespace {

constexpr int kSideInset = Space::xl;
constexpr int kTopInset = Space::md;
constexpr int kBottomInset = Space::lg;
constexpr int kHeadGap = Space::xs;
constexpr int kStampGap = Space::md;

QFont speakerFont(const QFont& base)
{
    return KitText::fontFor(base, TextStyle::bodyBold);
}

QFont stampFont()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(int(FontSize::caption));
    return f;
}

} // namespace

// The areas of one row, in the coordinates of the rectangle given to _parts(). The name and the
// stamp use different fonts but stand on the one baseline.
struct TranscriptTurnDelegate::Parts {
    QRect speaker;
    QRect stamp;
    QRect text;
    int baseline = 0;
};

TranscriptTurnDelegate::TranscriptTurnDelegate(QListView* view, TranscriptTurnModel* model)
    : QStyledItemDelegate(view)
    , _view(view)
    , _model(model)
{
}

QColor TranscriptTurnDelegate::speakerColor()
{
    return KitPalette::textTone(QColor::fromRgba(kSpeakerColor));
}

int TranscriptTurnDelegate::_textWidth() const
{
    // Has to equal the width of the text area in _parts(): a text measured at one width and
    // painted at another could wrap into a different number of lines than the row has room for.
    return std::max(1, _view->viewport()->width() - 2 * kSideInset);
}

TranscriptTurnDelegate::Parts TranscriptTurnDelegate::_parts(const QRect& rect,
                                                             const QModelIndex& index) const
{
    const QFontMetricsF speaker(speakerFont(_view->font()));
    const QFontMetricsF stamp(stampFont());
    // The taller of the two fonts sets the height of the head line, so neither is cut off.
    const int head = int(std::ceil(std::max(speaker.height(), stamp.height())));
    const QRect inner = rect.adjusted(kSideInset, kTopInset, -kSideInset, -kBottomInset);
    const int stampWidth =
        int(std::ceil(stamp.horizontalAdvance(index.data(TranscriptTurnModel::StampRole).toString())));
    const bool rtl = _view->layoutDirection() == Qt::RightToLeft;
    Parts p;
    p.baseline = inner.top() + int(std::ceil(std::max(speaker.ascent(), stamp.ascent())));
    // QRect::right() is the last column inside the rectangle, hence the + 1: with right() at 299
    // and a stamp 40 wide, the stamp starts at 260 and covers 260 to 299.
    const QRect stampRect(rtl ? inner.left() : inner.right() - stampWidth + 1, inner.top(), stampWidth, head);
    // The name gets what the stamp and the gap leave, down to nothing in a very narrow view.
    const int free = std::max(0, inner.width() - stampWidth - kStampGap);
    p.stamp = stampRect;
    p.speaker = QRect(rtl ? inner.right() - free + 1 : inner.left(), inner.top(), free, head);
    p.text = QRect(inner.left(), inner.top() + head + kHeadGap, inner.width(),
                   std::max(0, inner.bottom() - (inner.top() + head + kHeadGap) + 1));
    return p;
}

void TranscriptTurnDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    painter->save();
    // The current row is tinted even while the list itself lacks the keyboard focus.
    if (option.state & QStyle::State_HasFocus || index == _view->currentIndex())
        painter->fillRect(option.rect, KitPalette::tint(KitPalette::current().primary, 0.06));
    const Parts p = _parts(option.rect, index);
    const QFont speaker = speakerFont(_view->font());
    painter->setFont(speaker);
    painter->setPen(speakerColor());
    const QString name = QFontMetrics(speaker).elidedText(
        index.data(TranscriptTurnModel::SpeakerRole).toString(), Qt::ElideRight, p.speaker.width());
    // drawText() with a point takes the left end of the text, so right-to-left rows need the width
    // of the elided name to end it at the right edge.
    const int nameWidth = QFontMetrics(speaker).horizontalAdvance(name);
    const bool rtl = _view->layoutDirection() == Qt::RightToLeft;
    painter->drawText(QPointF(rtl ? p.speaker.right() + 1 - nameWidth : p.speaker.left(), p.baseline), name);
    painter->setFont(stampFont());
    painter->setPen(KitPalette::mutedText());
    painter->drawText(QPointF(p.stamp.left(), p.baseline),
                      index.data(TranscriptTurnModel::StampRole).toString());
    // The row with the selectable view shows its text there.
    if (!_view->indexWidget(index)) {
        // The overlay paints no background, so drawing the text here as well would put the same
        // glyphs on top of each other.
        const QString text = index.data(Qt::DisplayRole).toString();
        const TranscriptTextLayout layout(text, transcriptMarks(text, _model->query()), _view->font(),
                                          p.text.width());
        layout.draw(painter, p.text.topLeft(), KitPalette::currentTitle());
    }
    painter->restore();
}

QSize TranscriptTurnDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int width = _textWidth();
    // Width changes the wrapping, and so can marking, since matches are set semi-bold. A new width
    // or a new model generation therefore throws all cached heights away.
    if (width != _heightsWidth || _model->generation() != _heightsGeneration) {
        _heights.clear();
        _heightsWidth = width;
        _heightsGeneration = _model->generation();
    }
    // The key is the turn's place in the whole transcript, not its row, which depends on the
    // current search.
    const int turn = index.data(TranscriptTurnModel::TurnRole).toInt();
    auto cached = _heights.constFind(turn);
    if (cached == _heights.cend()) {
        const QString text = index.data(Qt::DisplayRole).toString();
        const TranscriptTextLayout layout(text, transcriptMarks(text, _model->query()), _view->font(), width);
        const QFontMetricsF speaker(speakerFont(_view->font()));
        const int head = int(std::ceil(std::max(speaker.height(), QFontMetricsF(stampFont()).height())));
        cached = _heights.insert(turn, kTopInset + head + kHeadGap + int(std::ceil(layout.height())) +
                                           kBottomInset);
    }
    return {_view->viewport()->width(), *cached};
}

QWidget* TranscriptTurnDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                              const QModelIndex&) const
{
    // The font is set before Qt calls setEditorData(), so the content is laid out in the list's
    // font, as in paint().
    auto* view = new TranscriptTextView(parent);
    view->setFont(_view->font());
    return view;
}

void TranscriptTurnDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    static_cast<TranscriptTextView*>(editor)->setContent(text, transcriptMarks(text, _model->query()));
}

void TranscriptTurnDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                  const QModelIndex& index) const
{
    editor->setGeometry(_parts(option.rect, index).text);
}

void TranscriptTurnDelegate::showSelectableText(const QModelIndex& index)
{
    // Asking again for the same row keeps the open view, and with it the user's selection.
    if (index == _selectable)
        return;
    // The old view is closed first, so one row at a time has one. A model reset makes the
    // persistent index invalid, and then there is nothing to close; an invalid `index` only
    // closes.
    if (_selectable.isValid())
        _view->closePersistentEditor(_selectable);
    _selectable = index;
    if (index.isValid())
        _view->openPersistentEditor(index);
}

} // namespace quorvel
