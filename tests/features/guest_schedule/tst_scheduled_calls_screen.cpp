/*
 * Runs the list of scheduled calls on a test server and checks its cards, its past calls toggle,
 * the actions sheet of each card and the moments when the list loads again. ListHarness opens the
 * screen, finds cards by invite id and works the sheet in two steps: openActions() and then
 * chooseAction(). Reloads are proven by counting list requests, so tests take the count just
 * before the step they examine. Calls added to the server after opening appear only once something
 * triggers a new load.
 */
#include "core/widgets/app_pill.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/tap_card.h"
#include "features/guest_schedule/ui/schedule_call_screen.h"
#include "features/guest_schedule/ui/scheduled_call_details_screen.h"
#include "features/guest_schedule/ui/scheduled_calls_screen.h"
#include "schedule_harness.h"

#include <QClipboard>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::testing {

namespace {

// Both views of the list use this one path and differ only in the includePast query value, so
// counts and faults on it cover the two together.
const QString kListPath = u"/api/call-invite/scheduled"_s;

// Keeps the open screen and reads its cards. Apart from openList(), the helpers expect the list to
// be loaded already.
struct ListHarness : ScheduleHarness {
    QPointer<ScheduledCallsScreen> screen;

    // Returns with the first load finished, so a count taken afterwards already includes it.
    void openList()
    {
        screen = open(new ScheduledCallsScreen(scope()));
        QTRY_VERIFY(!screen->isLoading());
    }
    // The invite id is part of the card's object name, as in scheduledCall_soon. The result is
    // null when the call is not listed.
    QWidget* card(const QString& inviteId) const
    {
        return screen->findChild<QWidget*>(u"scheduledCall_"_s + inviteId);
    }
    // The pills of a call's card, in order.
    QStringList pills(const QString& inviteId) const
    {
        QStringList texts;
        for (AppPill* pill : card(inviteId)->findChildren<AppPill*>())
            texts << pill->text();
        return texts;
    }
    // Opens the actions sheet of a call; its entries by object name.
    QStringList openActions(const QString& inviteId) const
    {
        // The sheet is looked up right after the click without waiting, so it has to be there by
        // the time click() returns. If it is not, the empty list makes the caller's comparison
        // fail.
        card(inviteId)->findChild<QToolButton*>(u"scheduledMore"_s)->click();
        QStringList names;
        auto* sheet = window.findChild<KitModalSheet*>();
        if (!sheet)
            return names;
        for (TapCard* row : sheet->findChildren<TapCard*>())
            names << row->objectName();
        return names;
    }
    // Needs a sheet already opened by openActions(); the names are the ones that function returns.
    void chooseAction(const QString& name) const
    {
        auto* sheet = window.findChild<KitModalSheet*>();
        QVERIFY(sheet);
        sheet->findChild<TapCard*>(name)->click();
    }
};

// Takes the fields by value and adds the id to that copy, so the id passed here wins over one
// already among the fields.
QJsonObject listed(const QString& id, QJsonObject fields)
{
    fields.insert(u"inviteId"_s, id);
    return fields;
}

} // namespace

// Each test starts with an empty server and plans the calls it needs, so the expected list sizes
// can be counted from the test itself.
class ScheduledCallsScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Also covers a test that stops at a failed check while Arabic is still on.
    void cleanup() { ScheduleHarness::setLook(false, false); }

    // The cards as the server lists them, each with its status, duration and invited pills.
    void cardsShowStatusDurationAndInvitees()
    {
        ListHarness h;
        h.server().route("GET", kListPath, [](const RecordedRequest&) {
            // 90 minutes after the fixed test time. The pill counts whole hours, so it reads "in 1
            // h".
            const QString soon = ScheduleHarness::kNow.addSecs(90 * 60).toString(Qt::ISODate);
            // Each entry lacks or contradicts something: "nostart" has no start and no invitees,
            // "live" has no duration, and "both" is flagged live and ended at once.
            return TestResponse::json(QJsonObject{
                {u"scheduled"_s,
                 QJsonArray{
                     listed(u"soon"_s, {{u"title"_s, u"Audit prep"_s},
                                        {u"scheduledStartUtc"_s, soon},
                                        {u"durationMinutes"_s, 30},
                                        {u"recipientCount"_s, 2}}),
                     listed(u"nostart"_s,
                            {{u"title"_s, u""_s}, {u"durationMinutes"_s, 45}, {u"recipientCount"_s, 0}}),
                     listed(u"live"_s, {{u"title"_s, u"Board sync"_s},
                                        {u"scheduledStartUtc"_s, soon},
                                        {u"isStarted"_s, true},
                                        {u"isLive"_s, true},
                                        {u"recipientCount"_s, 1}}),
                     listed(u"both"_s, {{u"title"_s, u"Wrap-up"_s},
                                        {u"isStarted"_s, true},
                                        {u"isLive"_s, true},
                                        {u"isEnded"_s, true}}),
                 }}});
        });
        h.openList();
        QCOMPARE(h.screen->calls().size(), 4);
        QCOMPARE(h.pills(u"soon"_s), (QStringList{u"in 1 h"_s, u"30m"_s, u"2 invited"_s}));
        // No start: an empty date line and only the duration pill; an empty title reads "Quorvel call".
        QCOMPARE(h.pills(u"nostart"_s), QStringList{u"45m"_s});
        QCOMPARE(h.card(u"nostart"_s)->findChild<KitText*>(u"scheduledWhen"_s)->text(), QString());
        QCOMPARE(h.card(u"nostart"_s)->findChild<KitText*>(u"scheduledTitle"_s)->text(), u"Quorvel call"_s);
        // No duration was sent, so the card shows 60 minutes, and the live state takes the place
        // of the time until the start.
        QCOMPARE(h.pills(u"live"_s), (QStringList{u"Live"_s, u"60m"_s, u"1 invited"_s}));
        QVERIFY(h.card(u"live"_s)->findChild<QWidget*>(u"scheduledLiveIcon"_s));
        // Ended wins over live when both flags are set. A missing invitee count drops the pill,
        // just as a count of 0 does for "nostart".
        QCOMPARE(h.pills(u"both"_s), (QStringList{u"Ended"_s, u"60m"_s}));
        QVERIFY(h.card(u"soon"_s)->findChild<KitText*>(u"scheduledWhen"_s)->text().contains(u" • "_s));
    }

    void toggleReloadsWithPastCalls()
    {
        ListHarness h;
        h.openList();
        QCOMPARE(h.text(u"scheduledEmptyHeading"_s), u"No upcoming calls."_s);
        // The default view sends includePast=false explicitly instead of leaving the value out.
        QCOMPARE(h.server().lastRequest("GET", kListPath).queryValue(u"includePast"_s), u"false"_s);
        auto* toggle = h.screen->findChild<QToolButton*>(u"scheduledPastToggle"_s);
        // The tooltip names what the next click will do, not the current view, so it reads "Show
        // past" while only upcoming calls are listed.
        QCOMPARE(toggle->toolTip(), u"Show past"_s);
        toggle->click();
        QTRY_VERIFY(!h.screen->isLoading());
        QCOMPARE(toggle->toolTip(), u"Upcoming only"_s);
        QCOMPARE(h.server().lastRequest("GET", kListPath).queryValue(u"includePast"_s), u"true"_s);
        // The heading of the empty list depends on the view, as "upcoming" would be wrong once
        // past calls are included.
        QCOMPARE(h.text(u"scheduledEmptyHeading"_s), u"No calls found."_s);
    }

    // A slow answer to an older load does not overwrite the list of a newer one.
    void olderLoadArrivingLateIsDropped()
    {
        ListHarness h;
        h.plan(u"Upcoming"_s, 120);
        GuestCall over = h.draft(u"Finished"_s, -120);
        // The end time makes this a past call, so it is listed only when past calls are asked for;
        // the first load therefore returns one call, not two.
        over.endedUtc = ScheduleHarness::kNow;
        h.calls->add(over);
        h.openList();
        QCOMPARE(h.screen->calls().size(), 1);
        // Limited to one use, so only the next list request is slow and the one after it is
        // answered at once.
        h.server().setFault("GET", kListPath, RouteFault::delayed(600ms).times(1));
        h.screen->toggleShowPast(); // slow: with past calls
        // The slow request must have reached the server before the second toggle, or the delay
        // could fall on the wrong request.
        QTRY_COMPARE(h.count("GET", kListPath), 2);
        h.screen->toggleShowPast(); // quick: upcoming only
        QTRY_COMPARE(h.count("GET", kListPath), 3);
        // Loading is over once the newer answer is in, although the older one is still on its way.
        QTRY_VERIFY(!h.screen->isLoading());
        // Let the slow answer arrive.
        QTest::qWait(900);
        // The pause outlasts the 600 ms delay. Had the late answer been applied, the list would
        // now hold both "Upcoming" and "Finished".
        QCOMPARE(h.screen->calls().size(), 1);
        QCOMPARE(h.screen->calls().first().title, u"Upcoming"_s);
    }

    void actionsDependOnTheCallsState_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<QStringList>("entries");
        const QStringList all{u"actionStartNow"_s, u"actionCopyLink"_s, u"actionResend"_s,
                              u"actionReschedule"_s, u"actionCancelCall"_s};
        // Starting a call takes away rescheduling and nothing else; an ended call offers the same
        // entries as a started one.
        QStringList noReschedule = all;
        noReschedule.removeAll(u"actionReschedule"_s);
        QTest::newRow("upcoming") << false << false << all;
        QTest::newRow("started") << true << false << noReschedule;
        QTest::newRow("ended") << true << true << noReschedule;
    }
    void actionsDependOnTheCallsState()
    {
        QFETCH(bool, started);
        QFETCH(bool, ended);
        QFETCH(QStringList, entries);
        ListHarness h;
        GuestCall call = h.draft(u"Audit prep"_s, 60);
        if (started)
            call.startedUtc = ScheduleHarness::kNow;
        if (ended)
            call.endedUtc = ScheduleHarness::kNow;
        // Continues with the copy that add() returns, whose invite id is used to find the card.
        call = h.calls->add(call);
        h.openList();
        // An ended call is missing from the default view, so without the toggle there would be no
        // card to open the sheet from.
        if (ended) {
            h.screen->toggleShowPast();
            QTRY_VERIFY(!h.screen->isLoading());
        }
        // Compares the order of the entries as well as their names.
        QCOMPARE(h.openActions(call.inviteId), entries);
    }

    void actionsCopyResendAndStart()
    {
        ListHarness h;
        const GuestCall call = h.plan(u"Audit prep"_s, 60, {{.id = u"r1"_s, .email = u"g@acme.example"_s}});
        h.openList();
        h.openActions(call.inviteId);
        h.chooseAction(u"actionCopyLink"_s);
        QTRY_VERIFY(!h.window.findChild<KitModalSheet*>());
        // Only the end of the link is compared, which leaves the address in front of "/j/" open.
        QVERIFY(QGuiApplication::clipboard()->text().endsWith(u"/j/"_s + call.linkCode));
        QCOMPARE(h.message(), u"Join link copied."_s);

        // Switched while the list is already open: the language sent with the request follows the
        // look at that moment, not the one at opening.
        h.setLook(false, true);
        h.openActions(call.inviteId);
        h.chooseAction(u"actionResend"_s);
        QTRY_COMPARE(h.count("POST", u"/api/call-invite/{id}/resend"_s), 1);
        QCOMPARE(
            h.server().lastRequest("POST", u"/api/call-invite/{id}/resend"_s).json()[u"lang"_s].toString(),
            u"ar"_s);
        QTRY_COMPARE(h.message(), L10n::t(u"Invitations re-sent."_s));
        h.setLook(false, false);

        // Counted after the copy and re-send actions, so the one extra load below belongs to the
        // return from the host page.
        const int loads = h.count("GET", kListPath);
        h.openActions(call.inviteId);
        h.chooseAction(u"actionStartNow"_s);
        MeetGuestScreen* host = nullptr;
        QTRY_VERIFY((host = qobject_cast<MeetGuestScreen*>(h.top())));
        QCOMPARE(host->options().scheduledInviteId, call.inviteId);
        QCOMPARE(host->options().title, u"Audit prep"_s);
        h.stack->pop();
        QTRY_COMPARE(h.count("GET", kListPath), loads + 1);
    }

    // An empty answer stands for closing the dialog without choosing. The revokes column counts
    // requests sent, so a refused one counts as 1.
    void cancelAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("revokes");
        QTest::addColumn<QString>("message");
        QTest::newRow("keep it") << u"keepCall"_s << 0 << 0 << QString();
        QTest::newRow("dismissed") << QString() << 0 << 0 << QString();
        QTest::newRow("cancelled") << u"confirmCancelCall"_s << 0 << 1 << u"Call cancelled."_s;
        QTest::newRow("refused") << u"confirmCancelCall"_s << 500 << 1
                                 << u"Couldn’t cancel. Please try again."_s;
    }
    void cancelAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(int, status);
        QFETCH(int, revokes);
        QFETCH(QString, message);
        ListHarness h;
        const GuestCall call = h.plan(u"Audit prep"_s, 60);
        h.openList();
        if (status)
            h.server().setFault("POST", u"/api/call-invite/{id}/revoke"_s, RouteFault::withStatus(status));
        h.openActions(call.inviteId);
        h.chooseAction(u"actionCancelCall"_s);
        ChoiceDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = PageWindow::dialog<ChoiceDialog>(u"cancelCallDialog"_s)));
        QCOMPARE(dialog->title(), u"Cancel this call?"_s);
        const int loads = h.count("GET", kListPath);
        // Rejecting goes past both buttons and must have the same effect as keeping the call.
        if (answer.isEmpty())
            dialog->reject();
        else
            PageWindow::answer(u"cancelCallDialog"_s, answer);
        // When a request is expected, its message is awaited first, so the count below is taken
        // after the server has answered.
        if (revokes)
            QTRY_COMPARE(h.message(), message);
        QTRY_VERIFY(!PageWindow::dialog<ChoiceDialog>(u"cancelCallDialog"_s));
        QCOMPARE(h.count("POST", u"/api/call-invite/{id}/revoke"_s), revokes);
        // Only an accepted cancel loads the list again: "cancelled" gives one more load and an
        // empty list, "refused" gives no load and the call stays.
        const bool reloads = revokes && !status;
        QTRY_COMPARE(h.count("GET", kListPath), loads + (reloads ? 1 : 0));
        QTRY_VERIFY(!h.screen->isLoading());
        QCOMPARE(h.screen->calls().size(), reloads ? 0 : 1);
    }

    // Leaving the form or the details page without a result leaves the list as it was; a scheduled call
    // is confirmed and listed.
    void returningReloadsOnlyWithAResult()
    {
        ListHarness h;
        h.plan(u"Audit prep"_s, 60);
        h.openList();
        const int loads = h.count("GET", kListPath);
        h.click(u"scheduleNewCall"_s);
        QTRY_VERIFY(qobject_cast<ScheduleCallScreen*>(h.top()));
        h.stack->pop();
        // Opens the card from the keyboard, so the test also shows that a focused card reacts to
        // Return.
        h.card(h.screen->calls().first().inviteId)->setFocus();
        QTest::keyClick(h.card(h.screen->calls().first().inviteId), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<ScheduledCallDetailsScreen*>(h.top()));
        h.stack->pop();
        QTRY_COMPARE(h.top(), static_cast<QWidget*>(h.screen.data()));
        // An unwanted reload would start only after the return, so it gets a moment to show up
        // before the count is compared.
        QTest::qWait(100);
        QCOMPARE(h.count("GET", kListPath), loads);

        // Scheduled from the form: the message and the new call in the list.
        h.picker.dates = {QDate(2027, 3, 2)};
        // The date and the time are both supplied before pickDateTime() runs, so the form gets its
        // answers without anyone at the picker.
        h.picker.times = {QTime(10, 0)};
        h.click(u"scheduleNewCall"_s);
        ScheduleCallScreen* form = nullptr;
        QTRY_VERIFY((form = qobject_cast<ScheduleCallScreen*>(h.top())));
        // Each task is run to its end before the next begins, because submit() needs the start
        // that was just picked.
        waitTask(form->pickDateTime());
        waitTask(form->submit());
        QTRY_COMPARE(h.message(), u"Call scheduled — invitations sent."_s);
        // The planned call plus the new one: the list has loaded again after the form closed with
        // a result.
        QTRY_COMPARE(h.screen->calls().size(), 2);
    }

    void screenshots_data() { addAppearanceRows(); }
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        ListHarness h;
        h.setLook(dark, arabic);
        h.openList();
        // Taken before any call is added, as this is the only moment the list is empty.
        h.shoot(h.screen, u"scheduled_calls_empty"_s, dark, arabic);
        // Starts 10 minutes before the test time and is marked as started below, so it appears as
        // live.
        GuestCall live = h.draft(u"Board sync with Acme"_s, -10, {{.id = u"r1"_s}, {.id = u"r2"_s}});
        live.startedUtc = ScheduleHarness::kNow;
        live = h.calls->add(live);
        h.plan(u"Quarterly audit review"_s, 26 * 60, {{.id = u"r3"_s}});
        GuestCall ended = h.draft(u"Investor briefing"_s, -600);
        // Ran from 600 to 560 minutes before the test time, which makes a finished call of 40
        // minutes.
        ended.startedUtc = ScheduleHarness::kNow.addSecs(-600 * 60);
        ended.endedUtc = ScheduleHarness::kNow.addSecs(-560 * 60);
        h.calls->add(ended);
        // One toggle does two things here: it brings in the calls added since opening and lets the
        // ended one be listed, which gives the three expected below.
        h.screen->toggleShowPast();
        QTRY_VERIFY(!h.screen->isLoading());
        QCOMPARE(h.screen->calls().size(), 3);
        h.shoot(h.screen, u"scheduled_calls_list"_s, dark, arabic);
        // The sheet is left open so that the last picture shows it.
        h.openActions(live.inviteId);
        h.shoot(h.screen, u"scheduled_calls_actions"_s, dark, arabic);
    }
};

} // namespace quorvel::testing

// Runs the class as a program of its own, with its own main().
QTEST_MAIN(quorvel::testing::ScheduledCallsScreenTest)
#include "tst_scheduled_calls_screen.moc"
