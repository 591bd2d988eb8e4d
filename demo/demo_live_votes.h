#pragma once

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class QTimer;

namespace quorvel {

namespace testing {
class FakeLiveMeetings;
}

// The running meeting's virtual chair and members (live/virtual_votes.json): the agenda timer of the
// current item runs from the start; every few minutes, while someone watches and no vote is open, the
// chair launches a live vote, the virtual members answer it one after another and the chair closes it
// with the server's kind of result ("Approved (4 for, 1 against)"). Votes the demo user launches are
// answered by the same members and left for the user to close. A member whose own client has spoken to
// the server casts their own ballots: from then on the chair never votes for them.
class DemoLiveVotes {
public:
    DemoLiveVotes(testing::FakeLiveMeetings& live, QString meetingId, const QJsonObject& seed);
    ~DemoLiveVotes();

    // `email` is signed in at a client.
    void votesForThemselves(const QString& email) { _atAClient.insert(email); }
    const QString& meetingId() const { return _meetingId; }

private:
    void _launch();
    void _answer();
    void _closeOwn();

    testing::FakeLiveMeetings& _live;
    QString _meetingId;
    QJsonObject _seed;
    QSet<QString> _atAClient;
    QStringList _subjects;
    int _launched = 0;
    QString _ownVoteId;
    std::unique_ptr<QTimer> _launcher;
    std::unique_ptr<QTimer> _answerer;
    std::unique_ptr<QTimer> _closer;
    // The agenda timer's seconds.
    std::unique_ptr<QTimer> _seconds;
};

} // namespace quorvel
