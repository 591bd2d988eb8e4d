#pragma once

#include "features/messaging/chat_records.h"

#include <QHash>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <functional>
#include <memory>

class QPropertyAnimation;

namespace quorvel {

class MessageListModel;

// Paints one message as a bubble: its text (plain, never markup), the time with " · edited", or
// "This message was deleted". Own messages sit at the end side. What it lays out is cached per
// message revision and width, so a scroll or a poll without change lays nothing out again.
class MessageDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Sources {
        std::function<bool(const ChatMessage&)> isMine;
        std::function<QString(const ChatMessage&)> timeLabel;
    };

    MessageDelegate(QListView* view, Sources sources);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // How many bubbles were laid out so far (a measure for the cache).
    int layoutsMade() const { return _made; }

private:
    struct Bubble {
        std::shared_ptr<QTextLayout> text;
        QString time;
        QSizeF textSize;
        QSize size;
        bool deleted = false;
    };
    const Bubble& _bubble(const MessageListModel& model, int row) const;
    int _maxBubbleWidth() const;

    QListView* _view;
    Sources _sources;
    mutable QHash<QString, Bubble> _cache;
    mutable int _made = 0;
};

// The list of a conversation's messages. It shows the model's newest window and, when the reader
// scrolls within a screen of the top, prepends the next older part with the message in view kept
// where it was. `jumpToBottom` animates to the newest message.
class MessageView : public QListView {
    Q_OBJECT
public:
    static constexpr int kJumpMs = 220;

    explicit MessageView(QWidget* parent = nullptr);

    void setMessages(MessageListModel* model);
    MessageListModel* messages() const { return _model; }
    // After the next layout, scrolls to the end over 220 ms, easing out.
    void jumpToBottom();
    // Prepends older messages when the view is within a screen of the top; true when it did.
    bool loadOlderIfNeeded();

private:
    MessageListModel* _model = nullptr;
    QPropertyAnimation* _jump;
    bool _prepending = false;
};

} // namespace quorvel
