#pragma once

#include "demo_user.h"

#include <QDir>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

class TestOrgServer;
struct RecordedRequest;
struct TestResponse;

// The signature placeholders of the demo meetings: read from the "placeholders" of packs/<meeting>.json
// and kept in memory for the run, so boxes placed, signed, declined or deleted stay so until the server
// stops. Only the person a box is assigned to may sign it; declining is theirs or the meeting's.
class DemoSignatures {
public:
    DemoSignatures(const QDir& data, const QList<DemoUser>& users, TestOrgServer& server);

    // The boxes of a meeting (loaded from its pack on first use), or null for a meeting without boxes.
    QList<QJsonObject>* placeholders(const QString& meetingId) { return _meeting(meetingId); }
    // Boxes of a meeting that has no pack file (its minutes, for example).
    void seed(const QString& meetingId, QList<QJsonObject> placeholders);
    // Every meeting that has boxes: the packs with a data file and the seeded meetings.
    QStringList meetingIds() const;
    // Adds a step to a box's history, which the box carries under "history".
    static void addHistory(QJsonObject& placeholder, const QString& action, const QString& actor,
                           const QString& note = {}, const QString& image = {});

private:
    using Handler = TestResponse (DemoSignatures::*)(const RecordedRequest&, QList<QJsonObject>&);
    void _route(const QByteArray& method, const QString& pattern, Handler handler);
    QList<QJsonObject>* _meeting(const QString& meetingId);
    const DemoUser* _caller(const RecordedRequest& request) const;

    TestResponse _list(const RecordedRequest& r, QList<QJsonObject>& placeholders);
    TestResponse _create(const RecordedRequest& r, QList<QJsonObject>& placeholders);
    TestResponse _delete(const RecordedRequest& r, QList<QJsonObject>& placeholders);
    TestResponse _decline(const RecordedRequest& r, QList<QJsonObject>& placeholders);
    TestResponse _sign(const RecordedRequest& r, QList<QJsonObject>& placeholders);

    QDir _data;
    const QList<DemoUser>& _users;
    TestOrgServer& _server;
    QHash<QString, QList<QJsonObject>> _placeholders;
    int _nextId = 1;
};

} // namespace quorvel
