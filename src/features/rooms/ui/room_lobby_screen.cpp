/*
 * Builds the lobby's widgets once, then keeps them current from two timers that share _schedule
 * and _now. The slow timer starts a fetch, which stores a successful answer in _schedule and
 * redraws header and body. The fast one only moves _now on and redraws the header, leaving the
 * meeting rows alone. Body rows are thrown away and rebuilt at each redraw, while the brand image
 * is replaced only when its address or letter changes. Leaving goes through a dialog that signs
 * out by way of the auth controller.
 */
#include "features/rooms/ui/room_lobby_screen.h"

#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/logo_image.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"
#include "features/auth/auth_providers.h"
#include "features/organisation/organisation_providers.h"
#include "features/rooms/room_providers.h"
#include "session/session_clock_provider.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr double kClockPixelSize = 56;
constexpr double kRoomNamePixelSize = 32;
constexpr int kRowGap = 14;
constexpr double kLiveFillOpacity = 0.5;
constexpr int kLiveBorder = 2;

// The lobby's names of days and months are English whatever the interface's language.
const QLocale& roomLobbyLocale()
{
    // Built on the first call and shared afterwards, so handing out a reference is fine.
    static const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    return english;
}

// The theme's pale container of the primary colour.
QColor roomPrimaryContainer()
{
    return KitPalette::tint(KitPalette::current().primary, 0.16);
}

// A rounded tile in its own fill and outline, for the meeting rows.
class RoomRowFrame : public QWidget {
public:
    // The live state is fixed for the tile's lifetime; a meeting that starts or ends gets a new
    // tile at the next _renderBody().
    RoomRowFrame(bool live, QWidget* parent) : QWidget(parent), _live(live) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const KitPalette& palette = KitPalette::current();
        // A pen is centred on its path, so the 2 px live outline reaches 1 px outside the box. The
        // 1 px inset keeps that half inside the widget, where it would otherwise be clipped.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath path;
        path.addRoundedRect(box, Radius::lg, Radius::lg);
        if (_live) {
            painter.fillPath(path, KitPalette::tint(roomPrimaryContainer(), kLiveFillOpacity));
            painter.setPen(QPen(palette.primary, kLiveBorder));
        } else {
            painter.fillPath(path, KitPalette::theme().cardBackground);
            painter.setPen(QPen(KitPalette::theme().cardBorder, 1));
        }
        painter.drawPath(path);
    }

private:
    bool _live;
};

// The "LIVE NOW" pill: a dot and the words on the primary colour.
class RoomLivePill : public QWidget {
public:
    explicit RoomLivePill(QWidget* parent) : QWidget(parent)
    {
        setObjectName(u"roomLiveNow"_s);
        // The words are painted, not held by a child label, so assistive technology learns them
        // only from this name.
        setAccessibleName(text());
        QFont f = font();
        f.setPixelSize(int(FontSize::label));
        f.setBold(true);
        // Set on the widget, because sizeHint() measures with font() and a painter opened on the
        // widget starts with the same font. Setting it only while painting would make the two
        // disagree.
        setFont(f);
    }

    static QString text() { return u"LIVE NOW"_s; }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // Adds up, in reading order, the leading inset, dot, gap, words and trailing inset.
        // paintEvent() places its parts with the same amounts, so a change to one belongs in the
        // other too, or the words get cut.
        return {Space::md + kDot + Space::sm + metrics.horizontalAdvance(text()) + Space::lg,
                metrics.height() + 2 * Space::sm};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const KitPalette& palette = KitPalette::current();
        painter.setBrush(palette.primary);
        painter.setPen(Qt::NoPen);
        // A radius of half the height turns both ends into half circles.
        painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
        painter.setBrush(palette.onPrimary);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int dotX = rtl ? width() - Space::md - kDot : Space::md;
        painter.drawEllipse(QRect(dotX, (height() - kDot) / 2, kDot, kDot));
        painter.setPen(palette.onPrimary);
        // Leaves out the dot's side: left to right the text box starts at Space::md + 8 +
        // Space::sm and ends Space::lg before the right edge; right to left the two insets swap.
        const QRect textBox = rect().adjusted(rtl ? Space::lg : Space::md + kDot + Space::sm, 0,
                                              rtl ? -(Space::md + kDot + Space::sm) : -Space::lg, 0);
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignHCenter, text());
    }

private:
    static constexpr int kDot = 8;
};

void paintRoomBadge(QPainter& painter, const QRect& rect, QChar letter)
{
    painter.fillRect(rect, roomPrimaryContainer());
    QFont font = painter.font();
    // Scales the letter with the badge in whole pixels: a 72 px square gives 72 * 2 / 5 = 28. The
    // multiplication has to come first, as 2 / 5 alone is 0 in integers.
    font.setPixelSize(rect.height() * 2 / 5);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(KitPalette::textTone(KitPalette::current().primary, roomPrimaryContainer()));
    painter.drawText(rect, Qt::AlignCenter, QString(letter));
}

} // namespace

// Keeps references to the scope and to the clock read from it, so both must outlive the screen.
RoomLobbyScreen::RoomLobbyScreen(ProviderScope& scope, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _clock(*scope.read(sessionClockProvider))
{
    setObjectName(u"roomLobbyScreen"_s);
    // Its texts are English whatever the interface's language, and read left to right.
    setLayoutDirection(Qt::LeftToRight);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(Space::section, Space::xxxl, Space::section, Space::xxxl);
    page->setSpacing(Space::xl);

    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(Space::xl);
    // A fixed-size holder keeps the header from shifting when _renderHeader() deletes the brand
    // and puts in another.
    _brandHost = new QWidget(this);
    _brandHost->setFixedSize(kBrandSide, kBrandSide);
    auto* brandLayout = new QVBoxLayout(_brandHost);
    brandLayout->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(_brandHost, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(Space::xs);
    _company = new KitText(QString(), TextStyle::bodyLargeMedium, &KitPalette::mutedText, this);
    _company->setObjectName(u"roomCompanyName"_s);
    _company->setMaxLines(1);
    names->addWidget(_company);
    _room = new KitText(QString(), {.pixelSize = kRoomNamePixelSize, .weight = QFont::Bold},
                        &KitPalette::currentTitle, this);
    _room->setObjectName(u"roomName"_s);
    _room->setHeading(true);
    _room->setMaxLines(1);
    names->addWidget(_room);
    // The only stretch in the header row, so the names take the spare width and the clock and exit
    // button stay at the far end.
    headerRow->addLayout(names, 1);
    auto* clockColumn = new QVBoxLayout;
    clockColumn->setSpacing(0);
    _time = new KitText(QString(), {.pixelSize = kClockPixelSize, .weight = QFont::Light},
                        &KitPalette::currentTitle, this);
    _time->setObjectName(u"roomClock"_s);
    clockColumn->addWidget(_time, 0, Qt::AlignTrailing);
    _date = new KitText(QString(), TextStyle::bodyLarge, &KitPalette::mutedText, this);
    _date->setObjectName(u"roomDate"_s);
    clockColumn->addWidget(_date, 0, Qt::AlignTrailing);
    headerRow->addLayout(clockColumn);
    _exit = new KitIconButton(this);
    _exit->setObjectName(u"roomExit"_s);
    _exit->setIcon(AppIcon::icon(AppIcon::logout, &KitPalette::mutedText));
    _exit->setToolTip(u"Exit room mode"_s);
    connect(_exit, &QToolButton::clicked, this, &RoomLobbyScreen::_confirmExit);
    headerRow->addWidget(_exit, 0, Qt::AlignTop);
    page->addLayout(headerRow);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(u"background: %1; border: none;"_s.arg(KitPalette::theme().cardBorder.name()));
    page->addWidget(divider);

    // Spinner, empty state and list all take the page's remaining height with stretch 1;
    // _renderBody() shows exactly one of them at a time.
    _spinner = new ProgressSpinner(ProgressSpinner::kDefaultSize, this);
    _spinner->setObjectName(u"roomLoading"_s);
    page->addWidget(_spinner, 1, Qt::AlignCenter);
    _empty = new EmptyState(AppIcon::calendar, QString::fromLatin1(kEmptyDay), this);
    _empty->setObjectName(u"roomEmptyDay"_s);
    page->addWidget(_empty, 1);
    auto* scroll = new KitScrollArea(this);
    _scroll = scroll;
    _list = new QWidget;
    _listColumn = new QVBoxLayout(_list);
    _listColumn->setContentsMargins(0, 0, 0, 0);
    _listColumn->setSpacing(kRowGap);
    scroll->setContent(_list);
    page->addWidget(scroll, 1);

    // Needed before _render(), which formats _now; the first tick comes only after kClockTick.
    _now = _clock.now().toLocalTime();
    _refreshTimer = _clock.createTimer(this);
    connect(_refreshTimer, &ClockTimer::timeout, this, &RoomLobbyScreen::_fetch);
    _refreshTimer->start(kRefreshInterval);
    _clockTimer = _clock.createTimer(this);
    connect(_clockTimer, &ClockTimer::timeout, this, &RoomLobbyScreen::_tick);
    _clockTimer->start(kClockTick);
    // Drawing before the first answer shows the spinner together with whatever names the session
    // already has. The explicit fetch spares the display a wait of one whole refresh interval.
    _render();
    _fetch();
}

// Put together anew at each call, so a changed session reaches the header at the next tick without
// a subscription.
RoomHeader RoomLobbyScreen::header() const
{
    return RoomHeader::of(_schedule, _scope.read(authControllerProvider).valueOrNull());
}

QString RoomLobbyScreen::clockText() const
{
    return _time->text();
}

QString RoomLobbyScreen::dateText() const
{
    return _date->text();
}

QList<QWidget*> RoomLobbyScreen::rows() const
{
    // Finds rows by object name among the direct children, which come in creation order and so in
    // schedule order. _renderBody() deletes what this returns, so a row without that name would
    // stay behind.
    return _list->findChildren<QWidget*>(u"roomMeetingRow"_s, Qt::FindDirectChildrenOnly);
}

QString RoomLobbyScreen::clockOf(const QDateTime& local)
{
    // Hours 0 and 12 both leave 0 and are written as 12: 00:05 gives "12:05", 13:07 gives "1:07".
    // Minutes are padded to two digits.
    const int hour = local.time().hour() % 12;
    return u"%1:%2"_s.arg(hour == 0 ? 12 : hour).arg(local.time().minute(), 2, 10, QLatin1Char('0'));
}

QString RoomLobbyScreen::dateOf(const QDateTime& local)
{
    return roomLobbyLocale().toString(local.date(), u"dddd, d MMMM"_s);
}

QString RoomLobbyScreen::rowTimeOf(const std::optional<QDateTime>& local)
{
    if (!local)
        return {};
    // The AP in the pattern is what switches h to 12-hour counting, so 14:30 becomes "2:30 PM".
    return roomLobbyLocale().toString(local->time(), u"h:mm AP"_s);
}

void RoomLobbyScreen::_fetch()
{
    spawn(_runFetch(this));
}

// Static and given a QPointer because the screen can be destroyed while the request is under way;
// a member coroutine would resume on a dangling this.
QCoro::Task<> RoomLobbyScreen::_runFetch(QPointer<RoomLobbyScreen> page)
{
    // This local shared_ptr keeps the repository alive across the await, even if the provider
    // replaces it meanwhile.
    const std::shared_ptr<RoomRepository> rooms = page->_scope.read(roomRepositoryProvider);
    std::optional<RoomSchedule> loaded;
    try {
        loaded = co_await rooms->schedule();
    } catch (...) {
        // The display keeps what it shows; nothing is reported on a wall screen.
    }
    // The pointer must be checked again after the await, before any member is touched.
    if (!page)
        co_return;
    // Cleared after a failure too, so a failed first load ends the spinner and shows the empty
    // state until a later fetch succeeds.
    page->_firstLoad = false;
    // A failed load leaves loaded empty, and assigning it regardless would wipe the meetings on
    // show.
    if (loaded)
        page->_schedule = std::move(loaded);
    page->_render();
}

void RoomLobbyScreen::_tick()
{
    // Reads the clock afresh instead of adding a second, so late or missed ticks cause no drift.
    _now = _clock.now().toLocalTime();
    _renderHeader();
}

void RoomLobbyScreen::_render()
{
    _renderHeader();
    _renderBody();
}

void RoomLobbyScreen::_renderHeader()
{
    const RoomHeader names = header();
    _company->setText(names.companyName);
    _company->setVisible(!names.companyName.isEmpty());
    _room->setText(names.roomName);
    _time->setText(clockOf(_now));
    _date->setText(dateOf(_now));
    // An address that does not start with http counts as none, so the badge letter stands in for
    // it.
    const QString address = names.hasWebLogo() ? names.logoUrl : QString();
    const QChar letter = names.initial();
    // This runs at each tick, so without the early return the logo would be rebuilt every second.
    // The letter is compared as well because the badge painter captured it by value: going from
    // "Acme" to "Birch" without a logo needs a new image.
    if (_brand && _brandAddress == address && _brand->property("initial").toChar() == letter)
        return;
    // Null on the first pass, which delete accepts; later the old image also drops out of the
    // holder's layout.
    delete _brand;
    _brandAddress = address;
    _brand = new LogoImage(
        _scope, workspaceLogoProvider, address, kBrandSide,
        [letter](QPainter& p, const QRect& r) { paintRoomBadge(p, r, letter); }, _brandHost);
    _brand->setObjectName(u"roomBrand"_s);
    _brand->setProperty("initial", letter);
    _brand->setCornerRadius(kBrandRadius);
    _brand->setTint(roomPrimaryContainer());
    _brand->setAccessibleName(names.companyName.isEmpty() ? names.roomName : names.companyName);
    _brandHost->layout()->addWidget(_brand);
    _brand->show();
}

void RoomLobbyScreen::_renderBody()
{
    const bool loading = _firstLoad && !_schedule;
    // Covers a day without meetings and a first load that failed. Testing _schedule first also
    // guards the dereference, here and in the loop below, which is reached only with a non-empty
    // schedule.
    const bool empty = !loading && (!_schedule || _schedule->items.isEmpty());
    _spinner->setVisible(loading);
    _empty->setVisible(empty);
    _scroll->setVisible(!loading && !empty);
    qDeleteAll(rows());
    // Deleting a layout item does not delete its widget, so the rows go separately above. This
    // loop clears what is left, namely the trailing stretch, which would otherwise pile up with
    // each refresh.
    while (QLayoutItem* item = _listColumn->takeAt(0))
        delete item;
    if (loading || empty)
        return;
    for (const RoomScheduleItem& item : _schedule->items)
        _listColumn->addWidget(_meetingRow(item, _list));
    // Takes the spare height, so a few rows stay at the top instead of spreading out.
    _listColumn->addStretch(1);
}

QWidget* RoomLobbyScreen::_meetingRow(const RoomScheduleItem& item, QWidget* parent)
{
    auto* row = new RoomRowFrame(item.isLiveNow, parent);
    row->setObjectName(u"roomMeetingRow"_s);
    row->setProperty("live", item.isLiveNow);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
    line->setSpacing(Space::xl);
    auto* times = new QWidget(row);
    // The same width in each row lines the titles up, even where a meeting has no times.
    times->setFixedWidth(kTimeColumnWidth);
    auto* timeColumn = new QVBoxLayout(times);
    timeColumn->setContentsMargins(0, 0, 0, 0);
    timeColumn->setSpacing(Space::xxs);
    // Created even without a start time, when its text is empty; the end line below is left out
    // altogether, as its dash would stand alone.
    auto* start =
        new KitText(rowTimeOf(item.startsOn), TextStyle::titleSemibold, &KitPalette::currentTitle, times);
    start->setObjectName(u"roomRowStart"_s);
    timeColumn->addWidget(start);
    if (item.endsOn) {
        auto* end =
            new KitText(u"– "_s + rowTimeOf(item.endsOn), TextStyle::body, &KitPalette::mutedText, times);
        end->setObjectName(u"roomRowEnd"_s);
        timeColumn->addWidget(end);
    }
    timeColumn->addStretch(1);
    line->addWidget(times);
    auto* title = new KitText(item.title, TextStyle::titleBold, &KitPalette::currentTitle, row);
    title->setObjectName(u"roomRowTitle"_s);
    title->setMaxLines(2);
    line->addWidget(title, 1, Qt::AlignVCenter);
    // Liveness comes from the server's flag alone; the start and end times are not compared with
    // the clock.
    if (item.isLiveNow)
        line->addWidget(new RoomLivePill(row), 0, Qt::AlignVCenter);
    return row;
}

void RoomLobbyScreen::_confirmExit()
{
    auto* dialog =
        new ConfirmDialog(u"Exit room mode?"_s,
                          u"This screen will sign out and return to the setup screen. You will need "
                          "the pairing code to set it up again."_s,
                          u"Exit"_s, window());
    dialog->setObjectName(u"roomExitDialog"_s);
    dialog->cancelButton()->setText(u"Cancel"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The handler takes the scope's address, not this, so signing out does not depend on the
    // screen still existing.
    ProviderScope* scope = &_scope;
    connect(dialog, &QDialog::accepted, dialog,
            [scope] { spawn(scope->read(authControllerProvider.notifier).signOut()); });
    // Returns at once, unlike exec(), so the clock and the refreshes go on behind the question;
    // the dialog deletes itself when closed.
    dialog->open();
}

} // namespace quorvel
