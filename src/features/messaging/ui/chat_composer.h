#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;

namespace quorvel {

// The conversation's writing row: "Attach" (a spinner while a file goes up), "Mention" in groups, a
// field of one to five lines (Enter starts a new line, Ctrl+Enter sends), "Record voice message" (off
// while something goes out) and the send button, which shows a spinner while a message goes out.
// While a voice note records, a bar takes the row's place: "Cancel", a red dot, the time recorded and
// its own send button.
class ChatComposer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 5;

    ChatComposer(bool group, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QPlainTextEdit* field() const { return _field; }
    QToolButton* sendButton() const { return _send; }
    QToolButton* mentionButton() const { return _mention; }
    QToolButton* attachButton() const { return _attach; }
    QToolButton* voiceButton() const { return _voice; }
    QToolButton* voiceSendButton() const { return _voiceSend; }
    QToolButton* voiceCancelButton() const { return _voiceCancel; }
    void setSending(bool sending);
    void setUploading(bool uploading);
    // Shows the recording bar in place of the row, with the time recorded as mm:ss.
    void setRecording(bool recording, int seconds = 0);
    bool isRecording() const;
    QString recordingText() const;
    // Inserts `text` at the start of the selection (a selected range stays), or at the end when there
    // is none, and puts the caret after it.
    void insertAtCaret(const QString& text);

Q_SIGNALS:
    void sendRequested();
    void mentionRequested();
    void attachRequested();
    void voiceRequested();
    void voiceSendRequested();
    void voiceCancelRequested();
    void edited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _fitLines();
    void _enableVoice();

    QPlainTextEdit* _field;
    QToolButton* _mention = nullptr;
    QToolButton* _attach;
    QStackedWidget* _attachStack;
    QToolButton* _send;
    QStackedWidget* _sendStack;
    QToolButton* _voice;
    QStackedWidget* _pages;
    QToolButton* _voiceCancel;
    QLabel* _recordingText;
    QToolButton* _voiceSend;
    QStackedWidget* _voiceSendStack;
    bool _sending = false;
    bool _uploading = false;
};

} // namespace quorvel
