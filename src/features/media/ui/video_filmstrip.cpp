/*
 * Keeps one compact tile per participant identity in a horizontal row inside a scroll area. The
 * constructor, the controller's `changed` signal and `setFocusedIdentity` all lead to `_rebuild`,
 * which matches the participant list against `_byIdentity`, reuses, creates, reorders and deletes
 * tiles, and moves the focus ring. A tap does not change the focus here: it only calls `_onFocus`,
 * and the owner answers through `setFocusedIdentity` if the ring is to move.
 */
#include "features/media/ui/video_filmstrip.h"

#include "core/l10n/l10n.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"
#include "features/media/live_media_controller.h"
#include "features/media/ui/participant_tile.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The accent ring around the focused tile, drawn over it.
class FilmstripFocusRing : public QWidget {
public:
    // `_rebuild` finds a tile's ring again by this object name, so no second map of rings is
    // needed.
    static inline const QString kName = QStringLiteral("filmstripFocusRing");

    explicit FilmstripFocusRing(QWidget* parent) : QWidget(parent)
    {
        setObjectName(kName);
        // The ring covers the whole tile, so without this it would take the clicks meant for the
        // tile below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(KitPalette::current().primary, VideoFilmstrip::kFocusOutline));
        // A pen is centred on its path, so the rectangle shrinks by half the stroke (2.5 / 2 =
        // 1.25) on each side; otherwise the outer half would be cut off at the widget's edge.
        const qreal half = VideoFilmstrip::kFocusOutline / 2;
        p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), ParticipantTile::kCompactRadius,
                          ParticipantTile::kCompactRadius);
    }
};

} // namespace

VideoFilmstrip::VideoFilmstrip(LiveMediaController* controller, std::function<void(const QString&)> onFocus,
                               std::optional<QString> focusedIdentity, int height, QWidget* parent)
    : QWidget(parent)
    , _controller(controller)
    , _onFocus(std::move(onFocus))
    , _focused(std::move(focusedIdentity))
    , _connecting(new KitText(L10n::t(u"Connecting…"_s), TextStyle::label, KitPalette::currentMuted, this))
    , _scroll(new QScrollArea(this))
    , _row(new QWidget)
    , _rowLayout(new QHBoxLayout(_row))
{
    setObjectName(u"videoFilmstrip"_s);
    // Must precede `_rebuild` below, which derives the tile size from `height()`.
    setFixedHeight(height);
    _connecting->setAlignment(Qt::AlignHCenter);
    _rowLayout->setContentsMargins(kGap, kGap, kGap, kGap);
    _rowLayout->setSpacing(kGap);
    // The stretch stays the last item and takes up the spare width, so a few tiles gather at the
    // left instead of spreading out.
    _rowLayout->addStretch(1);
    // `_row` was created without a parent; the scroll area takes ownership of it here.
    _scroll->setWidget(_row);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    // The tiles take the focus, not the strip around them.
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    auto* stack = new QStackedLayout(this);
    auto* connectingHolder = new QWidget(this);
    auto* centre = new QVBoxLayout(connectingHolder);
    centre->addStretch(1);
    centre->addWidget(_connecting);
    centre->addStretch(1);
    // The order of these two calls fixes the page numbers `_rebuild` uses: 0 is the connecting
    // text, 1 the tiles.
    stack->addWidget(connectingHolder);
    stack->addWidget(_scroll);
    connect(_controller, &LiveMediaController::changed, this, &VideoFilmstrip::_rebuild);
    // Comes last because `_rebuild` casts `layout()` to the stacked layout and needs both pages in
    // it.
    _rebuild();
}

QSizeF VideoFilmstrip::tileSize(int bandHeight)
{
    // One gap is taken off above and one below: a band of 96 gives 96 - 16 = 80 high and 106.67
    // wide, which `_rebuild` rounds to 107 by 80.
    const double high = bandHeight - 2.0 * kGap;
    return {high * 4.0 / 3.0, high};
}

void VideoFilmstrip::setFocusedIdentity(std::optional<QString> identity)
{
    // An identity nobody in the room has is kept too: no tile shows a ring until that participant
    // appears.
    _focused = std::move(identity);
    _rebuild();
}

QList<ParticipantTile*> VideoFilmstrip::tiles() const
{
    // Read from the layout because the hash has no order. The closing stretch has no widget, so
    // the cast gives null and it is skipped.
    QList<ParticipantTile*> out;
    for (int i = 0; i < _rowLayout->count(); ++i) {
        if (auto* tile = qobject_cast<ParticipantTile*>(_rowLayout->itemAt(i)->widget()))
            out << tile;
    }
    return out;
}

void VideoFilmstrip::_rebuild()
{
    const QList<std::shared_ptr<RoomParticipant>> people = _controller->participants();
    static_cast<QStackedLayout*>(layout())->setCurrentIndex(people.isEmpty() ? 0 : 1);
    const QSizeF size = tileSize(height());
    const QSize tile(qRound(size.width()), qRound(size.height()));

    QHash<QString, ParticipantTile*> kept;
    int index = 0;
    for (const std::shared_ptr<RoomParticipant>& person : people) {
        // Taking the entry out means that after the loop `_byIdentity` holds just the tiles of
        // people who are gone.
        ParticipantTile* view = _byIdentity.take(person->identity);
        if (!view) {
            view = new ParticipantTile(person, true, _row);
            view->setFixedSize(tile);
            new FilmstripFocusRing(view);
            connect(view, &QAbstractButton::clicked, this, [this, view] {
                if (_onFocus && view->participant())
                    _onFocus(view->participant()->identity);
            });
        } else {
            // Tiles are matched by identity alone, so a reused one is handed the participant
            // object of the current list.
            view->setParticipant(person);
        }
        // Taking the tile out and inserting it at the running index puts the row in the
        // controller's order and pushes departed tiles and the stretch behind it.
        _rowLayout->removeWidget(view);
        _rowLayout->insertWidget(index++, view);
        auto* ring = view->findChild<QWidget*>(FilmstripFocusRing::kName, Qt::FindDirectChildrenOnly);
        ring->setGeometry(view->rect());
        ring->setVisible(_focused && *_focused == person->identity);
        // Keeps the ring above the tile's other children.
        ring->raise();
        kept.insert(person->identity, view);
    }
    for (ParticipantTile* gone : std::as_const(_byIdentity))
        delete gone;
    _byIdentity = kept;
    // Laid out and shown at once, not at the next turn of the event loop: the strip is painted, grabbed
    // and tapped as it now is.
    _rowLayout->activate();
    for (ParticipantTile* tile : std::as_const(kept))
        tile->setVisible(true);
}

} // namespace quorvel
