#pragma once

#include "demo_user.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QTimer;

namespace quorvel {

class TestOrgServer;
struct RecordedRequest;
struct TestResponse;

// The demo organisation's chat, kept in memory for the run (messaging/threads.json): direct and group
// conversations between the members and their colleagues, with unread counts. Reads, sending and
// marking read change what the next read gives; members react to, edit and delete messages, and
// upload files, which are kept for the run and served with the conversations' own files
// (messaging/files/). It is live on "/hubs/chat": a colleague answers a
// message in a direct conversation (typing after a second, then read and a reply a few seconds later),
// and every minute or so a colleague writes in one of the conversations, so the chat badge grows.
class DemoMessaging : public QObject {
public:
    using FileReader = std::function<QByteArray(const QString& file)>;

    // `read` gives a data file with its text tokens filled in, `readRaw` one as it is on disk.
    DemoMessaging(const QList<DemoUser>& users, TestOrgServer& server, FileReader read, FileReader readRaw);

private:
    struct Thread {
        QJsonObject info; // threadId, threadType, title, participants, memberCount
        QString language;
        QList<QJsonObject> messages;
        int unread = 0;
    };

    TestResponse _threads(const RecordedRequest& r) const;
    TestResponse _snapshot(const RecordedRequest& r) const;
    TestResponse _contacts(const RecordedRequest& r) const;
    TestResponse _messages(const RecordedRequest& r) const;
    TestResponse _search(const RecordedRequest& r) const;
    TestResponse _markRead(const RecordedRequest& r);
    TestResponse _send(const RecordedRequest& r);
    TestResponse _create(const RecordedRequest& r);
    // The thread that keeps a guest call's chat, and the guests' lines written into it.
    TestResponse _callThread(const RecordedRequest& r);
    TestResponse _appendExternal(const RecordedRequest& r);
    TestResponse _rename(const RecordedRequest& r);
    TestResponse _react(const RecordedRequest& r);
    TestResponse _edit(const RecordedRequest& r);
    TestResponse _delete(const RecordedRequest& r);
    TestResponse _upload(const RecordedRequest& r);
    TestResponse _file(const RecordedRequest& r) const;
    // The colleagues' pictures (messaging/photos/), at the paths their contacts name.
    TestResponse _photo(const RecordedRequest& r) const;

    // What a request about one message names: its body, the member asking, the message (in whichever
    // conversation; none when unknown) and its conversation.
    struct Target {
        QJsonObject body;
        const DemoUser* user = nullptr;
        QJsonObject* message = nullptr;
        QString threadId;
    };
    Target _target(const RecordedRequest& r);
    QJsonObject* _message(const QString& messageId, QString* threadId);
    // Tells the hub about a change of the target's message; `payload` gets its thread and message ids.
    void _tell(const QString& notice, const Target& t, QJsonObject payload);

    // The colleagues whose name or e-mail holds the lower-case query; all for an empty one.
    QJsonArray _contactList(const QString& query) const;
    QJsonObject _threadJson(const Thread& t) const;
    QJsonArray _threadList() const;
    Thread* _find(const QString& threadId);
    // A colleague of the conversation (not the member) writes `text` after showing "typing".
    void _colleagueWrites(const QString& threadId, int typingMs, int replyMs, bool readFirst);
    void _unpromptedMessage();
    QJsonObject _append(Thread& t, const QJsonObject& sender, const QString& text);

    const QList<DemoUser>& _users;
    TestOrgServer& _server;
    FileReader _readRaw;
    // Files uploaded during the run, by the name in their address.
    QHash<QString, QByteArray> _uploads;
    QList<Thread> _list;
    QList<QJsonObject> _colleagues;
    QStringList _englishReplies;
    QStringList _arabicReplies;
    QTimer* _ambient;
    int _nextId = 1;
};

} // namespace quorvel
