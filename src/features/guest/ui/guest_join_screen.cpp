/*
 * Takes a guest from an invitation to the call page, as a small state machine whose current phase
 * decides which view of a stack is shown. The form starts a join request, and its answer moves the
 * page to the lobby, the countdown, the refusal view or straight into the call. The lobby polls
 * the ticket until it is decided, while the countdown sends the same join again once the start is
 * near. Requests run as coroutines that may outlive the page or the attempt that started them, so
 * each carries an attempt number and drops its answer when that number is no longer current.
 * Timers, ticket id and repository are shared by all phases, so a phase change has to stop the
 * timers that belong to the phase it leaves.
 */
#include "features/guest/ui/guest_join_screen.h"

#include "core/config/api_base_url_provider.h"
#include "core/l10n/composed_text.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_mark.h"
#include "core/widgets/busy_button_face.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_card.h"
#include "core/widgets/kit_error_panel.h"
#include "core/widgets/kit_line_edit.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"
#include "domain/organization.h"
#include "features/guest/guest_call_repository.h"
#include "features/guest/ui/guest_call_screen.h"
#include "features/organisation/organisation_providers.h"
#include "session/session_clock_provider.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kGuestMarkHeight = 64;
constexpr int kGuestStateIconSize = 48;

// Matches the server against both the web and the API address of each saved organisation, with
// both sides normalised first, so that a difference normalizeOrgUrl removes does not count as a
// mismatch. With no saved organisations the result is false, and the callers then ask the guest to
// confirm the server.
bool isSavedOrganisation(const QList<Organization>& saved, const QString& server)
{
    const QString wanted = normalizeOrgUrl(server);
    for (const Organization& org : saved) {
        if (normalizeOrgUrl(org.url) == wanted || normalizeOrgUrl(org.apiUrl) == wanted)
            return true;
    }
    return false;
}

// Text of nothing but spaces becomes empty, which _brand reads as "not given": it then uses the
// general heading or leaves the title line out.
QString blankIsNone(const QString& text)
{
    return text.trimmed();
}

KitText* guestJoinLine(const QString& text, KitText::Style style, KitText::ColorFn color, QWidget* parent,
                       Qt::Alignment alignment = Qt::AlignHCenter)
{
    auto* line = new KitText(text, style, std::move(color), parent);
    line->setAlignment(alignment);
    return line;
}

// A view of the page: a centred column no wider than the page's limit, scrolling when it must.
QVBoxLayout* guestJoinView(QWidget* view)
{
    auto* outer = new QVBoxLayout(view);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new KitScrollArea(view);
    outer->addWidget(scroll);
    auto* content = new CenteredColumn(GuestJoinScreen::kMaxWidth,
                                       QMargins(Space::xxxl, Space::xxxl, Space::xxxl, Space::xxxl));
    scroll->setContent(content);
    content->column()->setSpacing(Space::lg);
    return content->column();
}

} // namespace

GuestJoinScreen::GuestJoinScreen(ProviderScope& scope, QWidget* parent)
    : GuestJoinScreen(scope, std::nullopt, parent)
{
}

GuestJoinScreen::GuestJoinScreen(ProviderScope& scope, std::optional<GuestCallLink> link, QWidget* parent)
    : PageScaffold(L10n::t(u"Join a call"_s), new QWidget, {}, parent)
    , _scope(scope)
    , _clock(*scope.read(sessionClockProvider))
    , _link(std::move(link))
{
    setObjectName(u"guestJoinScreen"_s);
    // These two must be set before the views are built, since _brand reads them while each view is
    // constructed and nothing updates the headings afterwards.
    if (_link) {
        _hostParam = blankIsNone(_link->host);
        _titleParam = blankIsNone(_link->title);
    }
    const QString linkServer = _link ? _link->server.trimmed() : QString();
    _serverFromLink = !linkServer.isEmpty();

    _pollTimer = _clock.createTimer(this);
    connect(_pollTimer, &ClockTimer::timeout, this, &GuestJoinScreen::_pollTick);
    _countdownTimer = _clock.createTimer(this);
    connect(_countdownTimer, &ClockTimer::timeout, this, &GuestJoinScreen::_countdownTick);
    // Used when the server says the call is scheduled but gives no start time. It fires once for
    // each such answer, and _enterScheduled arms it again if the next answer is the same. The
    // phase test in the handler keeps a late timeout from joining after the guest has left the
    // countdown.
    _retryTimer = _clock.createTimer(this);
    _retryTimer->setSingleShot(true);
    connect(_retryTimer, &ClockTimer::timeout, this, [this] {
        if (_phase == Phase::scheduled)
            _join();
    });

    auto* page = new QVBoxLayout(body());
    page->setContentsMargins(0, 0, 0, 0);
    _views = new QStackedWidget(body());
    page->addWidget(_views);
    // The views have to exist before the code below, which writes into the form's fields, may
    // insert the server warning next to _error, and ends in _setPhase, which touches the form's
    // widgets and all the views.
    _form = _buildForm();
    _lobby = _buildLobby();
    _countdown = _buildCountdown();
    _denied = _buildDenied();
    for (QWidget* view : {_form, _lobby, _countdown, _denied})
        _views->addWidget(view);

    // A server named by the link is filled in but its field is hidden, so the warning is where the
    // guest gets to see an address that matches no saved organisation. Without a link server the
    // field stays visible and starts with the app's current API address.
    if (_serverFromLink) {
        _server->setText(linkServer);
        _server->hide();
        if (!isSavedOrganisation(scope.read(organizationsProvider), linkServer))
            _askToConfirm(linkServer);
    } else {
        _server->setText(scope.read(apiBaseUrlProvider));
    }
    // A code that came with the link is locked against editing; a link without a code leaves the
    // field open for typing.
    if (_link && !_link->code.trimmed().isEmpty()) {
        _code->setText(_link->code.trimmed());
        _code->setReadOnly(true);
    }
    _setPhase(Phase::form);
}

GuestJoinScreen::~GuestJoinScreen()
{
    _stopTimers();
}

// Tests isHidden and not isVisible: a widget counts as invisible whenever one of its ancestors is
// not shown, so isVisible would report no error while the page itself is off screen.
QString GuestJoinScreen::errorText() const
{
    return _error->isHidden() ? QString() : _error->text();
}

QString GuestJoinScreen::timeLeftText() const
{
    return _timeLeft->text();
}

QString GuestJoinScreen::normalizedServer(const QString& typed)
{
    QString server = typed.trimmed();
    if (server.isEmpty())
        return server;
    if (!server.startsWith(u"http://"_s) && !server.startsWith(u"https://"_s))
        server.prepend(u"https://"_s);
    while (server.endsWith(u'/'))
        server.chop(1);
    return server;
}

// Formats as HH:MM:SS with a day count in front only from one full day on. 93784 seconds give 1
// day and 7384 left over, which is 2 hours, 3 minutes and 4 seconds, so "1d 02:03:04". A negative
// span, when the start has already passed, is shown as 00:00:00.
QString GuestJoinScreen::timeLeft(std::chrono::seconds left)
{
    const qint64 total = std::max<qint64>(0, left.count());
    const qint64 days = total / 86400;
    const qint64 inDay = total % 86400;
    const QString clock = u"%1:%2:%3"_s.arg(inDay / 3600, 2, 10, QLatin1Char('0'))
                              .arg((inDay / 60) % 60, 2, 10, QLatin1Char('0'))
                              .arg(inDay % 60, 2, 10, QLatin1Char('0'));
    return days > 0 ? u"%1d "_s.arg(days) + clock : clock;
}

QWidget* GuestJoinScreen::_brand(QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::md);
    column->addWidget(new AppMark(kGuestMarkHeight, AppIcon::videocam, block), 0, Qt::AlignHCenter);
    const QString heading =
        _hostParam.isEmpty() ? L10n::t(u"Join the call"_s) : L10n::f(u"Join {0}’s call"_s, {_hostParam});
    auto* title = guestJoinLine(heading, TextStyle::titleLargeBold, &KitPalette::currentTitle, block);
    title->setObjectName(u"guestJoinHeading"_s);
    title->setHeading(true);
    column->addWidget(title);
    if (!_titleParam.isEmpty()) {
        auto* callTitle = guestJoinLine(_titleParam, TextStyle::bodyLarge, &KitPalette::mutedText, block);
        callTitle->setObjectName(u"guestJoinTitle"_s);
        column->addWidget(callTitle);
    }
    return block;
}

QWidget* GuestJoinScreen::_buildForm()
{
    auto* view = new QWidget;
    view->setObjectName(u"guestJoinForm"_s);
    QVBoxLayout* column = guestJoinView(view);
    QWidget* host = column->parentWidget();
    column->addWidget(_brand(host));
    auto* card = new KitCard(host);
    auto* fields = new QVBoxLayout(card);
    fields->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
    fields->setSpacing(Space::lg);
    fields->addWidget(guestJoinLine(
        L10n::t(u"No account needed — just set your name and enter the code from your invitation."_s),
        TextStyle::body, &KitPalette::mutedText, card, Qt::AlignLeading));
    _name = kitLineEdit(u"guestJoinName"_s, L10n::t(u"Your name"_s), Qt::ImhNone, card, AppIcon::person,
                        Size::controlLarge);
    _name->setPlaceholderText(L10n::t(u"Shown to everyone in the call"_s));
    fields->addWidget(_name);
    _code = kitLineEdit(u"guestJoinCode"_s, L10n::t(u"PIN or invitation link"_s),
                        Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase, card, AppIcon::link,
                        Size::controlLarge);
    _code->setPlaceholderText(L10n::t(u"Enter the PIN, or paste your invite link"_s));
    fields->addWidget(_code);
    _server = kitLineEdit(u"guestJoinServerField"_s, L10n::t(u"Server address"_s),
                          Qt::ImhUrlCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase, card,
                          AppIcon::server, Size::controlLarge);
    _server->setPlaceholderText(u"https://…"_s);
    fields->addWidget(_server);
    for (QLineEdit* field : {_name, _code, _server})
        connect(field, &QLineEdit::returnPressed, this, &GuestJoinScreen::_join);
    // Kept so that _askToConfirm can later insert the server warning into this layout, directly
    // above the error panel.
    _formFields = fields;
    _error = new KitErrorPanel(card);
    _error->setObjectName(u"guestJoinError"_s);
    _error->hide();
    fields->addWidget(_error);
    const QString joinLabel = L10n::t(u"Join the call"_s);
    _joinButton = KitButton::filled(joinLabel, card);
    _joinButton->setObjectName(u"guestJoinButton"_s);
    _joinButton->setMinimumHeight(Size::controlLarge);
    _joinFace = new BusyButtonFace(_joinButton, joinLabel, AppIcon::videocam);
    connect(_joinButton, &QPushButton::clicked, this, &GuestJoinScreen::_join);
    fields->addWidget(_joinButton);
    auto* secure = new QHBoxLayout;
    secure->setSpacing(Space::sm);
    secure->addStretch(1);
    secure->addWidget(new AppIconView(AppIcon::lock, IconSize::small, &KitPalette::mutedText, card));
    secure->addWidget(guestJoinLine(L10n::t(u"Secure — the host admits you before you join"_s),
                                    TextStyle::caption, &KitPalette::mutedText, card, Qt::AlignLeading));
    secure->addStretch(1);
    fields->addLayout(secure);
    column->addWidget(card);
    column->addStretch(1);
    return view;
}

// Built on first need by _askToConfirm, which also fills in the text, since the server's address
// is only known there.
QWidget* GuestJoinScreen::_buildServerWarning(QWidget* parent)
{
    auto* warning = new QWidget(parent);
    warning->setObjectName(u"guestJoinServerWarning"_s);
    auto* column = new QVBoxLayout(warning);
    column->setContentsMargins(0, 0, 0, 0);
    _serverWarningText = new KitText(
        QString(), TextStyle::body, [] { return KitPalette::current().danger; }, warning);
    _serverWarningText->setObjectName(u"guestJoinServer"_s);
    column->addWidget(_serverWarningText);
    QPushButton* accept = KitButton::outlined(L10n::t(u"Use this server"_s), warning);
    accept->setObjectName(u"guestJoinUseServer"_s);
    connect(accept, &QPushButton::clicked, this, &GuestJoinScreen::_confirmServer);
    column->addWidget(accept, 0, Qt::AlignLeading);
    return warning;
}

// Common top of the lobby, countdown and refusal views. The title must stay the last item added
// here: the builders insert their sign at count() - 1, which is the title's position. With brand,
// spacing and title the count is 3, so the sign goes in at index 2 and pushes the title down.
GuestJoinScreen::StateView GuestJoinScreen::_stateView(const QString& name, const QString& title)
{
    auto* view = new QWidget;
    view->setObjectName(name);
    QVBoxLayout* column = guestJoinView(view);
    QWidget* host = column->parentWidget();
    column->addWidget(_brand(host));
    column->addSpacing(Space::xl);
    // The sign above the title goes here.
    column->addWidget(guestJoinLine(title, TextStyle::subtitleBold, &KitPalette::currentTitle, host));
    return {view, column, host};
}

// Closes a view begun by _stateView. The stretch it adds takes up the remaining height, so a
// builder has to add its own content before calling this. The button is returned unconnected, for
// the caller to attach its action.
QPushButton* GuestJoinScreen::_endView(const StateView& v, QPushButton* button, const QString& name,
                                       const QString& line)
{
    if (!line.isEmpty())
        v.column->addWidget(guestJoinLine(line, TextStyle::body, &KitPalette::mutedText, v.host));
    button->setObjectName(name);
    v.column->addWidget(button, 0, Qt::AlignHCenter);
    v.column->addStretch(1);
    return button;
}

QWidget* GuestJoinScreen::_buildLobby()
{
    const StateView v = _stateView(u"guestJoinLobby"_s, L10n::t(u"Waiting for the host to let you in…"_s));
    v.column->insertWidget(v.column->count() - 1, new ProgressSpinner(ProgressSpinner::kDefaultSize, v.host),
                           0, Qt::AlignHCenter);
    QPushButton* cancel =
        _endView(v, KitButton::outlined(L10n::t(u"Cancel"_s), v.host), u"guestJoinLobbyCancel"_s,
                 L10n::t(u"Please keep this screen open. You’ll join automatically once admitted."_s));
    connect(cancel, &QPushButton::clicked, this, &GuestJoinScreen::_cancelLobby);
    return v.view;
}

QWidget* GuestJoinScreen::_buildCountdown()
{
    const StateView v = _stateView(u"guestJoinCountdown"_s, L10n::t(u"This call hasn’t started yet"_s));
    v.column->insertWidget(
        v.column->count() - 1,
        new AppIconView(
            AppIcon::schedule, kGuestStateIconSize, [] { return KitPalette::current().primary; }, v.host),
        0, Qt::AlignHCenter);
    _startLine = guestJoinLine(QString(), TextStyle::body, &KitPalette::mutedText, v.host);
    _startLine->setObjectName(u"guestJoinStart"_s);
    // Added after the sign was inserted. The other way round, count() - 1 would point at this line
    // and the sign would land below the title.
    v.column->addWidget(_startLine);
    auto* box = new KitCard(v.host);
    auto* boxLine = new QHBoxLayout(box);
    boxLine->setContentsMargins(Space::xl, Space::lg, Space::xl, Space::lg);
    boxLine->addStretch(1);
    boxLine->addWidget(new KitText(L10n::t(u"Starts in"_s), TextStyle::body, &KitPalette::mutedText, box));
    boxLine->addSpacing(Space::md);
    _timeLeft = new KitText(QString(), TextStyle::titleBold, &KitPalette::currentTitle, box);
    _timeLeft->setObjectName(u"guestJoinTimeLeft"_s);
    boxLine->addWidget(_timeLeft);
    boxLine->addStretch(1);
    v.column->addWidget(box);
    QPushButton* cancel =
        _endView(v, KitButton::outlined(L10n::t(u"Cancel"_s), v.host), u"guestJoinCountdownCancel"_s,
                 L10n::t(u"Keep this screen open — we’ll take you in automatically."_s));
    connect(cancel, &QPushButton::clicked, this, &GuestJoinScreen::_cancelCountdown);
    return v.view;
}

QWidget* GuestJoinScreen::_buildDenied()
{
    const StateView v = _stateView(u"guestJoinDenied"_s, L10n::t(u"The host didn’t admit you"_s));
    v.column->insertWidget(
        v.column->count() - 1,
        new AppIconView(
            AppIcon::shieldBlocked, kGuestStateIconSize, [] { return KitPalette::current().danger; }, v.host),
        0, Qt::AlignHCenter);
    QPushButton* again =
        _endView(v, KitButton::filled(L10n::t(u"Try again"_s), v.host), u"guestJoinTryAgain"_s,
                 L10n::t(u"You can try again, or contact the person who invited you."_s));
    connect(again, &QPushButton::clicked, this, &GuestJoinScreen::_tryAgain);
    return v.view;
}

// Serves the button, the Return key in the fields, and both countdown timers. The timers work
// because the fields keep their text while another view is shown, so a repeated join reads the
// same name, code and server. The phase test stops a second request while one is under way.
void GuestJoinScreen::_join()
{
    if (_phase == Phase::joining)
        return;
    // 1: a pasted invitation link gives the code and, when it names one, the server.
    const QString typed = _code->text().trimmed();
    if (typed.contains(u"/j/"_s) || typed.contains(u"://"_s) || typed.contains(u"c="_s)) {
        const QString address = typed.startsWith(u"http"_s) ? typed : u"https://"_s + typed;
        const QUrl url(address, QUrl::StrictMode);
        if (const std::optional<GuestCallLink> pasted =
                url.isValid() ? parseGuestCallLink(url) : std::nullopt) {
            // The field now holds the bare code, and the reads further down pick up the replaced
            // values. A later press therefore normally finds no link left to parse.
            _code->setText(pasted->code);
            // Compared in normalised form, so a link to the server already in the field neither
            // rewrites it nor asks the guest again about a server they have confirmed.
            if (!pasted->server.isEmpty() &&
                normalizedServer(pasted->server) != normalizedServer(_server->text())) {
                _server->setText(pasted->server);
                if (!isSavedOrganisation(_scope.read(organizationsProvider), pasted->server))
                    _askToConfirm(pasted->server);
            }
        }
    }
    // 2, 3: the fields, checked in order.
    const QString server = normalizedServer(_server->text());
    const QString name = _name->text().trimmed();
    const QString code = _code->text().trimmed();
    if (server.isEmpty()) {
        _setError(
            L10n::t(u"Paste your invitation link, or enter the server address from your invitation."_s));
        return;
    }
    if (name.isEmpty()) {
        _setError(L10n::t(u"Please enter your name so others recognize you."_s));
        return;
    }
    if (code.isEmpty()) {
        _setError(L10n::t(u"Enter the PIN or code from your invitation."_s));
        return;
    }
    // Nothing is sent to a server awaiting confirmation. No error text is set, as the warning with
    // its own button is already on the form; after accepting, the guest presses join again.
    if (!_serverConfirmed)
        return;
    // 4, 5: a new attempt with a client of its own.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // A join can start from the countdown, so its timers must be stopped here, or a later tick
    // could act on top of the new attempt.
    _stopTimers();
    _setPhase(Phase::joining);
    _setError({});
    _typedName = name;
    // The coroutine receives its own shared pointer, so a request from an earlier attempt keeps
    // its repository alive even after the member is replaced here. Raising _attempt in the same
    // step makes that earlier answer stale.
    _repository = std::make_shared<GuestCallRepository>(server);
    spawn(_runJoin(this, _repository, code, name, ++_attempt));
}

// Static, with its parameters taken by value, because the page can be destroyed while the request
// is suspended. After the co_await the page may be used only once the QPointer and the attempt
// number have both been checked.
QCoro::Task<> GuestJoinScreen::_runJoin(QPointer<GuestJoinScreen> page,
                                        std::shared_ptr<GuestCallRepository> repo, QString code, QString name,
                                        quint64 attempt)
{
    const std::optional<GuestTicket> ticket = co_await repo->join(code, name);
    if (!page || page->_attempt != attempt)
        co_return;
    // A missing ticket covers every failed join, and the guest gets one message for all of them.
    // The phase is set first so that the form is the current view when the error appears.
    if (!ticket) {
        page->_setPhase(Phase::form);
        page->_setError(L10n::t(u"That code isn’t valid or has expired. Check it and try again."_s));
        co_return;
    }
    page->_onTicket(*ticket, name);
}

// The tests run in order and the first match wins. A ticket that is not scheduled, denied or
// admitted is taken as still waiting. Its id has to be stored before polling starts, since
// _pollTick stops the timer when the id is empty.
void GuestJoinScreen::_onTicket(const GuestTicket& ticket, const QString& typedName)
{
    if (ticket.scheduled()) {
        _enterScheduled(ticket.startsAtUtc, ticket.serverNowUtc);
    } else if (ticket.denied()) {
        _setPhase(Phase::denied);
    } else if (ticket.admitted()) {
        _enterCall(ticket, typedName);
    } else {
        _ticketId = ticket.ticketId;
        _setPhase(Phase::lobby);
        _startPolling(typedName);
    }
}

void GuestJoinScreen::_startPolling(const QString& typedName)
{
    _pollTimer->stop();
    _pollCount = 0;
    _typedName = typedName;
    _pollTimer->start(kPollInterval);
}

// Ticks 1 to kMaxPolls each send a poll, and the tick after that gives up and returns to the form.
// The limit counts ticks and not answers, so failed or slow polls use it up too. Raising _attempt
// on giving up discards polls still on their way.
void GuestJoinScreen::_pollTick()
{
    if (!_repository || _ticketId.isEmpty()) {
        _pollTimer->stop();
        return;
    }
    ++_pollCount;
    if (_pollCount > kMaxPolls) {
        _pollTimer->stop();
        ++_attempt;
        _setPhase(Phase::form);
        _setError(L10n::t(u"No response yet. Please try the code again."_s));
        return;
    }
    spawn(_runPoll(this, _repository, _ticketId, _attempt));
}

QCoro::Task<> GuestJoinScreen::_runPoll(QPointer<GuestJoinScreen> page,
                                        std::shared_ptr<GuestCallRepository> repo, QString ticketId,
                                        quint64 attempt)
{
    const std::optional<GuestTicket> ticket = co_await repo->poll(ticketId);
    // Polls overlap on a slow server: the first admission or denial decides, later answers are dropped.
    if (!page || !ticket || page->_attempt != attempt || page->_phase != Phase::lobby)
        co_return;
    // Raising _attempt before leaving the lobby makes any other poll still in flight drop its
    // answer, so the call cannot be entered twice. A ticket that is still waiting, like a failed
    // poll, changes nothing and the timer carries on.
    if (ticket->denied()) {
        page->_pollTimer->stop();
        ++page->_attempt;
        page->_setPhase(Phase::denied);
    } else if (ticket->admitted()) {
        page->_pollTimer->stop();
        ++page->_attempt;
        page->_enterCall(*ticket, page->_typedName);
    }
}

void GuestJoinScreen::_enterScheduled(std::optional<QDateTime> startsAtUtc,
                                      std::optional<QDateTime> serverNowUtc)
{
    _pollTimer->stop();
    _startsAtUtc = startsAtUtc;
    // The offset is server time minus local time: with 10:00:00 here and 10:00:30 there it is
    // +30000 ms, which _serverNow adds back on. The countdown thus follows the server even when
    // the device's clock is wrong. An answer without server time leaves the previous offset in
    // place.
    if (serverNowUtc)
        _serverOffset = std::chrono::milliseconds(_clock.now().msecsTo(*serverNowUtc));
    _setPhase(Phase::scheduled);
    _setError({});
    _countdownTimer->stop();
    _retryTimer->stop();
    // Drawn once straight away, so the view does not show empty or old values until the first
    // tick. It needs the start and the offset set above.
    _renderCountdown();
    // Just one of the two timers runs. Without a start there is nothing to count down to, so the
    // join is simply repeated after kScheduledRetry.
    if (!_startsAtUtc)
        _retryTimer->start(kScheduledRetry);
    else
        _countdownTimer->start(kCountdownTick);
}

void GuestJoinScreen::_countdownTick()
{
    if (_phase != Phase::scheduled || !_startsAtUtc) {
        _countdownTimer->stop();
        return;
    }
    // Joins kJoinAhead before the announced start instead of at zero. If the server still answers
    // "scheduled", _enterScheduled begins a new countdown from the fresh times.
    if (_serverNow() < _startsAtUtc->addSecs(-kJoinAhead.count())) {
        _renderCountdown();
        return;
    }
    _countdownTimer->stop();
    _join();
}

QDateTime GuestJoinScreen::_serverNow() const
{
    return _clock.now().addMSecs(_serverOffset.count());
}

void GuestJoinScreen::_renderCountdown()
{
    // The date line is in the guest's local time, while the time left is measured from the
    // server-corrected clock. secsTo compares moments, so the differing time zones do not affect
    // the result.
    if (_startsAtUtc) {
        const QDateTime local = _startsAtUtc->toLocalTime();
        _startLine->setText(ComposedText::date(local, u"dddd, d MMMM yyyy"_s) + u" • "_s +
                            ComposedText::date(local, u"h:mm AP"_s));
        _startLine->show();
        _timeLeft->setText(timeLeft(std::chrono::seconds(_serverNow().secsTo(*_startsAtUtc))));
    } else {
        _startLine->hide();
        _timeLeft->setText(timeLeft(std::chrono::seconds(0)));
    }
}

// Reached from the first join answer or from a poll. Fields absent from the ticket become empty
// strings, except the display name, which falls back to what the guest typed.
void GuestJoinScreen::_enterCall(const GuestTicket& ticket, const QString& typedName)
{
    _stopTimers();
    const GuestCallParams params{
        .url = ticket.url.value_or(QString()),
        .token = ticket.token.value_or(QString()),
        .roomName = ticket.roomName.value_or(QString()),
        .displayName = ticket.displayName.value_or(typedName),
        .ticketId = ticket.ticketId,
    };
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        return;
    // The call takes this page's place: back from it does not come here. This page may be gone once
    // popped, so nothing of it is used after.
    ProviderScope& scope = _scope;
    if (navigator->canPop())
        navigator->pop();
    navigator->push(new GuestCallScreen(scope, params));
}

void GuestJoinScreen::_cancelLobby()
{
    _pollTimer->stop();
    // The timer alone is not enough: a poll already sent may still bring an admission, and the new
    // number keeps it from pulling the guest into a call after cancelling.
    ++_attempt;
    _ticketId.clear();
    _setPhase(Phase::form);
}

// No attempt number needs raising here: the answer that led to the countdown has already been
// handled, and a timer that sends a new join moves the page to the joining phase first.
void GuestJoinScreen::_cancelCountdown()
{
    _countdownTimer->stop();
    _retryTimer->stop();
    _startsAtUtc.reset();
    _setPhase(Phase::form);
}

void GuestJoinScreen::_tryAgain()
{
    _setPhase(Phase::form);
    _setError({});
}

// Blocks _join until _confirmServer runs. The warning widget is created once and reused, so a
// second unknown server only replaces the address in the text and shows it again.
void GuestJoinScreen::_askToConfirm(const QString& server)
{
    _serverConfirmed = false;
    if (!_serverWarning) {
        _serverWarning = _buildServerWarning(_error->parentWidget());
        _formFields->insertWidget(_formFields->indexOf(_error), _serverWarning);
    }
    _serverWarningText->setText(
        L10n::f(u"This link sends your code to {0}, which is not one of your organisations. "
                u"Continue only if you trust this server."_s,
                {server}));
    _serverWarning->show();
}

void GuestJoinScreen::_confirmServer()
{
    _serverConfirmed = true;
    if (_serverWarning)
        _serverWarning->hide();
}

// The only place that writes _phase, so view, fields and button stay in step with it. Form and
// joining share one view and differ in the disabled fields and the busy button; every other phase
// enables them again, ready for a return to the form. The error text is left alone, so callers set
// or clear it themselves.
void GuestJoinScreen::_setPhase(Phase phase)
{
    _phase = phase;
    const bool joining = phase == Phase::joining;
    switch (phase) {
    case Phase::form:
    case Phase::joining:
        _views->setCurrentWidget(_form);
        break;
    case Phase::lobby:
        _views->setCurrentWidget(_lobby);
        break;
    case Phase::scheduled:
        _views->setCurrentWidget(_countdown);
        break;
    case Phase::denied:
        _views->setCurrentWidget(_denied);
        break;
    }
    _name->setEnabled(!joining);
    _code->setEnabled(!joining);
    _server->setEnabled(!joining);
    _joinButton->setEnabled(!joining);
    _joinFace->setBusy(joining);
    _joinFace->setLabel(joining ? L10n::t(u"Connecting…"_s) : L10n::t(u"Join the call"_s));
}

void GuestJoinScreen::_setError(const QString& text)
{
    _error->setText(text);
    _error->setVisible(!text.isEmpty());
}

// Stopping covers all three timers whichever phase is current, so callers need not know which one
// was running. Answers already on their way are not affected; those are held off by the attempt
// number.
void GuestJoinScreen::_stopTimers()
{
    _pollTimer->stop();
    _countdownTimer->stop();
    _retryTimer->stop();
}

} // namespace quorvel
