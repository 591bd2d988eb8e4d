/*
 * Builds a month view of meetings: a header with month buttons, a grid of reused day cells, and a
 * scrolling panel that lists the selected day. setMeetings sorts the meetings into buckets by day,
 * and both the markers in the cells and the panel read those buckets. The shown month and the
 * selected day are separate state, so paging through months leaves the panel on the day chosen
 * before. Navigation, selection and new meetings first change that state and then call _redraw,
 * which refreshes the title, the cells and finally the panel. Pressing a tile hands its meeting to
 * the callback given at construction.
 */
#include "features/meetings/ui/meetings_calendar.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"
#include "domain/meeting_dates.h"
#include "features/meetings/calendar_month.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr double kTodayOpacity = 0.10;
constexpr double kNeighbourOpacity = 0.5;
// Height in pixels of the count badge, also reserved under the day number so that the two do not
// overlap.
constexpr int kMarkerHeight = 14;
constexpr int kDotSize = Size::dotTiny;

// Sunday first, as the grid's columns run.
constexpr int kWeekdayOrder[7] = {7, 1, 2, 3, 4, 5, 6};

// The button shows an icon without text, so the tip doubles as its accessible name.
QToolButton* monthButton(AppIcon::Glyph glyph, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(AppIcon::icon(glyph, [] { return KitPalette::current().title; }));
    button->setIconSize(QSize(IconSize::toolbar, IconSize::toolbar));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

} // namespace

// --- day cell -------------------------------------------------------------------------------------------

CalendarDayCell::CalendarDayCell(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the cell, while a mouse click selects the day without taking the keyboard focus.
    setFocusPolicy(Qt::TabFocus);
    setMinimumHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Gives the cell a new date and state. The grid keeps its cells for its whole life and calls this
// on them at each redraw, so nothing about a cell but its position is fixed.
void CalendarDayCell::setDay(QDate date, int meetingCount, bool inMonth, bool selected, bool today)
{
    _date = date;
    _count = meetingCount;
    _inMonth = inMonth;
    _selected = selected;
    _today = today;
    // The name follows the date: 9 March 2025 gives day_2025-03-09.
    setObjectName(u"day_"_s + date.toString(Qt::ISODate));
    // The painted dot or badge means nothing to a screen reader, so the count is put into the
    // name; a day without meetings is named by its date alone.
    setAccessibleName(meeting_dates::longDay(date) +
                      (meetingCount > 0 ? u", "_s + L10n::f(u"{0} meetings"_s, {meetingCount}) : QString()));
    update();
}

QSize CalendarDayCell::sizeHint() const
{
    return {40, kHeight};
}

// Paints background, number and marker in that order. With the fixed height of 50 the box runs
// from 2 to 48, the number takes 6 to 32 and a badge 32 to 46, so changing one of these offsets
// means checking the others.
void CalendarDayCell::paintEvent(QPaintEvent*)
{
    const KitPalette& palette = KitPalette::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    // Selection wins over today: when today is selected it gets the solid fill, and the light tint
    // appears once another day is chosen.
    if (_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette.primary);
        p.drawRoundedRect(box, Radius::mdPlus, Radius::mdPlus);
    } else if (_today) {
        p.setPen(Qt::NoPen);
        p.setBrush(KitPalette::tint(palette.primary, kTodayOpacity));
        p.drawRoundedRect(box, Radius::mdPlus, Radius::mdPlus);
    }
    QColor number = _selected ? palette.onPrimary : palette.title;
    // Days of a neighbouring month are faded, except a selected one, whose number must stay
    // readable on the solid fill.
    if (!_inMonth && !_selected) {
        number = palette.muted;
        number.setAlphaF(kNeighbourOpacity);
    }
    QFont font = this->font();
    font.setPixelSize(FontSize::body);
    font.setWeight(_selected || _today ? QFont::Bold : QFont::Medium);
    p.setFont(font);
    p.setPen(number);
    const QRectF numberBox(box.left(), box.top() + 4, box.width(), box.height() - kMarkerHeight - 6);
    p.drawText(numberBox, Qt::AlignCenter, QString::number(_date.day()));

    if (_count <= 0)
        return;
    // On the selected day the two colours swap, because a marker in the primary colour would
    // vanish against the fill.
    const QColor markerFill = _selected ? palette.onPrimary : palette.primary;
    const QColor markerText = _selected ? palette.primary : palette.onPrimary;
    const QPointF centre(box.center().x(), box.bottom() - kMarkerHeight / 2.0 - 2);
    p.setPen(Qt::NoPen);
    p.setBrush(markerFill);
    if (_count == 1) {
        p.drawEllipse(centre, kDotSize / 2.0, kDotSize / 2.0);
        return;
    }
    QFont badgeFont = this->font();
    badgeFont.setPixelSize(FontSize::badge);
    badgeFont.setWeight(QFont::Bold);
    const QString text = QString::number(_count);
    // One digit gives a round badge as long as its text is at most 6 wide, since 6 + 8 is the
    // minimum of 14; a text 15 wide stretches the badge to a pill of 23.
    const double width =
        std::max<double>(kMarkerHeight, QFontMetricsF(badgeFont).horizontalAdvance(text) + 8);
    const QRectF badge(centre.x() - width / 2, centre.y() - kMarkerHeight / 2.0, width, kMarkerHeight);
    p.drawRoundedRect(badge, kMarkerHeight / 2.0, kMarkerHeight / 2.0);
    p.setFont(badgeFont);
    p.setPen(markerText);
    p.drawText(badge, Qt::AlignCenter, text);
}

// --- calendar -------------------------------------------------------------------------------------------

MeetingsCalendar::MeetingsCalendar(QList<MeetingInvitation> meetings, Open open, QDate today, QWidget* parent)
    : QWidget(parent)
    , _open(std::move(open))
    , _today(today)
    , _month(QDate(today.year(), today.month(), 1))
    , _selected(today)
{
    setObjectName(u"meetingsCalendar"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::lg, Space::md, Space::lg, 0);
    column->setSpacing(Space::sm);

    auto* header = new QHBoxLayout;
    QToolButton* previous = monthButton(AppIcon::chevronBack, L10n::t(u"Previous"_s), this);
    previous->setObjectName(u"previousMonth"_s);
    connect(previous, &QToolButton::clicked, this, [this] { goMonth(-1); });
    // The title starts empty; the first _redraw fills it in.
    _title = new KitText(
        {}, TextStyle::titleSmallBold, [] { return KitPalette::current().title; }, this);
    _title->setObjectName(u"monthTitle"_s);
    _title->setAlignment(Qt::AlignHCenter);
    _title->setMaxLines(1);
    QToolButton* next = monthButton(AppIcon::chevronForward, L10n::t(u"Next"_s), this);
    next->setObjectName(u"nextMonth"_s);
    connect(next, &QToolButton::clicked, this, [this] { goMonth(1); });
    QPushButton* todayButton = KitButton::text(L10n::t(u"Today"_s), this);
    todayButton->setObjectName(u"todayButton"_s);
    connect(todayButton, &QPushButton::clicked, this, &MeetingsCalendar::goToday);
    header->addWidget(previous);
    header->addWidget(_title, 1, Qt::AlignVCenter);
    header->addWidget(next);
    header->addWidget(todayButton);
    column->addLayout(header);

    // A grid layout mirrors itself right to left, so Sunday stays at the start side.
    auto* grid = new QGridLayout;
    grid->setSpacing(Space::xxs);
    for (int c = 0; c < 7; ++c) {
        auto* name = new KitText(
            meeting_dates::weekdayShort(kWeekdayOrder[c]), TextStyle::captionSemibold,
            [] { return KitPalette::current().muted; }, this);
        name->setAlignment(Qt::AlignHCenter);
        name->setMaxLines(1);
        _weekdays.append(name);
        grid->addWidget(name, 0, c);
    }
    for (int i = 0; i < kCalendarDays; ++i) {
        auto* cell = new CalendarDayCell(this);
        // The date is read when the click comes, not when the connection is made, because the cell
        // stands for another day after the month changes.
        connect(cell, &QAbstractButton::clicked, this, [this, cell] { select(cell->date()); });
        _cells.append(cell);
        // Row 0 holds the weekday names, so the days start in row 1: index 9 lands in row 2,
        // column 2.
        grid->addWidget(cell, 1 + i / 7, i % 7);
    }
    // Equal stretch keeps the columns sharing the width evenly, whatever the weekday names need.
    for (int c = 0; c < 7; ++c)
        grid->setColumnStretch(c, 1);
    column->addLayout(grid);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(u"color: %1;"_s.arg(KitPalette::current().outline.name()));
    column->addWidget(divider);

    auto* scroll = new KitScrollArea(this);
    scroll->setObjectName(u"dayPanel"_s);
    _panel = new QWidget;
    _panelLayout = new QVBoxLayout(_panel);
    _panelLayout->setContentsMargins(0, Space::xs, 0, Space::lg);
    _panelLayout->setSpacing(0);
    scroll->setContent(_panel);
    // The panel takes the height left over by the header and the grid, whose cells have a fixed
    // height.
    column->addWidget(scroll, 1);

    // Must come last, since it redraws at once and needs the title, the cells and the panel layout
    // to exist.
    setMeetings(std::move(meetings));
}

// The buckets are rebuilt before the redraw, because the counts, the panel and dayMeetings() read
// them and not the plain list.
void MeetingsCalendar::setMeetings(QList<MeetingInvitation> meetings)
{
    _meetings = std::move(meetings);
    _buckets = bucketByDay(_meetings);
    _redraw();
}

// Finds a cell by the date it shows now; a date outside the shown grid gives null, which callers
// must expect.
CalendarDayCell* MeetingsCalendar::cell(QDate date) const
{
    for (CalendarDayCell* c : _cells) {
        if (c->date() == date)
            return c;
    }
    return nullptr;
}

QString MeetingsCalendar::monthTitle() const
{
    return _title->text();
}

QStringList MeetingsCalendar::weekdayTitles() const
{
    QStringList out;
    for (const KitText* t : _weekdays)
        out.append(t->text());
    return out;
}

// The text is the day's heading when it has meetings, or the message that there are none.
QString MeetingsCalendar::dayPanelText() const
{
    return _panelText ? _panelText->text() : QString();
}

// Moves the grid by a signed number of months. The selected day stays as it is, even when it is no
// longer on the grid.
void MeetingsCalendar::goMonth(int months)
{
    _month = shiftMonth(_month, months);
    _redraw();
}

void MeetingsCalendar::goToday()
{
    _selected = _today;
    // _month is kept on the first of the month, as in the constructor, while _selected holds the
    // exact day.
    _month = QDate(_today.year(), _today.month(), 1);
    _redraw();
}

void MeetingsCalendar::select(QDate date)
{
    // A neighbouring month's day is selected in place: the grid stays on the shown month.
    _selected = date;
    _redraw();
}

// Brings what is shown in line with _month, _selected and _buckets; methods that change one of
// these call it afterwards.
void MeetingsCalendar::_redraw()
{
    _title->setText(meeting_dates::monthTitle(_month));
    const QList<QDate> days = calendarGridDays(_month);
    for (int i = 0; i < kCalendarDays; ++i) {
        const QDate d = days.at(i);
        // A day missing from the hash yields an empty list, hence a count of 0 and no marker.
        // Comparing month numbers without the year is enough, as a six-week grid cannot reach the
        // same month of another year.
        _cells.at(i)->setDay(d, int(_buckets.value(d).size()), d.month() == _month.month(), d == _selected,
                             d == _today);
    }
    _fillDayPanel();
}

void MeetingsCalendar::_fillDayPanel()
{
    // takeAt gives up ownership of the item but does not touch its widget, so both are deleted
    // here. Spacers go through the same loop with a null widget, which delete ignores, so old
    // stretches do not pile up.
    while (QLayoutItem* item = _panelLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    _tiles.clear();
    // The label was deleted in the loop above, so the pointer is cleared before a new one is made.
    _panelText = nullptr;
    const QList<MeetingInvitation> day = _buckets.value(_selected);
    if (day.isEmpty()) {
        _panelText = new KitText(
            L10n::t(u"No meetings on this day"_s), TextStyle::body,
            [] { return KitPalette::current().muted; }, _panel);
        _panelText->setAlignment(Qt::AlignHCenter);
        // Equal stretches above and below centre the message vertically.
        _panelLayout->addStretch(1);
        _panelLayout->addWidget(_panelText);
        _panelLayout->addStretch(1);
        return;
    }
    _panelText = new KitText(
        meeting_dates::longDay(_selected), TextStyle::bodyBold, [] { return KitPalette::current().title; },
        _panel);
    _panelText->setMaxLines(1);
    _panelLayout->addWidget(_panelText);
    _panelLayout->addSpacing(Space::md);
    for (const MeetingInvitation& m : day) {
        QWidget* tile = _dayTile(m);
        _tiles.append(tile);
        _panelLayout->addWidget(tile);
    }
    // Pushes the tiles to the top when they do not fill the panel.
    _panelLayout->addStretch(1);
}

// Builds the row for one meeting: an icon that marks a live meeting in red, the title with an
// optional line below, and a chevron or a status at the end.
QWidget* MeetingsCalendar::_dayTile(const MeetingInvitation& m)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::lg);
    if (m.isLive)
        row->addWidget(new AppIconView(
            AppIcon::broadcast, IconSize::toolbar, [] { return QColor::fromRgba(KitPalette::kRed); },
            content));
    else
        row->addWidget(new AppIconView(
            AppIcon::eventNote, IconSize::toolbar, [] { return KitPalette::current().primary; }, content));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    const QString titleText = m.meetingTitle.isEmpty() ? L10n::t(u"Meeting"_s) : m.meetingTitle;
    auto* title = new KitText(
        titleText, TextStyle::bodySemibold, [] { return KitPalette::current().title; }, content);
    title->setObjectName(u"tileTitle"_s);
    title->setMaxLines(1);
    texts->addWidget(title);
    // Start time and type are both optional: with both they are joined by a dot, with one it
    // stands alone, and with neither the second line is left out.
    QStringList parts;
    if (m.firstStart().isValid())
        parts.append(meeting_dates::time(m.firstStart()));
    if (!m.meetingType.isEmpty())
        parts.append(m.meetingType);
    if (!parts.isEmpty()) {
        auto* subtitle = new KitText(
            parts.join(u" \u00B7 "_s), TextStyle::caption, [] { return KitPalette::current().muted; },
            content);
        subtitle->setObjectName(u"tileSubtitle"_s);
        subtitle->setMaxLines(1);
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);

    const MeetingLifecycleStatus status = m.status();
    // A published meeting shows a chevron; another status is worth telling, so its coloured label
    // takes that place.
    if (status == MeetingLifecycleStatus::published) {
        auto* chevron = new AppIconView(
            AppIcon::chevronForward, IconSize::medium, [] { return KitPalette::current().muted; }, content);
        chevron->setObjectName(u"tileChevron"_s);
        row->addWidget(chevron);
    } else {
        const QColor tone = meetingStatusColor(status);
        auto* label = new KitText(
            meetingStatusLabel(status), TextStyle::captionBold, [tone] { return tone; }, content);
        label->setObjectName(u"tileStatus"_s);
        label->setMaxLines(1);
        row->addWidget(label, 0, Qt::AlignVCenter);
    }
    // The meeting is captured by value, because the reference points into a list local to
    // _fillDayPanel that is gone by the time the tile is pressed.
    auto* tile = new AppListCard(
        content, [this, m] { _open(m); }, {Space::lg, Space::mdPlus, Space::lg, Space::mdPlus},
        {0, 0, 0, Space::md}, _panel);
    tile->setObjectName(u"dayTile_"_s + m.meetingId);
    return tile;
}

} // namespace quorvel
