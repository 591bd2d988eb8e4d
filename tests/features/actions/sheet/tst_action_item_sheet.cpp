/*
 * Drives the action item sheet with real mouse and key events in a window of its own, and checks
 * both what the sheet shows and the draft it hands back. A test builds a Harness, whose open()
 * starts the dialog as a coroutine and returns the sheet it finds in the window. When the dialog
 * ends, that coroutine writes the answer into an outcome shared with the harness, so tests click
 * first, wait for closed() and then read the draft. The time comes from a fixed clock and the
 * people from a routed test server, which makes default dates and picker rows exact.
 */
#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "features/actions/actions_repository.h"
#include "features/actions/ui/action_item_sheet.h"
#include "features/actions/ui/assignee_picker.h"
#include "features/actions/ui/picker_row.h"
#include "session/session_clock_provider.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Tuesday 10 March 2026, 11:00 UTC.
const QDateTime kNow(QDate(2026, 3, 10), QTime(11, 0), Qt::UTC);
// Serves both as the route and as the key for counting requests, so the two cannot drift apart.
const QString kDirectory = u"/api/users/active"_s;

// The entries are uneven on purpose of the picker rows: Bob's e-mail contains "han" though his
// name does not, Hana Sato has "name" instead of "fullName", and the last entry has no name and a
// null e-mail, which gives a row with an empty title and the letter "?".
QJsonArray directory()
{
    return {QJsonObject{{u"fullName"_s, u"Ann Lee"_s}, {u"email"_s, u"ann.lee@example.org"_s}},
            QJsonObject{{u"fullName"_s, u"Bob"_s}, {u"email"_s, u"bob.hanna@example.org"_s}},
            QJsonObject{{u"name"_s, u"Hana Sato"_s}, {u"email"_s, u"hs@example.org"_s}},
            QJsonObject{{u"email"_s, QJsonValue()}}};
}

// The outcome has two layers: the outer optional is empty while the dialog is open, and the inner
// one is empty when the dialog ended without a draft. The order of the members matters too,
// because they are destroyed from the last to the first.
struct Harness {
    using Outcome = std::optional<std::optional<ActionItemDraft>>;

    // Declared before the member scope, whose override keeps this clock's address, so the clock
    // outlives the scope.
    ManualClock clock{kNow};
    testing::MemberScope member{testing::memberSession(u"Amira Haddad"_s),
                                {sessionClockProvider.overrideWithValue(static_cast<Clock*>(&clock))}};
    // Declared after the member scope and so destroyed before it; widgets left in the window never
    // outlive the providers.
    QWidget window;
    // Shared with the dialog's wait, which may end after the test has finished with the harness.
    const std::shared_ptr<Outcome> result = std::make_shared<Outcome>();
    // A shorthand for the shared value. It refers into result, so it has to be declared after it.
    Outcome& outcome = *result;

    // The directory is routed before a sheet can ask for it. A test that wants another answer
    // routes the same path again before it opens the picker.
    Harness()
    {
        member.server.routeJson("GET", kDirectory, directory());
        window.resize(760, 1000);
        // Visibility and focus are checked by the tests, and a child of a hidden window is never
        // visible.
        window.show();
    }

    // Sheets still open when a test ends go first, and their waits run to their ends, so that nothing is
    // left waiting when the program exits.
    ~Harness()
    {
        // Direct children only, so that the list cannot hold a sheet nested in another one, which
        // would be deleted twice.
        qDeleteAll(window.findChildren<KitModalSheet*>(Qt::FindDirectChildrenOnly));
        // Delivers the calls queued on the application object at once, since no event loop is sure
        // to run again after the last test.
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    }

    // Static, with everything passed as a parameter: parameters live in the coroutine's own frame,
    // while a captured this could dangle. The shared pointer keeps the outcome alive even if the
    // harness has gone by the time the answer arrives.
    static QCoro::Task<> run(std::shared_ptr<Outcome> out, QWidget* window, ProviderScope* scope,
                             ActionItemDialogOptions options)
    {
        // Lives in the coroutine frame, so it stays valid for the whole of the wait below.
        const ActionItemDialogOptions opening = options;
        // Suspends until the dialog ends. The outcome is written after that, which is why closed()
        // stays false while the sheet is open.
        const std::optional<ActionItemDraft> answer = co_await showActionItemDialog(window, *scope, opening);
        *out = answer;
    }

    // Returns the sheet just opened, or null if there is none. A harness may open several sheets
    // one after another, as screenshots() does.
    ActionItemSheet* open(ActionItemDialogOptions options = {})
    {
        // Without this, closed() would still report the end of the previous sheet.
        outcome.reset();
        // The sheet is looked up right after this call without waiting, so run() must have put it
        // in the window before it first suspends.
        spawn(run(result, &window, member.scope.get(), std::move(options)));
        return top<ActionItemSheet>();
    }

    // Takes the last match in child order, which is the newest one when sheets are stacked in the
    // window; findChild() would give the first. Null when nothing matches.
    template <class W> W* top() const
    {
        const QList<W*> all = window.findChildren<W*>();
        return all.isEmpty() ? nullptr : all.last();
    }

    // True once the dialog has returned, with or without a draft. Check outcome->has_value() next
    // to tell saving from dismissing.
    bool closed() const { return outcome.has_value(); }
};

// A draft with fixed text and a due date unlike the default, so a test can tell kept values from
// defaults. The due date is in local time, unlike kNow, which is in UTC.
ActionItemDraft draftWith(const QString& status, std::optional<int> reminder = std::nullopt)
{
    ActionItemDraft d;
    d.text = u"Send the minutes"_s;
    d.status = status;
    d.reminderDaysBefore = reminder;
    d.dueDate = QDateTime(QDate(2026, 4, 2), QTime(9, 0));
    return d;
}

} // namespace

// Qt Test runs the private slots as tests, in the order declared. A slot ending in _data supplies
// the rows for the slot of the same name, which then runs once per row with a fresh Harness.
class ActionItemSheetTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and row. screenshots() may leave Arabic set,
    // and the other tests compare English text.
    void cleanup() { L10n::setLanguage(AppLanguage::english); }
    void newActionDefaults();
    void openingValues_data();
    void openingValues();
    void unchangedStatusGoesBackAsItCame_data();
    void unchangedStatusGoesBackAsItCame();
    void meetingBox_data();
    void meetingBox();
    void requiredUntilTyped();
    void savingTrims();
    void readOnlyChangesNothing();
    void pickedDayKeepsItsDate();
    void datePickerOffersSevenYears();
    void lateDateIsDropped();
    void assigneePicker_data();
    void assigneePicker();
    void assigneeChosenAndTyped();
    void directoryFailureStillTakesAName();
    void screenshots_data();
    void screenshots();
};

// Opens the sheet with no options at all, so every value checked is one the sheet chose itself.
void ActionItemSheetTest::newActionDefaults()
{
    Harness h;
    ActionItemSheet* sheet = h.open();
    QVERIFY(sheet);
    QCOMPARE(sheet->title(), u"New action"_s);
    QVERIFY(sheet->detailsField()->toPlainText().isEmpty());
    // Retried, because the focus may arrive only after the event loop has run.
    QTRY_COMPARE(sheet->window()->focusWidget(), sheet->detailsField());
    QCOMPARE(sheet->assigneeText(), u"Choose assignee"_s);
    // The default is a week after the clock's time: 10 March 11:00 UTC plus 7 days is 17 March
    // 11:00 UTC.
    QCOMPARE(sheet->dueDate(), kNow.addDays(7));
    // With the clock at 11:00 UTC, the calendar day is the same in zones from UTC-11 to UTC+12, so
    // the text does not depend on where the test runs.
    QCOMPARE(sheet->dueDateText(), u"17 Mar 2026"_s);
    QCOMPARE(sheet->asOfText(), u"10 Mar 2026"_s);
    QCOMPARE(sheet->reminderBox()->currentText(), u"No reminder"_s);
    QVERIFY(!sheet->reminderDays().has_value());
    QCOMPARE(sheet->statusBox()->currentText(), u"Outstanding"_s);
    QCOMPARE(sheet->asOf(), kNow);
    QVERIFY(sheet->asOfTile()->isVisible());
    QCOMPARE(sheet->accessChoice()->selected(), u"private"_s);
    QCOMPARE(sheet->findChild<KitText*>(u"accessNote"_s)->text(), u"Only you can see this action."_s);
    QCOMPARE(sheet->dismissButton()->text(), u"Cancel"_s);
    QCOMPARE(sheet->saveButton()->text(), u"Create action"_s);
    // "No reminder" and five day counts, of which 14 is the last.
    QCOMPARE(sheet->reminderBox()->count(), 6);
    QCOMPARE(sheet->reminderBox()->itemText(5), u"14 day(s) before"_s);
    QCOMPARE(sheet->statusBox()->count(), 3);

    // The note under the choice has to follow the selected segment at once; there is no wait
    // before the check.
    QTest::mouseClick(sheet->accessChoice()->segment(u"shared"_s), Qt::LeftButton);
    QCOMPARE(sheet->findChild<KitText*>(u"accessNote"_s)->text(),
             u"Everyone in the meeting can see this action."_s);
    // Cancelling fills the outer optional and leaves the inner one empty.
    QTest::mouseClick(sheet->dismissButton(), Qt::LeftButton);
    QTRY_VERIFY(h.closed());
    QVERIFY(!h.outcome->has_value());
}

// Covers statuses and reminders the boxes cannot show as they are. An unknown status falls back to
// "Outstanding" and a day count that is not offered falls back to "No reminder".
void ActionItemSheetTest::openingValues_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("reminder"); // 0: none
    QTest::addColumn<QString>("shownStatus");
    QTest::addColumn<QString>("shownReminder");
    QTest::newRow("cancelled") << u"Cancelled"_s << 0 << u"Outstanding"_s << u"No reminder"_s;
    QTest::newRow("overdue") << u"Overdue"_s << 3 << u"Outstanding"_s << u"3 day(s) before"_s;
    // The blank keeps this from being recognised as in progress, so it counts as unknown.
    QTest::newRow("in progress with a blank")
        << u"in progress"_s << 7 << u"Outstanding"_s << u"7 day(s) before"_s;
    // "done" is understood as completed in spite of its spelling, while 5 days is not one of the
    // offered counts and shows as no reminder.
    QTest::newRow("done") << u"done"_s << 5 << u"Completed"_s << u"No reminder"_s;
    QTest::newRow("started") << u"Started"_s << 14 << u"In Progress"_s << u"14 day(s) before"_s;
}

void ActionItemSheetTest::openingValues()
{
    QFETCH(QString, status);
    QFETCH(int, reminder);
    Harness h;
    // The table's 0 becomes an empty optional here, so the draft carries no reminder rather than
    // one of zero days.
    ActionItemSheet* sheet =
        h.open({.initial = draftWith(status, reminder ? std::optional<int>(reminder) : std::nullopt),
                .isEdit = true});
    QCOMPARE(sheet->title(), u"Edit action"_s);
    QCOMPARE(sheet->saveButton()->text(), u"Save"_s);
    QTEST(sheet->statusBox()->currentText(), "shownStatus");
    QTEST(sheet->reminderBox()->currentText(), "shownReminder");
    // The draft's own due date wins over the default of a week from now, which would be 17 March.
    QCOMPARE(sheet->dueDate(), QDateTime(QDate(2026, 4, 2), QTime(9, 0)));
    // Editing does not take the focus into the details.
    QTest::qWait(0);
    QVERIFY(sheet->window()->focusWidget() != sheet->detailsField());
}

// Guards stored statuses the box cannot show. "Cancelled" appears as "Outstanding", yet saving
// without touching the box must return "Cancelled" and not "Open". Once the user chooses, the
// result is the spelling for that index: 0 is Open, 1 is InProgress, 2 is Completed.
void ActionItemSheetTest::unchangedStatusGoesBackAsItCame_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("choose"); // -1: leave the status alone
    QTest::addColumn<QString>("saved");
    QTest::newRow("cancelled left alone") << u"Cancelled"_s << -1 << u"Cancelled"_s;
    QTest::newRow("overdue left alone") << u"Overdue"_s << -1 << u"Overdue"_s;
    QTest::newRow("in progress with a blank left alone") << u"in progress"_s << -1 << u"in progress"_s;
    QTest::newRow("cancelled set to in progress") << u"Cancelled"_s << 1 << u"InProgress"_s;
    QTest::newRow("open set to completed") << u"Open"_s << 2 << u"Completed"_s;
    QTest::newRow("done set to open") << u"done"_s << 0 << u"Open"_s;
}

void ActionItemSheetTest::unchangedStatusGoesBackAsItCame()
{
    QFETCH(QString, status);
    QFETCH(int, choose);
    Harness h;
    ActionItemSheet* sheet = h.open({.initial = draftWith(status), .isEdit = true});
    // Setting even the same index would be a different case, so the rows with -1 leave the box
    // untouched.
    if (choose >= 0)
        sheet->statusBox()->setCurrentIndex(choose);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(h.closed());
    QVERIFY(h.outcome->has_value());
    // The first dereference opens the outer optional (the dialog ended) and the arrow opens the
    // inner one (a draft came back).
    QTEST((*h.outcome)->status, "saved");
}

// A title that is empty, blank or a lone dash counts as no meeting. Any other title is shown
// trimmed: "  Board of Directors " becomes "Board of Directors".
void ActionItemSheetTest::meetingBox_data()
{
    QTest::addColumn<QString>("meetingTitle");
    QTest::addColumn<QString>("shown"); // empty: no box
    QTest::newRow("dash") << u"-"_s << QString();
    QTest::newRow("blanks") << u"   "_s << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("title") << u"  Board of Directors "_s << u"Board of Directors"_s;
}

void ActionItemSheetTest::meetingBox()
{
    QFETCH(QString, meetingTitle);
    QFETCH(QString, shown);
    Harness h;
    ActionItemSheet* sheet = h.open({.meetingTitle = meetingTitle});
    auto* title = sheet->findChild<KitText*>(u"actionSheetMeetingTitle"_s);
    // A missing box is read as an empty string, which lets one comparison serve all rows.
    QCOMPARE(title ? title->text() : QString(), shown);
}

// Follows the required mark through its life: hidden at first, shown by a refused save, hidden
// again by typing.
void ActionItemSheetTest::requiredUntilTyped()
{
    Harness h;
    ActionItemSheet* sheet = h.open();
    // Spaces and line breaks alone count as no text, so the save below is refused.
    sheet->detailsField()->setPlainText(u"   \n "_s);
    QVERIFY(!sheet->showsRequired());
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QVERIFY(sheet->showsRequired());
    // Gives the event loop a turn, so that a sheet which closed by mistake would be noticed by the
    // next check.
    QTest::qWait(0);
    QVERIFY(!h.closed());
    sheet->detailsField()->setFocus();
    // The key lands among the blanks already there, and trimming on save leaves just "x".
    QTest::keyClick(sheet->detailsField(), Qt::Key_X);
    QVERIFY(!sheet->showsRequired());
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(h.closed());
    QCOMPARE((*h.outcome)->text, u"x"_s);
}

// Puts blanks around each text value, both those given at opening and those typed, and expects
// them gone from the saved draft. The untouched status and dates must come back as their defaults.
void ActionItemSheetTest::savingTrims()
{
    Harness h;
    ActionItemDraft start;
    start.assignedToName = u"  Ann Lee "_s;
    start.assignedToEmail = u" ann.lee@example.org  "_s;
    start.sharedWithAll = true;
    ActionItemSheet* sheet = h.open({.initial = start});
    QCOMPARE(sheet->accessChoice()->selected(), u"shared"_s);
    sheet->detailsField()->setPlainText(u"  Book the auditors \n"_s);
    sheet->notesField()->setPlainText(u"\n Quotes requested  "_s);
    // Entry 4 of the box is 7 days before.
    sheet->reminderBox()->setCurrentIndex(4);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(h.closed());
    // Two dereferences, one for each optional; the waits above ensure the dialog has ended, and
    // the save gave a draft.
    const ActionItemDraft saved = **h.outcome;
    QCOMPARE(saved.text, u"Book the auditors"_s);
    QCOMPARE(saved.assignedToName, u"Ann Lee"_s);
    QCOMPARE(saved.assignedToEmail, u"ann.lee@example.org"_s);
    QCOMPARE(saved.progressNotes, u"Quotes requested"_s);
    QCOMPARE(saved.reminderDaysBefore.value_or(-1), 7);
    QCOMPARE(saved.status, u"Open"_s);
    QCOMPARE(saved.dueDate, kNow.addDays(7));
    QCOMPARE(saved.asOf, kNow);
    QVERIFY(saved.sharedWithAll);
}

// Read-only takes precedence over editing: both flags are set, yet the title is "Action details"
// and not "Edit action".
void ActionItemSheetTest::readOnlyChangesNothing()
{
    Harness h;
    ActionItemSheet* sheet = h.open({.initial = draftWith(u"Open"_s), .isEdit = true, .readOnly = true});
    QCOMPARE(sheet->title(), u"Action details"_s);
    // The button does not exist at all, so code using saveButton() must expect null here.
    QVERIFY(!(sheet->saveButton()));
    QCOMPARE(sheet->dismissButton()->text(), u"Close"_s);
    QVERIFY(sheet->detailsField()->isReadOnly());
    QVERIFY(sheet->notesField()->isReadOnly());
    QVERIFY(!sheet->reminderBox()->isEnabled());
    QVERIFY(!sheet->statusBox()->isEnabled());
    QVERIFY(!sheet->accessChoice()->isEnabled());
    QTest::mouseClick(sheet->assigneeTile(), Qt::LeftButton);
    QTest::mouseClick(sheet->dueTile(), Qt::LeftButton);
    // A fixed wait, because a retried check that nothing has opened would pass at once, before a
    // picker had the chance to appear.
    QTest::qWait(50);
    QVERIFY(!(h.window.findChild<AssigneePicker*>()));
    QVERIFY(!(h.window.findChild<ChoiceDialog*>()));
    // The tap must not even start loading the directory.
    QCOMPARE(h.member.server.requests("GET", kDirectory).size(), 0);
    QTest::mouseClick(sheet->dismissButton(), Qt::LeftButton);
    QTRY_VERIFY(h.closed());
    QVERIFY(!h.outcome->has_value());
}

void ActionItemSheetTest::pickedDayKeepsItsDate()
{
    // Run east (Asia/Riyadh) and west (America/Bogota) of UTC: the picked day is the day the server reads.
    Harness h;
    ActionItemSheet* sheet = h.open();
    sheet->detailsField()->setPlainText(u"Pick a day"_s);
    QTest::mouseClick(sheet->dueTile(), Qt::LeftButton);
    QCalendarWidget* calendar = nullptr;
    // The macro evaluates the assignment again until a calendar is found, so the pointer is set
    // once this line passes.
    QTRY_VERIFY((calendar = h.window.findChild<QCalendarWidget*>()));
    // The calendar opens on the local day of the due date, not on its UTC day.
    QCOMPARE(calendar->selectedDate(), kNow.addDays(7).toLocalTime().date());
    calendar->setSelectedDate(QDate(2026, 6, 15));
    QTest::mouseClick(h.window.findChild<QPushButton*>(u"ok"_s), Qt::LeftButton);
    QTRY_COMPARE(sheet->dueDate().date(), QDate(2026, 6, 15));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(h.closed());
    const QString sent = ActionsRepository::dateText((*h.outcome)->dueDate);
    QVERIFY2(sent.startsWith(u"2026-06-15T"_s), qPrintable(sent));
    // Asks for the offset on the picked day itself, since summer time can make it differ from
    // today's. The division keeps whole hours, so the zone used for a run needs a whole-hour
    // offset.
    const int offsetHours = QDateTime(QDate(2026, 6, 15), QTime(12, 0)).offsetFromUtc() / 3600;
    // The picked day is sent as its local noon in UTC. In Riyadh (+3) that is 12 - 3, so T09:00;
    // in Bogota (-5) it is 12 + 5, so T17:00. Noon leaves room on both sides, where midnight in
    // Riyadh would fall on 14 June.
    QCOMPARE(sent, u"2026-06-15T%1:00:00.000Z"_s.arg(12 - offsetHours, 2, 10, QChar(u'0')));
}

// For a day in 2026 the range runs from 1 January two years back to 1 January five years on: 2024
// to 2030 in full, plus the first day of 2031.
void ActionItemSheetTest::datePickerOffersSevenYears()
{
    QCOMPARE(ActionItemSheet::firstPickableDay(QDate(2026, 3, 10)), QDate(2024, 1, 1));
    QCOMPARE(ActionItemSheet::lastPickableDay(QDate(2026, 3, 10)), QDate(2031, 1, 1));
    // The static functions are checked above with a given day; from here the open calendar must
    // show the same limits, worked out from the harness clock.
    Harness h;
    ActionItemSheet* sheet = h.open();
    QTest::mouseClick(sheet->asOfTile(), Qt::LeftButton);
    QCalendarWidget* calendar = nullptr;
    QTRY_VERIFY((calendar = h.window.findChild<QCalendarWidget*>()));
    QCOMPARE(calendar->minimumDate(), QDate(2024, 1, 1));
    QCOMPARE(calendar->maximumDate(), QDate(2031, 1, 1));
    QCOMPARE(calendar->selectedDate(), kNow.toLocalTime().date());
    QTest::mouseClick(h.window.findChild<QPushButton*>(u"cancel"_s), Qt::LeftButton);
    QTRY_VERIFY(!(h.window.findChild<QCalendarWidget*>()));
    // Cancelling keeps the full date and time, not just the day.
    QCOMPARE(sheet->asOf(), kNow);
}

// Closes the sheet while its date picker is still open, then answers the picker. The answer
// arrives with no sheet left to take it and must change nothing.
void ActionItemSheetTest::lateDateIsDropped()
{
    Harness h;
    ActionItemSheet* sheet = h.open();
    QTest::mouseClick(sheet->dueTile(), Qt::LeftButton);
    QCalendarWidget* calendar = nullptr;
    QTRY_VERIFY((calendar = h.window.findChild<QCalendarWidget*>()));
    // findChild() gives the first sheet, which is the action sheet; top() would give the last.
    h.window.findChild<KitModalSheet*>()->dismiss();
    QTRY_VERIFY(h.closed());
    // Waits until the sheet is really destroyed, as otherwise the late answer would still find it
    // alive.
    QTRY_VERIFY(!(h.window.findChild<ActionItemSheet*>()));
    calendar->setSelectedDate(QDate(2026, 6, 15));
    QTest::mouseClick(h.window.findChild<QPushButton*>(u"ok"_s), Qt::LeftButton);
    QTRY_VERIFY(!(h.window.findChild<QCalendarWidget*>()));
    // The outcome is still the empty answer from the dismissal.
    QVERIFY(!h.outcome->has_value());
}

// The search ignores case and outer blanks and looks at names and e-mails. The "Use" row offers
// the typed text as a name, unless that text already equals a whole name or e-mail.
void ActionItemSheetTest::assigneePicker_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("rows"); // titles, the "Use" row first when offered

    QTest::newRow("empty search lists everyone")
        << u""_s << QStringList{u"Ann Lee"_s, u"Bob"_s, u"Hana Sato"_s, u""_s};
    QTest::newRow("inside an e-mail and at the start of a name")
        << u" HAN "_s << QStringList{u"Use \"HAN\""_s, u"Bob"_s, u"Hana Sato"_s};
    QTest::newRow("a whole name in other letters") << u"bob"_s << QStringList{u"Bob"_s};
    QTest::newRow("a whole e-mail") << u"HS@example.org"_s << QStringList{u"Hana Sato"_s};
    QTest::newRow("nobody") << u"Zoe"_s << QStringList{u"Use \"Zoe\""_s};
}

void ActionItemSheetTest::assigneePicker()
{
    QFETCH(QString, search);
    QFETCH(QStringList, rows);
    Harness h;
    ActionItemSheet* sheet = h.open();
    QTest::mouseClick(sheet->assigneeTile(), Qt::LeftButton);
    AssigneePicker* picker = nullptr;
    QTRY_VERIFY((picker = h.window.findChild<AssigneePicker*>()));
    // The search field must take the focus by itself, so that the user can type straight away.
    QTRY_COMPARE(picker->window()->focusWidget(), picker->searchField());
    QTest::keyClicks(picker->searchField(), search);
    QStringList titles;
    for (PickerRow* row : picker->rows())
        titles.append(row->title());
    // Compared without waiting: the rows must follow the typed text at once.
    QCOMPARE(titles, rows);
    // The nameless entry ends the list only when nothing is filtered out.
    if (search.isEmpty())
        QCOMPARE(picker->rows().last()->avatarLetter(), u"?"_s);
}

// Picks a known person first and a typed name second, so that anything left over from the first
// choice would show.
void ActionItemSheetTest::assigneeChosenAndTyped()
{
    Harness h;
    ActionItemSheet* sheet = h.open();
    QTest::mouseClick(sheet->assigneeTile(), Qt::LeftButton);
    AssigneePicker* picker = nullptr;
    QTRY_VERIFY((picker = h.window.findChild<AssigneePicker*>()));
    // "bob" equals a whole name, so no "Use" row is offered and the first row is Bob himself.
    QTest::keyClicks(picker->searchField(), u"bob"_s);
    QCOMPARE(picker->rows().first()->avatarLetter(), u"B"_s);
    QTest::mouseClick(picker->rows().first(), Qt::LeftButton);
    QTRY_COMPARE(sheet->assigneeText(), u"Bob (bob.hanna@example.org)"_s);
    // The old picker has to be gone before the next tap, or the search below could find it instead
    // of the new one.
    QTRY_VERIFY(!(h.window.findChild<AssigneePicker*>()));

    QTest::mouseClick(sheet->assigneeTile(), Qt::LeftButton);
    QTRY_VERIFY((picker = h.window.findChild<AssigneePicker*>()));
    QTest::keyClicks(picker->searchField(), u"  Pat Doe "_s);
    // Here the first row is the "Use" row, and it gives the name trimmed.
    QTest::mouseClick(picker->rows().first(), Qt::LeftButton);
    QTRY_COMPARE(sheet->assigneeText(), u"Pat Doe"_s);
    // The directory is read each time the picker opens.
    QCOMPARE(h.member.server.requests("GET", kDirectory).size(), 2);
    sheet->detailsField()->setPlainText(u"Call the auditors"_s);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(h.closed());
    QCOMPARE((*h.outcome)->assignedToName, u"Pat Doe"_s);
    // The e-mail of Bob must not stay behind with the name of someone else.
    QCOMPARE((*h.outcome)->assignedToEmail, QString());
}

void ActionItemSheetTest::directoryFailureStillTakesAName()
{
    Harness h;
    // Replaces the route set by the harness, before the picker makes its first request.
    h.member.server.routeJson("GET", kDirectory, QJsonObject{{u"message"_s, u"down"_s}}, 500);
    ActionItemSheet* sheet = h.open();
    QTest::mouseClick(sheet->assigneeTile(), Qt::LeftButton);
    AssigneePicker* picker = nullptr;
    QTRY_VERIFY((picker = h.window.findChild<AssigneePicker*>()));
    // A failed load leaves the picker open and usable, with a text in place of rows.
    QVERIFY(picker->emptyText());
    QVERIFY(picker->rows().isEmpty());
    QTest::keyClicks(picker->searchField(), u"Lena"_s);
    // The text gives way as soon as the typed name can be offered as a row.
    QVERIFY(!(picker->emptyText()));
    QCOMPARE(picker->rows().size(), 1);
    QCOMPARE(picker->rows().first()->title(), u"Use \"Lena\""_s);
    // Closing the picker without a choice changes nothing.
    h.top<KitModalSheet>()->dismiss();
    QTRY_VERIFY(!(h.window.findChild<AssigneePicker*>()));
    QCOMPARE(sheet->assigneeText(), u"Choose assignee"_s);
}

void ActionItemSheetTest::screenshots_data()
{
    testing::addAppearanceRows();
}

// Theme and language are set before the harness exists, so the widgets are built with them from
// the start.
void ActionItemSheetTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    const QString variant = testing::appearanceName(dark, arabic);
    Harness h;
    // Set on the window, because child widgets inherit the direction from it.
    h.window.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    ActionItemDraft edit = draftWith(u"InProgress"_s, 3);
    edit.assignedToName = u"Sofia Lindqvist"_s;
    edit.assignedToEmail = u"sofia.lindqvist@northwind.example"_s;
    edit.progressNotes = u"Waiting for the final treasury figures."_s;
    struct Shot {
        QString name;
        ActionItemDialogOptions options;
    };
    // Together the three shots cover a new action, an edit with the access and as-of parts turned
    // off, and the read-only form.
    const QList<Shot> shots{
        {u"action_sheet_new_"_s, {.meetingTitle = u"Board of Directors — December Meeting"_s}},
        {u"action_sheet_edit_"_s,
         {.initial = edit,
          .isEdit = true,
          .meetingTitle = u"Board of Directors — December Meeting"_s,
          .showAccess = false,
          .showAsOf = false}},
        {u"action_sheet_readonly_"_s,
         {.initial = edit, .isEdit = true, .readOnly = true, .showAccess = false}},
    };
    for (const Shot& shot : shots) {
        ActionItemSheet* sheet = h.open(shot.options);
        QTest::qWait(50);
        QVERIFY(h.window.grab().save(testing::screenshotPath(shot.name + variant)));
        // Runs after the picture is saved, so a failed check still leaves an image to look at.
        QVERIFY(testing::expectAccessible(&h.window));
        if (shot.name == u"action_sheet_new_"_s) {
            QTest::mouseClick(sheet->assigneeTile(), Qt::LeftButton);
            AssigneePicker* picker = nullptr;
            QTRY_VERIFY((picker = h.window.findChild<AssigneePicker*>()));
            QTest::keyClicks(picker->searchField(), u"han"_s);
            QTest::qWait(50);
            QVERIFY(h.window.grab().save(testing::screenshotPath(u"action_assignee_picker_"_s + variant)));
            QVERIFY(testing::expectAccessible(&h.window));
            // The picker is the newest sheet and has to close first; below, findChild() is meant
            // to find the action sheet.
            h.top<KitModalSheet>()->dismiss();
            QTRY_VERIFY(!(h.window.findChild<AssigneePicker*>()));
        }
        h.window.findChild<KitModalSheet*>()->dismiss();
        QTRY_VERIFY(h.closed());
        // The next round opens another sheet in the same window, so the old one must be gone by
        // then.
        QTRY_VERIFY(!(h.window.findChild<ActionItemSheet*>()));
    }
}

} // namespace quorvel

// Creates the QApplication and runs the slots. The moc file is included below because the class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(quorvel::ActionItemSheetTest)
#include "tst_action_item_sheet.moc"
