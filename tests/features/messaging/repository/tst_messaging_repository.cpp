/*
 * Runs the messaging repository against a local HTTP server and checks its results, its requests
 * and its log lines. Operations are chosen by name: perform() makes the call and describes the
 * result as text, endpointOf() gives the route to serve, and chatLines() reads back what was
 * logged. The tables pair a status and body with the expected result, or an operation with the
 * exact query and body it must send. Further tests cover a server that has gone, a large upload,
 * an unreadable file and downloads from other hosts or schemes. Server, client and log are renewed
 * before every row, so rows do not depend on each other.
 */
#include "http_harness.h"

#include "core/diag/diag_log.h"
#include "features/messaging/messaging_repository.h"
#include "repository_table.h"
#include "request_recorder.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// An empty list gives an empty string, the same as a failed read that returns no items. The log
// line checked next to the result is what separates the two when the failure is logged.
template <class T, class F> QString joined(const QList<T>& list, F field)
{
    QStringList out;
    for (const T& item : list)
        out.append(field(item));
    return out.join(u',');
}

// Calls one operation with fixed arguments and describes its result in one line.
QCoro::Task<QString> perform(MessagingRepository* repo, QString op, QString uploadPath)
{
    // The text arguments are taken by value because the coroutine may suspend and needs its own
    // copies. The repository is only pointed to, so it must outlive the task; _outcome() sees to
    // that.
    if (op == "snapshot"_L1)
        co_return joined((co_await repo->snapshot()).threads, [](const auto& t) { return t.threadId; });
    if (op == "threads"_L1)
        co_return joined(co_await repo->threads(), [](const auto& t) { return t.threadId; });
    if (op == "contacts"_L1)
        co_return joined(co_await repo->contacts(u"om ar"_s, 40), [](const auto& c) { return c.fullName; });
    // An empty search text is the case where the query parameter must be left out, see the row
    // "contacts without query".
    if (op == "contactsUnfiltered"_L1)
        co_return joined(co_await repo->contacts(QString(), 25), [](const auto& c) { return c.fullName; });
    // Blanks and an ampersand in the text check that it arrives as one parameter value; the thread
    // id t/1 below does the same for a slash.
    if (op == "search"_L1)
        co_return joined(co_await repo->searchMessages(u"budget & plan"_s),
                         [](const auto& h) { return h.threadId; });
    if (op == "messages"_L1)
        co_return joined(co_await repo->messages(u"t/1"_s), [](const auto& m) { return m.messageId; });
    // Four names share one call and differ only in the options. Plain send leaves them at their
    // defaults.
    if (op == "send"_L1 || op == "sendVoice"_L1 || op == "sendWithoutUrl"_L1 || op == "sendFile"_L1) {
        MessagingRepository::SendOptions options;
        if (op == "sendVoice"_L1) {
            options = {.attachmentKind = u"voice"_s,
                       .attachmentUrl = u"/f/v.m4a"_s,
                       .attachmentName = u"Voice message"_s,
                       .attachmentSize = 2048,
                       .attachmentDurationMs = 4100,
                       .mentionedUserIds = QStringList{u"u2"_s, u"u3"_s}};
        } else if (op == "sendWithoutUrl"_L1) {
            // The address is empty but the other fields are filled, to show that the address alone
            // decides whether attachment fields are sent.
            options = {.attachmentKind = u"image"_s,
                       .attachmentUrl = u""_s,
                       .attachmentName = u"a.png"_s,
                       .attachmentSize = 5,
                       .attachmentDurationMs = std::nullopt,
                       .mentionedUserIds = QStringList()};
        } else if (op == "sendFile"_L1) {
            // Only the address is set here, which leaves kind and name to be sent as null.
            options.attachmentUrl = u"/f/a.pdf"_s;
        }
        const std::optional<ChatMessage> sent = co_await repo->send(u"t1"_s, u"Hello"_s, options);
        co_return sent ? sent->messageId : u"none"_s;
    }
    if (op == "delete"_L1)
        co_return (co_await repo->deleteMessage(u"m1"_s)) ? u"true"_s : u"false"_s;
    if (op == "upload"_L1) {
        const std::optional<QJsonObject> answer =
            co_await repo->uploadAttachment(uploadPath, u"minutes.pdf"_s);
        // Only the address of the answer is reported. The repository itself hands back the whole
        // JSON object.
        co_return answer ? json::text(*answer, {"url"}) : u"none"_s;
    }
    if (op == "appendExternal"_L1) {
        // There is no result to describe, so "done" just says that the call came back without
        // throwing. Failures show in the log alone; the same goes for markRead.
        co_await repo->appendExternal(u"t1"_s, u"Guest Lee"_s, u"Hi all"_s);
        co_return u"done"_s;
    }
    if (op == "callThread"_L1) {
        const std::optional<QString> id = co_await repo->createCallThread(u"Call with Lee"_s);
        co_return id.value_or(u"none"_s);
    }
    if (op == "markRead"_L1) {
        co_await repo->markRead(u"t 1"_s);
        co_return u"done"_s;
    }
    // The blanks around the text are deliberate input: the request table expects them to be sent
    // untouched.
    if (op == "edit"_L1)
        co_return (co_await repo->editMessage(u"m1"_s, u" New text "_s)) ? u"true"_s : u"false"_s;
    if (op == "react"_L1)
        co_return (co_await repo->react(u"m1"_s, u"👍"_s)) ? u"true"_s : u"false"_s;
    if (op == "rename"_L1)
        co_return (co_await repo->renameThread(u"t1"_s, u"Audit"_s)) ? u"true"_s : u"false"_s;
    if (op == "createThread"_L1 || op == "createBlankTitle"_L1) {
        // One title has blanks around it and the other is nothing but blanks, which gives the
        // trimmed and the left-out title in the request table.
        const std::optional<QString> title = op == "createThread"_L1 ? u"  Audit team "_s : u"   "_s;
        const QStringList emails{u"a@x.org"_s, u"b@x.org"_s};
        const QStringList userIds{u"u7"_s};
        const std::optional<ChatThread> t = co_await repo->createThread(emails, title, userIds);
        co_return t ? t->threadId : u"none"_s;
    }
    if (op == "download"_L1) {
        const std::optional<QByteArray> bytes = co_await repo->downloadFile(u"/files/a.pdf"_s);
        // The prefix separates an answer with bytes from an absent one, whatever those bytes are.
        co_return bytes ? u"bytes="_s + QString::fromUtf8(*bytes) : u"none"_s;
    }
    // Returning an empty text for a misspelt name would satisfy the rows that expect an empty
    // result, so the run is stopped.
    qFatal("unknown operation %s", qPrintable(op));
    co_return QString();
}

Endpoint endpointOf(const QString& op)
{
    // Built once, on first use. Names that perform() treats as variants of one call map to the
    // same route, such as the four kinds of send. The download path must equal the one perform()
    // asks for, or the server has no route for it.
    static const QHash<QString, Endpoint> endpoints{
        {u"snapshot"_s, {"GET", u"/api/messaging/Snapshot"_s}},
        {u"threads"_s, {"GET", u"/api/messaging/Threads"_s}},
        {u"contacts"_s, {"GET", u"/api/messaging/Contacts"_s}},
        {u"contactsUnfiltered"_s, {"GET", u"/api/messaging/Contacts"_s}},
        {u"search"_s, {"GET", u"/api/messaging/Search"_s}},
        {u"messages"_s, {"GET", u"/api/messaging/Messages"_s}},
        {u"send"_s, {"POST", u"/api/messaging/Send"_s}},
        {u"sendVoice"_s, {"POST", u"/api/messaging/Send"_s}},
        {u"sendWithoutUrl"_s, {"POST", u"/api/messaging/Send"_s}},
        {u"sendFile"_s, {"POST", u"/api/messaging/Send"_s}},
        {u"delete"_s, {"POST", u"/api/messaging/Delete"_s}},
        {u"upload"_s, {"POST", u"/api/messaging/Upload"_s}},
        {u"appendExternal"_s, {"POST", u"/api/messaging/AppendExternal"_s}},
        {u"callThread"_s, {"POST", u"/api/messaging/CallThread"_s}},
        {u"markRead"_s, {"POST", u"/api/messaging/MarkRead"_s}},
        {u"edit"_s, {"POST", u"/api/messaging/Edit"_s}},
        {u"react"_s, {"POST", u"/api/messaging/React"_s}},
        {u"rename"_s, {"POST", u"/api/messaging/Rename"_s}},
        {u"createThread"_s, {"POST", u"/api/messaging/Thread"_s}},
        {u"createBlankTitle"_s, {"POST", u"/api/messaging/Thread"_s}},
        {u"download"_s, {"GET", u"/files/a.pdf"_s}},
    };
    return endpointIn(endpoints, op);
}

// The "chat" lines written since the log was cleared: event and detail.
QStringList chatLines()
{
    QStringList out;
    for (const QString& line : DiagLog::instance().lines()) {
        // The marker is 8 characters long, six for "[chat]" and two blanks, so skipping 8 leaves
        // the event first: a line with "[chat]  send-bad  status=401" yields "send-bad
        // status=401". Lines of other categories do not contain the marker and are left out.
        const qsizetype at = line.indexOf("[chat]  "_L1);
        if (at >= 0)
            out << line.mid(at + 8);
    }
    return out;
}

} // namespace

// Holds what a test needs to talk to its own server. init() and cleanup() run around each test
// function and each row of a table, so routes, recorded requests and log lines start empty every
// time, while the temporary directory stays for the life of the object.
class MessagingRepositoryTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void outcomes_data();
    void outcomes();
    void requests_data();
    void requests();
    void unreachableServer_data();
    void unreachableServer();
    void uploadStreamsTheFileWhole();
    void unreadableUploadFileIsAnError();
    void downloadHeadersOnlyForTheApiHost();
    void downloadRefusesOtherSchemes_data();
    void downloadRefusesOtherSchemes();

private:
    QString _outcome(const QString& op);

    // Owns the server and makes the clients for it. unreachableServer() destroys the server early
    // and then asks for a client of the old address.
    std::unique_ptr<HttpHarness> _harness;
    std::shared_ptr<HttpClient> _http;
    // Shared with the client as an interceptor and kept here too, so a test can look at requests
    // as the client handled them, before they became bytes on the wire.
    std::shared_ptr<RequestRecorder> _recorder;
    // Kept across rows and removed with its files at the end, so tests that write their own files
    // use names of their own.
    QTemporaryDir _files;
    QString _uploadPath;
};

void MessagingRepositoryTest::init()
{
    // A new server per row also forgets the requests of earlier rows, which lets tests use
    // lastRequest() and counts without clearing anything.
    _harness = std::make_unique<HttpHarness>();
    _http = _harness->client();
    _recorder = std::make_shared<RequestRecorder>();
    _http->addInterceptor(_recorder);
    _uploadPath = _files.filePath(u"minutes.pdf"_s);
    QFile file(_uploadPath);
    // Opening for writing truncates the file, so each row uploads the same content. If this check
    // fails, Qt Test skips the test function for that row.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.7 minutes");
    // Flushes the text to disk, so the upload finds the complete file when it opens it by path.
    file.close();
    // Comes last, so that nothing logged during the setup is counted among the lines of the test.
    DiagLog::instance().clear();
}

void MessagingRepositoryTest::cleanup()
{
    // The client is let go before the harness that made it and the server it talks to.
    _http.reset();
    _harness.reset();
}

QString MessagingRepositoryTest::_outcome(const QString& op)
{
    // Lives until waitTask() has returned, which keeps the pointer given to perform() valid for
    // the whole task.
    MessagingRepository repo(_http);
    return waitTask(perform(&repo, op, _uploadPath));
}

void MessagingRepositoryTest::outcomes_data()
{
    // The rows fall into three endings: a good answer with no line, a refused answer that is
    // silent or logged as "-bad" with its status, and a thrown error logged as "-error". Which
    // refused answers are logged depends on the operation, so a change to one operation should be
    // checked against its own rows.
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body"); // null: no body; "bytes:..." raw bytes
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("line"); // the one "chat" line, event and detail; empty: none

    // The snapshot logs every bad answer with its status.
    QTest::newRow("snapshot") << u"snapshot"_s << 200
                              << R"({"threads":[{"threadId":"t1"},{"ThreadId":"t2"}]})"_ba << u"t1,t2"_s
                              << u""_s;
    // Status 200 is not enough: the snapshot must be an object, and a bare list is logged as bad
    // with the status it came with.
    QTest::newRow("snapshot as list")
        << u"snapshot"_s << 200 << R"([{"threadId":"t1"}])"_ba << u""_s << u"snapshot-bad  status=200"_s;
    // Here the body is an object but the record reader throws on the threads value, so it counts
    // as an error and not as a bad answer.
    QTest::newRow("snapshot threads object")
        << u"snapshot"_s << 200 << R"({"threads":{}})"_ba << u""_s << u"snapshot-error"_s;
    // The valid thread t1 is lost as well, because the contacts make the reading of the whole
    // snapshot fail.
    QTest::newRow("snapshot contacts text")
        << u"snapshot"_s << 200 << R"({"threads":[{"threadId":"t1"}],"contacts":"x"})"_ba << u""_s
        << u"snapshot-error"_s;
    QTest::newRow("snapshot 401") << u"snapshot"_s << 401 << QByteArray() << u""_s
                                  << u"snapshot-bad  status=401"_s;
    QTest::newRow("snapshot 403") << u"snapshot"_s << 403 << R"({"message":"No"})"_ba << u""_s
                                  << u"snapshot-bad  status=403"_s;
    // 204 has no snapshot to read, so it is logged as bad like the 401 and 403 above and gives no
    // threads.
    QTest::newRow("snapshot 204") << u"snapshot"_s << 204 << QByteArray() << u""_s
                                  << u"snapshot-bad  status=204"_s;
    QTest::newRow("snapshot 500") << u"snapshot"_s << 500 << QByteArray() << u""_s << u"snapshot-error"_s;

    // The list reads are silent about bad answers.
    QTest::newRow("threads") << u"threads"_s << 200 << R"([{"threadId":"a"},1,{"threadId":"b"}])"_ba
                             << u"a,b"_s << u""_s;
    // This read wants a bare list. The same threads inside an object give nothing, without a log
    // line.
    QTest::newRow("threads wrapped") << u"threads"_s << 200 << R"({"threads":[{"threadId":"a"}]})"_ba << u""_s
                                     << u""_s;
    QTest::newRow("threads 403") << u"threads"_s << 403 << QByteArray() << u""_s << u""_s;
    QTest::newRow("threads 401") << u"threads"_s << 401 << QByteArray() << u""_s << u""_s;
    // One thread with a wrong participants value empties the list, and unlike a wrong outer shape
    // it is logged.
    QTest::newRow("threads bad participants")
        << u"threads"_s << 200 << R"([{"threadId":"a","participants":{}}])"_ba << u""_s << u"threads-error"_s;
    QTest::newRow("threads 502") << u"threads"_s << 502 << QByteArray() << u""_s << u"threads-error"_s;
    QTest::newRow("contacts") << u"contacts"_s << 200 << R"([{"fullName":"Omar"},{"FullName":"Lina"}])"_ba
                              << u"Omar,Lina"_s << u""_s;
    // The body would be readable, but the status is what counts, so Omar must not appear.
    QTest::newRow("contacts 404") << u"contacts"_s << 404 << R"([{"fullName":"Omar"}])"_ba << u""_s << u""_s;
    QTest::newRow("contacts 500") << u"contacts"_s << 500 << QByteArray() << u""_s << u"contacts-error"_s;
    QTest::newRow("search") << u"search"_s << 200
                            << R"({"hits":[{"threadId":"t1"},"x",{"threadId":"t2"}]})"_ba << u"t1,t2"_s
                            << u""_s;
    QTest::newRow("search Hits") << u"search"_s << 200 << R"({"Hits":[{"threadId":"t3"}]})"_ba << u"t3"_s
                                 << u""_s;
    QTest::newRow("search without hits") << u"search"_s << 200 << R"({"total":0})"_ba << u""_s << u""_s;
    // Hits of the wrong type are an error, while a missing key or a bare list just means no hits.
    QTest::newRow("search hits text")
        << u"search"_s << 200 << R"({"hits":"none"})"_ba << u""_s << u"search-error"_s;
    QTest::newRow("search as list") << u"search"_s << 200 << R"([{"threadId":"t1"}])"_ba << u""_s << u""_s;
    QTest::newRow("messages") << u"messages"_s << 200
                              << R"({"messages":[{"messageId":"m1"},2,{"messageId":"m2"}]})"_ba << u"m1,m2"_s
                              << u""_s;
    QTest::newRow("messages Pascal") << u"messages"_s << 200 << R"({"Messages":[{"MessageId":"m3"}]})"_ba
                                     << u"m3"_s << u""_s;
    // Silent, in contrast to the search row with text as hits: the messages read treats a wrong
    // type as no messages.
    QTest::newRow("messages not a list")
        << u"messages"_s << 200 << R"({"messages":"x"})"_ba << u""_s << u""_s;
    QTest::newRow("messages bare list")
        << u"messages"_s << 200 << R"([{"messageId":"m1"}])"_ba << u""_s << u""_s;
    QTest::newRow("messages 404") << u"messages"_s << 404 << R"({"messages":[{"messageId":"m1"}]})"_ba
                                  << u""_s << u""_s;
    QTest::newRow("messages 500") << u"messages"_s << 500 << QByteArray() << u""_s << u"messages-error"_s;

    // Writes.
    QTest::newRow("send") << u"send"_s << 200 << R"({"message":{"messageId":"m9"}})"_ba << u"m9"_s << u""_s;
    // The null under the camelCase key is passed over and the PascalCase one is used, as in the
    // record readers.
    QTest::newRow("send Message") << u"send"_s << 200 << R"({"message":null,"Message":{"messageId":"m8"}})"_ba
                                  << u"m8"_s << u""_s;
    // The server accepted the message but did not return it, so the caller gets nothing and the
    // line carries a status of 200.
    QTest::newRow("send without message")
        << u"send"_s << 200 << R"({"ok":true})"_ba << u"none"_s << u"send-bad  status=200"_s;
    QTest::newRow("send message text")
        << u"send"_s << 200 << R"({"message":"m9"})"_ba << u"none"_s << u"send-bad  status=200"_s;
    QTest::newRow("send 401") << u"send"_s << 401 << QByteArray() << u"none"_s << u"send-bad  status=401"_s;
    QTest::newRow("send 403") << u"send"_s << 403 << QByteArray() << u"none"_s << u"send-bad  status=403"_s;
    QTest::newRow("send 500") << u"send"_s << 500 << QByteArray() << u"none"_s << u"send-error"_s;
    // The status alone decides. The body says ok is false, and the result is still true.
    QTest::newRow("delete") << u"delete"_s << 200 << R"({"ok":false})"_ba << u"true"_s << u""_s;
    // Success means exactly 200: another status of the 2xx range gives false, and does so without
    // a log line.
    QTest::newRow("delete 204") << u"delete"_s << 204 << QByteArray() << u"false"_s << u""_s;
    QTest::newRow("delete 404") << u"delete"_s << 404 << QByteArray() << u"false"_s << u""_s;
    QTest::newRow("delete 500") << u"delete"_s << 500 << QByteArray() << u"false"_s << u"delete-error"_s;
    QTest::newRow("upload") << u"upload"_s << 200
                            << R"({"kind":"file","url":"/f/u1","name":"minutes.pdf"})"_ba << u"/f/u1"_s
                            << u""_s;
    // An answer that is not an object is unusable even with status 200, as the caller needs fields
    // such as the address from it.
    QTest::newRow("upload as list") << u"upload"_s << 200 << R"([])"_ba << u"none"_s
                                    << u"upload-bad  status=200"_s;
    QTest::newRow("upload 413") << u"upload"_s << 413 << QByteArray() << u"none"_s
                                << u"upload-bad  status=413"_s;
    QTest::newRow("upload 500") << u"upload"_s << 500 << QByteArray() << u"none"_s << u"upload-error"_s;
    // The caller cannot see a failure here: the result is "done" for 404 and 500 alike, and only
    // the 500 is logged.
    QTest::newRow("append external 404") << u"appendExternal"_s << 404 << QByteArray() << u"done"_s << u""_s;
    QTest::newRow("append external 500")
        << u"appendExternal"_s << 500 << QByteArray() << u"done"_s << u"appendExternal-error"_s;
    QTest::newRow("call thread") << u"callThread"_s << 200 << R"({"threadId":"c1"})"_ba << u"c1"_s << u""_s;
    QTest::newRow("call thread Pascal")
        << u"callThread"_s << 200 << R"({"ThreadId":"c2"})"_ba << u"c2"_s << u""_s;
    // An empty id is turned into no id, so a caller who gets a value has a thread to open. No line
    // is written for it.
    QTest::newRow("call thread empty id")
        << u"callThread"_s << 200 << R"({"threadId":""})"_ba << u"none"_s << u""_s;
    QTest::newRow("call thread 403") << u"callThread"_s << 403 << QByteArray() << u"none"_s << u""_s;
    QTest::newRow("call thread 500") << u"callThread"_s << 500 << QByteArray() << u"none"_s
                                     << u"callThread-error"_s;
    QTest::newRow("mark read 404") << u"markRead"_s << 404 << QByteArray() << u"done"_s << u""_s;
    QTest::newRow("mark read 500") << u"markRead"_s << 500 << QByteArray() << u"done"_s
                                   << u"markRead-error"_s;
    // An empty body is fine for an edit, since just the status is judged.
    QTest::newRow("edit") << u"edit"_s << 200 << QByteArray() << u"true"_s << u""_s;
    QTest::newRow("edit 204") << u"edit"_s << 204 << QByteArray() << u"false"_s << u""_s;
    QTest::newRow("edit 403") << u"edit"_s << 403 << QByteArray() << u"false"_s << u""_s;
    QTest::newRow("edit 500") << u"edit"_s << 500 << QByteArray() << u"false"_s << u"edit-error"_s;
    QTest::newRow("react") << u"react"_s << 200 << R"({})"_ba << u"true"_s << u""_s;
    QTest::newRow("react 400") << u"react"_s << 400 << QByteArray() << u"false"_s << u""_s;
    QTest::newRow("react 503") << u"react"_s << 503 << QByteArray() << u"false"_s << u"react-error"_s;
    QTest::newRow("rename") << u"rename"_s << 200 << QByteArray() << u"true"_s << u""_s;
    QTest::newRow("rename 401") << u"rename"_s << 401 << QByteArray() << u"false"_s << u""_s;
    QTest::newRow("rename 500") << u"rename"_s << 500 << QByteArray() << u"false"_s << u"rename-error"_s;
    QTest::newRow("create thread") << u"createThread"_s << 200 << R"({"thread":{"threadId":"n1"}})"_ba
                                   << u"n1"_s << u""_s;
    QTest::newRow("create thread Pascal")
        << u"createThread"_s << 200 << R"({"Thread":{"threadId":"n2"}})"_ba << u"n2"_s << u""_s;
    // The id at the top level is not accepted here, although createCallThread() reads its id from
    // that very place.
    QTest::newRow("create thread without thread") << u"createThread"_s << 200 << R"({"threadId":"n1"})"_ba
                                                  << u"none"_s << u"createThread-bad  status=200"_s;
    QTest::newRow("create thread 409") << u"createThread"_s << 409 << R"({"message":"x"})"_ba << u"none"_s
                                       << u"createThread-bad  status=409"_s;
    // The thread object is there but cannot be read, so the reader's exception turns this into an
    // error line without a status.
    QTest::newRow("create thread bad participants")
        << u"createThread"_s << 200 << R"({"thread":{"participants":3}})"_ba << u"none"_s
        << u"createThread-error"_s;
    QTest::newRow("create thread 500")
        << u"createThread"_s << 500 << QByteArray() << u"none"_s << u"createThread-error"_s;
    QTest::newRow("download") << u"download"_s << 200 << "bytes:%PDF-1.7"_ba << u"bytes=%PDF-1.7"_s << u""_s;
    // Empty content counts as a failed download even with status 200, so a caller who gets bytes
    // has at least one.
    QTest::newRow("download empty") << u"download"_s << 200 << QByteArray() << u"none"_s
                                    << u"download-bad  status=200"_s;
    // The body of an error answer must not be passed on as if it were the file.
    QTest::newRow("download 404") << u"download"_s << 404 << "bytes:missing"_ba << u"none"_s
                                  << u"download-bad  status=404"_s;
    QTest::newRow("download 500") << u"download"_s << 500 << QByteArray() << u"none"_s << u"download-error"_s;
}

void MessagingRepositoryTest::outcomes()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QFETCH(QString, line);

    const Endpoint e = endpointOf(op);
    // The route has to exist before the call. The lambda copies status and body, as it runs later,
    // when the request arrives.
    _harness->server->route(e.method, e.pattern,
                            [status, body](const RecordedRequest&) { return tableAnswer(status, body); });
    QCOMPARE(_outcome(op), expected);

    // Read after the call, as the lines were cleared in init(); what is found here comes from this
    // one operation.
    const QStringList lines = chatLines();
    if (line.isEmpty()) {
        QCOMPARE(lines, QStringList());
    } else {
        // Exactly one line, so an operation that logs the same failure at two levels would fail.
        QCOMPARE(lines.size(), 1);
        // Errors carry the error's own text after the event.
        if (line.endsWith("-error"_L1))
            QVERIFY2(lines.first().startsWith(line + u"  "_s), qPrintable(lines.first()));
        else
            QCOMPARE(lines.first(), line);
    }
}

void MessagingRepositoryTest::requests_data()
{
    // Query and body are compared as complete strings, so the order of the parameters and of the
    // JSON keys is part of the expectation.
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("body"); // as sent; null: none

    QTest::newRow("snapshot") << u"snapshot"_s << u"contactTake=30&threadTake=40"_s << QByteArray();
    QTest::newRow("threads") << u"threads"_s << u"take=100"_s << QByteArray();
    QTest::newRow("contacts") << u"contacts"_s << u"query=om ar&take=40"_s << QByteArray();
    QTest::newRow("contacts without query") << u"contactsUnfiltered"_s << u"take=25"_s << QByteArray();
    QTest::newRow("search") << u"search"_s << u"q=budget & plan&take=30"_s << QByteArray();
    // The thread id contains a slash and must come back whole as a parameter value, not as part of
    // the path.
    QTest::newRow("messages") << u"messages"_s << u"threadId=t/1&take=150"_s << QByteArray();
    // Without an attachment its keys are missing altogether instead of being sent as null.
    QTest::newRow("send text") << u"send"_s << u""_s << R"({"threadId":"t1","messageText":"Hello"})"_ba;
    // With an address all the given fields follow, numbers as JSON numbers and the mentioned users
    // as a list.
    QTest::newRow("send voice note")
        << u"sendVoice"_s << u""_s
        << R"({"threadId":"t1","messageText":"Hello","attachmentKind":"voice","attachmentUrl":"/f/v.m4a","attachmentName":"Voice message","attachmentSize":2048,"attachmentDurationMs":4100,"mentionedUserIds":["u2","u3"]})"_ba;
    // The empty address makes the kind, name and size that were given disappear, and the empty
    // list of mentioned users adds no key.
    QTest::newRow("send attachment fields without url")
        << u"sendWithoutUrl"_s << u""_s << R"({"threadId":"t1","messageText":"Hello"})"_ba;
    // Absent fields are treated in two ways: kind and name go as null, while size and duration are
    // left out.
    QTest::newRow("send url only")
        << u"sendFile"_s << u""_s
        << R"({"threadId":"t1","messageText":"Hello","attachmentKind":null,"attachmentUrl":"/f/a.pdf","attachmentName":null})"_ba;
    QTest::newRow("delete") << u"delete"_s << u""_s << R"({"messageId":"m1"})"_ba;
    QTest::newRow("append external") << u"appendExternal"_s << u""_s
                                     << R"({"threadId":"t1","senderName":"Guest Lee","text":"Hi all"})"_ba;
    QTest::newRow("call thread") << u"callThread"_s << u""_s << R"({"title":"Call with Lee"})"_ba;
    // A POST whose thread id travels in the query and whose body is empty.
    QTest::newRow("mark read has no body") << u"markRead"_s << u"threadId=t 1"_s << QByteArray();
    // No trimming here, unlike the thread title further down, so blanks typed by the user reach
    // the server.
    QTest::newRow("edit sends the text as given")
        << u"edit"_s << u""_s << R"({"messageId":"m1","text":" New text "})"_ba;
    QTest::newRow("react") << u"react"_s << u""_s << R"({"messageId":"m1","emoji":"👍"})"_ba;
    QTest::newRow("rename") << u"rename"_s << u""_s << R"({"threadId":"t1","title":"Audit"})"_ba;
    QTest::newRow("create thread trims the title")
        << u"createThread"_s << u""_s
        << R"({"title":"Audit team","participantUserIds":["u7"],"participantEmails":["a@x.org","b@x.org"]})"_ba;
    // A title of blanks is trimmed to nothing, and then the key is left out instead of being sent
    // empty.
    QTest::newRow("create thread with a blank title")
        << u"createBlankTitle"_s << u""_s
        << R"({"participantUserIds":["u7"],"participantEmails":["a@x.org","b@x.org"]})"_ba;
}

void MessagingRepositoryTest::requests()
{
    QFETCH(QString, op);
    QFETCH(QString, query);
    QFETCH(QByteArray, body);

    const Endpoint e = endpointOf(op);
    // The same small answer serves every operation. Some of them judge it as bad, which does not
    // matter since only the request is looked at.
    _harness->server->route(e.method, e.pattern,
                            [](const RecordedRequest&) { return tableAnswer(200, "{}"); });
    // The result is dropped on purpose; calling through _outcome() makes sure the request has been
    // completed before it is read back.
    _outcome(op);
    const RecordedRequest r = _harness->server->lastRequest(e.method, e.pattern);
    QCOMPARE(r.method, e.method);
    // Decoded so that the table can be written in plain text, with blanks and slashes as they are.
    QCOMPARE(r.query.toString(QUrl::FullyDecoded), query);
    // A null expectation means that no body may be sent. Both sides of the other comparison are
    // turned into text, so a failure shows readable JSON and emoji.
    if (body.isNull())
        QCOMPARE(r.body, QByteArray());
    else
        QCOMPARE(QString::fromUtf8(r.body), QString::fromUtf8(body));
    // Checked for every row, so an operation that bypassed the client's session headers would show
    // up here.
    QCOMPARE(r.bearerToken(), QString::fromLatin1(HttpHarness::kToken));
}

void MessagingRepositoryTest::unreachableServer_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("event");

    // Operations that stay silent about a refused answer, such as messages or delete, still log a
    // failed connection. The results are the same as for a 500.
    QTest::newRow("snapshot") << u"snapshot"_s << u""_s << u"snapshot-error"_s;
    QTest::newRow("threads") << u"threads"_s << u""_s << u"threads-error"_s;
    QTest::newRow("contacts") << u"contacts"_s << u""_s << u"contacts-error"_s;
    QTest::newRow("search") << u"search"_s << u""_s << u"search-error"_s;
    QTest::newRow("messages") << u"messages"_s << u""_s << u"messages-error"_s;
    QTest::newRow("send") << u"send"_s << u"none"_s << u"send-error"_s;
    QTest::newRow("delete") << u"delete"_s << u"false"_s << u"delete-error"_s;
    QTest::newRow("upload") << u"upload"_s << u"none"_s << u"upload-error"_s;
    QTest::newRow("append external") << u"appendExternal"_s << u"done"_s << u"appendExternal-error"_s;
    QTest::newRow("call thread") << u"callThread"_s << u"none"_s << u"callThread-error"_s;
    QTest::newRow("mark read") << u"markRead"_s << u"done"_s << u"markRead-error"_s;
    QTest::newRow("edit") << u"edit"_s << u"false"_s << u"edit-error"_s;
    QTest::newRow("react") << u"react"_s << u"false"_s << u"react-error"_s;
    QTest::newRow("rename") << u"rename"_s << u"false"_s << u"rename-error"_s;
    QTest::newRow("create thread") << u"createThread"_s << u"none"_s << u"createThread-error"_s;
    QTest::newRow("download") << u"download"_s << u"none"_s << u"download-error"_s;
}

void MessagingRepositoryTest::unreachableServer()
{
    QFETCH(QString, op);
    QFETCH(QString, expected);
    QFETCH(QString, event);

    // A client of a server that has gone: nothing listens on its port any more.
    const QUrl gone = _harness->server->baseUrl();
    // The address was read first because it is gone together with the server object.
    _harness->server.reset();
    // Replaces the client from init(), which pointed at the same address, before the operation
    // creates its repository.
    _http = _harness->client(gone);
    QCOMPARE(_outcome(op), expected);
    const QStringList lines = chatLines();
    // One line per failed operation, again with the error's own text after the event.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(event + u"  "_s), qPrintable(lines.first()));
}

void MessagingRepositoryTest::uploadStreamsTheFileWhole()
{
    // Larger than any buffer on the way, with a pattern that shows a lost or reordered block.
    const QString path = _files.filePath(u"board-pack.mp4"_s);
    // One block is 1 << 20 = 1,048,576 bytes, and 50 of them make a file of 52,428,800 bytes.
    // Leaving the memory unset is fine because fill() writes all of it before use.
    QByteArray block(1 << 20, Qt::Uninitialized);
    {
        // The inner scope closes the file, and so flushes it, before the upload reads it by its
        // path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < 50; ++i) {
            block.fill(char('a' + i % 26));
            // The letters repeat after 26 blocks, so blocks 0 and 26 are both filled with 'a'. The
            // block number in the first byte tells them apart, and a swap of the two would be
            // noticed.
            block[0] = char(i);
            file.write(block);
        }
    }
    _harness->server->routeJson("POST", u"/api/messaging/Upload"_s,
                                QJsonObject{{u"url"_s, u"/f/big"_s}, {u"kind"_s, u"file"_s}});
    MessagingRepository repo(_http);
    // Waits up to 120 seconds, as moving this much data through the server may take longer than a
    // small request.
    const std::optional<QJsonObject> answer =
        waitTask(repo.uploadAttachment(path, u"Board pack.mp4"_s), std::chrono::seconds(120));
    QVERIFY(answer);
    QCOMPARE(answer->value(u"url"_s).toString(), u"/f/big"_s);

    const RecordedRequest r = _harness->server->lastRequest("POST", u"/api/messaging/Upload"_s);
    // A single part: the file travels alone, without extra form fields.
    QCOMPARE(r.parts.size(), 1);
    const MultipartPart part = r.parts.first();
    QCOMPARE(part.name, u"file"_s);
    // The name given by the caller is sent, not that of the file on disk, which is board-pack.mp4.
    QCOMPARE(part.fileName, u"Board pack.mp4"_s);
    QCOMPARE(part.contentType, QByteArray("video/mp4"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Sizes are compared first, so a body cut short fails with both numbers; the check of the
    // content can only say yes or no.
    QCOMPARE(part.body.size(), file.size());
    QVERIFY(part.body == file.readAll());
    // The request carried the file's place, never its bytes.
    QCOMPARE(_recorder->seen.size(), 1);
    const MultipartField sent = _recorder->seen.first().multipart->first();
    // The field holds the path and no bytes, so a file of any size does not have to fit into
    // memory as part of the request.
    QCOMPARE(sent.filePath, path);
    QVERIFY(sent.fileBytes.isEmpty());
}

void MessagingRepositoryTest::unreadableUploadFileIsAnError()
{
    // The server would accept the upload, so the missing result below can only come from the file
    // that does not exist.
    _harness->server->routeJson("POST", u"/api/messaging/Upload"_s, QJsonObject{{u"url"_s, u"/f/x"_s}});
    MessagingRepository repo(_http);
    const std::optional<QJsonObject> answer =
        waitTask(repo.uploadAttachment(_files.filePath(u"missing.bin"_s), u"missing.bin"_s));
    QVERIFY(!answer);
    // Nothing may reach the server: the failure comes before a request is sent, and it ends in a
    // log line and no result instead of an exception.
    QCOMPARE(_harness->server->requests("POST", u"/api/messaging/Upload"_s).size(), 0);
    const QStringList lines = chatLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith("upload-error  "_L1), qPrintable(lines.first()));

    // An extension missing from the type table goes as plain bytes.
    QFile odd(_files.filePath(u"notes.qzx9"_s));
    QVERIFY(odd.open(QIODevice::WriteOnly));
    odd.write("x");
    // The byte must be on disk before the upload opens the same path.
    odd.close();
    // The same repository is used again, which also shows that a failed upload leaves it usable.
    QVERIFY(waitTask(repo.uploadAttachment(odd.fileName(), u"notes.qzx9"_s)));
    // value(0) gives an empty part when there is none, so a missing part fails the comparison
    // instead of stopping the program.
    QCOMPARE(_harness->server->lastRequest("POST", u"/api/messaging/Upload"_s).parts.value(0).contentType,
             QByteArray("application/octet-stream"));
}

void MessagingRepositoryTest::downloadHeadersOnlyForTheApiHost()
{
    // A second server on the same machine. It differs from the API server by its port, which is
    // enough to make it another host for the session headers.
    TestOrgServer files;
    files.route("GET", u"/blob/a.png"_s,
                [](const RecordedRequest&) { return TestResponse::bytes("PNG", "image/png"); });
    _harness->server->route("GET", u"/api/files/a.png"_s,
                            [](const RecordedRequest&) { return TestResponse::bytes("PNG", "image/png"); });
    MessagingRepository repo(_http);

    // Relative: resolved against the API base, with the session's headers.
    QCOMPARE(waitTask(repo.downloadFile(u"/api/files/a.png"_s)), std::optional<QByteArray>("PNG"));
    const RecordedRequest own = _harness->server->lastRequest("GET", u"/api/files/a.png"_s);
    // The token and the device header are the two signs of the session that are looked for here
    // and must be missing on the other server.
    QCOMPARE(own.bearerToken(), QString::fromLatin1(HttpHarness::kToken));
    QVERIFY(own.hasHeader("X-Device-Name"));
    // Absolute on the API host: the same.
    QCOMPARE(waitTask(repo.downloadFile(_harness->server->url(u"/api/files/a.png"_s).toString())),
             std::optional<QByteArray>("PNG"));
    // Both downloads use the same path, so lastRequest() now returns the second one, made with the
    // full address.
    QCOMPARE(_harness->server->lastRequest("GET", u"/api/files/a.png"_s).bearerToken(),
             QString::fromLatin1(HttpHarness::kToken));
    // Another host (same address, other port): nothing of the session goes there.
    QCOMPARE(waitTask(repo.downloadFile(files.url(u"/blob/a.png"_s).toString())),
             std::optional<QByteArray>("PNG"));
    const RecordedRequest foreign = files.lastRequest("GET", u"/blob/a.png"_s);
    QCOMPARE(foreign.method, QByteArray("GET"));
    // Tests for the header itself and not for an empty token, so even a blank Authorization header
    // would fail.
    QVERIFY(!foreign.hasHeader("Authorization"));
    QVERIFY(!foreign.hasHeader("X-Device-Name"));
    // Downloads wait longer than other requests for their bytes.
    QCOMPARE(_recorder->seen.last().receiveTimeout,
             std::optional<std::chrono::milliseconds>(std::chrono::seconds(120)));
    // The last recorded request is the one to the other server, so the long wait and the raw byte
    // answer apply there too, not just to the API host.
    QCOMPARE(_recorder->seen.last().responseType, ResponseType::bytes);
}

void MessagingRepositoryTest::downloadRefusesOtherSchemes_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("line");
    // The expected line names the scheme and nothing else. As it is compared in full, no other
    // part of the address may end up in the log.
    QTest::newRow("file") << u"file:///etc/passwd"_s << u"download-bad  scheme=file"_s;
    QTest::newRow("data") << u"data:text/plain,secret"_s << u"download-bad  scheme=data"_s;
    // Schemes are compared in lower case, so capitals change neither the refusal nor the line: FTP
    // is logged as ftp.
    QTest::newRow("ftp in capitals") << u"FTP://host/a"_s << u"download-bad  scheme=ftp"_s;
}

void MessagingRepositoryTest::downloadRefusesOtherSchemes()
{
    QFETCH(QString, url);
    QFETCH(QString, line);
    MessagingRepository repo(_http);
    QCOMPARE(waitTask(repo.downloadFile(url)), std::optional<QByteArray>());
    // The address is refused before the client is asked, so the interceptor has seen no request at
    // all.
    QCOMPARE(_recorder->seen.size(), 0);
    // Compares the complete list, which means exactly one line and no error line beside it.
    QCOMPARE(chatLines(), QStringList{line});
}

// Runs with a core application, whose event loop the network code needs, and without a GUI.
QTEST_GUILESS_MAIN(MessagingRepositoryTest)
#include "tst_messaging_repository.moc"
