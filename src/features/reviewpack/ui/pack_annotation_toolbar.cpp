/*
 * Builds the annotation bar from a stored PackToolbarState: either the notice for pages that take
 * no annotations, or the tools with undo, redo, stroke width, colour and sharing. Buttons are not
 * adjusted in place; rebuild() and setSwitch() throw the row away and build a new one. Clicks
 * change nothing here either: they leave as signals, and the bar looks different only after the
 * next rebuild. Icons come from AppIcon or, for the other shapes, from paintShape, which both
 * kinds of button share.
 */
#include "features/reviewpack/ui/pack_annotation_toolbar.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kIconSize = IconSize::action;
constexpr double kLabelSize = FontSize::badge;
constexpr double kDisabledOpacity = 0.40;

// Asked for at each painting instead of being stored, so a change between light and dark shows at
// the next repaint.
QColor mutedGrey()
{
    return AppTheme::isDark() ? QColor::fromRgba(0xFF9BB0C2) : QColor::fromRgba(0xFF5E7486);
}

// One entry of the tool table. `id` is both the tool name sent by toolChosen and the end of the
// button's object name; `label` is the text handed to the translation when the button is built.
// `glyph` counts only when the shape is `icon`.
struct ToolSpec {
    const char* id;
    const char* label;
    AppIcon::Glyph glyph;
    PackToolButton::Shape shape;
};

// A round icon button of the bar with a tooltip: undo, redo, stroke width and sharing.
class BarIconButton : public QAbstractButton {
public:
    // The colour is a function so that each painting asks for it again. The tooltip doubles as the
    // accessible name, since the button shows no text.
    BarIconButton(AppIcon::Glyph glyph, PackToolButton::Shape shape, std::function<QColor()> color,
                  const QString& tooltip, QWidget* parent)
        : QAbstractButton(parent)
        , _glyph(glyph)
        , _shape(shape)
        , _color(std::move(color))
    {
        setFixedSize(Size::iconButton, Size::iconButton);
        setCursor(Qt::PointingHandCursor);
        setToolTip(tooltip);
        setAccessibleName(tooltip);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor color = _color();
        if (!isEnabled())
            color.setAlphaF(kDisabledOpacity);
        // A 22-pixel square centred in the button, whatever the button's size.
        const QRectF icon((width() - 22) / 2.0, (height() - 22) / 2.0, 22, 22);
        if (_shape == PackToolButton::Shape::icon)
            AppIcon::paint(painter, icon, _glyph, color);
        else
            PackAnnotationToolbar::paintShape(painter, icon, _shape, color);
    }

private:
    AppIcon::Glyph _glyph;
    PackToolButton::Shape _shape;
    std::function<QColor()> _color;
};

// The colour swatch: a 22-pixel circle in the current colour inside 8 pixels of space.
class Swatch : public QAbstractButton {
public:
    // The colour is fixed for the swatch's lifetime; another colour arrives with a rebuilt bar.
    Swatch(QColor color, QWidget* parent) : QAbstractButton(parent), _color(color)
    {
        setFixedSize(Size::badgeLarge, Size::badgeLarge);
        setCursor(Qt::PointingHandCursor);
        setToolTip(L10n::t(u"Annotation colour"_s));
        setAccessibleName(toolTip());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The thin dark ring keeps the circle visible when its colour is close to that of the bar.
        painter.setPen(QPen(QColor(0, 0, 0, qRound(0.26 * 255)), 1));
        painter.setBrush(_color);
        painter.drawEllipse(QRectF(8, 8, 22, 22));
    }

private:
    QColor _color;
};

} // namespace

// `adminDisabled` changes only how the button looks. It is not disabled for Qt, so its click still
// arrives and can be answered with lockedToolChosen.
PackToolButton::PackToolButton(QString id, AppIcon::Glyph glyph, Shape shape, const QString& label,
                               bool adminDisabled, QWidget* parent)
    : QAbstractButton(parent)
    , _id(std::move(id))
    , _glyph(glyph)
    , _shape(shape)
    , _label(label)
    , _adminDisabled(adminDisabled)
{
    // toolButton() finds the button by this name; the prefix must be the same in both places.
    setObjectName(u"packTool_"_s + _id);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    setText(label);
}

void PackToolButton::setActive(bool active)
{
    _active = active;
    update();
}

QSize PackToolButton::sizeHint() const
{
    QFont font = this->font();
    font.setPixelSize(kLabelSize);
    const int labelWidth = QFontMetrics(font).horizontalAdvance(_label);
    // 8 pixels on each side of the icon or the label, whichever is wider, so a long translation
    // widens the button. The 14 in the height is 6 above the icon, 2 between icon and label and 6
    // below, matching the offsets in paintEvent.
    return {qMax(kIconSize, labelWidth) + 16, kIconSize + QFontMetrics(font).height() + 14};
}

void PackToolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = QColor::fromRgba(PackAnnotationToolbar::kAccent);
    // One colour serves icon, lock and label, so fading it for a locked tool fades all three
    // alike.
    QColor color = isActive() ? accent : mutedGrey();
    if (_adminDisabled)
        color.setAlphaF(kDisabledOpacity);
    if (isActive()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(KitPalette::tint(accent, 0.14));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    const QRectF icon((width() - kIconSize) / 2.0, 6, kIconSize, kIconSize);
    if (_shape == Shape::icon)
        AppIcon::paint(painter, icon, _glyph, color);
    else
        PackAnnotationToolbar::paintShape(painter, icon, _shape, color);
    // The small lock overlaps the icon's top right corner. It starts 5 pixels above the icon,
    // which itself begins at 6, so it stays 1 pixel inside the button.
    if (_adminDisabled)
        AppIcon::paint(painter, QRectF(icon.right() - 6, icon.top() - 5, 11, 11), AppIcon::lockFilled, color);
    QFont font = this->font();
    font.setPixelSize(kLabelSize);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(0, icon.bottom() + 2, width(), height() - icon.bottom() - 2),
                     Qt::AlignHCenter | Qt::AlignTop, _label);
}

PackAnnotationToolbar::PackAnnotationToolbar(ReviewGuideKeys keys, QWidget* parent)
    : QWidget(parent)
    , _keys(std::move(keys))
{
    setObjectName(u"packToolbar"_s);
    setFixedHeight(kHeight);
    _row = new QHBoxLayout(this);
    _row->setContentsMargins(Space::md, 0, Space::md, 0);
    _row->setSpacing(Space::xs);
    _keys.toolbar.attach(this);
}

void PackAnnotationToolbar::setSwitch(const QString& tool, bool on)
{
    // A reference to the chosen flag, so one comparison and one assignment serve the four
    // switches. Any name other than the three tested reaches the placeholder switch.
    bool& flag = tool == u"note"_s        ? _stickyNotes
                 : tool == u"action"_s    ? _actionAnnotation
                 : tool == u"signature"_s ? _esign
                                          : _assignPlaceholder;
    // An unchanged switch keeps the present buttons instead of replacing them for nothing.
    if (flag == on)
        return;
    flag = on;
    // A hidden bar only remembers the switch; the next rebuild reads it.
    if (isVisible())
        _rebuild();
}

void PackAnnotationToolbar::rebuild(const PackToolbarState& state)
{
    // Kept so that setSwitch can rebuild the bar without being given the state again.
    _state = state;
    _rebuild();
}

void PackAnnotationToolbar::_rebuild()
{
    // The previous build may hold the button being clicked: it goes later, hidden and without names.
    while (QLayoutItem* item = _row->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // Deletion waits for the event loop, so old and new buttons exist side by side for a
            // while. With its name still set, an old one could be what a search by name returns.
            widget->setObjectName(QString());
            for (QWidget* inner : widget->findChildren<QWidget*>())
                inner->setObjectName(QString());
            widget->deleteLater();
        }
        // takeAt hands the layout item to the caller; deleting it does not delete the widget it
        // held.
        delete item;
    }
    _locked = !_state.pageAnnotatable;
    _row->addWidget(_locked ? _buildLocked() : _buildTools());
    update();
}

// Null while the bar is locked or the tool is left out. The next rebuild replaces the button, so
// the pointer should not be kept.
PackToolButton* PackAnnotationToolbar::toolButton(const QString& id) const
{
    return findChild<PackToolButton*>(u"packTool_"_s + id);
}

QWidget* PackAnnotationToolbar::_buildLocked()
{
    auto* box = new QWidget(this);
    box->setObjectName(u"packToolbarLocked"_s);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(Space::md, 0, Space::md, 0);
    row->setSpacing(Space::mdPlus);
    auto* icon = new BarIconButton(
        AppIcon::lock, PackToolButton::Shape::icon, [] { return mutedGrey(); }, QString(), box);
    // The button class is used here only for its painting: without focus and mouse events it can't
    // be reached or pressed.
    icon->setFocusPolicy(Qt::NoFocus);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A picture of the lock beside the text that says it, not a button.
    KitAccessibility::setDecorative(icon);
    row->addWidget(icon);
    auto* text = new KitText(
        L10n::t(u"Annotations are only available on document pages, not the agenda cover."_s),
        TextStyle::label, [] { return mutedGrey(); }, box);
    text->setObjectName(u"packToolbarLockedText"_s);
    text->setMaxLines(2);
    // The stretch gives the text the whole width left beside the icon.
    row->addWidget(text, 1);
    return box;
}

QWidget* PackAnnotationToolbar::_buildTools()
{
    using Shape = PackToolButton::Shape;
    // The order here is the order on the bar. The ids are compared by name below, so a renamed one
    // must be changed there too.
    static const ToolSpec kTools[] = {
        {"select", "Select", AppIcon::none, Shape::pointer},
        {"highlight", "Highlight", AppIcon::highlight, Shape::icon},
        {"rectangle", "Box", AppIcon::none, Shape::square},
        {"ink", "Draw", AppIcon::gesture, Shape::icon},
        {"line", "Line", AppIcon::none, Shape::line},
        {"text", "Text", AppIcon::none, Shape::title},
        {"note", "Note", AppIcon::stickyNote, Shape::icon},
        {"action", "Action", AppIcon::checkCircle, Shape::icon},
        {"signature", "Sign", AppIcon::edit, Shape::icon},
        {"sigplaceholder", "Assign sign", AppIcon::person, Shape::icon},
        {"eraser", "Eraser", AppIcon::none, Shape::wand},
    };
    auto* box = new QWidget(this);
    box->setObjectName(u"packToolbarTools"_s);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::xxs);

    // Created without a parent; the scroll area takes ownership in setWidget.
    auto* tools = new QWidget;
    auto* toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->setSpacing(Space::xxs);
    const ReviewGuideKeys& keys = _keys;
    for (const ToolSpec& spec : kTools) {
        const QString id = QString::fromLatin1(spec.id);
        // Notes and action items disappear when switched off, and so does the placeholder tool for
        // users who may not place any.
        if (id == u"note"_s && !_stickyNotes)
            continue;
        if (id == u"action"_s && !_actionAnnotation)
            continue;
        if (id == u"sigplaceholder"_s && !_state.canPlacePlaceholders)
            continue;
        // Signing, by contrast, stays visible but locked when switched off. The placeholder tool
        // passes two tests: with canPlacePlaceholders true and its switch off it is shown locked,
        // and with both on it can be chosen.
        const bool locked =
            (id == u"signature"_s && !_esign) || (id == u"sigplaceholder"_s && !_assignPlaceholder);
        auto* button = new PackToolButton(id, spec.glyph, spec.shape,
                                          L10n::t(QString::fromLatin1(spec.label)), locked, tools);
        button->setActive(_state.tool == id);
        // Copies of `id` and `locked`, because both end with the loop pass while the connection
        // lasts as long as the button. The lock can't go stale while the bar is visible, since
        // setSwitch then rebuilds it.
        connect(button, &QAbstractButton::clicked, this, [this, id, locked] {
            if (locked)
                Q_EMIT lockedToolChosen();
            else
                Q_EMIT toolChosen(id);
        });
        // The guide's keys are attached at every build because each build makes new buttons.
        if (id == u"highlight"_s)
            keys.highlight.attach(button);
        else if (id == u"ink"_s)
            keys.draw.attach(button);
        else if (id == u"note"_s)
            keys.sticky.attach(button);
        else if (id == u"action"_s)
            keys.action.attach(button);
        else if (id == u"signature"_s)
            keys.sign.attach(button);
        toolRow->addWidget(button);
    }
    auto* scroll = new QScrollArea(box);
    scroll->setObjectName(u"packToolbarScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    // The tools fill the area when there is room; when there isn't, they keep their minimum width
    // and scroll sideways.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAutoFillBackground(false);
    tools->setAutoFillBackground(false);
    scroll->setWidget(tools);
    scroll->setFixedHeight(kHeight);
    // Only the tools scroll. The buttons added after this sit beside the scroll area and stay in
    // view on a narrow window.
    row->addWidget(scroll, 1);

    const auto grey = [] { return mutedGrey(); };
    auto* undo = new BarIconButton(AppIcon::none, Shape::undo, grey, L10n::t(u"Undo"_s), box);
    undo->setObjectName(u"packUndo"_s);
    // Off while a change is being sent, even with something to undo; redo follows the same rule.
    undo->setEnabled(_state.canUndo && !_state.busy);
    connect(undo, &QAbstractButton::clicked, this, &PackAnnotationToolbar::undoRequested);
    row->addWidget(undo);
    auto* redo = new BarIconButton(AppIcon::none, Shape::redo, grey, L10n::t(u"Redo"_s), box);
    redo->setObjectName(u"packRedo"_s);
    redo->setEnabled(_state.canRedo && !_state.busy);
    connect(redo, &QAbstractButton::clicked, this, &PackAnnotationToolbar::redoRequested);
    row->addWidget(redo);
    // Left out rather than disabled for tools that don't draw, so the buttons after it move up.
    if (_state.drawTool) {
        auto* width =
            new BarIconButton(AppIcon::none, Shape::lineWeight, grey, L10n::t(u"Stroke width"_s), box);
        width->setObjectName(u"packStrokeWidth"_s);
        connect(width, &QAbstractButton::clicked, this, &PackAnnotationToolbar::strokeWidthRequested);
        row->addWidget(width);
    }
    auto* swatch = new Swatch(_state.color, box);
    swatch->setObjectName(u"packColourSwatch"_s);
    connect(swatch, &QAbstractButton::clicked, this, &PackAnnotationToolbar::colourRequested);
    row->addWidget(swatch);
    const bool shared = _state.shared;
    // Icon and colour show the present state, while the tooltip also tells what a tap does. The
    // lambda holds its own copy of `shared` because it runs at each later painting, after this
    // function has returned.
    auto* sharing = new BarIconButton(
        shared ? AppIcon::group : AppIcon::lock, Shape::icon,
        [shared] { return shared ? QColor::fromRgba(kAccent) : KitPalette::current().title; },
        shared ? L10n::t(u"Shared (tap for private)"_s) : L10n::t(u"Private (tap to share)"_s), box);
    sharing->setObjectName(u"packSharing"_s);
    connect(sharing, &QAbstractButton::clicked, this, &PackAnnotationToolbar::sharingToggled);
    row->addWidget(sharing);
    return box;
}

void PackAnnotationToolbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), KitPalette::theme().cardBackground);
    // A thin line along the top edge separates the bar from what lies above it.
    painter.setPen(KitPalette::tint(KitPalette::current().outline, 0.6));
    painter.drawLine(rect().topLeft(), rect().topRight());
}

void PackAnnotationToolbar::paintShape(QPainter& painter, const QRectF& rect, PackToolButton::Shape shape,
                                       const QColor& color)
{
    using Shape = PackToolButton::Shape;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shapes are drawn on a grid of 24 by 24 units. For a rectangle 22 wide a unit is 22 / 24,
    // about 0.92 pixels, and the pen shrinks with it, from 2 to about 1.83. The width sets the
    // scale of both axes, so `rect` should be square.
    const double u = rect.width() / 24.0;
    painter.translate(rect.topLeft());
    painter.scale(u, u);
    QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (shape) {
    case Shape::pointer: {
        QPainterPath hand;
        hand.moveTo(9, 11);
        hand.lineTo(9, 4.5);
        hand.quadTo(10.5, 3, 12, 4.5);
        hand.lineTo(12, 11);
        hand.lineTo(17.5, 12);
        hand.quadTo(19.5, 12.8, 19, 15);
        hand.lineTo(17.5, 20.5);
        hand.lineTo(10, 20.5);
        hand.lineTo(6, 15);
        hand.quadTo(6.5, 12.5, 9, 14);
        painter.drawPath(hand);
        break;
    }
    case Shape::square:
        painter.drawRoundedRect(QRectF(4, 4, 16, 16), 1.5, 1.5);
        break;
    case Shape::line:
        // A rising zigzag through four points, not a single straight stroke.
        painter.drawPolyline(QPolygonF{QPointF(3, 19), QPointF(9, 12), QPointF(13, 15), QPointF(21, 6)});
        break;
    case Shape::title:
        painter.drawLine(QPointF(5, 5), QPointF(19, 5));
        painter.drawLine(QPointF(12, 5), QPointF(12, 20));
        break;
    case Shape::wand:
        // The stick runs up from the bottom left; the short strokes around its tip are sparks.
        painter.drawLine(QPointF(4, 20), QPointF(15, 9));
        painter.drawLine(QPointF(17, 3), QPointF(17, 7));
        painter.drawLine(QPointF(15, 5), QPointF(19, 5));
        painter.drawLine(QPointF(20, 10), QPointF(20, 12));
        painter.drawLine(QPointF(11, 3), QPointF(11, 5));
        break;
    case Shape::undo:
    case Shape::redo: {
        // Redo is undo mirrored. Moving by 24 and then flipping maps x to 24 - x, so the arrow's
        // tip goes from 5 to 19.
        if (shape == Shape::redo) {
            painter.translate(24, 0);
            painter.scale(-1, 1);
        }
        QPainterPath arc;
        arc.moveTo(5, 10);
        arc.lineTo(14, 10);
        // The curve turns the shaft back from the height of the arrow at 10 to the tail at 19.
        arc.cubicTo(22, 10, 22, 19, 14, 19);
        arc.lineTo(9, 19);
        painter.drawPath(arc);
        painter.drawPolyline(QPolygonF{QPointF(9, 6), QPointF(5, 10), QPointF(9, 14)});
        break;
    }
    case Shape::lineWeight:
        // Each line sets its own pen, 1, 2 and 3.5 units wide, in place of the common one.
        painter.setPen(QPen(color, 1, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(4, 6), QPointF(20, 6));
        painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(4, 11), QPointF(20, 11));
        painter.setPen(QPen(color, 3.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(4, 17.5), QPointF(20, 17.5));
        break;
    // Nothing to draw: both buttons send this shape to AppIcon::paint instead of coming here.
    case Shape::icon:
        break;
    }
    // Undoes the move, the scale and the mirroring, so the caller goes on in its own coordinates.
    painter.restore();
}

} // namespace quorvel
