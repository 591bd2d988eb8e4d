/*
 * Answers review-room requests from task lists kept in memory, one list for each member's e-mail.
 * A request's token leads to the member, the member to their tasks and the room id to one task,
 * which the handlers then read or change in place. Submitting a review updates the task's
 * documents and progress, and the pack route builds its PDF from that same task, so the next
 * download shows the new statuses. The cover sheet's links carry the ids and current statuses back
 * to the client.
 */
#include "demo_review_rooms.h"

#include "demo_meetings.h"
#include "demo_server.h"
#include "org_server/test_org_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

TestResponse refusal(int status, const QString& message)
{
    return TestResponse::json(QJsonObject{{u"message"_s, message}}, status);
}

// Gives the status that counts as finished for a room's purpose. The comparison is case-sensitive,
// and an unknown or empty purpose falls back to "DoneReview".
QString completedFor(const QString& purpose)
{
    if (purpose == u"ForApproval")
        return u"Approved"_s;
    if (purpose == u"ForSignOff")
        return u"SignedOff"_s;
    return u"DoneReview"_s;
}

// A cover-sheet link back to the client.
QString coverLink(const QString& roomId, const QString& kind, const QList<std::pair<QString, QString>>& items)
{
    // The room id and kind form the path, such as "/42/doc-status", and the items become the
    // query. Full encoding keeps spaces and non-ASCII text valid inside the PDF link.
    QUrl url;
    url.setScheme(u"quorvel"_s);
    url.setHost(u"reviewroom"_s);
    url.setPath(u"/"_s + roomId + u"/"_s + kind);
    QUrlQuery query;
    for (const auto& [key, value] : items)
        query.addQueryItem(key, value);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

DemoReviewRooms::DemoReviewRooms(const QList<DemoUser>& users, TestOrgServer& server, FileReader read)
    : _users(users)
    , _read(std::move(read))
{
    const auto bearer = TestOrgServer::Auth::Bearer;
    server.route(
        "GET", u"/ReviewRooms/MyTasks/List"_s, [this](const RecordedRequest& r) { return _list(r); }, bearer);
    server.route(
        "POST", u"/ReviewRooms/MyTasks/Submit"_s, [this](const RecordedRequest& r) { return _submit(r); },
        bearer);
    server.route(
        "POST", u"/ReviewRooms/MyTasks/SetOverallStatus"_s,
        [this](const RecordedRequest& r) { return _setStatus(r); }, bearer);
    server.route(
        "GET", u"/ReviewRooms/Pack"_s, [this](const RecordedRequest& r) { return _pack(r); }, bearer);
    server.route(
        "GET", u"/ReviewRooms/Document/DownloadOriginal"_s,
        [this](const RecordedRequest& r) { return _document(r, false); }, bearer);
    server.route(
        "GET", u"/ReviewRooms/Document/DownloadReviewedCopy"_s,
        [this](const RecordedRequest& r) { return _document(r, true); }, bearer);
}

// Loads a member's tasks on their first request and keeps them, so later edits to the file are not
// seen by that member and their own changes survive between requests. Null means an unknown token;
// a member the file does not list gets an empty list. The pointer leads into the hash, and loading
// another member may invalidate it.
QList<QJsonObject>* DemoReviewRooms::_tasksOf(const RecordedRequest& r)
{
    const DemoUser* me = demoUserWithToken(_users, r.bearerToken());
    if (!me)
        return nullptr;
    const QString email = me->email.toLower();
    auto found = _tasks.find(email);
    if (found == _tasks.end()) {
        QList<QJsonObject> tasks;
        // The file's keys must be lower-case e-mails, because the lookup uses the lowered address.
        const QJsonObject all = QJsonDocument::fromJson(_read(u"review_rooms/tasks.json"_s)).object();
        for (const QJsonValue& t : all.value(email).toArray())
            tasks.append(t.toObject());
        found = _tasks.insert(email, tasks);
    }
    return &found.value();
}

// Searches the caller's own tasks, so a room assigned to someone else looks the same as one that
// does not exist. Callers turn null into a 404.
QJsonObject* DemoReviewRooms::_task(const RecordedRequest& r, const QString& roomId)
{
    QList<QJsonObject>* tasks = _tasksOf(r);
    if (!tasks)
        return nullptr;
    for (QJsonObject& t : *tasks)
        if (t.value(u"roomId"_s).toString() == roomId)
            return &t;
    return nullptr;
}

TestResponse DemoReviewRooms::_list(const RecordedRequest& r)
{
    QJsonArray out;
    // An unknown member gets an empty list here and not an error.
    if (const QList<QJsonObject>* tasks = _tasksOf(r))
        for (const QJsonObject& t : *tasks)
            out.append(t);
    return TestResponse::json(QJsonObject{{u"items"_s, out}});
}

// Stores the reviewer's status and note, then brings the documents and the percentage in line with
// them. The status text is stored as sent.
TestResponse DemoReviewRooms::_submit(const RecordedRequest& r)
{
    const QJsonObject body = r.json().toObject();
    QJsonObject* task = _task(r, body.value(u"reviewRoomId"_s).toString());
    if (!task)
        return refusal(404, u"This review room is not assigned to you."_s);
    const QString status = body.value(u"status"_s).toString();
    const QString note = body.value(u"decisionNote"_s).toString();
    task->insert(u"reviewerStatus"_s, status);
    task->insert(u"decisionNote"_s, note);
    // The documents take the statuses of the note; the progress follows them.
    const QJsonObject statuses =
        QJsonDocument::fromJson(note.toUtf8()).object().value(u"documentStatuses"_s).toObject();
    // The purpose decides what counts as done: in a "ForApproval" room a document must be
    // "Approved", so "DoneReview" adds nothing to the progress.
    const QString completed = completedFor(task->value(u"purpose"_s).toString());
    QJsonArray documents = task->value(u"documents"_s).toArray();
    int done = 0;
    for (qsizetype i = 0; i < documents.size(); ++i) {
        QJsonObject d = documents.at(i).toObject();
        const QString key = d.value(u"reviewRoomDocumentId"_s).toString();
        // A document the note does not mention keeps its status but still counts below. A note in
        // plain text does not parse as JSON, so it changes no document.
        if (statuses.contains(key))
            d.insert(u"reviewStatus"_s, statuses.value(key).toString());
        if (d.value(u"reviewStatus"_s).toString().compare(completed, Qt::CaseInsensitive) == 0)
            ++done;
        documents[i] = d;
    }
    task->insert(u"documents"_s, documents);
    // The division drops the fraction: 2 of 3 documents done gives 200 / 3 = 66. The check for an
    // empty list also prevents a division by zero; without documents, the reviewer's own status
    // can set 100, and any other status leaves the percentage alone.
    if (!documents.isEmpty())
        task->insert(u"completionPercent"_s, done * 100 / int(documents.size()));
    else if (status.compare(completed, Qt::CaseInsensitive) == 0)
        task->insert(u"completionPercent"_s, 100);
    return TestResponse::empty(204);
}

TestResponse DemoReviewRooms::_setStatus(const RecordedRequest& r)
{
    const QJsonObject body = r.json().toObject();
    QJsonObject* task = _task(r, body.value(u"reviewRoomId"_s).toString());
    if (!task)
        return refusal(404, u"This review room is not assigned to you."_s);
    // The id sent must match the one on the caller's task. This route changes the reviewer's
    // status alone; documents and percentage stay as they are.
    if (body.value(u"reviewerId"_s).toString() != task->value(u"reviewerId"_s).toString())
        return refusal(400, u"You are not a reviewer of this room."_s);
    task->insert(u"reviewerStatus"_s, body.value(u"status"_s).toString());
    return TestResponse::empty(204);
}

// Builds the pack in two passes, first finding the last document page and then filling the pages,
// and ends with a cover sheet whose lines are links.
TestResponse DemoReviewRooms::_pack(const RecordedRequest& r)
{
    const QString roomId = r.queryValue(u"reviewRoomId"_s);
    const QJsonObject* task = _task(r, roomId);
    if (!task)
        return refusal(404, u"This review room is not assigned to you."_s);
    const QString title = task->value(u"roomTitle"_s).toString();
    const QJsonArray documents = task->value(u"documents"_s).toArray();
    int last = 0;
    // A document covers at least one page, even without a page count. Documents starting at 1 with
    // 3 pages and at 4 with 2 pages end at 3 and 5, so last is 5, the pack has 6 pages and the
    // cover is at index 5. Without documents the pack is just the cover.
    for (const QJsonValue& d : documents)
        last = std::max(last, d[u"startPageNumber"_s].toInt() + std::max(1, d[u"pageCount"_s].toInt()) - 1);
    const int count = last + 1; // the cover sheet comes last
    QList<DemoPdfPage> pages(count);
    QList<QStringList> bodies(count);
    for (const QJsonValue& d : documents) {
        const int start = d[u"startPageNumber"_s].toInt();
        const int length = std::max(1, d[u"pageCount"_s].toInt());
        // Page numbers count from 1 and list positions from 0, hence p - 1. Where two documents
        // claim the same page, the later one in the list wins; a page no document claims keeps an
        // empty body.
        for (int p = start; p < start + length && p <= last; ++p) {
            pages[p - 1].heading = d[u"title"_s].toString();
            bodies[p - 1] = {u"Page %1 of %2 of this document."_s.arg(p - start + 1).arg(length)};
        }
    }
    for (int p = 0; p < count; ++p) {
        pages[p].subheading = title;
        pages[p].footer = u"Review pack  -  page %1 of %2"_s.arg(p + 1).arg(count);
    }
    const int cover = count - 1;
    pages[cover].heading = u"Review cover sheet"_s;
    QList<DemoPdfLink> links;
    const QString reviewerId = task->value(u"reviewerId"_s).toString();
    const QString mine = task->value(u"reviewerStatus"_s).toString();
    links.append({cover, demoBodyLineRect(0),
                  coverLink(roomId, u"reviewer-status"_s,
                            {{u"roomId"_s, roomId}, {u"reviewerId"_s, reviewerId}, {u"current"_s, mine}}),
                  0});
    bodies[cover].append(
        u"Your review status: %1  (click to change)"_s.arg(mine.isEmpty() ? u"Pending"_s : mine));
    for (const QJsonValue& d : documents) {
        const QString status = d[u"reviewStatus"_s].toString();
        // The body's size before the append is the index of the line about to be added: the status
        // line is 0, the first document 1, the second 2. Appending first would put the link one
        // line too low.
        links.append({cover, demoBodyLineRect(int(bodies[cover].size())),
                      coverLink(roomId, u"doc-status"_s,
                                {{u"roomId"_s, roomId},
                                 {u"docId"_s, d[u"reviewRoomDocumentId"_s].toString()},
                                 {u"current"_s, status}}),
                      0});
        bodies[cover].append(u"%1: %2  (click to change)"_s.arg(d[u"title"_s].toString(),
                                                                status.isEmpty() ? u"Pending"_s : status));
    }
    return TestResponse::bytes(demoPdf(pages, bodies, links), "application/pdf");
}

TestResponse DemoReviewRooms::_document(const RecordedRequest& r, bool reviewed)
{
    const QJsonObject* task = _task(r, r.queryValue(u"reviewRoomId"_s));
    if (!task)
        return refusal(404, u"This review room is not assigned to you."_s);
    const QString id = r.queryValue(u"reviewRoomDocumentId"_s);
    for (const QJsonValue& d : task->value(u"documents"_s).toArray()) {
        if (d[u"reviewRoomDocumentId"_s].toString() != id)
            continue;
        // A reviewed copy is served when the document says it has one; the original needs no such
        // flag. This 404 has no body, unlike the refusal for an unknown room.
        if (reviewed && !d[u"reviewedCopyAvailable"_s].toBool())
            return TestResponse::empty(404);
        const QString title = d[u"title"_s].toString();
        // The page count is at least 1, so the PDF has a page even when the data gives no count.
        const int length = std::max(1, d[u"pageCount"_s].toInt());
        QList<DemoPdfPage> pages;
        for (int p = 1; p <= length; ++p)
            pages.append({title, reviewed ? u"Reviewed copy"_s : d[u"fileName"_s].toString(),
                          u"Page %1 of %2"_s.arg(p).arg(length)});
        return TestResponse::bytes(demoPdf(pages), "application/pdf");
    }
    return TestResponse::empty(404);
}

} // namespace quorvel
