/*
 * Opens the scheduled call details page on a test server and checks what it shows, what its
 * buttons send and what it reports when it closes. The harness opens the page through its static
 * show() in a spawned coroutine and stores the result, so a test can act while the opener still
 * waits. Widgets are found by object name, and progress is followed through request counts,
 * messages and isLoading(). Faults and fixed answers must be in place before the step that sends
 * the request. Each test builds its own harness, while the look is shared by the whole process and
 * reset between tests.
 */
#include "core/util/async.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/tap_card.h"
#include "features/guest_schedule/ui/schedule_call_screen.h"
#include "features/guest_schedule/ui/scheduled_call_details_screen.h"
#include "schedule_harness.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::testing {

namespace {

// A pattern, not a concrete path: routes, faults and counts keyed by it apply whatever invite id
// the page was opened with.
const QString kDetailsPath = u"/api/call-invite/{id}/details"_s;

// Fills in only the id and the title. Everything else keeps its default, so a page opened with
// this call has to get its start, duration and invitees from the details request.
ScheduledCall scheduled(const QString& inviteId, const QString& title = {})
{
    ScheduledCall call;
    call.inviteId = inviteId;
    call.title = title;
    return call;
}

// Adds the opener's side to the schedule harness: it starts show(), finds the page on the stack
// and records the close, so tests can check the returned value as well as the widgets.
struct DetailsHarness : ScheduleHarness {
    // Turns null by itself when the page is deleted, which lets a test check that the page is
    // still there after an answer that must not close it.
    QPointer<ScheduledCallDetailsScreen> page;
    // What the page closed with, once it has; shared with the opener, which may resume after this
    // harness is gone.
    std::shared_ptr<std::optional<std::optional<bool>>> closing =
        std::make_shared<std::optional<std::optional<bool>>>();
    // Two levels: an empty outer value means the page is still open, a set outer value with an
    // empty inner one means it closed without a result, and true or false is the changed flag. It
    // is bound to what `closing` points to, so it must stay declared after it.
    const std::optional<std::optional<bool>>& closedWith = *closing;

    DetailsHarness()
    {
        // Puts a plain page at the bottom of the stack. It serves as the context for show() and is
        // what remains when the details page closes.
        push(new QWidget);
        // One contact has an id and one has none, with capitals in the address. The invitee sheet
        // test needs both, as the two are identified in different ways.
        routeContacts({contact(u"u-omar"_s, u"Omar Khalil"_s, u"omar@northwind.example"_s, u"OK"_s),
                       contact(QString(), u"Sara Noid"_s, u"Sara@Acme.example"_s)});
    }
    // Pages first, and their waiting openers run to their end before the server goes.
    ~DetailsHarness()
    {
        closePages();
        settle();
    }
    // Opens the page as the list does and keeps what it closes with.
    void openDetails(const ScheduledCall& call)
    {
        // The lambda captures nothing and takes all it needs as parameters, because a coroutine
        // copies its parameters into its own frame, whereas captures would die with the temporary
        // lambda while show() is still waiting. The shared pointer keeps the result's storage
        // alive for the same reason.
        spawn([](std::shared_ptr<std::optional<std::optional<bool>>> into, ProviderScope* scope,
                 QWidget* context, ScheduledCall shown) -> QCoro::Task<> {
            // Resumes once the page has closed. Storing the result sets the outer optional even
            // when the result itself is empty, so "closed without a result" differs from "still
            // open".
            const std::optional<bool> result =
                co_await ScheduledCallDetailsScreen::show(*scope, context, shown);
            *into = result;
        }(closing, &scope(), top(), call));
        // The page is pushed by the coroutine, so the top of the stack is polled until it is the
        // details page; the assignment inside the condition keeps the pointer that matched.
        QTRY_VERIFY((page = qobject_cast<ScheduledCallDetailsScreen*>(top())));
        // Loading ends after a failed request too, so tests of a refused load can open the page
        // the same way.
        QTRY_VERIFY(!page->isLoading());
    }
    // For calls the test server already knows: the page gets id and title and loads the rest
    // itself.
    void openPlanned(const GuestCall& call) { openDetails(scheduled(call.inviteId, call.title)); }
    // Tests existence, not visibility: a hidden widget counts as present, so an action listed as
    // absent must not exist in the page at all.
    bool has(const QString& name) const { return page->findChild<QWidget*>(name) != nullptr; }
    // Uses click(), which does nothing on a disabled button. A missing button fails with its name,
    // but the check returns from this helper only, not from the test that called it.
    void press(const QString& name) const
    {
        auto* b = page->findChild<QPushButton*>(name);
        QVERIFY2(b, qPrintable(name));
        b->click();
    }
    QStringList recipientTexts() const
    {
        QStringList rows;
        for (QWidget* row : page->findChildren<QWidget*>(u"detailsRecipient"_s)) {
            QString line = row->findChild<KitText*>(u"recipientDisplay"_s)->text();
            if (auto* email = row->findChild<KitText*>(u"recipientEmail"_s))
                line += u" / "_s + email->text();
            line += u" ["_s + row->findChild<AppPill*>(u"recipientTag"_s)->text() + u']';
            rows << line;
        }
        return rows;
    }
    // Leaves by the page's own arrow, the way that hands its changed() value to the opener.
    void back() { page->findChild<PageScaffold*>()->backButton()->click(); }
    // Searched from the window rather than the page, and null while no sheet is open, so callers
    // can poll it.
    KitModalSheet* sheet() const { return window.findChild<KitModalSheet*>(); }
};

// Works on a copy, so the result still has to be added to the server's calls. Started alone makes
// a live call, started and ended together a finished one, both stamped with the fixed test time.
GuestCall withState(GuestCall call, bool started, bool ended)
{
    if (started)
        call.startedUtc = ScheduleHarness::kNow;
    if (ended)
        call.endedUtc = ScheduleHarness::kNow;
    return call;
}

} // namespace

// Qt Test calls the private slots by itself and runs a slot once for each row of its matching
// _data function.
class ScheduledCallDetailsScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each row as well as each test. The look is static state, so without this a dark
    // or Arabic row would change the texts that later tests compare.
    void cleanup() { ScheduleHarness::setLook(false, false); }

    // The two lists name the actions that tell the states apart and are not complete: the live
    // row, for instance, says nothing about adding invitees.
    void actionsFollowTheCallsState_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("scheduled") << false << false << u"Scheduled"_s
                                   << QStringList{u"detailsStart"_s, u"detailsEdit"_s,
                                                  u"detailsAddInvitees"_s, u"removeRecipient_r1"_s,
                                                  u"detailsCancel"_s}
                                   << QStringList{u"detailsJoin"_s, u"detailsEnd"_s, u"detailsEndedBox"_s};
        QTest::newRow("live") << true << false << u"Live"_s
                              << QStringList{u"detailsJoin"_s,   u"detailsEnd"_s,         u"detailsCopy"_s,
                                             u"detailsResend"_s, u"removeRecipient_r1"_s, u"detailsCancel"_s}
                              << QStringList{u"detailsStart"_s, u"detailsEdit"_s};
        // An ended call keeps re-send and cancel but loses every listed action that changes its
        // invitees or its course.
        QTest::newRow("ended") << true << true << u"Ended"_s
                               << QStringList{u"detailsEndedBox"_s, u"detailsResend"_s, u"detailsCancel"_s}
                               << QStringList{u"detailsAddInvitees"_s, u"removeRecipient_r1"_s,
                                              u"detailsStart"_s, u"detailsJoin"_s, u"detailsEdit"_s};
    }
    void actionsFollowTheCallsState()
    {
        QFETCH(bool, started);
        QFETCH(bool, ended);
        QFETCH(QString, pill);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        DetailsHarness h;
        // The invitee's id becomes part of its button's name, so "r1" here is what makes
        // removeRecipient_r1 a name to look for.
        const GuestCall call = h.calls->add(withState(
            h.draft(u"Audit prep"_s, 60, {{.id = u"r1"_s, .email = u"g@acme.example"_s}}), started, ended));
        h.openPlanned(call);
        QCOMPARE(h.page->findChild<AppPill*>(u"detailsStatus"_s)->text(), pill);
        for (const QString& name : present)
            QVERIFY2(h.has(name), qPrintable(name));
        for (const QString& name : absent)
            QVERIFY2(!h.has(name), qPrintable(name));
    }

    // What the page shows of the call's own fields, and of a call it could not load.
    void callFieldsAndAFailedLoad()
    {
        DetailsHarness h;
        // A hand-written answer reaches cases a planned call would not: empty title and PIN, no
        // start or duration, and invitees with fields left out.
        h.server().route("GET", kDetailsPath, [](const RecordedRequest&) {
            return TestResponse::json(
                QJsonObject{{u"inviteId"_s, u"x1"_s},
                            {u"title"_s, u""_s},
                            {u"pin"_s, u""_s},
                            {u"lobbyEnabled"_s, false},
                            {u"recipients"_s,
                             QJsonArray{QJsonObject{{u"id"_s, u"a"_s},
                                                    {u"kind"_s, u"internal"_s},
                                                    {u"name"_s, u"Omar"_s},
                                                    {u"email"_s, u"omar@x.example"_s}},
                                        QJsonObject{{u"id"_s, u"b"_s}, {u"email"_s, u"g@acme.example"_s}},
                                        QJsonObject{{u"id"_s, u"c"_s}, {u"kind"_s, u"external"_s}}}}});
        });
        h.openDetails(scheduled(u"x1"_s, u"Given"_s));
        // The page was opened with the title "Given", yet the loaded empty title wins and falls
        // back to the default name. Loaded details replace the given call instead of filling its
        // gaps.
        QCOMPARE(h.text(u"detailsTitle"_s), u"Quorvel call"_s);
        QCOMPARE(h.text(u"detailsPin"_s), u"—"_s);
        QCOMPARE(h.text(u"detailsLobby"_s), u"Off — guests join directly"_s);
        QVERIFY(!h.has(u"detailsWhen"_s));
        QVERIFY(!h.has(u"detailsDuration"_s));
        QCOMPARE(h.text(u"detailsInviteesHeading"_s), u"Invitees  (3)"_s);
        // The label falls back from name to email to kind: the first has a name, the second only
        // an address, the third neither, so it reads "external". A missing kind is tagged as a
        // guest.
        QCOMPARE(h.recipientTexts(), (QStringList{u"Omar / omar@x.example [Member]"_s,
                                                  u"g@acme.example [Guest]"_s, u"external [Guest]"_s}));
    }

    // A call whose details can't be loaded shows the call it was opened with and no invitees.
    void failedLoadKeepsTheCallGiven()
    {
        DetailsHarness failed;
        const GuestCall call =
            failed.plan(u"Audit prep"_s, 60, {{.id = u"r1"_s, .email = u"g@acme.example"_s}});
        // Set after planning and before opening, so the very first details request is the one that
        // fails.
        failed.server().setFault("GET", kDetailsPath, RouteFault::withStatus(500));
        ScheduledCall given = scheduled(call.inviteId, u"Audit prep"_s);
        given.pin = u"123456"_s;
        given.scheduledStartUtc = ScheduleHarness::kNow.addSecs(3600);
        given.durationMinutes = 45;
        given.timeZoneId = u"Asia/Riyadh"_s;
        failed.openDetails(given);
        QCOMPARE(failed.text(u"detailsTitle"_s), u"Audit prep"_s);
        // The server's call has one invitee, so a count of 0 shows that the list comes from the
        // details request alone.
        QCOMPARE(failed.text(u"detailsInviteesHeading"_s), u"Invitees  (0)"_s);
        QVERIFY(failed.has(u"detailsNoInvitees"_s));
        QCOMPARE(failed.text(u"detailsDuration"_s), u"45 minutes  •  Asia/Riyadh"_s);
        QVERIFY(failed.has(u"detailsStart"_s));
        // The failed load is silent: no message appears, and the page stays usable with the data
        // it was given.
        QCOMPARE(failed.message(), QString());
    }

    // Each action's request and message, and what the back arrow then reports.
    void actionsAndTheChangedFlag_data()
    {
        // A status of 0 means no fault is set. An empty message means the row does not check for
        // one.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("changed");
        QTest::newRow("re-send") << u"detailsResend"_s << 0 << u"Invitations re-sent."_s << false;
        QTest::newRow("re-send refused")
            << u"detailsResend"_s << 500 << u"Couldn’t re-send. Please try again."_s << false;
        QTest::newRow("remove") << u"removeRecipient_r1"_s << 0 << QString() << true;
        QTest::newRow("remove refused")
            << u"removeRecipient_r1"_s << 500 << u"Couldn’t remove. Please try again."_s << false;
        QTest::newRow("end") << u"detailsEnd"_s << 0 << u"Call ended."_s << true;
        // Ending counts as a change even when refused, unlike a refused removal, so the opener is
        // told true in both end rows.
        QTest::newRow("end refused") << u"detailsEnd"_s << 500 << u"Couldn’t end the call."_s << true;
    }
    void actionsAndTheChangedFlag()
    {
        QFETCH(QString, action);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, changed);
        DetailsHarness h;
        // The call is live because the end button is offered only then, and it has two invitees so
        // that a removal leaves one to count.
        const GuestCall call = h.calls->add(withState(
            h.draft(u"Audit prep"_s, 60, {{.id = u"r1"_s, .email = u"g@acme.example"_s}, {.id = u"r2"_s}}),
            true, false));
        h.openPlanned(call);
        const QMap<QString, QString> paths{
            {u"detailsResend"_s, u"/api/call-invite/{id}/resend"_s},
            {u"removeRecipient_r1"_s, u"/api/call-invite/{id}/recipients/remove"_s},
            {u"detailsEnd"_s, u"/api/call-invite/{id}/end"_s}};
        const QString path = paths.value(action);
        if (status)
            h.server().setFault("POST", path, RouteFault::withStatus(status));
        h.press(action);
        // Waiting for the request first matters: isLoading() could still be false right after the
        // press, and the later wait would then pass too early.
        QTRY_COMPARE(h.count("POST", path), 1);
        if (!message.isEmpty())
            QTRY_COMPARE(h.message(), message);
        QTRY_VERIFY(!h.page->isLoading());
        // A refused removal keeps both rows, an accepted one leaves a single row.
        if (action == u"removeRecipient_r1"_s)
            QTRY_COMPARE(h.page->recipients().size(), status ? 2 : 1);
        // One load came from opening the page, the second follows the end request, whether it was
        // accepted or refused.
        if (action == u"detailsEnd"_s)
            QTRY_COMPARE(h.count("GET", kDetailsPath), 2);
        QCOMPARE(h.page->changed(), changed);
        h.back();
        QTRY_VERIFY(h.closedWith.has_value());
        // The page closes with an actual false when nothing changed, not with an empty result. For
        // an accepted removal, changed() is true and so is the value the opener receives.
        QCOMPARE(*h.closedWith, std::optional<bool>(changed));
    }

    // Every row of a removed id goes; nothing is loaded again.
    void removingDropsEveryRowOfThatId()
    {
        DetailsHarness h;
        // Two of the three invitees share the id "same", with a different one between them, so
        // dropping only the first match or only neighbouring rows would be noticed.
        h.server().route("GET", kDetailsPath, [](const RecordedRequest&) {
            const QJsonObject twin{{u"id"_s, u"same"_s}, {u"email"_s, u"g@acme.example"_s}};
            return TestResponse::json(QJsonObject{
                {u"inviteId"_s, u"x1"_s},
                {u"recipients"_s,
                 QJsonArray{twin, QJsonObject{{u"id"_s, u"other"_s}, {u"email"_s, u"o@x"_s}}, twin}}});
        });
        // The invite "x1" exists only in the fixed answer above and was never added to the
        // server's calls, so the removal gets a fixed answer too.
        h.server().route("POST", u"/api/call-invite/{id}/recipients/remove"_s,
                         [](const RecordedRequest&) { return TestResponse::json(QJsonObject{}); });
        h.openDetails(scheduled(u"x1"_s));
        QCOMPARE(h.page->recipients().size(), 3);
        h.press(u"removeRecipient_same"_s);
        QTRY_COMPARE(h.page->recipients().size(), 1);
        QCOMPARE(h.page->recipients().first().id, u"other"_s);
        QCOMPARE(h.server()
                     .lastRequest("POST", u"/api/call-invite/{id}/recipients/remove"_s)
                     .json()[u"recipientId"_s],
                 QJsonValue(u"same"_s));
        // Still the one load from opening: going from 3 rows to 1 happened in the page's own list.
        QCOMPARE(h.count("GET", kDetailsPath), 1);
    }

    // A second press while the first request runs sends nothing.
    void secondPressWhileBusySendsNothing()
    {
        DetailsHarness h;
        const GuestCall call = h.plan(u"Audit prep"_s, 60, {{.id = u"r1"_s, .email = u"g@acme.example"_s}});
        h.openPlanned(call);
        const QString path = u"/api/call-invite/{id}/resend"_s;
        // Holds the answer back for 300 ms, long enough to press again while the first request is
        // under way.
        h.server().setFault("POST", path, RouteFault::delayed(300ms));
        h.press(u"detailsResend"_s);
        QTRY_COMPARE(h.count("POST", path), 1);
        auto* resend = h.page->findChild<QPushButton*>(u"detailsResend"_s);
        QVERIFY(!resend->isEnabled());
        // Sends a real mouse event, as a user would, and a disabled button ignores it.
        QTest::mouseClick(resend, Qt::LeftButton);
        QTRY_COMPARE(h.message(), u"Invitations re-sent."_s);
        // Looked up again rather than reusing the earlier pointer, so the check also holds if the
        // page has rebuilt its buttons in the meantime.
        QVERIFY(h.page->findChild<QPushButton*>(u"detailsResend"_s)->isEnabled());
        QCOMPARE(h.count("POST", path), 1);
    }

    // Only a confirmed cancel that the server accepts closes the page; keeping the call or being
    // refused leaves it open.
    void cancelClosesWithTrue_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("closes");
        QTest::newRow("keep") << u"keepCall"_s << 0 << false;
        QTest::newRow("cancel") << u"confirmCancelCall"_s << 0 << true;
        QTest::newRow("refused") << u"confirmCancelCall"_s << 500 << false;
    }
    void cancelClosesWithTrue()
    {
        QFETCH(QString, answer);
        QFETCH(int, status);
        QFETCH(bool, closes);
        DetailsHarness h;
        const GuestCall call = h.plan(u"Audit prep"_s, 60);
        h.openPlanned(call);
        if (status)
            h.server().setFault("POST", u"/api/call-invite/{id}/revoke"_s, RouteFault::withStatus(status));
        h.press(u"detailsCancel"_s);
        QTRY_VERIFY(PageWindow::dialog<ChoiceDialog>(u"cancelCallDialog"_s));
        PageWindow::answer(u"cancelCallDialog"_s, answer);
        if (closes) {
            QTRY_VERIFY(h.closedWith.has_value());
            // Cancelling reports a change without the back arrow being used.
            QCOMPARE(*h.closedWith, std::optional<bool>(true));
            QVERIFY(h.calls->call(call.inviteId)->revoked);
            return;
        }
        if (status)
            QTRY_COMPARE(h.message(), u"Couldn’t cancel. Please try again."_s);
        // With "keep" there is no request or message to wait for, so a short fixed pause gives an
        // unwanted close time to happen before the page is checked.
        QTest::qWait(50);
        QVERIFY(h.page);
        QVERIFY(!h.calls->call(call.inviteId)->revoked);
    }

    // Start and edit: both open their page; the host call's return counts as a change, an edit left
    // unsaved does not.
    void startAndEditOpenTheirPages()
    {
        DetailsHarness h;
        const GuestCall call = h.plan(u"Audit prep"_s, 60);
        h.openPlanned(call);
        h.press(u"detailsEdit"_s);
        QTRY_VERIFY(qobject_cast<ScheduleCallScreen*>(h.top()));
        QVERIFY(qobject_cast<ScheduleCallScreen*>(h.top())->isEdit());
        // Leaves the form without saving, so the details page gets control back with nothing
        // changed.
        h.stack->pop();
        QTRY_COMPARE(h.top(), static_cast<QWidget*>(h.page.data()));
        QVERIFY(!h.page->changed());
        h.press(u"detailsStart"_s);
        MeetGuestScreen* host = nullptr;
        QTRY_VERIFY((host = qobject_cast<MeetGuestScreen*>(h.top())));
        QCOMPARE(host->options().scheduledInviteId, call.inviteId);
        // Popping the host page ends the wait in the details page, which then marks itself changed
        // and loads again. The total of 2 loads is the opening one plus this one, so the unsaved
        // edit caused none.
        h.stack->pop();
        QTRY_VERIFY(h.page->changed());
        QTRY_COMPARE(h.count("GET", kDetailsPath), 2);
    }

    // The sheet's choices: members by key, guests by lower-case address, and the request they make.
    void addInviteesFromTheSheet()
    {
        DetailsHarness h;
        // Arabic is on for the whole test, so texts are compared through L10n and the request must
        // carry "ar".
        h.setLook(false, true);
        // Planned without invitees, so the three counted at the end all come from the sheet.
        const GuestCall call = h.plan(u"Audit prep"_s, 60);
        h.openPlanned(call);
        h.press(u"detailsAddInvitees"_s);
        KitModalSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = h.sheet()));
        auto* add = sheet->findChild<QPushButton*>(u"addInviteesConfirm"_s);
        QVERIFY(!add->isEnabled());
        sheet->findChild<QLineEdit*>(u"addInviteesSearch"_s)->setText(u"a"_s);
        // The search is delayed on the harness's clock, which moves only by hand; without this
        // step no result would arrive.
        h.clock.advance(300ms);
        QTRY_COMPARE(sheet->findChildren<TapCard*>(u"addInviteesResult"_s).size(), 2);
        QCOMPARE(h.server().lastRequest("GET", u"/api/messaging/Contacts"_s).queryValue(u"take"_s), u"25"_s);
        for (TapCard* row : sheet->findChildren<TapCard*>(u"addInviteesResult"_s))
            row->click();
        auto* email = sheet->findChild<QLineEdit*>(u"addInviteesEmail"_s);
        // A refused address stays in the input, silently.
        email->setText(u"@acme.example"_s);
        QTest::keyClick(email, Qt::Key_Return);
        QCOMPARE(email->text(), u"@acme.example"_s);
        // The member without an id and a guest of the same address are two entries; a guest typed twice
        // in different case is one.
        email->setText(u"sara@acme.example"_s);
        QTest::keyClick(email, Qt::Key_Return);
        QCOMPARE(email->text(), QString());
        email->setText(u"SARA@acme.example"_s);
        // Adds through the button where the earlier addresses used Return, so both ways of
        // entering one are covered.
        sheet->findChild<QToolButton*>(u"addInviteesAddEmail"_s)->click();
        // Five additions were tried and three remain: Omar by id, Sara Noid as a member without
        // id, and one guest. The refused address adds nothing, and the second spelling of the
        // guest takes the place of the first.
        QCOMPARE(sheet->findChildren<QWidget*>(u"addInviteesChip"_s).size(), 3);
        QCOMPARE(add->text(), L10n::f(u"Add {0}"_s, {3}));
        h.shoot(sheet, u"add_invitees_sheet"_s, false, true);
        add->click();
        QTRY_COMPARE(h.count("POST", u"/api/call-invite/{id}/recipients/add"_s), 1);
        // Compared byte for byte, so key order and left-out keys count as well. Sara Noid's entry
        // has no userId, and the guest's address doubles as its name, in the spelling typed last.
        const QByteArray expected =
            R"({"recipients":[{"kind":"internal","userId":"u-omar","email":"omar@northwind.example","name":"Omar Khalil"},)"
            R"({"kind":"internal","email":"Sara@Acme.example","name":"Sara Noid"},)"
            R"({"kind":"external","email":"SARA@acme.example","name":"SARA@acme.example"}],"lang":"ar"})";
        QCOMPARE(h.server().lastRequest("POST", u"/api/call-invite/{id}/recipients/add"_s).body, expected);
        QTRY_COMPARE(h.message(), L10n::f(u"{0} added and invited."_s, {3}));
        QTRY_COMPARE(h.page->recipients().size(), 3);
        QVERIFY(h.page->changed());
    }

    void screenshots_data() { addAppearanceRows(); }
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        // One member with a name and one guest with only an address, so each picture shows both
        // kinds of row.
        const QList<GuestCallRecipient> people{{.id = u"r1"_s,
                                                .kind = u"internal"_s,
                                                .email = u"omar@northwind.example"_s,
                                                .name = u"Omar Khalil"_s},
                                               {.id = u"r2"_s, .email = u"lina.haddad@acme.example"_s}};
        const QList<QPair<QString, QPair<bool, bool>>> states{
            {u"scheduled"_s, {false, false}}, {u"live"_s, {true, false}}, {u"ended"_s, {true, true}}};
        for (const auto& [name, state] : states) {
            // A new harness for each state gives it its own server and window; the look is set
            // before the page is built.
            DetailsHarness h;
            h.setLook(dark, arabic);
            const GuestCall call = h.calls->add(
                withState(h.draft(u"Quarterly audit review"_s, 90, people), state.first, state.second));
            h.openPlanned(call);
            h.shoot(h.page, u"scheduled_call_details_"_s + name, dark, arabic);
        }
    }
};

} // namespace quorvel::testing

// Generates main() for this one test class. The moc file is included below because a Q_OBJECT
// class defined in a .cpp has no header for moc to process.
QTEST_MAIN(quorvel::testing::ScheduledCallDetailsScreenTest)
#include "tst_scheduled_call_details_screen.moc"
