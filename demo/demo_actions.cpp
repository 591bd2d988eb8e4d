/*
 * Answers the action-item routes of the demo server from lists held in memory. The constructor
 * loads the conversation actions and the meeting titles, then binds one method to each route; a
 * meeting's own items are loaded by the first request that needs them. Changes are checked before
 * anything is stored, so a refused request alters no action. A changed meeting item is kept in its
 * meeting's list and then copied to the conversation list by _mirror, while a changed conversation
 * action is not copied back. The handlers capture this object, so it must live as long as the
 * server can call them.
 */
#include "demo_actions.h"

#include "org_server/test_org_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kZeroGuid = u"00000000-0000-0000-0000-000000000000"_s;

TestResponse refused(const QString& message, int status)
{
    return TestResponse::json(QJsonObject{{u"success"_s, false}, {u"message"_s, message}}, status);
}

QList<QJsonObject> objectsOf(const QJsonValue& list)
{
    QList<QJsonObject> out;
    for (const QJsonValue& v : list.toArray())
        out.append(v.toObject());
    return out;
}

QJsonArray arrayOf(const QList<QJsonObject>& list)
{
    QJsonArray out;
    for (const QJsonObject& o : list)
        out.append(o);
    return out;
}

// Meeting ids choose data files, so they may only be plain names.
bool isPlainName(const QString& value)
{
    // The pattern needs at least one character, so an empty id fails, and so does one with a slash
    // or a dot, such as "a/b" or "..".
    static const QRegularExpression plain(u"^[A-Za-z0-9_-]+$"_s);
    return plain.match(value).hasMatch();
}

// The statuses that _updateStatus accepts. The comparison is case-sensitive, so "open" is refused
// with a 400 while "Open" passes.
const QStringList& conversationStatuses()
{
    static const QStringList statuses{u"Open"_s,      u"InProgress"_s, u"Completed"_s,
                                      u"Cancelled"_s, u"Overdue"_s,    u"Escalated"_s};
    return statuses;
}

} // namespace

DemoActions::DemoActions(TestOrgServer& server, FileReader read) : _read(std::move(read))
{
    _actions = objectsOf(QJsonDocument::fromJson(_read(u"actions/list.json"_s)).object().value(u"items"_s));
    const QJsonArray meetings = QJsonDocument::fromJson(_read(u"meetings/my_invitations.json"_s))
                                    .object()
                                    .value(u"meetings"_s)
                                    .toArray();
    // Besides supplying titles, this table decides which meetings exist: the item routes answer
    // 404 for an id that is not a key here.
    for (const QJsonValue& m : meetings)
        _meetingTitles.insert(m[u"meetingId"_s].toString(), m[u"meetingTitle"_s].toString());

    const auto auth = TestOrgServer::Auth::Bearer;
    auto bind = [this](auto method) {
        return [this, method](const RecordedRequest& r) { return (this->*method)(r); };
    };
    server.route("GET", u"/Conversations/Actions/List"_s, bind(&DemoActions::_list), auth);
    server.route("POST", u"/Conversations/Actions/UpdateStatus"_s, bind(&DemoActions::_updateStatus), auth);
    server.route("POST", u"/Conversations/Actions/Update"_s, bind(&DemoActions::_update), auth);
    server.route("GET", u"/api/users/active"_s, bind(&DemoActions::_users), auth);
    const QString items = u"/MeetingManagement/api/meetings/{id}/action-items"_s;
    server.route("GET", items, bind(&DemoActions::_items), auth);
    server.route("POST", items, bind(&DemoActions::_createItem), auth);
    server.route("POST", items + u"/{item}"_s, bind(&DemoActions::_updateItem), auth);
}

TestResponse DemoActions::_list(const RecordedRequest&) const
{
    return TestResponse::json(QJsonObject{{u"success"_s, true}, {u"items"_s, arrayOf(_actions)}});
}

TestResponse DemoActions::_users(const RecordedRequest&) const
{
    // The file is asked for on each request and its bytes are passed on unparsed, unlike the
    // action list, which is parsed once in the constructor.
    return TestResponse::bytes(_read(u"actions/active_users.json"_s), "application/json; charset=utf-8");
}

// Returns a position, or -1 when no action has the id. Positions go stale when _mirror prepends an
// action, as the others then move by one, so look the id up afresh for each request.
qsizetype DemoActions::_actionIndex(const QString& id) const
{
    for (qsizetype i = 0; i < _actions.size(); ++i) {
        if (_actions[i].value(u"id"_s).toString() == id)
            return i;
    }
    return -1;
}

qsizetype DemoActions::_editable(const QJsonObject& body, std::optional<TestResponse>* refusal) const
{
    const qsizetype i = _actionIndex(body.value(u"actionCaptureId"_s).toString());
    // Callers must test the refusal before using the index, which is -1 for a missing action but a
    // real position for a locked one. Only an explicit false locks an action: a missing canEdit is
    // Undefined, which is not equal to false, and leaves it editable.
    if (i < 0)
        *refusal = refused(u"This action no longer exists."_s, 404);
    else if (_actions[i].value(u"canEdit"_s) == QJsonValue(false))
        *refusal = refused(u"Only the action's owner or the meeting secretary can change it."_s, 409);
    return i;
}

TestResponse DemoActions::_updateStatus(const RecordedRequest& r)
{
    const QJsonObject body = r.json().toObject();
    std::optional<TestResponse> refusal;
    const qsizetype i = _editable(body, &refusal);
    if (refusal)
        return *refusal;
    const QString status = body.value(u"status"_s).toString();
    if (!conversationStatuses().contains(status))
        return refused(u"Unknown status."_s, 400);
    _actions[i].insert(u"status"_s, status);
    return TestResponse::json(QJsonObject{{u"success"_s, true}});
}

TestResponse DemoActions::_update(const RecordedRequest& r)
{
    const QJsonObject body = r.json().toObject();
    std::optional<TestResponse> refusal;
    const qsizetype i = _editable(body, &refusal);
    if (refusal)
        return *refusal;
    if (body.value(u"title"_s).toString().trimmed().isEmpty())
        return refused(u"An action needs a title."_s, 400);
    // A key absent from the body is stored as an empty string, so a client has to send every field
    // it wants to keep, not just the changed ones.
    for (const char* key :
         {"title", "description", "ownerName", "ownerEmail", "priority", "riskLevel", "status"})
        _actions[i].insert(QLatin1StringView(key), body.value(QLatin1StringView(key)).toString());
    _actions[i].insert(u"dueDate"_s,
                       body.value(u"dueDate"_s).isString() ? body.value(u"dueDate"_s) : QJsonValue());
    return TestResponse::json(QJsonObject{{u"success"_s, true}});
}

// Loads a meeting's items on first use and then serves the same list, so edits last. An id that is
// not a plain name, or content that is no JSON array, is remembered as an empty list. The
// reference points into _meetingItems and may dangle once another meeting is inserted there.
QList<QJsonObject>& DemoActions::_itemsOf(const QString& meetingId)
{
    auto found = _meetingItems.find(meetingId);
    if (found == _meetingItems.end()) {
        const QByteArray file =
            isPlainName(meetingId) ? _read(u"actions/items/"_s + meetingId + u".json"_s) : QByteArray();
        found = _meetingItems.insert(meetingId, objectsOf(QJsonDocument::fromJson(file).array()));
    }
    return *found;
}

TestResponse DemoActions::_items(const RecordedRequest& r)
{
    const QString meetingId = r.params.value(u"id"_s);
    if (!_meetingTitles.contains(meetingId))
        return TestResponse::json(QJsonObject{{u"message"_s, u"Meeting not found."_s}}, 404);
    return TestResponse::json(arrayOf(_itemsOf(meetingId)));
}

void DemoActions::_mirror(const QString& meetingId, const QJsonObject& item)
{
    const QString id = item.value(u"id"_s).toString();
    qsizetype i = _actionIndex(id);
    if (i < 0) {
        // New actions go to the front, so their index is 0. The defaults are set only here; a
        // later edit of the item leaves description, priority and risk level as they are.
        _actions.prepend(QJsonObject{{u"id"_s, id},
                                     {u"meetingId"_s, meetingId},
                                     {u"meetingTitle"_s, _meetingTitles.value(meetingId, u"-"_s)},
                                     {u"description"_s, u""_s},
                                     {u"priority"_s, u"Medium"_s},
                                     {u"riskLevel"_s, u"Low"_s},
                                     {u"canEdit"_s, true},
                                     {u"source"_s, u"meeting"_s}});
        i = 0;
    }
    QJsonObject& action = _actions[i];
    action.insert(u"title"_s, item.value(u"text"_s));
    // Inserting an Undefined value into a QJsonObject removes the key, so an item created without
    // an assignee gives an action with no owner keys.
    action.insert(u"ownerName"_s, item.value(u"assignedToName"_s));
    action.insert(u"ownerEmail"_s, item.value(u"assignedToEmail"_s));
    // Null falls back as well: an edit that omits the status leaves null in the meeting item but
    // "Open" in the conversation action.
    action.insert(u"status"_s, item.value(u"status"_s).toString(u"Open"_s));
    action.insert(u"dueDate"_s,
                  item.value(u"dueDate"_s).isString() ? item.value(u"dueDate"_s) : QJsonValue());
}

TestResponse DemoActions::_createItem(const RecordedRequest& r)
{
    const QString meetingId = r.params.value(u"id"_s);
    if (!_meetingTitles.contains(meetingId))
        return TestResponse::json(QJsonObject{{u"message"_s, u"Meeting not found."_s}}, 404);
    QJsonObject item = r.json().toObject();
    if (item.value(u"text"_s).toString().trimmed().isEmpty())
        return TestResponse::json(QJsonObject{{u"title"_s, u"The action's text is required."_s}}, 400);
    ++_created;
    // The id is a hash of the meeting id and a counter shared by all meetings, so the same
    // creations in the same order give the same ids in another run. If the third item of a run is
    // made in meeting "m1", the hashed text is "m13".
    item.insert(
        u"id"_s,
        QUuid::createUuidV5(QUuid(), meetingId + QString::number(_created)).toString(QUuid::WithoutBraces));
    if (!item.contains(u"status"_s))
        item.insert(u"status"_s, u"Open"_s);
    _itemsOf(meetingId).append(item);
    _mirror(meetingId, item);
    return TestResponse::json(QJsonObject{{u"id"_s, item.value(u"id"_s)}}, 201);
}

TestResponse DemoActions::_updateItem(const RecordedRequest& r)
{
    const QString meetingId = r.params.value(u"id"_s);
    const QString itemId = r.params.value(u"item"_s);
    if (!_meetingTitles.contains(meetingId) || itemId == kZeroGuid)
        return refused(u"This action no longer exists."_s, 404);
    // The loop walks the stored list by reference, so the inserts change the kept item. _mirror
    // touches only _actions, which keeps that reference valid.
    for (QJsonObject& item : _itemsOf(meetingId)) {
        if (item.value(u"id"_s).toString() != itemId)
            continue;
        const QJsonObject body = r.json().toObject();
        if (body.value(u"text"_s).toString().trimmed().isEmpty())
            return refused(u"The action's text is required."_s, 400);
        // Keys the client leaves out are cleared, as the server replaces the whole item.
        for (const char* key : {"text", "assignedToName", "assignedToEmail", "dueDate", "reminderDaysBefore",
                                "status", "progressNotes"})
            item.insert(QLatin1StringView(key), body.value(QLatin1StringView(key)).isUndefined()
                                                    ? QJsonValue()
                                                    : body.value(QLatin1StringView(key)));
        _mirror(meetingId, item);
        return TestResponse::json(QJsonObject{{u"success"_s, true}});
    }
    return refused(u"This action no longer exists."_s, 404);
}

} // namespace quorvel
