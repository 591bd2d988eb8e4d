#pragma once

#include "features/live/live_chat_message.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

class AudioPlayer;
class AudioRecorder;
class Clock;
class ClockTimer;
class LiveRepository;

// The meeting's chat over the live workspace: the messages of the snapshot as bubbles (text and voice
// notes anyone can play), and a composer that sends text or records a voice note of up to five minutes.
class LiveChatPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kVoiceLimit{300};
    static constexpr double kBubbleShare = 0.72;

    struct Args {
        std::shared_ptr<LiveRepository> repository;
        QString meetingId;
        bool voiceEnabled = false;
        // Where the clips and recordings go (a folder no other account can enter).
        QString folder;
        Clock* clock = nullptr;
        std::function<void()> onClose;
        // The workspace's refresh after a send.
        std::function<void()> onSent;
        // The workspace's bottom message.
        std::function<void(const QString&)> onMessage;
    };

    LiveChatPanel(Args args, QWidget* parent = nullptr);
    ~LiveChatPanel() override;

    // The chat as it now stands (oldest first), and whether the user has joined.
    void setMessages(const QList<LiveChatMessage>& messages);
    void setCanChat(bool canChat);
    void setVoiceEnabled(bool enabled);

    bool sending() const { return _sending; }
    bool recording() const { return _recording; }
    int elapsedSeconds() const { return _elapsed; }
    QString playingId() const { return _playingId; }
    bool fetching(const QString& id) const { return _fetching.contains(id); }

    QCoro::Task<> sendText();
    QCoro::Task<> startRecording();
    QCoro::Task<> stopAndSend();
    QCoro::Task<> cancelRecording();
    QCoro::Task<> togglePlay(LiveChatMessage message);

    // "m:ss", negative as zero.
    static QString clockText(int seconds);
    // The plain file name a voice URL names, or none when it would leave its folder.
    static std::optional<QString> safeVoiceFileName(const LiveChatMessage& message);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _render();
    void _renderList();
    void _renderComposer();
    void _tick();
    void _scrollToEnd();
    void _message(const QString& text);
    QWidget* _bubble(const LiveChatMessage& m, QWidget* parent);

    Args _args;
    std::shared_ptr<AudioRecorder> _recorder;
    std::shared_ptr<AudioPlayer> _player;
    QList<LiveChatMessage> _messages;
    bool _canChat = false;
    bool _sending = false;
    bool _recording = false;
    int _elapsed = 0;
    QString _recordingPath;
    QPointer<ClockTimer> _ticker;
    QString _playingId;
    QSet<QString> _fetching;
    QString _listKey;

    QScrollArea* _scroll;
    QWidget* _list;
    QVBoxLayout* _rows;
    QWidget* _idle;
    QPlainTextEdit* _field;
    QToolButton* _mic;
    QToolButton* _send;
    QWidget* _sendSpinner;
    QWidget* _recordingRow;
    QLabel* _recordingText;
};

} // namespace quorvel
