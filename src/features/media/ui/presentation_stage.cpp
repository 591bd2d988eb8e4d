/*
 * Shows a shared screen in two places, inset on a call's stage and alone on a full-screen page.
 * Each place builds its own presenting surface in the viewer's role from the same track, so
 * opening the page takes nothing from the stage. The stage's button spawns the task that creates
 * the page, and the task waits until the page is answered. Both position their children by hand on
 * resize and raise the controls above the surface.
 */
#include "features/media/ui/presentation_stage.h"

#include "core/l10n/l10n.h"
#include "core/util/async.h"
#include "core/widgets/dialog_wait.h"
#include "features/media/ui/media_glyphs.h"
#include "features/media/ui/screen_presenting_surface.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kPresentationButtonMargin = 12;
constexpr int kPresentationExitTop = 10;

// The fallback keeps the name passed to the surface from being empty, which would select its
// wording for an unknown presenter.
QString presentationTitle(const QString& title)
{
    return title.isEmpty() ? L10n::t(u"Presentation"_s) : title;
}

} // namespace

RoundIconButton::RoundIconButton(MediaGlyph glyph, const QString& tooltip, QWidget* parent)
    : QAbstractButton(parent)
    , _glyph(glyph)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Its owners move it by hand and read its width, so it takes its own size here: 22 plus 9 on
    // both sides, 40 square.
    resize(sizeHint());
}

void RoundIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(hasFocus() ? QPen(Qt::white, 2) : Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, isDown() ? 170 : 120));
    // Inset by 1 so that the focus pen, 2 wide, is not cut off at the edge.
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    paintMediaGlyph(p, QRectF(kPadding, kPadding, kIcon, kIcon), _glyph, Qt::white);
}

// The track and the title are kept besides being given to the surface, because the full-screen
// page needs them later. Without people or without a builder there is no strip, and `_strip` stays
// null.
PresentationStage::PresentationStage(std::shared_ptr<MediaStreamTrack> track,
                                     QList<std::shared_ptr<RoomParticipant>> people, TileBuilder tileBuilder,
                                     QString title, bool, QWidget* parent)
    : QWidget(parent)
    , _track(track)
    , _title(presentationTitle(title))
    , _surface(new ScreenPresentingSurface(track, _title, false, {}, false, this))
    , _full(new RoundIconButton(MediaGlyph::fullscreen, L10n::t(u"Full screen"_s), this))
{
    setObjectName(u"presentationStage"_s);
    _full->setObjectName(u"stageFullScreen"_s);
    if (!people.isEmpty() && tileBuilder) {
        _strip = new QWidget(this);
        _strip->setObjectName(u"stageStrip"_s);
        auto* row = new QHBoxLayout(_strip);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kStripMargin);
        for (const std::shared_ptr<RoomParticipant>& person : people) {
            QWidget* tile = tileBuilder(person, _strip);
            _tiles << tile;
            row->addWidget(tile);
        }
        // Takes the spare width, so the tiles gather at the side where reading starts.
        row->addStretch(1);
    }
    connect(_full, &QAbstractButton::clicked, this,
            [this] { spawn(showFullscreenPresentation(this, _track, _title)); });
}

// The surface goes lowest, then the strip, then the button, which is raised last so that nothing
// here covers it.
void PresentationStage::_layOut()
{
    const QRect inner = rect().adjusted(kInset, kInset, -kInset, -kInset);
    _surface->setGeometry(inner);
    QPainterPath rounded;
    // A mask uses the surface's own coordinates, so the shape starts at 0, 0 and not at the inset.
    rounded.addRoundedRect(QRectF(0, 0, inner.width(), inner.height()), kRadius, kRadius);
    _surface->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    if (_strip) {
        // The whole window's shape decides, not the stage's, so a wide stage in a tall window
        // still gets portrait tiles.
        const bool landscape = window()->width() >= window()->height();
        const int high = landscape ? kLandscapeStrip : kPortraitStrip;
        const int wide = landscape ? kLandscapeTile : kPortraitTile;
        for (QWidget* tile : std::as_const(_tiles))
            tile->setFixedSize(wide, high);
        // On a stage 800 by 400 in a landscape window the strip starts at 8, 332 and is 784 wide
        // and 60 high.
        _strip->setGeometry(kStripMargin, height() - kStripMargin - high, width() - 2 * kStripMargin, high);
        _strip->raise();
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    _full->move(rtl ? kPresentationButtonMargin : width() - kPresentationButtonMargin - _full->width(),
                kPresentationButtonMargin);
    _full->raise();
}

void PresentationStage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _layOut();
}

FullscreenPresentation::FullscreenPresentation(std::shared_ptr<MediaStreamTrack> track, QString title,
                                               QWidget* parent)
    : QDialog(parent)
    , _surface(new ScreenPresentingSurface(track, presentationTitle(title), false, {}, false, this))
    , _exit(new RoundIconButton(MediaGlyph::fullscreenExit, L10n::t(u"Exit full screen"_s), this))
{
    setObjectName(u"fullscreenPresentation"_s);
    setAccessibleName(presentationTitle(title));
    // The selector names this dialog, so the black background is not inherited by the widgets
    // inside; it has to match the object name above.
    setStyleSheet(u"QDialog#fullscreenPresentation { background: black; }"_s);
    _exit->setObjectName(u"exitFullScreen"_s);
    connect(_exit, &QAbstractButton::clicked, this, &QDialog::accept);
}

// Presses on the presentation are not taken by its parts and arrive here.
void FullscreenPresentation::mousePressEvent(QMouseEvent* event)
{
    _toggleControls();
    QDialog::mousePressEvent(event);
}

void FullscreenPresentation::_toggleControls()
{
    _controlsShown = !_controlsShown;
    // With the button hidden, Escape still closes the page, as in any `QDialog`.
    _exit->setVisible(_controlsShown);
}

void FullscreenPresentation::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The exit button is placed below even while hidden, so it is in the right spot when a tap
    // brings it back.
    _surface->setGeometry(rect());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    _exit->move(rtl ? width() - kPresentationButtonMargin - _exit->width() : kPresentationButtonMargin,
                kPresentationExitTop);
    _exit->raise();
}

QCoro::Task<> showFullscreenPresentation(QWidget* context, std::shared_ptr<MediaStreamTrack> track,
                                         QString title)
{
    // The parent is the window rather than `context`, so the page does not go away with the widget
    // that opened it. A null context gives a page without a parent.
    auto* page =
        new FullscreenPresentation(std::move(track), std::move(title), context ? context->window() : nullptr);
    // Nobody keeps the page: it deletes itself on closing and must not be touched after the wait.
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->showFullScreen();
    co_await dialogAnswer(page);
}

} // namespace quorvel
