/*
 * Keeps a list of resolutions in memory and moves them through the states idle, live, ended and
 * recorded by way of HTTP routes. The state's permission flags are stored in the resolution
 * itself: enterState writes them, and the vote and step handlers check them before changing
 * anything. The handlers find a resolution by id and edit it in place, so the list and detail
 * routes show the result at once. Until its first step, a resolution has the flags its data file
 * gave it, so those must agree with its liveState.
 */
#include "demo_resolutions.h"

#include "org_server/test_org_server.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

TestResponse refusal(int status, const QString& message)
{
    return TestResponse::json(QJsonObject{{u"message"_s, message}}, status);
}

// The tally's key of a vote choice.
QString countKey(const QString& choice)
{
    // A vote arrives in lower case, but the tally spells this one key in camel case; without the
    // mapping the vote would be counted under a second key.
    return choice == "needmoreinfo"_L1 ? u"needMoreInfo"_s : choice;
}

// A missing key counts as 0 and the result is held at 0 or above, so taking one from an absent
// "pending" stores 0 and not -1.
void addToCount(QJsonObject& counts, const QString& key, int delta)
{
    counts.insert(key, std::max(0, counts.value(key).toInt() + delta));
}

// The flags and labels of a lifecycle state, as the organisation's server would set them.
void enterState(QJsonObject& r, const QString& state)
{
    // Both roles are read from the resolution and left unchanged. A resolution without isVoter is
    // taken as one the member may vote on, while a missing canManageVoting means no host rights.
    // In "recorded" the four host flags and canVote come out false, so no further step is
    // possible.
    const bool host = r.value(u"canManageVoting"_s).toBool();
    const bool voter = r.value(u"isVoter"_s).toBool(true);
    r.insert(u"liveState"_s, state);
    r.insert(u"isCirculated"_s, state != "idle"_L1);
    r.insert(u"isClosed"_s, state == "ended"_L1 || state == "recorded"_L1);
    r.insert(u"canVote"_s, state == "live"_L1 && voter);
    r.insert(u"canStartVoting"_s, host && state == "idle"_L1);
    r.insert(u"canEndVoting"_s, host && state == "live"_L1);
    r.insert(u"canRecordDecision"_s, host && state == "ended"_L1);
    r.insert(u"canVoteAgain"_s, host && state == "ended"_L1);
}

} // namespace

DemoResolutions::DemoResolutions(TestOrgServer& server, FileReader read)
{
    const QJsonArray all = QJsonDocument::fromJson(read(u"resolutions/resolutions.json"_s))
                               .object()
                               .value(u"resolutions"_s)
                               .toArray();
    for (const QJsonValue& v : all)
        _resolutions.append(v.toObject());

    const auto bearer = TestOrgServer::Auth::Bearer;
    server.route(
        "GET", u"/api/desktop/resolutions"_s, [this](const RecordedRequest& r) { return _list(r); }, bearer);
    server.route(
        "GET", u"/api/desktop/resolutions/{id}"_s,
        [this](const RecordedRequest& r) {
            const QJsonObject* found = _find(r.params.value(u"id"_s));
            return found ? TestResponse::json(*found) : refusal(404, u"Resolution not found."_s);
        },
        bearer);
    server.route(
        "POST", u"/api/desktop/resolutions/{id}/vote"_s,
        [this](const RecordedRequest& r) { return _vote(r); }, bearer);
    // The handler copies the step name, because the names in the braced list are gone once the
    // loop ends.
    for (const QString& step : {u"start"_s, u"end"_s, u"vote-again"_s, u"record"_s}) {
        server.route(
            "POST", u"/api/desktop/resolutions/{id}/"_s + step,
            [this, step](const RecordedRequest& r) { return _step(r, step); }, bearer);
    }
}

// The first match wins, and null means unknown. The pointers stay valid because the list grows in
// the constructor alone.
QJsonObject* DemoResolutions::_find(const QString& id)
{
    for (QJsonObject& r : _resolutions) {
        if (r.value(u"id"_s).toString() == id)
            return &r;
    }
    return nullptr;
}

TestResponse DemoResolutions::_list(const RecordedRequest& request) const
{
    const QString status = request.query.queryItemValue(u"status"_s);
    QJsonArray items;
    for (const QJsonObject& r : _resolutions) {
        const bool closed = r.value(u"isClosed"_s).toBool();
        // Any other value of status, or none, filters nothing. Ended and recorded resolutions are
        // both closed, so both appear under "past".
        if ((status == "current"_L1 && closed) || (status == "past"_L1 && !closed))
            continue;
        // Works on a copy, so the row's extra name for the member's choice stays out of the stored
        // resolution.
        QJsonObject item = r;
        item.insert(u"myVoteChoice"_s, r.value(u"selectedChoice"_s));
        items.append(item);
    }
    return TestResponse::json(QJsonObject{{u"items"_s, items}});
}

// Records a vote or changes an earlier one while voting is live. The checks come before the first
// write, so a refused vote leaves the tally and the voter list as they were.
TestResponse DemoResolutions::_vote(const RecordedRequest& request)
{
    QJsonObject* r = _find(request.params.value(u"id"_s));
    if (!r)
        return refusal(404, u"Resolution not found."_s);
    if (!r->value(u"canVote"_s).toBool())
        return refusal(409, u"Voting is not open for this resolution."_s);
    const QJsonObject body = request.json().toObject();
    const QString choice = body.value(u"choice"_s).toString().toLower();
    if (choice != "yes"_L1 && choice != "no"_L1 && choice != "abstain"_L1 && choice != "needmoreinfo"_L1)
        return refusal(400, u"Unknown vote choice."_s);
    if (choice == "no"_L1 && body.value(u"note"_s).toString().trimmed().isEmpty())
        return refusal(400, u"A note is required when voting no."_s);

    // The old choice must be read before it is overwritten, as it tells where to take the vote
    // from. With yes 3, no 1 and pending 2, a first "yes" gives yes 4 and pending 1; changing it
    // to "no" gives yes 3, no 2 and pending still 1.
    const QString previous = r->value(u"selectedChoice"_s).toString();
    QJsonObject counts = r->value(u"counts"_s).toObject();
    if (previous.isEmpty())
        addToCount(counts, u"pending"_s, -1);
    else
        addToCount(counts, countKey(previous), -1);
    addToCount(counts, countKey(choice), +1);
    r->insert(u"counts"_s, counts);
    r->insert(u"selectedChoice"_s, choice);
    // A body without a note removes the stored one, since inserting an undefined value drops the
    // key. Form answers differ: an empty string keeps the earlier answers.
    r->insert(u"voteNote"_s, body.value(u"note"_s));
    const QString answers = body.value(u"answersJson"_s).toString();
    if (!answers.isEmpty())
        r->insert(u"formAnswersJson"_s, answers);

    const bool anonymous = r->value(u"isAnonymous"_s).toBool();
    QJsonArray voters = r->value(u"voters"_s).toArray();
    for (qsizetype i = 0; i < voters.size(); ++i) {
        QJsonObject voter = voters.at(i).toObject();
        if (!voter.value(u"isCurrentUser"_s).toBool())
            continue;
        voter.insert(u"hasVoted"_s, true);
        // In an anonymous vote the voter's row shows that they voted but not how. selectedChoice
        // still holds the choice, so that a later change can be taken off the right count.
        voter.insert(u"choice"_s, anonymous ? QString() : choice);
        voters.replace(i, voter);
    }
    r->insert(u"voters"_s, voters);
    return TestResponse::json(QJsonObject{{u"ok"_s, true}});
}

TestResponse DemoResolutions::_step(const RecordedRequest& request, const QString& step)
{
    QJsonObject* r = _find(request.params.value(u"id"_s));
    if (!r)
        return refusal(404, u"Resolution not found."_s);
    const QString state = r->value(u"liveState"_s).toString();
    if (step == "start"_L1) {
        if (!r->value(u"canStartVoting"_s).toBool())
            return refusal(409, u"Voting has already started."_s);
        enterState(*r, u"live"_s);
    } else if (step == "end"_L1) {
        if (!r->value(u"canEndVoting"_s).toBool())
            return refusal(409, u"Voting is not open."_s);
        enterState(*r, u"ended"_s);
    } else if (step == "vote-again"_L1) {
        if (!r->value(u"canVoteAgain"_s).toBool())
            return refusal(409, u"Another round cannot be opened now."_s);
        // A resolution without a round number is in round 1, so its next round is 2.
        r->insert(u"roundNumber"_s, r->value(u"roundNumber"_s).toInt(1) + 1);
        QJsonArray voters = r->value(u"voters"_s).toArray();
        for (qsizetype i = 0; i < voters.size(); ++i) {
            QJsonObject voter = voters.at(i).toObject();
            voter.insert(u"hasVoted"_s, false);
            voter.insert(u"choice"_s, QString());
            voters.replace(i, voter);
        }
        r->insert(u"voters"_s, voters);
        // The whole voter list is pending again: five voters give pending 5 and zeros elsewhere.
        r->insert(u"counts"_s, QJsonObject{{u"yes"_s, 0},
                                           {u"no"_s, 0},
                                           {u"abstain"_s, 0},
                                           {u"needMoreInfo"_s, 0},
                                           {u"pending"_s, voters.size()}});
        // An empty choice makes the next vote count as a first one and come off "pending". With
        // the old choice left in place, it would be taken from that choice's count instead, and
        // "pending" would stay too high.
        r->insert(u"selectedChoice"_s, QString());
        r->insert(u"quorumMet"_s, false);
        enterState(*r, u"live"_s);
    } else {
        // This branch serves "record", the one remaining step name. Entering "recorded" clears the
        // flag, so a second attempt gets the 409.
        if (!r->value(u"canRecordDecision"_s).toBool() || state != "ended"_L1)
            return refusal(409, u"End voting before recording the decision."_s);
        const QJsonObject body = request.json().toObject();
        r->insert(u"decisionLabel"_s, body.value(u"decision"_s).toString());
        r->insert(u"decisionRemarks"_s, body.value(u"remarks"_s).toString());
        enterState(*r, u"recorded"_s);
    }
    return TestResponse::json(QJsonObject{{u"ok"_s, true}});
}

} // namespace quorvel
