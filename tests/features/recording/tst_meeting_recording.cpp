/*
 * Checks the server-side recording of a meeting at two levels: the controller that polls, starts,
 * stops and hides the agenda, and the app bar action that shows its state and opens the manage
 * sheet. RecordingHarness supplies a signed-in member, a test server with the recording routes,
 * and a manual clock for the widget's polling. Controller tests set up the server, wait for one
 * call and then compare state, requests and "[recording]" log lines. Widget tests click real
 * buttons and poll until the answer has come back to the screen. The widget and the tests read the
 * same provider, so a test can act on the controller behind the widget.
 */
#include "core/diag/diag_log.h"
#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/util/clock.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "features/recording/meeting_recording_controller.h"
#include "features/recording/recording_providers.h"
#include "features/recording/ui/meeting_recording_app_bar_action.h"
#include "features/recording/ui/recording_pulse_dot.h"
#include "org_server/meeting_recording_routes.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/screenshots.h"
#include "task_wait.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// With its space the id shows whether paths are encoded: "m 7" must be sent as "m%207".
const QString kMeeting = u"m 7"_s;
// Half of the provider's key. Starting a recording sends it as sessionDayId; the poll leaves it
// out.
const QString kDay = u"day-2"_s;

// Builds one item of the recordings list in the server's JSON form. The detail defaults to JSON
// null, so the key is present even where there is nothing to tell.
QJsonObject entry(const QString& id, const QString& status, const QJsonValue& detail = QJsonValue::Null,
                  bool agendaHidden = false)
{
    return {
        {u"id"_s, id}, {u"status"_s, status}, {u"statusDetail"_s, detail}, {u"agendaHidden"_s, agendaHidden}};
}

// Clicks the enabled button of this name in the open manage sheet.
void clickInSheet(MeetingRecordingAppBarAction* action, const QString& name)
{
    // A failed QVERIFY returns from this helper, not from the test that called it. The test is
    // marked as failed but runs on to its next check.
    QVERIFY(action->manageSheet());
    auto* button = action->manageSheet()->findChild<QAbstractButton*>(name);
    QVERIFY2(button && button->isEnabled(), qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Returns the recording lines without the prefix the log puts in front. section() cuts at the
// first double space and keeps the later ones, so "prefix  [recording]  poll ERR" becomes
// "[recording]  poll ERR", and callers have to write both spaces in what they expect.
QStringList recordingLines()
{
    QStringList out;
    for (const QString& line : DiagLog::instance().lines()) {
        const QString rest = line.section(u"  "_s, 1);
        if (rest.startsWith(u"[recording]"_s))
            out.append(rest);
    }
    return out;
}

// The signed-in member's providers against a test server with the recording routes.
struct RecordingHarness : PageWindow {
    // Has to stay ahead of routes: members are initialised in the order they are declared, and the
    // routes are installed on this member's server.
    MemberScope member{memberSession(u"Amira Haddad"_s)};
    MeetingRecordingRoutes& routes = MeetingRecordingRoutes::install(member.server);
    ManualClock clock;

    // The destructor body runs before the members are destroyed. Closing the pages here takes the
    // widgets down while the scope and the clock they were given still exist.
    ~RecordingHarness() { closePages(); }

    // The key is the same one action() passes to the widget, so this gives the controller the
    // widget works with.
    std::shared_ptr<MeetingRecordingController> controller() const
    {
        return member.scope->read(meetingRecordingControllerProvider({kMeeting, kDay}));
    }
    // Puts the action on a page of its own and shows the window, which leads to the widget's first
    // poll. canManage chooses between the manager's button and the participant's pill.
    MeetingRecordingAppBarAction* action(bool canManage)
    {
        auto* page = new QWidget;
        auto* result =
            new MeetingRecordingAppBarAction(*member.scope, {kMeeting, kDay}, canManage, &clock, page);
        result->move(16, 16);
        open(page);
        showWindow({480, 560});
        return result;
    }
    // Counts GET requests for the list, whoever sent them: a test that calls refresh() itself
    // raises this number too.
    int polls() const
    {
        return int(member.server.requests("GET", u"/api/meetings/{id}/recordings"_s).size());
    }
};

} // namespace

class MeetingRecordingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Language and log are shared by the whole process. The tests compare English texts and exact
    // numbers of log lines, so both are reset before each test and data row.
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        DiagLog::instance().clear();
    }

    // Rows cover how a list becomes a state. An active entry is looked for in the whole list, so
    // "Processing" r2 counts although "Completed" r3 is newer. The error comes from a failed
    // latest entry, and is left out when an older entry is still active, as with r7 and r6.
    void refreshReadsTheServersList_data()
    {
        QTest::addColumn<QJsonArray>("items"); // most recent first
        QTest::addColumn<bool>("recording");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("agendaHidden");
        QTest::addColumn<QString>("error");

        QTest::newRow("nothing recorded") << QJsonArray{} << false << QString() << false << QString();
        QTest::newRow("failed without detail")
            << QJsonArray{entry(u"r2"_s, u"Failed"_s, u""_s), entry(u"r1"_s, u"Completed"_s)} << false
            << QString() << false << u"The last recording could not be completed."_s;
        // The detail is shown without its outer spaces: "  Storage is full. " becomes "Storage is
        // full."
        QTest::newRow("failed with detail")
            << QJsonArray{entry(u"r2"_s, u"Failed"_s, u"  Storage is full. "_s)} << false << QString()
            << false << u"Storage is full."_s;
        QTest::newRow("an active entry below the latest")
            << QJsonArray{entry(u"r3"_s, u"Completed"_s), entry(u"r2"_s, u"Processing"_s, {}, true)} << true
            << u"r2"_s << true << QString();
        QTest::newRow("requested counts as active")
            << QJsonArray{entry(u"r4"_s, u"Requested"_s)} << true << u"r4"_s << false << QString();
        QTest::newRow("agenda flag only for JSON true")
            << QJsonArray{entry(u"r5"_s, u"Recording"_s, {}, false)} << true << u"r5"_s << false << QString();
        QTest::newRow("an active entry wins over a failed latest")
            << QJsonArray{entry(u"r7"_s, u"Failed"_s), entry(u"r6"_s, u"Recording"_s)} << true << u"r6"_s
            << false << QString();
    }

    void refreshReadsTheServersList()
    {
        QFETCH(QJsonArray, items);
        QFETCH(bool, recording);
        QFETCH(QString, id);
        QFETCH(bool, agendaHidden);
        QFETCH(QString, error);
        RecordingHarness h;
        // Entries are added from the oldest to the newest, so that the server ends up with the
        // row's order, most recent first. The index is signed: an empty list starts at -1 and
        // skips the loop.
        for (qsizetype i = items.size() - 1; i >= 0; --i)
            h.routes.addEntry(kMeeting, items[i].toObject());
        const auto controller = h.controller();
        waitTask(controller->refresh());
        QCOMPARE(controller->recording(), recording);
        // No id is turned into a null string here, so QString() in a row means that the controller
        // holds no recording.
        QCOMPARE(controller->recordingId().value_or(QString()), id);
        QCOMPARE(controller->agendaHidden(), agendaHidden);
        QCOMPARE(controller->error().value_or(QString()), error);
        // The meeting-day id is not sent with the poll; the meeting id is one encoded segment.
        const RecordedRequest poll = h.member.server.lastRequest("GET");
        QCOMPARE(poll.rawPath, "/api/meetings/m%207/recordings"_ba);
        QVERIFY(poll.query.isEmpty());
    }

    void aFailedPollChangesNothing()
    {
        RecordingHarness h;
        h.routes.addEntry(kMeeting, entry(u"r1"_s, u"Recording"_s));
        const auto controller = h.controller();
        waitTask(controller->refresh());
        QVERIFY(controller->recording());
        // Setting the fault again replaces the one before. A 404 is treated like a 500: it does
        // not count as "nothing is being recorded".
        for (const int status : {500, 404}) {
            h.member.server.setFault("GET", u"/api/meetings/{id}/recordings"_s,
                                     RouteFault::withStatus(status));
            waitTask(controller->refresh());
            QVERIFY(controller->recording());
            QCOMPARE(controller->recordingId(), u"r1"_s);
            QVERIFY2(
                recordingLines().last().startsWith(u"[recording]  poll ERR  status=%1 body="_s.arg(status)),
                qPrintable(recordingLines().last()));
        }
        // A poll that finds nothing active, with no failed latest entry, keeps an earlier error.
        h.member.server.clearFaults();
        // Ending r1 first is what makes the check possible. The server then lists it as completed,
        // so the last refresh finds nothing active and no failure that could replace the error of
        // the refused start.
        waitTask(controller->stop());
        h.routes.setRecordingDisabled(kMeeting);
        waitTask(controller->start());
        waitTask(controller->refresh());
        QVERIFY(!controller->recording());
        QCOMPARE(controller->error(), u"Recording is not enabled on the server."_s);
    }

    // The setup word picks the server's condition in startAnswers(). The log says "start OK" for
    // 200, 400 and 409 but "start ERR" for 403 and 503, so an OK line does not mean that a
    // recording began.
    void startAnswers_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("okLine"); // the start's second line, up to its body

        QTest::newRow("started") << u""_s << true << QString() << u"start OK  status=200"_s;
        QTest::newRow("switched off on the server")
            << u"disabled"_s << false << u"Recording is not enabled on the server."_s
            << u"start OK  status=400"_s;
        QTest::newRow("not the organiser")
            << u"forbidden"_s << false << u"Only the meeting organiser can record."_s
            << u"start ERR  status=403 type=badResponse"_s;
        // The recording stays on because the controller knew of it before the start; the refusal
        // adds the error text without clearing that state.
        QTest::newRow("the server's own error text")
            << u"running"_s << true << u"This meeting is already being recorded."_s
            << u"start OK  status=409"_s;
        QTest::newRow("server failure") << u"fault"_s << false << u"Something went wrong. Please try again."_s
                                        << u"start ERR  status=503"_s;
    }

    void startAnswers()
    {
        QFETCH(QString, setup);
        QFETCH(bool, recording);
        QFETCH(QString, error);
        QFETCH(QString, okLine);
        RecordingHarness h;
        if (setup == "disabled"_L1)
            h.routes.setRecordingDisabled(kMeeting);
        if (setup == "forbidden"_L1)
            h.routes.setForbidden(kMeeting);
        if (setup == "running"_L1)
            h.routes.addEntry(kMeeting, entry(u"r0"_s, u"Recording"_s));
        if (setup == "fault"_L1)
            h.member.server.setFault("POST", u"/api/meetings/{id}/recording/start"_s,
                                     RouteFault::withStatus(503));
        const auto controller = h.controller();
        // Lets the controller learn of the running recording first. A successful refresh writes no
        // recording line, so the count of two lines below holds for this row as well.
        if (setup == "running"_L1)
            waitTask(controller->refresh());
        // Created after the refresh, so that its signals are not counted.
        QSignalSpy changes(controller.get(), &MeetingRecordingController::changed);
        waitTask(controller->start());
        QCOMPARE(controller->recording(), recording);
        QCOMPARE(controller->error().value_or(QString()), error);
        QVERIFY(!controller->busy());
        // Exactly two signals, on success and on refusal alike: a third would mean that state and
        // error reach listeners separately.
        QCOMPARE(changes.size(), 2); // busy, then the outcome
        if (setup.isEmpty())
            QCOMPARE(controller->recordingId(), u"srec-1"_s);
        const RecordedRequest sent = h.member.server.lastRequest("POST");
        QCOMPARE(sent.rawPath, "/api/meetings/m%207/recording/start"_ba);
        QCOMPARE(sent.queryValue(u"sessionDayId"_s), kDay);
        QVERIFY(sent.body.isEmpty());
        const QStringList lines = recordingLines();
        // One line for the request and one for its answer. The second is compared by its
        // beginning, since the answer's body follows.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith(
                     u"[recording]  start POST  base=%1"_s.arg(h.member.server.baseUrl().toString())),
                 qPrintable(lines[0]));
        QVERIFY2(lines[0].endsWith(u" meeting=m 7 session=day-2"_s), qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith(u"[recording]  "_s + okLine), qPrintable(lines[1]));
    }

    void stopEndsOnlyAnAcceptedRecording()
    {
        RecordingHarness h;
        const auto controller = h.controller();
        // Without a known recording nothing is asked.
        waitTask(controller->stop());
        QCOMPARE(h.member.server.requests("POST", u"/api/recordings/{id}/stop"_s).size(), 0);

        // The agenda is hidden from the outset so that the successful stop at the end has a flag
        // to clear.
        h.routes.addEntry(kMeeting, entry(u"r1"_s, u"Recording"_s, {}, true));
        waitTask(controller->refresh());
        QVERIFY(controller->agendaHidden());
        // A refused stop leaves the recording running, with the refusal's text.
        h.routes.setForbidden(kMeeting);
        waitTask(controller->stop());
        QVERIFY(controller->recording());
        QCOMPARE(controller->recordingId(), u"r1"_s);
        QCOMPARE(controller->error(), u"Only the meeting organiser can record."_s);
        // The meeting is still forbidden, but the fault answers ahead of the route: the error
        // changes from the organiser text to the general one. A 404 does not end the recording
        // either.
        h.member.server.setFault("POST", u"/api/recordings/{id}/stop"_s, RouteFault::withStatus(404));
        waitTask(controller->stop());
        QVERIFY(controller->recording());
        QCOMPARE(controller->error(), u"Something went wrong. Please try again."_s);

        // Both obstacles have to go, the fault and the refusal, before a stop can succeed.
        h.member.server.clearFaults();
        h.routes.setForbidden(kMeeting, false);
        waitTask(controller->stop());
        // An accepted stop clears the whole state at once: the recording flag, its id, the agenda
        // flag and the error left by the two refusals.
        QVERIFY(!controller->recording());
        QVERIFY(!controller->recordingId());
        QVERIFY(!controller->agendaHidden());
        QVERIFY(!controller->error());
        QCOMPARE(h.routes.entries(kMeeting).first().toObject().value("status"_L1).toString(), u"Completed"_s);
        // The stop is addressed by the recording's id, not by the meeting's, which is why it needs
        // a recording that is already known.
        QCOMPARE(h.member.server.lastRequest("POST").rawPath, "/api/recordings/r1/stop"_ba);
    }

    void agendaChangeIsUndoneWhenRefused()
    {
        RecordingHarness h;
        const auto controller = h.controller();
        // No recording runs: the server refuses, and the switch goes back.
        QList<bool> seen;
        // Notes the flag at each signal, because the final value alone would not show that it had
        // changed and gone back.
        connect(controller.get(), &MeetingRecordingController::changed, this,
                [&] { seen.append(controller->agendaHidden()); });
        waitTask(controller->setAgendaHidden(true));
        // The switch turns on before the server has answered, then returns to off with the
        // refusal.
        QCOMPARE(seen, (QList<bool>{true, false}));
        QCOMPARE(controller->error(), u"No recording is running."_s);

        h.routes.addEntry(kMeeting, entry(u"r1"_s, u"Recording"_s));
        waitTask(controller->refresh());
        // The same call with a recording in progress is accepted, and it clears the error of the
        // refused attempt.
        waitTask(controller->setAgendaHidden(true));
        QVERIFY(controller->agendaHidden());
        QVERIFY(!controller->error());
        QCOMPARE(h.member.server.lastRequest("POST").json().toObject(), (QJsonObject{{u"hidden"_s, true}}));
        QVERIFY(h.routes.entries(kMeeting).first().toObject().value("agendaHidden"_L1).toBool());
        // A failure of the client itself undoes it too.
        h.member.server.setFault("POST", u"/api/meetings/{id}/recording/agenda-hidden"_s,
                                 RouteFault::withStatus(500));
        // The way back leads to the previous value, not to off: the attempt sets false, and the
        // failure restores true.
        waitTask(controller->setAgendaHidden(false));
        QVERIFY(controller->agendaHidden());
        QCOMPARE(controller->error(), u"Something went wrong. Please try again."_s);
    }

    // The key is the meeting together with its day. Equal keys give the same object, another day
    // of the same meeting a different one. Holding a while comparing means that the pointers
    // belong to two live objects and not to one reused address.
    void oneControllerPerMeetingDay()
    {
        RecordingHarness h;
        const auto a = h.controller();
        QCOMPARE(h.member.scope->read(meetingRecordingControllerProvider({kMeeting, kDay})), a);
        QVERIFY(h.member.scope->read(meetingRecordingControllerProvider({kMeeting, u"day-3"_s})) != a);
    }

    void participantsSeeTheNoticeEachTimeRecordingBegins()
    {
        RecordingHarness h;
        h.routes.addEntry(kMeeting, entry(u"r1"_s, u"Recording"_s));
        MeetingRecordingAppBarAction* action = h.action(false);
        QSignalSpy notices(action, &MeetingRecordingAppBarAction::recordingNoticeShown);
        // The first refresh after the first frame finds the recording: the pill and one notice.
        QTRY_COMPARE(h.polls(), 1);
        // The notice follows from the poll's answer, not from its arrival at the server, so it
        // needs a wait of its own.
        QTRY_COMPARE(notices.size(), 1);
        QVERIFY(h.shown(u"recordingPill"_s));
        QCOMPARE(h.message(), u"This meeting is now being recorded."_s);
        // Polls every three seconds of the clock, while the recording goes on: no second notice.
        h.clock.advance(std::chrono::seconds(3));
        QTRY_COMPARE(h.polls(), 2);
        // Stops one millisecond short of the next poll; the last millisecond then has to trigger
        // it.
        h.clock.advance(std::chrono::milliseconds(2999));
        QCOMPARE(h.polls(), 2);
        h.clock.advance(std::chrono::milliseconds(1));
        QTRY_COMPARE(h.polls(), 3);
        QCOMPARE(notices.size(), 1);
        // Off, then on again: the pill goes, and comes back with a new notice.
        waitTask(h.controller()->stop());
        // The stop was made through the shared controller, and the pill reacts to its signal
        // without waiting for a poll.
        QVERIFY(!h.shown(u"recordingPill"_s));
        // Added on the server alone, so the widget learns of r2 from its next poll, three seconds
        // later.
        h.routes.addEntry(kMeeting, entry(u"r2"_s, u"Recording"_s));
        h.clock.advance(std::chrono::seconds(3));
        QTRY_COMPARE(notices.size(), 2);
        QVERIFY(h.shown(u"recordingPill"_s));
        QVERIFY(action->findChild<RecordingPulseDot*>()->pulsing());
        // Hidden, it stops polling.
        const int before = h.polls();
        action->hide();
        QVERIFY(!action->findChild<RecordingPulseDot*>()->pulsing());
        h.clock.advance(std::chrono::seconds(9));
        // Gives a request that was sent after all the time to reach the server before the count is
        // read.
        QTest::qWait(50);
        QCOMPARE(h.polls(), before);
    }

    void managersStartAndStopFromTheSheet()
    {
        RecordingHarness h;
        MeetingRecordingAppBarAction* action = h.action(true);
        QTRY_COMPARE(h.polls(), 1);
        // This button stays in place through the whole test; its tool tip is what changes with the
        // state.
        auto* button = h.shown<QAbstractButton>(u"recordingButton"_s);
        QVERIFY(button);
        QCOMPARE(button->toolTip(), u"Record meeting"_s);
        QVERIFY(!h.shown(u"recordingPill"_s));

        // A refused start keeps the sheet open with the server's reason.
        h.routes.setRecordingDisabled(kMeeting);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(action->manageSheet());
        clickInSheet(action, u"startRecording"_s);
        // Waits for the error text, which appears after the server's answer. The sheet has to stay
        // open with it, so that the manager can read the reason and try again.
        QTRY_VERIFY(action->manageSheet()->findChild<KitText*>(u"recordingError"_s));
        QCOMPARE(action->manageSheet()->findChild<KitText*>(u"recordingError"_s)->text(),
                 u"Recording is not enabled on the server."_s);
        QVERIFY(action->manageSheet()->isVisible());

        // A start that succeeds closes it; the button says so.
        h.routes.setRecordingDisabled(kMeeting, false);
        clickInSheet(action, u"startRecording"_s);
        // manageSheet() gives null once the sheet has closed, which is the sign of an accepted
        // start.
        QTRY_VERIFY(!action->manageSheet());
        QCOMPARE(button->toolTip(), u"Recording — tap to manage"_s);
        QVERIFY(action->findChild<RecordingPulseDot*>(u"recordingDot"_s)->pulsing());

        // Hide the agenda, then stop: the sheet closes after the stop.
        action->openManageSheet();
        QTRY_VERIFY(action->manageSheet());
        auto* toggle = action->manageSheet()->findChild<QAbstractButton*>(u"agendaHiddenSwitch"_s);
        QTest::mouseClick(toggle, Qt::LeftButton);
        // Two waits for one click: first for the flag on the server, then for the line in the
        // sheet, so that the stop is not clicked while the change is under way.
        QTRY_VERIFY(h.routes.entries(kMeeting).first().toObject().value("agendaHidden"_L1).toBool());
        QTRY_COMPARE(action->manageSheet()->findChild<KitText*>(u"agendaHiddenLine"_s)->text(),
                     u"Agenda is hidden in the recording — video & audio continue."_s);
        auto* stop = action->manageSheet()->findChild<QAbstractButton*>(u"stopRecording"_s);
        QTest::mouseClick(stop, Qt::LeftButton);
        QTRY_VERIFY(!action->manageSheet());
        // Read through the provider, this shows that the stop reached the shared state and not
        // just the sheet.
        QVERIFY(!h.controller()->recording());
        QCOMPARE(button->toolTip(), u"Record meeting"_s);
    }

    // Supplies the combinations of theme and language as the columns dark and arabic.
    void looks_data() { addAppearanceRows(); }

    void looks()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        // Becomes part of the file names, so that the rows do not overwrite each other's
        // screenshots.
        const QString look = appearanceName(dark, arabic);
        {
            // The block ends this harness, and with it its window and server, before the next one
            // is set up.
            RecordingHarness h;
            h.routes.addEntry(kMeeting, entry(u"r1"_s, u"Recording"_s));
            h.action(false);
            QTRY_VERIFY(h.shown(u"recordingPill"_s));
            // The notice has to be on screen before the grab, as the picture is meant to show it
            // together with the pill.
            QTRY_VERIFY(!h.message().isEmpty());
            QVERIFY(h.window.grab().save(screenshotPath(u"recording_pill_notice_"_s + look)));
            QVERIFY(expectAccessible(&h.window));
        }
        {
            RecordingHarness h;
            MeetingRecordingAppBarAction* action = h.action(true);
            QTRY_COMPARE(h.polls(), 1);
            QVERIFY(h.window.grab().save(screenshotPath(u"recording_button_idle_"_s + look)));
            // Produces the sheet with an error for the picture; lifting it afterwards lets the
            // same sheet start a recording.
            h.routes.setForbidden(kMeeting);
            action->openManageSheet();
            clickInSheet(action, u"startRecording"_s);
            QTRY_VERIFY(action->manageSheet()->findChild<KitText*>(u"recordingError"_s));
            QVERIFY(h.window.grab().save(screenshotPath(u"recording_sheet_error_"_s + look)));
            QVERIFY(expectAccessible(&h.window));
            h.routes.setForbidden(kMeeting, false);
            clickInSheet(action, u"startRecording"_s);
            QTRY_VERIFY(!action->manageSheet());
            action->openManageSheet();
            QTRY_VERIFY(action->manageSheet());
            // Lets the reopened sheet come to rest, so that the picture does not catch it on its
            // way in.
            h.settle();
            QVERIFY(h.window.grab().save(screenshotPath(u"recording_sheet_recording_"_s + look)));
            QVERIFY(expectAccessible(&h.window));
            action->manageSheet()->dismiss();
        }
        // The theme is process-wide and init() resets the language but not the theme, so light has
        // to be put back here for the tests that follow.
        AppTheme::apply(AppTheme::light());
        L10n::setLanguage(AppLanguage::english);
    }
};

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(MeetingRecordingTest)
#include "tst_meeting_recording.moc"
