#pragma once

#include "demo_user.h"

#include <QDir>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace quorvel {

class DemoSignatures;
class TestOrgServer;
struct RecordedRequest;
struct TestResponse;

// The members' side of the demo's signature boxes: each member's signature tasks across the meetings,
// asking to re-open a signature already given, the organiser's inbox of such requests and its
// decisions, each box's history, and the minutes of signature_tasks/minutes.json with their boxes and a
// generated minutes PDF. The boxes are DemoSignatures' own, so a signature given in the reader or on
// the minutes shows in the tasks at once.
class DemoSignatureTasks {
public:
    DemoSignatureTasks(const QDir& data, const QList<DemoUser>& users, TestOrgServer& server,
                       DemoSignatures& signatures);

private:
    struct Meeting {
        QString title;
        QString date;
        QString documentName;
        int pages = 0;
    };
    const DemoUser* _caller(const RecordedRequest& request) const;
    Meeting _meetingInfo(const QString& meetingId) const;
    QJsonObject* _box(const RecordedRequest& request);

    TestResponse _tasks(const RecordedRequest& r);
    TestResponse _requests(const RecordedRequest& r);
    TestResponse _history(const RecordedRequest& r);
    TestResponse _requestReopen(const RecordedRequest& r);
    TestResponse _decideReopen(const RecordedRequest& r);
    TestResponse _minutesPdf(const RecordedRequest& r);

    QDir _data;
    const QList<DemoUser>& _users;
    DemoSignatures& _signatures;
    QString _organiserEmail;
    QHash<QString, Meeting> _minutes;
};

} // namespace quorvel
