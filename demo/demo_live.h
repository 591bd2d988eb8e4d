#pragma once

#include "demo_user.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QTimer;

namespace quorvel {

class DemoLiveVotes;
class TestOrgServer;
struct RecordedRequest;
struct TestResponse;

namespace testing {
class FakeLiveMeetings;
struct FakeLiveMeeting;
} // namespace testing

// The demo organisation's running live meeting (live/running.json): its members (demo users, by
// e-mail, and the guest invited to it), people in the room who are no users here, the agenda with its
// states, the presenter's document and page, chat lines and the votes taken so far. It is served by the
// same live meeting the tests use, so joins, snapshots and every write of the workspace work, and what
// a member changes the others see.
//
// Beside it: the organiser's meetings that have not started or have ended (live/others.json), an
// unanswered invitation that the workspace's gate accepts (a member's "rsvp"), and a timeline
// (live/timeline.json) played on a loop, in which people in the room come and go over the
// governance-live hub. While the chair presents, the chair turns a page every so often and sweeps a
// named pointer over it; a member in the room has asked to present.
class DemoLive {
public:
    using FileReader = std::function<QByteArray(const QString& file)>;

    DemoLive(const QList<DemoUser>& users, TestOrgServer& server, FileReader read);
    ~DemoLive();

    // Whether the meeting is the running one.
    bool holds(const QString& meetingId) const;
    // The files added to a running meeting's pack during the run (whiteboards and library files), oldest
    // first, each with its "agendaItemIndex" and the "fileName" the agenda map gives it.
    QList<QJsonObject> addedFiles(const QString& meetingId) const;
    // Serves the meetings' invited lists and participant adds: the running meeting's as it changes,
    // the others' from their files. Registered after the file routes, whose place it takes.
    void routePeople(TestOrgServer& server);
    // Its snapshot and bootstrap answers, for the caller of `request`.
    TestResponse snapshot(const RecordedRequest& request);
    TestResponse bootstrap(const RecordedRequest& request);

private:
    // A member whose token asks anything is at a client: the virtual members stop voting for them.
    void _noteClient(const RecordedRequest& request);
    void _acceptOnRespond(const RecordedRequest& request);
    void _playStep();
    // A step of a virtual member's hand, reaction, chat line or voice note; false for other steps.
    bool _playPeopleStep(testing::FakeLiveMeeting& meeting, const QJsonObject& step);
    // The virtual chair's next page of the presented pack, announced to the room.
    void _turnPage(const QString& meetingId);
    // The virtual chair's pointer, one step further along its path.
    void _sweepPointer(const QString& meetingId);

    std::unique_ptr<testing::FakeLiveMeetings> _live;
    QList<DemoUser> _users;
    FileReader _read;
    // Whether the meeting is one of the running ones, whose invited list and adds are kept here.
    bool _runs(const QString& meetingId) const;
    // The running meeting's timeline and the next step of it.
    QString _timelineMeeting;
    QList<QJsonObject> _timeline;
    int _nextStep = 0;
    std::unique_ptr<QTimer> _player;
    QString _chairEmail;
    int _pageCount = 1;
    std::unique_ptr<QTimer> _pageTurner;
    std::unique_ptr<QTimer> _pointer;
    int _pointerStep = 0;
    // The virtual chair's live votes and the running agenda timer.
    std::unique_ptr<DemoLiveVotes> _votes;
};

} // namespace quorvel
