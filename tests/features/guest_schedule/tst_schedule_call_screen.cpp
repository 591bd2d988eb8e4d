/*
 * Drives the form that schedules or reschedules a call and checks what it shows, what it posts and
 * when it closes. A test builds a FormHarness, opens the form with or without an existing call,
 * fills it through named widgets and the fake pickers, then waits for submit and compares the
 * recorded request. The typing pause and the check for a future start follow the manual clock, so
 * tests advance it by hand. Server answers and the zone lookup come in through the event loop,
 * which is why they are awaited with the QTRY macros.
 */
#include "core/widgets/app_choice_chip.h"
#include "core/widgets/kit_error_panel.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/tap_card.h"
#include "features/guest_schedule/ui/schedule_call_screen.h"
#include "schedule_harness.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::testing {

namespace {

const QString kSchedulePath = u"/api/call-invite/schedule"_s;
// The {id} part takes the place of the invite id, so one pattern serves faults and request lookups
// for whichever call was planned.
const QString kReschedulePath = u"/api/call-invite/{id}/reschedule"_s;
const QString kContactsPath = u"/api/messaging/Contacts"_s;

// Start, duration, zone, lobby and agenda keep their defaults here; a test sets those it cares
// about.
ScheduledCall editable(const QString& inviteId, const QString& title)
{
    ScheduledCall call;
    call.inviteId = inviteId;
    call.title = title;
    return call;
}

struct FormHarness : ScheduleHarness {
    // Turns null when the form is destroyed, which is how tests see that it closed. The raw
    // pointer openForm returns dangles from then on.
    QPointer<ScheduleCallScreen> form;

    explicit FormHarness(QString zone = u"Asia/Riyadh"_s) : ScheduleHarness(std::move(zone))
    {
        // A first page under the form, so that the form can close itself.
        push(new QWidget);
        // One contact with id and e-mail, one without an e-mail, who can't be invited, and one
        // without an id, who has to be told apart by address. Two of the names hold "Omar", so
        // that search gives two results.
        routeContacts({contact(u"u-omar"_s, u"Omar Khalil"_s, u"omar@northwind.example"_s, u"OK"_s),
                       contact(u"u-nomail"_s, u"Nadia Nomail"_s, QString()),
                       contact(QString(), u"Omar Second"_s, u"Omar.S@northwind.example"_s)});
    }
    ScheduleCallScreen* openForm(std::optional<ScheduledCall> existing = std::nullopt)
    {
        // Opening a second form moves the pointer to the newer one, even if the first is still on
        // the stack.
        form = open(new ScheduleCallScreen(scope(), existing));
        return form;
    }
    // Picks `local` through the fake pickers.
    void pick(const QDateTime& local)
    {
        // Both lists get one answer. A test that fills dates alone has the time picker cancelled
        // instead.
        picker.dates = {local.date()};
        picker.times = {local.time()};
        waitTask(form->pickDateTime());
    }
    // Types a search and lets the pause in typing pass.
    void search(const QString& text)
    {
        form->findChild<QLineEdit*>(u"scheduleSearch"_s)->setText(text);
        // Has to follow setText, which starts the pause. The answer still arrives later, so
        // callers wait for searchResults.
        clock.advance(300ms);
    }
    void addGuest(const QString& email)
    {
        form->findChild<QLineEdit*>(u"scheduleGuestEmail"_s)->setText(email);
        form->addExternalEmail();
    }
    QString inviteesLabel() const { return form->findChild<KitText*>(u"scheduleInviteesLabel"_s)->text(); }
};

} // namespace

class ScheduleCallScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test row, failed or not, so an Arabic or dark look can't leak into the next
    // one.
    void cleanup() { ScheduleHarness::setLook(false, false); }

    void zoneComesFromTheSystem_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("shown");
        QTest::newRow("system zone") << u"Asia/Riyadh"_s << u"Asia/Riyadh"_s;
        // The empty name makes the fake lookup throw, and the form has to fall back to UTC.
        QTest::newRow("no zone") << QString() << u"UTC"_s;
    }
    void zoneComesFromTheSystem()
    {
        QFETCH(QString, system);
        QFETCH(QString, shown);
        FormHarness h(system);
        ScheduleCallScreen* form = h.openForm();
        // The zone arrives asynchronously; after this wait the remaining texts can be compared at
        // once.
        QTRY_COMPARE(form->timeZoneId(), shown);
        QCOMPARE(h.text(u"scheduleTimeZone"_s), u"Time zone: "_s + shown);
        QCOMPARE(h.text(u"appBarTitle"_s), u"Schedule a call"_s);
        QCOMPARE(h.text(u"scheduleWhenText"_s), u"Choose date & time"_s);
        QCOMPARE(h.inviteesLabel(), u"INVITEES"_s);
        QVERIFY(form->findChild<AppChoiceChip*>(u"duration_30"_s)->isSelected());
        QVERIFY(form->lobbyEnabled());
        // The doubled ampersand is how Qt buttons show a single one; alone it would mark a
        // shortcut letter.
        QCOMPARE(h.button(u"scheduleSubmit"_s)->text(), u"Schedule && send invites"_s);
    }

    void pickingTheStart()
    {
        FormHarness h;
        ScheduleCallScreen* form = h.openForm();
        // Without a chosen start, submit stops with an error. That error stays until a pick
        // succeeds, which is checked further down.
        waitTask(form->submit());
        QCOMPARE(form->error(), u"Pick a date and time for the call."_s);
        // Cancelling the time keeps everything.
        h.picker.dates = {QDate(2027, 3, 5)};
        waitTask(form->pickDateTime());
        QVERIFY(!form->chosenStart());
        const QDateTime now = ScheduleHarness::kNow.toLocalTime();
        // The range runs from a minute before now to 365 days ahead, and the pickers open one hour
        // ahead. In a UTC zone that means 1 March 2027 to 29 February 2028, opening at 10:00. The
        // limits are computed in local time, because the pickers work in it.
        QCOMPARE(h.picker.dateRequests.first().first, now.addSecs(-60).date());
        QCOMPARE(h.picker.dateRequests.first().last, now.addDays(365).date());
        QCOMPARE(h.picker.dateRequests.first().initial, now.addSecs(3600).date());
        QCOMPARE(h.picker.timeRequests.first(), now.addSecs(3600).time());
        h.pick(QDateTime(QDate(2027, 3, 5), QTime(14, 30)));
        QCOMPARE(form->chosenStart(), QDateTime(QDate(2027, 3, 5), QTime(14, 30)));
        QCOMPARE(form->error(), QString());
        QVERIFY(h.text(u"scheduleWhenText"_s).contains(u" • "_s));
        // Opening again starts at the chosen start; cancelling the time keeps it.
        h.picker.dates = {QDate(2027, 3, 6)};
        waitTask(form->pickDateTime());
        QCOMPARE(form->chosenStart(), QDateTime(QDate(2027, 3, 5), QTime(14, 30)));
        QCOMPARE(h.picker.dateRequests.last().initial, QDate(2027, 3, 5));
        QCOMPARE(h.picker.timeRequests.last(), QTime(14, 30));
    }

    // The start must lie at least a minute ahead of the moment of saving.
    void startMustBeAMinuteAhead_data()
    {
        QTest::addColumn<int>("secondsAhead");
        QTest::addColumn<bool>("sent");
        // The limit itself is accepted: exactly 60 seconds ahead is sent, one second less is not.
        QTest::newRow("60 s") << 60 << true;
        QTest::newRow("59 s") << 59 << false;
        QTest::newRow("past") << -3600 << false;
    }
    void startMustBeAMinuteAhead()
    {
        QFETCH(int, secondsAhead);
        QFETCH(bool, sent);
        FormHarness h;
        ScheduleCallScreen* form = h.openForm();
        const QDateTime start = ScheduleHarness::kNow.addSecs(120);
        h.pick(start.toLocalTime());
        // The start, 09:02 UTC, is fine when picked; time then passes until the row's distance is
        // left. For 59 the clock moves 61 seconds to 09:01:01, and for the past row 3720 seconds
        // to 10:02. This shows that submit checks again instead of relying on the pick.
        h.clock.advance(std::chrono::seconds(120 - secondsAhead));
        waitTask(form->submit());
        QCOMPARE(h.count("POST", kSchedulePath), sent ? 1 : 0);
        if (!sent)
            QCOMPARE(form->error(), u"Pick a time in the future."_s);
    }

    void peopleAndGuests()
    {
        FormHarness h;
        ScheduleCallScreen* form = h.openForm();
        h.search(u"  omar "_s);
        QTRY_COMPARE(form->searchResults().size(), 2);
        // The spaces around the typed text are trimmed before it is sent.
        QCOMPARE(h.server().lastRequest("GET", kContactsPath).queryValue(u"query"_s), u"omar"_s);
        QCOMPARE(h.server().lastRequest("GET", kContactsPath).queryValue(u"take"_s), u"30"_s);
        form->toggleInternal(form->searchResults().at(0));
        form->toggleInternal(form->searchResults().at(1));
        // A contact with a user id is keyed by it, one without by the lower-cased address, so
        // "Omar.S@" becomes "omar.s@".
        QCOMPARE(form->selectedKeys(), (QStringList{u"u:u-omar"_s, u"e:omar.s@northwind.example"_s}));
        // The same person again removes the choice.
        form->toggleInternal(form->searchResults().at(1));
        QCOMPARE(form->selectedKeys(), QStringList{u"u:u-omar"_s});

        // Someone without an e-mail is listed but can't be chosen.
        h.search(u"Nadia"_s);
        QTRY_COMPARE(form->searchResults().size(), 1);
        TapCard* row = nullptr;
        // The assignment sits inside the macro so that the lookup is repeated until the row is on
        // screen; the results can be there before their widgets.
        QTRY_VERIFY((row = h.shown<TapCard>(u"scheduleResult"_s)));
        QVERIFY(!row->isEnabled());

        // Clearing the text empties the results without asking.
        const int asked = h.count("GET", kContactsPath);
        h.search(u"   "_s);
        QTRY_VERIFY(form->searchResults().isEmpty());
        QCOMPARE(h.count("GET", kContactsPath), asked);

        h.addGuest(u"lina@"_s);
        QCOMPARE(form->error(), u"Enter a valid email address."_s);
        // A rejected address stays in the field to be corrected, whereas an accepted one clears
        // it.
        QCOMPARE(form->findChild<QLineEdit*>(u"scheduleGuestEmail"_s)->text(), u"lina@"_s);
        h.addGuest(u" Lina@Acme.example "_s);
        QCOMPARE(form->error(), QString());
        // Differs from the first address in case alone, so it counts as a duplicate: the field is
        // cleared without an error, but no second guest appears.
        h.addGuest(u"lina@acme.EXAMPLE"_s);
        QCOMPARE(form->findChild<QLineEdit*>(u"scheduleGuestEmail"_s)->text(), QString());
        QCOMPARE(form->guests().size(), 1);
        // Omar Khalil, still chosen from the first search, and the one guest make two. Emptying
        // the results didn't undo the choice.
        QCOMPARE(h.inviteesLabel(), u"INVITEES  (2)"_s);
        QCOMPARE(form->guests().first().lang, u"en"_s);
        form->findChild<QWidget*>(u"scheduleGuestChip"_s)
            ->findChild<AppChoiceChip*>(u"guestLang_ar"_s)
            ->click();
        QCOMPARE(form->guests().first().lang, u"ar"_s);
    }

    // What a new call sends: the start in UTC, the fields and the invitees in order with kinds and
    // languages; the form closes with the stored call.
    void scheduleSendsEverything()
    {
        FormHarness h;
        ScheduleCallScreen* form = h.openForm();
        // The expected body names this zone, so the lookup has to be finished before submit.
        QTRY_COMPARE(form->timeZoneId(), u"Asia/Riyadh"_s);
        h.search(u"Omar"_s);
        QTRY_COMPARE(form->searchResults().size(), 2);
        form->toggleInternal(form->searchResults().at(0));
        h.addGuest(u"lina@acme.example"_s);
        form->setGuestLanguage(u"lina@acme.example"_s, u"ar"_s);
        // This guest keeps the default language, so the body shows both a changed and an untouched
        // one.
        h.addGuest(u"b@c"_s);
        form->findChild<QPlainTextEdit*>(u"scheduleAgenda"_s)->setPlainText(u"  Welcome\nQ&A \n"_s);
        form->findChild<AppChoiceChip*>(u"duration_90"_s)->click();
        QVERIFY(!form->findChild<AppChoiceChip*>(u"duration_30"_s)->isSelected());
        // The lobby starts switched on, so one click turns it off.
        form->findChild<QAbstractButton*>(u"scheduleLobby"_s)->click();
        // The picker takes local time and the request carries UTC, so 10:15 must survive the round
        // trip in whatever zone the test machine has.
        h.pick(QDateTime(QDate(2027, 3, 2), QTime(10, 15), Qt::UTC).toLocalTime());
        waitTask(form->submit());
        QCOMPARE(h.count("POST", kSchedulePath), 1);
        // Compared byte for byte, so key order counts as well. The untouched title goes out as
        // "Quorvel call", and the agenda loses its outer blanks but keeps the inner line break. A
        // colleague carries no lang, and a guest's address doubles as the name.
        const QByteArray expected =
            R"({"title":"Quorvel call","scheduledStartUtc":"2027-03-02T10:15:00.000Z","durationMinutes":90,)"
            R"("timeZoneId":"Asia/Riyadh","lobbyEnabled":false,"lang":"en","agenda":"Welcome\nQ&A","recipients":[)"
            R"({"kind":"internal","userId":"u-omar","email":"omar@northwind.example","name":"Omar Khalil"},)"
            R"({"kind":"external","email":"lina@acme.example","name":"lina@acme.example","lang":"ar"},)"
            R"({"kind":"external","email":"b@c","name":"b@c","lang":"en"}]})";
        QCOMPARE(h.server().lastRequest("POST", kSchedulePath).body, expected);
        QTRY_VERIFY(!h.form);
        QCOMPARE(h.calls->calls().size(), 1);
        QVERIFY(h.calls->calls().first().scheduled);
    }

    void saveFailuresKeepTheForm_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("message");
        QTest::newRow("new") << false
                             << u"Couldn’t schedule the call. Please check your connection and try again."_s;
        QTest::newRow("edit") << true << u"Couldn’t save the changes. Please try again."_s;
    }
    void saveFailuresKeepTheForm()
    {
        QFETCH(bool, edit);
        QFETCH(QString, message);
        FormHarness h;
        // Both routes fail, so either row meets an error whichever request the form sends.
        h.server().setFault("POST", kSchedulePath, RouteFault::withStatus(500));
        h.server().setFault("POST", kReschedulePath, RouteFault::withStatus(500));
        const GuestCall planned = h.plan(u"Audit"_s, 120);
        std::optional<ScheduledCall> existing;
        if (edit)
            existing = editable(planned.inviteId, u"Audit"_s);
        ScheduleCallScreen* form = h.openForm(existing);
        form->findChild<QLineEdit*>(u"scheduleTitle"_s)->setText(u"Audit prep"_s);
        // The edit row needs a start as well, since editable leaves it unset and submit would stop
        // before reaching the server.
        h.pick(ScheduleHarness::kNow.addDays(1).toLocalTime());
        waitTask(form->submit());
        QCOMPARE(form->error(), message);
        // After a failure the form must be ready for another try: not saving, button enabled,
        // typed title kept and the page still open.
        QVERIFY(!form->isSaving());
        QVERIFY(h.button(u"scheduleSubmit"_s)->isEnabled());
        QCOMPARE(form->findChild<QLineEdit*>(u"scheduleTitle"_s)->text(), u"Audit prep"_s);
        QVERIFY(h.form);
    }

    // Editing fills the form from the call, sends no invitees and closes with true; saving stays on.
    void editSendsNoInvitees()
    {
        FormHarness h(u"Europe/Berlin"_s);
        const GuestCall planned = h.plan(u"Audit"_s, 120);
        ScheduledCall existing = editable(planned.inviteId, u"Audit"_s);
        // These values differ from what a new form would have: the zone is not the system's
        // Berlin, the lobby is off, 50 minutes is not among the offered durations and the start is
        // an hour past. A field that fell back to its default would show up below.
        existing.lobbyEnabled = false;
        existing.scheduledStartUtc = ScheduleHarness::kNow.addSecs(-3600);
        existing.durationMinutes = 50;
        existing.timeZoneId = u"America/Bogota"_s;
        existing.agenda = u"One\nTwo"_s;
        ScheduleCallScreen* form = h.openForm(existing);
        QCOMPARE(h.text(u"appBarTitle"_s), u"Reschedule call"_s);
        QVERIFY(h.shown(u"scheduleEditNote"_s));
        QVERIFY(!form->findChild<QLineEdit*>(u"scheduleSearch"_s));
        QCOMPARE(form->chosenStart(), existing.scheduledStartUtc->toLocalTime());
        QCOMPARE(form->timeZoneId(), u"America/Bogota"_s);
        QCOMPARE(form->findChild<QPlainTextEdit*>(u"scheduleAgenda"_s)->toPlainText(), u"One\nTwo"_s);
        // No chip stands for 50 minutes, so none may be selected; the request must still send 50.
        for (int minutes : schedule_rules::kDurations)
            QVERIFY(
                !form->findChild<AppChoiceChip*>(u"duration_"_s + QString::number(minutes))->isSelected());
        QCOMPARE(h.button(u"scheduleSubmit"_s)->text(), u"Save changes"_s);
        // A start already passed must be moved first.
        waitTask(form->submit());
        QCOMPARE(form->error(), u"Pick a time in the future."_s);
        h.pick(QDateTime(QDate(2027, 3, 4), QTime(8, 0), Qt::UTC).toLocalTime());
        // The delay keeps the request open long enough to look at the form while it saves.
        h.server().setFault("POST", kReschedulePath, RouteFault::delayed(200ms));
        // Kept instead of awaited, so that the checks can run between start and end; it is moved
        // into waitTask afterwards.
        QCoro::Task<> saving = form->submit();
        QTRY_VERIFY(form->isSaving());
        QCOMPARE(h.button(u"scheduleSubmit"_s)->text(), u"Saving…"_s);
        QVERIFY(!h.button(u"scheduleSubmit"_s)->isEnabled());
        // Fetched before the save ends, because the form may be gone by then; the shared pointer
        // keeps the result alive.
        const std::shared_ptr<ScheduleCallScreen::Outcome> outcome = form->outcome();
        waitTask(std::move(saving));
        QVERIFY(outcome->saved);
        // There is no recipients key at all, and the call's own zone and duration go back
        // unchanged.
        const QByteArray expected =
            R"({"title":"Audit","scheduledStartUtc":"2027-03-04T08:00:00.000Z","durationMinutes":50,)"
            R"("timeZoneId":"America/Bogota","lobbyEnabled":false,"lang":"en","agenda":"One\nTwo"})";
        QCOMPARE(h.server().lastRequest("POST", kReschedulePath).body, expected);
        QTRY_VERIFY(!h.form);
    }

    // An answer for an older search text does not replace the results of the newer one.
    void olderSearchAnswerIsDropped()
    {
        FormHarness h;
        ScheduleCallScreen* form = h.openForm();
        // Delays one answer only, so the second search overtakes the first.
        h.server().setFault("GET", kContactsPath, RouteFault::delayed(500ms).times(1));
        h.search(u"Nadia"_s);
        // The first request must be out before the text changes, or the new text would simply
        // replace it and no late answer would exist.
        QTRY_COMPARE(h.count("GET", kContactsPath), 1);
        h.search(u"Omar"_s);
        QTRY_COMPARE(form->searchResults().size(), 2);
        // Longer than the 500 ms delay, so the older answer has come in by now. Had it been taken,
        // one result would be left instead of two.
        QTest::qWait(700);
        QCOMPARE(form->searchResults().size(), 2);
        QCOMPARE(form->searchResults().first().fullName, u"Omar Khalil"_s);
    }

    void screenshots_data() { addAppearanceRows(); }
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        FormHarness h;
        // Set before the form is created, so that it is built in this look and language.
        h.setLook(dark, arabic);
        ScheduleCallScreen* form = h.openForm();
        form->findChild<QLineEdit*>(u"scheduleTitle"_s)->setText(u"Quorvel demo for Acme"_s);
        // Given in local time, so the picture reads the same in whatever zone it is taken.
        h.pick(QDateTime(QDate(2027, 3, 2), QTime(10, 30)));
        h.search(u"Omar"_s);
        QTRY_COMPARE(form->searchResults().size(), 2);
        form->toggleInternal(form->searchResults().at(0));
        h.addGuest(u"lina.haddad@acme.example"_s);
        h.shoot(form, u"schedule_call_new"_s, dark, arabic);

        const GuestCall planned = h.plan(u"Audit"_s, 120);
        ScheduledCall existing = editable(planned.inviteId, u"Quarterly audit review"_s);
        existing.scheduledStartUtc = ScheduleHarness::kNow.addDays(2);
        existing.durationMinutes = 60;
        existing.timeZoneId = u"Asia/Riyadh"_s;
        ScheduleCallScreen* edit = h.openForm(existing);
        h.shoot(edit, u"schedule_call_edit"_s, dark, arabic);
    }
};

} // namespace quorvel::testing

// Creates the application object with widget support, which the form's widgets need.
QTEST_MAIN(quorvel::testing::ScheduleCallScreenTest)
#include "tst_schedule_call_screen.moc"
