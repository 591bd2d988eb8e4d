/*
 * Maps a status string to a colour and paints it as a dot inside a ring. Both colours are worked
 * out at paint time, so a repaint is enough to show a new status or a switch between dark and
 * light.
 */
#include "core/widgets/presence_dot.h"

#include "core/theme/app_theme.h"
#include "core/widgets/kit_palette.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr QRgb kOnline = KitPalette::kOnlineGreen;
constexpr QRgb kAway = 0xFFF5A623;
constexpr QRgb kDnd = 0xFFE5484D;
constexpr QRgb kBusy = KitPalette::kOcean;
constexpr QRgb kOffline = 0xFF9AA5B1;
// The page a dot sits on: its ring in this colour cuts the dot out of the avatar under it.
constexpr QRgb kDarkSurface = 0xFF16202C;
constexpr QRgb kLightSurface = 0xFFFFFFFF;
constexpr int kPresenceRing = 2;

} // namespace

QColor presenceColor(const QString& status)
{
    if (status == u"online"_s)
        return QColor::fromRgba(kOnline);
    if (status == u"away"_s)
        return QColor::fromRgba(kAway);
    if (status == u"dnd"_s)
        return QColor::fromRgba(kDnd);
    // Two statuses share one colour; whatever matches no test falls through to the offline colour.
    if (status == u"inCall"_s || status == u"inMeeting"_s)
        return QColor::fromRgba(kBusy);
    return QColor::fromRgba(kOffline);
}

PresenceDot::PresenceDot(const QString& status, int size, std::optional<QColor> borderColor, QWidget* parent)
    : QWidget(parent)
    , _status(status)
    , _border(std::move(borderColor))
{
    setObjectName(u"presenceDot"_s);
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void PresenceDot::setStatus(const QString& status)
{
    // An unchanged status costs no repaint.
    if (status == _status)
        return;
    _status = status;
    update();
}

QColor PresenceDot::ringColor() const
{
    // A border colour given at construction wins over the theme.
    if (_border)
        return *_border;
    return QColor::fromRgba(AppTheme::isDark() ? kDarkSurface : kLightSurface);
}

void PresenceDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(ringColor());
    p.drawEllipse(outer);
    p.setBrush(presenceColor(_status));
    // The smaller circle covers the middle of the first and leaves the ring: at size 12 the ring
    // circle is 12 across and the status circle 12 - 2 * 2 = 8.
    p.drawEllipse(outer.adjusted(kPresenceRing, kPresenceRing, -kPresenceRing, -kPresenceRing));
}

} // namespace quorvel
