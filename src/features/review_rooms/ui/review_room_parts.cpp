/*
 * Turns review-room state into something visible: a colour for a status, text for a date, and a
 * painted progress bar. The bar keeps only its fraction, clamped once in the constructor, and
 * works out its geometry and colours afresh on each paint.
 */
#include "features/review_rooms/ui/review_room_parts.h"

#include "core/widgets/kit_palette.h"
#include "features/review_rooms/review_room_status.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

} // namespace

QColor reviewStatusColor(const QString& status)
{
    // The comparisons below expect the normalized spelling. A status without a branch here, a new
    // one included, falls through to amber.
    const QString s = review_room::normalizeStatus(status);
    if (s == u"Approved" || s == u"DoneReview" || s == u"SignedOff")
        return QColor::fromRgb(KitPalette::kGreen);
    if (s == u"Rejected")
        return QColor::fromRgb(KitPalette::kRed);
    if (s == u"InProgress")
        return QColor::fromRgb(KitPalette::kBlue);
    return QColor::fromRgb(KitPalette::kAmber);
}

QString reviewRoomDate(const QDateTime& date)
{
    // Uses the calendar day as the value carries it, with no conversion to local time.
    return QLocale(QLocale::English).toString(date.date(), u"d MMM yyyy"_s);
}

RoomProgressBar::RoomProgressBar(double fraction, int height, QWidget* parent)
    : QWidget(parent)
    , _fraction(std::clamp(fraction, 0.0, 1.0))
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RoomProgressBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double radius = height() / 2.0;
    const QColor primary = KitPalette::current().primary;
    p.setBrush(KitPalette::tint(primary, 0.15));
    p.drawRoundedRect(QRectF(rect()), radius, radius);
    if (_fraction <= 0)
        return;
    // In right-to-left layouts the fill grows from the right edge: at width 200 and fraction 0.25,
    // w is 50 and the fill starts at x = 150.
    const double w = width() * _fraction;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    p.setBrush(primary);
    p.drawRoundedRect(QRectF(rtl ? width() - w : 0, 0, w, height()), radius, radius);
}

} // namespace quorvel
