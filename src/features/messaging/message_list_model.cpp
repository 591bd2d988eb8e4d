/*
 * Holds a conversation as one full list and exposes only its tail as rows: row r is entry _first +
 * r, and everything before _first is hidden. _known mirrors the ids of the full list and stops a
 * message from entering twice, whichever of load, add or applyRead brings it. Entries are added
 * and replaced but not removed, so both only grow. A change to shown rows is announced to the
 * views, while one among the hidden entries is silent.
 */
#include "features/messaging/message_list_model.h"

#include "core/l10n/l10n.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

MessageListModel::MessageListModel(QObject* parent) : QAbstractListModel(parent)
{
}

int MessageListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_all.size()) - _first;
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return at(index.row()).text;
    if (role == Qt::AccessibleTextRole)
        return accessibleText(at(index.row()));
    return {};
}

QString MessageListModel::accessibleText(const ChatMessage& message)
{
    if (!message.hasAttachment())
        return message.text;
    // What the bubble shows of its attachment: its file name, or the kind of file it is.
    const QString attachment =
        !message.attachmentName.isEmpty() ? message.attachmentName : L10n::t(u"Attachment"_s);
    return message.text.isEmpty() ? attachment : message.text + u"\n"_s + attachment;
}

QList<ChatMessage> MessageListModel::messages() const
{
    QList<ChatMessage> out;
    out.reserve(_all.size());
    for (const Entry& e : _all)
        out.append(e.message);
    return out;
}

void MessageListModel::load(const QList<ChatMessage>& read)
{
    // New messages are gathered first because beginInsertRows needs their number. Each id is
    // marked known at once, so a repeat within the same read is dropped too.
    QList<Entry> fresh;
    for (const ChatMessage& m : read) {
        if (_known.contains(m.messageId))
            continue;
        _known.insert(m.messageId);
        fresh.append({m, _nextRevision++});
    }
    if (fresh.isEmpty())
        return;
    if (_all.isEmpty()) {
        beginResetModel();
        _all = std::move(fresh);
        // With 450 messages _first becomes 250 and rows 0 to 199 show entries 250 to 449; with 200
        // or fewer nothing is hidden.
        _first = std::max(0, int(_all.size()) - kWindow);
        endResetModel();
        return;
    }
    const int row = rowCount();
    beginInsertRows({}, row, row + int(fresh.size()) - 1);
    _all.append(fresh);
    endInsertRows();
}

bool MessageListModel::add(const ChatMessage& message)
{
    if (_known.contains(message.messageId))
        return false;
    _known.insert(message.messageId);
    // After every message of the same time, so equal times keep the order of arrival.
    const auto place =
        std::upper_bound(_all.cbegin(), _all.cend(), message.sentOn,
                         [](const QDateTime& at, const Entry& e) { return at < e.message.sentOn; });
    const int index = int(place - _all.cbegin());
    if (index < _first) {
        // Older than everything shown: it waits with the other hidden messages.
        _all.insert(index, {message, _nextRevision++});
        // The shown messages moved up by one index, so _first follows and each row keeps its
        // message without a signal.
        ++_first;
        return true;
    }
    const int row = index - _first;
    beginInsertRows({}, row, row);
    _all.insert(index, {message, _nextRevision++});
    endInsertRows();
    return true;
}

int MessageListModel::_indexOf(const QString& messageId) const
{
    for (int i = int(_all.size()) - 1; i >= 0; --i) {
        if (_all.at(i).message.messageId == messageId)
            return i;
    }
    return -1;
}

void MessageListModel::_replace(int index, const ChatMessage& message)
{
    // The fresh revision is taken even for a hidden entry, so nothing cached under the old one
    // fits when it is shown.
    _all[index] = {message, _nextRevision++};
    if (index >= _first) {
        const QModelIndex changed = this->index(index - _first);
        Q_EMIT dataChanged(changed, changed);
    }
}

bool MessageListModel::updateMessage(const QString& messageId, const Change& change)
{
    if (messageId.isEmpty())
        return false;
    const int index = _indexOf(messageId);
    if (index < 0)
        return false;
    _replace(index, change(_all.at(index).message));
    return true;
}

bool MessageListModel::applyRead(const QList<ChatMessage>& read)
{
    bool sawNew = false;
    for (const ChatMessage& m : read) {
        if (!_known.contains(m.messageId)) {
            add(m);
            sawNew = true;
            continue;
        }
        const int index = _indexOf(m.messageId);
        if (index >= 0 && differs(_all.at(index).message, m))
            _replace(index, m);
    }
    return sawNew;
}

int MessageListModel::showMore(int count)
{
    // With 250 hidden and a count of 200, 200 rows appear and 50 stay hidden; a zero or negative
    // count shows nothing.
    const int more = std::min(count, _first);
    if (more <= 0)
        return 0;
    beginInsertRows({}, 0, more - 1);
    // Lowering _first is the whole insertion: the entries are already in the list.
    _first -= more;
    endInsertRows();
    return more;
}

bool MessageListModel::differs(const ChatMessage& listed, const ChatMessage& read)
{
    // Other fields, such as the sender's name or the attachment, do not trigger a replacement by
    // themselves.
    return listed.text != read.text || listed.isEdited != read.isEdited ||
           listed.isRetracted != read.isRetracted || listed.reactionsJson != read.reactionsJson;
}

} // namespace quorvel
