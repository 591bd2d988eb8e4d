/*
 * Draws the selection frame with its corner handles, turns left-button drags on it into signals,
 * and shows a small bar of buttons for the same annotation. place() gives each widget its own copy
 * of the annotation, and the signals that name an annotation carry that copy. On the frame, a
 * press picks a corner or a move, enough pointer travel starts the drag, and the release ends it.
 * Neither widget changes an annotation itself; that is left to whoever receives the signals. Both
 * stay hidden until place() shows them.
 */
#include "features/reviewpack/ui/pack_selection_gizmo.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_palette.h"
#include "features/reviewpack/ui/pack_annotation_painting.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Half the handle's touch area: the frame widget reaches this far beyond the frame.
constexpr double kMargin = PackSelectionGizmo::kHandleTarget / 2.0;
// A press must move this far before it drags, so a plain click never saves.
constexpr double kDragSlop = 3;

QColor accent()
{
    return QColor::fromRgba(annopaint::kAccent);
}

// Four dots on a round palette.
QIcon paletteIcon()
{
    // The ring's colour is fixed in the pixmap here, so an icon already made keeps it when the
    // palette changes.
    QPixmap pixmap(QSize(44, 44));
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(KitPalette::current().title, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 5, 34, 34));
    const QList<std::pair<QPointF, QRgb>> dots{
        {{15, 16}, 0xFFE53935}, {{25, 12}, 0xFFFDD835}, {{32, 21}, 0xFF43A047}, {{15, 27}, 0xFF1E88E5}};
    p.setPen(Qt::NoPen);
    for (const auto& [at, rgb] : dots) {
        p.setBrush(QColor::fromRgba(rgb));
        p.drawEllipse(at, 4, 4);
    }
    return QIcon(pixmap);
}

} // namespace

PackSelectionGizmo::PackSelectionGizmo(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"packSelectionGizmo"_s);
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::SizeAllCursor);
    hide();
}

void PackSelectionGizmo::place(const PackAnnotation& annotation, const QRectF& frame, const QSizeF& page,
                               bool handles)
{
    // The gesture fields are left alone, so placing the frame again in the middle of a drag does
    // not end that drag.
    _annotation = annotation;
    _page = page;
    _handles = handles;
    // Rounding goes outwards to whole pixels, so frameRect() can be slightly larger than `frame`:
    // with a margin of 12, a frame from x 100.4 to 200.4 gives a widget from 88 to 213 and a drawn
    // frame from 100 to 201.
    setGeometry(frame.adjusted(-kMargin, -kMargin, kMargin, kMargin).toAlignedRect());
    show();
    raise();
    update();
}

QRectF PackSelectionGizmo::frameRect() const
{
    return QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

QPointF PackSelectionGizmo::handleCentre(annoedit::Corner corner) const
{
    const QRectF f = frameRect();
    switch (corner) {
    case annoedit::Corner::topLeft:
        return f.topLeft();
    case annoedit::Corner::topRight:
        return f.topRight();
    case annoedit::Corner::bottomLeft:
        return f.bottomLeft();
    case annoedit::Corner::bottomRight:
        break;
    }
    return f.bottomRight();
}

void PackSelectionGizmo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = accent();
    fill.setAlphaF(0.06);
    p.setPen(QPen(accent(), 1.5));
    p.setBrush(fill);
    p.drawRect(frameRect());
    if (!_handles)
        return;
    p.setPen(QPen(accent(), 2));
    p.setBrush(Qt::white);
    // The radius is 14 / 2 - 1 = 6 and half of the 2-pixel pen adds 1, so a drawn handle is
    // kHandle across.
    for (const annoedit::Corner corner : {annoedit::Corner::topLeft, annoedit::Corner::topRight,
                                          annoedit::Corner::bottomLeft, annoedit::Corner::bottomRight})
        p.drawEllipse(handleCentre(corner), kHandle / 2.0 - 1, kHandle / 2.0 - 1);
}

void PackSelectionGizmo::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF at = event->position();
    // A corner left from the previous gesture would turn a move into a resize.
    _corner.reset();
    if (_handles) {
        for (const annoedit::Corner corner : {annoedit::Corner::topLeft, annoedit::Corner::topRight,
                                              annoedit::Corner::bottomLeft, annoedit::Corner::bottomRight}) {
            const QPointF c = handleCentre(corner);
            // Each handle is hit within a 24-pixel square, and the first match wins. On a 20 by 20
            // frame the centre is 10 from all four corners, so a press there resizes from topLeft.
            if (std::abs(at.x() - c.x()) <= kMargin && std::abs(at.y() - c.y()) <= kMargin) {
                _corner = corner;
                break;
            }
        }
    }
    if (!_corner && !frameRect().contains(at)) {
        // Beside the frame: the page under it takes the press (a tap there deselects).
        event->ignore();
        return;
    }
    event->accept();
    // Screen coordinates, because the widget itself may be placed elsewhere during the drag, which
    // would shift its local coordinates under the pointer.
    _last = event->globalPosition();
    _dragging = false;
}

void PackSelectionGizmo::mouseMoveEvent(QMouseEvent* event)
{
    if (!_last)
        return;
    event->accept();
    // Until the drag begins `_last` stays at the press, so no travel is lost: one-pixel steps to
    // the right give 1, 2 and then 3, which starts the drag and is sent whole.
    const QPointF delta = event->globalPosition() - *_last;
    if (!_dragging) {
        if (std::abs(delta.x()) + std::abs(delta.y()) < kDragSlop)
            return;
        _dragging = true;
        Q_EMIT dragStarted(_annotation);
    }
    // From here each delta covers only the travel since the previous event, so receivers have to
    // add them up.
    _last = event->globalPosition();
    if (_corner)
        Q_EMIT dragResized(*_corner, delta, _page.width(), _page.height());
    else
        Q_EMIT dragMoved(delta, _page.width(), _page.height());
}

void PackSelectionGizmo::mouseReleaseEvent(QMouseEvent* event)
{
    if (!_last)
        return;
    event->accept();
    _last.reset();
    // The flag is cleared before the signal goes out, and a press that never became a drag emits
    // nothing.
    if (std::exchange(_dragging, false))
        Q_EMIT dragFinished(_annotation);
}

PackGizmoBar::PackGizmoBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(u"packGizmoBar"_s);
    setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and radius off the buttons inside the bar. The card
    // colour is read once, at construction.
    setStyleSheet(u"#packGizmoBar { background: %1; border-radius: 10px; }"_s.arg(
        KitPalette::theme().cardBackground.name(QColor::HexArgb)));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 70));
    setGraphicsEffect(shadow);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Space::xs, Space::xxs, Space::xs, Space::xxs);
    row->setSpacing(0);
    const auto button = [this, row](const QString& name, const QIcon& icon, const QString& tip) {
        auto* b = new KitIconButton(this);
        b->setObjectName(name);
        b->setIcon(icon);
        b->setIconSize(QSize(IconSize::action, IconSize::action));
        b->setToolTip(tip);
        row->addWidget(b);
        return b;
    };
    _colour = button(u"gizmoColour"_s, paletteIcon(), L10n::t(u"Colour"_s));
    _edit = button(u"gizmoEdit"_s, AppIcon::icon(AppIcon::edit, [] { return KitPalette::current().title; }),
                   L10n::t(u"Edit"_s));
    _delete =
        button(u"gizmoDelete"_s, AppIcon::icon(AppIcon::deleteOutline, QColor::fromRgba(KitPalette::kRed)),
               L10n::t(u"Delete"_s));
    _done = button(u"gizmoDone"_s, AppIcon::icon(AppIcon::check, accent()), L10n::t(u"Done"_s));
    // The annotation is read at the click, so one connection serves whichever annotation was
    // placed last.
    connect(_colour, &QToolButton::clicked, this, [this] { Q_EMIT recolourRequested(_annotation); });
    connect(_edit, &QToolButton::clicked, this, [this] { Q_EMIT editRequested(_annotation); });
    connect(_delete, &QToolButton::clicked, this, [this] { Q_EMIT deleteRequested(_annotation); });
    connect(_done, &QToolButton::clicked, this, &PackGizmoBar::doneRequested);
    hide();
}

void PackGizmoBar::place(const PackAnnotation& annotation, QPoint topLeft)
{
    _annotation = annotation;
    // Visibility is set before adjustSize(), since a hidden button takes no room in the row and
    // the bar shrinks to the remaining ones.
    _colour->setVisible(annoedit::typeSupportsColor(annotation.annotationType));
    adjustSize();
    move(topLeft);
    show();
    raise();
}

} // namespace quorvel
