/*
 * Mirrors the meeting into a small view: `rebuild` picks a track from the controller's
 * participants, and painting falls back to a glyph and a text while the video child is hidden. The
 * controller is read in the constructor already, so it must not be null.
 */
#include "features/media/ui/pip_video_view.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "features/media/live_media_controller.h"
#include "features/media/ui/media_glyphs.h"
#include "features/media/ui/video_track_view.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {
constexpr int kPipGlyph = 32;
constexpr QRgb kPipBackground = 0xFF1E2630;
} // namespace

PipVideoView::PipVideoView(LiveMediaController* controller, QWidget* parent)
    : QWidget(parent)
    , _controller(controller)
    , _video(new VideoTrackView(VideoTrackView::Fit::cover, this))
{
    setObjectName(u"pipVideoView"_s);
    rebuild();
}

void PipVideoView::rebuild()
{
    std::shared_ptr<MediaStreamTrack> track;
    bool local = false;
    for (const std::shared_ptr<RoomParticipant>& p : _controller->participants()) {
        // The assignment is the test, so after a loop without a match `track` is null and `local`
        // still false.
        if ((track = LiveMediaController::firstVideo(*p))) {
            local = p->isLocal;
            break;
        }
    }
    _video->setTrack(track);
    _video->setMirrored(local);
    _video->setVisible(track != nullptr);
    setAccessibleName(track ? QString() : L10n::t(u"In meeting"_s));
    update();
}

void PipVideoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _video->setGeometry(rect());
}

void PipVideoView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(kPipBackground));
    // While this view is being painted it is visible itself, so the child's state is what
    // `rebuild` set.
    if (_video->isVisible())
        return;
    // Glyph and text lie either side of the middle, each a small gap away.
    const QRectF glyph(width() / 2.0 - kPipGlyph / 2.0, height() / 2.0 - kPipGlyph - Space::xs, kPipGlyph,
                       kPipGlyph);
    paintMediaGlyph(p, glyph, MediaGlyph::cameraOff, QColor(255, 255, 255, 200));
    p.setPen(Qt::white);
    p.drawText(QRectF(0, height() / 2.0 + Space::xs, width(), height() / 2.0),
               Qt::AlignHCenter | Qt::AlignTop, L10n::t(u"In meeting"_s));
}

} // namespace quorvel
