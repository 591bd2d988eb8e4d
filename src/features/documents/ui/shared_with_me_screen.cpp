/*
 * Loads the people who share with the user, then the meetings and tasks of the chosen person, and
 * draws both as read-only cards. One coroutine fetches the people and picks the first; picking or
 * refreshing starts a second one that fetches both lists together. Each stores its outcome in the
 * members and flags, then calls _render(), which throws the old body away and builds a new one
 * from that state. State therefore has to be set before _render() runs. Both coroutines can
 * outlive the widget, so they check a QPointer after waiting, before they touch a member.
 */
#include "features/documents/ui/shared_with_me_screen.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_badge.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/centred_holder.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/reload_key.h"
#include "core/widgets/text_style.h"
#include "features/meetings/meetings_providers.h"
#include "features/meetings/meetings_repository.h"
#include "features/meetings/meetings_routes.h"
#include "router/screen_registry.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Full-alpha ARGB values. The orange marks signature tasks; the two reds are the light and dark
// forms of a bad task status.
constexpr QRgb kOrange = 0xFFE8710A;
constexpr QRgb kPaleRed = 0xFFE57373;
constexpr QRgb kDarkRed = 0xFFB71C1C;

// One person who shares: a round avatar with the initials and the name. The chosen one is green.
class SourceChip : public QAbstractButton {
public:
    SourceChip(const SharedSource& source, bool selected, QWidget* parent)
        : QAbstractButton(parent)
        , _initials(SharedWithMeScreen::_initials(source.display()))
        , _selected(selected)
    {
        setObjectName(u"sharedSourceChip"_s);
        setProperty("sourceId", source.id);
        setText(source.display());
        setCheckable(true);
        setChecked(selected);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

    // The 28 covers the gaps paintEvent() uses: 6 before the avatar, 8 between avatar and name, 10
    // after the name, plus 4 to spare. A name 60 wide gives a chip of 26 + 28 + 60 = 114 by 38.
    // Changing a gap in the painting means changing this sum as well.
    QSize sizeHint() const override
    {
        // Wide enough for the bold label of the chosen chip.
        QFont bold = font();
        bold.setBold(true);
        return {kAvatar + 28 + QFontMetrics(bold).horizontalAdvance(text()), kAvatar + 12};
    }

protected:
    // A tap picks the person; the chip shows the choice the screen made, it does not toggle itself.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor green(KitPalette::kGreen);
        const QColor accent = _selected ? green : QColor(KitPalette::kBlue);
        const double border = _selected ? 2.0 : 1.0;
        // A pen is centred on its path, so the frame moves in by half the border to keep the whole
        // stroke inside the widget: 1 pixel for the chosen chip, half a pixel for the others.
        const QRectF frame = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
        p.setPen(QPen(_selected ? green : KitPalette::current().outline, border));
        p.setBrush(_selected ? KitPalette::tint(green, 0.10) : QColor(Qt::transparent));
        p.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The avatar sits on the leading side and is mirrored by hand, since painting at fixed
        // coordinates does not follow the layout direction. In a chip 114 wide its left edge is at
        // 6, or at 114 - 6 - 26 = 82 from right to left.
        const QRectF avatar(rtl ? width() - 6 - kAvatar : 6, 6, kAvatar, kAvatar);
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(avatar);
        QFont small = font();
        small.setPixelSize(FontSize::overline);
        small.setBold(true);
        p.setFont(small);
        p.setPen(Qt::white);
        p.drawText(avatar, Qt::AlignCenter, _initials);
        QFont label = font();
        label.setBold(_selected);
        p.setFont(label);
        p.setPen(_selected ? green : KitPalette::current().title);
        // Both forms give the name the same width. In a chip 114 wide it runs from 40 to 104
        // beside a left avatar and from 10 to 74 beside a right one.
        const QRectF textRect = rtl ? QRectF(10, 0, avatar.left() - 18, height())
                                    : QRectF(avatar.right() + 8, 0, width() - avatar.right() - 18, height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading, text());
        if (hasFocus()) {
            // The focus ring lies 2 pixels inside the frame, and its radius shrinks by the same 2
            // so that both outlines stay parallel around the round ends.
            p.setPen(QPen(KitPalette::current().primary, 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(frame.adjusted(2, 2, -2, -2), frame.height() / 2 - 2, frame.height() / 2 - 2);
        }
    }

private:
    static constexpr int kAvatar = 26;
    QString _initials;
    bool _selected;
};

// The two lists of one source at once; either failing fails both.
struct SharedData {
    QList<MeetingInvitation> meetings;
    QList<SharedTask> tasks;
    // When set, both lists are empty, so a half-loaded person is not shown as one with nothing
    // shared.
    bool failed = false;
};

// Failures do not leave this coroutine as exceptions; the caller reads them from the failed flag.
// The repository pointer and the id are taken by value so that they live in the coroutine frame
// for as long as the requests run.
QCoro::Task<SharedData> loadBoth(std::shared_ptr<MeetingsRepository> repository, QString sourceId)
{
    // Both requests leave before either answer is awaited.
    QCoro::Task<MeetingInvitationsResponse> meetings = repository->sharedMeetings(sourceId);
    QCoro::Task<QList<SharedTask>> tasks = repository->sharedTasks(sourceId);
    SharedData data;
    try {
        // A QCoro task starts when it is created and keeps its exception until it is awaited. Each
        // await thus has its own try block, and the second answer is still waited for when the
        // first request failed.
        data.meetings = (co_await std::move(meetings)).meetings;
    } catch (...) {
        data.failed = true;
    }
    try {
        data.tasks = co_await std::move(tasks);
    } catch (...) {
        data.failed = true;
    }
    if (data.failed) {
        data.meetings.clear();
        data.tasks.clear();
    }
    co_return data;
}

} // namespace

// The scope and the clock are kept as references, so both must outlive the screen.
SharedWithMeScreen::SharedWithMeScreen(ProviderScope& scope, Clock* clock, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _clock(clock ? *clock : Clock::system())
{
    ReloadKey::install(this, [this] { refresh(); });
    setObjectName(u"sharedWithMeScreen"_s);
    auto* content = new QWidget;
    // Must exist before the first _render(), which adds the body to this layout.
    _holder = new QVBoxLayout(content);
    _holder->setContentsMargins(0, 0, 0, 0);
    auto* reload = new KitIconButton;
    reload->setObjectName(u"sharedRefresh"_s);
    reload->setIcon(AppIcon::icon(AppIcon::refresh, [] { return KitPalette::current().title; }));
    reload->setToolTip(L10n::t(u"Refresh"_s));
    connect(reload, &QAbstractButton::clicked, this, &SharedWithMeScreen::refresh);
    auto* page = new PageScaffold(L10n::t(u"Shared with me"_s), content, {reload}, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    // The sources flag starts out true, so this first body is the spinner.
    _render();
    spawn(_loadSources());
}

// --- loading -------------------------------------------------------------------------------------------

QCoro::Task<> SharedWithMeScreen::_loadSources()
{
    // The widget may be destroyed while the request is on its way. The coroutine then resumes with
    // a dangling this, and only this guard can tell.
    const QPointer<SharedWithMeScreen> self(this);
    // Clearing the earlier failure together with setting the loading flag makes a retry show the
    // spinner in place of the error box.
    _loadingSources = true;
    _sourcesFailed = false;
    _render();
    // The local pointer keeps the repository alive across the wait, whatever becomes of the
    // scope's own copy.
    const std::shared_ptr<MeetingsRepository> repository = _scope.read(meetingsRepositoryProvider);
    QList<SharedSource> sources;
    bool failed = false;
    try {
        sources = co_await repository->loadSharedSources();
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    // After a failure the local list is still empty, so the people are cleared and nobody is
    // picked below.
    _sources = sources;
    _sourcesFailed = failed;
    _loadingSources = false;
    _render();
    // The first person is chosen without a tap. This comes after the flags are settled, because
    // _pick() renders again, and with the loading flag still set that would draw the full-page
    // spinner.
    if (!_sources.isEmpty())
        _pick(_sources.first());
}

// Runs inside a chip's click. The loading coroutine executes up to its first wait before control
// returns here, so the chips are normally rebuilt with the new choice already by then.
void SharedWithMeScreen::_pick(const SharedSource& source)
{
    if (_selected && _selected->id == source.id)
        return;
    _selected = source;
    // Emptied at once so that meetings() and tasks() do not report the previous person's items
    // under the new selection while the load runs.
    _meetings.clear();
    _tasks.clear();
    spawn(_loadData(source));
}

// Without a chosen person there is nothing to load and the call does nothing. Otherwise the old
// lists stay in the members, hidden behind the spinner, until the answer replaces them.
void SharedWithMeScreen::refresh()
{
    if (_selected)
        spawn(_loadData(*_selected));
}

// The source is taken by value: a reference into the selection or into a chip's handler could
// change or vanish during the wait.
QCoro::Task<> SharedWithMeScreen::_loadData(SharedSource source)
{
    const QPointer<SharedWithMeScreen> self(this);
    // Names the person whose answer is wanted. If A is picked and then B before A answers, this
    // holds B, so A's answer is ignored and the spinner stays until B's arrives.
    _loadingId = source.id;
    _loadingData = true;
    _dataFailed = false;
    _render();
    std::shared_ptr<MeetingsRepository> repository = _scope.read(meetingsRepositoryProvider);
    const SharedData data = co_await loadBoth(std::move(repository), source.id);
    // A late answer for a person the user has since left is dropped.
    if (!self || _loadingId != source.id)
        co_return;
    _meetings = data.meetings;
    _tasks = data.tasks;
    _dataFailed = data.failed;
    _loadingData = false;
    _render();
}

// --- rules ---------------------------------------------------------------------------------------------

QString SharedWithMeScreen::_initials(const QString& display)
{
    const QString trimmed = display.trimmed();
    if (trimmed.isEmpty())
        return u"?"_s;
    // Static so that the pattern is compiled once. The text is not blank at this point, so the
    // split yields at least one part and first() has something to return.
    static const QRegularExpression blanks(u"\\s+"_s);
    const QStringList parts = trimmed.split(blanks, Qt::SkipEmptyParts);
    // With two or more words the middle ones are skipped: "north sales team" gives "NT". A single
    // word gives its first two letters, "support" becoming "SU", and a one-letter name gives just
    // that letter.
    const QString initials =
        parts.size() >= 2 ? parts.first().left(1) + parts.last().left(1) : parts.first().left(2);
    return initials.toUpper();
}

// Matches parts of words without regard to case, so "Signed by all" counts as signed.
QColor SharedWithMeScreen::_statusColor(const QString& status, bool dark)
{
    const QString s = status.toLower();
    const auto any = [&s](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(),
                           [&s](const char* w) { return s.contains(QLatin1String(w)); });
    };
    // Tested before the green words, so a status holding both kinds, such as "Approved, overdue",
    // comes out red.
    if (any({"overdue", "declined", "rejected"}))
        return QColor(dark ? kDarkRed : kPaleRed);
    if (any({"signed", "approved", "completed"}))
        return QColor(KitPalette::kGreen);
    return (dark ? KitPalette::dark() : KitPalette::light()).muted;
}

// One pass keeps two candidates: the earliest start after now and the latest start overall. With
// now at March 10, starts on March 3, 20 and 12 give March 12, while March 3 and 5 give March 5.
// The sessions need no particular order, and invalid starts are skipped.
QDateTime SharedWithMeScreen::_meetingWhen(const MeetingInvitation& meeting, const QDateTime& now)
{
    QDateTime next;
    QDateTime latest;
    for (const MeetingSession& session : meeting.sessions) {
        const QDateTime& start = session.sessionStart;
        if (!start.isValid())
            continue;
        // Strictly later: a session starting exactly now is not a next one, though it can still be
        // returned as the latest.
        if (start > now && (!next.isValid() || start < next))
            next = start;
        if (!latest.isValid() || start > latest)
            latest = start;
    }
    return next.isValid() ? next : latest;
}

QString SharedWithMeScreen::_dateText(const QDateTime& when)
{
    // The conversion to local time comes before the date is taken, as it can change the day: 02:00
    // UTC on December 3 is "Dec 2, 2026" five hours west of UTC. The fixed locale keeps the month
    // name independent of the system's language. Callers check that the time is valid first.
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(when.toLocalTime().date(), u"MMM d, yyyy"_s);
}

// --- views ---------------------------------------------------------------------------------------------

void SharedWithMeScreen::_render()
{
    QWidget* next = nullptr;
    // The order of these tests matters. The list of people is also empty while loading and after a
    // failure, so emptiness means "nothing shared" only once both are ruled out.
    if (_loadingSources) {
        next = centredHolder(new ProgressSpinner);
        next->setObjectName(u"sharedLoading"_s);
    } else if (_sourcesFailed) {
        next = centredHolder(_failure(nullptr, true));
    } else if (_sources.isEmpty()) {
        auto* empty = new QWidget;
        auto* column = new QVBoxLayout(empty);
        column->addStretch(1);
        column->addWidget(new EmptyState(AppIcon::inbox, L10n::t(u"Nothing shared with you yet"_s)));
        KitText* hint =
            new KitText(L10n::t(u"When an administrator shares another person's meetings and tasks with "
                                u"you, they'll show up here."_s),
                        TextStyle::label, KitPalette::currentMuted, empty);
        hint->setAlignment(Qt::AlignHCenter);
        column->addWidget(hint);
        column->addStretch(1);
        next = empty;
        next->setObjectName(u"sharedEmpty"_s);
    } else {
        next = _page();
    }
    if (_body) {
        // Out of the layout at once, deleted from the event loop: this may run inside a chip's click.
        _body->hide();
        _body->deleteLater();
    }
    // Replaced in the same call that retires the old body, so later code does not reach a widget
    // that is waiting to be deleted.
    _body = next;
    _holder->addWidget(_body, 1);
}

// Serves both failures, of the whole screen and of one person's items; the flag decides what the
// retry button loads again.
QWidget* SharedWithMeScreen::_failure(QWidget* parent, bool sourcesFailed)
{
    auto* box = new QWidget(parent);
    box->setObjectName(u"sharedFailure"_s);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(Space::lg);
    column->addWidget(
        new AppIconView(AppIcon::cloudOff, IconSize::statusSignSmall, KitPalette::currentMuted, box), 0,
        Qt::AlignHCenter);
    KitText* message = new KitText(L10n::t(u"Couldn’t load what was shared with you."_s),
                                   TextStyle::bodySemibold, KitPalette::currentMuted, box);
    message->setObjectName(u"sharedFailureText"_s);
    message->setAlignment(Qt::AlignHCenter);
    column->addWidget(message);
    QPushButton* retry = KitButton::filled(L10n::t(u"Retry"_s), box, AppIcon::refresh);
    retry->setObjectName(u"sharedRetry"_s);
    // When the people failed to load nobody is chosen, and refresh() would return without doing
    // anything, so this retry has to start from the list of people.
    if (sourcesFailed)
        connect(retry, &QPushButton::clicked, this, [this] { spawn(_loadSources()); });
    else
        connect(retry, &QPushButton::clicked, this, &SharedWithMeScreen::refresh);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    return box;
}

QWidget* SharedWithMeScreen::_page()
{
    auto* page = new CenteredColumn(kMaxWidth, QMargins(Space::xxl, Space::xl, Space::xxl, Space::xl));
    QWidget* host = page->host();
    QVBoxLayout* column = page->column();
    column->setSpacing(Space::lg);

    auto* banner = new QWidget(host);
    banner->setObjectName(u"sharedBanner"_s);
    // Lets a plain QWidget draw the background given in its style sheet. The rule selects by
    // object name, so it leaves the child widgets alone, and it stops matching if the name above
    // is changed on its own.
    banner->setAttribute(Qt::WA_StyledBackground);
    // The ARGB form of the name carries the tint's alpha into the style sheet; the default form
    // would drop it.
    banner->setStyleSheet(u"#sharedBanner { background: %1; border-radius: 12px; }"_s.arg(
        KitPalette::tint(QColor(KitPalette::kBlue), 0.10).name(QColor::HexArgb)));
    auto* bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(Space::lgPlus, Space::lg, Space::lgPlus, Space::lg);
    bannerRow->setSpacing(Space::mdPlus);
    bannerRow->addWidget(
        new AppIconView(
            AppIcon::visibility, IconSize::action, [] { return QColor(KitPalette::kBlue); }, banner),
        0, Qt::AlignTop);
    bannerRow->addWidget(
        new KitText(L10n::t(u"You can open and read everything here. You can't change or act on "
                            u"it — that stays with the original owner."_s),
                    TextStyle::label, KitPalette::currentTitle, banner),
        1);
    column->addWidget(banner);

    column->addWidget(
        new KitText(L10n::t(u"Viewing"_s), TextStyle::captionLargeSemibold, KitPalette::currentMuted, host));
    column->addWidget(_chips(host));

    // Only the part under the chips changes with the state of the data, so another person can be
    // picked while one is loading or has failed.
    if (_loadingData) {
        auto* spinner = centredHolder(new ProgressSpinner);
        spinner->setObjectName(u"sharedDataLoading"_s);
        spinner->setMinimumHeight(Size::loadingAreaLarge);
        column->addWidget(spinner);
    } else if (_dataFailed) {
        column->addWidget(_failure(host, false));
    } else {
        column->addWidget(_sections(host));
    }
    column->addStretch(1);
    auto* scroll = new KitScrollArea;
    scroll->setObjectName(u"sharedPage"_s);
    scroll->setContent(page);
    return scroll;
}

// Puts the chips on one line that scrolls sideways when the people do not fit.
QWidget* SharedWithMeScreen::_chips(QWidget* parent)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, Space::xs);
    line->setSpacing(Space::md);
    for (const SharedSource& source : std::as_const(_sources)) {
        auto* chip = new SourceChip(source, _selected && _selected->id == source.id, row);
        // The handler holds its own copy of the source, so it does not depend on the list of
        // people staying unchanged.
        connect(chip, &QAbstractButton::clicked, this, [this, source] { _pick(source); });
        line->addWidget(chip);
    }
    line->addStretch(1);
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(u"sharedSources"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // Keyboard focus goes to the chips themselves and does not stop at the scroll area around
    // them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(row);
    // Has to follow setWidget(), which switches the row's background filling on. Together with the
    // viewport's setting it lets the page show through.
    row->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // Read after the chips were added, since the hint depends on them. The extra height is room
    // for the horizontal scroll bar, which would otherwise take its space from the chips, as
    // vertical scrolling is hidden.
    scroll->setFixedHeight(row->sizeHint().height() + Space::lgPlus);
    return scroll;
}

QWidget* SharedWithMeScreen::_sectionTitle(AppIcon::Glyph icon, const QString& title, qsizetype count,
                                           QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, Space::md, 0, 0);
    row->setSpacing(Space::md);
    row->addWidget(new AppIconView(icon, IconSize::medium, KitPalette::currentTitle, header));
    KitText* label = new KitText(title, TextStyle::subtitleBold, KitPalette::currentTitle, header);
    label->setHeading(true);
    row->addWidget(label);
    auto* pill = new AppPill(QString::number(count), KitPalette::current().primary, {}, header);
    pill->setObjectName(u"sharedSectionCount"_s);
    row->addWidget(pill);
    row->addStretch(1);
    return header;
}

// Both headings appear even for an empty list, with a count of 0 and a line of text in place of
// cards.
QWidget* SharedWithMeScreen::_sections(QWidget* parent)
{
    auto* sections = new QWidget(parent);
    sections->setObjectName(u"sharedSections"_s);
    auto* column = new QVBoxLayout(sections);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::md);
    column->addWidget(_sectionTitle(AppIcon::eventNote, L10n::t(u"Meetings"_s), _meetings.size(), sections));
    if (_meetings.isEmpty()) {
        KitText* none = new KitText(L10n::t(u"No meetings shared."_s), TextStyle::label,
                                    KitPalette::currentMuted, sections);
        none->setObjectName(u"sharedNoMeetings"_s);
        column->addWidget(none);
    }
    for (const MeetingInvitation& m : std::as_const(_meetings))
        column->addWidget(_meetingCard(m, sections));
    column->addWidget(_sectionTitle(AppIcon::checklist, L10n::t(u"Tasks"_s), _tasks.size(), sections));
    if (_tasks.isEmpty()) {
        KitText* none =
            new KitText(L10n::t(u"No tasks shared."_s), TextStyle::label, KitPalette::currentMuted, sections);
        none->setObjectName(u"sharedNoTasks"_s);
        column->addWidget(none);
    }
    for (const SharedTask& t : std::as_const(_tasks))
        column->addWidget(_taskCard(t, sections));
    return sections;
}

QWidget* SharedWithMeScreen::_meetingCard(const MeetingInvitation& meeting, QWidget* parent)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::lg);
    row->addWidget(
        new AppIconBadge(AppIcon::eventNote, QColor(KitPalette::kBlue), AppIconBadge::kDefaultSize, content),
        0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxsPlus);
    KitText* title =
        new KitText(meeting.meetingTitle.isEmpty() ? L10n::t(u"Untitled meeting"_s) : meeting.meetingTitle,
                    TextStyle::bodyLargeSemibold, KitPalette::currentTitle, content);
    title->setObjectName(u"sharedMeetingTitle"_s);
    title->setMaxLines(2);
    texts->addWidget(title);
    if (!meeting.workspaceNames.isEmpty()) {
        KitText* workspace = new KitText(meeting.workspaceNames.first(), TextStyle::captionLarge,
                                         KitPalette::currentMuted, content);
        workspace->setObjectName(u"sharedMeetingWorkspace"_s);
        texts->addWidget(workspace);
    }
    // The clock is read once, so the choice of session and the pill below are judged against the
    // same instant.
    const QDateTime now = _clock.now();
    const QDateTime when = _meetingWhen(meeting, now);
    if (when.isValid()) {
        KitText* date =
            new KitText(_dateText(when), TextStyle::captionLarge, KitPalette::currentMuted, content);
        date->setObjectName(u"sharedMeetingDate"_s);
        texts->addWidget(date);
    }
    // Past covers a latest session that has begun as well as a meeting with no valid start, which
    // also gets no date line.
    const bool upcoming = when.isValid() && when > now;
    auto* pill = new AppPill(upcoming ? L10n::t(u"Upcoming"_s) : L10n::t(u"Past"_s),
                             upcoming ? QColor(KitPalette::kBlue) : KitPalette::current().muted, {}, content);
    pill->setObjectName(u"sharedMeetingWhen"_s);
    texts->addWidget(pill, 0, Qt::AlignLeading);
    row->addLayout(texts, 1);
    row->addWidget(
        new AppIconView(AppIcon::chevronForward, IconSize::action, KitPalette::currentMuted, content));
    // The card's handler owns a copy of the meeting, so a tap does not reach into a list that a
    // reload may have replaced.
    auto* card = new AppListCard(
        content, [this, meeting] { _openMeeting(meeting); }, AppListCard::kInsets, AppListCard::kMargin,
        parent);
    card->setObjectName(u"sharedMeetingCard"_s);
    card->setProperty("meetingId", meeting.meetingId);
    return card;
}

// Only a signature task can be opened, and only through its meeting. That meeting is looked up by
// id among the meetings shared by the same person, which arrive in the same load as the tasks.
QWidget* SharedWithMeScreen::_taskCard(const SharedTask& task, QWidget* parent)
{
    const bool signature = task.isSignature();
    std::optional<MeetingInvitation> linked;
    if (signature) {
        for (const MeetingInvitation& m : std::as_const(_meetings)) {
            if (m.meetingId == task.meetingId) {
                linked = m;
                break;
            }
        }
    }
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::lg);
    auto* badge = new AppIconBadge(signature ? AppIcon::edit : AppIcon::checklist,
                                   QColor(signature ? kOrange : KitPalette::kPurple),
                                   AppIconBadge::kDefaultSize, content);
    badge->setObjectName(u"sharedTaskBadge"_s);
    row->addWidget(badge, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxsPlus);
    KitText* title = new KitText(task.title.isEmpty() ? L10n::t(u"Task"_s) : task.title,
                                 TextStyle::bodyLargeSemibold, KitPalette::currentTitle, content);
    title->setObjectName(u"sharedTaskTitle"_s);
    title->setMaxLines(2);
    texts->addWidget(title);
    if (!task.subtitle.isEmpty()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(Space::sm);
        line->addWidget(
            new AppIconView(AppIcon::stickyNote, IconSize::tiny, KitPalette::currentMuted, content));
        line->addWidget(
            new KitText(task.subtitle, TextStyle::captionLarge, KitPalette::currentMuted, content), 1);
        texts->addLayout(line);
    }
    if (const QDateTime due = task.due(); due.isValid()) {
        KitText* dueText = new KitText(L10n::t(u"Due"_s) + u' ' + _dateText(due), TextStyle::captionLarge,
                                       KitPalette::currentMuted, content);
        dueText->setObjectName(u"sharedTaskDue"_s);
        texts->addWidget(dueText);
    }
    if (!task.status.isEmpty()) {
        auto* status = new AppPill(task.status, _statusColor(task.status, AppTheme::isDark()), {}, content);
        status->setObjectName(u"sharedTaskStatus"_s);
        texts->addWidget(status, 0, Qt::AlignLeading);
    }
    row->addLayout(texts, 1);
    // Stays empty for an ordinary task and for a signature task whose meeting is not in the list.
    // The chevron is added under the same condition, so it appears just where a tap has somewhere
    // to go.
    std::function<void()> onTap;
    if (linked) {
        auto* chevron =
            new AppIconView(AppIcon::chevronForward, IconSize::action, KitPalette::currentMuted, content);
        chevron->setObjectName(u"sharedTaskChevron"_s);
        row->addWidget(chevron);
        onTap = [this, meeting = *linked] { _openMeeting(meeting); };
    }
    auto* card =
        new AppListCard(content, std::move(onTap), AppListCard::kInsets, AppListCard::kMargin, parent);
    card->setObjectName(u"sharedTaskCard"_s);
    return card;
}

void SharedWithMeScreen::_openMeeting(const MeetingInvitation& meeting)
{
    // Looked up at the time of the tap; without a navigator around the screen the tap has no
    // effect.
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        return;
    // The owner's meeting, read by someone it was shared with: the page's view-only form, without
    // the owner's answer, start, join or publish actions.
    MeetingInvitation viewOnly = meeting;
    // Set on the copy, so the meeting kept in the screen's list is left as it was loaded.
    viewOnly.accessOnly = true;
    screenRegistry().pushOn(navigator, _scope, MeetingDetailRoute{viewOnly, std::nullopt});
}

} // namespace quorvel
