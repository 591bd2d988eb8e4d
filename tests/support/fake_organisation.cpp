/*
 * Plays an organisation's server in memory, so that a client under test sees its own writes in
 * later reads. The constructor registers the routes; each handler finds its meeting, room or
 * signature task, and writes change the held copy that the read routes serve. Meeting writes pass
 * through `_write` and room writes through `_roomWrite`, which answer 404 before a handler sees an
 * unknown id. Requests act as one user, known by the e-mail given at construction. The handlers
 * capture `this`, so the object must stay alive while the server takes requests.
 */
#include "fake_organisation.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace quorvel::testing {

namespace {

// The names in braces are the keys under which handlers read the matched parts from `r.params`:
// "id" for the meeting, "p" for the signature box.
const QString kManagement = u"/MeetingManagement/api/meetings/{id}"_s;
const QString kMeeting = u"/api/meetings/{id}"_s;
const QString kPlaceholder = u"/api/meetings/{id}/signature-placeholders/{p}"_s;
const QString kMessages = u"/api/messaging/Messages"_s;

TestResponse refusal(int status, const QString& message)
{
    return TestResponse::json(QJsonObject{{u"message"_s, message}}, status);
}

bool sameEmail(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The numbers and labels the server gives an answer: 4 delegated, 5 delegation pending.
std::pair<int, QString> responseOf(const FakeParticipant& p)
{
    // A delegation hides the person's own answer without erasing it. Someone who accepted shows 1,
    // then 5 once they delegate, 4 when the delegate accepts, and 1 again after revoking.
    if (!p.delegateEmail.isEmpty())
        return p.delegationAccepted ? std::pair{4, u"Delegated"_s} : std::pair{5, u"Delegation pending"_s};
    if (p.response == "accept"_L1)
        return {1, u"Accepted"_s};
    if (p.response == "tentative"_L1)
        return {2, u"Tentative"_s};
    if (p.response == "decline"_L1)
        return {3, u"Declined"_s};
    // Reached for an empty answer as well as for a word not listed above.
    return {0, u"No response"_s};
}

// The first object whose `key` is `value`, or null.
QJsonObject* objectWith(QList<QJsonObject>& objects, const QString& key, const QString& value)
{
    // The result points into the caller's list, so it must not be kept across a change to that
    // list.
    for (QJsonObject& o : objects) {
        if (o.value(key).toString() == value)
            return &o;
    }
    return nullptr;
}

} // namespace

FakeParticipant* FakeMeeting::participant(const QString& email)
{
    // The pointer refers to an element of `participants`; appending a participant may move it.
    for (FakeParticipant& p : participants) {
        if (sameEmail(p.email, email))
            return &p;
    }
    return nullptr;
}

const FakeParticipant* FakeMeeting::participant(const QString& email) const
{
    // The search changes nothing, so the const overload borrows it and hands the result back as
    // const.
    return const_cast<FakeMeeting*>(this)->participant(email);
}

FakeOrganisation::FakeOrganisation(TestOrgServer& server, QString userEmail)
    : _server(server)
    , _user(std::move(userEmail))
{
    _server.route("GET", kManagement + u"/response-state"_s, [this](const RecordedRequest& r) {
        const FakeMeeting* m = _find(r.params.value(u"id"_s));
        return m ? TestResponse::json(responseState(*m)) : refusal(404, u"Meeting not found."_s);
    });
    _server.route("GET", kMeeting + u"/approval-status"_s, [this](const RecordedRequest& r) {
        const FakeMeeting* m = _find(r.params.value(u"id"_s));
        return m ? TestResponse::json(approvalStatus(*m)) : refusal(404, u"Meeting not found."_s);
    });
    _write(kManagement + u"/respond"_s,
           [this](FakeMeeting& m, const QJsonObject& b) { return _respond(m, b); });
    _write(kManagement + u"/delegate"_s,
           [this](FakeMeeting& m, const QJsonObject& b) { return _delegate(m, b); });
    _write(kManagement + u"/revoke-delegation"_s,
           [this](FakeMeeting& m, const QJsonObject&) { return _revokeDelegation(m); });
    _write(kManagement + u"/delegation-decision"_s,
           [this](FakeMeeting& m, const QJsonObject& b) { return _delegationDecision(m, b); });
    _write(kMeeting + u"/approval-submit"_s,
           [this](FakeMeeting& m, const QJsonObject&) { return _submitForApproval(m); });
    _write(kMeeting + u"/approval-decide"_s,
           [this](FakeMeeting& m, const QJsonObject& b) { return _decideApproval(m, b); });
    _write(kMeeting + u"/participants"_s,
           [this](FakeMeeting& m, const QJsonObject& b) { return _addParticipant(m, b); });
    _server.route("GET", kMeeting + u"/signature-placeholders"_s, [this](const RecordedRequest& r) {
        const FakeMeeting* m = _find(r.params.value(u"id"_s));
        return m ? TestResponse::json(m->signaturePlaceholders) : refusal(404, u"Meeting not found."_s);
    });
    _server.route("GET", u"/api/qsign/meeting/{id}/latest"_s, [this](const RecordedRequest& r) {
        const FakeMeeting* m = _find(r.params.value(u"id"_s));
        if (!m)
            return refusal(404, u"Meeting not found."_s);
        // Until `_startQsign` stores an envelope, the answer is a 200 with `exists` false rather
        // than a 404, which is kept for an unknown meeting.
        return TestResponse::json(m->qsignEnvelope.isEmpty() ? QJsonObject{{u"exists"_s, false}}
                                                             : m->qsignEnvelope);
    });
    _write(u"/api/qsign/meeting/{id}/start"_s,
           [this](FakeMeeting& m, const QJsonObject& b) { return _startQsign(m, b); });
    _write(kMeeting + u"/set-publish-state"_s, [](FakeMeeting& m, const QJsonObject& b) {
        // A body without the flag reads as false and so unpublishes. The approval state is not
        // consulted here; `approvalStatus` only reports whether publishing is allowed.
        m.published = b.value("isPublished"_L1).toBool();
        return TestResponse::empty(204);
    });
    _serveChat();
    _serveSignatureTasks();
    _serveReviewRooms();
}

void FakeOrganisation::setUserIdentity(QString userId, QString name)
{
    // Messages copy these values when they are sent, so a later change leaves the stored ones with
    // their earlier sender.
    _userId = std::move(userId);
    _userName = std::move(name);
}

QString FakeOrganisation::_stamp() const
{
    // A valid `_now` pins the time, otherwise the real clock is used. The text is in UTC with
    // whole seconds: 13:00 at +03:00 is written as 10:00:00Z.
    return (_now.isValid() ? _now : QDateTime::currentDateTimeUtc()).toUTC().toString(Qt::ISODate);
}

QList<QJsonObject> FakeOrganisation::chatMessages(const QString& threadId) const
{
    // Gives copies in the order of sending, so changing them does not touch the stored chat.
    QList<QJsonObject> out;
    for (const QJsonObject& m : _chatMessages) {
        if (m.value(u"threadId"_s).toString() == threadId)
            out.append(m);
    }
    return out;
}

void FakeOrganisation::_serveChat()
{
    _server.route("GET", kMessages, [this](const RecordedRequest& r) {
        QJsonArray list;
        for (const QJsonObject& m : chatMessages(r.queryValue(u"threadId"_s)))
            list.append(m);
        return TestResponse::json(QJsonObject{{u"messages"_s, list}});
    });
    _server.route("POST", u"/api/messaging/Send"_s, [this](const RecordedRequest& r) {
        const QJsonObject body = r.json().toObject();
        // Starting from the request body keeps whatever fields the client sent, among them the
        // `threadId` that `chatMessages` filters by. The inserts below then overwrite any id,
        // sender or time that the body carried.
        QJsonObject message = body;
        message.remove(u"mentionedUserIds"_s);
        // The counter rises before use, so the first message is "msg-1".
        message.insert(u"messageId"_s, u"msg-%1"_s.arg(++_sentMessages));
        message.insert(u"senderUserId"_s, _userId);
        message.insert(u"senderName"_s, _userName);
        message.insert(u"senderEmail"_s, _user);
        message.insert(u"sentOn"_s, _stamp());
        message.insert(u"reactionsJson"_s, QString());
        _chatMessages.append(message);
        // The reply holds the same object that was stored, so a later read of the thread matches
        // it field by field.
        return TestResponse::json(QJsonObject{{u"message"_s, message}});
    });
}

QJsonObject* FakeOrganisation::_signatureTask(const QString& id)
{
    return objectWith(signatures.tasks, u"id"_s, id);
}

void FakeOrganisation::_serveSignatureTasks()
{
    _server.route("GET", u"/api/meetings/my-signature-tasks"_s, [this](const RecordedRequest&) {
        QJsonArray list;
        // `as_const` keeps the loop from detaching the shared list, which would copy it just for
        // reading.
        for (const QJsonObject& t : std::as_const(signatures.tasks))
            list.append(t);
        return TestResponse::json(QJsonObject{{u"data"_s, list}});
    });
    _server.route("GET", u"/api/meetings/signature-reopen-requests"_s, [this](const RecordedRequest&) {
        QJsonArray list;
        for (const QJsonObject& r : std::as_const(signatures.reopenRequests))
            list.append(r);
        // This list goes out as a bare array, whereas the tasks above are wrapped in a `data`
        // object.
        return TestResponse::json(list);
    });
    _server.route("GET", kPlaceholder + u"/history"_s, [this](const RecordedRequest& r) {
        const QString id = r.params.value(u"p"_s);
        // Histories are looked up by box id alone, and the meeting id in the path is not checked.
        // Testing with `contains` keeps a box with an empty history apart from an unknown one.
        if (!signatures.histories.contains(id))
            return refusal(404, u"No such box"_s);
        return TestResponse::json(signatures.histories.value(id));
    });
    _server.route("POST", kPlaceholder + u"/request-reopen"_s, [this](const RecordedRequest& r) {
        QJsonObject* task = _signatureTask(r.params.value(u"p"_s));
        if (!task)
            return refusal(404, u"No such box"_s);
        // Only the task's status changes; no entry is added to `signatures.reopenRequests`, so a
        // test that needs one there has to put it in.
        task->insert(u"status"_s, u"ReopenRequested"_s);
        return TestResponse::json(QJsonObject{{u"ok"_s, true}});
    });
    _server.route("POST", kPlaceholder + u"/decide-reopen"_s, [this](const RecordedRequest& r) {
        const QString id = r.params.value(u"p"_s);
        // The request leaves the list whichever way it was decided, since the body is not read. An
        // unknown id removes nothing and still gets 204.
        signatures.reopenRequests.removeIf(
            [&](const QJsonObject& q) { return q.value(u"id"_s).toString() == id; });
        return TestResponse::empty(204);
    });
    _server.route("POST", kPlaceholder + u"/sign"_s, [this](const RecordedRequest& r) {
        const QString id = r.params.value(u"p"_s);
        const QJsonValue image = r.json().toObject().value(u"signatureImageBase64"_s);
        // A box may be held as a meeting's placeholder, as one of the user's tasks, or as both.
        // Both places are updated so that the two read routes agree, and finding it in one is
        // enough.
        bool found = false;
        if (FakeMeeting* m = _find(r.params.value(u"id"_s))) {
            QJsonArray placeholders;
            // `toObject` returns a copy, so edits to `p` do not reach the array. The loop
            // therefore builds a new array in the same order and puts it back whole.
            for (const QJsonValue& v : std::as_const(m->signaturePlaceholders)) {
                QJsonObject p = v.toObject();
                if (p.value(u"id"_s).toString() == id) {
                    p.insert(u"status"_s, u"Signed"_s);
                    p.insert(u"signatureImageBase64"_s, image);
                    found = true;
                }
                placeholders.append(p);
            }
            m->signaturePlaceholders = placeholders;
        }
        if (QJsonObject* task = _signatureTask(id)) {
            task->insert(u"status"_s, u"Signed"_s);
            // The signing time is written to the task only; the placeholder gets the status and
            // the image.
            task->insert(u"signedOn"_s, _stamp());
            found = true;
        }
        return found ? TestResponse::json(QJsonObject{{u"ok"_s, true}}) : refusal(404, u"No such box"_s);
    });
}

void FakeOrganisation::addReviewRoom(QJsonObject room)
{
    // A room with a known `roomId` is replaced in its place in the list, so adding it again acts
    // as an update and ids stay unique.
    if (QJsonObject* held = _reviewRoom(room.value(u"roomId"_s).toString()))
        *held = std::move(room);
    else
        _reviewRooms.append(std::move(room));
}

QJsonObject FakeOrganisation::reviewRoom(const QString& roomId) const
{
    const QJsonObject* room = const_cast<FakeOrganisation*>(this)->_reviewRoom(roomId);
    // Returns a copy, or an empty object when no room has the id.
    return room ? *room : QJsonObject();
}

QJsonObject* FakeOrganisation::_reviewRoom(const QString& roomId)
{
    return objectWith(_reviewRooms, u"roomId"_s, roomId);
}

void FakeOrganisation::_serveReviewRooms()
{
    _server.route("GET", u"/ReviewRooms/MyTasks/List"_s, [this](const RecordedRequest&) {
        QJsonArray items;
        for (const QJsonObject& room : std::as_const(_reviewRooms))
            items.append(room);
        return TestResponse::json(QJsonObject{{u"items"_s, items}});
    });
    _roomWrite(u"/ReviewRooms/MyTasks/Submit"_s, [](QJsonObject& room, const QJsonObject& body) {
        // Set before the note is looked at, so the overall status changes even when the note names
        // no documents.
        room.insert(u"reviewerStatus"_s, body.value(u"status"_s));
        // `decisionNote` is JSON packed inside a JSON string, so it needs parsing a second time.
        // Text that does not parse gives an empty object, which leaves the documents' statuses as
        // they were.
        const QJsonObject note =
            QJsonDocument::fromJson(body.value(u"decisionNote"_s).toString().toUtf8()).object();
        const QJsonObject statuses = note.value(u"documentStatuses"_s).toObject();
        QJsonArray documents;
        for (const QJsonValue& v : room.value(u"documents"_s).toArray()) {
            QJsonObject d = v.toObject();
            const QString id = d.value(u"reviewRoomDocumentId"_s).toString();
            // With documents d1 and d2 and a note of {"documentStatuses": {"d1": "Approved"}}, d1
            // takes the new status and d2 is carried over unchanged.
            if (statuses.contains(id))
                d.insert(u"reviewStatus"_s, statuses.value(id));
            documents.append(d);
        }
        room.insert(u"documents"_s, documents);
    });
    _roomWrite(u"/ReviewRooms/MyTasks/SetOverallStatus"_s, [](QJsonObject& room, const QJsonObject& body) {
        // Unlike Submit, this leaves the statuses of the single documents alone.
        room.insert(u"reviewerStatus"_s, body.value(u"status"_s));
    });
}

void FakeOrganisation::_roomWrite(const QString& path, RoomWrite write)
{
    // The room id comes from the body, not from the path as for meetings. Room handlers return
    // nothing, so success is a plain 204.
    _server.route("POST", path, [this, write = std::move(write)](const RecordedRequest& r) {
        const QJsonObject body = r.json().toObject();
        QJsonObject* room = _reviewRoom(body.value(u"reviewRoomId"_s).toString());
        if (!room)
            return refusal(404, u"Room not found."_s);
        write(*room, body);
        return TestResponse::empty(204);
    });
}

void FakeOrganisation::addMeeting(FakeMeeting meeting)
{
    // Ids are not checked for duplicates: lookups return the first match, so a second meeting with
    // the same id would stay hidden.
    _meetings.append(std::move(meeting));
}

const FakeMeeting& FakeOrganisation::meeting(const QString& id) const
{
    // Static because the function returns a reference, which must outlive the call. An unknown id
    // thus yields a default meeting instead of a null to test for.
    static const FakeMeeting none;
    for (const FakeMeeting& m : _meetings) {
        if (m.id == id)
            return m;
    }
    return none;
}

FakeMeeting* FakeOrganisation::_find(const QString& id)
{
    for (FakeMeeting& m : _meetings) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

void FakeOrganisation::_write(const QString& pattern, Write write)
{
    // A body that is not a JSON object arrives as an empty one, so handlers read missing fields as
    // empty text or false.
    _server.route("POST", pattern, [this, write = std::move(write)](const RecordedRequest& r) {
        FakeMeeting* m = _find(r.params.value(u"id"_s));
        return m ? write(*m, r.json().toObject()) : refusal(404, u"Meeting not found."_s);
    });
}

QJsonObject FakeOrganisation::responseState(const FakeMeeting& meeting) const
{
    // A participant who delegated produces two rows: their own, then one for the delegate. One
    // person with a pending delegate gives a row with status 5 followed by a row with
    // `isPendingDelegate` true, and the delegate's row has no response status.
    QJsonArray rows;
    for (const FakeParticipant& p : meeting.participants) {
        const auto [status, label] = responseOf(p);
        const bool me = sameEmail(p.email, _user);
        rows.append(QJsonObject{
            {u"email"_s, p.email},
            {u"responseStatus"_s, status},
            {u"responseStatusLabel"_s, label},
            {u"isCurrentUser"_s, me},
            {u"canRevokeDelegation"_s, me && !p.delegateEmail.isEmpty()},
            {u"delegatedToName"_s, QString()},
            {u"delegatedToEmail"_s, p.delegateEmail},
            {u"delegationNote"_s, p.delegationNote},
        });
        if (!p.delegateEmail.isEmpty()) {
            rows.append(QJsonObject{
                {u"email"_s, p.delegateEmail},
                {u"isCurrentUser"_s, sameEmail(p.delegateEmail, _user)},
                {u"isPendingDelegate"_s, !p.delegationAccepted},
                {u"isActiveDelegate"_s, p.delegationAccepted},
            });
        }
    }
    return {{u"participants"_s, rows}};
}

QJsonObject FakeOrganisation::approvalStatus(const FakeMeeting& meeting) const
{
    QJsonArray reviewers;
    QString actionable;
    for (const FakeDecision& d : meeting.decisions) {
        reviewers.append(QJsonObject{
            {u"email"_s, d.reviewerEmail}, {u"decision"_s, d.decision}, {u"comment"_s, d.comment}});
        // The first match wins, because `actionable` is no longer empty afterwards. A user with
        // two pending decisions is offered the first, and the second once the first is approved.
        if (actionable.isEmpty() && meeting.approvalStatus == "InProgress"_L1 && d.decision == "Pending"_L1 &&
            sameEmail(d.reviewerEmail, _user))
            actionable = d.id;
    }
    // Having any decisions is what makes a meeting need approval; without them it can be published
    // whatever its status.
    const bool chain = !meeting.decisions.isEmpty();
    const QString& status = meeting.approvalStatus;
    QJsonArray stages;
    // All reviewers sit in a single stage, so the stage is satisfied exactly when the meeting is
    // approved.
    if (chain)
        stages.append(QJsonObject{{u"stageOrder"_s, 1},
                                  {u"stageName"_s, u"Board"_s},
                                  {u"isCurrent"_s, status == "InProgress"_L1},
                                  {u"isSatisfied"_s, status == "Approved"_L1},
                                  {u"reviewers"_s, reviewers}});
    // After "ChangesRequested" or "Rejected", `canSubmit` is true again while `canPublish` stays
    // false, so the organiser can start another round.
    return {
        {u"requiresApproval"_s, chain},
        {u"chainName"_s, chain ? u"Board chain"_s : QString()},
        {u"approvalType"_s, u"Sequential"_s},
        {u"status"_s, status},
        {u"canPublish"_s, !chain || status == "Approved"_L1},
        {u"canSubmit"_s, chain && status != "InProgress"_L1 && status != "Approved"_L1},
        {u"isOrganiser"_s, true},
        {u"myActionableDecisionId"_s, actionable},
        {u"myActionableStageName"_s, actionable.isEmpty() ? QString() : u"Board"_s},
        {u"stages"_s, stages},
    };
}

TestResponse FakeOrganisation::_respond(FakeMeeting& m, const QJsonObject& body)
{
    const QString answer = body.value("response"_L1).toString();
    // The accepted words are the ones `responseOf` translates. The body is judged before the
    // invitation, so an unknown answer gets 400 even from someone who is not invited.
    if (answer != "accept"_L1 && answer != "tentative"_L1 && answer != "decline"_L1)
        return refusal(400, u"Unknown response."_s);
    FakeParticipant* me = m.participant(_user);
    if (!me)
        return refusal(409, u"You are not invited to this meeting."_s);
    me->response = answer;
    return TestResponse::json(responseState(m));
}

TestResponse FakeOrganisation::_delegate(FakeMeeting& m, const QJsonObject& body)
{
    const QString delegate = body.value("delegateEmail"_L1).toString();
    if (delegate.isEmpty())
        return refusal(400, u"Choose someone to delegate to."_s);
    FakeParticipant* me = m.participant(_user);
    if (!me)
        return refusal(409, u"You are not invited to this meeting."_s);
    // A new delegation overwrites an earlier one. Acceptance has to be reset with it, or the new
    // delegate would inherit the old one's consent.
    me->delegateEmail = delegate;
    me->delegationNote = body.value("note"_L1).toString();
    me->delegationExpiresOn = body.value("expiresOn"_L1).toString();
    me->delegationAccepted = false;
    return TestResponse::json(responseState(m));
}

TestResponse FakeOrganisation::_revokeDelegation(FakeMeeting& m)
{
    FakeParticipant* me = m.participant(_user);
    if (!me || me->delegateEmail.isEmpty())
        return refusal(409, u"There is no delegation to revoke."_s);
    // The person's own `response` is left alone, so it shows again once the delegate is gone.
    me->delegateEmail.clear();
    me->delegationNote.clear();
    me->delegationExpiresOn.clear();
    me->delegationAccepted = false;
    return TestResponse::json(responseState(m));
}

TestResponse FakeOrganisation::_delegationDecision(FakeMeeting& m, const QJsonObject& body)
{
    // Here the user is the delegate, so the search goes through other people's rows by
    // `delegateEmail`. It settles the first delegation still pending and returns; a second one
    // needs another request.
    for (FakeParticipant& p : m.participants) {
        if (!sameEmail(p.delegateEmail, _user) || p.delegationAccepted)
            continue;
        // A missing `accept` reads as false and counts as declining.
        if (body.value("accept"_L1).toBool()) {
            p.delegationAccepted = true;
        } else {
            // Declining clears the same fields as a revocation; `delegationAccepted` is already
            // false, because accepted rows were skipped above.
            p.delegateEmail.clear();
            p.delegationNote.clear();
            p.delegationExpiresOn.clear();
        }
        return TestResponse::json(responseState(m));
    }
    return refusal(409, u"No delegation waits for your decision."_s);
}

TestResponse FakeOrganisation::_submitForApproval(FakeMeeting& m)
{
    if (m.decisions.isEmpty())
        return refusal(400, u"This meeting has no approval chain."_s);
    if (m.approvalStatus == "InProgress"_L1)
        return refusal(409, u"The agenda is already under review."_s);
    // Each round starts over: approvals and comments from an earlier round are dropped, while
    // decision ids and reviewers stay.
    for (FakeDecision& d : m.decisions) {
        d.decision = u"Pending"_s;
        d.comment.clear();
    }
    m.approvalStatus = u"InProgress"_s;
    return TestResponse::json(approvalStatus(m));
}

TestResponse FakeOrganisation::_decideApproval(FakeMeeting& m, const QJsonObject& body)
{
    const QString id = body.value("decisionId"_L1).toString();
    const QString decision = body.value("decision"_L1).toString();
    FakeDecision* open = nullptr;
    for (FakeDecision& d : m.decisions) {
        // Three things must hold: the id matches, nobody has decided it yet, and it belongs to the
        // user. Someone else's decision therefore gets the same 409 as one already taken.
        if (d.id == id && d.decision == "Pending"_L1 && sameEmail(d.reviewerEmail, _user))
            open = &d;
    }
    if (!open || m.approvalStatus != "InProgress"_L1)
        return refusal(409, u"This decision is no longer open."_s);
    if (decision != "Approved"_L1 && decision != "ChangesRequested"_L1 && decision != "Rejected"_L1)
        return refusal(400, u"Unknown decision."_s);
    open->decision = decision;
    open->comment = body.value("comment"_L1).toString();
    // One answer other than approval ends the round at once, and the meeting takes that word as
    // its status. Remaining decisions stay "Pending" but can no longer be decided, since the
    // status is not "InProgress".
    if (decision != "Approved"_L1) {
        m.approvalStatus = decision;
    } else {
        // With two reviewers, the first approval leaves one decision pending and the meeting in
        // progress; the second makes the meeting "Approved".
        const bool all = std::all_of(m.decisions.cbegin(), m.decisions.cend(),
                                     [](const FakeDecision& d) { return d.decision == "Approved"_L1; });
        if (all)
            m.approvalStatus = u"Approved"_s;
    }
    return TestResponse::json(approvalStatus(m));
}

TestResponse FakeOrganisation::_addParticipant(FakeMeeting& m, const QJsonObject& body)
{
    // Trimmed before the duplicate check, so a stray space does not let the same address in twice.
    const QString email = body.value("email"_L1).toString().trimmed();
    if (email.isEmpty())
        return refusal(400, u"An e-mail address is required."_s);
    if (m.participant(email))
        return refusal(409, u"Already invited."_s);
    m.participants.append({.email = email, .name = body.value("name"_L1).toString()});
    return TestResponse::empty(204);
}

TestResponse FakeOrganisation::_startQsign(FakeMeeting& m, const QJsonObject& body)
{
    const QString mediaId = body.value("mediaId"_L1).toString();
    QJsonArray recipients;
    // Gives one recipient per name however many boxes that person has; the e-mail is taken from
    // their first matching box.
    QStringList seen;
    for (const QJsonValue& v : std::as_const(m.signaturePlaceholders)) {
        const QJsonObject p = v.toObject();
        const QString name = p.value("assignedUserName"_L1).toString();
        // Boxes of other documents and boxes already signed are passed over. The status is
        // compared without regard to case, so "Pending" and "pending" both count.
        if (p.value("mediaId"_L1).toString() != mediaId ||
            p.value("status"_L1).toString().compare("pending"_L1, Qt::CaseInsensitive) != 0 ||
            seen.contains(name))
            continue;
        seen.append(name);
        // The signing link ends in the number of recipients so far. Three pending boxes for two
        // people give links ending in 0 and 1.
        recipients.append(
            QJsonObject{{u"name"_s, name},
                        {u"email"_s, p.value("assignedUserEmail"_L1)},
                        {u"status"_s, u"Pending"_s},
                        {u"signingUrl"_s, u"https://sign.example/env-1/%1"_s.arg(recipients.size())}});
    }
    if (recipients.isEmpty())
        return refusal(409, u"Nothing to sign."_s);
    // Stored only after the check above, so a refused start leaves the earlier title and envelope
    // in place. A successful one replaces them, and the "latest" route serves the new envelope
    // from then on.
    m.qsignTitle = body.value("title"_L1).toString();
    m.qsignEnvelope = {{u"exists"_s, true},
                       {u"envelopeId"_s, u"env-1"_s},
                       {u"status"_s, u"InProgress"_s},
                       {u"documentName"_s, m.qsignTitle},
                       {u"recipients"_s, recipients}};
    return TestResponse::json(
        QJsonObject{{u"ok"_s, true}, {u"envelopeId"_s, u"env-1"_s}, {u"recipients"_s, recipients}});
}

} // namespace quorvel::testing
