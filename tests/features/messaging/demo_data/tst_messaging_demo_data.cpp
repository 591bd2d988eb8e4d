/*
 * Checks the demo organisation's chat by reading and changing it through the repository over HTTP,
 * signed in as the first demo user. Each test gets its own server, client and repository, built in
 * that order and taken down in reverse. Some tests survey all conversations and require that
 * certain kinds of content occur at least once; the others make a change and then read again, so
 * that the server's answer is tested and not a value held by the client.
 */
#include "demo_data_dir.h"
#include "demo_server.h"

#include "core/network/http/http_client.h"
#include "features/messaging/messaging_repository.h"
#include "org_server/test_org_server.h"
#include "task_wait.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

// What a member finds in the demo organisation's chat, through the real repository.
class MessagingDemoDataTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void conversationsOfEveryKindWithUnreadMessages();
    void messagesCarryAttachmentsReactionsAndRetractions();
    void readingAndWritingChangeTheNextRead();
    void attachmentsDownload();
    void ownMessagesAreReactedToEditedAndDeleted();

private:
    std::unique_ptr<DemoServer> _demo;
    std::shared_ptr<HttpClient> _http;
    std::unique_ptr<MessagingRepository> _repo;
};

// Runs before each test. The client carries the first user's bearer token on its requests, so
// "own" in the tests means that user, and the address can be asked for only once the server
// exists.
void MessagingDemoDataTest::init()
{
    _demo = std::make_unique<DemoServer>(demoDataDir(), 0);
    HttpClientOptions options;
    options.baseUrl = _demo->server().baseUrl();
    options.headers.append({"Authorization", "Bearer " + _demo->users().first().token.toUtf8()});
    _http = HttpClient::create(options);
    _repo = std::make_unique<MessagingRepository>(_http);
}

// The repository lets go of the client before the client goes, and the server goes last, so
// neither outlives what it talks to.
void MessagingDemoDataTest::cleanup()
{
    _repo.reset();
    _http.reset();
    _demo.reset();
}

void MessagingDemoDataTest::conversationsOfEveryKindWithUnreadMessages()
{
    const QList<ChatThread> threads = waitTask(_repo->threads());
    QVERIFY(threads.size() >= 4);
    int unread = 0;
    // Each flag stays true once one conversation has set it, so the test asks for at least one of
    // each kind and not for a fixed number.
    bool direct = false, group = false, arabic = false;
    for (const ChatThread& t : threads) {
        unread += t.unreadCount;
        direct = direct || !t.isGroup();
        group = group || t.isGroup();
        // The range U+0600 to U+06FF is the Arabic block of Unicode; one such letter in a title is
        // enough.
        arabic = arabic || t.title.contains(QRegularExpression(u"[\\x{0600}-\\x{06FF}]"_s));
        QVERIFY(!t.participants.isEmpty());
        // This check also makes it valid to dereference the dates of the first and last
        // conversation below.
        QVERIFY(t.lastMessageOn.has_value());
    }
    QVERIFY(direct && group && arabic);
    QVERIFY(unread > 0);
    // The list starts with the most recent conversation.
    QVERIFY(*threads.first().lastMessageOn >= *threads.last().lastMessageOn);
    // The snapshot and the people search show the same organisation.
    QCOMPARE(waitTask(_repo->snapshot()).threads.size(), threads.size());
    QVERIFY(!waitTask(_repo->contacts(QString(), 40)).isEmpty());
}

void MessagingDemoDataTest::messagesCarryAttachmentsReactionsAndRetractions()
{
    // Collects the attachment kinds seen across all conversations. The set must equal the three
    // names exactly, so a missing kind fails the test, while repeats make no difference.
    QSet<QString> kinds;
    bool reactions = false, retracted = false, edited = false;
    int longest = 0;
    for (const ChatThread& t : waitTask(_repo->threads())) {
        const QList<ChatMessage> messages = waitTask(_repo->messages(t.threadId));
        longest = std::max(longest, int(messages.size()));
        // The list previews every conversation whose last message stands, a voice message too.
        if (!messages.isEmpty() && !messages.last().isRetracted)
            QVERIFY2(!t.lastMessagePreview.isEmpty(), qPrintable(t.threadId));
        for (const ChatMessage& m : messages) {
            QCOMPARE(m.threadId, t.threadId);
            // Voice is asked first and image second; whatever is neither counts as a file.
            if (m.hasAttachment())
                kinds.insert(m.isVoiceAttachment()   ? u"voice"_s
                             : m.isImageAttachment() ? u"image"_s
                                                     : u"file"_s);
            reactions = reactions || !m.reactions().isEmpty();
            retracted = retracted || m.isRetracted;
            edited = edited || m.isEdited;
        }
    }
    QCOMPARE(kinds, (QSet<QString>{u"voice"_s, u"image"_s, u"file"_s}));
    QVERIFY(reactions && retracted && edited);
    // A conversation longer than one read: the read stops at its limit.
    QCOMPARE(longest, 150);
    QVERIFY(!waitTask(_repo->searchMessages(u"agenda"_s)).isEmpty());
}

// Marks a direct conversation read, writes to it, and then reads the list again to see both
// changes at once.
void MessagingDemoDataTest::readingAndWritingChangeTheNextRead()
{
    const QList<ChatThread> before = waitTask(_repo->threads());
    // A conversation that is already read would prove nothing about markRead(), so one with unread
    // messages is required.
    const auto unreadThread = std::find_if(
        before.begin(), before.end(), [](const ChatThread& t) { return !t.isGroup() && t.unreadCount > 0; });
    QVERIFY(unreadThread != before.end());
    const QString id = unreadThread->threadId;
    waitTask(_repo->markRead(id));
    const std::optional<ChatMessage> sent = waitTask(_repo->send(id, u"See you there."_s));
    QVERIFY(sent);
    QCOMPARE(sent->senderEmail, _demo->users().first().email);

    const QList<ChatThread> after = waitTask(_repo->threads());
    // The new message makes this conversation the most recent, so it moves to the front. Its
    // unread count is 0, which also shows that the member's own message does not count as unread.
    QCOMPARE(after.first().threadId, id);
    QCOMPARE(after.first().unreadCount, 0);
    QCOMPARE(after.first().lastMessagePreview, u"See you there."_s);
    // Messages are listed oldest first, so the one just sent is the last.
    QCOMPARE(waitTask(_repo->messages(id)).last().messageId, sent->messageId);
}

void MessagingDemoDataTest::attachmentsDownload()
{
    int files = 0;
    for (const ChatThread& t : waitTask(_repo->threads())) {
        for (const ChatMessage& m : waitTask(_repo->messages(t.threadId))) {
            if (!m.hasAttachment())
                continue;
            const std::optional<QByteArray> bytes = waitTask(_repo->downloadFile(m.attachmentUrl));
            QVERIFY2(bytes && !bytes->isEmpty(), qPrintable(m.attachmentUrl));
            // The size is optional; where one is given, it must match the number of bytes that
            // really arrive.
            if (m.attachmentSize)
                QCOMPARE(qint64(bytes->size()), *m.attachmentSize);
            ++files;
        }
    }
    // Without a minimum count, the loop would also pass if no message had an attachment.
    QVERIFY(files >= 5);
    // An upload is kept for the run and served at the address it was given.
    QTemporaryDir folder;
    QFile file(folder.filePath(u"agenda.pdf"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 agenda");
    // Closing writes the buffered bytes to disk before the upload reads the file by its path.
    file.close();
    const std::optional<QJsonObject> answer =
        waitTask(_repo->uploadAttachment(file.fileName(), u"Agenda v2.pdf"_s));
    QVERIFY(answer);
    // The answer carries the name passed to the upload, "Agenda v2.pdf", and not the name on disk,
    // "agenda.pdf". The size is 15 bytes: 8 for "%PDF-1.4", 1 for the space and 6 for "agenda".
    QCOMPARE(answer->value(u"kind"_s).toString(), u"file"_s);
    QCOMPARE(answer->value(u"name"_s).toString(), u"Agenda v2.pdf"_s);
    QCOMPARE(answer->value(u"size"_s).toInt(), 15);
    QCOMPARE(waitTask(_repo->downloadFile(answer->value(u"url"_s).toString())),
             std::optional<QByteArray>("%PDF-1.4 agenda"));
    // An unknown file gives no value at all, which keeps a failed download apart from an empty
    // file.
    QCOMPARE(waitTask(_repo->downloadFile(u"/api/messaging/files/none.pdf"_s)), std::nullopt);
}

void MessagingDemoDataTest::ownMessagesAreReactedToEditedAndDeleted()
{
    const QList<ChatThread> threads = waitTask(_repo->threads());
    const QString id = threads.first().threadId;
    const std::optional<ChatMessage> sent = waitTask(_repo->send(id, u"Draft"_s));
    QVERIFY(sent);
    // Reads the conversation again on each call and picks out the sent message, so every check
    // below sees the server's state. The message must still be in the list, since the search
    // result is dereferenced directly; a deleted one is, as a retracted entry.
    const auto current = [&] {
        const QList<ChatMessage> read = waitTask(_repo->messages(id));
        return *std::find_if(read.begin(), read.end(),
                             [&](const ChatMessage& m) { return m.messageId == sent->messageId; });
    };
    // A reaction is given, and taken back by giving it again.
    QVERIFY(waitTask(_repo->react(sent->messageId, u"👍"_s)));
    QCOMPARE(current().reactions().size(), 1);
    // Each reaction pairs the emoji with the ids of those who gave it, here the signed-in user
    // alone.
    QCOMPARE(current().reactions().first().second, QStringList{_demo->users().first().id});
    QVERIFY(waitTask(_repo->react(sent->messageId, u"👍"_s)));
    QVERIFY(current().reactions().isEmpty());
    QVERIFY(waitTask(_repo->editMessage(sent->messageId, u"Final"_s)));
    QCOMPARE(current().text, u"Final"_s);
    QVERIFY(current().isEdited);
    QVERIFY(waitTask(_repo->deleteMessage(sent->messageId)));
    QVERIFY(current().isRetracted);
    // Deleting keeps the entry but empties its text.
    QCOMPARE(current().text, QString());
    // Another member's message is not the member's to change.
    const QList<ChatMessage> read = waitTask(_repo->messages(id));
    // Retracted messages are passed over, so that the refusals below come from the sender being
    // someone else and not from the message being gone already.
    const auto theirs = std::find_if(read.begin(), read.end(), [&](const ChatMessage& m) {
        return m.senderEmail != _demo->users().first().email && !m.isRetracted;
    });
    QVERIFY(theirs != read.end());
    QVERIFY(!waitTask(_repo->editMessage(theirs->messageId, u"x"_s)));
    QVERIFY(!waitTask(_repo->deleteMessage(theirs->messageId)));
}

// No widget is used here, so the test runs on a core application without a GUI.
QTEST_GUILESS_MAIN(MessagingDemoDataTest)
#include "tst_messaging_demo_data.moc"
