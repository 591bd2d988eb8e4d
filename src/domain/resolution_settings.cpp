/*
 * Reads the voting settings from JSON through the shared settings readers, which take a fallback
 * for each key.
 */
#include "domain/resolution_settings.h"

#include "domain/settings_read.h"

namespace quorvel {

ResolutionSettings ResolutionSettings::fromJson(const QJsonObject& j)
{
    using settings_read::flag;
    // A default-built object supplies every fallback, so the defaults are written once, in the
    // struct's initialisers. An empty JSON object therefore gives a result equal to a default one.
    const ResolutionSettings d;
    return {
        .defaultAnnotationMode = settings_read::text(j, "defaultAnnotationMode", d.defaultAnnotationMode),
        .hideIndividualVotesFromVoters =
            flag(j, "hideIndividualVotesFromVoters", d.hideIndividualVotesFromVoters),
        .enableAbstainVoteOption = flag(j, "enableAbstainVoteOption", d.enableAbstainVoteOption),
        .requireVoteNoteOnYes = flag(j, "requireVoteNoteOnYes", d.requireVoteNoteOnYes),
        .requireVoteNoteOnNo = flag(j, "requireVoteNoteOnNo", d.requireVoteNoteOnNo),
        .allowVotersToChangeVotesBeforeEnd =
            flag(j, "allowVotersToChangeVotesBeforeEnd", d.allowVotersToChangeVotesBeforeEnd),
        .showLegalStatementOnVotingScreen =
            flag(j, "showLegalStatementOnVotingScreen", d.showLegalStatementOnVotingScreen),
    };
}

} // namespace quorvel
