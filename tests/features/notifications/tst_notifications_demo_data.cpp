/*
 * Runs the real notification and presence repositories against a demo server, signed in as its
 * first two users. Each test gets a server object and a pair of repositories of its own from
 * init(), and cleanup() takes them down again. The tests act as one user and then look as the
 * other, which separates what is personal (read marks) from what others can see (presence). Each
 * call is awaited through waitTask before the next one starts, so a later count already reflects
 * the earlier mark.
 */
#include "demo_data_dir.h"
#include "demo_server.h"

#include "core/errors/app_exception.h"
#include "core/network/http/http_client.h"
#include "features/notifications/notifications_repository.h"
#include "features/presence/presence_repository.h"
#include "org_server/test_org_server.h"
#include "task_wait.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The bearer token is the one thing that differs between two clients made here, so it alone tells
// the server whose notifications are meant.
std::shared_ptr<HttpClient> clientOf(DemoServer& demo, const DemoUser& user)
{
    HttpClientOptions options;
    options.baseUrl = demo.server().baseUrl();
    options.headers.append({"Authorization", "Bearer " + user.token.toUtf8()});
    return HttpClient::create(options);
}

} // namespace

// What a member finds in the demo organisation's notifications and presence, through the real
// repositories.
class NotificationsDemoDataTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        _demo = std::make_unique<DemoServer>(demoDataDir(), 0);
        // The at(0) and at(1) below need two users; a failed check returns from init() before they
        // are read.
        QVERIFY(_demo->users().size() >= 2);
        _amira = std::make_unique<NotificationsRepository>(clientOf(*_demo, _demo->users().at(0)));
        _daniel = std::make_unique<NotificationsRepository>(clientOf(*_demo, _demo->users().at(1)));
    }
    void cleanup()
    {
        // The repositories go before the server, because their clients point at its base URL.
        _amira.reset();
        _daniel.reset();
        _demo.reset();
    }

    void aListOverSeveralMeetingsInEverySeverity()
    {
        const NotificationsResponse page = waitTask(_amira->list());
        QCOMPARE(page.items.size(), 30);
        QSet<QString> severities, meetings;
        int read = 0;
        for (const NotificationItem& i : page.items) {
            // Severities arrive in the server's own spelling, so case is folded before the set is
            // compared.
            severities.insert(i.severity.toLower());
            meetings.insert(i.meetingTitle);
            read += i.isRead ? 1 : 0;
            QVERIFY(!i.notificationId.isEmpty());
            QVERIFY(i.createdOn.isValid());
        }
        QCOMPARE(severities, QSet<QString>({u"info"_s, u"warning"_s, u"critical"_s}));
        QVERIFY(meetings.size() >= 4);
        QVERIFY(read > 0 && read < 30);
        // Cross-checks two answers: with 12 read items in the page of 30, the count request must
        // say 18.
        QCOMPARE(waitTask(_amira->unreadCount()), 30 - read);
    }

    void marksAreEachMembersOwn()
    {
        // Taken before Amira marks anything, so that both later comparisons show her marks leave
        // Daniel's count alone.
        const int before = waitTask(_daniel->unreadCount());
        const NotificationsResponse page = waitTask(_amira->list());
        // The iterator points into page.items, so page has to stay alive until the id has been
        // used for the mark.
        const auto unread = std::find_if(page.items.cbegin(), page.items.cend(),
                                         [](const NotificationItem& i) { return !i.isRead; });
        QVERIFY(unread != page.items.cend());
        const int amira = waitTask(_amira->unreadCount());
        waitTask(_amira->markRead(unread->notificationId));
        QCOMPARE(waitTask(_amira->unreadCount()), amira - 1);
        QCOMPARE(waitTask(_daniel->unreadCount()), before);
        QVERIFY(waitTask(_amira->markAllRead()));
        QCOMPARE(waitTask(_amira->unreadCount()), 0);
        QCOMPARE(waitTask(_daniel->unreadCount()), before);
        QVERIFY_THROWS_EXCEPTION(ServerRefusal, waitTask(_amira->markRead(u"no-such-id"_s)));
    }

    void aNewNoticeArrives()
    {
        // With nothing unread beforehand, the final count of 1 can come only from the arriving
        // notice.
        QVERIFY(waitTask(_amira->markAllRead()));
        _demo->notifications().arrive();
        const NotificationsResponse page = waitTask(_amira->list());
        QCOMPARE(page.items.size(), 31);
        QVERIFY(!page.items.first().isRead);
        QVERIFY(!page.items.first().titleEn.isEmpty());
        QCOMPARE(waitTask(_amira->unreadCount()), 1);
    }

    void presenceFollowsHeartbeatsAndChoices()
    {
        const DemoUser& amira = _demo->users().at(0);
        const DemoUser& daniel = _demo->users().at(1);
        PresenceRepository mine(clientOf(*_demo, amira));
        PresenceRepository theirs(clientOf(*_demo, daniel));
        const QStringList ids{amira.id,     daniel.id,    u"c-omar"_s,  u"c-layla"_s,
                              u"c-grace"_s, u"c-tomas"_s, u"c-yusuf"_s, u"c-hannah"_s};
        // Nobody has beaten yet: the members are offline; the colleagues show every status.
        QHash<QString, QString> statuses = waitTask(theirs.query(ids));
        QCOMPARE(statuses.value(amira.id), u"offline"_s);
        QSet<QString> colleagueStatuses;
        // The first two ids are the members, so the colleagues start at index 2. Six colleagues
        // must yield six different statuses, so no two may share one, and an id without an answer
        // would add an empty string and fail the comparison.
        for (qsizetype i = 2; i < ids.size(); ++i)
            colleagueStatuses.insert(statuses.value(ids.at(i)));
        QCOMPARE(colleagueStatuses, QSet<QString>({u"online"_s, u"away"_s, u"dnd"_s, u"inCall"_s,
                                                   u"inMeeting"_s, u"offline"_s}));

        waitTask(mine.heartbeat(u"active"_s, u"auto"_s));
        QCOMPARE(waitTask(theirs.query({amira.id})).value(amira.id), u"online"_s);
        waitTask(mine.heartbeat(u"call"_s, u"auto"_s));
        QCOMPARE(waitTask(theirs.query({amira.id})).value(amira.id), u"inCall"_s);
        // The last heartbeat still says call; the chosen status has to win over it.
        waitTask(mine.setStatus(u"dnd"_s));
        QCOMPARE(waitTask(theirs.query({amira.id})).value(amira.id), u"dnd"_s);
        // Daniel's client has sent several queries but no heartbeat: asking about others does not
        // make him online.
        QCOMPARE(waitTask(theirs.query({daniel.id})).value(daniel.id), u"offline"_s);
    }

private:
    std::unique_ptr<DemoServer> _demo;
    std::unique_ptr<NotificationsRepository> _amira;
    std::unique_ptr<NotificationsRepository> _daniel;
};

QTEST_MAIN(NotificationsDemoDataTest)
#include "tst_notifications_demo_data.moc"
