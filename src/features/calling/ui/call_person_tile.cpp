/*
 * Shows one participant in layers: paintEvent() draws the rounded background and the speaking
 * border, and child widgets above it show the video or the avatar, with the label on top.
 * refresh() reads the shared RoomParticipant and carries its present values into those widgets, so
 * it has to be called after a change. It ends in _place(), which a resize runs too. A change in
 * speaking starts `_fade`, whose running value sets the border's opacity.
 */
#include "features/calling/ui/call_person_tile.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"
#include "core/widgets/user_avatar.h"
#include "features/media/live_media_controller.h"
#include "features/media/room_data_messages.h"
#include "features/media/ui/media_glyphs.h"
#include "features/media/ui/video_track_view.h"
#include "features/profile/profile_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr QRgb kCallTileFill = 0xFF1E293B;
// The leading byte is the alpha: 0xB3 is 179 of 255, about 70 percent, so the video shows through
// the label.
constexpr QRgb kCallTileLabel = 0xB3000000;

} // namespace

CallPersonTile::CallPersonTile(ProviderScope& scope, std::shared_ptr<RoomParticipant> participant,
                               bool compact, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _participant(std::move(participant))
    , _compact(compact)
{
    setObjectName(u"callPersonTile"_s);
    // The corners outside the rounded shape stay unpainted, so Qt must go on supplying the
    // background behind them.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    _video = new VideoTrackView(VideoTrackView::Fit::cover, this);
    _video->setObjectName(u"tileVideo"_s);
    KitAccessibility::setDecorative(_video);

    _label = new QWidget(this);
    _label->setObjectName(u"tileLabel"_s);
    _label->setAutoFillBackground(true);
    QPalette shade = _label->palette();
    shade.setColor(QPalette::Window, QColor::fromRgba(kCallTileLabel));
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
        QString(), compact ? TextStyle::caption : TextStyle::labelSemibold, [] { return QColor(Qt::white); },
        _label);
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
    // Comes last because refresh() uses the child widgets and the animation made above.
    refresh();
}

// An empty name is replaced before the suffix is added, so a nameless local participant with the
// non-external identity "u7" reads "u7 (You)".
QString CallPersonTile::displayNameOf(const RoomParticipant& participant)
{
    QString name = participant.name;
    if (name.isEmpty())
        name = isExternalIdentity(participant.identity) ? L10n::t(u"Guest"_s) : participant.identity;
    if (participant.isLocal)
        return L10n::f(u"{0} (You)"_s, {name});
    return name;
}

QString CallPersonTile::photoOf(const QString& metadata)
{
    const QString path = metadata.trimmed();
    // Blanks around the path are dropped first. Metadata that does not start with this prefix
    // gives an empty path.
    return path.startsWith("/user-content/"_L1) ? path : QString();
}

void CallPersonTile::refresh()
{
    const RoomParticipant& person = *_participant;
    const std::shared_ptr<MediaStreamTrack> video = LiveMediaController::firstVideo(person);
    _video->setTrack(video);
    _video->setMirrored(person.isLocal);
    _video->setVisible(video != nullptr);
    const QString name = displayNameOf(person);
    const QString photo = photoOf(person.metadata);
    // The avatar is made on the first refresh without video and made anew only when the photo or
    // the name has changed; otherwise the existing widget stays.
    if (!video && (!_avatar || photo != _avatarPhoto || _avatar->accessibleName() != person.name)) {
        delete _avatar;
        const double radius = _compact ? 18 : 40;
        _avatar = new UserAvatar(_scope, userPhotoBytesProvider, photo,
                                 person.name.isEmpty() ? person.identity : person.name, radius, {}, this);
        _avatar->setObjectName(u"tileAvatar"_s);
        // Also serves as the record of the name this avatar was built for. Without it the
        // comparison above would fail for a named person and rebuild the avatar at each refresh
        // without video.
        _avatar->setAccessibleName(person.name);
        KitAccessibility::setDecorative(_avatar);
        _avatarPhoto = photo;
    }
    // A child added to a tile already on screen starts hidden, so this also brings up a newly made
    // avatar.
    if (_avatar)
        _avatar->setVisible(!video);
    _name->setText(name);
    setAccessibleName(name);
    _micOff->setVisible(LiveMediaController::isMicMuted(person));
    _external->setVisible(isExternalIdentity(person.identity));
    // Muting ends the border even if the room still reports the person as speaking.
    const bool speaking = person.isSpeaking && !LiveMediaController::isMicMuted(person);
    // Compared with the target, not the current level, so a refresh in the middle of a fade does
    // not restart it.
    if (speaking != _speakingTarget) {
        _speakingTarget = speaking;
        _fade->stop();
        // Starts from the level reached so far: speech that ends at 0.4 fades from 0.4 to 0
        // without a jump to 1.
        _fade->setStartValue(_speaking);
        _fade->setEndValue(speaking ? 1.0 : 0.0);
        _fade->start();
    }
    _place();
    update();
}

QString CallPersonTile::nameText() const
{
    return _name->text();
}

bool CallPersonTile::showsVideo() const
{
    // isHidden() reflects what refresh() chose for the widget itself, even while the tile or its
    // window is not on screen; isVisible() would be false then.
    return !_video->isHidden();
}

bool CallPersonTile::showsMicOff() const
{
    return !_micOff->isHidden();
}

bool CallPersonTile::showsExternal() const
{
    return !_external->isHidden();
}

QString CallPersonTile::photoPath() const
{
    // Empty while video covers the tile, although the avatar and its path are kept for later.
    return _avatar && !_avatar->isHidden() ? _avatarPhoto : QString();
}

void CallPersonTile::_place()
{
    _video->setGeometry(rect());
    if (_avatar) {
        const QSize side = _avatar->sizeHint();
        // Centred, then lifted by Space::md, away from the label at the bottom.
        _avatar->setGeometry(
            QRect(QPoint((width() - side.width()) / 2, (height() - side.height()) / 2 - Space::md), side));
    }
    const int labelHeight = _label->sizeHint().height();
    // The label takes the width it asks for, but at most the tile's width less a margin on both
    // sides.
    const int labelWidth = qMin(width() - 2 * Space::sm, _label->sizeHint().width());
    // setGeometry() does not mirror by itself, so for right-to-left the label is put at the right
    // edge by hand.
    const int x = layoutDirection() == Qt::RightToLeft ? width() - Space::sm - labelWidth : Space::sm;
    _label->setGeometry(x, height() - labelHeight - Space::sm, labelWidth, labelHeight);
    // An avatar made after the label would otherwise lie above it.
    _label->raise();
}

void CallPersonTile::resizeEvent(QResizeEvent*)
{
    _place();
}

void CallPersonTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = _compact ? Radius::mdPlus : Radius::lgPlus;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(shape, QColor::fromRgba(kCallTileFill));
    if (_speaking > 0) {
        QColor border(KitPalette::kGreen);
        border.setAlphaF(_speaking);
        painter.setPen(QPen(border, 3));
        // The 3 pixel pen is centred on its path, so an inset of 1.5 makes the line cover 0 to 3
        // from the edge instead of being cut in half.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), radius, radius);
    }
}

} // namespace quorvel
