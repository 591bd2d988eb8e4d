#include "features/meetings/ui/meetings_tab_bar.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_palette.h"
#include "features/meetings/meetings_listing.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kPillHeight = Size::chip;

QFont labelFont(const QFont& base)
{
    QFont f = base;
    f.setPixelSize(FontSize::label);
    f.setWeight(QFont::DemiBold);
    return f;
}

QFont badgeFont(const QFont& base)
{
    QFont f = base;
    f.setPixelSize(FontSize::overline);
    f.setWeight(QFont::Bold);
    return f;
}

double badgeWidth(const QFont& base, int count)
{
    return std::max(20.0, QFontMetricsF(badgeFont(base)).horizontalAdvance(QString::number(count)) + 10);
}

// The labels in the order of meetingTabKeys().
QStringList tabLabels()
{
    return {L10n::t(u"Current"_s),     L10n::t(u"Today"_s),     L10n::t(u"Upcoming"_s),
            L10n::t(u"Past Due"_s),    L10n::t(u"Completed"_s), L10n::t(u"Cancelled"_s),
            L10n::t(u"Last 7 Days"_s), L10n::t(u"All"_s),       L10n::t(u"Calendar"_s)};
}

} // namespace

MeetingTabPill::MeetingTabPill(QString key, QString label, AppIcon::Glyph icon, QWidget* parent)
    : QAbstractButton(parent)
    , _key(std::move(key))
    , _icon(icon)
{
    setText(label);
    setObjectName(u"tab_"_s + _key);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(label);
}

void MeetingTabPill::setCount(int count, bool warn)
{
    _count = count;
    _warn = warn;
    setAccessibleName(count >= 0 ? text() + u", "_s + QString::number(count) : text());
    updateGeometry();
    update();
}

void MeetingTabPill::setSelected(bool selected)
{
    _selected = selected;
    update();
}

QSize MeetingTabPill::sizeHint() const
{
    double w = Space::lgPlus * 2 + QFontMetricsF(labelFont(font())).horizontalAdvance(text());
    if (_icon != AppIcon::none)
        w += IconSize::small + Space::sm;
    if (_count >= 0)
        w += Space::sm + badgeWidth(font(), _count);
    return {int(std::ceil(w)), kPillHeight};
}

void MeetingTabPill::paintEvent(QPaintEvent*)
{
    const KitPalette& palette = KitPalette::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = pill.height() / 2;
    if (_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette.primary);
    } else {
        p.setPen(QPen(palette.outline, 1));
        p.setBrush(Qt::NoBrush);
    }
    p.drawRoundedRect(pill, radius, radius);
    const QColor ink = _selected ? palette.onPrimary : palette.title;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Laid out from the start side: icon, label, badge.
    double x = Space::lgPlus;
    const auto place = [&](double width) {
        const double left = rtl ? pill.width() - x - width : x;
        x += width + Space::sm;
        return left;
    };
    if (_icon != AppIcon::none) {
        const double left = place(IconSize::small);
        AppIcon::paint(p, QRectF(left, (height() - IconSize::small) / 2.0, IconSize::small, IconSize::small),
                       _icon, ink, rtl);
    }
    const QFont font = labelFont(this->font());
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text());
    const double textLeft = place(textWidth);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(textLeft, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (_count < 0)
        return;
    const double bw = badgeWidth(this->font(), _count);
    const QRectF badge(place(bw), (height() - 20) / 2.0, bw, 20);
    QColor fill = _selected ? palette.onPrimary : KitPalette::tint(palette.primary, 0.14);
    QColor number = palette.primary;
    if (isWarning()) {
        fill = palette.danger;
        number = palette.onPrimary;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(badge, Radius::mdPlus, Radius::mdPlus);
    p.setFont(badgeFont(this->font()));
    p.setPen(number);
    p.drawText(badge, Qt::AlignCenter, QString::number(_count));
}

MeetingsTabBar::MeetingsTabBar(std::function<void(const QString&)> onSelected, QWidget* parent)
    : KitScrollArea(parent)
{
    setObjectName(u"meetingTabs"_s);
    // Tabs that do not fit scroll sideways, with the scroll bar under them as the sign that there are more.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(Space::lg, Space::mdPlus, Space::lg, Space::xs);
    layout->setSpacing(Space::md);
    const QStringList& keys = meetingTabKeys();
    const QStringList labels = tabLabels();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const bool calendar = i == kCalendarTab;
        auto* pill =
            new MeetingTabPill(keys.at(i), labels.at(i), calendar ? AppIcon::calendar : AppIcon::none, row);
        connect(pill, &QAbstractButton::clicked, this, [onSelected, key = keys.at(i)] { onSelected(key); });
        _pills.append(pill);
        layout->addWidget(pill);
    }
    layout->addStretch(1);
    setContent(row);
    _fitHeight();
}

void MeetingsTabBar::_fitHeight()
{
    const bool scrolls = widget() && widget()->sizeHint().width() > width();
    // The row's top and bottom margins, and room for the focus ring.
    setFixedHeight(kPillHeight + Space::mdPlus + Space::xs + Space::xs +
                   (scrolls ? horizontalScrollBar()->sizeHint().height() : 0));
}

void MeetingsTabBar::resizeEvent(QResizeEvent* event)
{
    KitScrollArea::resizeEvent(event);
    _fitHeight();
}

void MeetingsTabBar::setSelected(const QString& key)
{
    for (MeetingTabPill* pill : std::as_const(_pills))
        pill->setSelected(pill->key() == key);
}

void MeetingsTabBar::setCounts(const QList<int>& counts)
{
    for (qsizetype i = 0; i < _pills.size() && i < counts.size(); ++i) {
        if (i == kCalendarTab)
            continue;
        _pills.at(i)->setCount(counts.at(i), _pills.at(i)->key() == "pastdue"_L1);
    }
    _fitHeight();
}

MeetingTabPill* MeetingsTabBar::pill(const QString& key) const
{
    for (MeetingTabPill* pill : _pills) {
        if (pill->key() == key)
            return pill;
    }
    return nullptr;
}

void MeetingsTabBar::wheelEvent(QWheelEvent* event)
{
    // A vertical wheel moves the row sideways.
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(bar->value() - event->angleDelta().y());
    event->accept();
}

} // namespace quorvel
