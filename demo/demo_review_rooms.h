#pragma once

#include "demo_user.h"

#include <QDir>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

namespace quorvel {

class TestOrgServer;
struct RecordedRequest;
struct TestResponse;

// The review rooms of the demo's members (review_rooms/tasks.json: each member's tasks by e-mail), with
// each room's pack PDF: its documents one after another and a last page, the cover sheet, whose lines
// link back to the client ("quorvel://reviewroom/...") to set a status. Decisions and statuses change
// the caller's tasks for the run. Signatures are annotations of the room's pack (packs/<room id>.json,
// served by DemoPack).
class DemoReviewRooms {
public:
    using FileReader = std::function<QByteArray(const QString& file)>;

    DemoReviewRooms(const QList<DemoUser>& users, TestOrgServer& server, FileReader read);

private:
    QList<QJsonObject>* _tasksOf(const RecordedRequest& r);
    QJsonObject* _task(const RecordedRequest& r, const QString& roomId);

    TestResponse _list(const RecordedRequest& r);
    TestResponse _submit(const RecordedRequest& r);
    TestResponse _setStatus(const RecordedRequest& r);
    TestResponse _pack(const RecordedRequest& r);
    TestResponse _document(const RecordedRequest& r, bool reviewed);

    const QList<DemoUser>& _users;
    FileReader _read;
    // By lower-case e-mail, read on first use.
    QHash<QString, QList<QJsonObject>> _tasks;
};

} // namespace quorvel
