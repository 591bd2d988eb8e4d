/*
 * Runs quick and scheduled meetings from the user's side: the dialog, the request to the server,
 * and the page or message that follows. The harness combines a signed-in member, a test server, a
 * clock that moves only by hand and a window with a page stack and a message area. The entry
 * points are coroutine tasks, so a test starts one, answers the dialogs it opens while it is
 * suspended, and then waits for it to end. Expected times are written in Riyadh's zone, which has
 * to be set before any date is handled.
 */
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/theme/app_theme.h"
#include "core/util/clock.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/page_stack.h"
#include "features/live_workspace/ui/live_workspace_screen.h"
#include "features/meetings/ui/quick_meeting.h"
#include "features/meetings/ui/quick_meeting_dialog.h"
#include "session/selected_company.h"
#include "session/session_clock_provider.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <ctime>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Every local time here is Riyadh's (UTC+3 all year), before anything reads the zone.
const bool kZone = [] {
    // This initialiser runs before main(), so the application object already starts in this zone.
    // The "+03:00" in the expected requests depends on it.
    qputenv("TZ", "Asia/Riyadh");
    tzset();
    return true;
}();

const QString kQuick = u"/api/meetings/quick"_s;
const QString kWhiteboard = u"/api/meetings/{id}/attachments/whiteboard"_s;

// Takes a local time on 14 December 2026 and returns the same moment in UTC: riyadh(15, 7) is
// 12:07 UTC. Other days are reached by adding to the result.
QDateTime riyadh(int h, int m, int s = 0)
{
    return QDateTime(QDate(2026, 12, 14), QTime(h, m, s)).toUTC();
}

// The Arabic name is left empty, and the short name is the first three letters, "Alp" for "Alpha
// Holdings".
QJsonObject company(const QString& id, const QString& name)
{
    return {
        {u"companyId"_s, id}, {u"nameEn"_s, name}, {u"nameAr"_s, QString()}, {u"shortName"_s, name.left(3)}};
}

// The user's workspaces and their companies: "none", "one" (two workspaces of one company) or "two"
// (Alpha with two workspaces, Beta with one).
void serveCompanies(TestOrgServer& server, const QString& which)
{
    QJsonArray workspaces;
    QJsonObject owners;
    // A workspace with an empty owner is still listed but gets no entry in the companies answer;
    // that is how "none" describes a workspace without a company.
    auto add = [&](const QString& id, const QString& name, const QJsonObject& owner) {
        workspaces.append(
            QJsonObject{{u"id"_s, id}, {u"name"_s, name}, {u"displayName"_s, name + u" Committee"_s}});
        if (!owner.isEmpty())
            owners.insert(id, owner);
    };
    const QJsonObject alpha = company(u"c-alpha"_s, u"Alpha Holdings"_s);
    const QJsonObject beta = company(u"c-beta"_s, u"Beta Fleet"_s);
    if (which == u"none") {
        add(u"ws-1"_s, u"Board"_s, {});
    } else if (which == u"one") {
        add(u"ws-a1"_s, u"Board"_s, alpha);
        add(u"ws-a2"_s, u"Audit"_s, alpha);
    } else {
        // Beta's workspace sits between Alpha's two, so the dialog has to group by company and
        // cannot rely on neighbours in the list.
        add(u"ws-a1"_s, u"Board"_s, alpha);
        add(u"ws-b1"_s, u"Fleet Board"_s, beta);
        add(u"ws-a2"_s, u"Audit"_s, alpha);
    }
    server.routeJson("GET", u"/api/workspaces/mine"_s, workspaces);
    // The answer is the same whatever ids are asked for, so the tests see the request through its
    // count.
    server.routeJson("POST", u"/api/org-structure/workspace-companies"_s,
                     QJsonObject{{u"companies"_s, owners}});
}

// Members are built in the order written, and the clock must come before the member: overrides()
// hands out its address while the harness is still being constructed. On the way down the window
// goes first and the clock last.
struct Harness {
    // The 42 seconds are there to be cut off; a time taken at "this minute" must read 15:07:00.
    ManualClock clock{riyadh(15, 7, 42)};
    MemberScope member{memberSession(u"Amira Haddad"_s), overrides()};
    QWidget window;
    BottomMessageHost* messages = nullptr;
    PageStack* stack = nullptr;
    QWidget* home = nullptr;

    std::vector<ProviderOverride> overrides()
    {
        std::vector<ProviderOverride> o;
        // The provider gets a plain pointer to the harness's clock, so advancing that clock is
        // seen by everything in the scope.
        o.push_back(sessionClockProvider.overrideWithValue(static_cast<Clock*>(&clock)));
        return o;
    }

    // A status other than 200 for the quick meeting also changes the body from a meeting id to a
    // message, the text a refusal should show. The whiteboard has its own status, so it can fail
    // while the meeting is created.
    explicit Harness(const QString& companies = u"none"_s, int quickStatus = 200, int whiteboardStatus = 200)
    {
        serveCompanies(member.server, companies);
        const QJsonObject answer = quickStatus == 200
                                       ? QJsonObject{{u"meetingId"_s, u"quick-42"_s}}
                                       : QJsonObject{{u"message"_s, u"Quick meetings are off"_s}};
        member.server.routeJson("POST", kQuick, answer, quickStatus);
        member.server.routeJson("POST", kWhiteboard, QJsonObject(), whiteboardStatus);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        messages = new BottomMessageHost(&window);
        // The key is global, so messages from the code under test land in this window. The
        // destructor detaches it, or the next test would hold a pointer to a deleted host.
        rootScaffoldMessengerKey.attach(messages);
        home = new QWidget;
        stack = new PageStack(home);
        column->addWidget(stack);
        window.resize(700, 700);
        window.show();
    }
    ~Harness()
    {
        // The pages go first, while the scope, the clock and the message host they may use still
        // exist.
        delete stack;
        rootScaffoldMessengerKey.attach(nullptr);
    }

    ProviderScope& scope() { return *member.scope; }
    // Finds the dialog that startQuickMeeting() makes inside the window; null until it has been
    // created, so tests wait for it.
    QuickMeetingDialog* dialog() const { return window.findChild<QuickMeetingDialog*>(); }
    // The bodies of the quick meeting requests in the order of arrival. Scheduled meetings show up
    // here too, since they use the same address.
    QList<QJsonObject> posts() const
    {
        QList<QJsonObject> out;
        for (const RecordedRequest& r : member.server.requests("POST", kQuick))
            out.append(r.json().toObject());
        return out;
    }
    // Null when the top page is something else, which is how a test sees that no meeting was
    // entered.
    LiveWorkspaceScreen* live() const { return qobject_cast<LiveWorkspaceScreen*>(stack->top()); }
};

// Runs the event loop until a visible top-level dialog of that name appears, and gives null if
// none comes within the default wait. Checking visibility passes over an earlier picker that is
// closed but not yet deleted.
QDialog* pickerDialog(const QString& name)
{
    QDialog* found = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == name && d->isVisible())
                found = d;
        }
        return found != nullptr;
    });
    return shown ? found : nullptr;
}

} // namespace

// Quick meetings from the dialog and from the assistant, and scheduled meetings: the dialog's times and
// companies, the request, and what opens or shows afterwards.
class QuickMeetingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(kZone);
        // Language and theme are global and screenshots() changes them, so every row starts again
        // from English and light.
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void theDialogOpensAtThisMinute();
    void companySection_data();
    void companySection();
    void choosingAnotherCompanyTakesItsFirstWorkspace();
    void pickingFromAndTo();
    void startCreatesAndEnters_data();
    void startCreatesAndEnters();
    void aRefusalShowsItsMessageAndEntersNothing();
    void theSpinnerStaysUntilTheMeetingIsCreated();
    void handsFreeTakesThirtyMinutesFromThisMinute();
    void scheduled_data();
    void scheduled();
    void screenshots_data() { addAppearanceRows(); }
    void screenshots();
};

void QuickMeetingTest::theDialogOpensAtThisMinute()
{
    Harness h;
    QuickMeetingDialog dialog(h.scope(), h.clock, &h.window);
    dialog.show();
    // The clock stands at 15:07:42 and the start is 15:07: seconds are cut, not rounded up to
    // 15:08. The end follows 30 minutes later, at 15:37.
    QCOMPARE(dialog.span().from, QDateTime(QDate(2026, 12, 14), QTime(15, 7)));
    QCOMPARE(dialog.fromText(), u"Mon 14 Dec • 3:07 PM"_s);
    QCOMPARE(dialog.toText(), u"Mon 14 Dec • 3:37 PM"_s);
    QCOMPARE(dialog.durationText(), u"Duration: 30 min"_s);
    QCOMPARE(dialog.focusWidget(), dialog.titleField());
    // From 15:07 to 17:12 is 125 minutes, shown as 2 h 5 min.
    dialog.setTo(QDateTime(QDate(2026, 12, 14), QTime(17, 12)));
    QCOMPARE(dialog.durationText(), u"Duration: 2 h 5 min"_s);
}

void QuickMeetingTest::companySection_data()
{
    QTest::addColumn<QString>("companies");
    QTest::addColumn<QString>("selected"); // the company the user works in
    QTest::addColumn<bool>("section");
    QTest::addColumn<QString>("company");   // chosen at first
    QTest::addColumn<QString>("workspace"); // chosen at first
    QTest::addColumn<bool>("startEnabled");
    // With no company there is nothing to choose, so the section stays away and Start is available
    // at once.
    QTest::newRow("no company") << u"none"_s << QString() << false << QString() << QString() << true;
    // Two workspaces of a single company do not bring up the section either.
    QTest::newRow("one company") << u"one"_s << u"c-alpha"_s << false << QString() << QString() << true;
    // Two companies and no selection leave the choice open, and Start stays disabled until it is
    // made.
    QTest::newRow("two companies, none selected")
        << u"two"_s << QString() << true << QString() << QString() << false;
    QTest::newRow("two companies, one selected")
        << u"two"_s << u"c-beta"_s << true << u"c-beta"_s << u"ws-b1"_s << true;
    // The selected company is not among the user's two, so it counts as no selection and Start
    // waits for a choice.
    QTest::newRow("selected company not eligible")
        << u"two"_s << u"c-other"_s << true << QString() << QString() << false;
}

void QuickMeetingTest::companySection()
{
    QFETCH(QString, companies);
    QFETCH(QString, selected);
    QFETCH(bool, section);
    QFETCH(QString, company);
    QFETCH(QString, workspace);
    QFETCH(bool, startEnabled);
    Harness h(companies);
    // Set before the dialog is built, because the selection decides which company is chosen at
    // first.
    if (!selected.isEmpty())
        h.scope().read(selectedCompanyProvider.notifier).set(selected);
    QuickMeetingDialog dialog(h.scope(), h.clock, &h.window);
    dialog.show();
    // The section appears once the workspaces and their companies have come.
    QTRY_COMPARE(h.member.server.requests("POST", u"/api/org-structure/workspace-companies"_s).size(), 1);
    // The count above rises when the request arrives, before its answer has been handled. In rows
    // that expect no section the next check would pass at once, so this pause gives a section that
    // should not be there time to appear.
    QTest::qWait(50);
    QTRY_COMPARE(dialog.showsCompanySection(), section);
    // No choice is an empty optional; the data table writes it as an empty string.
    QCOMPARE(dialog.chosenCompany().value_or(QString()), company);
    QCOMPARE(dialog.chosenWorkspace().value_or(QString()), workspace);
    QCOMPARE(dialog.startButton()->isEnabled(), startEnabled);
    if (section) {
        QCOMPARE(dialog.companyList()->count(), 2);
        QCOMPARE(dialog.companyList()->itemText(0), u"Alpha Holdings"_s);
        // Beta has one workspace: choosing it is enough to start.
        dialog.chooseCompany(u"c-beta"_s);
        // With a single workspace there is no list to pick from, and that workspace is taken by
        // itself.
        QVERIFY(!dialog.workspaceList());
        QCOMPARE(dialog.chosenWorkspace(), std::optional<QString>(u"ws-b1"_s));
        QVERIFY(dialog.startButton()->isEnabled());
    }
}

void QuickMeetingTest::choosingAnotherCompanyTakesItsFirstWorkspace()
{
    Harness h(u"two"_s);
    h.scope().read(selectedCompanyProvider.notifier).set(u"c-alpha"_s);
    QuickMeetingDialog dialog(h.scope(), h.clock, &h.window);
    dialog.show();
    QTRY_VERIFY(dialog.showsCompanySection());
    QCOMPARE(dialog.chosenWorkspace(), std::optional<QString>(u"ws-a1"_s));
    QVERIFY(dialog.workspaceList());
    // Just Alpha's two workspaces are listed; Beta's, which the server puts between them, is left
    // out.
    QCOMPARE(dialog.workspaceList()->count(), 2);
    QCOMPARE(dialog.workspaceList()->itemText(1), u"Audit"_s);
    // Moves off the first workspace, so the return to Alpha below can show that the earlier choice
    // is not remembered: it ends at ws-a1, not ws-a2.
    dialog.chooseWorkspace(u"ws-a2"_s);
    dialog.chooseCompany(u"c-beta"_s);
    QCOMPARE(dialog.chosenWorkspace(), std::optional<QString>(u"ws-b1"_s));
    dialog.chooseCompany(u"c-alpha"_s);
    QCOMPARE(dialog.chosenWorkspace(), std::optional<QString>(u"ws-a1"_s));
    QCOMPARE(dialog.workspaceList()->count(), 2);
}

void QuickMeetingTest::pickingFromAndTo()
{
    Harness h;
    auto* dialog = new QuickMeetingDialog(h.scope(), h.clock, &h.window);
    dialog->show();
    // Replaces the clock's 15:07 with round values, so the span to be kept is exactly 1 h 15 min.
    dialog->setFrom(QDateTime(QDate(2026, 12, 14), QTime(15, 0)));
    dialog->setTo(QDateTime(QDate(2026, 12, 14), QTime(16, 15)));

    // From to the 16th at 17:00: the span of 1 h 15 min is kept.
    QCoro::Task<> pick = dialog->pickFrom();
    // The task started above is suspended while its date picker is open. The test plays the user
    // here, and waitTask() below runs the task to its end.
    QDialog* dates = pickerDialog(u"datePickerDialog"_s);
    QVERIFY(dates);
    auto* calendar = dates->findChild<QCalendarWidget*>();
    // With the clock in 2026, dates can be picked from 1 January of the year before to 1 January
    // two years on.
    QCOMPARE(calendar->minimumDate(), QDate(2025, 1, 1));
    QCOMPARE(calendar->maximumDate(), QDate(2028, 1, 1));
    calendar->setSelectedDate(QDate(2026, 12, 16));
    dates->findChild<QPushButton*>(u"ok"_s)->click();
    // The time picker follows once the date is confirmed, so it has to be waited for in turn.
    QDialog* times = pickerDialog(u"timePickerDialog"_s);
    QVERIFY(times);
    // The picker opens at the current start; the new day alone must not change the time.
    QCOMPARE(times->findChild<QTimeEdit*>()->time(), QTime(15, 0));
    times->findChild<QTimeEdit*>()->setTime(QTime(17, 0));
    times->findChild<QPushButton*>(u"ok"_s)->click();
    waitTask(std::move(pick));
    QCOMPARE(dialog->span().from, QDateTime(QDate(2026, 12, 16), QTime(17, 0)));
    // The end moves with the start: 17:00 plus 1 h 15 min is 18:15 on the new day.
    QCOMPARE(dialog->span().to, QDateTime(QDate(2026, 12, 16), QTime(18, 15)));

    // Cancelling the time picker changes nothing.
    QCoro::Task<> cancelled = dialog->pickTo();
    // The date is confirmed and the time then cancelled. The confirmed date must not be applied by
    // itself, so the whole choice is dropped.
    pickerDialog(u"datePickerDialog"_s)->findChild<QPushButton*>(u"ok"_s)->click();
    pickerDialog(u"timePickerDialog"_s)->findChild<QPushButton*>(u"cancel"_s)->click();
    waitTask(std::move(cancelled));
    QCOMPARE(dialog->span().to, QDateTime(QDate(2026, 12, 16), QTime(18, 15)));
    delete dialog;
}

void QuickMeetingTest::startCreatesAndEnters_data()
{
    QTest::addColumn<QString>("companies");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("workspace"); // chosen in the dialog
    QTest::addColumn<int>("whiteboardStatus");
    QTest::addColumn<QString>("liveTitle");
    QTest::newRow("titled, no company section")
        << u"none"_s << u"  Budget huddle "_s << QString() << 200 << u"Budget huddle"_s;
    // The request carries an empty title, while the opened meeting shows "Quick meeting" instead.
    QTest::newRow("untitled") << u"one"_s << QString() << QString() << 200 << u"Quick meeting"_s;
    QTest::newRow("company workspace")
        << u"two"_s << u"Fleet check-in"_s << u"ws-b1"_s << 200 << u"Fleet check-in"_s;
    // The whiteboard is an extra: when it fails, the meeting still opens and no message is shown.
    QTest::newRow("whiteboard fails") << u"none"_s << u"Sync"_s << QString() << 500 << u"Sync"_s;
}

void QuickMeetingTest::startCreatesAndEnters()
{
    QFETCH(QString, companies);
    QFETCH(QString, title);
    QFETCH(QString, workspace);
    QFETCH(int, whiteboardStatus);
    QFETCH(QString, liveTitle);
    Harness h(companies, 200, whiteboardStatus);
    // The task has to be kept in a variable, since it runs on until the dialog is answered and the
    // meeting entered.
    QCoro::Task<> run = startQuickMeeting(h.home, h.scope());
    QTRY_VERIFY(h.dialog());
    QuickMeetingDialog* dialog = h.dialog();
    QTest::keyClicks(dialog->titleField(), title);
    // Choosing Beta is enough, because its only workspace, ws-b1, is then taken without a further
    // step.
    if (!workspace.isEmpty()) {
        QTRY_VERIFY(dialog->showsCompanySection());
        dialog->chooseCompany(u"c-beta"_s);
    }
    // Gives the answers about workspaces time to arrive, so the button is checked in the state the
    // user would find.
    QTest::qWait(30);
    QVERIFY(dialog->startButton()->isEnabled());
    QTest::mouseClick(dialog->startButton(), Qt::LeftButton);
    waitTask(std::move(run));
    QCOMPARE(h.posts().size(), 1);
    // The title is trimmed on its way out, the start is the clock's minute, and the end is 30
    // minutes later. Times carry the local offset instead of being sent in UTC.
    QJsonObject expected{{u"title"_s, title.trimmed()},
                         {u"startAt"_s, u"2026-12-14T15:07:00+03:00"_s},
                         {u"endAt"_s, u"2026-12-14T15:37:00+03:00"_s}};
    // The key is absent when no workspace was chosen, which includes the row with one company.
    if (!workspace.isEmpty())
        expected.insert(u"workspaceId"_s, workspace);
    // Compares the whole object, so an extra key fails as well as a missing one.
    QCOMPARE(h.posts().first(), expected);
    // The whiteboard is requested once for the new meeting's id, also in the row where that
    // request fails.
    QCOMPARE(h.member.server.requests("POST", kWhiteboard).size(), 1);
    QCOMPARE(h.member.server.requests("POST", kWhiteboard).first().path,
             u"/api/meetings/quick-42/attachments/whiteboard"_s);
    QVERIFY(h.live());
    QCOMPARE(h.live()->meetingId(), u"quick-42"_s);
    QCOMPARE(h.live()->title(), liveTitle);
    QVERIFY(h.messages->currentMessage().isEmpty());
}

void QuickMeetingTest::aRefusalShowsItsMessageAndEntersNothing()
{
    Harness h(u"none"_s, 400);
    waitTask(createQuickMeetingHandsFree(h.home, h.scope(), u"Sync"_s));
    // The text after the colon is the server's own message, taken from the body of the 400 answer.
    QCOMPARE(h.messages->currentMessage(), u"Could not start the meeting: Quick meetings are off"_s);
    // A depth of one means that just the home page is on the stack.
    QCOMPARE(h.stack->depth(), 1);
    QVERIFY(h.member.server.requests("POST", kWhiteboard).isEmpty());
    // The progress dialog may be deleted a little later than the task ends, hence the repeated
    // check.
    QTRY_VERIFY(!h.window.findChild<QDialog*>(u"quickMeetingProgress"_s));
}

void QuickMeetingTest::theSpinnerStaysUntilTheMeetingIsCreated()
{
    Harness h;
    // The delay keeps the request open long enough to find the progress dialog and try to close
    // it.
    h.member.server.setFault("POST", kQuick, RouteFault::delayed(300ms));
    QCoro::Task<> run = createQuickMeetingHandsFree(h.home, h.scope(), u"Sync"_s);
    QTRY_VERIFY(h.window.findChild<QDialog*>(u"quickMeetingProgress"_s));
    QDialog* progress = h.window.findChild<QDialog*>(u"quickMeetingProgress"_s);
    QVERIFY(progress->isVisible());
    // Neither the Escape key nor reject() may close the dialog, or the user could go on working
    // while the meeting is still being created.
    QTest::keyClick(progress, Qt::Key_Escape);
    progress->reject();
    QVERIFY(progress->isVisible());
    waitTask(std::move(run));
    QTRY_VERIFY(!h.window.findChild<QDialog*>(u"quickMeetingProgress"_s));
    QVERIFY(h.live());
}

void QuickMeetingTest::handsFreeTakesThirtyMinutesFromThisMinute()
{
    Harness h;
    // To 09:12:30 the next morning.
    h.clock.advance(std::chrono::milliseconds(riyadh(15, 7, 42).msecsTo(riyadh(9, 12, 30).addDays(1))));
    waitTask(createQuickMeetingHandsFree(h.home, h.scope(), u" Voice memo "_s));
    QCOMPARE(h.posts().size(), 1);
    // The clock now stands at 09:12:30 the next day, so the span is 09:12 to 09:42. Unlike the
    // dialog, this path sends the title as given, spaces included.
    QCOMPARE(h.posts().first(), (QJsonObject{{u"title"_s, u" Voice memo "_s},
                                             {u"startAt"_s, u"2026-12-15T09:12:00+03:00"_s},
                                             {u"endAt"_s, u"2026-12-15T09:42:00+03:00"_s}}));
    QVERIFY(h.live());
    QCOMPARE(h.live()->title(), u" Voice memo "_s);
}

void QuickMeetingTest::scheduled_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("titled") << u"Budget sync"_s << 200 << u"Scheduled “Budget sync”"_s;
    QTest::newRow("untitled") << QString() << 200 << u"Scheduled “Meeting”"_s;
    QTest::newRow("refused") << u"Budget sync"_s << 400
                             << u"Could not schedule the meeting: Quick meetings are off"_s;
}

void QuickMeetingTest::scheduled()
{
    QFETCH(QString, title);
    QFETCH(int, status);
    QFETCH(QString, message);
    Harness h(u"none"_s, status);
    const QDateTime start(QDate(2026, 12, 15), QTime(14, 0));
    // The start is passed in as a local time, and the end is not given: the request must place it
    // one hour later, at 15:00.
    waitTask(createScheduledMeeting(h.home, h.scope(), title, start));
    QCOMPARE(h.posts().size(), 1);
    QCOMPARE(h.posts().first(), (QJsonObject{{u"title"_s, title},
                                             {u"startAt"_s, u"2026-12-15T14:00:00+03:00"_s},
                                             {u"endAt"_s, u"2026-12-15T15:00:00+03:00"_s}}));
    QCOMPARE(h.messages->currentMessage(), message);
    // Scheduling tells the user and leaves the stack alone, whereas a quick meeting enters the
    // live screen.
    QCOMPARE(h.stack->depth(), 1);
    // The whiteboard is asked for only when the meeting was created, as there is no meeting id
    // after a refusal.
    QCOMPARE(h.member.server.requests("POST", kWhiteboard).size(), status == 200 ? 1 : 0);
}

void QuickMeetingTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    Harness h(u"two"_s);
    // The language goes through its controller and is awaited, so it is in force before the dialog
    // writes its texts.
    waitTask(h.scope()
                 .read(localeControllerProvider.notifier)
                 .set(arabic ? AppLanguage::arabic : AppLanguage::english));
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    h.scope().read(selectedCompanyProvider.notifier).set(u"c-alpha"_s);
    QuickMeetingDialog dialog(h.scope(), h.clock, &h.window);
    dialog.show();
    // The workspace list exists only after the companies have arrived and Alpha, with its two
    // workspaces, is chosen. Waiting for it puts the full section into the picture.
    QTRY_VERIFY(dialog.workspaceList());
    QTest::keyClicks(dialog.titleField(), u"Fleet check-in"_s);
    QTest::qWait(50);
    // Checked in all appearances, because texts and layout change with language and theme.
    QVERIFY(expectAccessible(&dialog));
    QVERIFY(dialog.grab().save(screenshotPath(u"quick_meeting_dialog_"_s + appearanceName(dark, arabic))));
}

// Creates the QApplication inside main(), by which time kZone has already set the zone.
QTEST_MAIN(QuickMeetingTest)
#include "tst_quick_meeting.moc"
