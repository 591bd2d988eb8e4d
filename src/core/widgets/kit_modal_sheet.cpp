/*
 * Covers a window with a scrim widget that holds a panel at the bottom edge, and the panel holds
 * the caller's content. open() creates, shows and focuses the sheet; _place() is the one place
 * that computes geometry, and runs again when the window resizes, the content's layout changes or
 * the handle is dragged. A press outside the panel or Escape ends in dismiss(), which restores the
 * focus, emits closed() and schedules deletion.
 */
#include "core/widgets/kit_modal_sheet.h"

#include "core/theme/app_theme.h"
#include "core/widgets/kit_palette.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kCornerRadius = 20;
constexpr int kHandleWidth = 36;
constexpr int kHandleHeight = 4;
// The 22 pixels on top leave room for the handle, painted from y 9 to 13, and are also the strip
// where a drag can start.
constexpr QMargins kPanelPadding{0, 22, 0, 16};

// The panel: the theme's surface with rounded top corners and a small handle.
class SheetPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppThemeData& theme = KitPalette::theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The shape reaches 20 pixels below the widget, so its lower rounded corners are clipped
        // away: a panel 300 high draws a shape 320 high, and the bottom edge looks straight.
        const QRectF area = QRectF(rect()).adjusted(0, 0, 0, kCornerRadius);
        shape.addRoundedRect(area, kCornerRadius, kCornerRadius);
        p.setPen(Qt::NoPen);
        p.setBrush(theme.scheme.surfaceContainerLow);
        p.drawPath(shape);
        p.setBrush(KitPalette::tint(KitPalette::current().muted, 0.45));
        p.drawRoundedRect(QRectF((width() - kHandleWidth) / 2.0, 9, kHandleWidth, kHandleHeight), 2, 2);
    }
};

} // namespace

// `context` can be any widget in the window; a null one throws. The window becomes the sheet's
// parent, and the sheet takes the focus so that Escape reaches it.
KitModalSheet* KitModalSheet::open(QWidget* context, QWidget* content, KitSheetHeight height)
{
    QWidget* window = context ? context->window() : nullptr;
    if (!window)
        throw std::runtime_error("There is no window to open the sheet over");
    auto* sheet = new KitModalSheet(window, content, height);
    sheet->show();
    sheet->raise();
    sheet->setFocus();
    return sheet;
}

// A `_share` of 0 means the height follows the content; a given start is held between min and max.
// Adding `content` to the layout makes it a child of the panel, so it is deleted with the sheet.
KitModalSheet::KitModalSheet(QWidget* window, QWidget* content, KitSheetHeight height)
    : QWidget(window)
    , _panel(new SheetPanel(this))
    , _content(content)
    , _maxShare(height.max)
    , _minShare(height.min)
    , _share(height.start ? std::clamp(*height.start, height.min, height.max) : 0)
{
    setObjectName(u"kitModalSheet"_s);
    // Takes the focus for Escape, but is no stop of its own on the Tab path.
    setFocusPolicy(Qt::ClickFocus);
    // Must be read before open() gives the focus to the sheet, or dismiss() would have nowhere to
    // return it.
    _previousFocus = window->focusWidget();
    _panel->setObjectName(u"kitModalSheetPanel"_s);
    auto* column = new QVBoxLayout(_panel);
    column->setContentsMargins(kPanelPadding);
    column->addWidget(content);
    window->installEventFilter(this);
    // Content that grows or shrinks (a list that changes while open) moves the panel's top edge.
    _panel->installEventFilter(this);
    _place();
}

// The search begins at the parent, so a sheet passed in is never its own answer. Null when no
// ancestor is a sheet.
KitModalSheet* KitModalSheet::of(const QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* sheet = qobject_cast<KitModalSheet*>(w))
            return sheet;
    }
    return nullptr;
}

void KitModalSheet::dismiss()
{
    // Only the first call goes on, so closed() is emitted once even if a slot calls dismiss()
    // again.
    if (std::exchange(_closed, true))
        return;
    hide();
    // Back to where the focus was, unless closing led elsewhere (a page pushed over that one).
    if (_previousFocus && _previousFocus->isVisible())
        _previousFocus->setFocus();
    emit closed();
    // Deletion waits for the event loop, because the mouse or key handler that called this is
    // still running on the sheet.
    deleteLater();
}

// In a window 800 high, a share of 0.5 gives a panel 400 high with its top at y 400. With no share
// and a maximum of 0.9, content wanting 500 gets 500, and content wanting 900 is cut to 720.
void KitModalSheet::_place()
{
    QWidget* window = parentWidget();
    setGeometry(window->rect());
    const int width = std::min(kMaxWidth, window->width());
    const int maxHeight = int(window->height() * _maxShare);
    // Wrapped text needs more height in a narrow panel, so the width is settled first.
    const int wanted = _panel->layout()->hasHeightForWidth() ? _panel->layout()->heightForWidth(width)
                                                             : _panel->sizeHint().height();
    const int height = _share > 0 ? int(std::lround(window->height() * _share)) : std::min(maxHeight, wanted);
    _panel->setGeometry((window->width() - width) / 2, window->height() - height, width, height);
}

bool KitModalSheet::eventFilter(QObject* watched, QEvent* event)
{
    const bool windowResized = watched == parentWidget() && event->type() == QEvent::Resize;
    const bool contentChanged = watched == _panel && event->type() == QEvent::LayoutRequest;
    if (windowResized || contentChanged)
        _place();
    return QWidget::eventFilter(watched, event);
}

// A press on the panel arrives here too when no child accepts it, since a plain widget passes it
// to its parent; hence the test against the panel's geometry.
void KitModalSheet::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (!_panel->geometry().contains(at)) {
        dismiss();
        return;
    }
    // The strip above the content holds the handle.
    if (_share > 0 && at.y() - _panel->geometry().top() < kPanelPadding.top()) {
        // Both starting values are kept so that each move is measured from the press and rounding
        // does not add up.
        _dragFromY = at.y();
        _dragFromShare = _share;
    }
}

void KitModalSheet::mouseMoveEvent(QMouseEvent* event)
{
    if (!_dragFromY || height() <= 0)
        return;
    // Upward is positive: from y 400 to 320 in a sheet 800 high adds 0.1, so a share of 0.5
    // becomes 0.6.
    const double moved = double(*_dragFromY - event->position().toPoint().y()) / height();
    _share = std::clamp(_dragFromShare + moved, _minShare, _maxShare);
    _place();
}

void KitModalSheet::mouseReleaseEvent(QMouseEvent*)
{
    _dragFromY.reset();
}

// Sees Escape typed in the content only if the focused widget there leaves it unhandled.
void KitModalSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KitModalSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), KitPalette::scrim());
}

} // namespace quorvel
