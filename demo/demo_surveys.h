#pragma once

#include "demo_user.h"

#include <QDir>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace quorvel {

class TestOrgServer;
struct RecordedRequest;
struct TestResponse;

// The demo organisation's surveys and announcements.
//
// surveys/surveys.json holds every survey: its list fields, its "organizerEmail" (who sees the results),
// its "items", the members' earlier "answers" by e-mail and the "results" the organisers read. A sent
// answer is kept in memory for the run, so reopening the survey shows it. Results export as a CSV
// table or a PDF made from them; only the organiser may read or export them.
//
// announcements/announcements.json holds the announcements; the list follows the "status" query. A PDF
// attachment is made from the announcement, a DOCX one is the file of its name in announcements/.
class DemoSurveys {
public:
    DemoSurveys(const QDir& data, const QList<DemoUser>& users, TestOrgServer& server);

private:
    QString _caller(const RecordedRequest& request) const;
    QJsonObject* _survey(const QString& id);

    TestResponse _list(const RecordedRequest& r);
    TestResponse _details(const RecordedRequest& r);
    TestResponse _submit(const RecordedRequest& r);
    TestResponse _results(const RecordedRequest& r);
    TestResponse _export(const RecordedRequest& r);
    TestResponse _announcements(const RecordedRequest& r) const;
    TestResponse _attachment(const RecordedRequest& r) const;

    QDir _data;
    const QList<DemoUser>& _users;
    QList<QJsonObject> _surveys;
    QList<QJsonObject> _notices;
};

} // namespace quorvel
