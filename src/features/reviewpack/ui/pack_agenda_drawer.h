#pragma once

#include "core/pack/agenda_nav_item.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace quorvel {

// The reader's agenda, sliding in from the end side over the dimmed reader: a heading, then one entry
// per agenda item ("1. Opening", "Page {0}") that opens to "Go to this item" and a row per attached file
// or vote page. Every tap closes the drawer first, then reports the page.
class PackAgendaDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 320;

    PackAgendaDrawer(QList<AgendaNavItem> agenda, std::function<void(int page)> onPage, QWidget* overlaid);

    void open();
    void close();
    // Opens or closes the entry of agenda item `index` (from 0 in the list).
    void toggleItem(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _place();
    void _choose(int page);

    QList<AgendaNavItem> _agenda;
    std::function<void(int)> _onPage;
    QWidget* _panel;
    QList<QWidget*> _itemBodies;
};

} // namespace quorvel
