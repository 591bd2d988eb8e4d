#pragma once

#include "features/messaging/chat_records.h"
#include "features/messaging/ui/chat_avatar.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QListView>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class QPainter;

namespace quorvel {

// One row of the chat list: a thread, a section header, a message hit, or the "no hits" line.
struct ChatListRow {
    enum class Kind { thread, header, hit, noHits };
    Kind kind = Kind::thread;
    QString text = {};
    ChatThread thread = {};
    ChatSearchHit hit = {};
};

// The avatar of a thread row: the group picture, or the first participant with his live dot (or the
// plain green one when his user id is not known).
ChatAvatarSpec threadAvatar(const ChatThread& thread, double radius);
// The unread pill's text: the count up to 99, then "99+".
QString unreadBadgeText(int count);
// Paints the unread pill with its count read left to right in either layout direction.
void paintUnreadPill(QPainter& painter, const QRect& pill, const QString& count, const QFont& font);
// Paints one line of a row, elided, at `align` (absolute); a text wholly in the other direction than
// the painter's reads in its own.
void paintChatLine(QPainter& painter, const QRect& rect, const QString& text, const QFont& font,
                   const QColor& color, Qt::Alignment align);

class ChatListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ChatListModel(QObject* parent = nullptr);

    void setRows(QList<ChatListRow> rows);
    const QList<ChatListRow>& rows() const { return _rows; }
    const ChatListRow& row(int index) const { return _rows.at(index); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<ChatListRow> _rows;
};

// Paints the chat list's rows as plain text (server texts are never read as markup).
class ChatListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Sources {
        // The time label of a thread.
        std::function<QString(const std::optional<QDateTime>&)> timeLabel;
        // The live status colour of a user, or none while unknown.
        std::function<std::optional<QColor>(const QString& userId)> presence;
        // The loaded photo at an address, or a null pixmap.
        std::function<QPixmap(const QString& url)> photo;
    };

    explicit ChatListDelegate(Sources sources, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int kThreadHeight = 68;
    static constexpr int kDividerIndent = 76;

private:
    void _paintThread(QPainter& p, const QStyleOptionViewItem& option, const ChatThread& t,
                      bool divider) const;
    void _paintHit(QPainter& p, const QStyleOptionViewItem& option, const ChatSearchHit& hit) const;

    Sources _sources;
};

// The list view of the chat list: a tap or Enter on a row emits `rowActivated` once.
class ChatListView : public QListView {
    Q_OBJECT
public:
    explicit ChatListView(QWidget* parent = nullptr);

Q_SIGNALS:
    void rowActivated(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace quorvel
