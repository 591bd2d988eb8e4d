/*
 * Shows one participant in three layers: the tile paints the background and the avatar, the video
 * child lies over that, and the overlay draws label, microphone mark and speaking outline on top.
 * All of them read the same shared participant, which may be null and is then treated as nameless
 * and without video. The track reaches the video child in `refresh`, so the owner has to call that
 * after the participant changes; a resize does it too, because the rounded mask depends on the
 * size.
 */
#include "features/media/ui/participant_tile.h"

#include "core/l10n/l10n.h"
#include "core/platform/media_rooms.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "features/media/live_media_controller.h"
#include "features/media/ui/media_glyphs.h"
#include "features/media/ui/video_track_view.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr QRgb kParticipantTileBackground = 0xFF1E2630;
constexpr QRgb kParticipantAvatarFill = 0xFF3C4A5C;
constexpr QRgb kParticipantSpeakingGreen = 0xFF34C759;
constexpr int kParticipantCompactFont = 11;
constexpr int kParticipantLargeFont = 14;

} // namespace

// The name label, the microphone mark and the speaking outline, drawn over the video.
class ParticipantTile::Overlay : public QWidget {
public:
    // Has to be created after the video, since a later sibling is stacked above an earlier one.
    explicit Overlay(ParticipantTile* tile) : QWidget(tile), _tile(tile)
    {
        // The overlay covers the whole tile and would otherwise take the presses that the button
        // turns into `clicked`.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool compact = _tile->_compact;
        const qreal radius = compact ? kCompactRadius : kLargeRadius;
        const int fontSize = compact ? kParticipantCompactFont : kParticipantLargeFont;
        QFont font = this->font();
        font.setPixelSize(fontSize);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        const QFontMetricsF metrics(font);
        const qreal pad = compact ? Space::xs : Space::md;
        // The mark is slightly larger than the text: 13 for the compact font of 11, 16 for the
        // large font of 14.
        const qreal iconSide = fontSize + 2;
        const bool micOff = _tile->showsMicOff();
        const qreal labelHeight = metrics.height() + pad;
        // Takes off a pad outside the label on both sides, two pads inside it, and the mark with
        // its gap when muted. With a pad of 4, a tile 100 wide and no mark, 84 are left for the
        // name.
        const qreal maxText = width() - 2 * pad - 2 * pad - (micOff ? iconSide + Space::xs : 0);
        // A very narrow tile makes the room negative, so it is held at zero before eliding.
        const QString name = metrics.elidedText(_tile->nameText(), Qt::ElideRight, qMax<qreal>(0, maxText));
        const qreal labelWidth =
            metrics.horizontalAdvance(name) + 2 * pad + (micOff ? iconSide + Space::xs : 0);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The label sits in the bottom corner where reading starts, so it moves to the right edge
        // in right-to-left layouts.
        QRectF label(rtl ? width() - pad - labelWidth : pad, height() - pad - labelHeight, labelWidth,
                     labelHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 150));
        p.drawRoundedRect(label, Space::xs, Space::xs);
        qreal x = label.left() + pad / 2;
        if (micOff) {
            const QRectF icon(rtl ? label.right() - pad / 2 - iconSide : x, label.center().y() - iconSide / 2,
                              iconSide, iconSide);
            paintMediaGlyph(p, icon, MediaGlyph::microphoneOff, QColor(0xFF, 0x6B, 0x6B));
            // In right-to-left layouts the mark is at the label's right end and the text starts at
            // the left, so `x` stays where it is.
            if (!rtl)
                x += iconSide + Space::xs;
        }
        p.setPen(Qt::white);
        const QRectF textRect(rtl ? label.left() + pad / 2 : x, label.top(),
                              metrics.horizontalAdvance(name) + 1, label.height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, name);
        if (_tile->showsSpeaking()) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor::fromRgba(kParticipantSpeakingGreen), kSpeakingOutline));
            // A pen 2 wide reaches 1 to either side of its path, so insetting by 1 keeps the whole
            // outline inside the widget.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
        }
    }

private:
    ParticipantTile* _tile;
};

// Only compact tiles take keyboard focus. The first `refresh` runs before the tile has its final
// size; `resizeEvent` cuts the mask again.
ParticipantTile::ParticipantTile(std::shared_ptr<RoomParticipant> participant, bool compact, QWidget* parent)
    : QAbstractButton(parent)
    , _participant(std::move(participant))
    , _compact(compact)
    , _video(new VideoTrackView(VideoTrackView::Fit::cover, this))
    , _overlay(new Overlay(this))
{
    setObjectName(u"participantTile"_s);
    _video->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(compact ? Qt::StrongFocus : Qt::NoFocus);
    refresh();
}

void ParticipantTile::setParticipant(std::shared_ptr<RoomParticipant> participant)
{
    _participant = std::move(participant);
    refresh();
}

void ParticipantTile::refresh()
{
    const std::shared_ptr<MediaStreamTrack> video =
        _participant ? LiveMediaController::firstVideo(*_participant) : nullptr;
    _video->setTrack(video);
    // A track exists only when there is a participant, so the test of `video` also guards the
    // access after it.
    _video->setMirrored(video && _participant->isLocal);
    _video->setVisible(video != nullptr);
    // Rounded corners: the video is clipped to the tile's shape.
    const qreal radius = _compact ? kCompactRadius : kLargeRadius;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    // The mask is made of whole pixels for the current size and does not follow the widget, so it
    // is rebuilt on each refresh.
    _video->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    setAccessibleName(nameText());
    setToolTip(nameText());
    update();
    _overlay->update();
}

QString ParticipantTile::nameText() const
{
    return _participant ? displayNameOf(*_participant) : QString();
}

// Asks the video child, not the participant, so the answer changes with `refresh` and not at the
// moment a camera is switched on.
bool ParticipantTile::showsVideo() const
{
    return _video->track() != nullptr;
}

bool ParticipantTile::showsMicOff() const
{
    return _participant && LiveMediaController::isMicMuted(*_participant);
}

// Mute wins over the speaking flag: a muted participant still flagged as speaking gets the
// crossed-out microphone and no outline.
bool ParticipantTile::showsSpeaking() const
{
    return _participant && _participant->isSpeaking && !LiveMediaController::isMicMuted(*_participant);
}

// Runs of whitespace count as one separator: "guest  room two" gives "GR" and " guest " gives "G".
// A name of spaces alone has no words and gives "?".
QString ParticipantTile::initialsOf(const QString& name)
{
    static const QRegularExpression spaces(u"\\s+"_s);
    const QStringList words = name.trimmed().split(spaces, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return u"?"_s;
    QString out;
    for (qsizetype i = 0; i < qMin<qsizetype>(2, words.size()); ++i)
        out += words[i].left(1).toUpper();
    return out;
}

QString ParticipantTile::displayNameOf(const RoomParticipant& participant)
{
    const QString name = participant.name.isEmpty() ? participant.identity : participant.name;
    return participant.isLocal ? L10n::f(u"{0} (You)"_s, {name}) : name;
}

// The children are in no layout, so they are sized here, and `refresh` then cuts the mask for the
// new size.
void ParticipantTile::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    _video->setGeometry(rect());
    _overlay->setGeometry(rect());
    refresh();
}

void ParticipantTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = _compact ? kCompactRadius : kLargeRadius;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kParticipantTileBackground));
    p.drawRoundedRect(QRectF(rect()), radius, radius);
    if (!showsVideo()) {
        const qreal avatar = _compact ? kCompactAvatarRadius : kLargeAvatarRadius;
        // Raised a little above the middle to leave room for the name label at the bottom.
        const QPointF centre(width() / 2.0, height() / 2.0 - (_compact ? Space::xs : Space::md));
        p.setBrush(QColor::fromRgba(kParticipantAvatarFill));
        p.drawEllipse(centre, avatar, avatar);
        QFont font = this->font();
        // The letters scale with the avatar: a radius of 18 gives 14 pixels, 34 gives 27.
        font.setPixelSize(int(avatar * 0.8));
        font.setWeight(QFont::Bold);
        p.setFont(font);
        p.setPen(Qt::white);
        // Uses the bare name rather than `nameText`, whose "(You)" would count as a second word
        // and turn the local "Guest" from "G" into "G(".
        p.drawText(QRectF(centre.x() - avatar, centre.y() - avatar, 2 * avatar, 2 * avatar), Qt::AlignCenter,
                   initialsOf(_participant ? (_participant->name.isEmpty() ? _participant->identity
                                                                           : _participant->name)
                                           : QString()));
    }
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(KitPalette::current().primary, 2, Qt::DashLine));
        // Inset by 3 with a pen of 2, the focus frame covers 2 to 4 from the edge and so lies just
        // inside the speaking outline.
        p.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), radius, radius);
    }
}

} // namespace quorvel
