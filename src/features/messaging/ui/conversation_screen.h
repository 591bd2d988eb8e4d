#pragma once

#include "features/messaging/chat_records.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class QStackedWidget;
class QToolButton;

namespace quorvel {

class ChatComposer;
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

    ConversationScreen(ProviderScope& scope, ChatThread thread, QWidget* parent = nullptr);
    ~ConversationScreen() override;

    const ChatThread& thread() const { return _thread; }
    QString threadId() const { return _thread.threadId; }
    bool isGroup() const { return _thread.isGroup(); }
    bool isLoading() const { return _loading; }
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

private:
    QCoro::Task<> _init();
    void _applyRead(const QList<ChatMessage>& read);
    void _markRead();
    void _refreshBody();
    void _refreshHeader();
    void _refreshStatus();
    void _onTyped();

    ProviderScope& _scope;
    Clock& _clock;
    ChatThread _thread;
    std::shared_ptr<MessagingWatcher> _watcher;
    std::shared_ptr<ChatRealtime> _realtime;
    QString _ownEmail;
    QString _ownUserId;
    bool _loading = true;
    bool _startingCall = false;
    bool _sending = false;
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
    MessageListModel* _model;
    MessageView* _view;
    PageScaffold* _page;
    QStackedWidget* _stack;
    QWidget* _spinnerPage;
    QWidget* _emptyPage;
    KitText* _status;
    ChatComposer* _composer;
    QToolButton* _header;
    QToolButton* _audio;
    QToolButton* _video;
    QToolButton* _more;
};

} // namespace quorvel
