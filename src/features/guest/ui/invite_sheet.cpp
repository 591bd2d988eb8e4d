/*
 * Gives the host of a call an invitation to pass on and a lobby to admit guests from.
 * showInviteSheet() opens the sheet in a modal and starts create(), which takes an invite from the
 * options or asks the repository for one. _render() then replaces the whole view to suit the
 * state, while _renderLobby() rebuilds only the guest list, which a timer keeps pulling when the
 * invite has a lobby. Requests are coroutines that can outlast the sheet, so those that use it
 * after a co_await hold a QPointer and check it first.
 */
#include "features/guest/ui/invite_sheet.h"

#include "core/l10n/current_language.h"
#include "core/l10n/l10n.h"
#include "core/platform/platform_registry.h"
#include "core/platform/share.h"
#include "core/platform/url_launcher.h"
#include "core/state/providers.h"
#include "core/storage/app_folders.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/util/open_file.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/initials_circle.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_card.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"
#include "features/guest/guest_host_repository.h"
#include "features/guest/guest_providers.h"
#include "features/guest/invite_calendar.h"
#include "features/guest/ui/guest_person_tile.h"
#include "session/session_clock_provider.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kInviteCreatingHeight = 320;
constexpr int kLobbyAvatarSize = 40;
constexpr double kPinLetterSpacing = 4;

// Passed to the icons as a function, so that they can ask for the colour of the current palette
// instead of being given a fixed one.
QColor inviteAlertColor()
{
    return KitPalette::textTone(KitPalette::current().danger);
}

// An icon, a bold line and a muted line under it.
QWidget* inviteHeading(AppGlyph glyph, const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::lg);
    row->addWidget(new AppIconView(
                       glyph, IconSize::action, [] { return KitPalette::current().primary; }, box),
                   0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(Space::xxs);
    auto* heading = new KitText(title, TextStyle::bodyLargeBold, KitPalette::currentTitle, box);
    heading->setHeading(true);
    lines->addWidget(heading);
    // The PIN card and the lobby headings pass no subtitle; leaving the line out keeps an empty
    // text from taking up space there.
    if (!subtitle.isEmpty())
        lines->addWidget(new KitText(subtitle, TextStyle::label, KitPalette::mutedText, box));
    row->addLayout(lines, 1);
    return box;
}

QToolButton* inviteCopyButton(const QString& name, QWidget* parent)
{
    auto* button = new KitIconButton(parent);
    button->setObjectName(name);
    button->setIcon(AppIcon::icon(AppIcon::copy, [] { return KitPalette::current().primary; }));
    button->setToolTip(L10n::t(u"Copy"_s));
    return button;
}

QPushButton* inviteOutlined(const QString& name, AppGlyph glyph, const QString& label, QWidget* parent)
{
    QPushButton* button = KitButton::outlined(label, parent);
    button->setObjectName(name);
    button->setIcon(AppIcon::icon(glyph, [] { return KitPalette::current().primary; }));
    return button;
}

} // namespace

// One guest of the lobby: initials, name and "External", and at the end a spinner while a request for
// the guest runs, "Remove" for an admitted guest, else Deny and "Admit".
class GuestLobbyRow : public QWidget {
public:
    // The row keeps no state of its own: _renderLobby() builds new rows whenever a guest or a
    // request changes. Only the callbacks of the buttons actually made are connected, with the row
    // as context, so the connections end with it.
    GuestLobbyRow(const PendingGuest& guest, bool inFlight, std::function<void()> admit,
                  std::function<void()> deny, std::function<void()> remove, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(u"guestLobbyRow"_s);
        setProperty("ticketId", guest.ticketId);
        const QString name =
            guest.displayName.trimmed().isEmpty() ? L10n::t(u"Guest"_s) : guest.displayName.trimmed();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, Space::sm, 0, Space::sm);
        row->setSpacing(Space::lg);
        auto* avatar = new InitialsCircle(guestInitials(guest.displayName), kLobbyAvatarSize, this);
        avatar->setObjectName(u"lobbyInitials"_s);
        row->addWidget(avatar);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(Space::xxs);
        auto* label = new KitText(name, TextStyle::bodySemibold, KitPalette::currentTitle, this);
        label->setObjectName(u"lobbyName"_s);
        label->setMaxLines(1);
        lines->addWidget(label);
        lines->addWidget(
            new KitText(L10n::t(u"External"_s), TextStyle::caption, KitPalette::mutedText, this));
        row->addLayout(lines, 1);
        // Checked before the admitted state, so a guest with a running request has no buttons at
        // all and a second click cannot send another request for the same ticket.
        if (inFlight) {
            auto* spinner = new ProgressSpinner(IconSize::action, this);
            spinner->setObjectName(u"lobbySpinner"_s);
            row->addWidget(spinner);
        } else if (guest.isAdmitted()) {
            QPushButton* button = KitButton::outlined(L10n::t(u"Remove"_s), this);
            button->setObjectName(u"lobbyRemove"_s);
            button->setIcon(AppIcon::icon(AppIcon::close, inviteAlertColor));
            connect(button, &QPushButton::clicked, this, std::move(remove));
            row->addWidget(button);
        } else {
            auto* denyButton = new KitIconButton(this);
            denyButton->setObjectName(u"lobbyDeny"_s);
            denyButton->setIcon(AppIcon::icon(AppIcon::close, KitPalette::mutedText));
            denyButton->setToolTip(L10n::t(u"Deny"_s));
            connect(denyButton, &QToolButton::clicked, this, std::move(deny));
            row->addWidget(denyButton);
            QPushButton* admitButton = KitButton::filled(L10n::t(u"Admit"_s), this);
            admitButton->setObjectName(u"lobbyAdmit"_s);
            connect(admitButton, &QPushButton::clicked, this, std::move(admit));
            row->addWidget(admitButton);
        }
    }
};

// The constructor only draws the first view; nothing is requested before create() is called. The
// clock is kept by reference and must outlive the sheet.
InviteSheet::InviteSheet(std::shared_ptr<GuestHostRepository> repository, Clock& clock,
                         std::optional<QString> title, InviteSheetOptions options, QWidget* parent)
    : QWidget(parent)
    , _repository(std::move(repository))
    , _clock(clock)
    , _title(std::move(title))
    , _options(std::move(options))
{
    setObjectName(u"inviteSheet"_s);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _render();
}

QString InviteSheet::shareText(const CallInvite& invite)
{
    // With the host "Ana" the text begins "Ana is inviting you to a Quorvel call", then an empty
    // line, the link and the PIN each on a line of its own. A blank host name gives the sentence
    // without a name.
    const QString host = invite.hostName.trimmed();
    const QString first = host.isEmpty() ? L10n::t(u"You’re invited to a Quorvel call"_s)
                                         : L10n::f(u"{0} is inviting you to a Quorvel call"_s, {host});
    return first + u"\n\n"_s + L10n::t(u"Join the call"_s) + u": "_s + invite.joinUrl + u"\n"_s +
           L10n::f(u"Or open the Quorvel app and enter PIN: {0}"_s, {invite.pin});
}

QString InviteSheet::calendarFilePath(const QString& linkCode)
{
    // The link code becomes part of a path, so it goes through cleanFileName first. The same code
    // gives the same path, so a second export replaces the first file instead of adding another.
    return AppFolders::privateTemporary() + u"/quorvel-invite-"_s + cleanFileName(linkCode) + u".ics"_s;
}

// --- creating ------------------------------------------------------------------------------------------

QCoro::Task<> InviteSheet::create()
{
    // Also runs again from the "Try again" button. The sheet may be closed while the server is
    // answering, which the pointer tells after the wait.
    const QPointer<InviteSheet> self(this);
    // An invite the caller already holds is shown without any request, and its lobby starts just
    // as for a new one.
    if (_options.existing) {
        _invite = _options.existing;
        _creating = false;
        _failed = false;
        _render();
        if (_invite->lobbyEnabled)
            _startLobbyPoll(_invite->inviteId);
        co_return;
    }
    // Both flags are set before drawing: on a retry this puts the spinner in place of the failure
    // view, and with it takes away the button that could start a second request.
    _creating = true;
    _failed = false;
    _render();
    const std::shared_ptr<GuestHostRepository> repository = _repository;
    const QString title = _title.value_or(QString());
    const CreateInviteResult result = co_await repository->createInvite(
        _options.targetKind, _options.targetId, title, _options.sessionDayId);
    if (!self)
        co_return;
    // The result's invite alone decides between success and failure. The error text is optional,
    // and the failure view leaves its line out when there is none.
    _invite = result.invite;
    _creating = false;
    _failed = !result.invite;
    _failureText = result.error;
    _render();
    if (_invite && _invite->lobbyEnabled)
        _startLobbyPoll(_invite->inviteId);
}

// --- the lobby -----------------------------------------------------------------------------------------

void InviteSheet::_startLobbyPoll(const QString& inviteId)
{
    // Dropping the former timer first keeps a second start from leaving two polls running side by
    // side.
    delete _pollTimer;
    _pollTimer = _clock.createTimer(this);
    // The id is captured by value, so a tick does not have to look at _invite.
    connect(_pollTimer, &ClockTimer::timeout, this, [this, inviteId] { spawn(_pull(inviteId)); });
    _pollTimer->start(kLobbyPoll);
    // The timer fires for the first time only after a full interval, so the first list is fetched
    // right away.
    spawn(_pull(inviteId));
}

// Takes the id by value: the coroutine goes on after its caller has returned, when a reference
// could point to a string that is gone.
QCoro::Task<> InviteSheet::_pull(QString inviteId)
{
    const QPointer<InviteSheet> self(this);
    const std::shared_ptr<GuestHostRepository> repository = _repository;
    QList<PendingGuest> guests = co_await repository->listGuests(inviteId);
    if (!self)
        co_return;
    // The answer replaces the whole list. Running requests are remembered apart from it in
    // _inFlight, by ticket, so a guest who is still listed keeps the spinner across a pull.
    _guests = std::move(guests);
    _renderLobby();
}

// The guest is a copy on purpose. _renderLobby() below discards the row whose click led here,
// along with the lambda that held the guest, while the ticket is still needed after the wait.
QCoro::Task<> InviteSheet::decide(PendingGuest guest, bool admit)
{
    if (!_invite)
        co_return;
    const QPointer<InviteSheet> self(this);
    const std::shared_ptr<GuestHostRepository> repository = _repository;
    const QString inviteId = _invite->inviteId;
    // Marked before the redraw, so that the new row comes up with a spinner in place of its
    // buttons.
    _inFlight.insert(guest.ticketId);
    _renderLobby();
    // Only whether a status came back is used: any status counts as done, none as a failure. The
    // status itself is not read.
    const std::optional<QString> status = co_await repository->decide(inviteId, guest.ticketId, admit);
    if (self)
        _settle(guest.ticketId, status.has_value());
}

// Works like decide(), for a guest who is already admitted: mark the ticket, redraw, ask the
// server, then let _settle() clean up.
QCoro::Task<> InviteSheet::remove(PendingGuest guest)
{
    if (!_invite)
        co_return;
    const QPointer<InviteSheet> self(this);
    const std::shared_ptr<GuestHostRepository> repository = _repository;
    const QString inviteId = _invite->inviteId;
    _inFlight.insert(guest.ticketId);
    _renderLobby();
    const bool removed = co_await repository->removeGuest(inviteId, guest.ticketId);
    if (self)
        _settle(guest.ticketId, removed);
}

void InviteSheet::_settle(const QString& ticketId, bool done)
{
    // The mark goes whatever the outcome, or the row would keep its spinner and the host could not
    // try again. With two guests waiting, a successful admission drops one row at once and the
    // heading falls from 2 to 1; the admitted guest comes back under "In the call" when a later
    // pull lists them so.
    _inFlight.remove(ticketId);
    // A guest the server did not move stays where it was, so a refused admission never looks done.
    if (done)
        _guests.removeIf([&](const PendingGuest& g) { return g.ticketId == ticketId; });
    else
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Couldn’t update the guest. Please try again."_s));
    _renderLobby();
}

// --- copying, sharing, calendars, e-mail ---------------------------------------------------------------

void InviteSheet::copyPin()
{
    // There is nothing to copy while the invite is being created or after it has failed.
    if (!_invite)
        return;
    QGuiApplication::clipboard()->setText(_invite->pin);
    rootScaffoldMessengerKey.showMessage(L10n::t(u"PIN copied"_s));
}

void InviteSheet::copyLink()
{
    if (!_invite)
        return;
    QGuiApplication::clipboard()->setText(_invite->joinUrl);
    rootScaffoldMessengerKey.showMessage(L10n::t(u"Link copied"_s));
}

QCoro::Task<> InviteSheet::share()
{
    if (!_invite)
        co_return;
    // Without a sharing service on this platform the call ends quietly, as it does when sharing
    // throws.
    const std::shared_ptr<Share> sharing = PlatformRegistry::instance().get<Share>();
    if (!sharing)
        co_return;
    try {
        // Both texts are locals of the coroutine, so they stay alive until the share has finished.
        // The sheet is not touched after the wait, so no pointer to it is needed.
        const QString text = shareText(*_invite);
        const QString subject = L10n::t(u"Join the call"_s);
        co_await sharing->shareText(text, subject);
    } catch (...) {
        // Sharing that fails leaves nothing to tell: the invitation can still be copied.
    }
}

QString InviteSheet::_calendarTitle() const
{
    // An invite without a title still needs a name for its calendar entry.
    return _invite && !_invite->title.isEmpty() ? _invite->title : L10n::t(u"Quorvel call"_s);
}

std::pair<QDateTime, QDateTime> InviteSheet::_window() const
{
    // The entry starts now, in local time. Both ends come from one reading of the clock, so they
    // are exactly the span apart; the span's count is taken as seconds.
    const QDateTime start = _clock.now().toLocalTime();
    return {start, start.addSecs(kCalendarSpan.count())};
}

QCoro::Task<> InviteSheet::addToGoogle()
{
    if (!_invite)
        co_return;
    const QPointer<InviteSheet> self(this);
    const std::pair<QDateTime, QDateTime> window = _window();
    // Strict parsing makes a malformed address invalid instead of quietly repairing it; an invalid
    // one ends here without a message.
    const QUrl url(googleCalendarUrl(window.first, window.second, _calendarTitle(), _invite->joinUrl,
                                     _invite->pin, _invite->hostName),
                   QUrl::StrictMode);
    if (!url.isValid())
        co_return;
    // Stays false when there is no launcher, when it reports failure and when it throws, so the
    // three cases share the one message at the end.
    bool opened = false;
    try {
        if (const std::shared_ptr<UrlLauncher> launcher = PlatformRegistry::instance().get<UrlLauncher>())
            opened = co_await launcher->launchUrl(url);
    } catch (...) {
        opened = false;
    }
    // A sheet closed in the meantime reports nothing.
    if (self && !opened)
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Couldn’t open the calendar."_s));
}

QCoro::Task<> InviteSheet::addToOutlook()
{
    if (!_invite)
        co_return;
    const QPointer<InviteSheet> self(this);
    const std::pair<QDateTime, QDateTime> window = _window();
    const QString title = _calendarTitle();
    // The text is complete before any file is touched. The identifier is derived from the invite's
    // id, so it is the same each time the same invite is exported.
    const QString text = buildInviteIcs(window.first, window.second, title, _invite->joinUrl, _invite->pin,
                                        _invite->hostName, _invite->inviteId + u"@quorvel"_s, _clock);
    const QString path = calendarFilePath(_invite->linkCode);
    // Becomes true only when the file was written in full and then handed over. A folder that
    // cannot be made, a failed open, a short write, a missing sharing service and an exception all
    // end in the same message.
    bool handed = false;
    try {
        // A file of that name is replaced; a new file is made so that nothing someone else left under
        // the name (a link elsewhere) is written through.
        const QString folder = QFileInfo(path).absolutePath();
        // The folder is limited to its owner before the file, which holds the link and the PIN, is
        // created in it.
        if (QDir().mkpath(folder))
            QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::remove(path);
        QFile file(path);
        // NewOnly makes the open fail if something still has that name, for instance because the
        // removal above did not succeed.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            const QByteArray bytes = text.toUtf8();
            // write() returns the number of bytes taken, or -1 on error, so a partial write is not
            // passed on as a calendar file. The count is compared in UTF-8 bytes, which can be
            // more than the characters of the text.
            const bool written = file.write(bytes) == bytes.size();
            // Closing flushes the buffer, so whoever receives the path can read the whole content.
            file.close();
            const std::shared_ptr<Share> sharing = PlatformRegistry::instance().get<Share>();
            if (written && sharing)
                handed = co_await sharing->shareFile(path, u"text/calendar"_s, title);
        }
    } catch (...) {
        handed = false;
    }
    if (self && !handed)
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Couldn’t create the calendar file."_s));
}

QCoro::Task<> InviteSheet::emailInvite()
{
    if (!_invite)
        co_return;
    const QPointer<InviteSheet> self(this);
    PromptTextOptions prompt;
    prompt.label = L10n::t(u"Recipient email"_s);
    prompt.hint = u"name@example.com"_s;
    prompt.keyboardType = PromptKeyboard::email;
    prompt.okLabel = L10n::t(u"Send"_s);
    prompt.requiredField = true;
    const std::optional<QString> entered = co_await promptText(this, L10n::t(u"Email the invite"_s), prompt);
    // The dialog can stay open for long, so the sheet and the invite are checked again. No answer
    // or a blank one ends the request without a message.
    if (!self || !_invite || !entered || entered->trimmed().isEmpty())
        co_return;
    const QString address = entered->trimmed();
    const std::shared_ptr<GuestHostRepository> repository = _repository;
    const QString inviteId = _invite->inviteId;
    // Tells the server which language to write the mail in, taken from the app's language at the
    // time of sending.
    const bool arabic = CurrentLanguage::arabic();
    const bool sent = co_await repository->emailInvite(inviteId, address, arabic);
    if (!self)
        co_return;
    rootScaffoldMessengerKey.showMessage(sent ? L10n::f(u"Invite sent to {0}"_s, {address})
                                              : L10n::t(u"Couldn’t send the email. Please try again."_s));
}

// --- drawing -------------------------------------------------------------------------------------------

void InviteSheet::_render()
{
    // The old view may contain the button whose click is still being handled: "Try again" runs
    // create() up to its first wait, and so this method, inside the signal. Deleting it at once
    // would pull the button from under its own handler, so it is hidden, taken out of the layout
    // and deleted later. The lobby lived inside that view, and its pointer is cleared so that
    // _renderLobby() does not fill a widget that is about to go.
    if (_view) {
        _view->hide();
        _view->setParent(nullptr);
        _view->deleteLater();
        _lobby = nullptr;
    }
    // _creating is asked first, so a running request shows the spinner whatever an earlier attempt
    // left behind. The failure view also covers the case of no invite, which is why _contentView()
    // can rely on having one.
    if (_creating) {
        _view = new QWidget(this);
        _view->setObjectName(u"inviteCreating"_s);
        _view->setMinimumHeight(kInviteCreatingHeight);
        auto* box = new QVBoxLayout(_view);
        box->addWidget(new ProgressSpinner(ProgressSpinner::kDefaultSize, _view), 0, Qt::AlignCenter);
    } else if (_failed || !_invite) {
        _view = _failedView();
    } else {
        _view = _contentView();
    }
    _column->addWidget(_view);
    // Shown at once, not at the next turn of the event loop, so that the sheet never shows nothing.
    _view->show();
}

QWidget* InviteSheet::_failedView()
{
    auto* view = new QWidget(this);
    view->setObjectName(u"inviteFailed"_s);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(Space::xxxl, Space::section, Space::xxxl, Space::section);
    column->setSpacing(Space::md);
    column->addStretch(1);
    column->addWidget(new AppIconView(AppIcon::link, IconSize::action * 2, inviteAlertColor, view), 0,
                      Qt::AlignHCenter);
    auto* title = new KitText(L10n::t(u"Couldn’t create the invite"_s), TextStyle::subtitleBold,
                              KitPalette::currentTitle, view);
    title->setAlignment(Qt::AlignHCenter);
    title->setHeading(true);
    column->addWidget(title);
    if (_failureText) {
        auto* reason = new KitText(*_failureText, TextStyle::body, KitPalette::mutedText, view);
        reason->setObjectName(u"inviteFailureText"_s);
        reason->setAlignment(Qt::AlignHCenter);
        column->addWidget(reason);
    }
    QPushButton* retry = KitButton::filled(L10n::t(u"Try again"_s), view);
    retry->setObjectName(u"inviteRetry"_s);
    // A retry uses the same title and options as the first attempt. A signal handler cannot wait
    // for a coroutine, so spawn() lets it run on its own; the buttons of the content view do the
    // same.
    connect(retry, &QPushButton::clicked, this, [this] { spawn(create()); });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

// Needs _invite to be set, as it reads the PIN and the lobby flag from it without checking.
QWidget* InviteSheet::_contentView()
{
    auto* scroll = new KitScrollArea(this);
    scroll->setObjectName(u"inviteContent"_s);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(Space::xxl, Space::md, Space::xxl, Space::xxl);
    column->setSpacing(Space::lg);

    column->addWidget(inviteHeading(AppIcon::person, L10n::t(u"Invite people to join"_s),
                                    L10n::t(u"No account needed — they join with the app."_s), content));

    auto* linkCard = new KitCard(u"inviteLinkCard"_s, content);
    auto* linkRow = new QHBoxLayout(linkCard);
    linkRow->addWidget(inviteHeading(AppIcon::videocam, L10n::t(u"Join the call"_s),
                                     L10n::t(u"Tap Share to send a secure, one-tap link"_s), linkCard),
                       1);
    QToolButton* copyLinkButton = inviteCopyButton(u"inviteCopyLinkIcon"_s, linkCard);
    connect(copyLinkButton, &QToolButton::clicked, this, &InviteSheet::copyLink);
    linkRow->addWidget(copyLinkButton);
    column->addWidget(linkCard);

    auto* pinCard = new KitCard(u"invitePinCard"_s, content);
    auto* pinRow = new QHBoxLayout(pinCard);
    auto* pinLines = new QVBoxLayout;
    pinLines->addWidget(inviteHeading(AppIcon::lock, L10n::t(u"Call PIN"_s), QString(), pinCard));
    // The extra spacing sets the digits of the PIN apart, which makes it easier to read out or
    // type over.
    KitText::Style pinStyle{
        .pixelSize = FontSize::display, .weight = QFont::Bold, .letterSpacing = kPinLetterSpacing};
    auto* pin = new KitText(_invite->pin, pinStyle, KitPalette::currentTitle, pinCard);
    pin->setObjectName(u"invitePin"_s);
    pinLines->addWidget(pin);
    pinRow->addLayout(pinLines, 1);
    QToolButton* copyPinButton = inviteCopyButton(u"inviteCopyPin"_s, pinCard);
    connect(copyPinButton, &QToolButton::clicked, this, &InviteSheet::copyPin);
    pinRow->addWidget(copyPinButton);
    column->addWidget(pinCard);

    auto* shareRow = new QHBoxLayout;
    QPushButton* shareButton = KitButton::filled(L10n::t(u"Share invite"_s), content, AppIcon::send);
    shareButton->setObjectName(u"inviteShare"_s);
    connect(shareButton, &QPushButton::clicked, this, [this] { spawn(share()); });
    shareRow->addWidget(shareButton, 1);
    QPushButton* copyButton = inviteOutlined(u"inviteCopyLink"_s, AppIcon::link, L10n::t(u"Copy"_s), content);
    connect(copyButton, &QPushButton::clicked, this, &InviteSheet::copyLink);
    shareRow->addWidget(copyButton, 1);
    column->addLayout(shareRow);

    auto* calendarRow = new QHBoxLayout;
    QPushButton* outlook =
        inviteOutlined(u"inviteOutlook"_s, AppIcon::calendar, L10n::t(u"Add to Outlook"_s), content);
    connect(outlook, &QPushButton::clicked, this, [this] { spawn(addToOutlook()); });
    calendarRow->addWidget(outlook, 1);
    QPushButton* google =
        inviteOutlined(u"inviteGoogle"_s, AppIcon::eventNote, L10n::t(u"Google Calendar"_s), content);
    connect(google, &QPushButton::clicked, this, [this] { spawn(addToGoogle()); });
    calendarRow->addWidget(google, 1);
    column->addLayout(calendarRow);

    QPushButton* mail =
        inviteOutlined(u"inviteEmail"_s, AppIcon::mail, L10n::t(u"Email the invite"_s), content);
    connect(mail, &QPushButton::clicked, this, [this] { spawn(emailInvite()); });
    column->addWidget(mail);

    // Without a lobby no widget is made, _lobby stays null and _renderLobby() does nothing.
    if (_invite->lobbyEnabled) {
        _lobby = new QWidget(content);
        _lobby->setObjectName(u"inviteLobby"_s);
        // A layout constructed with a widget installs itself there; _renderLobby() gets it back
        // through layout() and relies on it being a QVBoxLayout.
        new QVBoxLayout(_lobby);
        _lobby->layout()->setContentsMargins(0, Space::md, 0, 0);
        column->addWidget(_lobby);
        // Draws the guests known so far, so that the section has its heading and its empty text
        // before the first pull answers.
        _renderLobby();
    }
    column->addStretch(1);
    scroll->setContent(content);
    return scroll;
}

void InviteSheet::_renderLobby()
{
    if (!_lobby)
        return;
    auto* column = static_cast<QVBoxLayout*>(_lobby->layout());
    // takeAt() hands over the item but not the widget in it, so the two are released separately.
    // The widget is hidden now and deleted later, because a click on one of its buttons may be
    // what led here.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QList<PendingGuest> waiting;
    QList<PendingGuest> admitted;
    // Splits the list while keeping its order within both groups. Of three guests with one
    // admitted, the lobby shows "Waiting to join (2)" with two rows, then "In the call (1)" with
    // one.
    for (const PendingGuest& guest : std::as_const(_guests))
        (guest.isAdmitted() ? admitted : waiting).append(guest);

    auto addRows = [this, column](const QList<PendingGuest>& guests) {
        for (const PendingGuest& guest : guests) {
            // The lambdas copy the guest, since _guests may be replaced by a pull while the row is
            // still on the screen.
            column->addWidget(new GuestLobbyRow(
                guest, _inFlight.contains(guest.ticketId), [this, guest] { spawn(decide(guest, true)); },
                [this, guest] { spawn(decide(guest, false)); }, [this, guest] { spawn(remove(guest)); },
                _lobby));
        }
    };
    auto* waitingHeading =
        inviteHeading(AppIcon::schedule,
                      waiting.isEmpty() ? L10n::t(u"Waiting room"_s)
                                        : L10n::f(u"Waiting to join ({0})"_s, {int(waiting.size())}),
                      QString(), _lobby);
    waitingHeading->setObjectName(u"lobbyWaitingHeading"_s);
    column->addWidget(waitingHeading);
    if (waiting.isEmpty()) {
        auto* none = new KitText(L10n::t(u"No one is waiting yet. You’ll see guests here to admit."_s),
                                 TextStyle::label, KitPalette::mutedText, _lobby);
        none->setObjectName(u"lobbyEmpty"_s);
        column->addWidget(none);
    }
    addRows(waiting);
    // The waiting section is drawn even when empty, with a line saying so; the section of admitted
    // guests appears only when there is one.
    if (!admitted.isEmpty()) {
        auto* inCall = inviteHeading(AppIcon::group, L10n::f(u"In the call ({0})"_s, {int(admitted.size())}),
                                     QString(), _lobby);
        inCall->setObjectName(u"lobbyAdmittedHeading"_s);
        column->addWidget(inCall);
        addRows(admitted);
    }
    // The new rows show at once: a row's spinner is there as soon as its request starts.
    for (int i = 0; i < column->count(); ++i) {
        if (QWidget* w = column->itemAt(i)->widget())
            w->show();
    }
}

// --- opening -------------------------------------------------------------------------------------------

QCoro::Task<> showInviteSheet(ProviderScope& scope, QWidget* context, std::optional<QString> title,
                              InviteSheetOptions options)
{
    // Without a session clock the system clock takes over, so the sheet always has one for its
    // timer and calendar times.
    Clock* sessionClock = scope.read(sessionClockProvider);
    Clock& clock = sessionClock ? *sessionClock : Clock::system();
    auto* sheet =
        new InviteSheet(scope.read(guestHostRepositoryProvider), clock, std::move(title), std::move(options));
    QPointer<KitModalSheet> modal = KitModalSheet::open(
        context, sheet,
        KitSheetHeight::draggable(InviteSheet::kStartShare, InviteSheet::kMinShare, InviteSheet::kMaxShare));
    // Started only once the modal is open and not waited for, so the host sees the spinner while
    // the invite is created.
    spawn(sheet->create());
    // The caller's wait ends when the sheet is closed, or when the modal is destroyed without
    // having sent that signal.
    co_await signalOrGone(modal.data(), &KitModalSheet::closed);
}

} // namespace quorvel
