#pragma once

#include "features/messaging/chat_records.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace quorvel {

// The messages of one open conversation, oldest first by sent time, at most one per message id. Its
// rows are the newest part of the list only: a long history is laid out a window at a time, and
// `showMore` prepends older messages when the reader scrolls up to them. Each row carries a revision
// that grows whenever its message is replaced, so a view can cache what it laid out per message.
class MessageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kWindow = 200;

    using Change = std::function<ChatMessage(const ChatMessage&)>;

    explicit MessageListModel(QObject* parent = nullptr);

    // What assistive tools read for a message: its text, and the attachment it carries.
    static QString accessibleText(const ChatMessage& message);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The message of a shown row.
    const ChatMessage& at(int row) const { return _all.at(_first + row).message; }
    quint64 revision(int row) const { return _all.at(_first + row).revision; }
    // The message just before a shown row, shown or not; none for the oldest.
    const ChatMessage* before(int row) const
    {
        return _first + row > 0 ? &_all.at(_first + row - 1).message : nullptr;
    }
    // Every message, shown or not yet, oldest first.
    QList<ChatMessage> messages() const;
    int totalCount() const { return int(_all.size()); }
    // Messages older than the first shown row.
    int hiddenCount() const { return _first; }
    bool isKnown(const QString& messageId) const { return _known.contains(messageId); }

    // The first read of the thread: each message whose id is new is appended in the order read
    // (the server's order, not sorted again); only the newest window is shown.
    void load(const QList<ChatMessage>& read);
    // Adds one message at its place by sent time (after those with the same time). False when its id
    // was known already: a message is never shown twice.
    bool add(const ChatMessage& message);
    // Replaces the message with that id by change(message) in place. False for an empty or unknown id.
    bool updateMessage(const QString& messageId, const Change& change);
    // Applies one read of the thread: new messages are added as `add` does; a listed message is
    // replaced only when it `differs`, so a read without change emits nothing. True when the read
    // held a message not listed before.
    bool applyRead(const QList<ChatMessage>& read);
    // Shows up to `count` more older messages above the first shown row; how many were shown.
    int showMore(int count = kWindow);

    // Whether a read copy must replace the listed one: text, edited flag, retracted flag or reactions.
    static bool differs(const ChatMessage& listed, const ChatMessage& read);

private:
    struct Entry {
        ChatMessage message;
        quint64 revision = 0;
    };
    // The index in _all of the message with that id, searched from the newest end (reads bring the
    // newest messages); -1 when not listed.
    int _indexOf(const QString& messageId) const;
    void _replace(int index, const ChatMessage& message);

    QList<Entry> _all;
    QSet<QString> _known;
    int _first = 0;
    quint64 _nextRevision = 1;
};

} // namespace quorvel
