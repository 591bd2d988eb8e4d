/*
 * Answers the meeting routes for invitations, publishing, answers, delegation and agenda approval
 * by laying changes made during the run over JSON read through _read. Participant rows and
 * approval chains are loaded on first use and then kept and edited in memory; the invitation and
 * overview lists are read anew for each request and patched. Handlers that change something edit
 * the kept state first, then broadcast the meeting id over the hub, then answer. The route
 * handlers hold `this`, so the object must outlive the server's use of them.
 */
#include "demo_meeting_desk.h"

#include "org_server/test_org_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kHub = u"/hubs/meeting-notifications"_s;
const QString kMeeting = u"/api/meetings/{id}"_s;
const QString kManagement = u"/MeetingManagement/api/meetings/{id}"_s;
// The meeting whose delegation from Daniel waits for Sofia's decision.
const QString kDelegatedMeeting = u"aud-adhoc-cyber"_s;

// Meeting ids go into file paths, so _rows and _chain build a path only from ids that match. A
// slash or a dot fails the pattern, and so does an empty id.
bool isPlainName(const QString& value)
{
    static const QRegularExpression plain(u"^[A-Za-z0-9_-]+$"_s);
    return plain.match(value).hasMatch();
}

TestResponse refusal(const QString& message, int status = 400)
{
    return TestResponse::json(QJsonObject{{u"message"_s, message}}, status);
}

// Text that does not parse, or whose top level is not an object, comes back as an empty object, so
// callers fall through to their defaults.
QJsonObject objectOf(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object();
}

} // namespace

DemoMeetingDesk::DemoMeetingDesk(QList<DemoUser> users, TestOrgServer& server, FileReader read)
    : _users(std::move(users))
    , _server(server)
    , _read(std::move(read))
{
    const auto on = [this](const QByteArray& method, const QString& path,
                           TestResponse (DemoMeetingDesk::*handler)(const RecordedRequest&)) {
        _server.route(
            method, path, [this, handler](const RecordedRequest& r) { return (this->*handler)(r); },
            TestOrgServer::Auth::Bearer);
    };
    on("GET", u"/api/meetings/my-invitations"_s, &DemoMeetingDesk::_invitations);
    on("GET", u"/api/meetings/overview"_s, &DemoMeetingDesk::_overview);
    on("GET", kManagement + u"/response-state"_s, &DemoMeetingDesk::_responseState);
    on("POST", kManagement + u"/respond"_s, &DemoMeetingDesk::_respond);
    on("POST", kManagement + u"/delegate"_s, &DemoMeetingDesk::_delegate);
    on("POST", kManagement + u"/revoke-delegation"_s, &DemoMeetingDesk::_revoke);
    on("POST", kManagement + u"/delegation-decision"_s, &DemoMeetingDesk::_decision);
    on("POST", kMeeting + u"/set-publish-state"_s, &DemoMeetingDesk::_publish);
    on("GET", kMeeting + u"/approval-status"_s, &DemoMeetingDesk::_approvalStatus);
    on("POST", kMeeting + u"/approval-submit"_s, &DemoMeetingDesk::_submit);
    on("POST", kMeeting + u"/approval-decide"_s, &DemoMeetingDesk::_decide);

    HubServer& hub = _server.hub(kHub);
    // Both calls answer null and record nothing, since _notify sends to all and not to a channel's
    // members.
    const auto channel = [](const QJsonArray&, const QString&) { return QJsonValue(); };
    hub.onInvoke(u"JoinMeetingChannel"_s, channel);
    hub.onInvoke(u"LeaveMeetingChannel"_s, channel);

    // Daniel cannot attend the cyber briefing and hands it to Sofia.
    Row daniel;
    daniel.email = u"daniel.okafor@northwind.example"_s;
    // Status numbers used throughout: 0 awaiting, 1 accepted, 2 tentative, 3 declined, 4
    // delegated, 5 delegation pending. Number and label are stored apart, so a change must set
    // both.
    daniel.status = 5;
    daniel.label = u"Delegation pending"_s;
    daniel.delegatedToName = u"Sofia Lindqvist"_s;
    daniel.delegatedToEmail = u"sofia.lindqvist@northwind.example"_s;
    Row sofia;
    sofia.email = daniel.delegatedToEmail;
    sofia.note = u"I'm travelling that day — please cover the briefing for me."_s;
    // A delegation is held as two rows: the member's own, which says where it went, and the
    // delegate's, whose delegator field leads back to the member. _revoke and _decision rely on
    // that link.
    sofia.kind = Row::Kind::pendingDelegate;
    sofia.delegator = daniel.email;
    // With an entry present, _rows returns it and does not read this meeting's response file.
    _participants.insert(kDelegatedMeeting, {daniel, sofia});
}

const DemoUser* DemoMeetingDesk::_caller(const RecordedRequest& request) const
{
    return demoUserWithToken(_users, request.bearerToken());
}

QString DemoMeetingDesk::_nameOf(const QString& email) const
{
    for (const DemoUser& user : _users) {
        if (user.email.compare(email, Qt::CaseInsensitive) == 0)
            return user.fullName;
    }
    const QJsonArray candidates =
        QJsonDocument::fromJson(_read(u"meetings/delegate_candidates.json"_s)).array();
    for (const QJsonValue& c : candidates) {
        if (c[u"email"_s].toString().compare(email, Qt::CaseInsensitive) == 0)
            return c[u"name"_s].toString();
    }
    return {};
}

void DemoMeetingDesk::_notify(const QString& meetingId)
{
    _server.hub(kHub).sendToAll(u"OnMeetingUpdated"_s, QJsonArray{meetingId});
}

// --- lists -------------------------------------------------------------------------------------------

TestResponse DemoMeetingDesk::_invitations(const RecordedRequest& r)
{
    const DemoUser* me = _caller(r);
    QJsonObject body = objectOf(_read(u"meetings/my_invitations.json"_s));
    QJsonArray meetings = body.value(u"meetings"_s).toArray();
    // Elements come out of a QJsonArray as copies here, so each meeting is put back at the end of
    // its pass.
    for (qsizetype i = 0; i < meetings.size(); ++i) {
        QJsonObject m = meetings.at(i).toObject();
        const QString id = m.value(u"meetingId"_s).toString();
        if (_published.contains(id)) {
            m.insert(u"isPublished"_s, true);
            m.insert(u"lifecycleStatus"_s, u"Published"_s);
        }
        // The organiser answers no invitation: the card shows no answer, as the meeting's page says.
        const bool organiser = me && m.value(u"organizerEmail"_s).toString() == me->email;
        if (organiser) {
            m.insert(u"participantRole"_s, u"Organizer"_s);
            m.remove(u"participantResponseStatus"_s);
            m.remove(u"participantResponseStatusLabel"_s);
        }
        // An answer given during the run shows on the card too.
        if (me && !organiser && _participants.contains(id)) {
            // Testing _participants, in place of calling _rows, leaves the file's own answer on
            // the card until the meeting's rows have been loaded. Only a member row counts, so a
            // delegate's row does not change the card.
            for (const Row& row : std::as_const(_participants[id])) {
                if (row.kind == Row::Kind::member && row.email == me->email) {
                    m.insert(u"participantResponseStatus"_s, row.status);
                    m.insert(u"participantResponseStatusLabel"_s, row.label);
                }
            }
        }
        meetings[i] = m;
    }
    body.insert(u"meetings"_s, meetings);
    return TestResponse::json(body);
}

TestResponse DemoMeetingDesk::_overview(const RecordedRequest&)
{
    QJsonObject body = objectOf(_read(u"meetings/overview.json"_s));
    for (const QString& key : {u"current"_s, u"past"_s}) {
        QJsonArray items = body.value(key).toArray();
        for (qsizetype i = 0; i < items.size(); ++i) {
            QJsonObject m = items.at(i).toObject();
            if (_published.contains(m.value(u"id"_s).toString())) {
                m.insert(u"isPublished"_s, true);
                m.insert(u"lifecycleStatus"_s, u"Published"_s);
            }
            items[i] = m;
        }
        body.insert(key, items);
    }
    return TestResponse::json(body);
}

TestResponse DemoMeetingDesk::_publish(const RecordedRequest& r)
{
    const QString id = r.params.value(u"id"_s);
    // Publishing twice changes nothing more, though the notice is sent again. The insert comes
    // before the notice so that a client refetching on it sees the meeting as published.
    _published.insert(id);
    _notify(id);
    return TestResponse::json(QJsonObject{{u"ok"_s, true}});
}

// --- answers and delegation ------------------------------------------------------------------------------

QList<DemoMeetingDesk::Row>& DemoMeetingDesk::_rows(const QString& meetingId)
{
    // Loads a meeting's rows once and returns a reference into _participants, so edits by the
    // callers last for the run. An empty result is kept as well: an unsuitable id, or a file
    // without participants, is not tried again.
    auto found = _participants.find(meetingId);
    if (found != _participants.end())
        return *found;
    QList<Row> rows;
    if (isPlainName(meetingId)) {
        const QJsonArray list = objectOf(_read(u"meetings/by_id/"_s + meetingId + u"/response_state.json"_s))
                                    .value(u"participants"_s)
                                    .toArray();
        for (const QJsonValue& v : list) {
            const QJsonObject p = v.toObject();
            Row row;
            row.email = p.value(u"email"_s).toString();
            row.status = qint64(p.value(u"responseStatus"_s).toDouble());
            row.label = p.value(u"responseStatusLabel"_s).toString();
            row.delegatedToName = p.value(u"delegatedToName"_s).toString();
            row.delegatedToEmail = p.value(u"delegatedToEmail"_s).toString();
            row.note = p.value(u"delegationNote"_s).toString();
            if (p.value(u"isPendingDelegate"_s).toBool())
                row.kind = Row::Kind::pendingDelegate;
            else if (p.value(u"isActiveDelegate"_s).toBool())
                row.kind = Row::Kind::activeDelegate;
            rows.append(row);
        }
    }
    return _participants[meetingId] = rows;
}

// Builds the answer for one viewer: the rows are shared, while the four flags can be true only on
// rows carrying the viewer's e-mail. A member whose status is 4 or 5 can revoke. A delegate's row
// is flagged as pending or active and not as the current user, so someone who is both member and
// delegate gets different flags on the two rows.
QJsonObject DemoMeetingDesk::_stateFor(const QString& meetingId, const QString& email)
{
    QJsonArray participants;
    for (const Row& row : std::as_const(_rows(meetingId))) {
        const bool mine = row.email == email;
        const bool member = row.kind == Row::Kind::member;
        participants.append(QJsonObject{
            {u"email"_s, row.email},
            {u"responseStatus"_s, row.status},
            {u"responseStatusLabel"_s, row.label},
            {u"isCurrentUser"_s, mine && member},
            {u"isPendingDelegate"_s, mine && row.kind == Row::Kind::pendingDelegate},
            {u"isActiveDelegate"_s, mine && row.kind == Row::Kind::activeDelegate},
            {u"canRevokeDelegation"_s, mine && member && (row.status == 4 || row.status == 5)},
            {u"delegatedToName"_s, row.delegatedToName},
            {u"delegatedToEmail"_s, row.delegatedToEmail},
            {u"delegationNote"_s, row.note},
        });
    }
    return {{u"participants"_s, participants}, {u"lastError"_s, QString()}};
}

TestResponse DemoMeetingDesk::_responseState(const RecordedRequest& r)
{
    const DemoUser* me = _caller(r);
    return TestResponse::json(_stateFor(r.params.value(u"id"_s), me ? me->email : QString()));
}

TestResponse DemoMeetingDesk::_respond(const RecordedRequest& r)
{
    const DemoUser* me = _caller(r);
    const QString id = r.params.value(u"id"_s);
    const QString word = r.json().toObject().value(u"response"_s).toString();
    static const QHash<QString, QPair<int, QString>> kAnswers{{u"accept"_s, {1, u"Accepted"_s}},
                                                              {u"tentative"_s, {2, u"Tentative"_s}},
                                                              {u"decline"_s, {3, u"Declined"_s}}};
    if (!me || !kAnswers.contains(word))
        return refusal(u"This answer is not known."_s);
    for (Row& row : _rows(id)) {
        if (row.kind == Row::Kind::member && row.email == me->email) {
            row.status = kAnswers.value(word).first;
            row.label = kAnswers.value(word).second;
            _notify(id);
            return TestResponse::json(_stateFor(id, me->email));
        }
    }
    return refusal(u"You are not on the participant list for this meeting."_s);
}

TestResponse DemoMeetingDesk::_delegate(const RecordedRequest& r)
{
    const DemoUser* me = _caller(r);
    const QString id = r.params.value(u"id"_s);
    const QJsonObject body = r.json().toObject();
    // Normalised because the later comparisons with row and user e-mails respect case. They work
    // as long as the e-mails in _users are lower case.
    const QString to = body.value(u"delegateEmail"_s).toString().trimmed().toLower();
    if (!me || to.isEmpty())
        return refusal(u"Choose the member who attends for you."_s);
    if (to == me->email)
        return refusal(u"You cannot delegate to yourself."_s);
    QList<Row>& rows = _rows(id);
    for (Row& row : rows) {
        if (row.kind != Row::Kind::member || row.email != me->email)
            continue;
        row.status = 5;
        row.label = u"Delegation pending"_s;
        row.delegatedToEmail = to;
        row.delegatedToName = _nameOf(to);
        Row delegate;
        delegate.email = to;
        delegate.note = body.value(u"note"_s).toString();
        delegate.kind = Row::Kind::pendingDelegate;
        delegate.delegator = me->email;
        // Appending can move the list's storage and leave `row` and the loop's iterators dangling,
        // which is why the method returns without another pass.
        rows.append(delegate);
        _notify(id);
        return TestResponse::json(_stateFor(id, me->email));
    }
    return refusal(u"You are not on the participant list for this meeting."_s);
}

TestResponse DemoMeetingDesk::_revoke(const RecordedRequest& r)
{
    const DemoUser* me = _caller(r);
    const QString id = r.params.value(u"id"_s);
    if (!me)
        return refusal(u"Nothing to revoke."_s);
    QList<Row>& rows = _rows(id);
    // Drops the delegate rows this caller created, pending or active alike. Matching on delegator
    // leaves alone the delegations the caller received from others.
    rows.removeIf(
        [me](const Row& row) { return row.kind != Row::Kind::member && row.delegator == me->email; });
    for (Row& row : rows) {
        if (row.kind == Row::Kind::member && row.email == me->email) {
            row.status = 0;
            row.label = u"Awaiting response"_s;
            row.delegatedToEmail.clear();
            row.delegatedToName.clear();
        }
    }
    _notify(id);
    return TestResponse::json(_stateFor(id, me->email));
}

TestResponse DemoMeetingDesk::_decision(const RecordedRequest& r)
{
    const DemoUser* me = _caller(r);
    const QString id = r.params.value(u"id"_s);
    // An absent or non-boolean value reads as false and so counts as turning the delegation down.
    const bool accept = r.json().toObject().value(u"accept"_s).toBool();
    QList<Row>& rows = _rows(id);
    QString delegator;
    // With no known caller the loop does not run, delegator stays empty and the refusal below
    // catches it, so `me` can be dereferenced after that check.
    for (qsizetype i = 0; me && i < rows.size(); ++i) {
        if (rows[i].kind == Row::Kind::pendingDelegate && rows[i].email == me->email) {
            delegator = rows[i].delegator;
            if (accept)
                rows[i].kind = Row::Kind::activeDelegate;
            else
                rows.removeAt(i);
            break;
        }
    }
    if (delegator.isEmpty())
        return refusal(u"There is no delegation waiting for you."_s);
    // The other half of the pair is settled here: the delegator's row goes to 4 on acceptance, or
    // to 0 with the delegate's details cleared, which also takes away canRevokeDelegation.
    for (Row& row : rows) {
        if (row.kind == Row::Kind::member && row.email == delegator) {
            row.status = accept ? 4 : 0;
            row.label = accept ? u"Delegated"_s : u"Awaiting response"_s;
            if (!accept) {
                row.delegatedToEmail.clear();
                row.delegatedToName.clear();
            }
        }
    }
    _notify(id);
    return TestResponse::json(_stateFor(id, me->email));
}

// --- agenda approval ---------------------------------------------------------------------------------

QJsonObject& DemoMeetingDesk::_chain(const QString& meetingId)
{
    // Loaded on first use and returned by reference, as in _rows. An empty object stands for a
    // meeting without a chain and is kept too; chainFor, _approvalStatus and _submit test for it.
    auto found = _chains.find(meetingId);
    if (found != _chains.end())
        return *found;
    QJsonObject chain;
    if (isPlainName(meetingId))
        chain = objectOf(_read(u"meetings/by_id/"_s + meetingId + u"/approval_status.json"_s));
    return _chains[meetingId] = chain;
}

QJsonObject DemoMeetingDesk::_chainFor(const QString& meetingId, const QString& email)
{
    // A copy: the viewer's fields inserted below must not end up in the stored chain, which all
    // viewers share.
    QJsonObject chain = _chain(meetingId);
    const QString status = chain.value(u"status"_s).toString();
    QString organiser;
    const QJsonArray meetings =
        objectOf(_read(u"meetings/my_invitations.json"_s)).value(u"meetings"_s).toArray();
    for (const QJsonValue& m : meetings) {
        if (m[u"meetingId"_s].toString() == meetingId)
            organiser = m[u"organizerEmail"_s].toString();
    }
    // Both can be empty, for an unknown caller and a meeting not in the list; the first test keeps
    // those two from matching.
    const bool isOrganiser = !email.isEmpty() && organiser == email;
    chain.insert(u"isOrganiser"_s, isOrganiser);
    // Submitting is open before the first round and again after one that ended in ChangesRequested
    // or Rejected, and closed while a round is running or once it is approved.
    chain.insert(u"canSubmit"_s, isOrganiser && (status == u"None"_s || status == u"ChangesRequested"_s ||
                                                 status == u"Rejected"_s));
    chain.insert(u"canPublish"_s, status == u"Approved"_s);
    QString decision;
    QString stageName;
    // Outside a running round nobody has a decision to take, even though a stage may still be
    // marked current after a rejection.
    if (status == u"InProgress"_s) {
        for (const QJsonValue& s : chain.value(u"stages"_s).toArray()) {
            if (!s[u"isCurrent"_s].toBool())
                continue;
            for (const QJsonValue& reviewer : s[u"reviewers"_s].toArray()) {
                const QString said = reviewer[u"decision"_s].toString();
                if (reviewer[u"email"_s].toString() == email && (said.isEmpty() || said == u"Pending"_s)) {
                    // For meeting m1 and stageOrder 2 this gives dec-m1-2. Both strings stay empty
                    // when nothing waits for this viewer, and _decide tests for that.
                    decision = u"dec-%1-%2"_s.arg(meetingId).arg(s[u"stageOrder"_s].toInt());
                    stageName = s[u"stageName"_s].toString();
                }
            }
        }
    }
    chain.insert(u"myActionableDecisionId"_s, decision);
    chain.insert(u"myActionableStageName"_s, stageName);
    return chain;
}

// Gives an empty object when there is no chain. The test has to come first, because _chainFor adds
// its fields even to an empty chain and the result would no longer be empty.
QJsonObject DemoMeetingDesk::chainFor(const QString& meetingId, const QString& email)
{
    if (_chain(meetingId).isEmpty())
        return {};
    return _chainFor(meetingId, email);
}

TestResponse DemoMeetingDesk::_approvalStatus(const RecordedRequest& r)
{
    const QString id = r.params.value(u"id"_s);
    if (_chain(id).isEmpty())
        return refusal(u"This meeting has no approval chain."_s, 404);
    const DemoUser* me = _caller(r);
    return TestResponse::json(_chainFor(id, me ? me->email : QString()));
}

TestResponse DemoMeetingDesk::_submit(const RecordedRequest& r)
{
    const DemoUser* me = _caller(r);
    const QString id = r.params.value(u"id"_s);
    QJsonObject& chain = _chain(id);
    // The same canSubmit the client was shown decides here, so the rule is kept in one place. `me`
    // is tested first because a later test dereferences it.
    if (!me || chain.isEmpty() || !_chainFor(id, me->email).value(u"canSubmit"_s).toBool())
        return refusal(u"Only the organiser can submit this agenda now."_s);
    QJsonArray stages = chain.value(u"stages"_s).toArray();
    for (qsizetype i = 0; i < stages.size(); ++i) {
        QJsonObject stage = stages.at(i).toObject();
        // A round starts from the beginning: earlier decisions are set back to Pending, and of
        // three stages the one at index 0 alone is current.
        stage.insert(u"isCurrent"_s, i == 0);
        stage.insert(u"isSatisfied"_s, false);
        QJsonArray reviewers = stage.value(u"reviewers"_s).toArray();
        for (qsizetype k = 0; k < reviewers.size(); ++k) {
            QJsonObject reviewer = reviewers.at(k).toObject();
            reviewer.insert(u"decision"_s, u"Pending"_s);
            reviewer.insert(u"comment"_s, QString());
            reviewers[k] = reviewer;
        }
        stage.insert(u"reviewers"_s, reviewers);
        stages[i] = stage;
    }
    // The changed copies are written back from the inside out, reviewer to stage to list; the
    // stored chain sees them at this insert.
    chain.insert(u"stages"_s, stages);
    chain.insert(u"status"_s, u"InProgress"_s);
    chain.insert(u"submittedByName"_s, me->fullName);
    _notify(id);
    return TestResponse::json(_chainFor(id, me->email));
}

TestResponse DemoMeetingDesk::_decide(const RecordedRequest& r)
{
    const DemoUser* me = _caller(r);
    const QString id = r.params.value(u"id"_s);
    const QJsonObject body = r.json().toObject();
    const QString decision = body.value(u"decision"_s).toString();
    const QString comment = body.value(u"comment"_s).toString();
    static const QStringList kDecisions{u"Approved"_s, u"ChangesRequested"_s, u"Rejected"_s};
    if (!me || !kDecisions.contains(decision))
        return refusal(u"This decision is not known."_s);
    if (decision != u"Approved"_s && comment.trimmed().isEmpty())
        return refusal(u"A comment is required."_s);
    // Any decision id the member was given (the review inbox names the same decision its own way).
    if (_chainFor(id, me->email).value(u"myActionableDecisionId"_s).toString().isEmpty() ||
        body.value(u"decisionId"_s).toString().isEmpty())
        return refusal(u"This decision is no longer yours to take."_s, 409);

    // From here on the chain is InProgress and has a current stage where the caller is an
    // undecided reviewer, since _chainFor gave out an id.
    QJsonObject& chain = _chain(id);
    QJsonArray stages = chain.value(u"stages"_s).toArray();
    for (qsizetype i = 0; i < stages.size(); ++i) {
        QJsonObject stage = stages.at(i).toObject();
        if (!stage.value(u"isCurrent"_s).toBool())
            continue;
        QJsonArray reviewers = stage.value(u"reviewers"_s).toArray();
        // Judged with the caller's new decision already entered. With two reviewers, the first
        // approval leaves Approved and Pending, so the stage stays open; the second keeps the flag
        // true and completes the stage.
        bool allApproved = true;
        for (qsizetype k = 0; k < reviewers.size(); ++k) {
            QJsonObject reviewer = reviewers.at(k).toObject();
            if (reviewer.value(u"email"_s).toString() == me->email) {
                reviewer.insert(u"decision"_s, decision);
                reviewer.insert(u"comment"_s, comment);
                reviewers[k] = reviewer;
            }
            allApproved = allApproved && reviewer.value(u"decision"_s).toString() == u"Approved"_s;
        }
        stage.insert(u"reviewers"_s, reviewers);
        if (decision != u"Approved"_s) {
            // The decision word becomes the chain's status, and both possible words let the
            // organiser submit again in _chainFor. One such decision ends the round without
            // waiting for the other reviewers.
            chain.insert(u"status"_s, decision);
        } else if (allApproved) {
            stage.insert(u"isSatisfied"_s, true);
            stage.insert(u"isCurrent"_s, false);
            // Of three stages, completing index 0 makes index 1 current; at index 2 there is no
            // next one, the chain becomes Approved and _chainFor reports canPublish.
            if (i + 1 < stages.size()) {
                QJsonObject next = stages.at(i + 1).toObject();
                next.insert(u"isCurrent"_s, true);
                stages[i + 1] = next;
            } else {
                chain.insert(u"status"_s, u"Approved"_s);
            }
        }
        stages[i] = stage;
        // One decision touches one stage. Going on would reach the next stage, just marked
        // current, and could record the same decision there.
        break;
    }
    chain.insert(u"stages"_s, stages);
    _notify(id);
    return TestResponse::json(_chainFor(id, me->email));
}

} // namespace quorvel
