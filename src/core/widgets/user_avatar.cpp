/*
 * Shows a round photo, or initials while there is none. setPhotoUrl records the wanted address and
 * queues _subscribe, which watches the provider for that address; each value reaches _showBytes,
 * which decodes it into _photo and asks for a repaint. paintEvent then chooses by whether _photo
 * is null. _photoUrl is the shared reference point: queued work for any other address is dropped.
 */
#include "core/widgets/user_avatar.h"

#include "core/state/provider_scope.h"
#include "core/state/provider_subscription.h"
#include "core/theme/app_theme.h"
#include "core/widgets/kit_palette.h"
#include "domain/avatar_initials.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The brand blue of the initials.

} // namespace

// Scope and photo source are kept by reference and used again after construction, so both must
// outlive the widget.
UserAvatar::UserAvatar(ProviderScope& scope, const ImageBytesSource& photos, const QString& photoUrl,
                       const QString& name, double radius, Options options, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _photos(photos)
    , _name(name)
    , _radius(radius)
    , _options(std::move(options))
{
    setObjectName(u"userAvatar"_s);
    setFixedSize(sizeHint());
    setPhotoUrl(photoUrl);
}

void UserAvatar::setPhotoUrl(const QString& photoUrl)
{
    const QString trimmed = photoUrl.trimmed();
    // The same address is skipped only while its subscription lives; if that is gone, setting it
    // again subscribes anew.
    if (trimmed == _photoUrl && (_subscription || trimmed.isEmpty()))
        return;
    _photoUrl = trimmed;
    // Ends the old subscription before a new one is queued; the QPointer clears itself, so
    // _subscribe sees no subscription.
    delete _subscription.data();
    _photo = QPixmap();
    if (!_photoUrl.isEmpty()) {
        // Subscribed from the event loop: this may run while another provider hands out its value, and
        // the download's provider is not to be built inside that.
        QMetaObject::invokeMethod(
            this, [this, url = _photoUrl] { _subscribe(url); }, Qt::QueuedConnection);
    }
    update();
}

void UserAvatar::_subscribe(const QString& url)
{
    // Several calls may be queued by now. After setting A, B and A again, the first call
    // subscribes to A, the call for B no longer matches, and the last finds a subscription already
    // there.
    if (url != _photoUrl || _subscription)
        return;
    _subscription =
        _scope.watch(this, _photos(url), [this](const AsyncValue<std::optional<QByteArray>>& bytes) {
            _showBytes(bytes.valueOrNull());
        });
}

void UserAvatar::setName(const QString& name)
{
    _name = name;
    update();
}

QString UserAvatar::initials() const
{
    return avatarInitials(_name, _options.initials);
}

void UserAvatar::_showBytes(const std::optional<QByteArray>* bytes)
{
    // Cleared first, so a missing value, empty bytes or data that cannot be decoded all end in the
    // initials.
    _photo = QPixmap();
    if (bytes && *bytes && !(*bytes)->isEmpty())
        _photo.loadFromData(**bytes);
    update();
}

QSize UserAvatar::sizeHint() const
{
    // Rounds up so a fractional radius is not cut off: 15.3 gives a side of 31.
    const int side = qCeil(2 * _radius);
    return {side, side};
}

void UserAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(0, 0, 2 * _radius, 2 * _radius);
    const QColor background = _options.background.value_or(
        AppTheme::isDark() ? QColor(0x2A, 0x3A, 0x4A)
                           : KitPalette::tint(QColor::fromRgba(KitPalette::kBlue), 0.12));
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawEllipse(circle);
    if (!_photo.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        // With radius 20, a 200 by 100 photo scales to 80 by 40 and is drawn from x = -20; the
        // clip hides 20 pixels on either side.
        p.setClipPath(clip);
        // Fills the circle, cropping the longer side.
        const QSizeF scaled = QSizeF(_photo.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(circle.center().x() - scaled.width() / 2,
                            circle.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
        p.drawPixmap(target, _photo, QRectF(_photo.rect()));
        return;
    }
    QFont font = this->font();
    font.setBold(true);
    // Radius 20 gives 14.4, rounded to 14; the minimum of 1 is there because Qt rejects pixel
    // sizes of zero or less.
    font.setPixelSize(qMax(1, qRound(_options.fontSize.value_or(0.72 * _radius))));
    p.setFont(font);
    p.setPen(_options.foreground.value_or(AppTheme::isDark() ? QColor(0x8C, 0xC8, 0xF0)
                                                             : QColor::fromRgba(KitPalette::kBlue)));
    p.drawText(circle, Qt::AlignCenter, initials());
}

} // namespace quorvel
