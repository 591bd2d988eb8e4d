#pragma once

#include "org_server/test_org_server.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace quorvel::testing {

class FakeLaserHub;

// How a join address answers a member.
enum class LiveJoinAnswer {
    accepted,      // 200 with {"joined": true}
    acceptedEmpty, // 204
    statusFalse,   // 200 with {"status": false}
    refused,       // 403 with the member's refusal ("allowed": false, its reason code and messages)
};

// A member of a live meeting: a user of the organisation with a session in the meeting once joined.
struct FakeLiveMember {
    QString email = {};
    QString name = {};
    QString role = QStringLiteral("Member");
    // The bearer token that names this member; a request without a known token is the first member's.
    QString token = {};
    bool organizer = false;
    // How the workspace's join address answers, and how the older one does.
    LiveJoinAnswer joinAnswer = LiveJoinAnswer::accepted;
    LiveJoinAnswer olderJoinAnswer = LiveJoinAnswer::accepted;
    // The reason code of a refusal ("RsvpPending", …); its snapshots are refused as well.
    QString refusalCode = {};
};

// A live vote as the server keeps it.
struct FakeLiveVote {
    QString id = {};
    QString status = QStringLiteral("Open");
    QString voteType = QStringLiteral("ApproveRejectAbstain");
    QString voteMode = QStringLiteral("Majority");
    double thresholdValue = 0.5;
    bool isAnonymous = false;
    QString subject = {};
    QString agendaItemId = {};
    // E-mail → "Approve", "Reject" or "Abstain".
    QHash<QString, QString> ballots = {};
    QString resultSummary = {};
};

// One live meeting and everything its writes change.
struct FakeLiveMeeting {
    QString id = {};
    QString title = {};
    QString state = QStringLiteral("InProgress");
    QString sessionDayId = {};
    QList<FakeLiveMember> members = {};
    // People in the room who are no users here: "name", "email", "role", "presenceStatus", "isMuted".
    QList<QJsonObject> guests = {};
    // "id", "orderNo", "title", "estimatedDurationMinutes".
    QList<QJsonObject> agendaItems = {};
    // The meeting's documents as its snapshot lists them.
    QJsonArray documents = {};

    // --- what the writes change ---------------------------------------------------------------------
    QSet<QString> joined = {}; // member e-mails
    QString controllerEmail = {};
    QString presentedDocumentId = {};
    QString presentedDocumentTitle = {};
    int page = 1;
    bool screensLocked = false;
    // Agenda item id → state, and the current item.
    QHash<QString, QString> agendaStates = {};
    QString currentAgendaItemId = {};
    // "state", "agendaItemId", "remainingSeconds".
    QJsonObject timer = {};
    QList<FakeLiveVote> votes = {}; // newest first
    // As the snapshot lists them ("id", "createdBy", "createdByName", "messageText", "messageKind",
    // "voiceUrl", "voiceDurationSeconds", "voiceMimeType", "sentOn").
    QList<QJsonObject> chats = {};
    QHash<QString, QByteArray> clips = {};
    QSet<QString> raisedHands = {};       // member e-mails
    QSet<QString> presenterRequests = {}; // member e-mails
    QList<QJsonObject> decisions = {};
    // Whiteboards and library files added to agenda items; each raises the pack version.
    QList<QJsonObject> attachments = {};
    int packVersion = 1;
    // The workspace's snapshot wrapped in {"data": …}.
    bool dataEnvelope = false;
    // Whether participants who may not manage the pointer channel may point.
    bool laserAllowParticipants = true;
    // The people invited to the meeting ("name", "email", "role"), as its short participant list gives
    // them; an add appends to it.
    QList<QJsonObject> invited = {};
    // Member e-mail → the member's own devices in the meeting ("sessionId", "deviceName",
    // "isThisDevice", "isController").
    QHash<QString, QJsonArray> devices = {};

    FakeLiveMember* member(const QString& email);
    // The session of a member in the meeting (empty before the member joined).
    QString sessionOf(const QString& email) const;
};

// Live meetings served on the test organisation server as its live workspace does: joins, snapshots
// built from each meeting's state for the member who asks (nested on the workspace's address, flat on
// the older one), and every write of the workspace changing that state. A write of a member who has not
// joined (or whose join was forgotten) answers 400 "Please join meeting first". A route a test registers
// afterwards for the same pattern takes over.
class FakeLiveMeetings {
public:
    explicit FakeLiveMeetings(TestOrgServer& server, TestOrgServer::Auth auth = TestOrgServer::Auth::None);
    // Takes its hub methods and listeners back from the server, which may outlive it.
    ~FakeLiveMeetings();

    FakeLiveMeeting& add(FakeLiveMeeting meeting);
    // The meeting as it now stands; null when there is none.
    FakeLiveMeeting* meeting(const QString& id);
    // The server forgets every join of the meeting.
    void forgetJoins(const QString& id);
    // The time stamped on what the meetings record (the current time unless set).
    void setNow(QString isoTime) { _fixedNow = std::move(isoTime); }

    // The snapshot a member gets of a meeting: nested as the workspace answers it, or flat as the older
    // address does.
    QJsonObject snapshot(const FakeLiveMeeting& m, const QString& email, bool flat) const;
    // Who is in a meeting's group of the governance-live hub ("JoinMeetingGroup").
    QStringList groupOf(const QString& meetingId) const { return _groups.value(meetingId); }
    FakeLaserHub& laser() { return *_laser; }
    // Sends a hub message to everyone in the meeting's group.
    void sendToGroup(const QString& meetingId, const QString& target, const QJsonArray& arguments);
    // Announces a room event to the meeting's group; the envelope's shape and the message's name vary
    // from one event to the next, as they do on real servers.
    void announce(const QString& meetingId, const QString& type, const QJsonObject& payload = {});

    // --- opt-in: the pack's agenda map and version, and a ticking agenda timer ---------------------------
    // Serves each meeting's agenda navigation map (its agenda items, each with the files added to it)
    // and its pack version.
    void servePack();
    // One second of every running agenda timer: each counts down and announces its new state. The
    // owner calls it every second of its clock.
    void tickTimers();
    QJsonObject agendaMap(const FakeLiveMeeting& m) const;
    // The name an added file (a whiteboard or a library file) has in the pack's agenda map.
    static QString addedFileName(const QJsonObject& attachment);
    // The organisation's active users beside the meetings' members ("fullName", "email").
    QList<QJsonObject> activeUsers = {};
    // Serves the active users, the meetings' short participant lists and participant adds (a server
    // that holds other meetings as well answers those two itself, through the answers below).
    void routePeople();
    TestResponse invitedAnswer(const RecordedRequest& r);
    TestResponse addParticipantAnswer(const RecordedRequest& r);

    // The answers of the two routes other servers share with a meeting pack (the demo's).
    TestResponse snapshotAnswer(const RecordedRequest& r);
    TestResponse bootstrapAnswer(const RecordedRequest& r);

private:
    using Write = TestResponse (FakeLiveMeetings::*)(FakeLiveMeeting&, const QString& email,
                                                     const RecordedRequest&);
    // A write of a joined member on the meeting the path's {id} (or the body's or query's "meetingId")
    // names.
    void _write(const QString& pattern, Write write);
    FakeLiveMeeting* _meetingOf(const RecordedRequest& r);
    // The room events a successful write sends to the meeting's group.
    void _announceWrite(const FakeLiveMeeting& m, const QString& pattern, const QString& before);
    QString _caller(const FakeLiveMeeting& m, const RecordedRequest& r) const;
    QString _now() const;
    QJsonObject _vote(const FakeLiveMeeting& m, const FakeLiveVote& v, const QString& email) const;

    TestResponse _join(const RecordedRequest& r, bool older);
    TestResponse _snapshot(const RecordedRequest& r, bool flat);
    TestResponse _state(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r);
    TestResponse _present(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r);
    TestResponse _assign(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r);
    TestResponse _stop(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r);
    TestResponse _follow(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r);
    TestResponse _request(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r);
    TestResponse _cancelRequest(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r);
    TestResponse _decline(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r);
    TestResponse _lock(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r);
    TestResponse _syncPage(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r);
    TestResponse _agendaState(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r);
    TestResponse _agendaTimer(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r);
    TestResponse _attach(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r);
    TestResponse _hand(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r);
    TestResponse _decision(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r);
    TestResponse _launchVote(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r);
    TestResponse _submitVote(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r);
    TestResponse _closeVote(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r);
    TestResponse _chat(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r);
    TestResponse _uploadClip(FakeLiveMeeting& m, const QString& email, const RecordedRequest& r);

    TestOrgServer& _server;
    TestOrgServer::Auth _auth;
    std::vector<std::unique_ptr<FakeLiveMeeting>> _meetings;
    QString _fixedNow;
    int _next = 1;
    // Meeting id → the hub connections in its group.
    QHash<QString, QStringList> _groups;
    int _announced = 0;
    // The context of the hub's listeners: they end with it.
    std::unique_ptr<QObject> _hubListeners = std::make_unique<QObject>();
    // The meetings' laser-pointer hub.
    std::unique_ptr<FakeLaserHub> _laser;
};

} // namespace quorvel::testing
