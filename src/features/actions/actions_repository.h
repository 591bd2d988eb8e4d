#pragma once

#include "domain/action_item.h"
#include "domain/meeting_action_item.h"
#include "features/actions/action_assignee.h"

#include <QCoroTask>
#include <QDateTime>

#include <memory>
#include <optional>

namespace quorvel {

class HttpClient;

// The fields of a meeting action item as they are created and updated.
struct MeetingActionFields {
    QString text = {};
    QString assignedToName = {};
    QString assignedToEmail = {};
    QDateTime dueDate = {}; // null: not sent
    std::optional<int> reminderDaysBefore = {};
    QString status = {};        // empty: not sent
    QString progressNotes = {}; // empty: not sent
    // The pack document and page an annotation placed the action on; sent only when given.
    QString sourceDocumentArchiveId = {};
    std::optional<int> sourcePageNo = {};
};

// The client of action items on the organisation server: the user's conversation actions across
// meetings, the action items of one meeting, and the directory of active users to assign them to.
class ActionsRepository {
public:
    explicit ActionsRepository(std::shared_ptr<HttpClient> http);

    // The user's action items. Anything but 200 with an object fails with "Failed to load actions (status).".
    QCoro::Task<ActionListResult> list();
    // The active users; any answer but 200 with a list gives none.
    QCoro::Task<QList<ActionAssignee>> activeUsers();
    QCoro::Task<> updateStatus(QString actionId, QString status);
    // Changes a conversation action. `description` is the action's own: the server replaces what it
    // holds with whatever is sent.
    QCoro::Task<> updateAction(QString actionId, QString title, QString description, QString ownerName,
                               QString ownerEmail, QDateTime dueDate, QString priority, QString riskLevel,
                               QString status);

    QCoro::Task<QList<MeetingActionItem>> listMeetingActions(QString meetingId);
    // The new item's id; empty when the server answered 204.
    QCoro::Task<QString> createAction(QString meetingId, MeetingActionFields fields);
    QCoro::Task<> updateMeetingAction(QString meetingId, QString itemId, MeetingActionFields fields);

    // The body of a meeting action item's create and update, keys in the server's order.
    static QByteArray meetingActionBody(const MeetingActionFields& fields);
    // A time as the action endpoints read it: UTC with milliseconds, "2026-03-05T09:00:00.000Z".
    static QString dateText(const QDateTime& t);

private:
    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel
