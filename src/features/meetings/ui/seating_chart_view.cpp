/*
 * Draws a meeting's seating plan as a zoomable picture and sets it in a card between a seat title
 * and a legend. A repaint clips to the rounded panel, applies the pan and zoom to the painter,
 * then hands over to the static `paint`, which turns design units into pixels with one factor and
 * draws the table before the seats. Pinch, wheel, key and drag input changes only `_zoom` and
 * `_pan`, which are clamped before the repaint is asked for, so the drawing code can take them as
 * valid.
 */
#include "features/meetings/ui/seating_chart_view.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/detail_parts.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

using namespace detail_parts;

namespace {

// These colours are fixed, not read from the theme. `kMine` serves the user's marker, the ring of
// taken seats, the legend and the header icon, so changing it moves them all together.
const QColor kPanel = QColor::fromRgb(0xF9, 0xFB, 0xFC);
const QColor kTableFill = QColor::fromRgb(0xF4, 0xF8, 0xFB);
const QColor kTableLine = QColor::fromRgb(0xC9, 0xD8, 0xE2);
const QColor kMine = QColor::fromRgb(0x0A, 0x7F, 0xB0);
const QColor kMineRing = QColor::fromRgba(KitPalette::kBlue);
const QColor kTakenFill = QColor::fromRgb(0xE6, 0xF4, 0xFA);
const QColor kOpenRing = QColor::fromRgb(0xC5, 0xD2, 0xDC);
// One keyboard or wheel step of the zoom.
constexpr double kZoomStep = 1.25;
constexpr double kPanelRadius = Radius::lg;

// The theme's grey for the texts on the chart, which stays light in the dark appearance too.
QColor chartGrey(const QColor& behind)
{
    return KitPalette::readable(KitPalette::current().muted, {kPanel, behind});
}

// std::clamp requires `low` not to exceed `high`, so callers with computed bounds must order them
// first, as `_clampPan` does.
double held(double value, double low, double high)
{
    return std::clamp(value, low, high);
}

// Splits on runs of whitespace, so "  Ann   Lee " gives "Ann" and "Lee", and a blank name gives an
// empty list. The pattern is static so that it is compiled once.
QStringList words(const QString& name)
{
    static const QRegularExpression space(u"\\s+"_s);
    return name.trimmed().split(space, Qt::SkipEmptyParts);
}

// `text` in bold, centred on `centre` and shrunk (never enlarged) to fit a square of `side`.
void fittedText(QPainter& painter, const QString& text, QPointF centre, double side, const QColor& color)
{
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(FontSize::body);
    const QFontMetricsF metrics(font);
    const QRectF bounds = metrics.boundingRect(text);
    // The 1.0 caps the factor, so short text is not enlarged, and the inner maxima keep an empty
    // text from dividing by zero. Text 40 wide and 20 high in a side of 20 gives min(1, 0.5, 1) =
    // 0.5.
    const double fit = std::min(
        {1.0, side / std::max(1.0, metrics.horizontalAdvance(text)), side / std::max(1.0, metrics.height())});
    painter.save();
    // Moving the origin to the centre first makes the scaling shrink the text towards that point
    // and not towards the painter's old origin.
    painter.translate(centre);
    painter.scale(fit, fit);
    painter.setFont(font);
    painter.setPen(color);
    // The rectangle has 4 spare units on the left and right; they must stay equal, or the text
    // leaves the centre.
    painter.drawText(
        QRectF(-bounds.width() / 2 - 4, -metrics.height() / 2, bounds.width() + 8, metrics.height()),
        Qt::AlignCenter, text);
    painter.restore();
}

QWidget* legendEntry(const QString& label, QColor fill, QColor ring, QWidget* parent)
{
    auto* entry = new QWidget(parent);
    auto* line = new QHBoxLayout(entry);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(Space::sm);
    auto* dot = new QWidget(entry);
    dot->setFixedSize(Size::dot, Size::dot);
    // Lets the bare widget paint the background and border that its style sheet sets.
    dot->setAttribute(Qt::WA_StyledBackground);
    dot->setStyleSheet(
        u"background: %1; border: 1.5px solid %2; border-radius: 7px;"_s.arg(fill.name(), ring.name()));
    line->addWidget(dot);
    line->addWidget(muted(label, entry, FontSize::caption));
    return entry;
}

// The chart is a picture to assistive tools; it takes focus for its zoom keys.
QAccessibleInterface* chartAccessible(const QString& className, QObject* object)
{
    // The match is on the class name with its namespace, so renaming either without changing this
    // text loses the accessible role without an error. Returning null leaves other objects to Qt's
    // remaining factories.
    if (className == "quorvel::SeatingChart"_L1 && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    return nullptr;
}

} // namespace

// --- the drawing ---------------------------------------------------------------------------------------

SeatingChart::SeatingChart(MeetingSeating seating, QWidget* parent)
    : QWidget(parent)
    , _seating(std::move(seating))
{
    setObjectName(u"seatingChart"_s);
    // Focus by Tab and by click is needed for the zoom keys to reach `keyPressEvent`.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_AcceptTouchEvents);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(L10n::t(u"Seating plan"_s));
    // The static initialiser runs once per process, so the factory is installed a single time
    // however many charts are created.
    static const bool described = [] {
        QAccessible::installFactory(&chartAccessible);
        return true;
    }();
    Q_UNUSED(described);
}

int SeatingChart::heightForWidth(int width) const
{
    // The design constants are doubles, so nothing is lost before the rounding: a width of 500
    // gives 340.
    return qRound(width * kDesignHeight / kDesignWidth);
}

QSize SeatingChart::sizeHint() const
{
    return {500, heightForWidth(500)};
}

QString SeatingChart::_initials(const QString& name)
{
    const QStringList parts = words(name);
    // Handling the empty list first is what makes the calls to `first` and `last` below valid.
    // Middle words are skipped: "Ann Marie Lee" gives "AL", while "Ann" gives "AN".
    if (parts.isEmpty())
        return u"?"_s;
    if (parts.size() == 1)
        return parts.first().left(2).toUpper();
    return (parts.first().left(1) + parts.last().left(1)).toUpper();
}

QString SeatingChart::_first(const QString& name)
{
    const QStringList parts = words(name);
    return parts.isEmpty() ? QString() : parts.first();
}

void SeatingChart::paint(QPainter& painter, const MeetingSeating& seating, double width)
{
    // Pixels per design unit: a width of 500 gives 0.5, so a seat at x = 600 lands at 300. The
    // helpers all take this factor, while the zoom comes on top through the painter's transform.
    const double s = width / kDesignWidth;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    _paintTable(painter, seating.shape, s);
    // A seat's number is its place in the list counted from 1, so reordering the seats renumbers
    // the open ones on the chart.
    for (qsizetype i = 0; i < seating.seats.size(); ++i)
        _seat(painter, seating, seating.seats[i], int(i + 1), s);
    painter.restore();
}

void SeatingChart::_paintTable(QPainter& painter, const QString& shape, double s)
{
    const auto at = [s](double x, double y) { return QPointF(x * s, y * s); };
    // The front bar has no outline. It spans 330 to 670, which centres it on x = 500 like the
    // tables below.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kTableLine);
    painter.drawRoundedRect(QRectF(330 * s, 30 * s, 340 * s, 12 * s), 6 * s, 6 * s);

    QPainterPath table;
    // The shape names are compared exactly, in lower case; any other value ends in the last branch
    // and gets the rounded rectangular table.
    if (shape == "round"_L1) {
        table.addEllipse(at(500, 360), 150 * s, 150 * s);
    } else if (shape == "oval"_L1) {
        table.addEllipse(at(500, 360), 120 * s, 235 * s);
    } else if (shape == "ushape"_L1) {
        // Traces the U from its outer top left corner along the inner edge and round the outside,
        // with the opening towards the front bar. The two curves round the bottom corners, and
        // closing the path draws the left side.
        table.moveTo(at(150, 150));
        for (const QPointF& p :
             {at(350, 150), at(350, 470), at(650, 470), at(650, 150), at(850, 150), at(850, 560)})
            table.lineTo(p);
        table.quadTo(at(850, 590), at(820, 590));
        table.lineTo(at(180, 590));
        table.quadTo(at(150, 590), at(150, 560));
        table.closeSubpath();
    } else if (shape == "classroom"_L1) {
        table.addRoundedRect(QRectF(360 * s, 120 * s, 280 * s, 40 * s), 8 * s, 8 * s);
    } else {
        table.addRoundedRect(QRectF(205 * s, 270 * s, 590 * s, 180 * s), 26 * s, 26 * s);
    }
    // Fill and outline are drawn in two passes, so that the line lies over the fill.
    painter.setBrush(kTableFill);
    painter.drawPath(table);
    painter.setBrush(Qt::NoBrush);
    // The line stays between 1 and 3 pixels before zoom: a width of 500 gives 1, and a width of
    // 2000 would give 4 but is held to 3.
    painter.setPen(QPen(kTableLine, held(2 * s, 1, 3)));
    painter.drawPath(table);
}

void SeatingChart::_seat(QPainter& painter, const MeetingSeating& seating, const Seat& seat, int number,
                         double s)
{
    // The limits keep markers legible on narrow charts: a width of 500 gives a radius of 15, and
    // below a width of 300 the radius stays at 9 while the distances between seats go on
    // shrinking.
    const double r = held(30 * s, 9, 44);
    const double w = held(94 * s, 28, 140);
    const QPointF centre(seat.x * s, seat.y * s);
    const bool mine = seating.mySeatId && *seating.mySeatId == seat.id;
    const auto occupant = seating.occupants.constFind(seat.id);
    // The user's own seat is never treated as taken, even when it has an occupant entry, so it
    // shows "You" and no name beneath. `occupant` may be dereferenced only when this is true.
    const bool taken = !mine && occupant != seating.occupants.cend();

    QColor fill = Qt::white;
    QColor ring = kOpenRing;
    double ringWidth = 1.5;
    QString label = QString::number(number);
    QColor textColor = chartGrey(fill);
    if (mine) {
        // The halo is painted before the marker, so only the rim of width `spread` beyond the
        // marker stays visible.
        const double spread = held(3 * s, 1.5, 4);
        QColor halo = kMine;
        halo.setAlphaF(0.3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(halo);
        painter.drawEllipse(centre, r + spread, r + spread);
        fill = kMine;
        ring = kMineRing;
        ringWidth = 2.5;
        label = L10n::t(u"You"_s);
        textColor = Qt::white;
    } else if (taken) {
        fill = kTakenFill;
        ring = kMine;
        ringWidth = 2;
        label = _initials(occupant->name);
        textColor = kMineRing;
    }
    painter.setBrush(fill);
    painter.setPen(QPen(ring, ringWidth));
    // The pen straddles the outline, so half its width comes off the radius to put the outer edge
    // at `r`: with r = 15 and a ring of 2, the ellipse has radius 14 and the stroke runs from 13
    // to 15.
    painter.drawEllipse(centre, r - ringWidth / 2, r - ringWidth / 2);
    // The text gets the diameter less 18% of the radius on each side, so r = 15 leaves a square of
    // 24.6.
    fittedText(painter, label, centre, 2 * r - 2 * 0.18 * r, textColor);

    if (taken) {
        // `fittedText` restores the painter, so its bold font does not carry over to the name. The
        // size set here stays on the painter for the next seat, which is harmless because both
        // texts set their own weight and size.
        QFont font = painter.font();
        font.setBold(false);
        font.setPixelSize(qRound(held(12 * s, 8, 12)));
        const QFontMetricsF metrics(font);
        const QRectF box(centre.x() - w / 2, centre.y() + r + 3 * s, w, metrics.height());
        painter.setFont(font);
        painter.setPen(chartGrey(kTableFill));
        // A first name wider than the box is cut with an ellipsis, so that it does not run into
        // the neighbouring seat's name.
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop,
                         metrics.elidedText(_first(occupant->name), Qt::ElideRight, w));
    }
}

// --- zoom and pan ----------------------------------------------------------------------------------------

void SeatingChart::zoomBy(double factor, QPointF anchor)
{
    const double next = held(_zoom * factor, kMinZoom, kMaxZoom);
    // At either limit the method leaves before the pan is touched, so further steps in the same
    // direction don't shift the picture.
    if (next == _zoom)
        return;
    // The point under the anchor stays under it.
    const QPointF design = (anchor - _pan) / _zoom;
    _zoom = next;
    // Solves anchor = pan + design * zoom for the pan. With the anchor at 200, no pan and the zoom
    // going from 1 to 1.25, the pan becomes 200 - 250 = -50.
    _pan = anchor - design * _zoom;
    // Near an edge the clamp wins over the anchor, so the point may slide when zooming out.
    _clampPan();
    update();
}

void SeatingChart::_clampPan()
{
    // The lower bounds are where the drawing's right and bottom edges meet the widget's: 500
    // pixels at zoom 2 allow a pan from -500 to 0. At zoom 1 both bounds are 0 and the pan is
    // pinned there.
    const double minX = width() - width() * _zoom;
    const double minY = height() - height() * _zoom;
    _pan = QPointF(held(_pan.x(), std::min(0.0, minX), 0), held(_pan.y(), std::min(0.0, minY), 0));
}

bool SeatingChart::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture's value is the change since the previous event, so 0.1 means a factor of
            // 1.1, and successive events multiply up.
            zoomBy(1 + gesture->value(), gesture->position());
            return true;
        }
    }
    return QWidget::event(event);
}

void SeatingChart::wheelEvent(QWheelEvent* event)
{
    // Without Ctrl the event is ignored, so it goes on to the parent and a surrounding scroll area
    // can still scroll.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    // Only the sign of the vertical delta counts, so each event is one step whatever its size. A
    // purely horizontal turn gives 0 and is accepted without zooming.
    const int steps = event->angleDelta().y();
    if (steps != 0)
        zoomBy(steps > 0 ? kZoomStep : 1 / kZoomStep, event->position());
    event->accept();
}

void SeatingChart::keyPressEvent(QKeyEvent* event)
{
    const QPointF middle(width() / 2.0, height() / 2.0);
    switch (event->key()) {
    case Qt::Key_Plus:
    // "=" shares a key with "+" on many layouts, so zooming in works there without Shift.
    case Qt::Key_Equal:
        zoomBy(kZoomStep, middle);
        break;
    case Qt::Key_Minus:
        zoomBy(1 / kZoomStep, middle);
        break;
    default:
        // Passing other keys to the base class lets the parent widgets have them.
        QWidget::keyPressEvent(event);
    }
}

void SeatingChart::mousePressEvent(QMouseEvent* event)
{
    // At the smallest zoom the pan can only be 0, so no drag is started and the cursor stays as it
    // is.
    if (event->button() == Qt::LeftButton && _zoom > kMinZoom) {
        _dragFrom = event->position();
        setCursor(Qt::ClosedHandCursor);
    }
    QWidget::mousePressEvent(event);
}

void SeatingChart::mouseMoveEvent(QMouseEvent* event)
{
    if (_dragFrom) {
        _pan += event->position() - *_dragFrom;
        // The start moves along with the pointer, so each move adds only the latest step. Movement
        // beyond an edge is dropped by the clamp, and turning back moves the picture at once.
        _dragFrom = event->position();
        _clampPan();
        update();
    }
}

void SeatingChart::mouseReleaseEvent(QMouseEvent* event)
{
    // The release of any button ends the drag.
    _dragFrom.reset();
    unsetCursor();
    QWidget::mouseReleaseEvent(event);
}

// Setting the minimum height can bring on another resize. The comparison ends that chain, because
// the height depends on the width alone.
void SeatingChart::resizeEvent(QResizeEvent* event)
{
    // Not every layout asks for the height that goes with a width: the chart holds it itself.
    if (const int high = heightForWidth(width()); minimumHeight() != high)
        setMinimumHeight(high);
    // The limits of the pan follow the widget's size, so a pan that was valid before the resize
    // may now leave a gap at an edge.
    _clampPan();
    QWidget::resizeEvent(event);
}

void SeatingChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), kPanelRadius, kPanelRadius);
    // The panel is filled and the clip set before the transform, so both stay still while the
    // drawing moves inside them.
    painter.fillPath(panel, kPanel);
    painter.setClipPath(panel);
    // Translating before scaling keeps the pan in widget pixels, which is the relation `zoomBy`
    // solves; the other order would multiply the pan by the zoom.
    painter.translate(_pan);
    painter.scale(_zoom, _zoom);
    paint(painter, _seating, width());
}

// --- the card's content ----------------------------------------------------------------------------------

SeatingChartView::SeatingChartView(const MeetingSeating& seating, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"seatingChartView"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::md);

    // An empty value selects the title for a user without a seat, and it is dereferenced only in
    // the other case.
    const std::optional<int> mine = seating.mySeatNumber();
    auto* header = new QHBoxLayout;
    header->setSpacing(Space::md);
    header->addWidget(new AppIconView(
                          AppIcon::person, IconSize::action, [] { return kMine; }, this),
                      0, Qt::AlignVCenter);
    KitText* title = bold(mine ? L10n::f(u"Your seat · Seat {0}"_s, {*mine})
                               : L10n::t(u"You don’t have an assigned seat"_s),
                          this);
    title->setObjectName(u"seatTitle"_s);
    header->addWidget(title, 1);
    column->addLayout(header);
    if (!seating.roomName.isEmpty()) {
        KitText* room = muted(seating.roomName, this, FontSize::caption);
        room->setObjectName(u"seatRoom"_s);
        column->addWidget(room);
    }
    // The chart takes the plan by value, so it does not depend on the caller's object after
    // construction.
    _chart = new SeatingChart(seating, this);
    column->addWidget(_chart);

    // The entries repeat the fills that `_seat` picks for its three states, so a colour changed
    // there has to be changed here too.
    auto* legend = new QHBoxLayout;
    legend->setSpacing(Space::lgPlus);
    legend->addWidget(legendEntry(L10n::t(u"You"_s), kMine, kMine, this));
    legend->addWidget(legendEntry(L10n::t(u"Taken"_s), kTakenFill, kMine, this));
    legend->addWidget(legendEntry(L10n::t(u"Open"_s), Qt::white, kOpenRing, this));
    legend->addStretch(1);
    legend->addWidget(muted(L10n::t(u"Pinch to zoom"_s), this, FontSize::footnote));
    column->addLayout(legend);
}

} // namespace quorvel
