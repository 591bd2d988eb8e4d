/*
 * Lays a dimmed layer with a side panel over another widget and lists the agenda in it for jumping
 * to pages. The constructor builds all rows once: each agenda item has a header and a hidden body
 * with a "Go to this item" row and its attachments. `toggleItem` folds a body in or out, and the
 * rows inside go through `_choose`, which closes the drawer and reports the page. `open` fits the
 * drawer to its parent, and an event filter on the parent repeats that on a resize while the
 * drawer is visible.
 */
#include "features/reviewpack/ui/pack_agenda_drawer.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme_data.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/tap_card.h"
#include "core/widgets/text_style.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// These are functions, not stored colours, so the palette in use at the time of the call decides
// the result.
const auto titleColor = [] { return KitPalette::current().title; };
const auto mutedColor = [] { return KitPalette::current().muted; };

// A dense row: an icon, a line of text and "Page {0}" under it.
TapCard* row(AppIcon::Glyph icon, const QString& text, int page, const QString& name, QWidget* parent,
             int indent)
{
    auto* card = new TapCard(TapCard::Look::row, parent);
    card->setObjectName(name);
    card->setText(text);
    auto* line = new QHBoxLayout(card);
    // `indent` adds to the left margin only, which sets the rows of an item's body 24 further in
    // than its header.
    line->setContentsMargins(Space::xl + indent, Space::sm, Space::xl, Space::sm);
    line->setSpacing(Space::lg);
    if (icon != AppIcon::none)
        line->addWidget(new AppIconView(icon, IconSize::action, mutedColor, card), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new KitText(text, TextStyle::body, titleColor, card);
    title->setMaxLines(1);
    texts->addWidget(title);
    // Page 0 means that there is none, and the row then has a single line, as for "Go to this
    // item".
    if (page > 0)
        texts->addWidget(new KitText(L10n::f(u"Page {0}"_s, {page}), TextStyle::caption, mutedColor, card));
    line->addLayout(texts, 1);
    return card;
}

} // namespace

// `overlaid` becomes the parent and is used without a check, so it must not be null.
PackAgendaDrawer::PackAgendaDrawer(QList<AgendaNavItem> agenda, std::function<void(int)> onPage,
                                   QWidget* overlaid)
    : QWidget(overlaid)
    , _agenda(std::move(agenda))
    , _onPage(std::move(onPage))
{
    setObjectName(u"packAgendaDrawer"_s);
    _panel = new QWidget(this);
    _panel->setObjectName(u"packAgendaPanel"_s);
    _panel->setProperty(AppThemeData::kRole, u"page"_s);
    _panel->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(_panel);
    column->setContentsMargins(0, Space::xl, 0, 0);
    column->setSpacing(Space::md);
    auto* heading = new KitText(L10n::t(u"Agenda"_s), TextStyle::titleLargeBold, titleColor, _panel);
    heading->setHeading(true);
    auto* headingRow = new QHBoxLayout;
    headingRow->setContentsMargins(Space::xl, 0, Space::xl, 0);
    headingRow->addWidget(heading);
    column->addLayout(headingRow);
    auto* divider = new QFrame(_panel);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    if (_agenda.isEmpty()) {
        auto* none = new KitText(L10n::t(u"No agenda navigation available."_s), {}, mutedColor, _panel);
        none->setObjectName(u"packAgendaEmpty"_s);
        none->setAlignment(Qt::AlignHCenter);
        column->addStretch(1);
        column->addWidget(none);
        column->addStretch(2);
    } else {
        auto* scroll = new KitScrollArea(_panel);
        auto* list = new QWidget(scroll);
        auto* items = new QVBoxLayout(list);
        items->setContentsMargins(0, 0, 0, Space::xl);
        items->setSpacing(0);
        for (qsizetype i = 0; i < _agenda.size(); ++i) {
            const AgendaNavItem& item = _agenda[i];
            // The number shown is the item's own `agendaIndex`, for example "3. Budget", while
            // object names and toggling use the position `i` in the list, which starts at 0.
            const QString title = QString::number(item.agendaIndex) + u". "_s + item.agendaTitle;
            TapCard* header = row(AppIcon::expandMore, title, item.agendaStartPageNumber,
                                  u"packAgendaItem_"_s + QString::number(i), list, 0);
            // `i` is also the item's place in `_itemBodies`. That holds because each pass of the
            // loop appends exactly one body, in order.
            connect(header, &QAbstractButton::clicked, this, [this, i] { toggleItem(int(i)); });
            items->addWidget(header);
            auto* body = new QWidget(list);
            auto* rows = new QVBoxLayout(body);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(0);
            TapCard* go = row(AppIcon::chevronForward, L10n::t(u"Go to this item"_s), 0,
                              u"packAgendaGo_"_s + QString::number(i), body, 24);
            // The page is copied to a local so that the connection captures a plain number and not
            // the loop's reference.
            const int start = item.agendaStartPageNumber;
            connect(go, &QAbstractButton::clicked, this, [this, start] { _choose(start); });
            rows->addWidget(go);
            for (qsizetype a = 0; a < item.attachments.size(); ++a) {
                const AgendaNavAttachment& file = item.attachments[a];
                // The name joins both positions: the first attachment of the third item is
                // "packAgendaFile_2_0".
                TapCard* fileRow =
                    row(file.isVoteEntry ? AppIcon::ballot : AppIcon::link, file.fileName,
                        file.startPageNumber, u"packAgendaFile_%1_%2"_s.arg(i).arg(a), body, 24);
                const int page = file.startPageNumber;
                connect(fileRow, &QAbstractButton::clicked, this, [this, page] { _choose(page); });
                rows->addWidget(fileRow);
            }
            // Items start folded. The explicit hide also gives `toggleItem` a definite state to
            // reverse.
            body->hide();
            _itemBodies.append(body);
            items->addWidget(body);
        }
        items->addStretch(1);
        scroll->setContent(list);
        column->addWidget(scroll, 1);
    }
    // No layout manages the drawer inside its parent, so it watches the parent's events to learn
    // of a new size.
    overlaid->installEventFilter(this);
    hide();
}

// Placed before it is shown, since resizes of the parent are ignored while the drawer is hidden.
// Raising it puts it above siblings created later.
void PackAgendaDrawer::open()
{
    _place();
    show();
    raise();
}

void PackAgendaDrawer::close()
{
    hide();
}

void PackAgendaDrawer::toggleItem(int index)
{
    // `value` gives null for an index out of range, so such a call does nothing. `isHidden` tells
    // the body's own state, whereas `isVisible` would also be false whenever the drawer itself is
    // closed.
    if (QWidget* body = _itemBodies.value(index))
        body->setVisible(body->isHidden());
}

// Closes first, so the drawer is already out of the way when the callback moves to the page.
void PackAgendaDrawer::_choose(int page)
{
    close();
    if (_onPage)
        _onPage(page);
}

void PackAgendaDrawer::_place()
{
    setGeometry(parentWidget()->rect());
    // On a parent narrower than `kPanelWidth` the panel shrinks to fit. It sits at the trailing
    // edge: a panel 360 wide in a parent 1000 wide starts at x = 640, or at 0 in a right-to-left
    // layout.
    const int width = qMin(kPanelWidth, this->width());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    _panel->setGeometry(rtl ? 0 : this->width() - width, 0, width, height());
}

// Passes the event on to the base class and does not consume it, so the parent still handles its
// own resize.
bool PackAgendaDrawer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        _place();
    return QWidget::eventFilter(watched, event);
}

void PackAgendaDrawer::mousePressEvent(QMouseEvent* event)
{
    // Presses that the panel's children leave unhandled travel up to the drawer as well, so the
    // position decides: only one outside the panel closes it.
    if (!_panel->geometry().contains(event->position().toPoint()))
        close();
}

void PackAgendaDrawer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Black at alpha 110 of 255, about 43 percent, dims what lies underneath. The panel is a child
    // and is painted afterwards, so it is not dimmed.
    painter.fillRect(rect(), QColor(0, 0, 0, 110));
}

} // namespace quorvel
