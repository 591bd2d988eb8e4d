/*
 * Draws the round chat picture in two ways: a free paint function for code that already has a
 * painter, and a widget. The widget builds a person from child widgets, the shared user avatar and
 * a dot, and calls the paint function only for a group. Both paths use the same tint, letters and
 * dot size, so a change to one usually needs the same change in the other. The widget reads its
 * spec while it is constructed and does not rebuild its children afterwards.
 */
#include "features/messaging/ui/chat_avatar.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/user_avatar.h"
#include "features/presence/presence_routes.h"
#include "features/profile/profile_providers.h"
#include "router/screen_registry.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Outer diameter including the ring: 13 less 2 on either side leaves a coloured core of 9.
constexpr int kChatAvatarDot = 13;
constexpr double kChatAvatarRing = 2;

QColor pageColor()
{
    return AppTheme::isDark() ? QColor(0x1E, 0x1E, 0x1E) : QColor(Qt::white);
}

QString lettersOf(const ChatAvatarSpec& spec)
{
    return spec.initials.isEmpty() ? u"?"_s : spec.initials;
}

// The larger disc goes first and the smaller one over it, which leaves the ring. The painter's pen
// and brush stay changed afterwards.
void paintDot(QPainter& p, const QRectF& outer, const QColor& color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(pageColor());
    p.drawEllipse(outer);
    p.setBrush(color);
    p.drawEllipse(outer.adjusted(kChatAvatarRing, kChatAvatarRing, -kChatAvatarRing, -kChatAvatarRing));
}

// The plain green dot, over the user avatar.
class OnlineDot : public QWidget {
public:
    explicit OnlineDot(QWidget* parent) : QWidget(parent)
    {
        setObjectName(u"chatOnlineDot"_s);
        setFixedSize(kChatAvatarDot, kChatAvatarDot);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintDot(p, QRectF(rect()), QColor::fromRgba(kChatOnlineGreen));
    }
};

} // namespace

namespace chat_avatar {

std::optional<QColor> plainDot(const ChatAvatarSpec& spec)
{
    if (spec.isGroup || !spec.online)
        return std::nullopt;
    return QColor::fromRgba(kChatOnlineGreen);
}

void paint(QPainter& p, QPointF topLeft, const ChatAvatarSpec& spec, const QPixmap& photo,
           std::optional<QColor> dot)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor accent = QColor::fromRgba(kChatAccent);
    const QRectF circle(topLeft, QSizeF(2 * spec.radius, 2 * spec.radius));
    p.setPen(Qt::NoPen);
    p.setBrush(KitPalette::tint(accent, 0.15));
    p.drawEllipse(circle);
    if (spec.isGroup) {
        // The icon is half as wide as the circle: radius 22 gives a 22 pixel icon centred in 44.
        const double icon = spec.radius;
        AppIcon::paint(p, QRectF(circle.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)),
                       AppIcon::group, accent);
        // This early exit needs its own restore to balance the save above; `photo` and `dot` are
        // ignored for a group.
        p.restore();
        return;
    }
    if (!photo.isNull()) {
        // The inner save limits the clip to the photo. Without it the dot, which reaches past the
        // circle's edge into the corner, would be cut.
        p.save();
        QPainterPath clip;
        clip.addEllipse(circle);
        p.setClipPath(clip);
        // Fills the circle without distortion: a 200 × 100 photo in a 44 circle becomes 88 × 44,
        // and the clip drops 22 on each side.
        const QSizeF scaled = QSizeF(photo.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        p.drawPixmap(QRectF(circle.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled),
                     photo, QRectF(photo.rect()));
        p.restore();
    } else {
        QFont font = p.font();
        font.setBold(true);
        // Radius 22 gives 15.4, rounded to 15. The minimum of 1 is there because Qt does not
        // accept a pixel size of 0.
        font.setPixelSize(qMax(1, qRound(0.7 * spec.radius)));
        p.setFont(font);
        p.setPen(accent);
        p.drawText(circle, Qt::AlignCenter, lettersOf(spec));
    }
    if (dot)
        paintDot(p,
                 QRectF(circle.right() - kChatAvatarDot, circle.bottom() - kChatAvatarDot, kChatAvatarDot,
                        kChatAvatarDot),
                 *dot);
    p.restore();
}

} // namespace chat_avatar

ChatAvatar::ChatAvatar(ProviderScope& scope, ChatAvatarSpec spec, QWidget* parent)
    : QWidget(parent)
    , _spec(std::move(spec))
{
    setObjectName(u"chatAvatar"_s);
    // Rounds up so a fractional radius is not cut off: 22.3 needs 44.6 and gets 45.
    const int side = qCeil(2 * _spec.radius);
    setFixedSize(side, side);
    if (_spec.isGroup)
        return;
    UserAvatar::Options options;
    options.background = KitPalette::tint(QColor::fromRgba(kChatAccent), 0.15);
    options.foreground = QColor::fromRgba(kChatAccent);
    options.fontSize = 0.7 * _spec.radius;
    options.initials = lettersOf(_spec);
    auto* avatar =
        new UserAvatar(scope, userPhotoBytesProvider, _spec.photoUrl, QString(), _spec.radius, options, this);
    avatar->move(0, 0);
    if (_spec.hasPresenceUser()) {
        // The registry may return null, and then the person has no dot. The built widget's own
        // size places it in the corner.
        if (QWidget* dot = screenRegistry().build(scope, UserPresenceDotRoute{*_spec.presenceUserId})) {
            dot->setParent(this);
            dot->move(side - dot->width(), side - dot->height());
        }
    } else if (chat_avatar::plainDot(_spec)) {
        auto* dot = new OnlineDot(this);
        dot->move(side - kChatAvatarDot, side - kChatAvatarDot);
    }
}

// Derived from the spec in the order the constructor uses, presence user before online flag, so
// the two must change together.
QString ChatAvatar::dotKind() const
{
    if (_spec.isGroup)
        return {};
    if (_spec.hasPresenceUser())
        return u"presence"_s;
    return chat_avatar::plainDot(_spec) ? u"online"_s : QString();
}

void ChatAvatar::paintEvent(QPaintEvent*)
{
    // A person is the user avatar and its dot, both children.
    if (!_spec.isGroup)
        return;
    QPainter p(this);
    chat_avatar::paint(p, {0, 0}, _spec, {}, std::nullopt);
}

} // namespace quorvel
