/*
 * Draws one participant of a guest call as a tile that fills whatever size its parent gives it.
 * The participant object is shared with the room and changes in place, so the tile copies what it
 * shows from it in refresh(), and nothing here updates by itself until that is called again.
 * refresh() decides between video and avatar, sets the label, starts the speaking fade and then
 * calls _place(), since the label's width depends on what it now holds. The video and the label
 * are child widgets, while the background, the avatar and the speaking border are painted by the
 * tile itself from _initials and _speaking.
 */
#include "features/guest/ui/guest_person_tile.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"
#include "features/media/call_roster_names.h"
#include "features/media/live_media_controller.h"
#include "features/media/room_data_messages.h"
#include "features/media/ui/media_glyphs.h"
#include "features/media/ui/video_track_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr QRgb kGuestTileFill = 0xFF1E293B;
// The leading byte is the alpha: 0xB3 is 179 of 255, so the label is black at about 70 % and the
// picture shows through.
constexpr QRgb kGuestTileLabel = 0xB3000000;
constexpr QRgb kGuestTileAvatar = 0xFF334155;

} // namespace

QString guestInitials(const QString& name)
{
    return callRosterInitials(name);
}

// The participant must not be null, because refresh() dereferences it already during construction.
GuestPersonTile::GuestPersonTile(std::shared_ptr<RoomParticipant> participant, Naming naming, QWidget* parent)
    : QWidget(parent)
    , _participant(std::move(participant))
    , _naming(std::move(naming))
{
    setObjectName(u"guestPersonTile"_s);
    _video = new VideoTrackView(VideoTrackView::Fit::cover, this);
    _video->setObjectName(u"tileVideo"_s);
    KitAccessibility::setDecorative(_video);

    _label = new QWidget(this);
    _label->setObjectName(u"tileLabel"_s);
    _label->setAutoFillBackground(true);
    QPalette shade = _label->palette();
    shade.setColor(QPalette::Window, QColor::fromRgba(kGuestTileLabel));
    _label->setPalette(shade);
    auto* row = new QHBoxLayout(_label);
    row->setContentsMargins(Space::md, Space::xs, Space::md, Space::xs);
    row->setSpacing(Space::xs);
    _micOff = new QLabel(_label);
    _micOff->setPixmap(mediaGlyphIcon(MediaGlyph::microphoneOff, QColor(KitPalette::kRed))
                           .pixmap(IconSize::small, IconSize::small));
    _micOff->setObjectName(u"tileMicOff"_s);
    KitAccessibility::setDecorative(_micOff);
    row->addWidget(_micOff);
    _name = new KitText(
        QString(), TextStyle::labelSemibold, [] { return QColor(Qt::white); }, _label);
    _name->setObjectName(u"tileName"_s);
    _name->setMaxLines(1);
    row->addWidget(_name, 1);
    _external = new AppPill(L10n::t(u"External"_s), QColor(KitPalette::kAmber), {}, _label);
    _external->setObjectName(u"tileExternal"_s);
    row->addWidget(_external);

    _fade = new QVariantAnimation(this);
    _fade->setDuration(kFadeMs);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _speaking = value.toDouble();
        update();
    });
    // Comes last, since refresh() uses the video, the label's parts and the fade made above.
    refresh();
}

QString GuestPersonTile::shownName(const RoomParticipant& participant, const Naming& naming)
{
    // The order matters: an outside guest without a name reads "Guest" even when it is the local
    // participant and a fallback is set.
    if (!participant.name.isEmpty())
        return participant.name;
    if (isExternalIdentity(participant.identity))
        return L10n::t(u"Guest"_s);
    if (participant.isLocal && !naming.localFallback.isEmpty())
        return naming.localFallback;
    return participant.identity;
}

QString GuestPersonTile::labelOf(const RoomParticipant& participant, const Naming& naming)
{
    const QString name = shownName(participant, naming);
    return participant.isLocal && naming.markLocal ? L10n::f(u"{0} (You)"_s, {name}) : name;
}

void GuestPersonTile::refresh()
{
    const RoomParticipant& person = *_participant;
    const std::shared_ptr<MediaStreamTrack> video = LiveMediaController::firstVideo(person);
    _video->setTrack(video);
    _video->setMirrored(person.isLocal);
    _video->setVisible(video != nullptr);
    _initials = guestInitials(shownName(person, _naming));
    const QString label = labelOf(person, _naming);
    _name->setText(label);
    setAccessibleName(label);
    const bool micOff = LiveMediaController::isMicMuted(person);
    _micOff->setVisible(micOff);
    _external->setVisible(isExternalIdentity(person.identity));
    // A muted person never counts as speaking, even if the room still reports it.
    const bool speaking = person.isSpeaking && !micOff;
    // Comparing with the target keeps repeated refreshes from restarting a running fade. The fade
    // starts from the level reached so far: if speech ends at 0.6, the border goes from 0.6 to 0
    // without a jump.
    if (speaking != _speakingTarget) {
        _speakingTarget = speaking;
        _fade->stop();
        _fade->setStartValue(_speaking);
        _fade->setEndValue(speaking ? 1.0 : 0.0);
        _fade->start();
    }
    _place();
    update();
}

QString GuestPersonTile::nameText() const
{
    return _name->text();
}

QString GuestPersonTile::initialsText() const
{
    // isHidden() asks for the tile's own choice in refresh(), not for what is on the screen, so
    // the answer also holds before the tile is shown.
    return _video->isHidden() ? _initials : QString();
}

bool GuestPersonTile::showsVideo() const
{
    return !_video->isHidden();
}

bool GuestPersonTile::showsMicOff() const
{
    return !_micOff->isHidden();
}

bool GuestPersonTile::showsExternal() const
{
    return !_external->isHidden();
}

QSize GuestPersonTile::sizeHint() const
{
    return {164, 200};
}

void GuestPersonTile::_place()
{
    _video->setGeometry(rect());
    const int labelHeight = _label->sizeHint().height();
    // A long name is cut to the tile, less a margin on both sides; a short one keeps the label as
    // narrow as its content.
    const int labelWidth = qMin(width() - 2 * Space::sm, _label->sizeHint().width());
    const int x = layoutDirection() == Qt::RightToLeft ? width() - Space::sm - labelWidth : Space::sm;
    _label->setGeometry(x, height() - labelHeight - Space::sm, labelWidth, labelHeight);
    _label->raise();
}

void GuestPersonTile::resizeEvent(QResizeEvent*)
{
    _place();
}

void GuestPersonTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = Radius::lgPlus;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(shape, QColor::fromRgba(kGuestTileFill));
    if (_video->isHidden()) {
        // The avatar takes 45 % of the shorter side, at most 96. At the size hint of 164 by 200
        // that is 73.8, and the initials get int(73.8 * 0.36) = 26 pixels.
        const double side = qMin(96.0, qMin(width(), height()) * 0.45);
        const QRectF circle((width() - side) / 2, (height() - side) / 2 - Space::md, side, side);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(kGuestTileAvatar));
        painter.drawEllipse(circle);
        QFont font = painter.font();
        font.setPixelSize(qMax(12, int(side * 0.36)));
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(circle, Qt::AlignCenter, _initials);
    }
    if (_speaking > 0) {
        QColor border = KitPalette::current().primary;
        border.setAlphaF(_speaking);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(border, kBorderWidth));
        // A pen is centred on its path, so moving the path in by half the width, 1.25, keeps the
        // whole stroke inside the tile.
        const double inset = kBorderWidth / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
    }
}

} // namespace quorvel
