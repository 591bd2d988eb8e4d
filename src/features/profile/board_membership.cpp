/*
 * Reads one seat from JSON and picks the texts to show for it. `fromJson` keeps both languages,
 * and the choice is made when a name is asked for, so it follows the interface language at that
 * moment.
 */
#include "features/profile/board_membership.h"

#include "core/l10n/l10n.h"
#include "core/util/json_read.h"

namespace quorvel {

namespace {

bool flagOf(const QJsonObject& j, json::Keys keys)
{
    return json::flag(j, keys, json::FlagText::TextIgnoringCase);
}

// The Arabic text in the Arabic interface when there is one, else the English.
QString arabicOr(const QString& arabic, const QString& english)
{
    return L10n::arabic() && !arabic.isEmpty() ? arabic : english;
}

} // namespace

BoardMembership BoardMembership::fromJson(const QJsonObject& j)
{
    // Each field is looked up under two spellings, such as "isBoard" and "IsBoard". The designated
    // initialisers must stay in the order in which the struct declares the fields.
    return {
        .committeeName = json::text(j, {"committeeName", "CommitteeName"}),
        .committeeTypeNameEn = json::text(j, {"committeeTypeNameEn", "CommitteeTypeNameEn"}),
        .committeeTypeNameAr = json::text(j, {"committeeTypeNameAr", "CommitteeTypeNameAr"}),
        .isBoard = flagOf(j, {"isBoard", "IsBoard"}),
        .positionNameEn = json::text(j, {"positionNameEn", "PositionNameEn"}),
        .positionNameAr = json::text(j, {"positionNameAr", "PositionNameAr"}),
        .classificationCode = json::text(j, {"classificationCode", "ClassificationCode"}),
        .classificationNameEn = json::text(j, {"classificationNameEn", "ClassificationNameEn"}),
        .classificationNameAr = json::text(j, {"classificationNameAr", "ClassificationNameAr"}),
        .isChairperson = flagOf(j, {"isChairperson", "IsChairperson"}),
        .isSecretary = flagOf(j, {"isSecretary", "IsSecretary"}),
        .isVotingEligible = flagOf(j, {"isVotingEligible", "IsVotingEligible"}),
    };
}

QString BoardMembership::committee() const
{
    // The seat's own name has no language pair, so it wins in either interface.
    if (!committeeName.isEmpty())
        return committeeName;
    return arabicOr(committeeTypeNameAr, committeeTypeNameEn);
}

QString BoardMembership::position() const
{
    return arabicOr(positionNameAr, positionNameEn);
}

QString BoardMembership::classification() const
{
    // `classificationCode` is not a fallback: with both names empty the text is empty.
    return arabicOr(classificationNameAr, classificationNameEn);
}

} // namespace quorvel
