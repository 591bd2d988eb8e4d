/*
 * Draws a meeting's chat as a list of bubbles above a composer, and runs its sending, recording
 * and playback as coroutines on the widget's thread. setMessages and the setters store new state
 * and redraw the part it affects; the button handlers start coroutines that change the flags,
 * redraw, wait for the server or the audio device, then redraw again. The panel can be destroyed
 * during such a wait, so a coroutine copies what it needs beforehand and tests a QPointer before
 * touching members again. The _recording and _sending flags decide what the composer shows, while
 * _playingId and _fetching decide how a voice bubble's button looks. Failures are caught into an
 * exception_ptr and reach the user through onMessage.
 */
#include "features/live_workspace/ui/live_chat_panel.h"
#include "features/live_workspace/ui/live_list_drop.h"

#include "core/errors/app_exception.h"
#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/network/http/http_client_exception.h"
#include "core/platform/audio_player.h"
#include "core/platform/audio_recorder.h"
#include "core/platform/platform_registry.h"
#include "core/storage/app_folders.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/sound_glyph_view.h"
#include "features/live/live_repository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kChatRecordBitRate = 128000;
constexpr int kChatRecordSampleRate = 16000;

// Sends on Enter; Shift+Enter starts a new line.
class ChatPanelSendKey : public QObject {
public:
    // The parent owns the filter; the panel passes the text field, so the filter lives as long as
    // the widget it watches.
    ChatPanelSendKey(std::function<void()> send, QObject* parent) : QObject(parent), _send(std::move(send)) {}

protected:
    // Handles both the main Return key and the keypad's Enter. Returning true swallows the key
    // press, so the editor does not also insert a line break; with Shift held the event goes on to
    // the editor, which does insert one.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                !(key->modifiers() & Qt::ShiftModifier)) {
                _send();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> _send;
};

// The button shows only an icon, so the tip doubles as the accessible name for screen readers.
QToolButton* chatPanelButton(const QString& objectName, const QString& tip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    b->setIconSize({22, 22});
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The server's and the app's failures in their sentences; a device's own failure by its text.
QString chatPanelError(std::exception_ptr error)
{
    // Rethrowing is the way to sort an exception_ptr by type. Handlers are tried in order, so the
    // two app types must stand before std::exception, or one deriving from it would return its raw
    // what() text. Their empty bodies, like the catch-all's, fall through to userErrorMessage.
    try {
        std::rethrow_exception(error);
    } catch (const AppException&) {
    } catch (const HttpClientException&) {
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return userErrorMessage(error);
}

// Callers may pass an empty path when no file was ever made; that is a no-op, and the result of
// the removal is ignored.
void chatPanelRemove(const QString& path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

} // namespace

// The recorder and player come from the platform registry and are tested for null before use, so
// the panel still works as a text chat without them. The widgets are built once here; later
// changes only toggle, resize or relabel them, apart from the list's rows, which _renderList
// recreates.
LiveChatPanel::LiveChatPanel(Args args, QWidget* parent)
    : QWidget(parent)
    , _args(std::move(args))
    , _recorder(PlatformRegistry::instance().get<AudioRecorder>())
    , _player(PlatformRegistry::instance().get<AudioPlayer>())
{
    setObjectName(u"liveChatPanel"_s);
    setAttribute(Qt::WA_StyledBackground);
    // Without a clock the system one drives the recording timer, and without a folder the app's
    // private temporary one takes the files. Later code relies on both being set.
    if (!_args.clock)
        _args.clock = &Clock::system();
    if (_args.folder.isEmpty())
        _args.folder = AppFolders::privateTemporary();
    // Returns the finished clip's button from stop to play. An empty _playingId means a stop has
    // already reset it, so there is nothing to redraw.
    if (_player)
        connect(_player.get(), &AudioPlayer::finished, this, [this] {
            if (_playingId.isEmpty())
                return;
            _playingId.clear();
            _renderList();
        });

    auto* column = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* icon = new AppIconView(AppGlyph::chat, 22, &KitPalette::currentTitle, this);
    KitAccessibility::setDecorative(icon);
    head->addWidget(icon);
    auto* title = new KitText(L10n::t(u"Chat"_s), {.pixelSize = 17, .weight = QFont::Bold},
                              &KitPalette::currentTitle, this);
    title->setHeading(true);
    head->addWidget(title, 1);
    auto* close = chatPanelButton(u"liveChatClose"_s, L10n::t(u"Close"_s), this);
    close->setIcon(AppIcon::icon(AppGlyph::close, &KitPalette::currentTitle));
    connect(close, &QToolButton::clicked, this, [this] {
        if (_args.onClose)
            _args.onClose();
    });
    head->addWidget(close);
    column->addLayout(head);

    auto* scroll = new KitScrollArea(this);
    scroll->setObjectName(u"liveChatList"_s);
    _scroll = scroll;
    _list = new QWidget(scroll);
    _rows = new QVBoxLayout(_list);
    _rows->setContentsMargins(4, 4, 4, 4);
    _rows->setSpacing(8);
    scroll->setContent(_list);
    column->addWidget(scroll, 1);

    _idle = new QWidget(this);
    auto* idle = new QHBoxLayout(_idle);
    idle->setContentsMargins(0, 0, 0, 0);
    // The field's tab setting lets keyboard users leave it with Tab instead of typing a tab
    // character.
    _field = new QPlainTextEdit(_idle);
    _field->setObjectName(u"liveChatField"_s);
    _field->setTabChangesFocus(true);
    const int line = _field->fontMetrics().lineSpacing();
    _field->setFixedHeight(line + 16);
    // The field grows up to four lines; only past them does it scroll (a bar in one line hides the text).
    _field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _field->installEventFilter(new ChatPanelSendKey([this] { spawn(sendText()); }, _field));
    // A plain text document reports its height in lines, not pixels, so it is clamped to 1 to 4
    // and multiplied by the line spacing. Three lines give 3 * spacing + 16 pixels; six lines stay
    // at 4 * spacing + 16 and turn the scroll bar on.
    connect(_field, &QPlainTextEdit::textChanged, this, [this] {
        const int lines = qBound(1, int(_field->document()->size().height()), 4);
        _field->setFixedHeight(lines * _field->fontMetrics().lineSpacing() + 16);
        _field->setVerticalScrollBarPolicy(_field->document()->size().height() > 4 ? Qt::ScrollBarAsNeeded
                                                                                   : Qt::ScrollBarAlwaysOff);
    });
    idle->addWidget(_field, 1);
    _mic = chatPanelButton(u"liveChatMic"_s, L10n::t(u"Record voice message"_s), _idle);
    {
        // Drawn at 44 by 44 pixels and then marked with a device pixel ratio of 2, which makes it
        // 22 by 22 logical pixels, the icon size of chatPanelButton. The ratio is set after
        // painting, so the painter works in plain 44-pixel coordinates.
        QPixmap glyph(44, 44);
        glyph.fill(Qt::transparent);
        QPainter painter(&glyph);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSoundGlyph(painter, QRectF(0, 0, 44, 44), SoundGlyph::microphone, KitPalette::current().primary);
        painter.end();
        glyph.setDevicePixelRatio(2);
        _mic->setIcon(QIcon(glyph));
    }
    connect(_mic, &QToolButton::clicked, this, [this] { spawn(startRecording()); });
    idle->addWidget(_mic);
    _send = chatPanelButton(u"liveChatSend"_s, L10n::t(u"Send"_s), _idle);
    _send->setIcon(AppIcon::icon(AppGlyph::send, [] { return KitPalette::current().primary; }));
    connect(_send, &QToolButton::clicked, this, [this] { spawn(sendText()); });
    idle->addWidget(_send);
    auto* spinner = new ProgressSpinner(20, _idle);
    spinner->setAccessibleName(L10n::t(u"Sending"_s));
    _sendSpinner = spinner;
    idle->addWidget(_sendSpinner);
    column->addWidget(_idle);

    // Shares the composer's place with _idle: _renderComposer shows one of the two rows according
    // to _recording.
    _recordingRow = new QWidget(this);
    _recordingRow->setObjectName(u"liveChatRecording"_s);
    auto* rec = new QHBoxLayout(_recordingRow);
    rec->setContentsMargins(0, 0, 0, 0);
    auto* cancel = chatPanelButton(u"liveChatCancelRecording"_s, L10n::t(u"Delete"_s), _recordingRow);
    cancel->setIcon(AppIcon::icon(AppGlyph::deleteOutline, QColor::fromRgba(KitPalette::kRed)));
    connect(cancel, &QToolButton::clicked, this, [this] { spawn(cancelRecording()); });
    rec->addWidget(cancel);
    auto* dot = new AppIconView(
        AppGlyph::record, 14, [] { return QColor::fromRgba(KitPalette::kRed); }, _recordingRow);
    KitAccessibility::setDecorative(dot);
    rec->addWidget(dot);
    _recordingText = new QLabel(_recordingRow);
    _recordingText->setObjectName(u"liveChatRecordingText"_s);
    _recordingText->setStyleSheet(
        u"color: %1; font-weight: 600;"_s.arg(QColor::fromRgba(KitPalette::kRed).name()));
    rec->addWidget(_recordingText, 1);
    auto* sendVoice = KitButton::filled(L10n::t(u"Send"_s), _recordingRow);
    sendVoice->setObjectName(u"liveChatSendVoice"_s);
    connect(sendVoice, &QPushButton::clicked, this, [this] { spawn(stopAndSend()); });
    rec->addWidget(sendVoice);
    column->addWidget(_recordingRow);

    // Needs all widgets above to exist, since it sets their first visibility and texts. The scroll
    // waits for the event loop, when the layout has had a chance to run.
    _render();
    QTimer::singleShot(0, this, &LiveChatPanel::_scrollToEnd);
}

// Stops the player only if a clip of this panel is marked as playing, so sound started elsewhere
// on the same player is left alone.
LiveChatPanel::~LiveChatPanel()
{
    if (_ticker)
        _ticker->stop();
    if (_player && !_playingId.isEmpty())
        _player->stop();
}

void LiveChatPanel::setMessages(const QList<LiveChatMessage>& messages)
{
    // These four fields decide whether the chat counts as changed. The comparison also covers
    // length, so one added message is a change, while a refresh that brings the same chat neither
    // rebuilds the rows nor moves the reader's scroll position.
    const auto same = [](const LiveChatMessage& a, const LiveChatMessage& b) {
        return a.id == b.id && a.text == b.text && a.voiceUrl == b.voiceUrl && a.isMine == b.isMine;
    };
    if (std::equal(messages.cbegin(), messages.cend(), _messages.cbegin(), _messages.cend(), same))
        return;
    _messages = messages;
    _renderList();
    // The newest message in view once the list has its new height.
    QTimer::singleShot(0, this, &LiveChatPanel::_scrollToEnd);
}

void LiveChatPanel::setCanChat(bool canChat)
{
    if (_canChat == canChat)
        return;
    _canChat = canChat;
    _renderComposer();
}

void LiveChatPanel::setVoiceEnabled(bool enabled)
{
    if (_args.voiceEnabled == enabled)
        return;
    _args.voiceEnabled = enabled;
    _renderComposer();
}

// Minutes are not padded and do not roll over into hours: 65 gives "1:05", 300 gives "5:00", 3600
// gives "60:00" and -3 gives "0:00".
QString LiveChatPanel::clockText(int seconds)
{
    seconds = qMax(0, seconds);
    return u"%1:%2"_s.arg(seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
}

// Refuses empty names, both kinds of slash, a lone dot and two dots in a row anywhere, so
// "clip.m4a" passes while "../clip.m4a" and even "a..b" do not. togglePlay turns the missing value
// into an error before it fetches or writes anything.
std::optional<QString> LiveChatPanel::safeVoiceFileName(const LiveChatMessage& message)
{
    const QString name = message.voiceFileName();
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(u".."_s) ||
        name == u"."_s)
        return std::nullopt;
    return name;
}

void LiveChatPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Bubble widths are fixed when a row is built and measured against the window, whereas the key
    // holds only the panel's own width. Clearing the key forces a rebuild even when just the
    // height changed here.
    _listKey.clear();
    _renderList();
}

void LiveChatPanel::_render()
{
    _renderList();
    _renderComposer();
}

// Derives the whole composer from _recording, _sending, _canChat, _elapsed and the voice setting,
// so whoever changes one of them calls this afterwards. During a send the row stays visible but
// disabled, with the spinner in place of the send button.
void LiveChatPanel::_renderComposer()
{
    _idle->setVisible(!_recording);
    _recordingRow->setVisible(_recording);
    _recordingText->setText(L10n::t(u"Recording"_s) + u"  "_s + clockText(_elapsed));
    const bool enabled = _canChat && !_sending;
    _field->setPlaceholderText(_canChat ? L10n::t(u"Message…"_s) : L10n::t(u"Join the meeting to chat"_s));
    _field->setAccessibleName(_field->placeholderText());
    _field->setEnabled(enabled);
    _mic->setVisible(_args.voiceEnabled);
    _mic->setEnabled(enabled);
    _send->setEnabled(enabled);
    _send->setVisible(!_sending);
    _sendSpinner->setVisible(_sending);
}

// Rebuilds the rows only when a key made of everything listed here differs from the last one.
// Anything new that changes a row's look must go into the key, or the list will keep showing the
// old rows.
void LiveChatPanel::_renderList()
{
    QStringList key{QString::number(width()), _playingId, L10n::arabic() ? u"ar"_s : u"en"_s};
    // The star marks a message whose clip is being fetched, so the start and the end of a fetch
    // each change the key and swap the spinner in or out.
    for (const LiveChatMessage& m : _messages)
        key << m.id + m.text + m.voiceUrl + (_fetching.contains(m.id) ? u"*"_s : QString());
    const QString joined = key.join(u'|');
    if (joined == _listKey)
        return;
    _listKey = joined;
    // An item taken from a layout belongs to the caller, and deleting it does not delete its
    // widget; stretches have no widget at all. The widget goes through dropLater because a rebuild
    // can start inside the click of a play button in that very row.
    while (QLayoutItem* item = _rows->takeAt(0)) {
        if (QWidget* w = item->widget())
            dropLater(w);
        delete item;
    }
    if (_messages.isEmpty()) {
        auto* none = new KitText(L10n::t(u"Messages will appear here."_s), {.pixelSize = 14},
                                 &KitPalette::mutedText, _list);
        none->setObjectName(u"liveChatEmpty"_s);
        none->setAlignment(Qt::AlignHCenter);
        // Stretches on both sides centre the empty text vertically.
        _rows->addStretch();
        _rows->addWidget(none);
        _rows->addStretch();
        return;
    }
    for (const LiveChatMessage& m : _messages)
        _rows->addWidget(_bubble(m, _list));
    // The closing stretch takes up spare height, so a short chat stays at the top instead of
    // spreading its bubbles apart.
    _rows->addStretch();
}

// Builds one message's row from top to bottom: sender for other people's messages, bubble, then
// time. The row is a snapshot of the current playing and fetching state, so a change there takes
// effect through a rebuild.
QWidget* LiveChatPanel::_bubble(const LiveChatMessage& m, QWidget* parent)
{
    auto* item = new QWidget(parent);
    item->setObjectName(m.isMine ? u"liveChatMine"_s : u"liveChatOther"_s);
    auto* column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Leading and trailing follow the layout direction, so the two sides swap in a right-to-left
    // interface.
    const Qt::Alignment side = m.isMine ? Qt::AlignTrailing : Qt::AlignLeading;
    if (!m.isMine) {
        auto* sender = new KitText(m.senderName(), {.pixelSize = 12, .weight = QFont::DemiBold},
                                   &KitPalette::mutedText, item);
        sender->setObjectName(u"liveChatSender"_s);
        sender->setMaxLines(1);
        column->addWidget(sender, 0, side);
    }
    auto* bubble = new QWidget(item);
    bubble->setObjectName(u"liveChatBubble"_s);
    bubble->setAttribute(Qt::WA_StyledBackground);
    const QWidget* top = window();
    // The limit is a share of the whole window rather than of the panel: a window 1000 pixels wide
    // allows bubbles of up to 720.
    bubble->setMaximumWidth(int((top ? top->width() : width()) * kBubbleShare));
    const QColor fill = m.isMine ? KitPalette::current().primary : KitPalette::theme().scheme.surface;
    const QColor ink = m.isMine ? QColor(Qt::white) : KitPalette::current().title;
    // The object name selector keeps the background and border off the child labels. HexArgb
    // writes the border colour's alpha too, which the default form of name() would drop.
    bubble->setStyleSheet(u"#liveChatBubble { background: %1; border-radius: 12px; %2 }"_s.arg(
        fill.name(),
        m.isMine ? QString()
                 : u"border: 1px solid %1;"_s.arg(KitPalette::tint(ink, 0.18).name(QColor::HexArgb))));
    auto* inner = new QVBoxLayout(bubble);
    inner->setContentsMargins(12, 8, 12, 8);
    const auto text = [bubble, ink](const QString& t) {
        auto* label = new KitText(
            t, {.pixelSize = 14}, [ink] { return ink; }, bubble);
        label->setObjectName(u"liveChatText"_s);
        return label;
    };
    if (m.isVoice()) {
        auto* row = new QHBoxLayout;
        auto* play = chatPanelButton(u"liveChatPlay"_s, L10n::t(u"Play voice message"_s), bubble);
        play->setFixedSize(34, 34);
        if (_fetching.contains(m.id)) {
            auto* spin = new ProgressSpinner(20, play);
            spin->setAccessibleName(L10n::t(u"Loading"_s));
            // Centres the spinner by hand, as the button has no layout: 7 + 20 + 7 fills its 34
            // pixels.
            spin->move(7, 7);
            play->setProperty("voiceState", u"fetching"_s);
        } else {
            const bool playing = _playingId == m.id;
            play->setIcon(AppIcon::icon(playing ? AppGlyph::close : AppGlyph::play, ink));
            play->setProperty("voiceState", playing ? u"playing"_s : u"idle"_s);
            if (playing) {
                play->setToolTip(L10n::t(u"Stop"_s));
                play->setAccessibleName(L10n::t(u"Stop"_s));
            }
        }
        // The message is captured by value because _messages may be replaced while this button
        // still exists.
        connect(play, &QToolButton::clicked, this, [this, m] { spawn(togglePlay(m)); });
        row->addWidget(play);
        auto* wave = new SoundGlyphView(
            SoundGlyph::speaker, 18, [ink] { return ink; }, bubble);
        KitAccessibility::setDecorative(wave);
        row->addWidget(wave);
        auto* duration = new KitText(
            clockText(m.voiceDurationSeconds), {.pixelSize = 13, .weight = QFont::DemiBold},
            [ink] { return ink; }, bubble);
        duration->setObjectName(u"liveChatDuration"_s);
        row->addWidget(duration);
        row->addStretch();
        inner->addLayout(row);
        if (!m.text.isEmpty())
            inner->addWidget(text(m.text));
    } else {
        inner->addWidget(text(m.text));
    }
    column->addWidget(bubble, 0, side);
    // A time of exactly zero milliseconds since the epoch is treated like an invalid one: the row
    // gets no time label.
    if (m.sentAt.isValid() && m.sentAt.toMSecsSinceEpoch() != 0) {
        auto* time =
            new KitText(m.sentAt.toString(u"HH:mm"_s), {.pixelSize = 11}, &KitPalette::mutedText, item);
        time->setObjectName(u"liveChatTime"_s);
        column->addWidget(time, 0, side);
    }
    return item;
}

// The scroll bar's maximum is right only after the new rows are laid out, which is why callers
// reach this through a zero timer and not directly.
void LiveChatPanel::_scrollToEnd()
{
    if (QScrollBar* bar = _scroll->verticalScrollBar())
        bar->setValue(bar->maximum());
}

void LiveChatPanel::_message(const QString& text)
{
    if (_args.onMessage)
        _args.onMessage(text);
}

// Clears the field at once and puts the trimmed text back if the post fails. The checks at the top
// matter even with the send button disabled or hidden, since the Enter key comes here too.
QCoro::Task<> LiveChatPanel::sendText()
{
    const QString text = _field->toPlainText().trimmed();
    if (text.isEmpty() || _sending || !_canChat)
        co_return;
    QPointer<LiveChatPanel> self(this);
    _sending = true;
    _field->clear();
    _renderComposer();
    // The local copies keep the repository alive and the id readable if the panel is destroyed
    // while the post is under way.
    const std::shared_ptr<LiveRepository> repository = _args.repository;
    const QString meetingId = _args.meetingId;
    // The failure is kept for later so that the check for a living panel comes before any message
    // or widget is touched.
    std::exception_ptr failure;
    try {
        co_await repository->postChat(meetingId, text);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        _message(L10n::f(u"Message failed: {0}"_s, {chatPanelError(failure)}));
        _field->setPlainText(text);
    } else if (_args.onSent) {
        _args.onSent();
    }
    _sending = false;
    _renderComposer();
}

// Asks for permission, starts the recorder and only then switches the composer to the recording
// row. A missing recorder is thrown as an exception so that it ends in the same message as a
// device failure; a refused permission has its own message.
QCoro::Task<> LiveChatPanel::startRecording()
{
    if (_recording || _sending)
        co_return;
    QPointer<LiveChatPanel> self(this);
    const std::shared_ptr<AudioRecorder> recorder = _recorder;
    std::exception_ptr failure;
    try {
        if (!recorder)
            throw AppException(u"no microphone"_s);
        const bool allowed = co_await recorder->hasPermission();
        if (!self)
            co_return;
        if (!allowed) {
            _message(L10n::t(u"Microphone permission is needed to record a voice message."_s));
            co_return;
        }
        QDir().mkpath(_args.folder);
        // The current time in milliseconds gives successive recordings different file names.
        const QString path =
            QDir(_args.folder).filePath(u"voice_%1.m4a"_s.arg(QDateTime::currentMSecsSinceEpoch()));
        co_await recorder->start(path, kChatRecordBitRate, kChatRecordSampleRate, 1);
        if (!self)
            co_return;
        // Reached only after the recorder has started, so a failed start leaves the composer as it
        // was. _recordingPath is kept so that the file can be removed even if stopping yields no
        // path.
        _recordingPath = path;
        _elapsed = 0;
        // The timer of an earlier recording was stopped but still exists, so it is released before
        // the pointer is overwritten.
        if (_ticker)
            _ticker->deleteLater();
        _ticker = _args.clock->createTimer(this);
        connect(_ticker, &ClockTimer::timeout, this, &LiveChatPanel::_tick);
        _ticker->start(std::chrono::seconds(1));
        _recording = true;
        _renderComposer();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self)
        _message(L10n::f(u"Could not start recording: {0}"_s, {chatPanelError(failure)}));
}

void LiveChatPanel::_tick()
{
    // The length counts only while the panel is on screen: a closed chat layer pauses it.
    if (!_recording || !isVisible())
        return;
    ++_elapsed;
    _renderComposer();
    // With one tick a second the limit is reached at the 300th counted tick. stopAndSend clears
    // _recording before it first waits, so a further tick returns at the top.
    if (_elapsed >= int(kVoiceLimit.count()))
        spawn(stopAndSend());
}

// Stops the recorder, uploads the file, then posts a chat message that refers to the uploaded
// clip. Both flags change before the first wait, so a second click, or the limit being reached at
// the same moment, finds _recording false and does nothing.
QCoro::Task<> LiveChatPanel::stopAndSend()
{
    if (!_recording)
        co_return;
    if (_ticker)
        _ticker->stop();
    const int seconds = _elapsed;
    const QString started = _recordingPath;
    _recording = false;
    _sending = true;
    _renderComposer();
    QPointer<LiveChatPanel> self(this);
    const std::shared_ptr<AudioRecorder> recorder = _recorder;
    const std::shared_ptr<LiveRepository> repository = _args.repository;
    const QString meetingId = _args.meetingId;
    QString path;
    std::exception_ptr failure;
    bool sent = false;
    try {
        std::optional<QString> written;
        if (recorder)
            written = co_await recorder->stop();
        // No path, an empty path and a path without a file are all reported as an empty recording.
        if (!written || written->isEmpty() || !QFileInfo::exists(*written))
            throw AppException(u"recording was empty"_s);
        path = *written;
        // A recording that never reached one counted second is dropped quietly: nothing is
        // uploaded, sent stays false, no error appears, and the file is still removed below.
        if (seconds >= 1) {
            const QJsonObject answer = co_await repository->uploadChatVoice(meetingId, path, seconds);
            const QString url = answer.value(u"voiceUrl"_s).toVariant().toString();
            if (url.isEmpty())
                throw AppException(u"upload failed"_s);
            QString mime = answer.value(u"voiceMimeType"_s).toString();
            if (mime.isEmpty())
                mime = u"audio/mp4"_s;
            // A numeric duration in the answer wins, cut to whole seconds, so 12.7 becomes 12;
            // otherwise the panel's own count is used.
            const QJsonValue answered = answer.value(u"voiceDurationSeconds"_s);
            const int duration = answered.isDouble() ? int(answered.toDouble()) : seconds;
            co_await repository->postChat(meetingId, QString(), url, duration, mime);
            sent = true;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs after success and failure alike, and before the check for a living panel, so the
    // recording is removed even if the panel has gone. When stopping gave no usable file, path is
    // still empty and the name chosen at the start is used.
    chatPanelRemove(path.isEmpty() ? started : path);
    if (!self)
        co_return;
    _recordingPath.clear();
    if (failure)
        _message(L10n::f(u"Voice message failed: {0}"_s, {chatPanelError(failure)}));
    else if (sent && _args.onSent)
        _args.onSent();
    _sending = false;
    _renderComposer();
}

// Stops the recorder before removing the file it was writing. An error from stopping is ignored,
// since the recording is being thrown away anyway, and the path from the start is then the one
// removed.
QCoro::Task<> LiveChatPanel::cancelRecording()
{
    if (!_recording)
        co_return;
    if (_ticker)
        _ticker->stop();
    _recording = false;
    _renderComposer();
    QPointer<LiveChatPanel> self(this);
    const std::shared_ptr<AudioRecorder> recorder = _recorder;
    QString path = _recordingPath;
    try {
        std::optional<QString> written;
        if (recorder)
            written = co_await recorder->stop();
        if (written)
            path = *written;
    } catch (...) {
    }
    chatPanelRemove(path);
    if (self)
        _recordingPath.clear();
}

// A click stops the clip if it is the one playing, is ignored while that clip is being fetched,
// and otherwise fetches and plays it. The message is taken by value so that it stays valid across
// the waits.
QCoro::Task<> LiveChatPanel::togglePlay(LiveChatMessage message)
{
    if (message.voiceFileName().isEmpty())
        co_return;
    if (_playingId == message.id) {
        if (_player)
            _player->stop();
        _playingId.clear();
        _renderList();
        co_return;
    }
    if (_fetching.contains(message.id))
        co_return;
    QPointer<LiveChatPanel> self(this);
    // Marked before the first wait, so the spinner shows at once and a second click on the same
    // clip returns above.
    _fetching.insert(message.id);
    _renderList();
    const std::shared_ptr<AudioPlayer> player = _player;
    if (player)
        player->stop();
    const std::shared_ptr<LiveRepository> repository = _args.repository;
    const QString meetingId = _args.meetingId;
    const QString folder = _args.folder;
    std::exception_ptr failure;
    try {
        // The name comes from the server: only a plain file name may become a path here.
        const std::optional<QString> name = safeVoiceFileName(message);
        if (!name)
            throw AppException(u"bad voice file name"_s);
        const QByteArray bytes = co_await repository->fetchChatVoice(meetingId, *name);
        if (bytes.isEmpty())
            throw AppException(u"empty clip"_s);
        QDir().mkpath(folder);
        // The prefix keeps played clips apart from recordings, whose names start with "voice_".
        // Playing the same clip again overwrites its earlier file.
        const QString path = QDir(folder).filePath(u"play_"_s + *name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw AppException(u"could not write the clip"_s);
        // Access is narrowed to the owner while the file is still empty, before the clip's bytes
        // go in.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // QFile buffers its writes, so a full disk may show only at the flush; both results are
        // checked before the player gets the path.
        if (file.write(bytes) != bytes.size() || !file.flush())
            throw AppException(u"could not write the clip"_s);
        file.close();
        if (!player)
            throw AppException(u"no player"_s);
        co_await player->play(path);
        // Set only after play has completed without an exception, so a clip that fails to start is
        // not shown as playing.
        if (self)
            _playingId = message.id;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        _message(L10n::f(u"Could not play voice message: {0}"_s, {chatPanelError(failure)}));
    // Runs after success and failure alike, or the button would keep its spinner and ignore later
    // clicks. The redraw then shows stop if the clip is playing and play if it is not.
    _fetching.remove(message.id);
    _renderList();
}

} // namespace quorvel
