/*
 * Drives a chat watcher pass by pass and checks the unread total it publishes and the
 * notifications it raises. A test puts a conversation list in place with _serve(), the server
 * route answers with that list and the current status, and the repository hands the result to the
 * watcher, whose callback ends in the recorder's list of shown entries. The pass interval runs on
 * a manual clock, so after start() a further pass comes from _nextPass() or a direct tick(). Tests
 * of notifications first let one pass record the list, then serve a changed one.
 */
#include "core/network/http/http_client.h"
#include "core/notifications/local_notifications.h"
#include "core/util/clock.h"
#include "features/messaging/messaging_repository.h"
#include "features/messaging/messaging_watcher.h"
#include "org_server/test_org_server.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;

namespace {

const QString kThreads = u"/api/messaging/Threads"_s;

// Notifications as the system would have received them: "id|title|body|payload".
class RecordingNotifications : public LocalNotifications {
public:
    QStringList shown;
    // Threads whose notification the system refuses.
    QStringList refused;

    QCoro::Task<> show(int id, QString title, QString body, QString payload) override
    {
        const QJsonObject p = QJsonDocument::fromJson(payload.toUtf8()).object();
        // Since co_return makes this a coroutine, the exception is held in the returned task and
        // rises where that is awaited. A refused call leaves no entry in shown.
        if (refused.contains(p.value(u"threadId"_s).toString()))
            throw std::runtime_error("refused");
        // The multi-argument arg() takes strings only, hence QString::number, and fills all places
        // in one go, so a "%1" inside a title stays as it is. With id 800123 an entry reads
        // "800123|Audit|Second|chat/t1/Audit".
        shown << u"%1|%2|%3|%4/%5/%6"_s.arg(QString::number(id), title, body, p.value(u"type"_s).toString(),
                                            p.value(u"threadId"_s).toString(),
                                            p.value(u"title"_s).toString());
        co_return;
    }
};

QJsonObject threadJson(const QString& id, int unread, const QString& lastAt, const QString& preview = u"hi"_s,
                       const QString& title = u"Board"_s)
{
    QJsonObject t{{u"threadId"_s, id},
                  {u"unreadCount"_s, unread},
                  {u"lastMessagePreview"_s, preview},
                  {u"title"_s, title}};
    // An empty time leaves the key out altogether, which is how a test builds a conversation
    // without a last-message time.
    if (!lastAt.isEmpty())
        t.insert(u"lastMessageOn"_s, lastAt);
    return t;
}

// The entry expected in shown. The payload title is separate because the displayed title can be a
// fallback while the payload keeps the empty one.
QString toast(const QString& threadId, const QString& title, const QString& body, const QString& payloadTitle)
{
    return u"%1|%2|%3|chat/%4/%5"_s.arg(QString::number(LocalNotifications::chatNotificationId(threadId)),
                                        title, body, threadId, payloadTitle);
}

} // namespace

// The background chat watcher against the test server's conversation list, on a manual clock, with
// the notifications it raises recorded.
class MessagingWatcherTest : public QObject, private testing::OrgServerFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstPassOnlyRecords();
    void newerUnreadMessagesNotifyOncePerConversation();
    void notNotified_data();
    void notNotified();
    void theOpenConversationStaysQuietAfterClosing();
    void stopClearsTheTotalAndStartsAFreshWatch();
    void aFailedReadKeepsTheTotal();
    void passesNeverOverlap();
    void aRefusedNotificationEndsThePass();
    void chatNotificationTexts();

private:
    void _serve(const QJsonArray& threads);
    // Moves the clock to the next pass and waits for it to be read.
    void _nextPass();

    std::shared_ptr<MessagingRepository> _repository;
    std::shared_ptr<RecordingNotifications> _notifications;
    // The watcher gets this as a raw pointer, so the clock is declared first and destroyed last.
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<MessagingWatcher> _watcher;
    // Read by the route handler at each request. init() does not clear it, so call _serve() before
    // start().
    QJsonArray _threads;
    int _status = 200;
};

void MessagingWatcherTest::init()
{
    startOrg({.statusRules = false});
    _repository = std::make_shared<MessagingRepository>(_http);
    _notifications = std::make_shared<RecordingNotifications>();
    LocalNotifications::setInstance(_notifications);
    _clock = std::make_unique<ManualClock>();
    // A test that fails halfway may leave an error status behind.
    _status = 200;
    _server->route("GET", kThreads,
                   [this](const RecordedRequest&) { return TestResponse::json(_threads, _status); });
    // The lambda shares ownership through this copy, so a read can still use the repository after
    // cleanup() has dropped the member.
    auto repository = _repository;
    _watcher = std::make_unique<MessagingWatcher>([repository] { return repository->threadsOrNone(); },
                                                  [](QString preview, QString threadId, QString title) {
                                                      return LocalNotifications::instance().showChatMessage(
                                                          preview, threadId, title);
                                                  },
                                                  _clock.get());
}

void MessagingWatcherTest::cleanup()
{
    // The watcher goes first, while its clock still exists; the next init() replaces that clock.
    _watcher.reset();
    LocalNotifications::setInstance(nullptr);
    _repository.reset();
    stopOrg();
}

void MessagingWatcherTest::_serve(const QJsonArray& threads)
{
    _threads = threads;
}

// Needs a started watcher with no pass running, because a pass asked for during another is
// dropped. The arrival of the request does not mean its answer has been handled, so the second
// wait lasts until the pass is over.
void MessagingWatcherTest::_nextPass()
{
    const qsizetype before = _server->requests("GET", kThreads).size();
    _clock->advance(MessagingWatcher::kCheckInterval);
    QVERIFY(_server->waitForRequest("GET", kThreads, int(before) + 1));
    QTRY_VERIFY(!_watcher->isPassRunning());
}

void MessagingWatcherTest::firstPassOnlyRecords()
{
    _serve({threadJson(u"t1"_s, 2, u"2024-05-01T10:00:00Z"_s), threadJson(u"t2"_s, 3, QString())});
    // Connected before start() so that the first change, from 0 to 5, is counted. It is one signal
    // for the whole list, and t2 counts although it has no time.
    QSignalSpy total(_watcher.get(), &MessagingWatcher::unreadCountChanged);
    _watcher->start();
    QTRY_COMPARE(_watcher->unreadCount(), 5);
    QCOMPARE(total.size(), 1);
    QCOMPARE(_notifications->shown, QStringList());
    // Starting again while running does nothing.
    _watcher->start();
    // Real time, in which an unwanted second read would reach the server.
    QTest::qWait(30);
    QCOMPARE(_server->requests("GET", kThreads).size(), 1);

    // The same list again: the total does not change, so nobody is told.
    _nextPass();
    QCOMPARE(total.size(), 1);
    QCOMPARE(_notifications->shown, QStringList());
}

void MessagingWatcherTest::newerUnreadMessagesNotifyOncePerConversation()
{
    _serve({threadJson(u"t1"_s, 1, u"2024-05-01T10:00:00Z"_s),
            threadJson(u"t2"_s, 0, u"2024-05-01T09:00:00Z"_s)});
    _watcher->start();
    QTRY_COMPARE(_watcher->unreadCount(), 1);

    // Two messages in t1 since the last pass and one in t2: one notification each, the later preview.
    _serve({threadJson(u"t1"_s, 3, u"2024-05-01T10:05:00Z"_s, u"Second"_s, u"Audit"_s),
            threadJson(u"t2"_s, 1, u"2024-05-01T10:06:00Z"_s, u"Hello"_s, u"Lina"_s)});
    _nextPass();
    QCOMPARE(_watcher->unreadCount(), 4);
    // Entries follow the order of the list. The unread count of t1 rose by two, yet the
    // conversation gets one entry.
    QCOMPARE(_notifications->shown, QStringList({toast(u"t1"_s, u"Audit"_s, u"Second"_s, u"Audit"_s),
                                                 toast(u"t2"_s, u"Lina"_s, u"Hello"_s, u"Lina"_s)}));

    // Nothing newer: nothing more.
    _nextPass();
    QCOMPARE(_notifications->shown.size(), 2);
}

// Each row is the second list, after a first one with 1 unread at 10:00. A notification needs both
// unread messages and a time later than the recorded one; each row lacks one of these, while the
// total still follows the new count.
void MessagingWatcherTest::notNotified_data()
{
    QTest::addColumn<QJsonObject>("later");
    QTest::addColumn<int>("total");

    QTest::newRow("read elsewhere") << threadJson(u"t1"_s, 0, u"2024-05-01T11:00:00Z"_s) << 0;
    QTest::newRow("no last-message time") << threadJson(u"t1"_s, 4, QString()) << 4;
    QTest::newRow("an older time") << threadJson(u"t1"_s, 2, u"2024-05-01T09:00:00Z"_s) << 2;
    QTest::newRow("the same time") << threadJson(u"t1"_s, 2, u"2024-05-01T10:00:00Z"_s) << 2;
}

void MessagingWatcherTest::notNotified()
{
    QFETCH(QJsonObject, later);
    QFETCH(int, total);
    _serve({threadJson(u"t1"_s, 1, u"2024-05-01T10:00:00Z"_s)});
    _watcher->start();
    QTRY_COMPARE(_watcher->unreadCount(), 1);
    _serve({later});
    _nextPass();
    QCOMPARE(_watcher->unreadCount(), total);
    QCOMPARE(_notifications->shown, QStringList());
}

void MessagingWatcherTest::theOpenConversationStaysQuietAfterClosing()
{
    _serve({threadJson(u"t1"_s, 0, u"2024-05-01T10:00:00Z"_s)});
    _watcher->start();
    // The total stays 0 here and cannot show that the first pass is done. The request is awaited
    // first, as isPassRunning() alone could also be false before the pass begins.
    QTRY_COMPARE(_server->requests("GET", kThreads).size(), 1);
    QTRY_VERIFY(!_watcher->isPassRunning());
    _watcher->activeThreadId = u"t1"_s;
    _serve({threadJson(u"t1"_s, 1, u"2024-05-01T10:01:00Z"_s)});
    _nextPass();
    QCOMPARE(_notifications->shown, QStringList());

    // Closing the screen runs a pass at once; the message's time is already known.
    _watcher->activeThreadId.reset();
    waitTask(_watcher->tick());
    // First pass, timed pass and direct tick. The third request proves that the tick did read the
    // list, so the silence is not that of a dropped pass.
    QCOMPARE(_server->requests("GET", kThreads).size(), 3);
    QCOMPARE(_notifications->shown, QStringList());
}

void MessagingWatcherTest::stopClearsTheTotalAndStartsAFreshWatch()
{
    _serve({threadJson(u"t1"_s, 2, u"2024-05-01T10:00:00Z"_s)});
    _watcher->start();
    QTRY_COMPARE(_watcher->unreadCount(), 2);
    _watcher->stop();
    QCOMPARE(_watcher->unreadCount(), 0);
    QCOMPARE(_clock->activeTimerCount(), 0);

    // After a new start, the first pass records again without notifying.
    _serve({threadJson(u"t1"_s, 3, u"2024-05-01T10:09:00Z"_s)});
    _watcher->start();
    QTRY_COMPARE(_watcher->unreadCount(), 3);
    QCOMPARE(_notifications->shown, QStringList());

    // A pass that ends after a stop changes nothing.
    _server->setFault("GET", kThreads, RouteFault::delayed(200ms));
    _serve({threadJson(u"t1"_s, 7, u"2024-05-01T10:20:00Z"_s)});
    _clock->advance(MessagingWatcher::kCheckInterval);
    QVERIFY(_server->waitForRequest("GET", kThreads, 3));
    _watcher->stop();
    QTest::qWait(400);
    QCOMPARE(_watcher->unreadCount(), 0);
    QCOMPARE(_notifications->shown, QStringList());
}

void MessagingWatcherTest::aFailedReadKeepsTheTotal()
{
    _serve({threadJson(u"t1"_s, 2, u"2024-05-01T10:00:00Z"_s)});
    _watcher->start();
    QTRY_COMPARE(_watcher->unreadCount(), 2);

    _status = 500;
    _nextPass();
    QCOMPARE(_watcher->unreadCount(), 2);
    _status = 404;
    _nextPass();
    QCOMPARE(_watcher->unreadCount(), 2);

    // The next good read compares against the times seen before the failures.
    _status = 200;
    // 10:10 is compared with the 10:00 of the first pass. Had a failure cleared the recorded
    // times, this pass would only record and stay silent.
    _serve({threadJson(u"t1"_s, 3, u"2024-05-01T10:10:00Z"_s, u"Back"_s)});
    _nextPass();
    QCOMPARE(_watcher->unreadCount(), 3);
    QCOMPARE(_notifications->shown, QStringList{toast(u"t1"_s, u"Board"_s, u"Back"_s, u"Board"_s)});
}

void MessagingWatcherTest::passesNeverOverlap()
{
    _serve({threadJson(u"t1"_s, 1, u"2024-05-01T10:00:00Z"_s)});
    _server->setFault("GET", kThreads, RouteFault::delayed(150ms));
    _watcher->start();
    QVERIFY(_server->waitForRequest("GET", kThreads, 1));
    // A direct pass while the first still waits for its answer is dropped.
    waitTask(_watcher->tick());
    QTRY_COMPARE(_watcher->unreadCount(), 1);
    // Longer than the 150 ms delay, so a pass that was queued instead of dropped would have made
    // its request by now.
    QTest::qWait(200);
    QCOMPARE(_server->requests("GET", kThreads).size(), 1);
}

void MessagingWatcherTest::aRefusedNotificationEndsThePass()
{
    _serve({threadJson(u"t1"_s, 0, u"2024-05-01T10:00:00Z"_s),
            threadJson(u"t2"_s, 0, u"2024-05-01T10:00:00Z"_s)});
    _watcher->start();
    QTRY_COMPARE(_server->requests("GET", kThreads).size(), 1);
    QTRY_VERIFY(!_watcher->isPassRunning());

    // t1 comes first in the list, so its refusal ends the pass before t2 is tried. The total of 2
    // is published all the same.
    _notifications->refused = {u"t1"_s};
    _serve({threadJson(u"t1"_s, 1, u"2024-05-01T10:01:00Z"_s),
            threadJson(u"t2"_s, 1, u"2024-05-01T10:01:00Z"_s)});
    _nextPass();
    QCOMPARE(_watcher->unreadCount(), 2);
    QCOMPARE(_notifications->shown, QStringList());
    // Not tried again: the next pass no longer sees those messages as new.
    _notifications->refused.clear();
    // Nothing is refused now, so the silence comes from the recorded times: 10:01 was stored for
    // both conversations, even for t2, which was never attempted.
    _nextPass();
    QCOMPARE(_notifications->shown, QStringList());
}

void MessagingWatcherTest::chatNotificationTexts()
{
    LocalNotifications& n = LocalNotifications::instance();
    // An empty preview and title are replaced in the displayed text only; the payload title stays
    // empty.
    waitTask(n.showChatMessage(QString(), u"t1"_s, QString()));
    waitTask(n.showChatMessage(u"Agenda?"_s, u"t1"_s, u"Audit"_s));
    waitTask(n.showChatMessage(u"Hi"_s, u"t2"_s, u"Lina"_s));
    QCOMPARE(_notifications->shown, QStringList({toast(u"t1"_s, u"Quorvel"_s, u"New message"_s, u""_s),
                                                 toast(u"t1"_s, u"Audit"_s, u"Agenda?"_s, u"Audit"_s),
                                                 toast(u"t2"_s, u"Lina"_s, u"Hi"_s, u"Lina"_s)}));
    // One conversation has one id; ids stay in their range.
    const int id = LocalNotifications::chatNotificationId(u"t1"_s);
    // The upper bound is 865535. With 65536 possible ids, two conversations can share one; the
    // next check covers just this pair.
    QVERIFY(id >= 800000 && id <= 800000 + 0xFFFF);
    QVERIFY(id != LocalNotifications::chatNotificationId(u"t2"_s));

    // Without a desktop service a chat notification fails, so its pass ends.
    LocalNotifications::setInstance(nullptr);
    // Asks for the instance again because n still refers to the recorder, which _notifications
    // keeps alive.
    QVERIFY_THROWS_EXCEPTION(
        std::exception, waitTask(LocalNotifications::instance().showChatMessage(u"x"_s, u"t"_s, u"y"_s)));
}

// Runs on a QCoreApplication, so there is an event loop for network and timers but no display is
// needed. The moc include below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(MessagingWatcherTest)
#include "tst_messaging_watcher.moc"
