/*
 * Turns the server's JSON objects into the plain records the resolutions screens work with. A list
 * answer becomes a ResolutionsResponse of ResolutionItem values, and a single resolution becomes a
 * ResolutionDetails that nests its form items, vote counts and voters, each built by its own
 * fromJson. Display labels get their placeholder text here, so the widgets can show them without
 * checking for gaps. The live state is worked out here as well when the server does not name a
 * known one.
 */
#include "core/util/json_read.h"
#include "core/util/json_text_or.h"
#include "features/resolutions/resolution_details.h"
#include "features/resolutions/resolution_item.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Wraps the one key in a list, the form in which json::flag takes its keys.
bool isFlag(const QJsonObject& j, const char* key)
{
    return json::flag(j, {key});
}

} // namespace

ResolutionItem ResolutionItem::fromJson(const QJsonObject& j)
{
    // Designated initializers must follow the order in which the struct declares its members, so a
    // new field has to go in at its declared position.
    return {
        .id = json::text(j, {"id"}),
        .subject = json::text(j, {"subject"}),
        .votingDeadlineLabel = json::textOr(j, "votingDeadlineLabel", u"No deadline"_s),
        .workspaceLabel = json::textOr(j, "workspaceLabel", u"-"_s),
        .decisionLabel = json::textOr(j, "decisionLabel", u"-"_s),
        .isCirculated = isFlag(j, "isCirculated"),
        .isClosed = isFlag(j, "isClosed"),
        .isOverdue = isFlag(j, "isOverdue"),
        .myVoteChoice = json::text(j, {"myVoteChoice"}),
        .canVote = isFlag(j, "canVote"),
        .documentsCount = ResolutionDetails::_i(j.value("documentsCount"_L1)),
        .sourceMeetingId = json::text(j, {"sourceMeetingId"}),
        .sourceMeetingTitle = json::text(j, {"sourceMeetingTitle"}),
        .isFromMeeting = isFlag(j, "isFromMeeting"),
    };
}

ResolutionsResponse ResolutionsResponse::fromJson(const QJsonObject& j)
{
    return {.items = json::objects(j, {"items"}, &ResolutionItem::fromJson)};
}

ResolutionFormItem ResolutionFormItem::fromJson(const QJsonObject& j)
{
    return {
        .id = json::text(j, {"id"}),
        .type = json::text(j, {"type"}),
        .sectionTitle = json::text(j, {"sectionTitle"}),
        .paragraphText = json::text(j, {"paragraphText"}),
        .question = json::text(j, {"question"}),
        .mandatory = isFlag(j, "mandatory"),
        .includeComment = isFlag(j, "includeComment"),
        .commentHint = json::text(j, {"commentHint"}),
        .choices = json::textList(j, {"choices"}),
        .rows = json::textList(j, {"rows"}),
        .columns = json::textList(j, {"columns"}),
    };
}

ResolutionVoteCounts ResolutionVoteCounts::fromJson(const QJsonValue& v)
{
    // A `counts` member that is absent, null or of another type gives a default-built record
    // instead of failing the whole resolution.
    if (!v.isObject())
        return {};
    const QJsonObject j = v.toObject();
    return {
        .yes = ResolutionDetails::_i(j.value("yes"_L1)),
        .no = ResolutionDetails::_i(j.value("no"_L1)),
        .abstain = ResolutionDetails::_i(j.value("abstain"_L1)),
        .pending = ResolutionDetails::_i(j.value("pending"_L1)),
        .needMoreInfo = ResolutionDetails::_i(j.value("needMoreInfo"_L1)),
    };
}

ResolutionVoter ResolutionVoter::fromJson(const QJsonObject& j)
{
    return {
        .fullName = json::text(j, {"fullName"}),
        .hasVoted = isFlag(j, "hasVoted"),
        .choice = json::text(j, {"choice"}),
        .isCurrentUser = isFlag(j, "isCurrentUser"),
    };
}

// The shared integer reader of these records: the document count, the vote counts, the voting
// type, the quorum and the round number all pass through it.
int ResolutionDetails::_i(const QJsonValue& v)
{
    return int(json::integer(v, json::NumberText::Ignored));
}

// Gives one of four states: idle, live, ended or recorded. A state named by the server wins once
// trimmed and lower-cased, so " LIVE " gives "live". With any other text, or none, the state is
// derived from the flags and the decision label.
QString ResolutionDetails::_liveState(const QJsonObject& j)
{
    const QString named = json::text(j, {"liveState"}).trimmed().toLower();
    if (named == "idle"_L1 || named == "live"_L1 || named == "ended"_L1 || named == "recorded"_L1)
        return named;
    // While not closed, circulation decides: circulated is live, not circulated is idle.
    if (!isFlag(j, "isClosed"))
        return isFlag(j, "isCirculated") ? u"live"_s : u"idle"_s;
    // A closed resolution counts as recorded once its label holds a real decision. "-" and
    // "Pending" in any case stand for none, so " Pending " gives ended and "Approved" gives
    // recorded.
    const QString decision = json::text(j, {"decisionLabel"}).trimmed();
    if (decision.isEmpty() || decision == "-"_L1 || decision.toLower() == "pending"_L1)
        return u"ended"_s;
    return u"recorded"_s;
}

ResolutionDetails ResolutionDetails::fromJson(const QJsonObject& j)
{
    // roundNumber is raised to at least 1, so 0 or a negative number reads as the first round and
    // the detail screen shows no round pill for it. liveState is derived from the whole object
    // because it needs several members at once.
    return {
        .id = json::text(j, {"id"}),
        .subject = json::text(j, {"subject"}),
        .notesToVoters = json::text(j, {"notesToVoters"}),
        .workspaceLabel = json::textOr(j, "workspaceLabel", u"-"_s),
        .votingDeadlineLabel = json::textOr(j, "votingDeadlineLabel", u"No deadline"_s),
        .decisionLabel = json::textOr(j, "decisionLabel", u"-"_s),
        .isClosed = isFlag(j, "isClosed"),
        .isAnonymous = isFlag(j, "isAnonymous"),
        .canVote = isFlag(j, "canVote"),
        .selectedChoice = json::text(j, {"selectedChoice"}),
        .votingType = _i(j.value("votingType"_L1)),
        .votingTypeLabel = json::text(j, {"votingTypeLabel"}),
        .quorumRequiredCast = _i(j.value("quorumRequiredCast"_L1)),
        .quorumMet = isFlag(j, "quorumMet"),
        .formItems = json::objects(j, {"formItems"}, &ResolutionFormItem::fromJson),
        .formAnswersJson = json::textOr(j, "formAnswersJson", u"{}"_s),
        .counts = ResolutionVoteCounts::fromJson(j.value("counts"_L1)),
        .voters = json::objects(j, {"voters"}, &ResolutionVoter::fromJson),
        .liveState = _liveState(j),
        .canManageVoting = isFlag(j, "canManageVoting"),
        .canStartVoting = isFlag(j, "canStartVoting"),
        .canEndVoting = isFlag(j, "canEndVoting"),
        .canRecordDecision = isFlag(j, "canRecordDecision"),
        .canVoteAgain = isFlag(j, "canVoteAgain"),
        .decisionRemarks = json::text(j, {"decisionRemarks"}),
        .roundNumber = std::max(1, _i(j.value("roundNumber"_L1))),
        .isWeighted = isFlag(j, "isWeighted"),
        .isMultiChoice = isFlag(j, "isMultiChoice"),
    };
}

} // namespace quorvel
