/*
 * Plays the chat side of the demo in memory: threads are loaded from a data file at construction,
 * then read and changed by the bearer routes. Sends, edits, deletions and reactions change the
 * stored message first and then go out to everyone on the chat hub. Colleagues are simulated with
 * timers, which answer in direct conversations and now and then write unprompted. Messages within
 * a thread stay in order of time, oldest first, because previews, sorting and the history window
 * rely on the last one being the newest.
 */
#include "demo_messaging.h"

#include "org_server/test_org_server.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kHub = u"/hubs/chat"_s;

// Both ends are included; bounded() leaves out its upper end, hence the + 1. When this picks an
// index, the list must not be empty: one entry gives between(0, 0), which is 0.
int between(int low, int high)
{
    return QRandomGenerator::global()->bounded(low, high + 1);
}

// UTC with milliseconds has a fixed width, so these strings sort in order of time. _threadList
// compares them as plain text and depends on that.
QString iso(const QDateTime& t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

TestResponse refused(const QString& message, int status)
{
    return TestResponse::json(QJsonObject{{u"message"_s, message}}, status);
}

// Whatever follows the last dot, in lower case: "Report.PDF" gives "pdf", "a.tar.gz" gives "gz",
// and a name without a dot gives an empty string.
QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// Decided by the extension alone; the bytes are not looked at.
QByteArray contentTypeOf(const QString& name)
{
    const QString ext = extensionOf(name);
    if (ext == "pdf"_L1)
        return "application/pdf";
    if (ext == "png"_L1)
        return "image/png";
    if (ext == "jpg"_L1 || ext == "jpeg"_L1)
        return "image/jpeg";
    if (ext == "m4a"_L1)
        return "audio/mp4";
    return "application/octet-stream";
}

} // namespace

// `read` is needed only while the threads are loaded, whereas `readRaw` is kept for later file and
// photo requests. The routes and timers hold `this`, so the object must not be moved or destroyed
// while the server can still call it.
DemoMessaging::DemoMessaging(const QList<DemoUser>& users, TestOrgServer& server, FileReader read,
                             FileReader readRaw)
    : _users(users)
    , _server(server)
    , _readRaw(std::move(readRaw))
    , _ambient(new QTimer(this))
{
    // A missing or malformed file gives an empty object: there are then no colleagues or threads,
    // but the routes still answer.
    const QJsonObject data = QJsonDocument::fromJson(read(u"messaging/threads.json"_s)).object();
    for (const QJsonValue& c : data.value("colleagues"_L1).toArray())
        _colleagues.append(c.toObject());
    for (const QJsonValue& line : data.value("replies"_L1).toObject().value("en"_L1).toArray())
        _englishReplies.append(line.toString());
    for (const QJsonValue& line : data.value("replies"_L1).toObject().value("ar"_L1).toArray())
        _arabicReplies.append(line.toString());

    // "me" in the data file stands for the first demo user, so the loaded messages from "me"
    // belong to that user and can be edited or deleted only with that user's token.
    const QJsonObject me = users.isEmpty() ? QJsonObject()
                                           : QJsonObject{{u"userId"_s, users.first().id},
                                                         {u"name"_s, users.first().fullName},
                                                         {u"email"_s, users.first().email}};
    // Looks in _colleagues, which is why they are loaded before the threads. An unknown id gives
    // an empty object.
    const auto person = [this, &me](const QString& id) {
        if (id == "me"_L1)
            return me;
        for (const QJsonObject& c : _colleagues) {
            if (c.value("userId"_L1).toString() == id)
                return c;
        }
        return QJsonObject();
    };
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QJsonValue& value : data.value("threads"_L1).toArray()) {
        const QJsonObject t = value.toObject();
        Thread thread;
        QJsonArray participants;
        for (const QJsonValue& id : t.value("participants"_L1).toArray()) {
            QJsonObject p = person(id.toString());
            // The data file says "online" while the answers say "isOnline"; _create makes the same
            // translation.
            p.insert(u"isOnline"_s, p.value("online"_L1).toBool());
            participants.append(p);
        }
        // These are the fixed parts of a thread. Unread count and last message are left out
        // because _threadJson works them out on each read. The member count is one more than the
        // listed participants, so two listed give 3.
        thread.info = {{u"threadId"_s, t.value("threadId"_L1)},
                       {u"threadType"_s, t.value("threadType"_L1)},
                       {u"title"_s, t.value("title"_L1)},
                       {u"participants"_s, participants},
                       {u"memberCount"_s, participants.size() + 1}};
        thread.language = t.value("language"_L1).toString();
        thread.unread = t.value("unreadCount"_L1).toInt();
        QList<QJsonObject> written;
        for (const QJsonValue& m : t.value("messages"_L1).toArray())
            written.append(m.toObject());
        // A long-running conversation: its lines repeated, one every twelve minutes, into a long history.
        const int generate = t.value("generate"_L1).toInt();
        QList<QJsonObject> lines = written;
        // The test for an empty list also keeps the modulo below from dividing by zero. A count no
        // larger than the written lines leaves them as they are, with their own times.
        if (generate > written.size() && !written.isEmpty()) {
            lines.clear();
            for (int i = 0; i < generate; ++i) {
                // With 3 written lines and a count of 5, the lines are 0, 1, 2, 0, 1 and their
                // ages 60, 48, 36, 24 and 12 minutes, so the result runs from oldest to newest.
                QJsonObject m = written.at(i % written.size());
                m.insert(u"minutesAgo"_s, (generate - i) * 12);
                lines.append(m);
            }
        }
        for (const QJsonObject& m : lines) {
            const QJsonObject from = person(m.value("from"_L1).toString());
            // Has the same fields as a message made by _append, so the loaded history and new
            // messages look alike to a reader. Reactions are JSON kept inside a string, which
            // _react parses and writes back; no reactions is an empty string.
            QJsonObject message{
                {u"messageId"_s, u"dm-%1"_s.arg(_nextId++)},
                {u"threadId"_s, t.value("threadId"_L1)},
                {u"senderUserId"_s, from.value("userId"_L1)},
                {u"senderName"_s, from.value("name"_L1)},
                {u"senderEmail"_s, from.value("email"_L1)},
                {u"senderPhotoUrl"_s, from.value("photoUrl"_L1).toString()},
                {u"messageText"_s, m.value("text"_L1)},
                {u"sentOn"_s, iso(now.addSecs(-60 * m.value("minutesAgo"_L1).toInt()))},
                {u"isEdited"_s, m.value("edited"_L1).toBool()},
                {u"isRetracted"_s, m.value("retracted"_L1).toBool()},
                {u"reactionsJson"_s,
                 m.contains("reactions"_L1)
                     ? QString::fromUtf8(
                           QJsonDocument(m.value("reactions"_L1).toObject()).toJson(QJsonDocument::Compact))
                     : QString()},
            };
            // The attachment's fields are laid flat on the message, as _send does with those of a
            // request. A field with the same name as one above would replace it.
            const QJsonObject attachment = m.value("attachment"_L1).toObject();
            for (auto it = attachment.begin(); it != attachment.end(); ++it)
                message.insert(it.key(), it.value());
            thread.messages.append(message);
        }
        _list.append(thread);
    }

    const auto auth = TestOrgServer::Auth::Bearer;
    // Makes a route handler from a member function. It is generic because some handlers are const
    // and others are not, which gives their pointers different types.
    const auto bind = [this](auto method) {
        return [this, method](const RecordedRequest& r) { return (this->*method)(r); };
    };
    server.route("GET", u"/api/messaging/Threads"_s, bind(&DemoMessaging::_threads), auth);
    server.route("GET", u"/api/messaging/Snapshot"_s, bind(&DemoMessaging::_snapshot), auth);
    server.route("GET", u"/api/messaging/Contacts"_s, bind(&DemoMessaging::_contacts), auth);
    server.route("GET", u"/api/messaging/Messages"_s, bind(&DemoMessaging::_messages), auth);
    server.route("GET", u"/api/messaging/Search"_s, bind(&DemoMessaging::_search), auth);
    server.route("POST", u"/api/messaging/MarkRead"_s, bind(&DemoMessaging::_markRead), auth);
    server.route("POST", u"/api/messaging/Send"_s, bind(&DemoMessaging::_send), auth);
    server.route("POST", u"/api/messaging/Thread"_s, bind(&DemoMessaging::_create), auth);
    server.route("POST", u"/api/messaging/Rename"_s, bind(&DemoMessaging::_rename), auth);
    server.route("POST", u"/api/messaging/React"_s, bind(&DemoMessaging::_react), auth);
    server.route("POST", u"/api/messaging/Edit"_s, bind(&DemoMessaging::_edit), auth);
    server.route("POST", u"/api/messaging/Delete"_s, bind(&DemoMessaging::_delete), auth);
    server.route("POST", u"/api/messaging/Upload"_s, bind(&DemoMessaging::_upload), auth);
    server.route("GET", u"/api/messaging/files/{name}"_s, bind(&DemoMessaging::_file), auth);
    server.route("GET", u"/user-content/photos/{name}"_s, bind(&DemoMessaging::_photo), auth);
    server.route("POST", u"/api/messaging/CallThread"_s, bind(&DemoMessaging::_callThread), auth);
    server.route("POST", u"/api/messaging/AppendExternal"_s, bind(&DemoMessaging::_appendExternal), auth);

    // Fires once per start, and _unpromptedMessage starts it again, so each pause is drawn anew
    // from 60 to 90 seconds.
    _ambient->setSingleShot(true);
    connect(_ambient, &QTimer::timeout, this, &DemoMessaging::_unpromptedMessage);
    _ambient->start(std::chrono::seconds(between(60, 90)));
}

// Adds the changing values to a copy of the fixed ones, so they cannot go stale in `info`. A
// thread without messages has neither lastMessageOn nor lastMessagePreview.
QJsonObject DemoMessaging::_threadJson(const Thread& t) const
{
    QJsonObject json = t.info;
    json.insert(u"unreadCount"_s, t.unread);
    if (!t.messages.isEmpty()) {
        const QJsonObject& last = t.messages.last();
        json.insert(u"lastMessageOn"_s, last.value("sentOn"_L1));
        // As the server previews it: the text, else the attachment's name ("Voice message", a file's name).
        QString preview = last.value("messageText"_L1).toString();
        if (preview.isEmpty())
            preview = last.value("attachmentName"_L1).toString();
        // The flag is tested as well as the text, because a message loaded as retracted may still
        // carry its text.
        json.insert(u"lastMessagePreview"_s, last.value("isRetracted"_L1).toBool() ? QString() : preview);
    }
    return json;
}

QJsonArray DemoMessaging::_threadList() const
{
    // The most recently active conversation first.
    QList<const Thread*> order;
    for (const Thread& t : _list)
        order.append(&t);
    // Newest first, comparing the time strings. An empty string is smaller than any time, so a
    // thread without messages sorts to the end, even one just put at the front of _list; ties keep
    // their order in _list. Sorting pointers avoids copying whole histories.
    std::stable_sort(order.begin(), order.end(), [](const Thread* a, const Thread* b) {
        const QString at =
            a->messages.isEmpty() ? QString() : a->messages.last().value("sentOn"_L1).toString();
        const QString bt =
            b->messages.isEmpty() ? QString() : b->messages.last().value("sentOn"_L1).toString();
        return at > bt;
    });
    QJsonArray out;
    for (const Thread* t : order)
        out.append(_threadJson(*t));
    return out;
}

// Gives a pointer into _list, or null when no thread has the id. Adding a thread can move the
// entries, so the pointer must not be kept beyond the current request; delayed work keeps the id
// and looks again.
DemoMessaging::Thread* DemoMessaging::_find(const QString& threadId)
{
    for (Thread& t : _list) {
        if (t.info.value("threadId"_L1).toString() == threadId)
            return &t;
    }
    return nullptr;
}

TestResponse DemoMessaging::_threads(const RecordedRequest&) const
{
    return TestResponse::json(_threadList());
}

TestResponse DemoMessaging::_snapshot(const RecordedRequest&) const
{
    // The empty query lets every colleague through, so a client gets the whole contact list with
    // the threads in one answer.
    return TestResponse::json(QJsonObject{{u"threads"_s, _threadList()}, {u"contacts"_s, _contactList({})}});
}

TestResponse DemoMessaging::_contacts(const RecordedRequest& r) const
{
    return TestResponse::json(_contactList(r.queryValue(u"query"_s).trimmed().toLower()));
}

// Expects `query` already in lower case, as _contacts passes it, since only the names and
// addresses are lowered here. It matches anywhere in either of them.
QJsonArray DemoMessaging::_contactList(const QString& query) const
{
    QJsonArray out;
    for (const QJsonObject& c : _colleagues) {
        const QString name = c.value("name"_L1).toString();
        const QString email = c.value("email"_L1).toString();
        if (!query.isEmpty() && !name.toLower().contains(query) && !email.toLower().contains(query))
            continue;
        out.append(QJsonObject{{u"userId"_s, c.value("userId"_L1)},
                               {u"fullName"_s, name},
                               {u"email"_s, email},
                               {u"primaryCommitteeName"_s, c.value("primaryCommitteeName"_L1)},
                               {u"isOnline"_s, c.value("online"_L1).toBool()},
                               {u"initials"_s, c.value("initials"_L1)},
                               {u"photoUrl"_s, c.value("photoUrl"_L1).toString()}});
    }
    return out;
}

TestResponse DemoMessaging::_messages(const RecordedRequest& r) const
{
    const QString id = r.queryValue(u"threadId"_s);
    for (const Thread& t : _list) {
        if (t.info.value("threadId"_L1).toString() != id)
            continue;
        QJsonArray out;
        // Gives the newest 150 messages, oldest of them first: of 400 the loop starts at 250. With
        // 40 the difference is -110, which the signed type can hold and max turns into 0.
        for (qsizetype i = std::max<qsizetype>(0, t.messages.size() - 150); i < t.messages.size(); ++i)
            out.append(t.messages.at(i));
        return TestResponse::json(QJsonObject{{u"messages"_s, out}});
    }
    return TestResponse::json(QJsonObject{{u"message"_s, u"No such conversation."_s}}, 404);
}

// Unlike the contact list, an empty query finds nothing. Hits come in the order of _list and,
// within a thread, from the oldest message on; the search ends at the thirtieth, so later threads
// may not be reached.
TestResponse DemoMessaging::_search(const RecordedRequest& r) const
{
    const QString q = r.queryValue(u"q"_s).trimmed().toLower();
    QJsonArray hits;
    for (const Thread& t : _list) {
        for (const QJsonObject& m : t.messages) {
            const QString text = m.value("messageText"_L1).toString();
            if (q.isEmpty() || m.value("isRetracted"_L1).toBool() || !text.toLower().contains(q))
                continue;
            hits.append(QJsonObject{{u"threadId"_s, t.info.value("threadId"_L1)},
                                    {u"threadTitle"_s, t.info.value("title"_L1)},
                                    {u"threadType"_s, t.info.value("threadType"_L1)},
                                    {u"senderName"_s, m.value("senderName"_L1)},
                                    {u"snippet"_s, text.left(120)},
                                    {u"messageId"_s, m.value("messageId"_L1)},
                                    {u"sentOn"_s, m.value("sentOn"_L1)}});
            if (hits.size() >= 30)
                return TestResponse::json(QJsonObject{{u"hits"_s, hits}});
        }
    }
    return TestResponse::json(QJsonObject{{u"hits"_s, hits}});
}

// An unknown thread is answered with 200 as well. The count belongs to the thread, not to a user.
TestResponse DemoMessaging::_markRead(const RecordedRequest& r)
{
    if (Thread* t = _find(r.queryValue(u"threadId"_s)))
        t->unread = 0;
    return TestResponse::empty(200);
}

// Stores a new message stamped with the current time, which keeps the thread in order. The hub and
// the unread count are left to the callers, as they differ there. The result is a copy, so later
// changes to it do not reach the thread by themselves.
QJsonObject DemoMessaging::_append(Thread& t, const QJsonObject& sender, const QString& text)
{
    const QJsonObject message{
        {u"messageId"_s, u"dm-%1"_s.arg(_nextId++)},
        {u"threadId"_s, t.info.value("threadId"_L1)},
        {u"senderUserId"_s, sender.value("userId"_L1)},
        {u"senderName"_s, sender.value("name"_L1)},
        {u"senderEmail"_s, sender.value("email"_L1)},
        {u"senderPhotoUrl"_s, sender.value("photoUrl"_L1).toString()},
        {u"messageText"_s, text},
        {u"sentOn"_s, iso(QDateTime::currentDateTimeUtc())},
        {u"isEdited"_s, false},
        {u"isRetracted"_s, false},
        {u"reactionsJson"_s, u""_s},
    };
    t.messages.append(message);
    return message;
}

TestResponse DemoMessaging::_send(const RecordedRequest& r)
{
    const QJsonObject body = r.json().toObject();
    Thread* t = _find(body.value("threadId"_L1).toString());
    // The sender comes from the token, not from the body, so a request cannot name somebody else
    // as the author.
    const DemoUser* user = demoUserWithToken(_users, r.bearerToken());
    if (!t || !user)
        return TestResponse::json(QJsonObject{{u"message"_s, u"No such conversation."_s}}, 404);
    const QJsonObject sender{{u"userId"_s, user->id}, {u"name"_s, user->fullName}, {u"email"_s, user->email}};
    QJsonObject message = _append(*t, sender, body.value("messageText"_L1).toString());
    // Only fields the request has are copied, so a plain text message carries no empty attachment.
    for (const char* key :
         {"attachmentKind", "attachmentUrl", "attachmentName", "attachmentSize", "attachmentDurationMs"}) {
        if (body.contains(QLatin1StringView(key)))
            message.insert(QLatin1StringView(key), body.value(QLatin1StringView(key)));
    }
    // _append stored the message before the attachment was added; without this the hub and the
    // answer would show the attachment but the history would not.
    t->messages.last() = message;
    const QString threadId = t->info.value("threadId"_L1).toString();
    _server.hub(kHub).sendToAll(u"direct.message"_s,
                                QJsonArray{QJsonObject{{u"threadId"_s, threadId}, {u"message"_s, message}}});
    // Only direct conversations get an answer. The typing notice comes after one second and the
    // reply after three to six, so the notice is always first.
    if (t->info.value("threadType"_L1).toString() == "Direct"_L1)
        _colleagueWrites(threadId, 1000, between(3000, 6000), true);
    return TestResponse::json(QJsonObject{{u"message"_s, message}});
}

// Starts an empty group for a call. It lists no participants and counts one member, and as it has
// no colleagues to choose from, _colleagueWrites never writes in it.
TestResponse DemoMessaging::_callThread(const RecordedRequest& r)
{
    const QString title = r.json().toObject().value("title"_L1).toString().trimmed();
    Thread thread;
    // Threads and messages draw from the same counter, so a number is used once among them; the
    // prefixes dt- and dm- tell the two apart.
    thread.info = {{u"threadId"_s, u"dt-%1"_s.arg(_nextId++)},
                   {u"threadType"_s, u"Group"_s},
                   {u"title"_s, title.isEmpty() ? u"Guest call"_s : title},
                   {u"participants"_s, QJsonArray{}},
                   {u"memberCount"_s, 1}};
    _list.prepend(thread);
    return TestResponse::json(QJsonObject{{u"threadId"_s, thread.info.value("threadId"_L1)}});
}

TestResponse DemoMessaging::_appendExternal(const RecordedRequest& r)
{
    const QJsonObject body = r.json().toObject();
    Thread* t = _find(body.value("threadId"_L1).toString());
    if (!t)
        return TestResponse::json(QJsonObject{{u"message"_s, u"No such conversation."_s}}, 404);
    // The writer has a name but no user id. _edit and _delete compare that id with the caller's,
    // so a user with an id gets 403 for such a message.
    const QJsonObject sender{{u"userId"_s, QString()}, {u"name"_s, body.value("senderName"_L1).toString()}};
    const QJsonObject message = _append(*t, sender, body.value("text"_L1).toString());
    _server.hub(kHub).sendToAll(
        u"direct.message"_s,
        QJsonArray{QJsonObject{{u"threadId"_s, t->info.value("threadId"_L1)}, {u"message"_s, message}}});
    return TestResponse::json(QJsonObject{{u"message"_s, message}});
}

TestResponse DemoMessaging::_create(const RecordedRequest& r)
{
    const QJsonObject body = r.json().toObject();
    // Ids and lower-cased addresses share one list, and a colleague is taken when either is in it.
    QStringList wanted;
    for (const QJsonValue& v : body.value("participantUserIds"_L1).toArray())
        wanted.append(v.toString());
    for (const QJsonValue& v : body.value("participantEmails"_L1).toArray())
        wanted.append(v.toString().toLower());
    QJsonArray participants;
    QStringList ids;
    // Walks the colleagues rather than the request, so someone named by both id and address is
    // added once, unknown entries drop out, and the order is that of the data file.
    for (const QJsonObject& c : _colleagues) {
        if (!wanted.contains(c.value("userId"_L1).toString()) &&
            !wanted.contains(c.value("email"_L1).toString().toLower()))
            continue;
        QJsonObject p = c;
        p.insert(u"isOnline"_s, c.value("online"_L1).toBool());
        participants.append(p);
        ids.append(c.value("userId"_L1).toString());
    }
    if (participants.isEmpty())
        return TestResponse::json(QJsonObject{{u"message"_s, u"Choose at least one colleague."_s}}, 400);
    // One colleague: the direct conversation with them, if there is one already.
    if (participants.size() == 1) {
        // Returns the existing thread with its history and leaves its title alone, even if the
        // request brings another one.
        for (const Thread& t : std::as_const(_list)) {
            const QJsonArray people = t.info.value("participants"_L1).toArray();
            if (t.info.value("threadType"_L1).toString() == "Direct"_L1 && people.size() == 1 &&
                people.first().toObject().value("userId"_L1).toString() == ids.first())
                return TestResponse::json(QJsonObject{{u"thread"_s, _threadJson(t)}});
        }
    }
    Thread thread;
    // Counts the colleagues actually found, not those asked for: three ids of which one is known
    // make a direct thread.
    const bool group = participants.size() > 1;
    QStringList names;
    // First words of the names, for the title of a group that was given none. A direct thread
    // without a title takes the colleague's full name instead.
    for (const QJsonValue& p : std::as_const(participants))
        names.append(p.toObject().value("name"_L1).toString().section(u' ', 0, 0));
    const QString title = body.value("title"_L1).toString().trimmed();
    thread.info = {{u"threadId"_s, u"dt-%1"_s.arg(_nextId++)},
                   {u"threadType"_s, group ? u"Group"_s : u"Direct"_s},
                   {u"title"_s, !title.isEmpty() ? title
                                : group          ? names.join(u", "_s)
                                        : participants.first().toObject().value("name"_L1).toString()},
                   {u"participants"_s, participants},
                   {u"memberCount"_s, participants.size() + 1}};
    _list.prepend(thread);
    return TestResponse::json(QJsonObject{{u"thread"_s, _threadJson(_list.first())}});
}

TestResponse DemoMessaging::_rename(const RecordedRequest& r)
{
    const QJsonObject body = r.json().toObject();
    Thread* t = _find(body.value("threadId"_L1).toString());
    // An unknown thread and a direct one get the same answer, since a direct thread's title is not
    // meant to be changed.
    if (!t || t->info.value("threadType"_L1).toString() != "Group"_L1)
        return TestResponse::json(QJsonObject{{u"message"_s, u"Only a group can be renamed."_s}}, 400);
    t->info.insert(u"title"_s, body.value("title"_L1).toString());
    return TestResponse::empty(200);
}

// Searches all threads, because requests name only the message. The pointer leads into the stored
// list, so writing through it changes the history itself; it holds only until messages or threads
// are added. `threadId` may be null and is left untouched when nothing is found.
QJsonObject* DemoMessaging::_message(const QString& messageId, QString* threadId)
{
    for (Thread& t : _list) {
        for (QJsonObject& m : t.messages) {
            if (m.value("messageId"_L1).toString() == messageId) {
                if (threadId)
                    *threadId = t.info.value("threadId"_L1).toString();
                return &m;
            }
        }
    }
    return nullptr;
}

// Gathers what _react, _edit and _delete have in common. Both `user` and `message` can be null,
// and each handler has to test them before going on.
DemoMessaging::Target DemoMessaging::_target(const RecordedRequest& r)
{
    Target t;
    t.body = r.json().toObject();
    t.user = demoUserWithToken(_users, r.bearerToken());
    t.message = _message(t.body.value("messageId"_L1).toString(), &t.threadId);
    return t;
}

// Reads the id through t.message, so call it only once that is known not to be null. The payload
// brings just what changed; the two ids are added here so that clients can find the message.
void DemoMessaging::_tell(const QString& notice, const Target& t, QJsonObject payload)
{
    payload.insert(u"threadId"_s, t.threadId);
    payload.insert(u"messageId"_s, t.message->value("messageId"_L1));
    _server.hub(kHub).sendToAll(notice, {payload});
}

TestResponse DemoMessaging::_react(const RecordedRequest& r)
{
    const Target t = _target(r);
    const QString emoji = t.body.value("emoji"_L1).toString();
    if (!t.message || !t.user || emoji.isEmpty())
        return refused(u"No such message."_s, 404);
    // The same reaction again takes it back.
    QJsonObject reactions =
        QJsonDocument::fromJson(t.message->value("reactionsJson"_L1).toString().toUtf8()).object();
    // The stored object maps each emoji to the ids of those who gave it. If u1 has given one and
    // u2 sends it, the list becomes u1, u2; when u1 sends it again, only u2 is left.
    QJsonArray givers = reactions.value(emoji).toArray();
    bool had = false;
    // Runs backwards so that removing an entry does not shift the ones still to be visited.
    for (qsizetype i = givers.size() - 1; i >= 0; --i) {
        if (givers.at(i).toString() == t.user->id) {
            givers.removeAt(i);
            had = true;
        }
    }
    if (!had)
        givers.append(t.user->id);
    // An emoji nobody gives any more is removed with its key, so clients do not get one with an
    // empty list.
    if (givers.isEmpty())
        reactions.remove(emoji);
    else
        reactions.insert(emoji, givers);
    const QString text = QString::fromUtf8(QJsonDocument(reactions).toJson(QJsonDocument::Compact));
    t.message->insert(u"reactionsJson"_s, text);
    _tell(u"direct.reaction"_s, t, {{u"reactionsJson"_s, text}});
    return TestResponse::empty(200);
}

TestResponse DemoMessaging::_edit(const RecordedRequest& r)
{
    const Target t = _target(r);
    const QString text = t.body.value("text"_L1).toString().trimmed();
    if (!t.message || !t.user)
        return refused(u"No such message."_s, 404);
    // A retracted message stays retracted: editing would put text back into something already
    // shown as deleted. These checks come before the one for empty text, so another user's message
    // answers 403 whatever the text is.
    if (t.message->value("senderUserId"_L1).toString() != t.user->id ||
        t.message->value("isRetracted"_L1).toBool())
        return refused(u"Only your own messages can be edited."_s, 403);
    if (text.isEmpty())
        return refused(u"A message cannot be empty."_s, 400);
    t.message->insert(u"messageText"_s, text);
    t.message->insert(u"isEdited"_s, true);
    _tell(u"direct.edit"_s, t, {{u"text"_s, text}});
    return TestResponse::empty(200);
}

TestResponse DemoMessaging::_delete(const RecordedRequest& r)
{
    const Target t = _target(r);
    if (!t.message || !t.user)
        return refused(u"No such message."_s, 404);
    if (t.message->value("senderUserId"_L1).toString() != t.user->id)
        return refused(u"Only your own messages can be deleted."_s, 403);
    // The message keeps its place, id and time, so the thread's order and _message lookups still
    // work; only text and attachment go. The flag then hides it from search and from the preview.
    // Deleting it again changes nothing but sends the notice once more.
    t.message->insert(u"messageText"_s, QString());
    t.message->insert(u"isRetracted"_s, true);
    for (const char* key :
         {"attachmentKind", "attachmentUrl", "attachmentName", "attachmentSize", "attachmentDurationMs"})
        t.message->remove(QLatin1StringView(key));
    _tell(u"direct.delete"_s, t, {});
    return TestResponse::empty(200);
}

// Only stores the bytes in memory and returns their address. No thread changes until the client
// sends that address back as an attachment through _send.
TestResponse DemoMessaging::_upload(const RecordedRequest& r)
{
    const std::optional<MultipartPart> part = r.part(u"file"_s);
    if (!part || part->body.isEmpty())
        return refused(u"No file was sent."_s, 400);
    QString name = part->fileName.isEmpty() ? u"file"_s : part->fileName;
    // The stored name becomes one segment of an address, so characters with a meaning there or in
    // file names are replaced, while the answer keeps the name as sent. With counter 57, "my
    // plan.pdf" is stored as "up-57-my_plan.pdf"; the number keeps two uploads of the same name
    // apart.
    QString stored = name;
    for (const QChar c : u"\\/:*?\"<>|% "_s)
        stored.replace(c, u'_');
    stored = u"up-%1-%2"_s.arg(_nextId++).arg(stored);
    _uploads.insert(stored, part->body);
    const QString ext = extensionOf(name);
    const QString kind =
        QStringList{u"png"_s, u"jpg"_s, u"jpeg"_s, u"gif"_s, u"webp"_s, u"bmp"_s}.contains(ext) ? u"image"_s
                                                                                                : u"file"_s;
    return TestResponse::json(QJsonObject{{u"url"_s, u"/api/messaging/files/"_s + stored},
                                          {u"kind"_s, kind},
                                          {u"name"_s, name},
                                          {u"size"_s, double(part->body.size())}});
}

TestResponse DemoMessaging::_file(const RecordedRequest& r) const
{
    const QString name = r.params.value(u"name"_s);
    QByteArray bytes = _uploads.value(name);
    // Uploads come first, then the demo's own files. A name with a slash or a leading dot is never
    // passed on to the file reader, which keeps the lookup inside its folder.
    if (bytes.isEmpty() && !name.contains(u'/') && !name.startsWith(u'.'))
        bytes = _readRaw(u"messaging/files/"_s + name);
    // An empty body counts as missing, which matches _upload refusing empty files.
    if (bytes.isEmpty())
        return refused(u"No such file."_s, 404);
    return TestResponse::bytes(bytes, contentTypeOf(name));
}

// Follows the same name rule as _file, but reads only from the photos folder and never looks at
// uploads.
TestResponse DemoMessaging::_photo(const RecordedRequest& r) const
{
    const QString name = r.params.value(u"name"_s);
    const QByteArray bytes =
        name.contains(u'/') || name.startsWith(u'.') ? QByteArray() : _readRaw(u"messaging/photos/"_s + name);
    if (bytes.isEmpty())
        return refused(u"No such photo."_s, 404);
    return TestResponse::bytes(bytes, contentTypeOf(name));
}

// Picks a colleague of the thread and schedules a typing notice and a reply, both in milliseconds
// from now. `typingMs` must be the smaller, or the notice would follow the message. The timers are
// tied to this object and do not fire once it is gone.
void DemoMessaging::_colleagueWrites(const QString& threadId, int typingMs, int replyMs, bool readFirst)
{
    Thread* t = _find(threadId);
    if (!t)
        return;
    const QJsonArray people = t->info.value("participants"_L1).toArray();
    QList<QJsonObject> colleagues;
    for (const QJsonValue& p : people) {
        // Only ids beginning with "c-" may write, so the member is never made to answer
        // themselves. A thread without such a participant stays silent.
        if (p.toObject().value("userId"_L1).toString().startsWith("c-"_L1))
            colleagues.append(p.toObject());
    }
    if (colleagues.isEmpty())
        return;
    // Chosen once, before the timers, so that the one who types is also the one who reads, replies
    // and reacts.
    const QJsonObject who = colleagues.at(between(0, int(colleagues.size()) - 1));
    const QJsonObject typing{
        {u"threadId"_s, threadId}, {u"userId"_s, who.value("userId"_L1)}, {u"name"_s, who.value("name"_L1)}};
    QTimer::singleShot(typingMs, this,
                       [this, typing] { _server.hub(kHub).sendToAll(u"direct.typing"_s, {typing}); });
    // Captures the id instead of the Thread pointer, because a thread created during the wait can
    // move the entries of _list.
    QTimer::singleShot(replyMs, this, [this, threadId, who, readFirst] {
        Thread* target = _find(threadId);
        if (!target)
            return;
        // Sent ahead of the reply, so the member's message shows as read before the answer to it
        // arrives. Unprompted messages leave it out.
        if (readFirst) {
            _server.hub(kHub).sendToAll(u"direct.read"_s,
                                        {QJsonObject{{u"threadId"_s, threadId},
                                                     {u"userId"_s, who.value("userId"_L1)},
                                                     {u"name"_s, who.value("name"_L1)},
                                                     {u"readOn"_s, iso(QDateTime::currentDateTimeUtc())}}});
        }
        // Only "ar" selects the Arabic replies; any other language, or none, gets the English
        // ones.
        const QStringList& pool = target->language == "ar"_L1 ? _arabicReplies : _englishReplies;
        if (pool.isEmpty())
            return;
        const QJsonObject message = _append(*target, who, pool.at(between(0, int(pool.size()) - 1)));
        // Raised here and not in _append, so that what the member sends does not count as unread.
        // _markRead sets it back to 0.
        ++target->unread;
        _server.hub(kHub).sendToAll(u"direct.message"_s,
                                    {QJsonObject{{u"threadId"_s, threadId}, {u"message"_s, message}}});
        // Now and then the colleague also reacts to the member's last message.
        if (between(0, 2) == 0 && target->messages.size() >= 2) {
            // The reply has just been appended at size - 1, so size - 2 is the message before it.
            // The size test above keeps the index from going below 0 when the reply is the
            // thread's first message.
            QJsonObject& mine = target->messages[target->messages.size() - 2];
            const QString reactions =
                QString::fromUtf8(QJsonDocument(QJsonObject{{u"👍"_s, QJsonArray{who.value("userId"_L1)}}})
                                      .toJson(QJsonDocument::Compact));
            mine.insert(u"reactionsJson"_s, reactions);
            _server.hub(kHub).sendToAll(u"direct.reaction"_s,
                                        {QJsonObject{{u"threadId"_s, threadId},
                                                     {u"messageId"_s, mine.value("messageId"_L1)},
                                                     {u"reactionsJson"_s, reactions}}});
        }
    });
}

// Chooses among all threads, so a turn that falls on one without colleagues passes in silence.
// Typing shows at once and the message follows after 2.5 seconds.
void DemoMessaging::_unpromptedMessage()
{
    if (!_list.isEmpty()) {
        const Thread& t = _list.at(between(0, int(_list.size()) - 1));
        _colleagueWrites(t.info.value("threadId"_L1).toString(), 0, 2500, false);
    }
    // Outside the test, so the timer keeps running even while there are no threads and picks up
    // ones created later.
    _ambient->start(std::chrono::seconds(between(60, 90)));
}

} // namespace quorvel
