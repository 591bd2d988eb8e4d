#pragma once

#include "demo_user.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

namespace quorvel {

class TestOrgServer;
struct RecordedRequest;
struct TestResponse;

// The demo organisation's agenda-review inbox and review comments. The tasks of each member and scope
// come from agenda_review/tasks.json; where the meeting has an approval chain, its status and the
// member's open decision are the chain's as the meeting desk keeps it, so a decision taken in the demo
// shows in the inbox. Comments start from meetings/by_id/<id>/review_comments.json and new ones are
// kept for the run; a comment is the caller's own when its author e-mail is the caller's.
class DemoAgendaReview {
public:
    using FileReader = std::function<QByteArray(const QString& file)>;
    // The approval chain of a meeting as `email` sees it; empty when the meeting has none.
    using ChainOf = std::function<QJsonObject(const QString& meetingId, const QString& email)>;

    DemoAgendaReview(QList<DemoUser> users, TestOrgServer& server, FileReader read, ChainOf chainOf);

private:
    TestResponse _tasks(const RecordedRequest& r) const;
    TestResponse _listComments(const RecordedRequest& r);
    TestResponse _addComment(const RecordedRequest& r);
    QList<QJsonObject>& _commentsOf(const QString& meetingId);
    // The task as it stands now: the chain's status and the caller's open decision, where a chain exists.
    QJsonObject _current(QJsonObject task, const QString& scope, const QString& email) const;

    QList<DemoUser> _users;
    FileReader _read;
    ChainOf _chainOf;
    QJsonObject _table;
    QHash<QString, QList<QJsonObject>> _comments;
    int _added = 0;
};

} // namespace quorvel
