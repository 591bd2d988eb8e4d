/*
 * Runs a PushWatcher against a test HTTP server, a manual clock and a temporary preference file,
 * then compares the toasts, stored ids and unread refreshes it leaves. The route answers from
 * _list and _status at request time, so a test decides what the next pass sees by setting those
 * fields. Polls come due when a test advances the clock, but answers still arrive through the
 * event loop, so the helpers wait for the request and then for the pass to end. Tests of new
 * notices seed first, because the first successful pass after a start records ids without showing
 * them.
 */
#include "core/desktop/app_lifecycle_provider.h"
#include "core/network/http/http_client.h"
#include "core/notifications/local_notifications.h"
#include "core/platform/preference_store.h"
#include "core/util/clock.h"
#include "features/notifications/notifications_repository.h"
#include "features/notifications/push_watcher.h"
#include "org_server/test_org_server.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;

namespace {

const QString kList = u"/api/notifications"_s;

// Notifications as the system received them: "title|body|id|target", with the toast id checked.
class RecordingNotifications : public LocalNotifications {
public:
    QStringList shown;
    // Notification ids whose toast the system refuses.
    QStringList refused;

    // The refusal is checked before anything is recorded, so a refused toast leaves no entry in
    // shown.
    QCoro::Task<> show(int id, QString title, QString body, QString payload) override
    {
        const QJsonObject p = QJsonDocument::fromJson(payload.toUtf8()).object();
        const QString nid = p.value(u"id"_s).toString();
        if (refused.contains(nid))
            throw std::runtime_error("refused");
        // A wrong id throws before the toast is recorded, so the test that expects it also fails
        // its comparison.
        if (id != PushWatcher::toastId(nid) || id < 0)
            throw std::logic_error("wrong toast id");
        // The four-argument arg() substitutes in one step, so a "%2" inside a title is not taken
        // for a placeholder.
        shown << u"%1|%2|%3|%4"_s.arg(title, body, nid, p.value(u"target"_s).toString());
        // Makes the body a coroutine: the throws above are held in the task and reach the watcher
        // where it awaits the toast.
        co_return;
    }
};

// The target follows from the id: item("x") is recorded as "T|body|x|t-x".
QJsonObject item(const QString& id, const QString& title = u"T"_s, const QString& meeting = u"M"_s,
                 const QString& message = u"body"_s)
{
    return {{u"notificationId"_s, id},
            {u"titleEn"_s, title},
            {u"meetingTitle"_s, meeting},
            {u"messageEn"_s, message},
            {u"navigationTarget"_s, u"t-"_s + id}};
}

QJsonArray items(const QStringList& ids)
{
    QJsonArray out;
    for (const QString& id : ids)
        out.append(item(id));
    return out;
}

} // namespace

// The notification poller against the test server's list, on a manual clock, with a real preference
// file and the toasts recorded.
class PushWatcherTest : public QObject, private testing::OrgServerFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstPassOnlyRecords();
    void newNoticesToastInReverseOrder();
    void toastTitles_data();
    void toastTitles();
    void emptyIdsAreNeverShownOrStored();
    void aRestartRecordsAgain();
    void seenIdsKeepTheLast500();
    void aRefusedToastKeepsWhatWasShown();
    void aFailedListChangesNothing();
    void resumePollsButNotDuringAPass();
    void stopDuringARequestShowsNothing();
    void startTwiceRunsOneTimer();

private:
    void _serve(const QJsonArray& list) { _list = list; }
    // Moves the clock to the next pass and waits for it to end.
    void _nextPass();
    void _startAndSeed();
    // A missing key reads as an empty list, so "nothing stored yet" and "stored empty" look the
    // same to the tests.
    QStringList _seen() const { return _prefs->getStringList(PushWatcher::kSeenKey).value_or(QStringList()); }

    std::shared_ptr<RecordingNotifications> _notifications;
    std::unique_ptr<QTemporaryDir> _folder;
    std::shared_ptr<PreferenceStore> _prefs;
    // Declared before the watcher, which holds a raw pointer to it, so that the watcher is
    // destroyed first.
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<PushWatcher> _watcher;
    QJsonArray _list;
    int _status = 200;
    int _unreadChanged = 0;
};

void PushWatcherTest::init()
{
    startOrg({.statusRules = false});
    _notifications = std::make_shared<RecordingNotifications>();
    LocalNotifications::setInstance(_notifications);
    _folder = std::make_unique<QTemporaryDir>();
    _prefs = std::make_shared<PreferenceStore>(_folder->filePath(u"prefs.ini"_s));
    _clock = std::make_unique<ManualClock>();
    _list = {};
    _status = 200;
    _unreadChanged = 0;
    // The lifecycle object is shared by the whole process. Reporting before the watcher exists
    // means this cannot set off a poll.
    AppLifecycle::instance().report(AppLifecycleState::resumed);
    _server->route("GET", kList, [this](const RecordedRequest&) {
        return TestResponse::json(QJsonObject{{u"items"_s, _list}}, _status);
    });
    // The list callback holds a share of the repository, which keeps it alive after init()
    // returns.
    auto repository = std::make_shared<NotificationsRepository>(_http);
    auto prefs = _prefs;
    _watcher = std::make_unique<PushWatcher>(
        PushWatcher::Services{
            .list = [repository](int pageSize) { return repository->list(pageSize); },
            .preferences = [prefs] { return prefs; },
            .unreadChanged = [this] { ++_unreadChanged; },
        },
        _clock.get());
}

void PushWatcherTest::cleanup()
{
    // The watcher goes first, while the server, the toast recorder and the clock it uses still
    // exist.
    _watcher.reset();
    LocalNotifications::setInstance(nullptr);
    stopOrg();
    AppLifecycle::instance().report(AppLifecycleState::resumed);
}

void PushWatcherTest::_nextPass()
{
    // Counted before the clock moves, as the request may arrive during the advance. With one
    // request logged so far, the wait is for the second.
    const qsizetype before = _server->requests("GET", kList).size();
    _clock->advance(PushWatcher::kPollInterval);
    QVERIFY(_server->waitForRequest("GET", kList, int(before) + 1));
    // The request reaching the server is only the start; toasts and stored ids are settled once
    // the pass has ended.
    QTRY_VERIFY(!_watcher->isPassRunning());
}

// Also serves for a pass that fails, since it waits for the end and not for success. A failed
// QVERIFY here returns from the helper, not from the calling test.
void PushWatcherTest::_startAndSeed()
{
    _watcher->start();
    QVERIFY(_server->waitForRequest("GET", kList));
    QTRY_VERIFY(!_watcher->isPassRunning());
}

void PushWatcherTest::firstPassOnlyRecords()
{
    _serve(items({u"a"_s, u"b"_s, u"c"_s}));
    // "b" is both stored and listed and must appear once; "old" is no longer listed and must still
    // stay.
    _prefs->setStringList(PushWatcher::kSeenKey, {u"b"_s, u"old"_s});
    _startAndSeed();
    QCOMPARE(_notifications->shown, QStringList());
    // Ids already stored keep their place; the rest follow in the server's order.
    QCOMPARE(_seen(), QStringList({u"b"_s, u"old"_s, u"a"_s, u"c"_s}));
    // "a" and "c" were new to the store, so the count is refreshed although no toast was shown.
    QCOMPARE(_unreadChanged, 1);
    const RecordedRequest r = _server->requests("GET", kList).first();
    QCOMPARE(r.queryValue(u"pageSize"_s), u"30"_s);
    QCOMPARE(r.queryValue(u"page"_s), u"1"_s);

    // Nothing new: no toast and no refresh of the count.
    _nextPass();
    QCOMPARE(_notifications->shown, QStringList());
    QCOMPARE(_unreadChanged, 1);
}

void PushWatcherTest::newNoticesToastInReverseOrder()
{
    _serve(items({u"a"_s}));
    _startAndSeed();
    // Three arrive; the server lists the newest first.
    _serve(items({u"z"_s, u"y"_s, u"x"_s, u"a"_s}));
    _nextPass();
    // The list is walked from its end, so the oldest notice is shown first and the ids are stored
    // in that same order.
    QCOMPARE(_notifications->shown, QStringList({u"T|body|x|t-x"_s, u"T|body|y|t-y"_s, u"T|body|z|t-z"_s}));
    QCOMPARE(_seen(), QStringList({u"a"_s, u"x"_s, u"y"_s, u"z"_s}));
    // One refresh from seeding and one for the three notices together, not one per toast.
    QCOMPARE(_unreadChanged, 2);
    _nextPass();
    QCOMPARE(_notifications->shown.size(), 3);
}

void PushWatcherTest::toastTitles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("meeting");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // The rows walk the title's fallbacks: the notice's own title, then the meeting's, then the
    // product name. An empty message leaves an empty body and does not hold back the toast.
    QTest::newRow("english title") << u"Vote"_s << u"Board"_s << u"Closes"_s << u"Vote|Closes|n|t-n"_s;
    QTest::newRow("meeting title") << QString() << u"Board"_s << u"Closes"_s << u"Board|Closes|n|t-n"_s;
    QTest::newRow("product name") << QString() << QString() << QString() << u"Quorvel||n|t-n"_s;
    QTest::newRow("markup stays text")
        << u"<b>x</b>"_s << QString() << u"a & b"_s << u"<b>x</b>|a & b|n|t-n"_s;
}

void PushWatcherTest::toastTitles()
{
    QFETCH(QString, title);
    QFETCH(QString, meeting);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // Seeding with an empty list still counts as the first pass, so "n" is new in the next one and
    // gets its toast.
    _startAndSeed();
    _serve({item(u"n"_s, title, meeting, message)});
    _nextPass();
    QCOMPARE(_notifications->shown, QStringList({shown}));
}

// Entries without an id are dropped in both kinds of pass: seeding stores just "a", and the later
// pass shows and stores just "b".
void PushWatcherTest::emptyIdsAreNeverShownOrStored()
{
    _serve(items({QString(), u"a"_s}));
    _startAndSeed();
    QCOMPARE(_seen(), QStringList({u"a"_s}));
    _serve(items({QString(), u"b"_s, u"a"_s}));
    _nextPass();
    QCOMPARE(_notifications->shown, QStringList({u"T|body|b|t-b"_s}));
    QCOMPARE(_seen(), QStringList({u"a"_s, u"b"_s}));
}

void PushWatcherTest::aRestartRecordsAgain()
{
    _startAndSeed();
    _watcher->stop();
    // Arrived while signed out: the first pass after the next start only records it.
    _serve(items({u"while-away"_s}));
    _startAndSeed();
    QCOMPARE(_notifications->shown, QStringList());
    QCOMPARE(_seen(), QStringList({u"while-away"_s}));
}

void PushWatcherTest::seenIdsKeepTheLast500()
{
    QStringList stored;
    // Fills the store to its limit, from "s0" up. Adding "new" is then one too many, so "s0"
    // leaves from the front and "s1" becomes the first.
    for (int i = 0; i < PushWatcher::kSeenLimit; ++i)
        stored << u"s%1"_s.arg(i);
    _prefs->setStringList(PushWatcher::kSeenKey, stored);
    _startAndSeed();
    _serve(items({u"new"_s}));
    _nextPass();
    const QStringList seen = _seen();
    QCOMPARE(seen.size(), PushWatcher::kSeenLimit);
    QCOMPARE(seen.first(), u"s1"_s);
    QCOMPARE(seen.last(), u"new"_s);
}

void PushWatcherTest::aRefusedToastKeepsWhatWasShown()
{
    _startAndSeed();
    // The pass goes x, y, z. The refusal of "y" ends it, so "z" is not tried although the system
    // would have taken it.
    _notifications->refused = {u"y"_s};
    _serve(items({u"z"_s, u"y"_s, u"x"_s}));
    _nextPass();
    QCOMPARE(_notifications->shown, QStringList({u"T|body|x|t-x"_s}));
    // "x" was shown and is kept; "y" and "z" come again next pass, "x" does not.
    QCOMPARE(_seen(), QStringList({u"x"_s}));
    _notifications->refused.clear();
    _nextPass();
    // The recorder is not cleared between passes, so a second toast for "x" would show up here.
    QCOMPARE(_notifications->shown, QStringList({u"T|body|x|t-x"_s, u"T|body|y|t-y"_s, u"T|body|z|t-z"_s}));
}

void PushWatcherTest::aFailedListChangesNothing()
{
    _serve(items({u"a"_s}));
    // The body still carries "a"; the status alone has to keep it from being stored.
    _status = 500;
    _startAndSeed();
    QCOMPARE(_seen(), QStringList());
    QCOMPARE(_unreadChanged, 0);
    // The failed pass did not count as the first: the next one records only.
    _status = 200;
    _nextPass();
    QCOMPARE(_notifications->shown, QStringList());
    QCOMPARE(_seen(), QStringList({u"a"_s}));
}

void PushWatcherTest::resumePollsButNotDuringAPass()
{
    _startAndSeed();
    AppLifecycle::instance().report(AppLifecycleState::paused);
    // Gives a request wrongly sent on pause time to arrive; the one counted is from seeding.
    QTest::qWait(20);
    QCOMPARE(_server->requests("GET", kList).size(), 1);
    // A slow answer: a resume while it runs starts no second pass.
    _server->setFault("GET", kList, RouteFault::delayed(300ms).times(1));
    AppLifecycle::instance().report(AppLifecycleState::resumed);
    QVERIFY(_server->waitForRequest("GET", kList, 2));
    // The delayed answer keeps this pass open while the next pause and resume are reported.
    QVERIFY(_watcher->isPassRunning());
    AppLifecycle::instance().report(AppLifecycleState::paused);
    AppLifecycle::instance().report(AppLifecycleState::resumed);
    QTRY_VERIFY(!_watcher->isPassRunning());
    QCOMPARE(_server->requests("GET", kList).size(), 2);
    // Stopped, a resume polls nothing.
    _watcher->stop();
    AppLifecycle::instance().report(AppLifecycleState::paused);
    AppLifecycle::instance().report(AppLifecycleState::resumed);
    QTest::qWait(30);
    QCOMPARE(_server->requests("GET", kList).size(), 2);
}

void PushWatcherTest::stopDuringARequestShowsNothing()
{
    _startAndSeed();
    _serve(items({u"late"_s}));
    _server->setFault("GET", kList, RouteFault::delayed(200ms).times(1));
    _clock->advance(PushWatcher::kPollInterval);
    QVERIFY(_server->waitForRequest("GET", kList, 2));
    // The request is already at the server, so the pass has to notice the stop when the answer
    // comes and drop "late", which would otherwise be new.
    _watcher->stop();
    QTRY_VERIFY(!_watcher->isPassRunning());
    QCOMPARE(_notifications->shown, QStringList());
    QCOMPARE(_seen(), QStringList());
    QCOMPARE(_clock->activeTimerCount(), 0);
}

void PushWatcherTest::startTwiceRunsOneTimer()
{
    _watcher->start();
    _watcher->start();
    QCOMPARE(_clock->activeTimerCount(), 1);
    QTRY_VERIFY(!_watcher->isPassRunning());
    // A single request shows that the second start began no pass of its own.
    QCOMPARE(_server->requests("GET", kList).size(), 1);
    _watcher->stop();
    _watcher->stop();
    QVERIFY(!_watcher->isRunning());
    QCOMPARE(_clock->activeTimerCount(), 0);
}

QTEST_MAIN(PushWatcherTest)
#include "tst_push_watcher.moc"
