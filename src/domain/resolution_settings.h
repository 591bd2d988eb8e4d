/*
 * Holds the voting settings as plain values, whose initialisers are also the fallbacks used by
 * fromJson.
 */
#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// The organisation's voting rules and the default visibility of pack annotations.
struct ResolutionSettings {
    static constexpr const char* kPath = "/api/resolution-settings";
    static constexpr const char* kGroupName = "resolution";

    // Kept as text and not checked against known modes, so an unfamiliar non-blank word is stored
    // unchanged.
    QString defaultAnnotationMode = QStringLiteral("Shared");
    bool hideIndividualVotesFromVoters = false;
    bool enableAbstainVoteOption = true;
    bool requireVoteNoteOnYes = false;
    bool requireVoteNoteOnNo = false;
    bool allowVotersToChangeVotesBeforeEnd = true;
    bool showLegalStatementOnVotingScreen = false;

    static ResolutionSettings fromJson(const QJsonObject& j);

    // Compares the settings field by field.
    bool operator==(const ResolutionSettings&) const = default;
};

} // namespace quorvel
