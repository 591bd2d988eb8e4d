#pragma once

#include "features/resolutions/resolution_form_item.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace quorvel {

// The tally of one resolution's current round.
struct ResolutionVoteCounts {
    int yes = 0;
    int no = 0;
    int abstain = 0;
    int pending = 0;
    int needMoreInfo = 0;

    // Anything but an object gives all zero.
    static ResolutionVoteCounts fromJson(const QJsonValue& v);
};

// One line of the voters card.
struct ResolutionVoter {
    QString fullName;
    bool hasVoted = false;
    // As the server sent it; empty when hidden or not voted.
    QString choice;
    bool isCurrentUser = false;

    static ResolutionVoter fromJson(const QJsonObject& j);
};

// One resolution as its detail page shows it. Integers come only from JSON numbers (numeric text
// counts as 0), so a server that sends "3" for a quorum never makes the page claim one.
struct ResolutionDetails {
    QString id;
    QString subject;
    QString notesToVoters;
    QString workspaceLabel = QStringLiteral("-");
    QString votingDeadlineLabel = QStringLiteral("No deadline");
    QString decisionLabel = QStringLiteral("-");
    bool isClosed = false;
    bool isAnonymous = false;
    bool canVote = false;
    QString selectedChoice;
    // 0: no kind of vote to show.
    int votingType = 0;
    QString votingTypeLabel;
    // 0: no quorum rule.
    int quorumRequiredCast = 0;
    bool quorumMet = false;
    QList<ResolutionFormItem> formItems;
    // The user's saved answers, a JSON object in text form.
    QString formAnswersJson = QStringLiteral("{}");
    ResolutionVoteCounts counts;
    QList<ResolutionVoter> voters;
    // "idle", "live", "ended" or "recorded".
    QString liveState = QStringLiteral("idle");
    bool canManageVoting = false;
    bool canStartVoting = false;
    bool canEndVoting = false;
    bool canRecordDecision = false;
    bool canVoteAgain = false;
    QString decisionRemarks;
    // 1 or more.
    int roundNumber = 1;
    bool isWeighted = false;
    bool isMultiChoice = false;

    bool hasForm() const { return !formItems.isEmpty(); }

    static ResolutionDetails fromJson(const QJsonObject& j);
    // The state named by "liveState" when it is one of the four, else derived from whether voting was
    // circulated or closed and whether a decision is recorded.
    static QString _liveState(const QJsonObject& j);
    // A JSON number truncated; anything else, numeric text included, 0.
    static int _i(const QJsonValue& v);
};

} // namespace quorvel
