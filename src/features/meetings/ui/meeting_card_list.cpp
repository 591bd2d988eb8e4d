/*
 * Shows a long column of cards while keeping widgets just for the rows in view. setRows turns card
 * heights into running offsets, and _place uses those with the scroll bar's value to make, move
 * and drop cards; scrolling and resizing end in _place as well. Cards are stored by the meeting's
 * feed index rather than by row, so a card survives when filtering moves its row. When the indices
 * come to mean other meetings, clearCards has to run before setRows, or old cards would be reused.
 */
#include "features/meetings/ui/meeting_card_list.h"

#include "features/meetings/ui/meeting_card.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

MeetingCardList::MeetingCardList(CardFactory make, QWidget* parent)
    : QAbstractScrollArea(parent)
    , _make(std::move(make))
{
    setObjectName(u"meetingList"_s);
    setFrameShape(QFrame::NoFrame);
    // The cards are the Tab stops; the column itself only scrolls.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
    // _offsets holds one entry more than there are rows, even with none, so last() can be read at
    // any time.
    _offsets = {kTopPadding};
}

void MeetingCardList::setRows(QList<qsizetype> meetings, const QList<int>& heightOfMeeting)
{
    _rows = std::move(meetings);
    _offsets.resize(_rows.size() + 1);
    int y = kTopPadding;
    // Rows {4, 1} with heights 100 and 150 give kTopPadding, then 100 more, then 250 more as the
    // end. An index with no height counts as 0.
    for (qsizetype i = 0; i < _rows.size(); ++i) {
        _offsets[i] = y;
        y += heightOfMeeting.value(_rows.at(i));
    }
    _offsets[_rows.size()] = y;
    // Needs the finished offsets: a shorter range can move the scroll value, which runs _place at
    // once through scrollContentsBy. The call below covers the case where the value stays put.
    _updateScrollRange();
    _place();
}

void MeetingCardList::clearCards()
{
    // Deferred, since the call may come from within a card's own tap. New cards appear at the next
    // _place.
    for (MeetingCard* card : std::as_const(_cards))
        card->deleteLater();
    _cards.clear();
}

void MeetingCardList::setWide(bool wide)
{
    if (wide == _wide)
        return;
    _wide = wide;
    for (MeetingCard* card : std::as_const(_cards))
        card->setWide(wide);
}

QList<MeetingCard*> MeetingCardList::visibleCards() const
{
    QList<MeetingCard*> out = _cards.values();
    // The hash has no order of its own, so the position on screen supplies it.
    std::sort(out.begin(), out.end(), [](MeetingCard* a, MeetingCard* b) { return a->y() < b->y(); });
    return out;
}

void MeetingCardList::scrollToRow(qsizetype row)
{
    // Leaves the top padding above the row, so row 0 gives value 0; near the end the scroll bar
    // limits the value.
    if (row >= 0 && row < _rows.size())
        verticalScrollBar()->setValue(_offsets.at(row) - kTopPadding);
}

namespace {

// The widgets of `card` that Tab stops at, in their Tab order.
QList<QWidget*> cardTabStops(QWidget* card)
{
    QList<QWidget*> stops;
    // The focus chain is a ring through the whole window, so the walk ends on returning to the
    // card and skips widgets outside it.
    QWidget* w = card;
    do {
        if ((w == card || card->isAncestorOf(w)) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(card))
            stops.append(w);
        w = w->nextInFocusChain();
    } while (w && w != card);
    return stops;
}

} // namespace

qsizetype MeetingCardList::_rowHolding(const QWidget* widget) const
{
    for (auto it = _cards.cbegin(); it != _cards.cend(); ++it) {
        // The key is a feed index, which indexOf turns into a row.
        if (it.value() == widget || it.value()->isAncestorOf(widget))
            return _rows.indexOf(it.key());
    }
    return -1;
}

void MeetingCardList::_bringIntoView(qsizetype row)
{
    QScrollBar* bar = verticalScrollBar();
    // The row is fully shown for scroll values from bottom to top. With a view of 400 and a row
    // from 300 to 450, that is 50 + kTopPadding to 300 - kTopPadding; a value outside moves to the
    // nearer end.
    const int top = _offsets.at(row) - kTopPadding;
    const int bottom = _offsets.at(row + 1) + kTopPadding - viewport()->height();
    if (bar->value() > top || _offsets.at(row + 1) - _offsets.at(row) > viewport()->height())
        bar->setValue(top);
    else if (bar->value() < bottom)
        bar->setValue(bottom);
}

bool MeetingCardList::focusNextPrevChild(bool next)
{
    QWidget* focused = QApplication::focusWidget();
    const qsizetype row = focused ? _rowHolding(focused) : -1;
    if (row < 0)
        return QAbstractScrollArea::focusNextPrevChild(next);
    // With stops card, review and live, Tab on live leaves the card, while Shift+Tab on review
    // stays inside it.
    const QList<QWidget*> here = cardTabStops(_cards.value(_rows.at(row)));
    // Inside one card the toolkit's order holds; between cards the list's.
    const bool leavesCard =
        here.isEmpty() || (next ? here.constLast() == focused : here.constFirst() == focused);
    const qsizetype target = row + (next ? 1 : -1);
    if (!leavesCard || target < 0 || target >= _rows.size())
        return QAbstractScrollArea::focusNextPrevChild(next);
    // Must come before the lookup: scrolling runs _place, which makes the target's card if it was
    // out of view.
    _bringIntoView(target);
    MeetingCard* card = _cards.value(_rows.at(target));
    const QList<QWidget*> there = card ? cardTabStops(card) : QList<QWidget*>();
    if (there.isEmpty())
        return QAbstractScrollArea::focusNextPrevChild(next);
    (next ? there.constFirst() : there.constLast())
        ->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void MeetingCardList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    _updateScrollRange();
    _place();
}

void MeetingCardList::scrollContentsBy(int, int)
{
    // The deltas are not needed, as _place works from the scroll bar's absolute value.
    _place();
}

bool MeetingCardList::viewportEvent(QEvent* event)
{
    // Cards are children of the viewport; the area itself paints nothing.
    if (event->type() == QEvent::Paint)
        return true;
    return QAbstractScrollArea::viewportEvent(event);
}

void MeetingCardList::_updateScrollRange()
{
    const int contentHeight = _offsets.last() + kTopPadding;
    const int viewHeight = viewport()->height();
    verticalScrollBar()->setPageStep(viewHeight);
    // Content of 1000 in a view of 400 scrolls from 0 to 600; content that fits gives 0 and no
    // scrolling.
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - viewHeight));
}

void MeetingCardList::_place()
{
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    // The first row whose end lies below the top of the view.
    const auto firstEnd = std::upper_bound(_offsets.cbegin() + 1, _offsets.cend(), top);
    qsizetype first = firstEnd - (_offsets.cbegin() + 1);
    QHash<qsizetype, MeetingCard*> kept;
    const int width = viewport()->width() - 2 * kSidePadding;
    for (qsizetype row = first; row < _rows.size() && _offsets.at(row) < bottom; ++row) {
        const qsizetype meeting = _rows.at(row);
        // Taking the card out of _cards means that whatever is left after the loop has gone out of
        // view.
        MeetingCard* card = _cards.take(meeting);
        if (!card) {
            card = _make(meeting, viewport());
            card->setWide(_wide);
        }
        // Subtracting top turns list positions into viewport positions. The card has a fixed
        // height of its own, so the heights given to setRows must equal it or cards would overlap
        // or leave gaps.
        card->setGeometry(kSidePadding, _offsets.at(row) - top, width,
                          _offsets.at(row + 1) - _offsets.at(row));
        // A child added to a parent that is already visible stays hidden until it is shown.
        card->show();
        kept.insert(meeting, card);
    }
    // Out of view: a card may be in the middle of handling its own tap, so it goes once that is over.
    for (MeetingCard* card : std::as_const(_cards)) {
        card->hide();
        card->deleteLater();
    }
    _cards = std::move(kept);
}

} // namespace quorvel
