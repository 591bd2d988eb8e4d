#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// A motion put to the participants of a running meeting, as the live snapshot lists it. The outcome of
// a closed vote is the server's summary; the client never works it out from the counts.
struct LiveVote {
    QString id;
    QString status;
    QString voteType; // "ApproveRejectAbstain", "YesNo" or "Custom"
    QString voteMode; // "Majority", "SuperMajority" or "Unanimous"
    int eligibleVoters = 0;
    int yesCount = 0;
    int noCount = 0;
    int abstainCount = 0;
    QString resultSummary;
    bool isAnonymous = false;
    bool canVote = true;
    bool hasVoted = false;
    QString myVoteValue;

    static LiveVote fromJson(const QJsonObject& j);

    bool isOpen() const;
    bool isYesNo() const;
    bool isClosed() const { return !isOpen(); }
    bool approved() const;
};

// What the vote page shows.
enum class VotePageMode { cast, voted, waiting, manage, result };

// The vote page's mode for a vote; `voted` is the caller's knowledge of the user's ballot, `canManage`
// whether the user may close the vote.
VotePageMode votePageModeFor(const LiveVote& vote, bool canManage, bool voted);

} // namespace quorvel
