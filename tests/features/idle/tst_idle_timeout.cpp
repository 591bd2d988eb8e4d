/*
 * Drives the idle watch, the time-out arithmetic behind it and the warning dialog, with a
 * hand-moved clock in place of real waiting. The watch tests build a Rig, which feeds the watch
 * through callbacks and counts what it does in return; they arm it, advance the clock, let queued
 * events run, then compare counters and the "idle" log lines. The dialog tests leave the watch out
 * and work on real widgets, except one that follows a stop request through both. Log, language and
 * theme belong to the whole process, so tests reset them instead of assuming a fresh state.
 */
#include "app/idle_timeout_plan.h"
#include "app/idle_watch.h"
#include "app/session_timeout_dialog.h"
#include "core/diag/diag_log.h"
#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/util/clock.h"
#include "support/accessibility_check.h"
#include "support/screenshots.h"
#include "support/task_wait.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

using namespace quorvel;
using namespace std::chrono;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using quorvel::testing::appearanceName;
using quorvel::testing::screenshotPath;
using quorvel::testing::waitTask;

// The data tables below hold these types in their columns, and QTest can store and fetch a
// column's value only if its type is known to Qt's meta-type system.
Q_DECLARE_METATYPE(std::chrono::seconds)
Q_DECLARE_METATYPE(quorvel::SessionTimeoutChoice)

namespace {

// Builds a signed-in session. A room device gets no user at all, so member(false, true) also
// checks that arming does not depend on a user being present.
AsyncValue<AuthState> member(bool guest = false, bool room = false)
{
    AuthState state;
    state.status = AuthStatus::authenticated;
    state.isGuest = guest;
    state.isRoomDevice = room;
    if (!room)
        state.user = UserSummary{u"u-1"_s, u"sara"_s, u"Sara"_s, u"sara@northwind.example"_s};
    return AsyncValue<AuthState>::data(state);
}

// The "idle" lines of the diagnostics log, without their time: "event  detail".
QStringList idleLines()
{
    QStringList out;
    // The two spaces after the tag are part of the match; at + marker.size() then lands on the
    // first letter of the event name, which drops the time and the tag together.
    const QString marker = u"[idle]  "_s;
    for (const QString& line : DiagLog::instance().lines()) {
        const qsizetype at = line.indexOf(marker);
        if (at >= 0)
            out << line.mid(at + marker.size()).trimmed();
    }
    return out;
}

// An idle watch over a test clock, with the session, settings and warning in the test's hands.
struct Rig {
    // Members are destroyed in reverse order, so watch, declared last, goes first, while the
    // clock, the context and the answer its callbacks reach through this still exist. Keep watch
    // at the end. Those captures also tie a Rig to its address: it must not be copied or moved.
    ManualClock clock;
    AsyncValue<AuthState> session = member();
    // With one minute, the plan is a 30 s wait followed by a 30 s warning. That is why so many
    // tests advance the clock by exactly 30 s to open the warning.
    IdleTimeoutSetting setting{.minutes = 1, .loaded = true};
    bool liveMeeting = false;
    int busy = 0;
    QWidget context;
    bool hasContext = true;
    QList<seconds> warnings;
    // Copies share one state: resolving a copy settles this one too. warn() and the test that
    // destroys a Rig both rely on that.
    Deferred<SessionTimeoutChoice> answer;
    bool warningFails = false;
    int signOuts = 0;
    int checkins = 0;
    QStringList messages;
    IdleWatch watch{{
        .clock = &clock,
        .session = [this] { return session; },
        .timeout = [this] { return setting; },
        .liveMeetingActive = [this] { return liveMeeting; },
        .busyScreens = [this] { return busy; },
        .navigatorContext = [this] { return hasContext ? &context : nullptr; },
        .showWarning = [this](QWidget*, seconds grace, std::stop_token stop) { return warn(grace, stop); },
        .signOut = [this]() -> QCoro::Task<> {
            // Signing out also replaces the session, so a watch that plans again afterwards finds
            // nobody signed in and stays unarmed, as answers() expects.
            ++signOuts;
            session = AsyncValue<AuthState>::data(AuthState::signedOut());
            co_return;
        },
        .showMessage = [this](const QString& text) { messages << text; },
        .checkin = [this]() -> QCoro::Task<> {
            // Counted before the throw, so the tests see the attempt although it fails. The
            // co_return is never reached, but it makes the lambda a coroutine: the exception then
            // travels in the task instead of leaving the call itself.
            ++checkins;
            throw std::runtime_error("check-in refused"); // ignored
            co_return;
        },
    }};

    // The log outlives each test, while the tests compare lines by position and by count, so a new
    // Rig starts from an empty one. Building a second Rig in a test therefore wipes the lines of
    // the first.
    Rig() { DiagLog::instance().clear(); }

    // A coroutine of its own, not the lambda's body: a coroutine lambda reads its captures from the
    // lambda, which goes with the watch. A watch that goes answers the warning.
    QCoro::Task<SessionTimeoutChoice> warn(seconds grace, std::stop_token stop)
    {
        // Recorded ahead of the failure check, so a warning that fails to show still counts as
        // asked for.
        warnings << grace;
        if (warningFails)
            throw std::runtime_error("no overlay");
        // The local copy keeps the shared state alive in the coroutine's own frame. Once
        // suspended, the coroutine touches nothing of the Rig, so it can still finish after the
        // Rig is gone.
        const Deferred<SessionTimeoutChoice> answered = answer;
        // Registered before waiting, so a stop at any later moment ends the wait; if the stop was
        // already requested, the callback runs right here. It captures its own copy of the
        // deferred, not this.
        const std::stop_callback onStop(stop,
                                        [answered] { answered.resolve(SessionTimeoutChoice::expired); });
        co_return co_await answered;
    }

    // Lets queued work (the warning task, its answer) run.
    static void settle()
    {
        // Handling one event may queue the next, and a single pass need not reach it. Several
        // passes let a chain of resumed coroutines run to its end without real waiting.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    void answerWith(SessionTimeoutChoice choice)
    {
        // Resolving alone is not enough: the waiting coroutine and the watch behind it get their
        // turn in settle(), and only then do the counters show the outcome.
        answer.resolve(choice);
        settle();
    }
};

} // namespace

class IdleTimeoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test and every data row. Message texts are compared in English, and a
    // failed check in the screenshot test returns before its own reset, which could leave Arabic
    // set.
    void init() { L10n::setLanguage(AppLanguage::english); }

    void grace_data()
    {
        // The rows pin the rule: half the total up to two minutes, a flat 120 s above that, at
        // least 20 s, never more than the total, and whole seconds rounded down. So 30 s gives 20
        // s rather than 15 s, and 12.9 s gives 12 s because the floor would exceed the total.
        QTest::addColumn<qint64>("totalMs");
        QTest::addColumn<seconds>("grace");
        QTest::newRow("one minute") << qint64(60'000) << 30s;
        QTest::newRow("two minutes") << qint64(120'000) << 60s;
        // One millisecond past the boundary doubles the grace from 60 s to 120 s; the step is
        // intended by the rule and is not a gradual rise.
        QTest::newRow("just over two minutes") << qint64(120'001) << 120s;
        QTest::newRow("thirty minutes") << qint64(1'800'000) << 120s;
        QTest::newRow("half under the floor") << qint64(30'000) << 20s;
        QTest::newRow("shorter than the floor") << qint64(12'900) << 12s;
        QTest::newRow("odd seconds round down") << qint64(61'900) << 30s;
    }

    void grace()
    {
        QFETCH(qint64, totalMs);
        QFETCH(seconds, grace);
        QCOMPARE(idleGraceFor(milliseconds(totalMs)), grace);
    }

    void plan_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("guest");
        QTest::addColumn<bool>("live");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<bool>("hasPlan");
        QTest::addColumn<seconds>("grace");
        QTest::addColumn<seconds>("warnIn");
        QTest::newRow("one minute") << true << false << false << qint64(1) << true << 30s << 30s;
        QTest::newRow("two minutes") << true << false << false << qint64(2) << true << 60s << 60s;
        // The wait and the grace add up to the whole time-out: 30 minutes is 1800 s, less 120 s of
        // grace leaves 1680 s before the warning.
        QTest::newRow("thirty minutes") << true << false << false << qint64(30) << true << 120s << 1680s;
        QTest::newRow("switched off") << true << false << false << qint64(0) << false << 0s << 0s;
        QTest::newRow("negative") << true << false << false << qint64(-5) << false << 0s << 0s;
        QTest::newRow("signed out") << false << false << false << qint64(30) << false << 0s << 0s;
        QTest::newRow("guest") << true << true << false << qint64(30) << false << 0s << 0s;
        QTest::newRow("in a call") << true << false << true << qint64(30) << false << 0s << 0s;
    }

    void plan()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, guest);
        QFETCH(bool, live);
        QFETCH(qint64, minutes);
        QFETCH(bool, hasPlan);
        QFETCH(seconds, grace);
        QFETCH(seconds, warnIn);
        const std::optional<IdleTimeoutPlan> made = idleTimeoutPlan(signedIn, guest, live, minutes);
        QCOMPARE(made.has_value(), hasPlan);
        // Rows without a plan carry 0s in both duration columns as filler; they are not compared,
        // since there is no plan to read.
        if (made)
            QCOMPARE(*made, (IdleTimeoutPlan{grace, warnIn}));
    }

    void choiceTexts()
    {
        // These spellings end up in the log: answers() builds its expected "warn-choice" and
        // "signout" lines from the same function, so only this test pins the text itself.
        QCOMPARE(sessionTimeoutChoiceText(SessionTimeoutChoice::stay), u"SessionTimeoutChoice.stay"_s);
        QCOMPARE(sessionTimeoutChoiceText(SessionTimeoutChoice::signOutNow),
                 u"SessionTimeoutChoice.signOutNow"_s);
        QCOMPARE(sessionTimeoutChoiceText(SessionTimeoutChoice::expired), u"SessionTimeoutChoice.expired"_s);
    }

    void remainingText_data()
    {
        QTest::addColumn<seconds>("remaining");
        QTest::addColumn<QString>("text");
        QTest::newRow("two minutes") << 120s << u"02:00"_s;
        QTest::newRow("thirty seconds") << 30s << u"00:30"_s;
        QTest::newRow("ninety-nine") << 99s << u"01:39"_s;
        QTest::newRow("zero") << 0s << u"00:00"_s;
        // A countdown that has run past its end shows zero, not a negative time.
        QTest::newRow("past zero") << -3s << u"00:00"_s;
    }

    void remainingText()
    {
        QFETCH(seconds, remaining);
        QFETCH(QString, text);
        QCOMPARE(SessionTimeoutDialog::formatRemaining(remaining), text);
    }

    void armOrSkip_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("line");
        QTest::newRow("member, one minute")
            << u"member"_s << qint64(1) << true << u"arm  minutes=1 warnIn=30s grace=30s loaded=true"_s;
        QTest::newRow("member, thirty minutes")
            << u"member"_s << qint64(30) << true << u"arm  minutes=30 warnIn=1680s grace=120s loaded=true"_s;
        // Settings that have not loaded do not hold the watch back: it arms with the minutes it is
        // given, and the log line records loaded=false.
        QTest::newRow("settings still loading") << u"member"_s << qint64(30) << false
                                                << u"arm  minutes=30 warnIn=1680s grace=120s loaded=false"_s;
        QTest::newRow("room display like a member")
            << u"room"_s << qint64(2) << true << u"arm  minutes=2 warnIn=60s grace=60s loaded=true"_s;
        QTest::newRow("switched off")
            << u"member"_s << qint64(0) << true << u"skip  disabled minutes=0 loaded=true"_s;
        QTest::newRow("signed out") << u"signedOut"_s << qint64(30) << true << u"skip  not-authenticated"_s;
        QTest::newRow("still loading") << u"loading"_s << qint64(30) << true << u"skip  not-authenticated"_s;
        QTest::newRow("guest") << u"guest"_s << qint64(30) << true << u"skip  guest-session"_s;
        QTest::newRow("call screen open")
            << u"busy"_s << qint64(30) << true << u"skip  live-session-active (meeting/call)"_s;
        QTest::newRow("live meeting open")
            << u"live"_s << qint64(30) << true << u"skip  live-session-active (meeting/call)"_s;
    }

    void armOrSkip()
    {
        QFETCH(QString, who);
        QFETCH(qint64, minutes);
        QFETCH(bool, loaded);
        QFETCH(QString, line);
        Rig rig;
        rig.setting = {minutes, loaded};
        // "member", "busy" and "live" match no branch and keep the Rig's default signed-in member;
        // the last two differ only through the flags set below.
        if (who == u"room"_s)
            rig.session = member(false, true);
        else if (who == u"guest"_s)
            rig.session = member(true);
        else if (who == u"signedOut"_s)
            rig.session = AsyncValue<AuthState>::data(AuthState::signedOut());
        else if (who == u"loading"_s)
            rig.session = AsyncValue<AuthState>::loading();
        rig.busy = who == u"busy"_s ? 1 : 0;
        rig.liveMeeting = who == u"live"_s;
        rig.watch.restartIdleWatch();
        // Comparing the whole list also proves that one restart writes exactly one line.
        QCOMPARE(idleLines(), QStringList{line});
        QCOMPARE(rig.watch.isArmed(), line.startsWith(u"arm"_s));
    }

    void warningAppearsAtItsMoment()
    {
        Rig rig;
        rig.watch.restartIdleWatch();
        // The warning is due at 30,000 ms. Stopping one millisecond short and then adding it
        // catches both an early and a late timer.
        rig.clock.advance(29'999ms);
        Rig::settle();
        QVERIFY(rig.warnings.isEmpty());
        rig.clock.advance(1ms);
        Rig::settle();
        QCOMPARE(rig.warnings, QList<seconds>{30s});
        QVERIFY(rig.watch.warningOpen());
        QVERIFY(!rig.watch.isArmed());
        // mid(1) leaves out the "arm" line written by the restart.
        QCOMPARE(idleLines().mid(1), (QStringList{u"fire  grace=30s"_s, u"warn-shown"_s}));
    }

    void activityReArmsAtMostEveryFiveSeconds()
    {
        Rig rig;
        rig.watch.onUserInteraction(); // first activity: records and arms
        QCOMPARE(rig.clock.timeToNextTimer(), 30'000ms);
        rig.clock.advance(4'999ms);
        rig.watch.onUserInteraction();
        // 30,000 - 4,999 = 25,001 ms: the timer from the first activity is still running, so the
        // second one moved nothing. One millisecond later, five full seconds have passed and the
        // timer starts afresh at 30,000 ms.
        QCOMPARE(rig.clock.timeToNextTimer(), 25'001ms);
        rig.clock.advance(1ms);
        rig.watch.onUserInteraction();
        QCOMPARE(rig.clock.timeToNextTimer(), 30'000ms);
        // Three interactions, two "arm" lines: the one in the middle was swallowed.
        QCOMPARE(idleLines().count(u"arm  minutes=1 warnIn=30s grace=30s loaded=true"_s), 2);
    }

    void activityWhileWarnedChangesNothing()
    {
        Rig rig;
        rig.watch.restartIdleWatch();
        rig.clock.advance(30s);
        Rig::settle();
        QVERIFY(rig.watch.warningOpen());
        const auto before = rig.watch.lastActivity();
        // Without this step the recorded activity could be renewed to the same moment, and the
        // comparison at the end would not notice.
        rig.clock.advance(10s);
        rig.watch.onUserInteraction();
        rig.watch.restartIdleWatch(); // settings arriving meanwhile
        QVERIFY(!rig.watch.isArmed());
        QCOMPARE(rig.watch.lastActivity(), before);
    }

    void answers_data()
    {
        QTest::addColumn<SessionTimeoutChoice>("choice");
        QTest::addColumn<bool>("liveMeetingMeanwhile");
        QTest::addColumn<int>("signOuts");
        QTest::addColumn<int>("messages");
        QTest::addColumn<bool>("armedAfter");
        QTest::addColumn<int>("checkins");
        QTest::newRow("I'm here") << SessionTimeoutChoice::stay << false << 0 << 0 << true << 1;
        QTest::newRow("sign out now") << SessionTimeoutChoice::signOutNow << false << 1 << 0 << false << 0;
        QTest::newRow("countdown ran out") << SessionTimeoutChoice::expired << false << 1 << 1 << false << 0;
        // The countdown ends, but a live meeting stops the sign-out. The watch is not armed
        // afterwards either, because planning again meets the same meeting.
        QTest::newRow("ran out during a live meeting")
            << SessionTimeoutChoice::expired << true << 0 << 0 << false << 0;
    }

    void answers()
    {
        QFETCH(SessionTimeoutChoice, choice);
        QFETCH(bool, liveMeetingMeanwhile);
        QFETCH(int, signOuts);
        QFETCH(int, messages);
        QFETCH(bool, armedAfter);
        QFETCH(int, checkins);
        Rig rig;
        rig.watch.restartIdleWatch();
        rig.clock.advance(30s);
        Rig::settle();
        // Set only once the warning is open. Set earlier, it would stop the watch from arming or
        // firing, and there would be no warning to answer.
        rig.liveMeeting = liveMeetingMeanwhile;
        rig.answerWith(choice);
        QVERIFY(!rig.watch.warningOpen());
        QCOMPARE(rig.signOuts, signOuts);
        QCOMPARE(rig.messages.size(), messages);
        if (messages)
            QCOMPARE(rig.messages.first(), u"Signed out after a period of inactivity."_s);
        QCOMPARE(rig.checkins, checkins);
        QCOMPARE(rig.watch.isArmed(), armedAfter);
        const QStringList lines = idleLines();
        QVERIFY(lines.contains(u"warn-choice  "_s + sessionTimeoutChoiceText(choice)));
        QCOMPARE(lines.contains(u"signout  "_s + sessionTimeoutChoiceText(choice)), signOuts == 1);
        // The clock has not moved since the answer, so equality with elapsed() means that staying
        // counts as activity at the moment of the answer, not at the moment the warning opened.
        if (choice == SessionTimeoutChoice::stay)
            QCOMPARE(rig.watch.lastActivity(), std::optional(rig.clock.elapsed()));
    }

    void warningThatCannotShowSignsOut()
    {
        Rig rig;
        rig.warningFails = true;
        rig.watch.restartIdleWatch();
        rig.clock.advance(30s);
        Rig::settle();
        // A warning that throws is handled like a countdown that ran out: the error is logged,
        // then the user is signed out with the same message, so a broken overlay does not keep a
        // session open.
        QVERIFY(idleLines().contains(u"warn-error  no overlay"_s));
        QCOMPARE(rig.signOuts, 1);
        QCOMPARE(rig.messages, QStringList{u"Signed out after a period of inactivity."_s});
    }

    void firingSkips_data()
    {
        QTest::addColumn<bool>("liveMeeting");
        QTest::addColumn<bool>("hasContext");
        QTest::addColumn<QString>("line");
        QTest::newRow("live meeting") << true << true << u"fire-skip  live-meeting-active"_s;
        QTest::newRow("no navigator") << false << false << u"fire-skip  no-navigator-context"_s;
    }

    void firingSkips()
    {
        QFETCH(bool, liveMeeting);
        QFETCH(bool, hasContext);
        QFETCH(QString, line);
        Rig rig;
        rig.watch.restartIdleWatch();
        // Changed after arming on purpose: the condition must be noticed when the timer fires,
        // since the plan was made while nothing stood in the way.
        rig.liveMeeting = liveMeeting;
        rig.hasContext = hasContext;
        rig.clock.advance(30s);
        Rig::settle();
        QVERIFY(rig.warnings.isEmpty());
        QCOMPARE(rig.signOuts, 0);
        QVERIFY(idleLines().contains(line));
        // Planned again: armed when only the navigator was missing, skipped during the live meeting.
        QCOMPARE(rig.watch.isArmed(), !liveMeeting);
    }

    void resume_data()
    {
        QTest::addColumn<qint64>("awayMs");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<seconds>("countdown");
        QTest::newRow("away past the whole time-out") << qint64(61'000) << u"signout"_s << 0s;
        QTest::newRow("exactly the whole time-out") << qint64(60'000) << u"signout"_s << 0s;
        QTest::newRow("ten seconds before the end") << qint64(50'000) << u"warn"_s << 10s;
        // The total is 60 s, so 58 s away leaves 2 s; the countdown is raised to 5 s to give the
        // person a chance to answer. 50 s away leaves 10 s, which is shown as it is.
        QTest::newRow("two seconds before the end") << qint64(58'000) << u"warn"_s << 5s;
        QTest::newRow("before the warning's moment") << qint64(20'000) << u"arm"_s << 0s;
    }

    void resume()
    {
        QFETCH(qint64, awayMs);
        QFETCH(QString, outcome);
        QFETCH(seconds, countdown);
        Rig rig;
        // Records the last activity at the clock's current reading, from which the time away is
        // measured.
        rig.watch.onUserInteraction();
        // Away: nothing ran meanwhile (a suspended timer), so only the clock moved.
        rig.watch.cancelIdleWatch();
        // This must follow the cancel: with the timer still armed, advancing the clock would fire
        // the warning and the resume path would not be what is tested.
        rig.clock.advance(milliseconds(awayMs));
        // Drops the "arm" line from the first activity, so the "resume" line is at index 0 and its
        // outcome at index 1.
        DiagLog::instance().clear();
        rig.watch.enforceIdleOnResume();
        Rig::settle();
        const QStringList lines = idleLines();
        QCOMPARE(lines.value(0), u"resume  idle=%1s total=60s"_s.arg(awayMs / 1000));
        if (outcome == u"signout"_s) {
            QCOMPARE(lines.value(1), u"signout  resume-expired"_s);
            QCOMPARE(rig.signOuts, 1);
            QCOMPARE(rig.messages, QStringList{u"Signed out after a period of inactivity."_s});
        } else if (outcome == u"warn"_s) {
            QCOMPARE(rig.warnings, QList<seconds>{countdown});
        } else {
            // For 20 s away, 30 - 20 = 10 s remain before the warning. The time spent away counts;
            // the wait does not begin again at 30 s.
            QCOMPARE(lines.value(1), u"resume-arm  warnIn=%1s"_s.arg(30 - awayMs / 1000));
            QCOMPARE(rig.clock.timeToNextTimer(), milliseconds(30'000 - awayMs));
            QVERIFY(rig.warnings.isEmpty());
        }
    }

    void resumeLeavesGuestsAndUnknownActivityAlone()
    {
        Rig guest;
        guest.session = member(true);
        guest.watch.enforceIdleOnResume();
        // Checked before the second Rig is built, whose constructor clears the log and would make
        // this check pass regardless.
        QVERIFY(idleLines().isEmpty());

        Rig fresh; // nothing recorded yet: now counts as the last activity
        fresh.watch.enforceIdleOnResume();
        QCOMPARE(fresh.watch.lastActivity(), std::optional(fresh.clock.elapsed()));
        QVERIFY(fresh.watch.isArmed());
        QVERIFY(fresh.warnings.isEmpty());
    }

    void dialogCountsDown_data()
    {
        QTest::addColumn<seconds>("grace");
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("urgentAtFirst");
        // A 30 s grace starts at the urgent threshold, so this dialog is urgent from its first
        // moment, while the 120 s one has to count down to it.
        QTest::newRow("one-minute time-out") << 30s << u"00:30"_s << true;
        QTest::newRow("thirty-minute time-out") << 120s << u"02:00"_s << false;
    }

    void dialogCountsDown()
    {
        QFETCH(seconds, grace);
        QFETCH(QString, first);
        QFETCH(bool, urgentAtFirst);
        ManualClock clock;
        QWidget host;
        SessionTimeoutDialog dialog(grace, clock, &host);
        auto* shown = dialog.findChild<QLabel*>(u"sessionTimeoutCountdown"_s);
        QCOMPARE(shown->text(), first);
        QCOMPARE(dialog.isUrgent(), urgentAtFirst);
        clock.advance(1s);
        QCOMPARE(shown->text(), SessionTimeoutDialog::formatRemaining(grace - 1s));
        // Only the long countdown goes in here: 119 s are left, and advancing by 119 - 30 = 89 s
        // lands exactly on the threshold. The short one has 29 s left and is past it.
        if (grace - 1s > SessionTimeoutDialog::kUrgentFrom) {
            QVERIFY(!dialog.isUrgent());
            clock.advance(grace - 1s - SessionTimeoutDialog::kUrgentFrom);
            QCOMPARE(shown->text(), u"00:30"_s);
        }
        QVERIFY(dialog.isUrgent());
        QVERIFY(!dialog.choice());
        clock.advance(dialog.remaining());
        QCOMPARE(shown->text(), u"00:00"_s);
        // The text changes with the clock, but the choice may need a turn of the event loop, hence
        // the retrying comparison.
        QTRY_COMPARE(dialog.choice(), std::optional(SessionTimeoutChoice::expired));
    }

    void dialogAnswers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<SessionTimeoutChoice>("choice");
        QTest::newRow("I'm here") << u"sessionTimeoutStay"_s << SessionTimeoutChoice::stay;
        QTest::newRow("Sign out now") << u"sessionTimeoutSignOut"_s << SessionTimeoutChoice::signOutNow;
    }

    void dialogAnswers()
    {
        QFETCH(QString, button);
        QFETCH(SessionTimeoutChoice, choice);
        ManualClock clock;
        QWidget host;
        host.resize(600, 500);
        host.show();
        // The task is kept and awaited only after the click. Waiting for it here would block,
        // since the manual clock stands still and the countdown would not end by itself.
        auto task = showSessionTimeoutWarning(&host, 30s, clock);
        QTRY_VERIFY(host.findChild<SessionTimeoutDialog*>());
        auto* dialog = host.findChild<SessionTimeoutDialog*>();
        QTRY_VERIFY(dialog->isVisible());
        // Neither Escape nor closing the window answers it.
        QTest::keyClick(dialog, Qt::Key_Escape);
        dialog->close();
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->choice());
        QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
        QCOMPARE(waitTask(std::move(task)), choice);
        // The dialog may be deleted a little after the answer is delivered, so its absence is
        // polled for.
        QTRY_VERIFY(!host.findChild<SessionTimeoutDialog*>());
    }

    void dialogGoneWithoutAnswerCountsAsExpired()
    {
        ManualClock clock;
        // Allocated on the heap so that the test can destroy it, and the dialog with it, while the
        // task is still waiting.
        auto* host = new QWidget;
        host->show();
        auto task = showSessionTimeoutWarning(host, 30s, clock);
        QTRY_VERIFY(host->findChild<SessionTimeoutDialog*>());
        delete host;
        QCOMPARE(waitTask(std::move(task)), SessionTimeoutChoice::expired);
        // With no host to show on, the task fails instead of reporting a choice. A watch meets
        // this as a warning that cannot be shown, and signs out.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 waitTask(showSessionTimeoutWarning(nullptr, 30s, clock)));
    }

    void warningEndsWhenItsWatchGoes()
    {
        // The real warning closes when asked to stop.
        ManualClock clock;
        QWidget host;
        host.show();
        std::stop_source stop;
        auto task = showSessionTimeoutWarning(&host, 30s, clock, stop.get_token());
        QTRY_VERIFY(host.findChild<SessionTimeoutDialog*>());
        stop.request_stop();
        // Checked at once, without retrying: stop callbacks run inside request_stop(), so the
        // dialog has to be gone from the host by the time that call returns.
        QVERIFY(!host.findChild<SessionTimeoutDialog*>());
        QCOMPARE(waitTask(std::move(task)), SessionTimeoutChoice::expired);

        // A watch that goes while its warning is open asks for that stop, so the warning's wait ends
        // and nothing is left waiting for an answer that cannot come.
        auto rig = std::make_unique<Rig>();
        rig->watch.restartIdleWatch();
        rig->clock.advance(30s);
        Rig::settle();
        QVERIFY(rig->watch.warningOpen());
        // A copy sharing the Rig's state, which stays readable after the Rig is destroyed.
        const Deferred<SessionTimeoutChoice> answer = rig->answer;
        QVERIFY(!answer.isSettled());
        // Destroying the watch requests the stop, which runs the callback in warn() and resolves
        // the answer as expired before reset() returns. The settle() at the end then lets the
        // resumed coroutine finish with the Rig already gone.
        rig.reset();
        QVERIFY(answer.isSettled());
        Rig::settle();
    }

    void dialogScreenshots_data() { quorvel::testing::addAppearanceRows(); }

    // The warning as a person sees it, counting down and after it turned urgent.
    void dialogScreenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        // Language and theme are set before the dialog is built, so that its texts, direction and
        // colours start out in the variant being pictured.
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        ManualClock clock;
        QWidget host;
        SessionTimeoutDialog dialog(120s, clock, &host);
        QCOMPARE(dialog.findChild<QPushButton*>(u"sessionTimeoutStay"_s)->text(),
                 arabic ? u"أنا هنا"_s : u"I'm here"_s);
        QCOMPARE(dialog.layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.width() <= SessionTimeoutDialog::kMaxWidth);
        const QString variant = appearanceName(dark, arabic);
        QVERIFY(dialog.grab().toImage().save(screenshotPath(u"session_timeout_"_s + variant)));
        QVERIFY(quorvel::testing::expectAccessible(&dialog));
        // Keyboard focus moves only in an active window; being exposed is enough for the pictures
        // but not for walking the tab order.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QVERIFY(quorvel::testing::expectTabOrderFollowsLayout(&dialog));
        // Leaves 20 s of the 120 s, under the 30 s threshold, so the second picture shows the
        // urgent look.
        clock.advance(100s);
        QVERIFY(dialog.grab().toImage().save(screenshotPath(u"session_timeout_urgent_"_s + variant)));
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }
};

QTEST_MAIN(IdleTimeoutTest)
#include "tst_idle_timeout.moc"
