/*
 * Serves signature tasks, re-open requests, box history and a generated minutes PDF, working on
 * boxes that DemoSignatures holds. Lookups return pointers into that object's lists, so a status
 * written here is what its own routes see next. The constructor loads the minutes, seeds their
 * boxes and then registers the bearer routes. A signed box becomes ReopenRequested when its
 * assignee asks, and the organiser's decision turns it into Pending or back into Signed; both
 * steps append to the box's history.
 */
#include "demo_signature_tasks.h"

#include "demo_meetings.h"
#include "demo_signatures.h"
#include "org_server/test_org_server.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

TestResponse refusal(int status, const QString& message)
{
    return TestResponse::json(QJsonObject{{u"message"_s, message}}, status);
}

// Ignores case because boxes loaded from data files carry the file's own spelling, while the
// handlers write forms such as "ReopenRequested".
bool isStatus(const QJsonObject& box, const char* status)
{
    return box.value(u"status"_s).toString().compare(QLatin1StringView(status), Qt::CaseInsensitive) == 0;
}

} // namespace

// The users and signatures are kept by reference and the route handlers capture this, so all three
// must outlive the server's use of these routes.
DemoSignatureTasks::DemoSignatureTasks(const QDir& data, const QList<DemoUser>& users, TestOrgServer& server,
                                       DemoSignatures& signatures)
    : _data(data)
    , _users(users)
    , _signatures(signatures)
{
    QFile file(data.filePath(u"signature_tasks/minutes.json"_s));
    // If the minutes file cannot be opened, the routes are still registered: tasks then come from
    // the packs alone and the PDF route answers 404 for every id.
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        _organiserEmail = root.value(u"organiserEmail"_s).toString();
        for (const QJsonValue& m : root.value(u"meetings"_s).toArray()) {
            const QString id = m[u"meetingId"_s].toString();
            _minutes.insert(id, {m[u"meetingTitle"_s].toString(), m[u"meetingDate"_s].toString(),
                                 m[u"documentName"_s].toString(), m[u"pages"_s].toInt()});
            QList<QJsonObject> boxes;
            for (const QJsonValue& p : m[u"placeholders"_s].toArray())
                boxes.append(p.toObject());
            // Seeding puts the boxes under the meeting id in DemoSignatures, so meetingIds() lists
            // the meeting and placeholders() finds it without looking for a pack file.
            signatures.seed(id, boxes);
        }
    }
    // Wraps a member function pointer so that the routes below share one bearer registration. The
    // inner lambda copies this and handler, since it runs long after the constructor has returned;
    // server is used only during registration.
    const auto route = [this, &server](const QByteArray& method, const QString& pattern,
                                       TestResponse (DemoSignatureTasks::*handler)(const RecordedRequest&)) {
        server.route(
            method, pattern, [this, handler](const RecordedRequest& r) { return (this->*handler)(r); },
            TestOrgServer::Auth::Bearer);
    };
    const QString box = u"/api/meetings/{id}/signature-placeholders/{placeholder}"_s;
    route("GET", u"/api/meetings/my-signature-tasks"_s, &DemoSignatureTasks::_tasks);
    route("GET", u"/api/meetings/signature-reopen-requests"_s, &DemoSignatureTasks::_requests);
    route("GET", box + u"/history"_s, &DemoSignatureTasks::_history);
    route("POST", box + u"/request-reopen"_s, &DemoSignatureTasks::_requestReopen);
    route("POST", box + u"/decide-reopen"_s, &DemoSignatureTasks::_decideReopen);
    route("GET", u"/api/meetings/{id}/minutes-signing/pdf"_s, &DemoSignatureTasks::_minutesPdf);
}

const DemoUser* DemoSignatureTasks::_caller(const RecordedRequest& request) const
{
    return demoUserWithToken(_users, request.bearerToken());
}

DemoSignatureTasks::Meeting DemoSignatureTasks::_meetingInfo(const QString& meetingId) const
{
    // Minutes take precedence over a pack with the same id, just as seeded boxes do in
    // DemoSignatures. A pack supplies only a title and a page count, so its date stays empty; an
    // unreadable pack gives empty texts and 0 pages.
    if (_minutes.contains(meetingId))
        return _minutes.value(meetingId);
    QFile file(_data.filePath(u"packs/"_s + meetingId + u".json"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject pack = QJsonDocument::fromJson(file.readAll()).object();
    return {pack.value(u"title"_s).toString(), {}, u"Meeting pack"_s, pack.value(u"pageCount"_s).toInt()};
}

// The pointer leads into the list held by DemoSignatures, so writing through it changes the stored
// box. Use it within the current request only, because adding or removing boxes can invalidate it.
// An unknown meeting and an unknown box both give null, which the handlers turn into the same 404.
QJsonObject* DemoSignatureTasks::_box(const RecordedRequest& request)
{
    QList<QJsonObject>* boxes = _signatures.placeholders(request.params.value(u"id"_s));
    if (!boxes)
        return nullptr;
    const QString id = request.params.value(u"placeholder"_s);
    for (QJsonObject& p : *boxes)
        if (p.value(u"id"_s).toString() == id)
            return &p;
    return nullptr;
}

TestResponse DemoSignatureTasks::_tasks(const RecordedRequest& r)
{
    const DemoUser* me = _caller(r);
    QJsonArray tasks;
    // meetingIds() returns its own list of ids, so placeholders() may load further packs into the
    // shared hash while this loop runs.
    for (const QString& meetingId : _signatures.meetingIds()) {
        const QList<QJsonObject>* boxes = _signatures.placeholders(meetingId);
        // A caller that matches no user gets an empty task list rather than an error.
        if (!boxes || !me)
            continue;
        const Meeting meeting = _meetingInfo(meetingId);
        for (const QJsonObject& p : *boxes) {
            if (p.value(u"assignedUserEmail"_s).toString().compare(me->email, Qt::CaseInsensitive) != 0)
                continue;
            // A box of the meeting pack is on the pack's page, where the reader opens it; the page in
            // its own document would send the member to another page than the card names.
            const int packPage = p.value(u"packPageNumber"_s).toInt();
            // With packPageNumber 7 and pageNumber 2 the card says 7; if packPageNumber is missing
            // or 0 it says 2.
            const QJsonValue page = packPage >= 1 ? QJsonValue(packPage) : p.value(u"pageNumber"_s);
            tasks.append(QJsonObject{{u"id"_s, p.value(u"id"_s)},
                                     {u"meetingId"_s, meetingId},
                                     {u"meetingTitle"_s, meeting.title},
                                     {u"meetingDate"_s, meeting.date},
                                     {u"mediaId"_s, p.value(u"mediaId"_s)},
                                     {u"documentName"_s, meeting.documentName},
                                     {u"pageNumber"_s, page},
                                     {u"isMinutes"_s, p.value(u"isMinutes"_s).toBool()},
                                     {u"status"_s, p.value(u"status"_s)},
                                     {u"signedOn"_s, p.value(u"signedOn"_s)},
                                     {u"signVersion"_s, p.value(u"signVersion"_s).toInt()}});
        }
    }
    return TestResponse::json(QJsonObject{{u"data"_s, tasks}});
}

TestResponse DemoSignatureTasks::_requests(const RecordedRequest& r)
{
    const DemoUser* me = _caller(r);
    QJsonArray requests;
    // Only the organiser decides re-opening; everyone else has an empty inbox.
    if (me && me->email.compare(_organiserEmail, Qt::CaseInsensitive) == 0) {
        for (const QString& meetingId : _signatures.meetingIds()) {
            const QList<QJsonObject>* boxes = _signatures.placeholders(meetingId);
            if (!boxes)
                continue;
            const Meeting meeting = _meetingInfo(meetingId);
            for (const QJsonObject& p : *boxes) {
                // Requests have no store of their own: the inbox is whatever boxes have this
                // status now, so a decided request is gone from the next answer. The assignee is
                // reported as the requester because _requestReopen accepts a request from nobody
                // else.
                if (!isStatus(p, "reopenrequested"))
                    continue;
                requests.append(QJsonObject{{u"id"_s, p.value(u"id"_s)},
                                            {u"meetingId"_s, meetingId},
                                            {u"meetingTitle"_s, meeting.title},
                                            {u"documentName"_s, meeting.documentName},
                                            {u"pageNumber"_s, p.value(u"pageNumber"_s)},
                                            {u"signVersion"_s, p.value(u"signVersion"_s).toInt()},
                                            {u"requestedByName"_s, p.value(u"assignedUserName"_s)},
                                            {u"requestedByEmail"_s, p.value(u"assignedUserEmail"_s)},
                                            {u"reopenReason"_s, p.value(u"reopenReason"_s)}});
            }
        }
    }
    return TestResponse::json(QJsonObject{{u"data"_s, requests}});
}

TestResponse DemoSignatureTasks::_history(const RecordedRequest& r)
{
    const QJsonObject* p = _box(r);
    if (!p)
        return refusal(404, u"This signature box no longer exists."_s);
    return TestResponse::json(QJsonObject{{u"data"_s, p->value(u"history"_s).toArray()}});
}

TestResponse DemoSignatureTasks::_requestReopen(const RecordedRequest& r)
{
    QJsonObject* p = _box(r);
    if (!p)
        return refusal(404, u"This signature box no longer exists."_s);
    const DemoUser* me = _caller(r);
    // The assignee is checked before the status, so another member gets 403 whether or not the box
    // is signed.
    if (!me || p->value(u"assignedUserEmail"_s).toString().compare(me->email, Qt::CaseInsensitive) != 0)
        return refusal(403, u"This signature is assigned to another user."_s);
    if (!isStatus(*p, "signed"))
        return refusal(409, u"Only a signed signature can be re-opened."_s);
    // An unreadable body or a missing reason gives an empty string, and the request still goes
    // through.
    const QString reason = QJsonDocument::fromJson(r.body).object().value(u"reason"_s).toString();
    p->insert(u"status"_s, u"ReopenRequested"_s);
    p->insert(u"reopenReason"_s, reason);
    // signVersion is not touched here, so the history entry carries the version of the signature
    // that is to be re-opened.
    DemoSignatures::addHistory(*p, u"ReopenRequested"_s, me->fullName, reason);
    return TestResponse::empty(204);
}

TestResponse DemoSignatureTasks::_decideReopen(const RecordedRequest& r)
{
    QJsonObject* p = _box(r);
    if (!p)
        return refusal(404, u"This signature box no longer exists."_s);
    const DemoUser* me = _caller(r);
    // The one organiser named in minutes.json decides for the boxes of packs as well as for those
    // of the minutes.
    if (!me || me->email.compare(_organiserEmail, Qt::CaseInsensitive) != 0)
        return refusal(403, u"Only the meeting organiser can decide this request."_s);
    // The first decision changes the status, so a second one for the same request ends here with
    // 409.
    if (!isStatus(*p, "reopenrequested"))
        return refusal(409, u"This request has already been decided."_s);
    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
    // A missing approve, or one that is not a JSON boolean, reads as false and so rejects the
    // request.
    const bool approve = body.value(u"approve"_s).toBool();
    const QString note = body.value(u"note"_s).toString();
    // Approval makes the box pending again, which DemoSignatures::_sign requires, and empties the
    // old image and date. signVersion stays, so a box signed at version 1 gets version 2 when
    // signed anew. Rejection only restores the status, as the image and date were never removed.
    if (approve) {
        p->insert(u"status"_s, u"Pending"_s);
        p->insert(u"signatureImageBase64"_s, u""_s);
        p->insert(u"signedOn"_s, u""_s);
    } else {
        p->insert(u"status"_s, u"Signed"_s);
    }
    // The open request ends with either decision; its reason lives on in the history entry that
    // _requestReopen added.
    p->remove(u"reopenReason"_s);
    DemoSignatures::addHistory(*p, approve ? u"ReopenApproved"_s : u"ReopenRejected"_s, me->fullName, note);
    return TestResponse::empty(204);
}

TestResponse DemoSignatureTasks::_minutesPdf(const RecordedRequest& r)
{
    const QString id = r.params.value(u"id"_s);
    // Only meetings from minutes.json have this PDF; the id of a pack gets 404.
    if (!_minutes.contains(id))
        return refusal(404, u"These minutes are not ready for signing."_s);
    const Meeting meeting = _minutes.value(id);
    // At least one page is made even if the data gives 0, because bodies[0] is filled
    // unconditionally below. A value of 3 gives three pages, with footers from "page 1 of 3" to
    // "page 3 of 3".
    QList<DemoPdfPage> pages(std::max(1, meeting.pages));
    for (qsizetype p = 0; p < pages.size(); ++p) {
        pages[p].heading = meeting.documentName;
        pages[p].subheading = meeting.title;
        pages[p].footer = u"Minutes for signature  -  page %1 of %2"_s.arg(p + 1).arg(pages.size());
    }
    const QStringList lines{u"Present: the members of the board and the company secretary."_s,
                            u"1. The minutes of the previous meeting were approved."_s,
                            u"2. The board noted the report of the Audit & Risk Committee."_s,
                            u"3. The board approved the budget for the coming year."_s,
                            u"4. Any other business: none."_s};
    // One body per page, in the same order as pages. The text goes on the first page, the signing
    // line on the second if there is one, and further pages keep an empty body.
    QList<QStringList> bodies(pages.size());
    bodies[0] = lines;
    if (bodies.size() > 1)
        bodies[1] = {u"Signed as a true record of the meeting:"_s};
    return TestResponse::bytes(demoPdf(pages, bodies), "application/pdf");
}

} // namespace quorvel
