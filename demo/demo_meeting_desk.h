#pragma once

#include "demo_user.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace quorvel {

class TestOrgServer;
struct RecordedRequest;
struct TestResponse;

// What the demo organisation's members do to meetings during a run, kept in memory and given back by
// the reads: answers to invitations, delegations and their decisions, publishing, and the agenda
// approval chains (submit and decide). Each member sees the state from their own side: the organiser
// (the meeting's organizer e-mail) gets the organiser's role and the chain's organiser actions, a
// reviewer of the chain's current stage gets the decision to take, a delegate sees the delegation
// handed to them. Every write tells the meeting-notification hub "OnMeetingUpdated", so open lists and
// meeting pages reload; the hub answers the channel calls.
//
// The starting state comes from the data files: meetings/by_id/<id>/response_state.json (the rows of
// the participants) and meetings/by_id/<id>/approval_status.json (the chain), plus the delegation that
// Daniel hands Sofia for the cyber incident briefing.
class DemoMeetingDesk {
public:
    // `read` gives the body of a data file as the demo serves it (days and address filled in).
    using FileReader = std::function<QByteArray(const QString& file)>;

    DemoMeetingDesk(QList<DemoUser> users, TestOrgServer& server, FileReader read);

    // The meeting's approval chain as `email` sees it now; empty when the meeting has none.
    QJsonObject chainFor(const QString& meetingId, const QString& email);

private:
    struct Row {
        QString email;
        qint64 status = 0;
        QString label;
        QString delegatedToName;
        QString delegatedToEmail;
        QString note;
        enum class Kind { member, pendingDelegate, activeDelegate } kind = Kind::member;
        QString delegator; // for a delegate's row
    };

    const DemoUser* _caller(const RecordedRequest& request) const;
    QString _nameOf(const QString& email) const;
    QList<Row>& _rows(const QString& meetingId);
    QJsonObject& _chain(const QString& meetingId);
    QJsonObject _stateFor(const QString& meetingId, const QString& email);
    QJsonObject _chainFor(const QString& meetingId, const QString& email);
    void _notify(const QString& meetingId);

    TestResponse _invitations(const RecordedRequest& r);
    TestResponse _overview(const RecordedRequest& r);
    TestResponse _responseState(const RecordedRequest& r);
    TestResponse _respond(const RecordedRequest& r);
    TestResponse _delegate(const RecordedRequest& r);
    TestResponse _revoke(const RecordedRequest& r);
    TestResponse _decision(const RecordedRequest& r);
    TestResponse _publish(const RecordedRequest& r);
    TestResponse _approvalStatus(const RecordedRequest& r);
    TestResponse _submit(const RecordedRequest& r);
    TestResponse _decide(const RecordedRequest& r);

    QList<DemoUser> _users;
    TestOrgServer& _server;
    FileReader _read;
    QSet<QString> _published;
    QHash<QString, QList<Row>> _participants;
    QHash<QString, QJsonObject> _chains;
};

} // namespace quorvel
