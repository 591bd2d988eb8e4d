#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

class HubServer;

// The organisation's call hub as a switchboard, on a HubServer at "/hubs/call": it knows the people by
// the token their connection presented, the members of each chat thread, and the calls under way.
//
//   "StartCall"(thread, video)  -> {"ok": true, "callId"}; "incomingCall" to the thread's other members
//   "Accept"(call)              -> "callAccepted" to the others in the call, "callHandled" to the
//                                  callee's other connections
//   "Decline"(call)             -> "callDeclined" to the others, "callHandled" to the other connections
//   "Leave"(call)               -> "participantLeft" to the others; when nobody on the line is left in
//                                  the call: "callEnded" to everyone still in it or ringing
//   "AddParticipants"(call, e-mails) rings them
//
// Every notice carries an object with "callId". A test (or the demo) can also ring someone itself, end
// a call, and change StartCall's answer.
class CallSwitchboard : public QObject {
    Q_OBJECT
public:
    struct Person {
        QString userId;
        QString name;
        QString email;
        // A server path of the person's picture.
        QString photo;
    };

    struct Call {
        QString callId;
        QString threadId;
        bool video = false;
        QString callerId;
        // Members the call rings and who have not answered.
        QStringList ringing;
        // Members in the call (the caller first).
        QStringList joined;
        bool ended = false;
    };

    // Answers `hub`'s call methods from now on.
    explicit CallSwitchboard(HubServer& hub, QObject* parent = nullptr);

    // Someone the switchboard knows; `token` is how their connections are recognised (none: a person
    // who never connects, such as the demo's ringing colleague).
    void addPerson(const Person& person, const QString& token = {});
    void setThreadMembers(const QString& threadId, const QStringList& userIds);
    // Asked for threads not set with setThreadMembers.
    void setThreadLookup(std::function<QStringList(const QString& threadId)> lookup);
    // StartCall answers this instead of placing a call while set.
    void setStartAnswer(std::optional<QJsonValue> answer) { _startAnswer = std::move(answer); }

    // Places a call from `callerId` to `calleeIds`; "memberCount" is `memberCount` when above 0, else
    // the number of people in the call. Its id.
    QString ring(const QString& callerId, const QString& threadId, bool video, const QStringList& calleeIds,
                 int memberCount = 0);
    // Ends the call for everyone in it and everyone it rings: "callEnded".
    void endCall(const QString& callId);
    // Answers for someone who is not on the line (such as the demo's colleague): "Accept", "Decline" or
    // "Leave", with the same notices as when they answer themselves. False when there is no such call.
    bool answerFor(const QString& callId, const QString& userId, const QString& answer);
    std::optional<Person> person(const QString& userId) const;

    std::optional<Call> call(const QString& callId) const;
    QList<Call> calls() const { return _calls; }
    // The open connections of a person.
    QStringList connectionsOf(const QString& userId) const;
    // The person a connection belongs to; empty when unknown.
    QString userOf(const QString& connectionId) const;

Q_SIGNALS:
    void callStarted(const QString& callId);
    // A member answered: "accepted", "declined" or "left".
    void answered(const QString& callId, const QString& userId, const QString& answer);
    void callEnded(const QString& callId);

private:
    QJsonValue _start(const QJsonArray& arguments, const QString& connectionId);
    void _answer(const QString& answer, const QString& callId, const QString& userId,
                 const QString& connectionId);
    void _addParticipants(const QJsonArray& arguments, const QString& connectionId);
    Call* _find(const QString& callId);
    const Person* _person(const QString& userId) const;
    // Sends to every open connection of the people, except `except`.
    void _tell(const QStringList& userIds, const QString& notice, const QJsonObject& payload,
               const QString& except = {});
    void _ringPeople(const Call& call, const QStringList& userIds, int memberCount);

    HubServer& _hub;
    QList<Person> _people;
    QHash<QString, QString> _userByToken;
    QHash<QString, QStringList> _threads;
    std::function<QStringList(const QString&)> _lookup;
    std::optional<QJsonValue> _startAnswer;
    QList<Call> _calls;
    int _nextCall = 1;
};

} // namespace quorvel
