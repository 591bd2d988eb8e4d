#pragma once

#include "org_server/test_org_server.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace quorvel::testing {

// One participant of a fake meeting.
struct FakeParticipant {
    QString email = {};
    QString name = {};
    QString response = QStringLiteral("none"); // "accept", "tentative", "decline" or "none"
    // Whom the participant handed the meeting to; empty when nobody.
    QString delegateEmail = {};
    QString delegationNote = {};
    QString delegationExpiresOn = {};
    bool delegationAccepted = false;
};

// One reviewer's decision in a meeting's approval chain.
struct FakeDecision {
    QString id = {};
    QString reviewerEmail = {};
    QString decision = QStringLiteral("Pending"); // "Pending", "Approved", "ChangesRequested", "Rejected"
    QString comment = {};
};

// The user's side of signature tasks: the signing boxes as the task list answers them ("id" is the
// box's, "meetingId", "status", …), the re-open requests waiting for the user ("id" is the box's) and
// each box's history. Signing a box marks its task signed (and the box in its meeting's placeholders);
// asking to re-open marks the task; deciding a request removes it.
struct FakeSignatureDesk {
    QList<QJsonObject> tasks = {};
    QList<QJsonObject> reopenRequests = {};
    QHash<QString, QJsonArray> histories = {};
};

struct FakeMeeting {
    QString id = {};
    QString title = {};
    bool published = false;
    QList<FakeParticipant> participants = {};
    // The approval chain: one stage whose reviewers decide; none when the list is empty.
    QList<FakeDecision> decisions = {};
    QString approvalStatus = QStringLiteral("None");
    // The signing places marked on its documents, as the server lists them.
    QJsonArray signaturePlaceholders = {};
    // Its latest qualified signing envelope; none while empty. Starting a signing makes one from the
    // document's pending placeholders, and keeps the title it was sent with.
    QJsonObject qsignEnvelope = {};
    QString qsignTitle = {};

    FakeParticipant* participant(const QString& email);
    const FakeParticipant* participant(const QString& email) const;
};

// An organisation that keeps its meetings, chat messages, signature tasks and review rooms in memory
// and changes them on writes, so that a test of a write flow asserts what the organisation holds
// afterwards rather than scripting an answer per request:
//
//     FakeOrganisation org(server, u"me@example.org"_s);
//     org.addMeeting({.id = u"m1"_s, .participants = {{.email = u"me@example.org"_s}}});
//     waitTask(repo.respond(u"m1"_s, u"accept"_s));
//     QCOMPARE(org.meeting(u"m1"_s).participant(u"me@example.org"_s)->response, u"accept"_s);
//
// The routes answer as the organisation's server does (the shapes the client reads). A route a test
// registers on the server afterwards for the same path (the same pattern, parameter names included)
// takes over, and so does a fault, for the edge cases.
class FakeOrganisation {
public:
    FakeOrganisation(TestOrgServer& server, QString userEmail);

    void addMeeting(FakeMeeting meeting);
    // The meeting as the organisation now holds it; fails the test's lookup with an empty meeting.
    const FakeMeeting& meeting(const QString& id) const;
    const QString& userEmail() const { return _user; }

    // The answers the server gives for a meeting, as the client reads them.
    QJsonObject responseState(const FakeMeeting& meeting) const;
    QJsonObject approvalStatus(const FakeMeeting& meeting) const;

    // The user as the chat names a sender, and the time the organisation stamps on what it records (the
    // current time unless set).
    void setUserIdentity(QString userId, QString name);
    void setNow(QDateTime now) { _now = std::move(now); }

    // Chat: the messages sent to a thread, in order, as the server lists them ("messageId", "threadId",
    // "senderUserId", "messageText", "sentOn", …).
    QList<QJsonObject> chatMessages(const QString& threadId) const;

    // Signature tasks, kept as the server answers them; see FakeSignatureDesk.
    FakeSignatureDesk signatures;

    // Review rooms the user reviews in, as the list answers them ("roomId", "reviewerId",
    // "reviewerStatus", "documents" with their "reviewStatus", …). A submitted decision sets the
    // reviewer's status and the documents' statuses its note gives; setting the overall status sets the
    // reviewer's. Adding a room of a held room's id replaces it.
    void addReviewRoom(QJsonObject room);
    // The room as the organisation now holds it; empty when there is none.
    QJsonObject reviewRoom(const QString& roomId) const;

private:
    using Write = std::function<TestResponse(FakeMeeting&, const QJsonObject& body)>;
    void _write(const QString& pattern, Write write);
    FakeMeeting* _find(const QString& id);

    TestResponse _respond(FakeMeeting& m, const QJsonObject& body);
    TestResponse _delegate(FakeMeeting& m, const QJsonObject& body);
    TestResponse _revokeDelegation(FakeMeeting& m);
    TestResponse _delegationDecision(FakeMeeting& m, const QJsonObject& body);
    TestResponse _submitForApproval(FakeMeeting& m);
    TestResponse _decideApproval(FakeMeeting& m, const QJsonObject& body);
    TestResponse _addParticipant(FakeMeeting& m, const QJsonObject& body);
    TestResponse _startQsign(FakeMeeting& m, const QJsonObject& body);

    void _serveChat();
    void _serveSignatureTasks();
    void _serveReviewRooms();
    // A write on the room the body's "reviewRoomId" names; 204, or 404 when there is no such room.
    using RoomWrite = std::function<void(QJsonObject& room, const QJsonObject& body)>;
    void _roomWrite(const QString& path, RoomWrite write);
    QString _stamp() const;
    QJsonObject* _signatureTask(const QString& id);
    QJsonObject* _reviewRoom(const QString& roomId);

    TestOrgServer& _server;
    QString _user;
    QString _userId;
    QString _userName;
    QDateTime _now;
    QList<FakeMeeting> _meetings;
    QList<QJsonObject> _chatMessages;
    int _sentMessages = 0;
    QList<QJsonObject> _reviewRooms;
};

} // namespace quorvel::testing
