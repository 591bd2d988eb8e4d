/*
 * Draws a narrow column of count tiles, with an icon, a label and a number on each. The rail
 * builds the tiles once and hands out pointers to them; their owner pushes new numbers through
 * setCount, which also triggers the repaint. A tile given a callback acts as a button with a
 * chevron, and one without is plain readable text. Painting works out its boxes for left to right
 * and mirrors them for right-to-left layouts.
 */
#include "features/meetings/ui/meetings_rail.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme_data.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"

#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kMeetingsRailTileHeight = 58;
constexpr int kIconBox = 34;

} // namespace

CountTile::CountTile(AppIcon::Glyph icon, QString label, bool warnAboveZero, std::function<void()> onTap,
                     QWidget* parent)
    : QAbstractButton(parent)
    , _icon(icon)
    , _warn(warnAboveZero)
    , _onTap(std::move(onTap))
{
    // A count without a tap is only read, not a button that does nothing when pressed (told before
    // anything names the tile, which makes its interface).
    if (!_onTap)
        KitAccessibility::setRole(this, QAccessible::StaticText);
    // The label is kept as the button's text, from which paintEvent draws it, shortened if needed.
    setText(label);
    setAccessibleName(label);
    setFixedHeight(kMeetingsRailTileHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (_onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // Tests and calls go to the member, since the parameter was moved from in the initialiser
        // list.
        connect(this, &QAbstractButton::clicked, this, [this] { _onTap(); });
    } else {
        setFocusPolicy(Qt::NoFocus);
    }
    // Goes through the setter so that the accessible description reads 0 from the start.
    setCount(0);
}

// The number is painted, not held in a label, so it is also published as the accessible
// description, leaving the name to the label.
void CountTile::setCount(int count)
{
    _count = count;
    setAccessibleDescription(QString::number(count));
    update();
}

QSize CountTile::sizeHint() const
{
    return {MeetingsRail::kWidth - 24, kMeetingsRailTileHeight};
}

void CountTile::paintEvent(QPaintEvent*)
{
    const KitPalette& palette = KitPalette::current();
    const AppThemeData& theme = KitPalette::theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel border on pixel centres, which keeps it sharp and
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(theme.cardBorder, 1));
    p.setBrush(theme.cardBackground);
    p.drawRoundedRect(box, Radius::lg, Radius::lg);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Flips a box from left-to-right coordinates when the layout runs the other way. In a tile 276
    // wide, the icon box from 12 to 46 becomes 230 to 264, again 12 from the edge.
    const auto mirrored = [&](QRectF r) {
        return rtl ? QRectF(width() - r.right(), r.top(), r.width(), r.height()) : r;
    };
    const QColor tone = isWarning() ? palette.danger : palette.primary;
    const QRectF iconBox = mirrored(QRectF(12, (height() - kIconBox) / 2.0, kIconBox, kIconBox));
    p.setPen(Qt::NoPen);
    p.setBrush(KitPalette::tint(tone, 0.12));
    p.drawRoundedRect(iconBox, Radius::mdPlus, Radius::mdPlus);
    // The inset of 7 on each side leaves a 20-pixel icon in the 34-pixel box.
    AppIcon::paint(p, iconBox.adjusted(7, 7, -7, -7), _icon, tone, rtl);

    const double chevron = _onTap ? 18 : 0;
    QFont countFont = font();
    countFont.setPixelSize(FontSize::title);
    countFont.setWeight(QFont::Bold);
    const QString number = QString::number(_count);
    const double countWidth = QFontMetricsF(countFont).horizontalAdvance(number) + 4;
    // Right edge of the number. At a width of 276 it is 240 with a chevron (12 margin, 18 chevron,
    // 6 gap) and 264 without, so a read-only tile leaves no hole.
    const double end = width() - 12 - chevron - (chevron > 0 ? 6 : 0);
    const QRectF countBox = mirrored(QRectF(end - countWidth, 0, countWidth, height()));
    p.setFont(countFont);
    p.setPen(isWarning() ? palette.danger : palette.title);
    p.drawText(countBox, Qt::AlignCenter, number);

    QFont labelFont = font();
    labelFont.setPixelSize(FontSize::label);
    labelFont.setWeight(QFont::DemiBold);
    const double labelLeft = 12 + kIconBox + 12;
    // The label gets what remains between icon and number: with end at 240 and a number box 24
    // wide, 240 - 24 - 8 - 58 gives 150. A longer number therefore shortens the label, which is
    // then cut with an ellipsis.
    const QRectF labelBox = mirrored(QRectF(labelLeft, 0, end - countWidth - 8 - labelLeft, height()));
    p.setFont(labelFont);
    p.setPen(palette.title);
    // The box is already mirrored, but the text inside it still has to be aligned to the right
    // edge in right-to-left layouts.
    p.drawText(labelBox, Qt::AlignVCenter | QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading),
               QFontMetricsF(labelFont).elidedText(text(), Qt::ElideRight, labelBox.width()));
    if (_onTap) {
        const QRectF chevronBox =
            mirrored(QRectF(width() - 12 - chevron, (height() - chevron) / 2, chevron, chevron));
        AppIcon::paint(p, chevronBox, AppIcon::chevronForward, palette.muted, rtl);
    }
}

MeetingsRail::MeetingsRail(Taps taps, QWidget* parent) : KitScrollArea(parent)
{
    setObjectName(u"atAGlanceRail"_s);
    setFixedWidth(kWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(Space::lg, Space::lg, Space::lg, Space::lg);
    layout->setSpacing(Space::mdPlus);
    auto* heading = new KitText(
        L10n::t(u"At a glance"_s), TextStyle::subtitleBold, [] { return KitPalette::current().title; },
        column);
    heading->setMaxLines(1);
    layout->addWidget(heading);
    // The flag after the label turns the tile to the danger colour above zero; it is set for
    // pending RSVPs and unread notifications. An empty callback in taps would make its tile
    // read-only.
    _current = new CountTile(AppIcon::calendar, L10n::t(u"Current meetings"_s), false, taps.current, column);
    _current->setObjectName(u"railCurrent"_s);
    _past = new CountTile(AppIcon::schedule, L10n::t(u"Past meetings"_s), false, taps.past, column);
    _past->setObjectName(u"railPast"_s);
    // Has no callback, so it is a plain count without chevron or focus.
    _rsvps = new CountTile(AppIcon::inbox, L10n::t(u"Pending RSVPs"_s), true, {}, column);
    _rsvps->setObjectName(u"railRsvps"_s);
    _actions = new CountTile(AppIcon::checklist, L10n::t(u"Open actions"_s), false, taps.actions, column);
    _actions->setObjectName(u"railActions"_s);
    _unread = new CountTile(AppIcon::notifications, L10n::t(u"Unread notifications"_s), true,
                            taps.notifications, column);
    _unread->setObjectName(u"railUnread"_s);
    for (CountTile* tile : {_current, _past, _rsvps, _actions, _unread})
        layout->addWidget(tile);
    // Keeps the tiles together at the top of a tall rail.
    layout->addStretch(1);
    setContent(column);
}

} // namespace quorvel
