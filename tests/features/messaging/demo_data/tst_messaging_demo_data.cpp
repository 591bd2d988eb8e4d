#include "demo_server.h"

#include "core/network/http/http_client.h"
#include "features/messaging/messaging_repository.h"
#include "org_server/test_org_server.h"
#include "task_wait.h"

#include <QRegularExpression>
#include <QSet>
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

private:
    std::unique_ptr<DemoServer> _demo;
    std::shared_ptr<HttpClient> _http;
    std::unique_ptr<MessagingRepository> _repo;
};

void MessagingDemoDataTest::init()
{
    _demo = std::make_unique<DemoServer>(QStringLiteral(QUORVEL_DEMO_DATA_DIR), 0);
    HttpClientOptions options;
    options.baseUrl = _demo->server().baseUrl();
    options.headers.append({"Authorization", "Bearer " + _demo->users().first().token.toUtf8()});
    _http = HttpClient::create(options);
    _repo = std::make_unique<MessagingRepository>(_http);
}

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
    bool direct = false, group = false, arabic = false;
    for (const ChatThread& t : threads) {
        unread += t.unreadCount;
        direct = direct || !t.isGroup();
        group = group || t.isGroup();
        arabic = arabic || t.title.contains(QRegularExpression(u"[\\x{0600}-\\x{06FF}]"_s));
        QVERIFY(!t.participants.isEmpty());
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
    QSet<QString> kinds;
    bool reactions = false, retracted = false, edited = false;
    int longest = 0;
    for (const ChatThread& t : waitTask(_repo->threads())) {
        const QList<ChatMessage> messages = waitTask(_repo->messages(t.threadId));
        longest = std::max(longest, int(messages.size()));
        for (const ChatMessage& m : messages) {
            QCOMPARE(m.threadId, t.threadId);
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

void MessagingDemoDataTest::readingAndWritingChangeTheNextRead()
{
    const QList<ChatThread> before = waitTask(_repo->threads());
    const auto unreadThread = std::find_if(
        before.begin(), before.end(), [](const ChatThread& t) { return !t.isGroup() && t.unreadCount > 0; });
    QVERIFY(unreadThread != before.end());
    const QString id = unreadThread->threadId;
    waitTask(_repo->markRead(id));
    const std::optional<ChatMessage> sent = waitTask(_repo->send(id, u"See you there."_s));
    QVERIFY(sent);
    QCOMPARE(sent->senderEmail, _demo->users().first().email);

    const QList<ChatThread> after = waitTask(_repo->threads());
    QCOMPARE(after.first().threadId, id);
    QCOMPARE(after.first().unreadCount, 0);
    QCOMPARE(after.first().lastMessagePreview, u"See you there."_s);
    QCOMPARE(waitTask(_repo->messages(id)).last().messageId, sent->messageId);
}

QTEST_GUILESS_MAIN(MessagingDemoDataTest)
#include "tst_messaging_demo_data.moc"
