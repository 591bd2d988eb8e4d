/*
 * Checks the call history page from its small parts up to the whole screen: the time texts and the
 * reading of entries as plain functions, then the page itself against canned server answers.
 * Routes are set before the page is built because it loads by itself, and a later answer only
 * shows after another load. Loads are counted by the GET requests for the history, which is how
 * the tests tell a reload from none. Where nothing should happen, a test waits a short fixed time
 * before it counts.
 */
#include "calling_harness.h"

#include "core/util/json_read.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "features/calling/call_history.h"
#include "features/calling/call_log_entry.h"
#include "features/calling/ui/calls_screen.h"
#include "features/calling/ui/meet_guest_screen.h"
#include "org_server/guest_calls.h"
#include "support/accessibility_check.h"
#include "support/host_call_pages.h"
#include "support/screenshots.h"

#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Month and year are fixed to November 2024, so rows differ only by day and time. Local time
// matters because the texts depend on calendar days as the reader sees them.
QDateTime local(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 11, day), QTime(hour, minute), Qt::LocalTime);
}

// The session's "now" in the calls harness.
QDateTime harnessNow()
{
    // Fixed as a UTC instant and then converted, so it is the same moment in whatever time zone
    // the tests run.
    return QDateTime(QDate(2024, 11, 13), QTime(10, 30), Qt::UTC).toLocalTime();
}

// The call id is built from the thread alone, so two entries of one thread share an id.
QJsonObject historyEntry(const QString& thread, const QString& caller, bool outgoing, bool missed, bool video,
                         const QDateTime& started, const QJsonValue& seconds = QJsonValue())
{
    QJsonObject o{{u"callId"_s, u"h-"_s + thread},
                  {u"threadId"_s, thread},
                  {u"callerName"_s, caller},
                  {u"outgoing"_s, outgoing},
                  {u"missed"_s, missed},
                  {u"video"_s, video},
                  {u"startedUtc"_s, started.toUTC().toString(Qt::ISODate)}};
    // A null duration leaves the key out altogether, while 0 is sent as a value; historyRows uses
    // both.
    if (!seconds.isNull())
        o.insert(u"durationSeconds"_s, seconds);
    return o;
}

// The three state flags are independent. With all of them false the call is open: not live yet,
// but still listed as ongoing.
QJsonObject hostCall(const QString& id, const QString& title, bool live, bool ended, bool expired,
                     const QString& joinUrl = QString(), bool scheduled = false)
{
    return {{u"inviteId"_s, id},           {u"title"_s, title},
            {u"joinUrl"_s, joinUrl},       {u"isLive"_s, live},
            {u"isEnded"_s, ended},         {u"isExpired"_s, expired},
            {u"isScheduled"_s, scheduled}, {u"startedUtc"_s, u"2024-11-13T09:00:00Z"_s}};
}

// The harness comes first, so it is built before the page that needs its scope. The page is held
// weakly, and the pointer turns null if the page is deleted.
struct CallsPage {
    CallingHarness h;
    QPointer<CallsScreen> page;

    explicit CallsPage(const QJsonArray& history, const QJsonArray& hosts = {})
    {
        // All three routes have to be in place before the page is created below, or its first load
        // would miss them.
        h.member->server.routeJson("GET", u"/api/call/history"_s, QJsonObject{{u"calls"_s, history}});
        // Only t1 and t2 have titles. A history entry for another thread, such as t9, therefore
        // has to fall back to a general name.
        h.member->server.routeJson(
            "GET", u"/api/messaging/Threads"_s,
            QJsonArray{QJsonObject{{u"threadId"_s, u"t1"_s}, {u"title"_s, u"Omar Khalil"_s}},
                       QJsonObject{{u"threadId"_s, u"t2"_s}, {u"title"_s, u"Audit committee"_s}}});
        h.member->server.routeJson("GET", u"/api/call-invite/mine"_s, QJsonObject{{u"calls"_s, hosts}});
        page = new CallsScreen(h.scope());
        h.view->push(page);
        // Waits up to 5 seconds for the first load. Running out of time is not reported here; it
        // shows as missing rows in the test.
        for (int i = 0; i < 500 && page->isLoading(); ++i)
            QTest::qWait(10);
    }
    // Looks the rows up afresh on every call, because a reload replaces the widgets and old
    // pointers must not be kept across it.
    QList<AppListCard*> rows(const QString& name) const { return page->findChildren<AppListCard*>(name); }
};

} // namespace

// The call history page: its texts of time, its rows, calling back and the member's own guest calls.
class CallsScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { resetCallTest(); }

    // The pairs 59 and 60 sit on either side of the minute. There is no hour unit: 3725 seconds
    // are 62 full minutes and 5 seconds, so "62m 5s".
    void durations_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("45") << qint64(45) << u"45s"_s;
        QTest::newRow("59") << qint64(59) << u"59s"_s;
        QTest::newRow("60") << qint64(60) << u"1m 0s"_s;
        QTest::newRow("125") << qint64(125) << u"2m 5s"_s;
        QTest::newRow("3725") << qint64(3725) << u"62m 5s"_s;
    }

    void durations()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(call_times::duration(seconds), text);
    }

    // The rows follow the steps in order: under a minute or in the future, then minutes, then the
    // clock time on the same date, then "Yesterday", then day and month. Past the first hour the
    // calendar date decides, not the number of hours.
    void relativeTimes_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds ago") << local(13, 10, 0) << local(13, 10, 0).addSecs(30) << u"Just now"_s;
        QTest::newRow("in the future") << local(13, 11) << local(13, 10) << u"Just now"_s;
        QTest::newRow("minutes") << local(13, 9, 15) << local(13, 10) << u"45m"_s;
        QTest::newRow("earlier today") << local(13, 9, 5) << local(13, 23) << u"09:05"_s;
        // Only three hours apart, but midnight lies between them, so the clock time would mislead.
        QTest::newRow("23:00 seen at 02:00") << local(12, 23) << local(13, 2) << u"Yesterday"_s;
        // Also 30 hours, like the row after it, yet that one crosses two midnights and gets a date
        // instead.
        QTest::newRow("30 hours, yesterday") << local(12, 8) << local(13, 14) << u"Yesterday"_s;
        // Under two whole days, but two calendar days ago.
        QTest::newRow("30 hours, two dates ago") << local(11, 20) << local(13, 2) << u"11/11"_s;
        QTest::newRow("50 hours") << local(11, 8) << local(13, 10) << u"11/11"_s;
        // Day and month carry no leading zeros, and the year is left out.
        QTest::newRow("unpadded") << QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::LocalTime) << local(13, 10)
                                  << u"5/3"_s;
    }

    void relativeTimes()
    {
        QFETCH(QDateTime, time);
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        QCOMPARE(call_times::when(time, now), text);
    }

    void guestCallTimes()
    {
        const QDateTime now = local(13, 10);
        HostCall scheduled;
        scheduled.inviteId = u"i1"_s;
        scheduled.isScheduled = true;
        // Written as local time and sent as UTC, so the expected "16:30" holds in any time zone.
        scheduled.scheduledStartUtc = local(15, 16, 30).toUTC().toString(Qt::ISODate);
        scheduled.startedUtc = u"2024-11-13T09:00:00Z"_s;
        // An upcoming start shows its date and time rather than "Just now".
        QCOMPARE(call_times::hostWhen(scheduled, now), u"15/11 16:30"_s);
        HostCall started;
        started.inviteId = u"i2"_s;
        started.createdOnUtc = local(13, 9, 0).toUTC().toString(Qt::ISODate);
        // Without a start time the creation time is used. It is exactly one hour old, which is
        // already too much for the minutes form, so the clock time appears.
        QCOMPARE(call_times::hostWhen(started, now), u"09:00"_s);
        started.startedUtc = local(13, 9, 40).toUTC().toString(Qt::ISODate);
        // Once a start time is there it wins over the creation time: 09:40 seen at 10:00 gives 20
        // minutes.
        QCOMPARE(call_times::hostWhen(started, now), u"20m"_s);
        HostCall none;
        none.inviteId = u"i3"_s;
        none.startedUtc = u"not a time"_s;
        // A time that cannot be parsed gives an empty text, just as a call with no times at all
        // does.
        QCOMPARE(call_times::hostWhen(none, now), QString());
        QCOMPARE(call_times::hostWhen(HostCall{}, now), QString());
    }

    // Flags are read strictly and numbers leniently: the text "true" and the number 1 both count
    // as false, while the text "125" is accepted as 125 seconds.
    void entriesReadCamelCaseOnly()
    {
        const QDateTime now = local(13, 10);
        const CallLogEntry full =
            CallLogEntry::fromJson(QJsonObject{{u"threadId"_s, u"t1"_s},
                                               {u"callerName"_s, u"Omar"_s},
                                               {u"video"_s, true},
                                               {u"outgoing"_s, u"true"_s},
                                               {u"missed"_s, 1},
                                               {u"startedUtc"_s, u"2024-11-13T08:00:00Z"_s},
                                               {u"durationSeconds"_s, u"125"_s}},
                                   now);
        QCOMPARE(full.threadId, u"t1"_s);
        QVERIFY(full.video);
        QVERIFY(!full.outgoing);
        QVERIFY(!full.missed);
        // The start is converted from UTC to local time on reading, although the field keeps its
        // name.
        QCOMPARE(full.startedUtc, json::localDate(QJsonValue(u"2024-11-13T08:00:00Z"_s)));
        QCOMPARE(full.durationSeconds, std::optional<qint64>(125));
        // Keys in another case are ignored, so the thread id stays empty. A missing start falls
        // back to the given now, and a duration that is no number becomes no duration.
        const CallLogEntry pascal = CallLogEntry::fromJson(
            QJsonObject{{u"ThreadId"_s, u"t1"_s}, {u"durationSeconds"_s, u"long"_s}}, now);
        QCOMPARE(pascal.threadId, QString());
        QCOMPARE(pascal.startedUtc, now);
        QCOMPARE(pascal.durationSeconds, std::nullopt);
    }

    void historyRows()
    {
        const QDateTime now = harnessNow();
        // Each entry takes a different path to its name and kind. The second has both a caller
        // name and a titled thread; being incoming, it shows the caller.
        CallsPage p(QJsonArray{
            historyEntry(u"t1"_s, QString(), true, true, false, now.addSecs(-120)),
            historyEntry(u"t2"_s, u"Lina Saad"_s, false, false, true, now.addSecs(-3600 * 30), 125),
            historyEntry(u"t9"_s, QString(), true, false, false, now.addSecs(-600), 0),
            historyEntry(u"t3"_s, QString(), false, false, false, now.addSecs(-7200)),
        });
        const QList<AppListCard*> rows = p.rows(u"callRow"_s);
        QCOMPARE(rows.size(), 4);
        // The lookup is not checked for null, so every name passed in must exist in the row.
        const auto textIn = [](QWidget* row, const QString& name) {
            return row->findChild<KitText*>(name)->text();
        };
        // A missed outgoing call: the chat's title, "Missed", no duration.
        QCOMPARE(textIn(rows.at(0), u"callPeer"_s), u"Omar Khalil"_s);
        QCOMPARE(textIn(rows.at(0), u"callKind"_s), u"Missed"_s);
        // The entry lies 120 seconds before the harness time, so this also shows that the page
        // measures against the session clock.
        QCOMPARE(textIn(rows.at(0), u"callWhen"_s), u"2m"_s);
        QCOMPARE(textIn(rows.at(1), u"callPeer"_s), u"Lina Saad"_s);
        QCOMPARE(textIn(rows.at(1), u"callKind"_s), u"Incoming  ·  2m 5s"_s);
        // An outgoing call whose chat is not among the threads; an incoming one without a name.
        QCOMPARE(textIn(rows.at(2), u"callPeer"_s), u"Call"_s);
        // A duration of 0 is treated like none: the kind stands alone, without "0s".
        QCOMPARE(textIn(rows.at(2), u"callKind"_s), u"Outgoing"_s);
        QCOMPARE(textIn(rows.at(3), u"callPeer"_s), u"Unknown caller"_s);
        // The page asks for at most 80 entries, and the query has to carry that number.
        QCOMPARE(p.h.member->server.requests("GET", u"/api/call/history"_s).first().queryValue(u"take"_s),
                 u"80"_s);
        QVERIFY(!p.page->findChild<QWidget*>(u"callsEmpty"_s));
    }

    void nothingYet()
    {
        CallsPage p(QJsonArray{});
        QVERIFY(p.page->findChild<QWidget*>(u"callsEmpty"_s));
        // A broken history is no history.
        CallsPage broken(QJsonArray{});
        broken.h.member->server.routeJson("GET", u"/api/call/history"_s,
                                          QJsonObject{{u"calls"_s, u"many"_s}});
        // The page has already loaded the empty list, so the broken answer is only read by loading
        // again by hand.
        waitTask(broken.page->load());
        // Text in place of the array reads as an empty list, and the page falls back to its empty
        // state.
        QVERIFY(broken.page->calls().isEmpty());
        QVERIFY(broken.page->findChild<QWidget*>(u"callsEmpty"_s));
    }

    void callingBack()
    {
        CallsPage p(QJsonArray{historyEntry(u"t1"_s, QString(), true, false, true, harnessNow())});
        // Set before the first press, as placing the call makes use of the thread's members.
        p.h.board->setThreadMembers(u"t1"_s, {u"u-1"_s, u"u-omar"_s});
        // Two quick taps place one call.
        p.rows(u"callRow"_s).first()->press();
        // No event loop runs between the two presses, so the second arrives while the first call
        // is still being placed and has to be dropped.
        p.rows(u"callRow"_s).first()->press();
        QTRY_VERIFY(qobject_cast<CallScreen*>(p.h.view->top()));
        auto* call = qobject_cast<CallScreen*>(p.h.view->top());
        QCOMPARE(call->threadId(), u"t1"_s);
        QCOMPARE(call->title(), u"Omar Khalil"_s);
        // The new call takes its kind from the history entry, which was a video call.
        QVERIFY(call->video());
        QCOMPARE(p.h.board->calls().size(), 1);
        // One call on the board could hide a repeated request, so the messages sent are counted as
        // well.
        QCOMPARE(p.h.sent().count(u"StartCall t1"_s), 1);
    }

    // Back from a call, the page lists it: it loads again when a call screen closes, not when one opens.
    void comingBackFromACallLoadsItAgain()
    {
        CallsPage p(QJsonArray{historyEntry(u"t2"_s, u"Lina Saad"_s, false, false, true, harnessNow(), 125)});
        p.h.board->setThreadMembers(u"t2"_s, {u"u-1"_s, u"u-lina"_s});
        // Counts requests since the harness started, so the page's own first load is number 1.
        const auto loads = [&p] { return p.h.member->server.requests("GET", u"/api/call/history"_s).size(); };
        QCOMPARE(loads(), 1);
        p.rows(u"callRow"_s).first()->press();
        QTRY_VERIFY(qobject_cast<CallScreen*>(p.h.view->top()));
        // Leaves time for an unwanted load to reach the server before the count is checked again.
        QTest::qWait(100);
        QCOMPARE(loads(), 1);
        // The answer is changed while the call is still open, so that the load caused by closing
        // it already finds the new entry.
        p.h.member->server.routeJson(
            "GET", u"/api/call/history"_s,
            QJsonObject{
                {u"calls"_s,
                 QJsonArray{historyEntry(u"t2"_s, QString(), true, false, true, harnessNow(), 38),
                            historyEntry(u"t2"_s, u"Lina Saad"_s, false, false, true, harnessNow(), 125)}}});
        clickIn(p.h.view->top(), u"callEnd"_s);
        QTRY_COMPARE(p.h.view->top(), p.page.data());
        QTRY_COMPARE(p.rows(u"callRow"_s).size(), 2);
        // Exactly one more load: the new rows prove that it happened, the count that it happened
        // only once.
        QCOMPARE(loads(), 2);
        QCOMPARE(p.rows(u"callRow"_s).first()->findChild<KitText*>(u"callKind"_s)->text(),
                 u"Outgoing  ·  38s"_s);
    }

    // Loaded again, the list stays where it was scrolled to, so the row under the pointer stays the same.
    void loadingAgainKeepsTheScroll()
    {
        QJsonArray history;
        // Thirty rows, ten minutes apart, overflow a window 600 high by more than the 400 pixels
        // scrolled below.
        for (int i = 0; i < 30; ++i)
            history.append(
                historyEntry(u"t2"_s, u"Lina Saad"_s, false, false, true, harnessNow().addSecs(-600 * i)));
        CallsPage p(history);
        p.h.window->resize(720, 600);
        auto* list = p.page->findChild<KitScrollArea*>(u"callsList"_s);
        // A scroll bar clamps its value to its range, so the range must have grown past 400 before
        // the position is set.
        QTRY_VERIFY(list->verticalScrollBar()->maximum() > 400);
        list->verticalScrollBar()->setValue(400);
        // Adding and removing a busy screen stands in for a call screen that opens and closes,
        // which makes the page load again without placing a call.
        busyScreens().add();
        busyScreens().remove();
        QTRY_COMPARE(p.h.member->server.requests("GET", u"/api/call/history"_s).size(), 2);
        // The reload builds a new scroll area. The old pointer is only compared here and must not
        // be dereferenced any more.
        QTRY_VERIFY(p.page->findChild<KitScrollArea*>(u"callsList"_s) != list);
        // Retried because the new area can only take the position once its rows are laid out and
        // its range is large enough.
        QTRY_COMPARE(p.page->findChild<KitScrollArea*>(u"callsList"_s)->verticalScrollBar()->value(), 400);
    }

    void aCallBackWithoutAnIdOpensNothing()
    {
        CallsPage p(QJsonArray{historyEntry(u"t1"_s, QString(), true, false, false, harnessNow())});
        // The server accepts the start but names no call, so there is nothing to open a call
        // screen for.
        p.h.board->setStartAnswer(QJsonObject{{u"ok"_s, true}});
        p.rows(u"callRow"_s).first()->press();
        QTRY_COMPARE(p.h.sent().count(u"StartCall t1"_s), 1);
        // The request has gone out by now; the wait gives a wrongly opened screen time to appear
        // before the top page is checked.
        QTest::qWait(200);
        QCOMPARE(p.h.view->top(), p.page.data());
    }

    void guestCalls()
    {
        QJsonArray hosts{
            hostCall(u"live"_s, u"Board prep"_s, true, false, false, u"https://join.example/l"_s),
            hostCall(u"open"_s, u"  "_s, false, false, false)};
        // Even numbers are ended and odd ones expired, and both count as past. Of these twenty the
        // page lists 15, and the first, p0, is an ended one.
        for (int i = 0; i < 20; ++i)
            hosts.append(hostCall(u"p%1"_s.arg(i), u"Past %1"_s.arg(i), false, i % 2 == 0, i % 2 == 1));
        CallsPage p(QJsonArray{}, hosts);
        const QList<AppListCard*> ongoing = p.rows(u"hostCallOngoing"_s);
        QCOMPARE(ongoing.size(), 2);
        QCOMPARE(p.rows(u"hostCallPast"_s).size(), 15);
        // The title was two blanks, which is treated as no title.
        QCOMPARE(ongoing.at(1)->findChild<KitText*>(u"hostCallTitle"_s)->text(), u"Guest call"_s);
        QVERIFY(ongoing.at(0)->findChild<KitText*>(u"hostCallStatus"_s)->text().contains(u"Live now"_s));
        // Takes the part before the first separator, so the time that follows does not matter.
        QCOMPARE(p.rows(u"hostCallPast"_s)
                     .first()
                     ->findChild<KitText*>(u"hostCallStatus"_s)
                     ->text()
                     .section(u"  ·  "_s, 0, 0),
                 u"Ended"_s);
        // The call history is empty here, but guest calls alone are enough to keep the empty state
        // away.
        QVERIFY(!p.page->findChild<QWidget*>(u"callsEmpty"_s));
        // Menus.
        QCOMPARE(CallsScreen::hostMenuValues(p.page->hostCalls().at(0)), (QStringList{u"copy"_s, u"end"_s}));
        // Copying needs a join link, which this open call lacks, so only ending is offered. The
        // next one is past and offers nothing.
        QCOMPARE(CallsScreen::hostMenuValues(p.page->hostCalls().at(1)), QStringList{u"end"_s});
        QCOMPARE(CallsScreen::hostMenuValues(p.page->hostCalls().at(2)), QStringList());
        // The menu's actions follow the order of hostMenuValues: index 0 copies and index 1 ends
        // the call.
        QMenu* menu = p.page->hostMenu(p.page->hostCalls().at(0));
        menu->actions().at(0)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"https://join.example/l"_s);
        // Ending: refused, then taken (the page loads again).
        p.h.member->server.routeJson("POST", u"/api/call-invite/live/end"_s, QJsonObject{}, 500);
        // Taken before the refused attempt, so the same number serves for "no reload" now and for
        // "one more" after the accepted one.
        const int loads = int(p.h.member->server.requests("GET", u"/api/call/history"_s).size());
        p.page->hostMenu(p.page->hostCalls().at(0))->actions().at(1)->trigger();
        QTRY_COMPARE(p.h.member->server.requests("POST", u"/api/call-invite/live/end"_s).size(), 1);
        // A refusal must not trigger a load, and this leaves time for one to show up.
        QTest::qWait(100);
        QCOMPARE(p.h.member->server.requests("GET", u"/api/call/history"_s).size(), loads);
        p.h.member->server.routeJson("POST", u"/api/call-invite/live/end"_s, QJsonObject{});
        // The menu is built anew from the current list rather than reused from the attempt before.
        p.page->hostMenu(p.page->hostCalls().at(0))->actions().at(1)->trigger();
        QTRY_COMPARE(p.h.member->server.requests("GET", u"/api/call/history"_s).size(), loads + 1);
    }

    // "Rejoin" starts the ongoing guest call again on its host page; leaving the page ends the call, and
    // the list shows it among the past calls at once rather than with a "Rejoin" that could only fail.
    void leavingARejoinedGuestCallListsItAsPast()
    {
        CallingHarness h;
        // Holds the state of the invites and changes it on start and end, so the reloaded list can
        // differ. A fixed route, as CallsPage sets it, would go on answering the same.
        GuestCalls guestCalls{h.member->server, {.memberAuth = TestOrgServer::Auth::None}};
        // Due 20 minutes ago, started 18 minutes ago and not ended, so it is listed as ongoing
        // with a way to rejoin. The times come from the harness clock, which the page goes by too.
        guestCalls.add({.inviteId = u"q4"_s,
                        .hostName = u"Amira Haddad"_s,
                        .title = u"Q4 results briefing"_s,
                        .scheduled = true,
                        .scheduledStartUtc = h.clock.now().addSecs(-20 * 60),
                        .startedUtc = h.clock.now().addSecs(-18 * 60)});
        h.member->server.routeJson("GET", u"/api/call/history"_s, QJsonObject{{u"calls"_s, QJsonArray{}}});
        h.member->server.routeJson("GET", u"/api/messaging/Threads"_s, QJsonArray{});
        QPointer<CallsScreen> page = new CallsScreen(h.scope());
        h.view->push(page);
        QTRY_COMPARE(page->findChildren<AppListCard*>(u"hostCallOngoing"_s).size(), 1);

        qobject_cast<QPushButton*>(page->findChild<QWidget*>(u"hostCallRejoin"_s))->click();
        QTRY_VERIFY(qobject_cast<MeetGuestScreen*>(h.view->top()));
        // The start has to reach the server before the page is left; otherwise leaving would not
        // be ending a running call.
        QTRY_COMPARE(h.member->server.requests("POST", u"/api/call-invite/q4/start"_s).size(), 1);
        QTest::keyClick(h.view->top(), Qt::Key_Escape);
        // Back on the same page object, not a new one, so what follows comes from its own reload.
        QTRY_COMPARE(h.view->top(), page.data());
        QTRY_COMPARE(page->findChildren<AppListCard*>(u"hostCallPast"_s).size(), 1);
        QVERIFY(page->findChildren<AppListCard*>(u"hostCallOngoing"_s).isEmpty());
        QVERIFY(!page->findChild<QWidget*>(u"hostCallRejoin"_s));
        // Leaving ends the call once; a second request would mean that two paths both end it.
        QCOMPARE(h.member->server.requests("POST", u"/api/call-invite/q4/end"_s).size(), 1);
        // Closes what the host page left open while the window, the view and the server still
        // exist.
        closeHostCallPages(h.window.get(), h.view, h.member->server);
    }

    void screenshots_data() { addAppearanceRows(); }

    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        setAppearance(dark, arabic);
        const QDateTime now = harnessNow();
        // Covers the looks a row can have: missed, incoming with a duration (312 seconds, "5m
        // 12s") and an older outgoing call, beside one live and one ended guest call.
        CallsPage p(
            QJsonArray{historyEntry(u"t1"_s, QString(), true, true, false, now.addSecs(-120)),
                       historyEntry(u"t2"_s, u"Lina Saad"_s, false, false, true, now.addSecs(-3600 * 3), 312),
                       historyEntry(u"t1"_s, QString(), true, false, false, now.addDays(-4), 45)},
            QJsonArray{
                hostCall(u"live"_s, u"Board prep with counsel"_s, true, false, false, u"https://j/1"_s),
                hostCall(u"old"_s, u"Auditor briefing"_s, false, true, false)});
        p.h.window->resize(720, 820);
        // Lets the resized page lay itself out and paint before the accessibility check and the
        // grab.
        QTest::qWait(80);
        QVERIFY(expectAccessible(p.page));
        QVERIFY(p.h.window->grab().save(screenshotPath(u"calls_screen_"_s + appearanceName(dark, arabic))));
    }
};

// Supplies main() with a widget application, and the moc include has to come after the class it
// describes.
QTEST_MAIN(CallsScreenTest)
#include "tst_calls_screen.moc"
