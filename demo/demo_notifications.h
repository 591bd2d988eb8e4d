#pragma once

#include "demo_user.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class QTimer;

namespace quorvel {

class TestOrgServer;
struct RecordedRequest;
struct TestResponse;

// The demo organisation's notification list (notifications/list.json) and presence, kept in memory for
// the run. Each member has their own read marks; a new notice arrives every two minutes, so a desktop
// notification shows while the client runs. Presence keeps each member's heartbeats and chosen status
// (offline 90 seconds after the last heartbeat) and answers for the colleagues of the chat with one of
// each status.
class DemoNotifications : public QObject {
public:
    using FileReader = std::function<QByteArray(const QString& file)>;

    DemoNotifications(const QList<DemoUser>& users, TestOrgServer& server, FileReader read);

    // Adds the next notice at once, as the two-minute timer does.
    void arrive();

private:
    struct Beat {
        QDateTime at;
        QString activity;
        QString manualStatus = QStringLiteral("auto");
    };

    TestResponse _list(const RecordedRequest& r) const;
    TestResponse _markRead(const RecordedRequest& r);
    TestResponse _markAllRead(const RecordedRequest& r);
    TestResponse _heartbeat(const RecordedRequest& r);
    TestResponse _status(const RecordedRequest& r);
    TestResponse _query(const RecordedRequest& r) const;

    const DemoUser* _user(const RecordedRequest& r) const;
    QString _statusOf(const QString& userId) const;

    const QList<DemoUser>& _users;
    QList<QJsonObject> _items; // newest first; "createdOn" set
    QList<QJsonObject> _arrivals;
    int _nextArrival = 0;
    int _nextId = 2000;
    QHash<QString, QSet<QString>> _readBy; // user id -> notification ids read
    QSet<QString> _readAtStart;
    QHash<QString, Beat> _beats;
    QHash<QString, QString> _colleagues; // colleague id -> status
    QTimer* _timer;
};

} // namespace quorvel
