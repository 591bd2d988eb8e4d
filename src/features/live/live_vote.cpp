/*
 * Turns one vote of the server's JSON into a LiveVote and derives from its texts what the vote
 * page shows. Status, type and summary are kept as sent and compared trimmed and in lower case, so
 * " Open " still counts as open. votePageModeFor builds on these answers and on the caller's own
 * knowledge of the ballot.
 */
#include "features/live/live_vote.h"

#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The first key present decides, a null value reading false; `fallback` only when neither is present.
bool voteFlag(const QJsonObject& j, QLatin1StringView key, QLatin1StringView alternative, bool fallback)
{
    if (j.contains(key))
        return json::flag(j.value(key));
    if (j.contains(alternative))
        return json::flag(j.value(alternative));
    return fallback;
}

int voteCount(const QJsonObject& j, const char* key)
{
    return int(json::integer(j, {key}, json::NumberText::Ignored));
}

} // namespace

LiveVote LiveVote::fromJson(const QJsonObject& j)
{
    return {
        .id = json::text(j, {"id"}),
        .status = json::text(j, {"status"}),
        .voteType = json::text(j, {"voteType"}),
        .voteMode = json::text(j, {"voteMode"}),
        .eligibleVoters = voteCount(j, "eligibleVoters"),
        .yesCount = voteCount(j, "yesCount"),
        .noCount = voteCount(j, "noCount"),
        .abstainCount = voteCount(j, "abstainCount"),
        .resultSummary = json::text(j, {"resultSummary"}),
        .isAnonymous = voteFlag(j, "isAnonymous"_L1, "IsAnonymous"_L1, false),
        .canVote = voteFlag(j, "canVote"_L1, "CanVote"_L1, true),
        .hasVoted = voteFlag(j, "hasVoted"_L1, "HasVoted"_L1, false),
        .myVoteValue = json::text(j, {"myVoteValue", "MyVoteValue"}),
    };
}

bool LiveVote::isOpen() const
{
    return status.trimmed().toLower() == "open"_L1;
}

bool LiveVote::isYesNo() const
{
    return voteType.trimmed().toLower() == "yesno"_L1;
}

bool LiveVote::approved() const
{
    // The text must begin with the stem: "Approved" and "approval given" pass, "Not approved" does
    // not.
    return resultSummary.trimmed().toLower().startsWith("approv"_L1);
}

VotePageMode votePageModeFor(const LiveVote& vote, bool canManage, bool voted)
{
    // Tested first, so a closed vote shows its result even while canVote is still true. Any status
    // but "open" ends here.
    if (vote.isClosed())
        return VotePageMode::result;
    // Voting goes before managing: a manager who has a ballot gets cast or voted, and manage only
    // without one.
    if (vote.canVote)
        return voted ? VotePageMode::voted : VotePageMode::cast;
    return canManage ? VotePageMode::manage : VotePageMode::waiting;
}

} // namespace quorvel
