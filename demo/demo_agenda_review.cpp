/*
 * Serves the agenda-review inbox and the review comments of meetings. Inbox tasks are read once
 * into _table and brought up to date on each request by _current, which asks _chainOf for the
 * meeting's approval chain, so no decision is stored here. Comments are loaded per meeting on
 * first use by _commentsOf and then kept in memory, where _addComment appends to them. Each route
 * finds the caller by bearer token and refuses when no user matches.
 */
#include "demo_agenda_review.h"

#include "org_server/test_org_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

TestResponse refused(const QString& message, int status = 400)
{
    return TestResponse::json(QJsonObject{{u"success"_s, false}, {u"message"_s, message}}, status);
}

// Meeting ids choose data files, so they may only be plain names.
bool isPlainName(const QString& value)
{
    static const QRegularExpression plain(u"^[A-Za-z0-9_-]+$"_s);
    return plain.match(value).hasMatch();
}

} // namespace

DemoAgendaReview::DemoAgendaReview(QList<DemoUser> users, TestOrgServer& server, FileReader read,
                                   ChainOf chainOf)
    : _users(std::move(users))
    , _read(std::move(read))
    , _chainOf(std::move(chainOf))
{
    _table = QJsonDocument::fromJson(_read(u"agenda_review/tasks.json"_s)).object();
    const auto auth = TestOrgServer::Auth::Bearer;
    server.route(
        "GET", u"/api/meetings/review-tasks"_s, [this](const RecordedRequest& r) { return _tasks(r); }, auth);
    const QString comments = u"/api/meetings/{id}/review-comments"_s;
    server.route(
        "GET", comments, [this](const RecordedRequest& r) { return _listComments(r); }, auth);
    server.route(
        "POST", comments, [this](const RecordedRequest& r) { return _addComment(r); }, auth);
}

// Works on its own copy of the task, so _table keeps the values from the file. Without a chain the
// task goes back unchanged.
QJsonObject DemoAgendaReview::_current(QJsonObject task, const QString& scope, const QString& email) const
{
    const QJsonObject chain = _chainOf(task.value(u"meetingId"_s).toString(), email);
    if (chain.isEmpty())
        return task;
    // A value the chain lacks is Undefined, and inserting that removes the key, so an outdated
    // status does not linger. The decision id below follows the same rule.
    task.insert(u"status"_s, chain.value(u"status"_s));
    task.insert(u"chainName"_s, chain.value(u"chainName"_s));
    if (scope != u"reviewer"_s)
        return task;
    task.insert(u"myActionableDecisionId"_s, chain.value(u"myActionableDecisionId"_s));
    const QString stage = chain.value(u"myActionableStageName"_s).toString();
    if (!stage.isEmpty())
        task.insert(u"stageName"_s, stage);
    // Goes through all stages without stopping, so a member who decided in several gets the
    // decision of the last one. With none, the task's own myDecision stays.
    for (const QJsonValue& s : chain.value(u"stages"_s).toArray()) {
        for (const QJsonValue& reviewer : s[u"reviewers"_s].toArray()) {
            const QString said = reviewer[u"decision"_s].toString();
            if (reviewer[u"email"_s].toString() == email && !said.isEmpty())
                task.insert(u"myDecision"_s, said);
        }
    }
    return task;
}

TestResponse DemoAgendaReview::_tasks(const RecordedRequest& r) const
{
    const DemoUser* me = demoUserWithToken(_users, r.bearerToken());
    const QString scope = r.queryValue(u"scope"_s);
    const QString status = r.queryValue(u"status"_s);
    const QString q = r.queryValue(u"q"_s).trimmed();
    if (!me)
        return refused(u"Sign in again."_s, 401);
    if (scope != u"reviewer"_s && scope != u"organiser"_s)
        return refused(u"Unknown scope."_s);
    QJsonArray out;
    // A member with no entry in the table gets an empty array, not an error.
    const QJsonArray mine = _table.value(me->email).toObject().value(scope).toArray();
    for (const QJsonValue& v : mine) {
        // Updating comes before filtering, so the filter sees the chain's status: a task filed as
        // Pending whose chain now says Approved matches status=Approved.
        const QJsonObject task = _current(v.toObject(), scope, me->email);
        if (!status.isEmpty() && task.value(u"status"_s).toString() != status)
            continue;
        if (!q.isEmpty() && !task.value(u"meetingTitle"_s).toString().contains(q, Qt::CaseInsensitive) &&
            !task.value(u"meetingCode"_s).toString().contains(q, Qt::CaseInsensitive))
            continue;
        out.append(task);
    }
    return TestResponse::json(out);
}

// The id goes straight into a file path, so callers check it with isPlainName first. The returned
// reference may dangle once another meeting's comments are loaded.
QList<QJsonObject>& DemoAgendaReview::_commentsOf(const QString& meetingId)
{
    auto found = _comments.find(meetingId);
    if (found != _comments.end())
        return *found;
    QList<QJsonObject> list;
    for (const QJsonValue& v :
         QJsonDocument::fromJson(_read(u"meetings/by_id/"_s + meetingId + u"/review_comments.json"_s))
             .array())
        list.append(v.toObject());
    return _comments[meetingId] = list;
}

TestResponse DemoAgendaReview::_listComments(const RecordedRequest& r)
{
    const DemoUser* me = demoUserWithToken(_users, r.bearerToken());
    const QString id = r.params.value(u"id"_s);
    if (!me || !isPlainName(id))
        return refused(u"Not found."_s, 404);
    QJsonArray out;
    // Each comment is copied, so taking authorEmail out of the reply leaves it in the stored one,
    // where later calls need it to work out isMine.
    for (QJsonObject c : _commentsOf(id)) {
        const QString author = c.take(u"authorEmail"_s).toString();
        if (!author.isEmpty())
            c.insert(u"isMine"_s, author == me->email);
        out.append(c);
    }
    return TestResponse::json(out);
}

TestResponse DemoAgendaReview::_addComment(const RecordedRequest& r)
{
    const DemoUser* me = demoUserWithToken(_users, r.bearerToken());
    const QString id = r.params.value(u"id"_s);
    if (!me || !isPlainName(id))
        return refused(u"Not found."_s, 404);
    const QJsonObject body = r.json().toObject();
    const QString text = body.value(u"body"_s).toString().trimmed();
    if (text.isEmpty())
        return refused(u"A comment needs some text."_s);
    QList<QJsonObject>& comments = _commentsOf(id);
    // The new comment takes the highest pack version among the meeting's comments, and at least 1:
    // versions 1, 3 and 2 give 3, an empty list gives 1.
    qint64 version = 1;
    for (const QJsonObject& c : std::as_const(comments))
        version = std::max<qint64>(version, c.value(u"packVersion"_s).toInteger());
    const QString visibility =
        body.value(u"visibility"_s).toString() == u"Private"_s ? u"Private"_s : u"Shared"_s;
    QJsonObject stored{{u"id"_s, u"rc-new-%1"_s.arg(++_added)},
                       {u"parentId"_s, body.value(u"parentId"_s).toString()},
                       {u"authorName"_s, me->fullName},
                       {u"authorRole"_s, u"Reviewer"_s},
                       {u"body"_s, text},
                       {u"visibility"_s, visibility},
                       {u"packVersion"_s, version},
                       {u"createdOn"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                       {u"authorEmail"_s, me->email}};
    // Stored before authorEmail is removed; the other way round, the list would hold no author and
    // the next read could not mark the comment as the caller's.
    comments.append(stored);
    stored.remove(u"authorEmail"_s);
    stored.insert(u"isMine"_s, true);
    return TestResponse::json(stored);
}

} // namespace quorvel
