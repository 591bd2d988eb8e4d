/*
 * Keeps one participant's tile stretched over the whole view and looks that participant up again
 * by identity on each controller change. The lookup either feeds the tile or removes it and asks
 * the owner, through the callback, to leave this view. The controller is used without a null
 * check, so it must exist and outlive the view's rebuilds.
 */
#include "features/media/ui/focused_video_view.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/kit_button.h"
#include "features/media/live_media_controller.h"
#include "features/media/ui/media_glyphs.h"
#include "features/media/ui/participant_tile.h"

#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace quorvel {

FocusedVideoView::FocusedVideoView(LiveMediaController* controller, QString identity,
                                   std::function<void()> onBack, QWidget* parent)
    : QWidget(parent)
    , _controller(controller)
    , _identity(std::move(identity))
    , _onBack(std::move(onBack))
    , _back(KitButton::filled(L10n::t(u"Back to agenda"_s), this))
{
    setObjectName(u"focusedVideoView"_s);
    _back->setObjectName(u"focusedVideoBack"_s);
    _back->setIcon(mediaGlyphIcon(MediaGlyph::shrink, Qt::white));
    connect(_back, &QPushButton::clicked, this, [this] {
        if (_onBack)
            _onBack();
    });
    connect(_controller, &LiveMediaController::changed, this, &FocusedVideoView::_rebuild);
    _rebuild();
}

void FocusedVideoView::_rebuild()
{
    std::shared_ptr<RoomParticipant> person;
    for (const std::shared_ptr<RoomParticipant>& p : _controller->participants()) {
        if (p->identity == _identity) {
            person = p;
            break;
        }
    }
    if (!person) {
        // The member is cleared along with the tile, so a resize of the empty panel finds no tile
        // to place.
        delete std::exchange(_tile, nullptr);
        _back->hide();
        // One request per absence: further changes while the person is missing do not queue the
        // callback again. The timer is bound to this view, so the call is dropped if the view is
        // destroyed first.
        if (!_backAsked) {
            _backAsked = true;
            // After the empty panel is drawn: the owner rebuilds without this view.
            QTimer::singleShot(0, this, [this] {
                if (_onBack)
                    _onBack();
            });
        }
        return;
    }
    // The person is here, so a later departure may ask again.
    _backAsked = false;
    if (!_tile) {
        _tile = new ParticipantTile(person, false, this);
        _tile->setFocusPolicy(Qt::NoFocus);
        _tile->show();
    } else {
        _tile->setParticipant(person);
    }
    _back->show();
    _layOut();
}

void FocusedVideoView::_layOut()
{
    if (_tile)
        _tile->setGeometry(rect());
    const QSize pill = _back->sizeHint();
    const int x = layoutDirection() == Qt::RightToLeft ? Space::md : width() - Space::md - pill.width();
    _back->setGeometry(x, Space::md, pill.width(), pill.height());
    // The tile is created after the button and would otherwise cover it.
    _back->raise();
}

void FocusedVideoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _layOut();
}

} // namespace quorvel
