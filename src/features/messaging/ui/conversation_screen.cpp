/*
 * Runs one open conversation: message list, composer, header actions, calls, attachments and voice
 * notes. Messages reach the model by the first read in _init(), by polling, by hub events and as
 * answers to sends, and the status line is worked out from them. User actions are coroutines
 * started with spawn(); those that go on to use the screen after a wait check a QPointer first.
 * The flags _sending, _uploading and _startingCall keep overlapping actions out, and the composer
 * is told of the first two.
 */
#include "features/messaging/ui/conversation_screen.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/platform/audio_recorder.h"
#include "core/platform/platform_registry.h"
#include "core/state/provider_scope.h"
#include "core/storage/secure_store.h"
#include "core/storage/secure_store_provider.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/util/open_file.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/tap_card.h"
#include "core/widgets/text_style.h"
#include "core/widgets/user_avatar.h"
#include "features/calls/calls_providers.h"
#include "features/calls/calls_routes.h"
#include "features/messaging/chat_mentions.h"
#include "features/messaging/chat_realtime.h"
#include "features/messaging/chat_time.h"
#include "features/messaging/message_list_model.h"
#include "features/messaging/messaging_providers.h"
#include "features/messaging/ui/chat_avatar.h"
#include "features/messaging/ui/chat_composer.h"
#include "features/messaging/ui/chat_file_picker.h"
#include "features/messaging/ui/chat_message_list.h"
#include "features/messaging/ui/chat_voice_player.h"
#include "features/messaging/ui/chat_voice_recorder.h"
#include "features/messaging/ui/message_view.h"
#include "features/profile/profile_providers.h"
#include "router/screen_registry.h"
#include "session/session_clock_provider.h"
#include "session/settings_providers.h"

#include <QClipboard>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Keep the repository and the watcher alive for the whole call, whatever happens to the screen.
QCoro::Task<> markReadOf(std::shared_ptr<MessagingRepository> repository, QString threadId)
{
    co_await repository->markRead(threadId);
}

QCoro::Task<> typingOf(std::shared_ptr<ChatRealtime> realtime, QString threadId)
{
    co_await realtime->sendTyping(threadId);
}

// The destructor starts this, so the task must not use the screen; the parameter keeps the watcher
// alive until the tick is done.
QCoro::Task<> tickOf(std::shared_ptr<MessagingWatcher> watcher)
{
    co_await watcher->tick();
}

// Reads a payload field as text: 42 gives "42", true gives "true", and a missing key, null, an
// array or an object gives an empty string. Missing and empty thus look alike, and callers that
// must tell them apart look at the QJsonValue first.
QString textOf(const QJsonObject& payload, const char* key)
{
    const QJsonValue v = payload.value(QLatin1String(key));
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble());
    if (v.isBool())
        return v.toBool() ? u"true"_s : u"false"_s;
    return {};
}

// The button shows only an icon, so the tip serves as its accessible name as well. The icon colour
// is given as a function that reads the current palette.
QToolButton* barButton(const char* name, AppIcon::Glyph glyph, const QString& tip)
{
    auto* b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(AppIcon::icon(glyph, [] { return KitPalette::current().title; }));
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(true);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    return b;
}

// The rows of a bottom sheet's content, edge to edge, below and above a little air.
QVBoxLayout* sheetColumn(QWidget* content)
{
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, Space::lg, 0, Space::lg);
    column->setSpacing(0);
    return column;
}

} // namespace

// Builds the widgets first and starts reading near the end. The composer, recorder and player only
// send signals; the work is done by this screen's own coroutines, which the connections below
// spawn.
ConversationScreen::ConversationScreen(ProviderScope& scope, ChatThread thread, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _clock(*scope.read(sessionClockProvider))
    , _thread(std::move(thread))
    , _pollTimer(_clock.createTimer(this))
    , _typingTimer(_clock.createTimer(this))
    , _voice(new ChatVoiceRecorder(_clock, this))
    , _player(new ChatVoicePlayer(scope, this))
{
    setObjectName(u"conversationScreen"_s);
    _typingTimer->setSingleShot(true);

    // The list asks back through these callbacks, so ownership, time label and play state follow
    // the current state; the group flag and the mention names are fixed when the screen opens.
    _list = new ChatMessageList(
        scope, {.isMine = [this](const ChatMessage& m) { return isMine(m); },
                .timeLabel = [this](const ChatMessage& m) { return formatChatTime(m.sentOn, _clock.now()); },
                .group = isGroup(),
                .mentionNames = mentionNames(_thread.participants, isGroup()),
                .playing = [this](const QString& id) { return _player->isPlaying(id); },
                .fetching = [this](const QString& id) { return _player->isFetching(id); }});
    _model = _list->model();
    _view = _list->view();
    connect(_view, &MessageView::actionsRequested, this,
            [this](int row) { showMessageActions(_model->at(row), isMine(_model->at(row))); });
    connect(_view, &MessageView::attachmentActivated, this, &ConversationScreen::_activateAttachment);

    _status = new KitText(QString(), TextStyle::caption, [] { return KitPalette::current().muted; });
    _status->setObjectName(u"conversationStatus"_s);
    _status->setContentsMargins(Space::xl, Space::xxs, Space::xl, Space::xs);
    _status->hide();

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_list, 1);
    column->addWidget(_status);
    _composer = new ChatComposer(isGroup());
    column->addWidget(_composer);
    connect(_composer, &ChatComposer::sendRequested, this, [this] { spawn(send()); });
    connect(_composer, &ChatComposer::mentionRequested, this, [this] { spawn(pickMention()); });
    connect(_composer, &ChatComposer::attachRequested, this, [this] { spawn(attach()); });
    connect(_composer, &ChatComposer::voiceRequested, this, [this] { spawn(startVoice()); });
    connect(_composer, &ChatComposer::voiceSendRequested, this, [this] { spawn(sendVoice()); });
    connect(_composer, &ChatComposer::voiceCancelRequested, this, [this] { spawn(cancelVoice()); });
    connect(_voice, &ChatVoiceRecorder::changed, this,
            [this] { _composer->setRecording(_voice->isRecording(), _voice->seconds()); });
    connect(_voice, &ChatVoiceRecorder::limitReached, this, [this] { spawn(sendVoice()); });
    // The play and fetch state comes from callbacks, so a repaint shows the change without
    // touching the model.
    connect(_player, &ChatVoicePlayer::changed, _view->viewport(), qOverload<>(&QWidget::update));

    // The avatar, with the title and the member line beside it in the bar, opens the participants.
    _header = new QToolButton;
    _header->setObjectName(u"conversationHeader"_s);
    _header->setAutoRaise(true);
    _header->setFixedSize(Size::iconButtonLarge, Size::iconButtonLarge);
    ChatAvatarSpec avatar;
    avatar.radius = 17;
    avatar.isGroup = isGroup();
    // In a one-to-one chat the first participant is taken as the other person; with no
    // participants, or no initials, the avatar shows "?".
    if (!avatar.isGroup) {
        const ChatParticipant* first =
            _thread.participants.isEmpty() ? nullptr : &_thread.participants.first();
        avatar.initials = first && !first->initials.isEmpty() ? first->initials : u"?"_s;
        avatar.photoUrl = first ? first->photoUrl : QString();
        avatar.online = _thread.otherOnline();
    }
    auto* avatarWidget = new ChatAvatar(scope, avatar, _header);
    avatarWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
    avatarWidget->move(5, 5);
    connect(_header, &QToolButton::clicked, this, &ConversationScreen::showParticipants);
    _audio = barButton("conversationAudioCall", AppIcon::call, L10n::t(u"Audio call"_s));
    _video = barButton("conversationVideoCall", AppIcon::videocam, L10n::t(u"Video call"_s));
    connect(_audio, &QToolButton::clicked, this, [this] { spawn(startCall(false)); });
    connect(_video, &QToolButton::clicked, this, [this] { spawn(startCall(true)); });
    QList<QWidget*> actions{_audio, _video};
    // Stays null in a one-to-one chat, where there is no group to rename.
    _more = nullptr;
    if (isGroup()) {
        _more = barButton("conversationMore", AppIcon::moreVert, L10n::t(u"More"_s));
        _more->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(_more);
        QAction* renameAction = menu->addAction(L10n::t(u"Rename group"_s));
        renameAction->setData(u"rename"_s);
        connect(renameAction, &QAction::triggered, this, [this] { spawn(rename()); });
        _more->setMenu(menu);
        actions.append(_more);
    }
    actions.append(_header);
    _page = new PageScaffold(shownTitle(), body, actions);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_page);
    _refreshHeader();
    scope.watch(this, mobileFeatureProvider(u"calls"_s), [this](bool on) {
        _audio->setVisible(on);
        _video->setVisible(on);
    });

    // Opening, in order: the watcher learns which thread is on screen, the first read starts, the hub
    // is listened to, and the 3-second poll begins.
    _watcher = scope.read(messagingWatcherProvider);
    _watcher->activeThreadId = _thread.threadId;
    spawn(_init());
    _realtime = scope.read(chatRealtimeProvider);
    spawn(_realtime->ensureConnected());
    connect(_realtime.get(), &ChatRealtime::events, this, &ConversationScreen::onRealtime);
    connect(_composer, &ChatComposer::edited, this, &ConversationScreen::_onTyped);
    connect(_typingTimer, &ClockTimer::timeout, this, [this] {
        _typingShown = false;
        _refreshStatus();
    });
    connect(_pollTimer, &ClockTimer::timeout, this, [this] { spawn(pollMessages()); });
    _pollTimer->start(kPollInterval);
    _list->refresh();
}

// The hub object is shared and can live on, so its events are cut here, before the members that
// onRealtime() uses are destroyed; Qt's own disconnect comes later, in the QObject base.
ConversationScreen::~ConversationScreen()
{
    _pollTimer->stop();
    if (_realtime)
        disconnect(_realtime.get(), nullptr, this, nullptr);
    _typingTimer->stop();
    if (_watcher) {
        // Cleared only if it still names this thread: another conversation may have been opened
        // since and have set its own id.
        if (_watcher->activeThreadId == _thread.threadId)
            _watcher->activeThreadId.reset();
        // The badge follows at once rather than at the next pass.
        spawn(tickOf(_watcher));
    }
}

QString ConversationScreen::shownTitle() const
{
    // A name given here wins over the title the thread was opened with; _thread itself is not
    // changed by a rename.
    if (_changedTitle)
        return *_changedTitle;
    return _thread.title.isEmpty() ? L10n::t(u"Conversation"_s) : _thread.title;
}

QString ConversationScreen::subtitle() const
{
    // A group shows its member count. Otherwise the line tells of the first participant, "Online"
    // or the email, and stays empty when the thread lists no one.
    if (isGroup())
        return L10n::f(u"{0} members"_s, {_thread.memberCountDisplay()});
    if (_thread.participants.isEmpty())
        return {};
    const ChatParticipant& first = _thread.participants.first();
    return first.isOnline ? L10n::t(u"Online"_s) : first.email;
}

void ConversationScreen::_refreshHeader()
{
    // The title also serves as the avatar button's tip and accessible name, so these are set
    // together, at the start and after a rename.
    _page->setTitle(shownTitle());
    _page->setSubtitle(subtitle());
    _header->setToolTip(shownTitle());
    _header->setAccessibleName(shownTitle());
}

// The id decides first, without regard to case; the email is tried when the id is unknown or does
// not match. _ownEmail is already in lower case from _init(), so only the sender's side is lowered
// here. Before _init() has read the stored user both are empty and no message counts as own.
bool ConversationScreen::isMine(const ChatMessage& m) const
{
    if (!_ownUserId.isEmpty() && m.senderUserId &&
        m.senderUserId->compare(_ownUserId, Qt::CaseInsensitive) == 0)
        return true;
    if (_ownEmail.isEmpty())
        return false;
    return m.senderEmail.toLower() == _ownEmail;
}

QCoro::Task<> ConversationScreen::_init()
{
    QPointer<ConversationScreen> self(this);
    const std::shared_ptr<SecureStore> store = _scope.read(secureStoreProvider);
    const StoredUser user = co_await store->readUser();
    if (!self)
        co_return;
    // The own id and email are set before the messages are shown, because the list asks isMine()
    // about them. A missing value becomes an empty string, which isMine() skips.
    _ownEmail = user.email.value_or(QString()).toLower();
    _ownUserId = user.userId.value_or(QString());
    const std::shared_ptr<MessagingRepository> repository = _scope.read(messagingRepositoryProvider);
    const QString threadId = _thread.threadId;
    const QList<ChatMessage> read = co_await repository->messages(threadId);
    if (!self)
        co_return;
    // The model has to be filled before _refreshStatus(), since "Seen" is worked out from its
    // messages.
    _list->showLoaded(read);
    _refreshStatus();
    _view->jumpToBottom();
    _markRead();
}

void ConversationScreen::_markRead()
{
    spawn(markReadOf(_scope.read(messagingRepositoryProvider), _thread.threadId));
}

// Each poll takes a number when it starts. If polls 4 and 5 are both out and 5 answers first,
// _pollApplied becomes 5 and the answer to 4 is dropped; if they answer in order, both are
// applied.
QCoro::Task<> ConversationScreen::pollMessages()
{
    QPointer<ConversationScreen> self(this);
    const quint64 number = ++_pollsStarted;
    const std::shared_ptr<MessagingRepository> repository = _scope.read(messagingRepositoryProvider);
    const QString threadId = _thread.threadId;
    const QList<ChatMessage> read = co_await repository->messages(threadId);
    // A slow older answer must not undo what a newer one already showed (an edit, a reaction).
    if (!self || number < _pollApplied)
        co_return;
    _pollApplied = number;
    _applyRead(read);
}

void ConversationScreen::_applyRead(const QList<ChatMessage>& read)
{
    // All of this happens only when the model's applyRead() returns true. Otherwise the poll
    // leaves the scroll position alone and sends no read mark, so a reader who scrolled up is not
    // pulled down every three seconds.
    if (_model->applyRead(read)) {
        _list->refresh();
        _refreshStatus();
        _view->jumpToBottom();
        _markRead();
    }
}

// The common way in for a message from the hub and for the answer to an own send. When the model's
// add() returns false, the list and the scroll position stay as they are.
void ConversationScreen::add(const ChatMessage& message)
{
    if (!_model->add(message))
        return;
    _list->refresh();
    _refreshStatus();
    _view->jumpToBottom();
}

// Events of other threads are turned away first. The rest is sorted by kind, and a kind not named
// here does nothing. Reactions, edits and deletions go to the model by message id, so they need no
// new read of the thread.
void ConversationScreen::onRealtime(const ChatEvent& event)
{
    if (event.threadId() != _thread.threadId)
        return;
    const QJsonObject& payload = event.payload;
    // Own typing and read notices are skipped, or users would be told that they themselves are
    // typing. Ids are compared in lower case, and an own id that is not known yet never matches.
    const auto fromSelf = [&] {
        return !_ownUserId.isEmpty() && textOf(payload, "userId").toLower() == _ownUserId.toLower();
    };
    if (event.kind == u"message"_s) {
        const QJsonValue message = payload.value("message"_L1);
        if (!message.isObject())
            return;
        add(ChatMessage::fromJson(message.toObject()));
        _markRead();
    } else if (event.kind == u"typing"_s) {
        if (fromSelf())
            return;
        const QJsonValue name = payload.value("name"_L1);
        // Only a missing or null name becomes "Someone"; an empty string is kept.
        _typingName = (name.isUndefined() || name.isNull()) ? L10n::t(u"Someone"_s) : textOf(payload, "name");
        _typingShown = true;
        // Each notice starts the time anew, so the line stays while notices keep coming and goes
        // kTypingShown after the last.
        _typingTimer->start(kTypingShown);
        _refreshStatus();
    } else if (event.kind == u"read"_s) {
        if (fromSelf())
            return;
        const QDateTime when = QDateTime::fromString(textOf(payload, "readOn"), Qt::ISODateWithMs);
        if (!when.isValid())
            return;
        _readTime = when;
        _readerName = textOf(payload, "name");
        _refreshStatus();
    } else if (event.kind == u"reaction"_s) {
        const QString reactions = textOf(payload, "reactionsJson");
        _model->updateMessage(textOf(payload, "messageId"),
                              [&](const ChatMessage& m) { return m.copyWith({.reactionsJson = reactions}); });
    } else if (event.kind == u"edit"_s) {
        const QString text = textOf(payload, "text");
        _model->updateMessage(textOf(payload, "messageId"), [&](const ChatMessage& m) {
            return m.copyWith({.text = text, .isEdited = true});
        });
    } else if (event.kind == u"delete"_s) {
        _model->updateMessage(textOf(payload, "messageId"), [](const ChatMessage& m) {
            // A deleted message stays in the list as a retracted entry with its text emptied, and
            // messageActions() then offers nothing for it.
            return m.copyWith({.text = QString(), .isRetracted = true});
        });
    }
}

// Typing goes before "Seen". For "Seen" only the newest own message counts: with a read time of
// 10:05 it shows when that message was sent at 10:03 or 10:05, and nothing shows when it was sent
// at 10:06, though older ones were read. In a group the last reader is named, if known.
QString ConversationScreen::statusText() const
{
    if (_typingShown)
        return isGroup() ? L10n::f(u"{0} is typing…"_s, {_typingName}) : L10n::t(u"typing…"_s);
    if (!_readTime)
        return {};
    const QList<ChatMessage> all = _model->messages();
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if (!isMine(*it))
            continue;
        if (*_readTime < it->sentOn)
            return {};
        if (isGroup() && !_readerName.isEmpty())
            return L10n::f(u"Seen by {0}"_s, {_readerName});
        return L10n::t(u"Seen"_s);
    }
    return {};
}

void ConversationScreen::_refreshStatus()
{
    const QString text = statusText();
    _status->setText(text);
    QFont font = _status->font();
    // Typing stands in italics at the start of the line, "Seen" upright at the end; an empty line
    // is hidden so that it takes no height.
    font.setItalic(_typingShown);
    _status->setFont(font);
    _status->setAlignment(_typingShown ? Qt::AlignLeading : Qt::AlignTrailing);
    _status->setVisible(!text.isEmpty());
}

QCoro::Task<> ConversationScreen::startCall(bool video)
{
    if (_startingCall)
        co_return;
    // Set before the first wait, so a second tap finds it and stops. It is cleared right after the
    // wait, for a failed call as well as for a started one, because exceptions are turned into an
    // empty result.
    _startingCall = true;
    QPointer<ConversationScreen> self(this);
    const std::shared_ptr<CallService> calls = _scope.read(callServiceProvider);
    if (!calls->connected()) {
        BottomMessageStyle brief;
        brief.showFor = kConnectingShown;
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Connecting…"_s), brief);
    }
    std::optional<QJsonObject> result;
    try {
        const QString threadId = _thread.threadId;
        result = co_await calls->startCall(threadId, video);
    } catch (...) {
        result.reset();
    }
    if (!self)
        co_return;
    _startingCall = false;
    const QString callId = result ? textOf(*result, "callId") : QString();
    if (callId.isEmpty()) {
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Could not start the call."_s));
        co_return;
    }
    screenRegistry().push(this, _scope, CallRoute{callId, _thread.threadId, _thread.title, video});
}

QCoro::Task<> ConversationScreen::rename()
{
    QPointer<ConversationScreen> self(this);
    PromptTextOptions options;
    options.label = L10n::t(u"Group name"_s);
    // The prompt starts from the name last given here, if there is one, and not from the title the
    // thread was opened with.
    options.initial = _changedTitle.value_or(_thread.title);
    options.okLabel = L10n::t(u"Save"_s);
    const QString title = L10n::t(u"Rename group"_s);
    const std::optional<QString> name = co_await promptText(this, title, options);
    if (!self || !name)
        co_return;
    const QString trimmed = name->trimmed();
    const std::shared_ptr<MessagingRepository> repository = _scope.read(messagingRepositoryProvider);
    const QString threadId = _thread.threadId;
    const bool renamed = co_await repository->renameThread(threadId, trimmed);
    if (!self)
        co_return;
    if (!renamed) {
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Couldn’t rename the group."_s));
        co_return;
    }
    _changedTitle = trimmed;
    _refreshHeader();
}

// Built from the thread as it was handed to the screen, with no request to the server.
void ConversationScreen::showParticipants()
{
    auto* content = new QWidget;
    content->setObjectName(u"participantsSheet"_s);
    QVBoxLayout* column = sheetColumn(content);
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(Space::xxl, 0, Space::xxl, Space::md);
    heading->setSpacing(Space::mdPlus);
    heading->addWidget(new AppIconView(isGroup() ? AppIcon::group : AppIcon::person, IconSize::toolbar,
                                       [] { return KitPalette::current().title; }));
    auto* title = new KitText(isGroup() ? L10n::f(u"{0} members"_s, {_thread.memberCountDisplay()})
                                        : L10n::t(u"Contact"_s),
                              TextStyle::titleSmallSemibold, [] { return KitPalette::current().title; });
    title->setObjectName(u"participantsTitle"_s);
    title->setHeading(true);
    heading->addWidget(title, 1);
    column->addLayout(heading);
    if (_thread.participants.isEmpty()) {
        auto* none = new KitText(L10n::t(u"No details available."_s), TextStyle::body,
                                 [] { return KitPalette::current().muted; });
        none->setObjectName(u"participantsNone"_s);
        none->setContentsMargins(Space::xxl, Space::md, Space::xxl, Space::md);
        column->addWidget(none);
    }
    for (const ChatParticipant& person : std::as_const(_thread.participants)) {
        auto* row = new QWidget;
        row->setObjectName(u"participantRow"_s);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(Space::xxl, Space::md, Space::xxl, Space::md);
        layout->setSpacing(Space::lg);
        ChatAvatarSpec spec;
        spec.radius = 18;
        spec.initials = person.initials;
        // Without initials the first letter of the trimmed name is used in upper case, so " ann"
        // gives "A"; with no name either it is "?".
        if (spec.initials.isEmpty()) {
            const QString name = person.name.trimmed();
            spec.initials = name.isEmpty() ? u"?"_s : name.left(1).toUpper();
        }
        spec.photoUrl = person.photoUrl;
        spec.online = person.isOnline;
        layout->addWidget(new ChatAvatar(_scope, spec, row));
        auto* lines = new QVBoxLayout;
        lines->setSpacing(Space::xxs);
        auto* name = new KitText(person.name.isEmpty() ? person.email : person.name,
                                 TextStyle::bodyLargeMedium, [] { return KitPalette::current().title; });
        name->setObjectName(u"participantName"_s);
        lines->addWidget(name);
        if (!person.email.isEmpty())
            lines->addWidget(
                new KitText(person.email, TextStyle::label, [] { return KitPalette::current().muted; }));
        layout->addLayout(lines, 1);
        if (person.isOnline) {
            auto* online = new KitText(L10n::t(u"Online"_s), TextStyle::caption,
                                       [] { return QColor::fromRgba(KitPalette::kGreen); });
            // Keeps room for the whole word and a little more, so a long name beside it cannot
            // squeeze it.
            online->setMinimumWidth(QFontMetrics(online->textFont()).horizontalAdvance(online->text()) +
                                    Space::xs);
            layout->addWidget(online);
        }
        column->addWidget(row);
    }
    KitModalSheet::open(this, content);
}

void ConversationScreen::_onTyped()
{
    // An empty or blank field, such as send() leaves behind, does not count as typing.
    if (_composer->text().trimmed().isEmpty())
        return;
    const QDateTime now = _clock.now();
    // The time counts from the last notice sent, not from the last key, so steady typing sends one
    // notice per kTypingEvery rather than one per letter.
    if (_lastTyping && _lastTyping->msecsTo(now) < kTypingEvery.count())
        return;
    _lastTyping = now;
    spawn(typingOf(_realtime, _thread.threadId));
}

// _sending is set before the wait, so a second tap meanwhile sends nothing. The field is emptied
// at once and gets the text back if the send fails, so nothing has to be typed again.
QCoro::Task<> ConversationScreen::send()
{
    const QString trimmed = _composer->text().trimmed();
    if (trimmed.isEmpty() || _sending)
        co_return;
    _setSending(true);
    _composer->setText(QString());
    MessagingRepository::SendOptions options;
    // Mentions are worked out from the final text, so a name that was picked and then deleted is
    // not passed on; with none the option stays unset.
    const QStringList mentioned = resolveMentionIds(trimmed, _thread.participants, isGroup());
    if (!mentioned.isEmpty())
        options.mentionedUserIds = mentioned;
    QPointer<ConversationScreen> self(this);
    const std::shared_ptr<MessagingRepository> repository = _scope.read(messagingRepositoryProvider);
    const QString threadId = _thread.threadId;
    const std::optional<ChatMessage> sent = co_await repository->send(threadId, trimmed, options);
    if (!self)
        co_return;
    _setSending(false);
    if (!sent) {
        _composer->setText(trimmed);
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Message could not be sent."_s));
        co_return;
    }
    add(*sent);
}

QCoro::Task<> ConversationScreen::pickMention()
{
    QList<ChatParticipant> candidates;
    for (const ChatParticipant& p : std::as_const(_thread.participants)) {
        if (!p.name.trimmed().isEmpty())
            candidates.append(p);
    }
    if (candidates.isEmpty())
        co_return;
    auto* content = new QWidget;
    content->setObjectName(u"mentionSheet"_s);
    QVBoxLayout* column = sheetColumn(content);
    auto* heading = new KitText(L10n::t(u"Mention"_s), TextStyle::titleSmallSemibold,
                                [] { return KitPalette::current().title; });
    heading->setHeading(true);
    heading->setContentsMargins(Space::xxl, 0, Space::xxl, Space::md);
    column->addWidget(heading);
    QPointer<KitModalSheet> sheet = KitModalSheet::open(this, content);
    // Shared between the row handlers and this coroutine, which reads it after the sheet has
    // closed; it is still empty when the sheet was closed without a choice.
    auto chosen = std::make_shared<std::optional<ChatParticipant>>();
    for (const ChatParticipant& p : std::as_const(candidates)) {
        auto* row = new TapCard(TapCard::Look::row);
        row->setObjectName(u"mentionRow"_s);
        row->setText(p.name);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(Space::xxl, Space::md, Space::xxl, Space::md);
        layout->setSpacing(Space::lg);
        UserAvatar::Options look;
        look.initials = p.initials;
        layout->addWidget(new UserAvatar(_scope, userPhotoBytesProvider, p.photoUrl, p.name, 18, look, row));
        auto* lines = new QVBoxLayout;
        lines->setSpacing(Space::xxs);
        lines->addWidget(new KitText(
            p.name, TextStyle::bodyLargeMedium, [] { return KitPalette::current().title; }, row));
        if (!p.email.isEmpty()) {
            auto* email = new KitText(
                p.email, TextStyle::label, [] { return KitPalette::current().muted; }, row);
            email->setMaxLines(1);
            lines->addWidget(email);
        }
        layout->addLayout(lines, 1);
        const ChatParticipant person = p;
        // The choice is stored before dismiss(), as closing is what wakes the coroutine below.
        connect(row, &QAbstractButton::clicked, sheet, [sheet, chosen, person] {
            *chosen = person;
            sheet->dismiss();
        });
        column->addWidget(row);
    }
    QPointer<ConversationScreen> self(this);
    co_await signalOrGone(sheet.data(), &KitModalSheet::closed);
    if (!self || !*chosen)
        co_return;
    _composer->insertAtCaret(u"@"_s + (*chosen)->name + u" "_s);
}

// The heart is followed by U+FE0F, the variation selector that asks for the coloured emoji form
// instead of the plain text sign.
const QStringList ConversationScreen::kReactions{u"👍"_s, u"\u2764\uFE0F"_s, u"😂"_s, u"😮"_s, u"😢"_s, u"👏"_s};

// An own text message gives Copy, Edit and Delete; an own voice note without text just Delete;
// another's text only Copy. An own file with a caption can be copied and deleted but not edited.
// The words are keys as well: showMessageActions() compares them and translates them only for
// display.
QStringList ConversationScreen::messageActions(const ChatMessage& m, bool own)
{
    QStringList actions;
    if (m.isRetracted)
        return actions;
    if (!m.text.isEmpty())
        actions << u"Copy"_s;
    if (own && !m.hasAttachment() && !m.text.isEmpty())
        actions << u"Edit"_s;
    if (own)
        actions << u"Delete"_s;
    return actions;
}

namespace {

TapCard* actionRow(AppIcon::Glyph glyph, const QString& label, bool danger)
{
    auto* row = new TapCard(TapCard::Look::row);
    row->setObjectName(u"messageAction"_s);
    row->setText(label);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(Space::xxl, Space::lg, Space::xxl, Space::lg);
    layout->setSpacing(Space::xl);
    // The colour is a function, not a value, so icon and label share one rule and read the palette
    // when it is called.
    const auto colour = [danger] {
        return danger ? KitPalette::current().danger : KitPalette::current().title;
    };
    layout->addWidget(new AppIconView(glyph, IconSize::toolbar, colour, row));
    layout->addWidget(new KitText(label, TextStyle::bodyLarge, colour, row), 1);
    return row;
}

} // namespace

void ConversationScreen::showMessageActions(const ChatMessage& message, bool own)
{
    if (message.isRetracted)
        return;
    auto* content = new QWidget;
    content->setObjectName(u"messageActionsSheet"_s);
    QVBoxLayout* column = sheetColumn(content);
    auto* reactions = new QHBoxLayout;
    reactions->setContentsMargins(Space::xl, Space::xs, Space::xl, Space::md);
    QPointer<KitModalSheet> sheet = KitModalSheet::open(this, content);
    QPointer<ConversationScreen> self(this);
    // The message can be a reference into the model, which may change while the sheet is open, so
    // the handlers get copies of its id and text and find the message again by id.
    const QString id = message.messageId;
    for (const QString& emoji : kReactions) {
        auto* b = new QToolButton;
        b->setObjectName(u"reaction"_s);
        b->setText(emoji);
        b->setAccessibleName(emoji);
        b->setAutoRaise(true);
        b->setFixedSize(Size::controlLarge, Size::controlLarge);
        b->setFont(MessageDelegate::emojiFont(b->font(), 24));
        connect(b, &QToolButton::clicked, sheet, [sheet, self, id, emoji] {
            sheet->dismiss();
            if (self)
                spawn(self->react(id, emoji));
        });
        reactions->addWidget(b);
    }
    column->addLayout(reactions);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(u"color: palette(mid);"_s);
    divider->setObjectName(u"messageActionsDivider"_s);
    column->addWidget(divider);
    const QString text = message.text;
    for (const QString& action : messageActions(message, own)) {
        TapCard* row = nullptr;
        std::function<void()> run;
        if (action == u"Copy"_s) {
            row = actionRow(AppIcon::copy, L10n::t(action), false);
            run = [text] { QGuiApplication::clipboard()->setText(text); };
        } else if (action == u"Edit"_s) {
            row = actionRow(AppIcon::edit, L10n::t(action), false);
            run = [self, id, text] {
                if (self)
                    spawn(self->editMessage(id, text));
            };
        } else {
            // Whatever is neither Copy nor Edit ends here, so a new action in messageActions()
            // needs its own branch above, or it would delete the message.
            row = actionRow(AppIcon::deleteOutline, L10n::t(action), true);
            run = [self, id] {
                if (self)
                    spawn(self->deleteMessage(id));
            };
        }
        connect(row, &QAbstractButton::clicked, sheet, [sheet, run] {
            sheet->dismiss();
            run();
        });
        column->addWidget(row);
    }
}

QCoro::Task<> ConversationScreen::react(QString messageId, QString emoji)
{
    // Nothing after the wait uses the screen, so no self check is needed.
    const std::shared_ptr<MessagingRepository> repository = _scope.read(messagingRepositoryProvider);
    // The answer is not looked at: the chips follow the server's own notice or the next poll.
    co_await repository->react(messageId, emoji);
}

// A cancelled prompt and a blank answer both leave the message as it was, so editing cannot empty
// a message. The list changes only after the server has saved, and a hub "edit" event for the same
// message sets the same fields.
QCoro::Task<> ConversationScreen::editMessage(QString messageId, QString text)
{
    QPointer<ConversationScreen> self(this);
    PromptTextOptions options;
    options.initial = text;
    options.okLabel = L10n::t(u"Save"_s);
    options.maxLines = 5;
    const QString title = L10n::t(u"Edit message"_s);
    const std::optional<QString> answer = co_await promptText(this, title, options);
    if (!self || !answer || answer->trimmed().isEmpty())
        co_return;
    const QString trimmed = answer->trimmed();
    const std::shared_ptr<MessagingRepository> repository = _scope.read(messagingRepositoryProvider);
    const bool saved = co_await repository->editMessage(messageId, trimmed);
    if (!self || !saved)
        co_return;
    _model->updateMessage(
        messageId, [&](const ChatMessage& m) { return m.copyWith({.text = trimmed, .isEdited = true}); });
}

QCoro::Task<> ConversationScreen::deleteMessage(QString messageId)
{
    QPointer<ConversationScreen> self(this);
    // The dialog's parent is the window, which can be destroyed during the wait and take the
    // dialog along; the QPointer then turns null and deleteLater() is skipped.
    QPointer<ConfirmDialog> dialog = new ConfirmDialog(
        L10n::t(u"Delete message?"_s), L10n::t(u"This message will be removed for everyone."_s),
        L10n::t(u"Delete"_s), window());
    dialog->setObjectName(u"deleteMessageDialog"_s);
    dialog->open();
    const int answer = co_await dialogAnswer(dialog.data());
    if (dialog)
        dialog->deleteLater();
    // Any answer but Accepted keeps the message.
    if (!self || answer != QDialog::Accepted)
        co_return;
    const std::shared_ptr<MessagingRepository> repository = _scope.read(messagingRepositoryProvider);
    const bool deleted = co_await repository->deleteMessage(messageId);
    if (!self || !deleted)
        co_return;
    // The same change as the hub's "delete" event makes, so it does not matter which of the two
    // comes first.
    _model->updateMessage(
        messageId, [](const ChatMessage& m) { return m.copyWith({.text = QString(), .isRetracted = true}); });
}

// Flag and composer are set together; writing _uploading alone would let the composer show another
// state than the guard in attach() sees.
void ConversationScreen::_setUploading(bool uploading)
{
    _uploading = uploading;
    _composer->setUploading(uploading);
}

QCoro::Task<> ConversationScreen::attach()
{
    if (_uploading)
        co_return;
    QPointer<ConversationScreen> self(this);
    const std::shared_ptr<ChatFilePicker> picker = _scope.read(chatFilePickerProvider);
    std::optional<PickedFile> picked;
    try {
        picked = co_await picker->pickFile(this);
    } catch (...) {
        // An error of the picker is reported and then handled as if nothing was chosen.
        reportSilently(std::current_exception());
        picked.reset();
    }
    // _uploading is checked again, because a second attach() may have got its file and begun
    // uploading while this picker was open.
    if (!self || !picked || picked->path.isEmpty() || _uploading)
        co_return;
    const QString path = picked->path;
    const QString pickedName = picked->name;
    _setUploading(true);
    // From here each way out that leaves the screen alive calls _setUploading(false); otherwise
    // the guard above would refuse all later attachments. The handler does so for exceptions and
    // then passes them on.
    try {
        const std::shared_ptr<MessagingRepository> repository = _scope.read(messagingRepositoryProvider);
        const std::optional<QJsonObject> answer = co_await repository->uploadAttachment(path, pickedName);
        if (!self)
            co_return;
        if (!answer) {
            rootScaffoldMessengerKey.showMessage(L10n::t(u"Couldn’t upload the file. Please try again."_s));
            _setUploading(false);
            co_return;
        }
        MessagingRepository::SendOptions options;
        options.attachmentKind = textOf(*answer, "kind");
        options.attachmentUrl = textOf(*answer, "url");
        const QJsonValue name = answer->value("name"_L1);
        // The server's name wins when it gives one; only a missing or null one is replaced by the
        // name from the picker.
        options.attachmentName = (name.isUndefined() || name.isNull()) ? pickedName : textOf(*answer, "name");
        options.attachmentSize = chat_json::optionalInteger(answer->value("size"_L1));
        // Read after the upload, so words typed while it ran go along as the caption. The field is
        // emptied only when the send succeeded.
        const QString caption = _composer->text().trimmed();
        const QString threadId = _thread.threadId;
        const std::optional<ChatMessage> sent = co_await repository->send(threadId, caption, options);
        if (!self)
            co_return;
        if (sent) {
            _composer->setText(QString());
            add(*sent);
        } else {
            // The file is on the server but in no message: say so rather than seem to lose it.
            rootScaffoldMessengerKey.showMessage(L10n::t(u"Message could not be sent."_s));
        }
        _setUploading(false);
    } catch (...) {
        if (self)
            _setUploading(false);
        throw;
    }
}

void ConversationScreen::_activateAttachment(int row)
{
    const ChatMessage& m = _model->at(row);
    if (!m.hasAttachment() || m.isRetracted)
        return;
    if (m.isVoiceAttachment())
        spawn(toggleVoicePlay(m.messageId, m.attachmentUrl));
    else
        spawn(openAttachment(m.attachmentUrl, m.attachmentName));
}

QCoro::Task<> ConversationScreen::openAttachment(QString url, QString name)
{
    if (url.isEmpty())
        co_return;
    BottomMessageStyle brief;
    brief.showFor = kOpeningShown;
    rootScaffoldMessengerKey.showMessage(L10n::t(u"Opening…"_s), brief);
    QPointer<ConversationScreen> self(this);
    const std::shared_ptr<MessagingRepository> repository = _scope.read(messagingRepositoryProvider);
    const std::optional<QByteArray> bytes = co_await repository->downloadFile(url);
    if (!self)
        co_return;
    if (!bytes || bytes->isEmpty()) {
        rootScaffoldMessengerKey.showMessage(
            L10n::t(u"Couldn’t download the file. Check your connection and try again."_s));
        co_return;
    }
    const QString fileName = name.trimmed().isEmpty() ? u"file"_s : name.trimmed();
    // The handlers only note the text; it is shown once at the end, after a check that the screen
    // still exists. A refusal brings its own message, other errors a general one.
    QString failure;
    try {
        co_await saveAndOpen(fileName, *bytes);
    } catch (const RefusedFileOpenError& refused) {
        failure = refused.message();
    } catch (...) {
        failure = L10n::t(u"Couldn’t open the file."_s);
    }
    if (self && !failure.isEmpty())
        rootScaffoldMessengerKey.showMessage(failure);
}

void ConversationScreen::_setSending(bool sending)
{
    _sending = sending;
    _composer->setSending(sending);
}

bool ConversationScreen::isLoading() const
{
    return _list->isLoading();
}

bool ConversationScreen::isRecording() const
{
    return _voice->isRecording();
}

int ConversationScreen::recordingSeconds() const
{
    return _voice->seconds();
}

QString ConversationScreen::playingId() const
{
    return _player->playingId();
}

bool ConversationScreen::isFetching(const QString& messageId) const
{
    return _player->isFetching(messageId);
}

QCoro::Task<> ConversationScreen::startVoice()
{
    // A new note has to wait until a send or upload is over; sendVoice() sets _sending too, so
    // this covers the previous note.
    if (_voice->isRecording() || _sending || _uploading)
        co_return;
    co_await _voice->start();
}

// Works in steps that each need the one before: stop the recorder to get the file, upload it, send
// a message with the returned URL, remove the file. A failure on the way throws or leaves sent
// empty, and either ends in the same notice.
QCoro::Task<> ConversationScreen::sendVoice()
{
    // Taken before the first wait: the tap and the 5:00 send can not both send.
    const std::optional<int> recorded = _voice->take();
    if (!recorded)
        co_return;
    const int seconds = *recorded;
    _setSending(true);
    QPointer<ConversationScreen> self(this);
    // The shared pointers and the copied id let the send go on when the screen is closed
    // meanwhile. take() has already cleared the recording flag, so the destructor of
    // ChatVoiceRecorder does not discard the file being sent.
    const std::shared_ptr<AudioRecorder> recorder = PlatformRegistry::instance().get<AudioRecorder>();
    const std::shared_ptr<MessagingRepository> repository = _scope.read(messagingRepositoryProvider);
    const QString threadId = _thread.threadId;
    std::optional<ChatMessage> sent;
    QString path;
    try {
        std::optional<QString> written;
        if (recorder)
            written = co_await recorder->stop();
        if (!written)
            throw std::runtime_error("no recording");
        path = *written;
        const QString uploadName = u"voice_message.m4a"_s;
        const std::optional<QJsonObject> answer = co_await repository->uploadAttachment(path, uploadName);
        if (!answer || textOf(*answer, "url").isEmpty())
            throw std::runtime_error("not uploaded");
        MessagingRepository::SendOptions options;
        options.attachmentKind = u"voice"_s;
        options.attachmentUrl = textOf(*answer, "url");
        options.attachmentName = u"Voice message"_s;
        const QJsonValue size = answer->value("size"_L1);
        // A size that is missing or not a number stays unset, and the message goes out without it.
        if (size.isDouble())
            options.attachmentSize = qint64(size.toDouble());
        // Whole seconds as the timer counted them, so 83 s become 83000 ms. The widening to qint64
        // comes before the multiplication.
        options.attachmentDurationMs = qint64(seconds) * 1000;
        sent = co_await repository->send(threadId, QString(), options);
    } catch (...) {
        sent.reset();
    }
    // Recorded speech does not stay behind once it is sent; a note that failed keeps its file.
    if (sent && !path.isEmpty())
        QFile::remove(path);
    // The file is dealt with before this check, so it is removed after a successful send even when
    // the screen is gone.
    if (!self)
        co_return;
    if (sent)
        add(*sent);
    else
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Voice message could not be sent."_s));
    _setSending(false);
}

QCoro::Task<> ConversationScreen::cancelVoice()
{
    // Hands on the recorder's own task instead of waiting for it here, so nothing of this screen
    // is used after the wait.
    return _voice->cancel();
}

QCoro::Task<> ConversationScreen::toggleVoicePlay(QString messageId, QString url)
{
    return _player->toggle(std::move(messageId), std::move(url));
}

} // namespace quorvel
