/*
 * Shows the chat list under a search field, with a floating button for new chats and a status
 * button in the bar. _threads, _hits and _query are the shared state, and _rebuild() turns them
 * into model rows and picks the spinner, list or empty page. Loads come from the poll timer, hub
 * events, Refresh, F5 and the return from a conversation; searches wait for a pause in typing.
 * Coroutines that use the screen after a wait check a QPointer first, since it can be closed
 * meanwhile.
 */
#include "features/messaging/ui/chats_screen.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/content_width_limiter.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/list_screen_frame.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/presence_dot.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/tap_card.h"
#include "core/widgets/text_style.h"
#include "features/guest/guest_routes.h"
#include "features/messaging/chat_realtime.h"
#include "features/messaging/chat_time.h"
#include "features/messaging/messaging_providers.h"
#include "features/messaging/ui/chat_list_view.h"
#include "features/messaging/ui/chat_photo_cache.h"
#include "features/messaging/ui/conversation_screen.h"
#include "features/messaging/ui/new_chat_screen.h"
#include "features/presence/presence_controller.h"
#include "features/presence/presence_providers.h"
#include "features/presence/presence_routes.h"
#include "router/screen_registry.h"
#include "session/session_clock_provider.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kNewButton = 56;
constexpr int kStatusDot = 16;

// Only "dnd" and "away" are shown as chosen; an empty or other value counts as "online".
QString statusShown(const QString& manual)
{
    if (manual == u"dnd"_s || manual == u"away"_s)
        return manual;
    return u"online"_s;
}

// The stretches above and below share the spare height, which keeps the child in the middle. The
// page has no parent yet; the caller has to put it into a layout or stack.
QWidget* centred(QWidget* child)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(child, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

// Icon and texts are children of one TapCard, so the whole row is a single click target. The name
// becomes the object name, and the subtitle is limited to two lines. The card has no parent until
// the caller adds it to a layout.
TapCard* menuRow(const char* name, AppIcon::Glyph glyph, const QString& title, const QString& subtitle)
{
    auto* row = new TapCard(TapCard::Look::row);
    row->setObjectName(QString::fromLatin1(name));
    row->setText(title);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(Space::xxl, Space::lg, Space::xxl, Space::lg);
    layout->setSpacing(Space::xl);
    auto* icon = new AppIconView(
        glyph, IconSize::large, [] { return QColor::fromRgba(kChatAccent); }, row);
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(Space::xxs);
    lines->addWidget(new KitText(
        title, TextStyle::bodyLargeSemibold, [] { return KitPalette::current().title; }, row));
    auto* sub = new KitText(
        subtitle, TextStyle::label, [] { return KitPalette::current().muted; }, row);
    sub->setMaxLines(2);
    lines->addWidget(sub);
    layout->addLayout(lines, 1);
    return row;
}

} // namespace

// _clock is declared ahead of the timers in the class, and members are set up in that order, so
// createTimer() has its clock. The order in the body matters too: _rebuild() and load() need the
// widgets and the model made above them, so they come near the end.
ChatsScreen::ChatsScreen(ProviderScope& scope, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _clock(*scope.read(sessionClockProvider))
    , _pollTimer(_clock.createTimer(this))
    , _reloadTimer(_clock.createTimer(this))
    , _searchTimer(_clock.createTimer(this))
{
    setObjectName(u"chatsScreen"_s);
    _reloadTimer->setSingleShot(true);
    _searchTimer->setSingleShot(true);

    _search = new AppSearchField(L10n::t(u"Search conversations & messages"_s),
                                 [this](const QString& text) { setQuery(text); });
    auto* searchRow = new QWidget;
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(0, 0, Space::lg, 0);
    searchLayout->setSpacing(0);
    searchLayout->addWidget(_search, 1);
    // Refresh stands in for the pull gesture of a touch list.
    QPushButton* refresh = ListScreenFrame::newRefreshButton(searchRow);
    searchLayout->addWidget(refresh);
    connect(refresh, &QAbstractButton::clicked, this, [this] { spawn(load()); });
    auto* f5 = new QShortcut(QKeySequence::Refresh, this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] { spawn(load()); });

    _model = new ChatListModel(this);
    _photos = new ChatPhotoCache(scope, this);
    _list = new ChatListView;
    _list->setObjectName(u"chatsList"_s);
    _list->setAccessibleName(L10n::t(u"Chats"_s));
    _list->setModel(_model);
    const std::shared_ptr<PresenceController> presence = scope.read(presenceControllerProvider);
    // The delegate gets callbacks rather than values, so a changed presence or photo needs only
    // the viewport repaint connected below, not new rows.
    _list->setItemDelegate(new ChatListDelegate(
        {.timeLabel = [this](const std::optional<QDateTime>& t) { return formatChatTime(t, _clock.now()); },
         .presence = [presence](const QString& userId) -> std::optional<QColor> {
             return presenceColor(presence->statusFor(userId));
         },
         .photo = [this](const QString& url) { return _photos->photo(url); }},
        _list));
    connect(_photos, &ChatPhotoCache::changed, _list->viewport(), [this] { _list->viewport()->update(); });
    connect(_list, &ChatListView::rowActivated, this, &ChatsScreen::_activate);
    connect(presence.get(), &PresenceController::changed, _list->viewport(),
            [this] { _list->viewport()->update(); });

    _spinnerPage = centred(new ProgressSpinner);
    _spinnerPage->setObjectName(u"chatsLoading"_s);
    _emptyTitle =
        new KitText(QString(), TextStyle::subtitleSemibold, [] { return KitPalette::current().title; });
    _emptyTitle->setObjectName(u"chatsEmptyTitle"_s);
    _emptyTitle->setAlignment(Qt::AlignHCenter);
    auto* hint = new KitText(L10n::t(u"Start a chat with the compose button."_s), TextStyle::body,
                             [] { return KitPalette::current().muted; });
    hint->setObjectName(u"chatsEmptyHint"_s);
    hint->setAlignment(Qt::AlignHCenter);
    auto* emptyColumn = new QWidget;
    auto* emptyLayout = new QVBoxLayout(emptyColumn);
    emptyLayout->setSpacing(Space::md);
    emptyLayout->addWidget(
        new AppIconView(AppIcon::chat, IconSize::heroSmall, [] { return KitPalette::current().muted; }), 0,
        Qt::AlignHCenter);
    emptyLayout->addWidget(_emptyTitle);
    emptyLayout->addWidget(hint);
    _emptyPage = centred(emptyColumn);
    _emptyPage->setObjectName(u"chatsEmpty"_s);

    _stack = new QStackedWidget;
    _stack->addWidget(_spinnerPage);
    _stack->addWidget(_list);
    _stack->addWidget(_emptyPage);

    _bodyHost = new QWidget;
    auto* body = new QVBoxLayout(_bodyHost);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(searchRow);
    body->addWidget(_stack, 1);
    _new = new QToolButton(_bodyHost);
    _new->setObjectName(u"chatsNewButton"_s);
    _new->setToolTip(L10n::t(u"New"_s));
    _new->setAccessibleName(L10n::t(u"New"_s));
    _new->setIcon(AppIcon::icon(AppIcon::add, QColor(Qt::white)));
    _new->setIconSize(QSize(26, 26));
    _new->setFixedSize(kNewButton, kNewButton);
    // Half of 56 gives a radius of 28, which makes the square button a circle.
    _new->setStyleSheet(u"QToolButton { background: %1; border: none; border-radius: %2px; }"_s.arg(
        QColor::fromRgba(kChatAccent).name(), QString::number(kNewButton / 2)));
    connect(_new, &QToolButton::clicked, this, &ChatsScreen::showCreateMenu);
    // The new-chat button floats over the body and is in no layout, so the filter watches the
    // body's size and direction to place it.
    _bodyHost->installEventFilter(this);

    _status = new QToolButton;
    _status->setObjectName(u"chatStatusButton"_s);
    _status->setToolTip(L10n::t(u"Set your status"_s));
    _status->setAccessibleName(L10n::t(u"Set your status"_s));
    _status->setAutoRaise(true);
    _status->setFixedSize(Size::iconButtonSmall, Size::iconButtonSmall);
    _statusDot =
        new PresenceDot(statusShown(presence->manual()), kStatusDot, QColor(Qt::transparent), _status);
    // Without this the dot would take clicks meant for the button under it.
    _statusDot->setAttribute(Qt::WA_TransparentForMouseEvents);
    // (36 - 16) / 2 is 10, so the dot starts 10 pixels in from the left and from the top.
    _statusDot->move((36 - kStatusDot) / 2, (36 - kStatusDot) / 2);
    connect(_status, &QToolButton::clicked, this,
            [this] { screenRegistry().open(this, _scope, PresencePickerRoute{}); });
    connect(presence.get(), &PresenceController::changed, this, &ChatsScreen::_followStatus);

    auto* page =
        new PageScaffold(L10n::t(u"Chats"_s),
                         new ContentWidthLimiter(_bodyHost, ContentWidthLimiter::kPageMaxWidth), {_status});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);

    _realtime = scope.read(chatRealtimeProvider);
    // Each event starts the single-shot timer anew: events at 0, 200 and 500 ms lead to one load,
    // at 900 ms.
    connect(_realtime.get(), &ChatRealtime::events, this, [this] { _reloadTimer->start(kQuietPeriod); });
    spawn(_realtime->ensureConnected());
    connect(_reloadTimer, &ClockTimer::timeout, this, [this] { spawn(load()); });
    connect(_pollTimer, &ClockTimer::timeout, this, [this] { spawn(load()); });
    // The number is raised as the search goes out, so an answer to an earlier search no longer
    // matches it.
    connect(_searchTimer, &ClockTimer::timeout, this,
            [this] { spawn(_runSearch(_pendingSearch, ++_searchAsk)); });
    // _loading is still true here, so this shows the spinner until the first load answers.
    _rebuild();
    spawn(load());
    _pollTimer->start(kPollInterval);
}

ChatsScreen::~ChatsScreen()
{
    // The timers are child objects and outlive this body, so they are stopped before the members
    // their handlers use go away.
    _pollTimer->stop();
    _reloadTimer->stop();
    _searchTimer->stop();
}

bool ChatsScreen::isSearching() const
{
    // Spaces at the ends do not count: " a " is one character and only filters the list, while
    // "an" also searches.
    return _query.trimmed().size() >= 2;
}

// Matches without regard to case in the title or in a participant's name or email. For example "
// AN " becomes "an" and finds the title "Planning". A query of spaces lets all threads through,
// and the order is kept as given.
QList<ChatThread> ChatsScreen::visibleThreads(const QList<ChatThread>& threads, const QString& query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return threads;
    QList<ChatThread> out;
    for (const ChatThread& t : threads) {
        bool hit = t.title.toLower().contains(q);
        for (const ChatParticipant& p : t.participants)
            hit = hit || p.name.toLower().contains(q) || p.email.toLower().contains(q);
        if (hit)
            out.append(t);
    }
    return out;
}

void ChatsScreen::setQuery(const QString& text)
{
    // _query is stored first because _rebuild() reads it. _scheduleSearch() may clear the hits, so
    // it too must run before the rows are made.
    _query = text;
    _scheduleSearch(text);
    _rebuild();
}

void ChatsScreen::_scheduleSearch(const QString& text)
{
    // A waiting search is replaced, not joined: "he" at 0 ms and "hel" at 200 ms give one search
    // for "hel", at 500 ms. Earlier hits stay until the new answer comes.
    _searchTimer->stop();
    const QString trimmed = text.trimmed();
    if (trimmed.size() >= 2) {
        _pendingSearch = trimmed;
        _searchTimer->start(kSearchDelay);
        return;
    }
    // An answer still on its way belongs to a search that is over.
    ++_searchAsk;
    _hits.clear();
}

// The text is taken by value, since _pendingSearch can change while this coroutine waits.
QCoro::Task<> ChatsScreen::_runSearch(QString text, quint64 ask)
{
    QPointer<ChatsScreen> self(this);
    const std::shared_ptr<MessagingRepository> repository = _scope.read(messagingRepositoryProvider);
    const QList<ChatSearchHit> hits = co_await repository->searchMessages(text);
    // Only the answer to the newest text counts; an older one arriving late would show stale hits.
    if (!self || ask != _searchAsk)
        co_return;
    _hits = hits;
    _rebuild();
}

// Asks for a whole snapshot and replaces _threads with it. Several loads can be under way at once,
// say a poll and a Refresh, and _loadsRunning counts them. The counter is lowered only after the
// self check, as it lives in the screen.
QCoro::Task<> ChatsScreen::load()
{
    QPointer<ChatsScreen> self(this);
    const std::shared_ptr<MessagingRepository> repository = _scope.read(messagingRepositoryProvider);
    ++_loadsRunning;
    const std::optional<ChatSnapshot> snapshot = co_await repository->snapshotOrNone();
    if (!self)
        co_return;
    --_loadsRunning;
    // A failed reload keeps what is shown: a hiccup of the server does not empty the list.
    if (snapshot)
        _threads = snapshot->threads;
    // The first answer ends the spinner, even a failed one; otherwise a server that cannot be
    // reached would leave it turning.
    _loading = false;
    _rebuild();
}

void ChatsScreen::_rebuild()
{
    if (_loading) {
        _stack->setCurrentWidget(_spinnerPage);
        return;
    }
    const QList<ChatThread> shown = visible();
    QList<ChatListRow> rows;
    // In search mode the Messages header is present even with no hits, so the list page is shown
    // and not the empty one. Two matching threads and three hits give seven rows: a header, two
    // threads, a header and three hits.
    if (isSearching()) {
        if (!shown.isEmpty())
            rows.append({.kind = ChatListRow::Kind::header, .text = L10n::t(u"Conversations"_s)});
        for (const ChatThread& t : shown)
            rows.append({.kind = ChatListRow::Kind::thread, .thread = t});
        rows.append(
            {.kind = ChatListRow::Kind::header, .text = L10n::f(u"Messages ({0})"_s, {_hits.size()})});
        if (_hits.isEmpty())
            rows.append({.kind = ChatListRow::Kind::noHits, .text = L10n::t(u"No messages found."_s)});
        for (const ChatSearchHit& h : std::as_const(_hits))
            rows.append({.kind = ChatListRow::Kind::hit, .hit = h});
    } else if (shown.isEmpty()) {
        _emptyTitle->setText(_query.isEmpty() ? L10n::t(u"No conversations yet"_s)
                                              : L10n::t(u"No matches"_s));
        _stack->setCurrentWidget(_emptyPage);
        // The model is emptied too, so rows of the former list do not stay in it behind the empty
        // page.
        _model->setRows({});
        return;
    } else {
        for (const ChatThread& t : shown)
            rows.append({.kind = ChatListRow::Kind::thread, .thread = t});
    }
    // Reloads come every few seconds: the reader's place in the list stays where it was.
    const int at = _list->verticalScrollBar()->value();
    _model->setRows(std::move(rows));
    _list->verticalScrollBar()->setValue(at);
    _stack->setCurrentWidget(_list);
    QStringList users;
    for (const ChatThread& t : shown) {
        const ChatAvatarSpec spec = threadAvatar(t, 22);
        if (spec.hasPresenceUser())
            users.append(*spec.presenceUserId);
    }
    // Presence is asked for just the threads shown, and of these only where the avatar names a
    // presence user; hits are not looked at.
    if (!users.isEmpty())
        _scope.read(presenceControllerProvider)->watch(users);
}

void ChatsScreen::_activate(int row)
{
    // The row number is checked against the model before use. openThread() and openHit() take
    // their argument by value, so a reload may replace the row while they wait.
    if (row < 0 || row >= _model->rowCount())
        return;
    const ChatListRow& r = _model->row(row);
    if (r.kind == ChatListRow::Kind::thread)
        spawn(openThread(r.thread));
    else if (r.kind == ChatListRow::Kind::hit)
        spawn(openHit(r.hit));
}

// Pushes the conversation and then waits until that page is destroyed, which is how the return to
// the list is noticed. The rows are then rebuilt at once, and a load brings the server's state.
// Without a navigator above this widget nothing opens.
QCoro::Task<> ChatsScreen::openThread(ChatThread thread)
{
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        co_return;
    QPointer<ChatsScreen> self(this);
    auto* page = new ConversationScreen(_scope, thread);
    navigator->push(page);
    co_await signalOrGone(page, &QObject::destroyed);
    if (!self)
        co_return;
    for (ChatThread& t : _threads) {
        if (t.threadId == thread.threadId) {
            t = t.copyWith();
            break;
        }
    }
    _rebuild();
    co_await load();
}

// A listed thread is preferred because it is the full record from the server. From a hit only the
// id, type and title are taken, so a thread made here names no participants.
QCoro::Task<> ChatsScreen::openHit(ChatSearchHit hit)
{
    for (const ChatThread& t : std::as_const(_threads)) {
        if (t.threadId == hit.threadId) {
            const ChatThread listed = t;
            co_await openThread(listed);
            co_return;
        }
    }
    ChatThread made;
    made.threadId = hit.threadId;
    made.threadType = hit.threadType;
    made.title = hit.threadTitle;
    co_await openThread(made);
}

QCoro::Task<> ChatsScreen::newChat()
{
    QPointer<ChatsScreen> self(this);
    const std::optional<ChatThread> thread = co_await NewChatScreen::choose(_scope, this);
    if (!self || !thread)
        co_return;
    // Choosing a chat that is already listed moves it to the top instead of showing it twice. The
    // next successful load puts the server's order back.
    _threads.removeIf([&](const ChatThread& t) { return t.threadId == thread->threadId; });
    _threads.prepend(*thread);
    _rebuild();
    const ChatThread opened = *thread;
    co_await openThread(opened);
}

void ChatsScreen::showCreateMenu()
{
    auto* content = new QWidget;
    content->setObjectName(u"chatsCreateMenu"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, Space::lg, 0, Space::lg);
    column->setSpacing(0);
    KitModalSheet* sheet = KitModalSheet::open(this, content);
    TapCard* chat = menuRow("createNewChat", AppIcon::chat, L10n::t(u"New chat"_s),
                            L10n::t(u"Message a colleague (call them from the chat)."_s));
    TapCard* guest = menuRow("createMeetGuest", AppIcon::videocam, L10n::t(u"Meet a guest"_s),
                             L10n::t(u"Call someone outside your organization — no account needed."_s));
    TapCard* schedule =
        menuRow("createScheduleCall", AppIcon::calendar, L10n::t(u"Schedule a call"_s),
                L10n::t(u"Pick a time and send email + calendar invites to members and guests."_s));
    for (TapCard* row : {chat, guest, schedule})
        column->addWidget(row);
    // The sheet is the context object of the click handlers, so they end with it; the screen is
    // held as a QPointer and checked before use. The sheet is dismissed first so that it does not
    // lie over the page that opens.
    QPointer<ChatsScreen> self(this);
    connect(chat, &QAbstractButton::clicked, sheet, [sheet, self] {
        sheet->dismiss();
        if (self)
            spawn(self->newChat());
    });
    connect(guest, &QAbstractButton::clicked, sheet, [sheet, self] {
        sheet->dismiss();
        if (self)
            screenRegistry().push(self, self->_scope, MeetGuestRoute{});
    });
    connect(schedule, &QAbstractButton::clicked, sheet, [sheet, self] {
        sheet->dismiss();
        if (self)
            screenRegistry().push(self, self->_scope, ScheduledCallsRoute{});
    });
}

void ChatsScreen::_followStatus()
{
    _statusDot->setStatus(statusShown(_scope.read(presenceControllerProvider)->manual()));
}

bool ChatsScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only watches: the event still reaches _bodyHost, as the base class returns false.
    if (watched == _bodyHost &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        _placeNewButton();
    return QWidget::eventFilter(watched, event);
}

void ChatsScreen::_placeNewButton()
{
    // In a body of 800 by 600 the button lands at x 724, y 524; in a right-to-left layout x is 20.
    // raise() keeps it above the list, which fills the same area.
    const int margin = 20;
    const int x =
        _bodyHost->layoutDirection() == Qt::RightToLeft ? margin : _bodyHost->width() - kNewButton - margin;
    _new->move(x, _bodyHost->height() - kNewButton - margin);
    _new->raise();
}

} // namespace quorvel
