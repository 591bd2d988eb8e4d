/*
 * Plays the chair and voters of one meeting by changing the shared FakeLiveMeetings state from
 * four timers. The launcher opens a vote and arms the one-shot closer, the answerer adds at most
 * one ballot per tick, and the closer counts the ballots; the fourth ticks the agenda timers each
 * second. The three vote callbacks look the meeting up again each time and do nothing when it is
 * gone. The timers need a running Qt event loop.
 */
#include "demo_live_votes.h"

#include "org_server/fake_live_meetings.h"

#include <QJsonArray>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace quorvel {

DemoLiveVotes::DemoLiveVotes(testing::FakeLiveMeetings& live, QString meetingId, const QJsonObject& seed)
    : _live(live)
    , _meetingId(std::move(meetingId))
    , _seed(seed)
{
    for (const QJsonValue& s : seed.value(u"subjects"_s).toArray())
        _subjects << s.toString();
    if (testing::FakeLiveMeeting* m = _live.meeting(_meetingId); m && !m->currentAgendaItemId.isEmpty())
        m->timer = {{u"state"_s, u"Running"_s},
                    {u"agendaItemId"_s, m->currentAgendaItemId},
                    {u"remainingSeconds"_s, seed.value(u"timerMinutes"_s).toInt(12) * 60}};

    _launcher = std::make_unique<QTimer>();
    _launcher->setSingleShot(true);
    // The timer is its own context object, so the connection ends when the timer is destroyed with
    // this object.
    QObject::connect(_launcher.get(), &QTimer::timeout, _launcher.get(), [this] { _launch(); });
    _launcher->start(seed.value(u"firstAfterSeconds"_s).toInt(45) * 1000);
    _answerer = std::make_unique<QTimer>();
    QObject::connect(_answerer.get(), &QTimer::timeout, _answerer.get(), [this] { _answer(); });
    _answerer->start(seed.value(u"answerEverySeconds"_s).toInt(6) * 1000);
    _seconds = std::make_unique<QTimer>();
    QObject::connect(_seconds.get(), &QTimer::timeout, _seconds.get(), [this] { _live.tickTimers(); });
    _seconds->start(1000);
    _closer = std::make_unique<QTimer>();
    _closer->setSingleShot(true);
    QObject::connect(_closer.get(), &QTimer::timeout, _closer.get(), [this] { _closeOwn(); });
}

// Defined here, where QTimer is a complete type, because the unique_ptr members must be able to
// delete it.
DemoLiveVotes::~DemoLiveVotes() = default;

void DemoLiveVotes::_launch()
{
    // Re-armed before the early returns, so a skipped round still leads to the next one.
    _launcher->start(_seed.value(u"launchEverySeconds"_s).toInt(240) * 1000);
    testing::FakeLiveMeeting* m = _live.meeting(_meetingId);
    // Nobody watches, or a vote is open already: the chair waits for the next round.
    if (!m || _live.groupOf(_meetingId).isEmpty())
        return;
    for (const testing::FakeLiveVote& v : m->votes) {
        if (v.status == u"Open"_s)
            return;
    }
    // With three subjects, the fourth launch finds _launched at 3 and so takes index 0 again.
    const QString subject = _subjects.isEmpty() ? QString() : _subjects.at(_launched % _subjects.size());
    ++_launched;
    _ownVoteId = u"demo-vote-%1"_s.arg(_launched);
    m->votes.prepend(
        testing::FakeLiveVote{.id = _ownVoteId, .subject = subject, .agendaItemId = m->currentAgendaItemId});
    // A new round of the agenda timer when the last one ran out.
    if (m->timer.value(u"state"_s).toString() != u"Running"_s && !m->currentAgendaItemId.isEmpty()) {
        m->timer = {{u"state"_s, u"Running"_s},
                    {u"agendaItemId"_s, m->currentAgendaItemId},
                    {u"remainingSeconds"_s, _seed.value(u"timerMinutes"_s).toInt(12) * 60}};
        _live.announce(_meetingId, u"agenda.timer.updated"_s, m->timer);
    }
    // By default, 32 seconds at one answer every 6 leaves room for five or six ballots.
    _closer->start(_seed.value(u"closeAfterSeconds"_s).toInt(32) * 1000);
}

void DemoLiveVotes::_answer()
{
    testing::FakeLiveMeeting* m = _live.meeting(_meetingId);
    if (!m)
        return;
    for (testing::FakeLiveVote& v : m->votes) {
        if (v.status != u"Open"_s)
            continue;
        // One virtual member a round, in order.
        for (const QJsonValue& voter : _seed.value(u"voters"_s).toArray()) {
            const QString email = voter[u"email"_s].toString();
            if (!m->member(email) || v.ballots.contains(email) || _atAClient.contains(email))
                continue;
            v.ballots.insert(email, voter[u"vote"_s].toString(u"Approve"_s));
            return;
        }
        // A tick serves the first open vote alone, even when nobody is left to answer it.
        return;
    }
}

void DemoLiveVotes::_closeOwn()
{
    testing::FakeLiveMeeting* m = _live.meeting(_meetingId);
    if (!m)
        return;
    for (testing::FakeLiveVote& v : m->votes) {
        // A vote closed by other means before the timer fires keeps its result.
        if (v.id != _ownVoteId || v.status != u"Open"_s)
            continue;
        int yes = 0;
        int no = 0;
        for (const QString& value : std::as_const(v.ballots)) {
            yes += value == u"Approve"_s;
            no += value == u"Reject"_s;
        }
        v.status = u"Closed"_s;
        // A tie is rejected: two for and two against gives "Rejected (2 for, 2 against)", and so
        // is a vote without ballots.
        v.resultSummary = (yes > no ? u"Approved (%1 for, %2 against)"_s : u"Rejected (%1 for, %2 against)"_s)
                              .arg(yes)
                              .arg(no);
    }
}

} // namespace quorvel
