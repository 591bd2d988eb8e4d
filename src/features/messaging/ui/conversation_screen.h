#pragma once

#include "features/messaging/chat_records.h"

#include <QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class QToolButton;

namespace quorvel {

class ChatComposer;
class ChatMessageList;
class ChatVoicePlayer;
class ChatVoiceRecorder;
struct ChatEvent;
class ChatRealtime;
class Clock;
class ClockTimer;
class KitText;
class MessageListModel;
class MessageView;
class MessagingWatcher;
class PageScaffold;
class ProviderScope;

// One chat thread: the header with its members and call buttons, the messages (read every 3 seconds
// and kept live by the chat hub, without duplicates and without redrawing what did not change), and
// the line that tells who is typing or that the last own message was seen.
class ConversationScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kPollInterval{3};
    static constexpr std::chrono::seconds kTypingShown{4};
    static constexpr std::chrono::seconds kConnectingShown{2};
    static constexpr std::chrono::milliseconds kTypingEvery{2500};
    static constexpr std::chrono::milliseconds kOpeningShown{900};
    // The reactions offered on a message, in this order.
    static const QStringList kReactions;

    ConversationScreen(ProviderScope& scope, ChatThread thread, QWidget* parent = nullptr);
    ~ConversationScreen() override;

    const ChatThread& thread() const { return _thread; }
    QString threadId() const { return _thread.threadId; }
    bool isGroup() const { return _thread.isGroup(); }
    bool isLoading() const;
    bool isStartingCall() const { return _startingCall; }
    std::optional<QString> changedTitle() const { return _changedTitle; }
    QString shownTitle() const;
    QString subtitle() const;
    // The status line as shown now (empty when hidden).
    QString statusText() const;
    MessageListModel* messages() const { return _model; }
    MessageView* view() const { return _view; }
    QToolButton* audioCallButton() const { return _audio; }
    QToolButton* videoCallButton() const { return _video; }
    ChatComposer* composer() const { return _composer; }
    bool isSending() const { return _sending; }
    bool isUploading() const { return _uploading; }
    // The voice note being recorded, and the one playing or being fetched.
    bool isRecording() const;
    int recordingSeconds() const;
    QString playingId() const;
    bool isFetching(const QString& messageId) const;

    bool isMine(const ChatMessage& message) const;
    // Adds one message unless its id is known, at its place by time, and scrolls to the end.
    void add(const ChatMessage& message);
    void onRealtime(const ChatEvent& event);
    QCoro::Task<> pollMessages();
    QCoro::Task<> startCall(bool video);
    QCoro::Task<> rename();
    void showParticipants();
    // Sends the composer's text, trimmed, with the members it mentions.
    QCoro::Task<> send();
    // Lets the user pick a member and writes "@name " at the caret.
    QCoro::Task<> pickMention();

    // The actions offered on a message under the reactions: "Copy" for a text, "Edit" for an own text
    // without attachment, "Delete" for an own message; none for a deleted one.
    static QStringList messageActions(const ChatMessage& message, bool own);
    // The sheet of reactions and actions for a message (nothing for a deleted one).
    void showMessageActions(const ChatMessage& message, bool own);
    // Reacts on the server; the chips change when the server tells the new reactions.
    QCoro::Task<> react(QString messageId, QString emoji);
    // Asks for the new text and saves it; the message shows it, edited, once the server agreed.
    QCoro::Task<> editMessage(QString messageId, QString text);
    // Asks first; the message shows as deleted once the server agreed.
    QCoro::Task<> deleteMessage(QString messageId);
    // Picks a file and sends it with the composer's text as its caption.
    QCoro::Task<> attach();
    // Downloads a file or picture and opens it on the desktop (never a program or launcher).
    QCoro::Task<> openAttachment(QString url, QString name);

    // Records a voice note into the temporary folder, counting its seconds.
    QCoro::Task<> startVoice();
    // Stops the recording and sends it (once, whether tapped or at 5:00); its file goes once sent.
    QCoro::Task<> sendVoice();
    // Stops the recording and deletes it.
    QCoro::Task<> cancelVoice();
    // Plays a voice note, or stops it when it plays; one note plays at a time, each fetched once per tap.
    QCoro::Task<> toggleVoicePlay(QString messageId, QString url);

private:
    QCoro::Task<> _init();
    void _applyRead(const QList<ChatMessage>& read);
    void _markRead();
    void _refreshHeader();
    void _refreshStatus();
    void _onTyped();
    void _setUploading(bool uploading);
    void _setSending(bool sending);
    void _activateAttachment(int row);

    ProviderScope& _scope;
    Clock& _clock;
    ChatThread _thread;
    std::shared_ptr<MessagingWatcher> _watcher;
    std::shared_ptr<ChatRealtime> _realtime;
    QString _ownEmail;
    QString _ownUserId;
    bool _startingCall = false;
    bool _sending = false;
    bool _uploading = false;
    // When the composer last told the others that the user types.
    std::optional<QDateTime> _lastTyping;
    std::optional<QString> _changedTitle;
    bool _typingShown = false;
    QString _typingName;
    std::optional<QDateTime> _readTime;
    QString _readerName;
    // Polls are numbered as they start; an answer older than one already applied is dropped.
    quint64 _pollsStarted = 0;
    quint64 _pollApplied = 0;

    ClockTimer* _pollTimer;
    ClockTimer* _typingTimer;
    ChatVoiceRecorder* _voice;
    ChatVoicePlayer* _player;
    ChatMessageList* _list;
    MessageListModel* _model;
    MessageView* _view;
    PageScaffold* _page;
    KitText* _status;
    ChatComposer* _composer;
    QToolButton* _header;
    QToolButton* _audio;
    QToolButton* _video;
    QToolButton* _more;
};

} // namespace quorvel
