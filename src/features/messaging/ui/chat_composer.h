#pragma once

#include <QWidget>

class QPlainTextEdit;
class QStackedWidget;
class QToolButton;

namespace quorvel {

// The conversation's writing row: "Attach" (a spinner while a file goes up), "Mention" in groups, a
// field of one to five lines (Enter starts a new line, Ctrl+Enter sends) and the send button, which
// shows a spinner while a message goes out.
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
    void setSending(bool sending);
    void setUploading(bool uploading);
    // Inserts `text` at the start of the selection (a selected range stays), or at the end when there
    // is none, and puts the caret after it.
    void insertAtCaret(const QString& text);

Q_SIGNALS:
    void sendRequested();
    void mentionRequested();
    void attachRequested();
    void edited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _fitLines();

    QPlainTextEdit* _field;
    QToolButton* _mention = nullptr;
    QToolButton* _attach;
    QStackedWidget* _attachStack;
    QToolButton* _send;
    QStackedWidget* _sendStack;
};

} // namespace quorvel
