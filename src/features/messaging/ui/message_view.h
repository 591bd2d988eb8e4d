#pragma once

#include "features/messaging/chat_mentions.h"
#include "features/messaging/chat_records.h"
#include "features/messaging/chat_text.h"
#include "features/messaging/ui/chat_photo_cache.h"

#include <QHash>
#include <QListView>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class QPropertyAnimation;

namespace quorvel {

class MessageListModel;

// Paints one message as a bubble: the attachment (voice note, picture or file chip), the text in its
// own writing direction with mentions in bold and web and mail addresses as links (plain text, never
// markup), the time with "edited", and the reactions under it; in a group, the sender's avatar and
// name at the start of each run of his messages. Own messages sit at the end side. What it lays out
// is cached per message revision, width and neighbour, so a scroll or a poll without change lays
// nothing out again.
class MessageDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // A picture sent in the conversation as the screen has it now.
    using Picture = ChatPhotoCache::Picture;

    struct Sources {
        std::function<bool(const ChatMessage&)> isMine;
        std::function<QString(const ChatMessage&)> timeLabel;
        bool group = false;
        // The names a message may mention (none in a one-to-one thread).
        QStringList mentionNames = {};
        std::function<QPixmap(const QString& url)> photo = {};
        std::function<Picture(const QString& url)> picture = {};
        std::function<bool(const QString& messageId)> playing = {};
        std::function<bool(const QString& messageId)> fetching = {};
    };

    // What lies under a point of a row.
    struct Hit {
        enum class Part { none, bubble, attachment, link };
        Part part = Part::none;
        QUrl url = {};
    };

    static constexpr int kSenderColumn = 26;
    static constexpr QSize kPictureLoading{180, 120};
    static constexpr QSize kPictureMax{260, 220};

    MessageDelegate(QListView* view, Sources sources);

    // `base` at that size, with emoji drawn in colour where the desktop has a colour emoji font.
    static QFont emojiFont(const QFont& base, int pixelSize);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    Hit hitAt(const QModelIndex& index, const QRect& rowRect, QPoint point) const;
    // Whether the sender's avatar and name head this row: a group, not own, and the first message or
    // one whose previous message came from another e-mail.
    bool showsSender(const MessageListModel& model, int row) const;

    // How many bubbles were laid out so far (a measure for the cache).
    int layoutsMade() const { return _made; }

private:
    enum class Attachment { none, voice, picture, pictureLoading, file };
    struct Chip {
        QString emoji;
        QString count;
        int width = 0;
    };
    struct Bubble {
        std::shared_ptr<QTextLayout> text;
        QList<TextLink> links;
        QList<MentionText::Run> mentions;
        double textIndent = 0;
        Qt::LayoutDirection textDirection = Qt::LeftToRight;
        QSizeF textSize;
        QString time;
        QString edited;
        QString sender;
        bool showSender = false;
        bool deleted = false;
        Attachment attachment = Attachment::none;
        QSize attachmentSize;
        QPixmap picture;
        QList<QList<Chip>> chipLines;
        QSize size;
        int height = 0;
    };
    struct Placed {
        QRectF bubble;
        QRectF avatar;
        QRectF name;
        QRectF attachment;
        QPointF text;
        QRectF time;
        QRectF chips;
        bool atRight = false;
    };

    const Bubble& _bubble(const MessageListModel& model, int row) const;
    Placed _place(const Bubble& b, const QRect& row, bool mine, bool rtl) const;
    int _maxBubbleWidth() const;
    void _paintAttachment(QPainter& p, const ChatMessage& m, const Bubble& b, const QRectF& area,
                          bool mine) const;
    void _paintChips(QPainter& p, const Bubble& b, const QRectF& area, bool atRight, bool rtl) const;

    QListView* _view;
    Sources _sources;
    mutable QHash<QString, Bubble> _cache;
    mutable int _made = 0;
};

// The list of a conversation's messages. It shows the model's newest window and, when the reader
// scrolls within a screen of the top, prepends the next older part with the message in view kept
// where it was. `jumpToBottom` animates to the newest message. A click on an attachment or a link, and
// a long press or right click on a bubble, are told as signals; links open here, and only http, https
// and mailto addresses are links.
class MessageView : public QListView {
    Q_OBJECT
public:
    static constexpr int kJumpMs = 220;
    static constexpr int kLongPressMs = 500;

    explicit MessageView(QWidget* parent = nullptr);

    void setMessages(MessageListModel* model);
    MessageListModel* messages() const { return _model; }
    // After the next layout, scrolls to the end over 220 ms, easing out.
    void jumpToBottom();
    // Prepends older messages when the view is within a screen of the top; true when it did.
    bool loadOlderIfNeeded();
    // Lays the rows out again (a picture arrived and changed a bubble's size).
    void relayout();
    MessageDelegate::Hit hitAt(QPoint viewportPoint, int* row = nullptr) const;

Q_SIGNALS:
    void actionsRequested(int row);
    void attachmentActivated(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // A reader at the end stays there when rows change size (chips added, a picture loaded).
    void _stayAtEndIfThere();

    MessageListModel* _model = nullptr;
    QPropertyAnimation* _jump;
    bool _prepending = false;
    QTimer _longPress;
    QPoint _pressedAt;
    int _pressedRow = -1;
    bool _longPressed = false;
};

} // namespace quorvel
