#pragma once

#include "core/theme/app_metrics.h"
#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <functional>

namespace quorvel {

class MeetingCard;

// The meeting list's scrolling column of cards. However long the list, only the cards in view exist:
// rows are known by their heights, and cards are made as they scroll into view and dropped as they
// leave it, so a keystroke that changes a list of thousands costs what the visible cards cost.
class MeetingCardList : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Makes the card of a row's meeting (by its index in the feed).
    using CardFactory = std::function<MeetingCard*(qsizetype meeting, QWidget* parent)>;
    static constexpr int kSidePadding = Space::lg;
    static constexpr int kTopPadding = Space::md;

    MeetingCardList(CardFactory make, QWidget* parent = nullptr);

    // The meetings to list, in order, and every meeting's card height by its feed index. Cards of
    // meetings that stay in view are kept.
    void setRows(QList<qsizetype> meetings, const QList<int>& heightOfMeeting);
    // Drops every card (the meetings behind the indices changed).
    void clearCards();
    void setWide(bool wide);

    qsizetype rowCount() const { return _rows.size(); }
    const QList<qsizetype>& rows() const { return _rows; }
    // The cards that exist now, top to bottom.
    QList<MeetingCard*> visibleCards() const;
    // Scrolls so that the row is in view.
    void scrollToRow(qsizetype row);

protected:
    // Tab and Shift+Tab go from card to card in the list's order, bringing the next card into view,
    // though only the cards in view exist.
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    void _updateScrollRange();
    void _place();
    // The row of the card that holds `widget`, or -1.
    qsizetype _rowHolding(const QWidget* widget) const;
    // Scrolls the least that shows the whole row (its top when it is taller than the view).
    void _bringIntoView(qsizetype row);

    CardFactory _make;
    QList<qsizetype> _rows;
    QList<int> _offsets; // top of each row, and the end after the last
    QHash<qsizetype, MeetingCard*> _cards;
    bool _wide = true;
};

} // namespace quorvel
