#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class TestOrgServer;
struct RecordedRequest;
struct TestResponse;

// The demo organisation's action items, kept in memory for the run: the members' conversation
// actions (actions/list.json), the action items of meetings (actions/items/<meeting id>.json) and the
// directory of active users (actions/active_users.json). Status changes, edits and new items change
// what the next read gives. A new or edited meeting item shows in the conversation list as well, as
// the server files one action under both.
class DemoActions {
public:
    using FileReader = std::function<QByteArray(const QString& file)>;

    DemoActions(TestOrgServer& server, FileReader read);

private:
    TestResponse _list(const RecordedRequest& r) const;
    TestResponse _users(const RecordedRequest& r) const;
    TestResponse _updateStatus(const RecordedRequest& r);
    TestResponse _update(const RecordedRequest& r);
    TestResponse _items(const RecordedRequest& r);
    TestResponse _createItem(const RecordedRequest& r);
    TestResponse _updateItem(const RecordedRequest& r);

    QList<QJsonObject>& _itemsOf(const QString& meetingId);
    qsizetype _actionIndex(const QString& id) const;
    // The conversation action a change names; `refusal` is set when it is missing or locked.
    qsizetype _editable(const QJsonObject& body, std::optional<TestResponse>* refusal) const;
    // Copies an item's fields onto the conversation action of the same id, adding one when there is none.
    void _mirror(const QString& meetingId, const QJsonObject& item);

    FileReader _read;
    QList<QJsonObject> _actions;
    QHash<QString, QList<QJsonObject>> _meetingItems;
    QHash<QString, QString> _meetingTitles;
    int _created = 0;
};

} // namespace quorvel
