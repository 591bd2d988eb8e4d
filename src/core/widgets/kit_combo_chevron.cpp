/*
 * Lays a small child widget over a combo box and paints the chevron in it. The combo owns the
 * chevron, which filters the combo's events to recompute its place when size, direction, style or
 * children change. Painting reads the combo's palette and enabled state each time, so no colour is
 * stored.
 */
#include "core/widgets/kit_combo_chevron.h"

#include "core/widgets/app_icon.h"

#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QStyleOptionComboBox>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kChevronBoxWidth = 24;
constexpr int kChevronSize = 18;

} // namespace

void KitComboChevron::attach(QComboBox* combo)
{
    // The search for an existing direct child is what makes a second call do nothing.
    if (!combo->findChild<KitComboChevron*>(QString(), Qt::FindDirectChildrenOnly))
        new KitComboChevron(combo);
}

KitComboChevron::KitComboChevron(QComboBox* combo) : QWidget(combo), _combo(combo)
{
    setObjectName(u"kitComboChevron"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    combo->installEventFilter(this);
    _place();
    show();
}

bool KitComboChevron::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::LayoutDirectionChange:
    case QEvent::StyleChange:
    case QEvent::ChildAdded: // an editable list's field: the chevron stays above it
        _place();
        break;
    default:
        break;
    }
    // The combo's events are only observed: the base returns false, so the combo still handles
    // them.
    return QWidget::eventFilter(watched, event);
}

void KitComboChevron::_place()
{
    // The style is asked where its own arrow would go; for that it needs the combo's size, state,
    // direction and whether it is editable.
    QStyleOptionComboBox option;
    option.initFrom(_combo);
    option.editable = _combo->isEditable();
    QRect box =
        _combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, _combo);
    // A style may give no usable arrow box. Then a 24 pixel strip at the end side is used: in a
    // combo 200 wide it covers x 176 to 199, and from right to left it stays at x 0.
    if (!box.isValid() || box.width() < kChevronSize) {
        box = QRect(0, 0, kChevronBoxWidth, _combo->height());
        if (_combo->layoutDirection() == Qt::LeftToRight)
            box.moveRight(_combo->width() - 1);
    }
    setGeometry(box);
    raise();
}

void KitComboChevron::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette::ColorGroup group = _combo->isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor color =
        _combo->palette().color(group, _combo->isEnabled() ? QPalette::PlaceholderText : QPalette::Text);
    // Centres the glyph in the box: in one of 24 by 40 the 18 pixel glyph moves by (3, 11).
    const QRectF glyph(QPointF(0, 0), QSizeF(kChevronSize, kChevronSize));
    AppIcon::paint(painter, glyph.translated(QRectF(rect()).center() - glyph.center()), AppIcon::expandMore,
                   color);
}

} // namespace quorvel
