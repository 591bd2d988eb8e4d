/*
 * Drives the spoken assistant through whole requests against a scripted server and checks what it
 * says, what it hands back and what it posts. init() builds a fresh clock, offline store,
 * signed-in member and fake organisation; a test then scripts its routes and talks through _say(),
 * which waits for the reply. The brain is created at the first request and kept until cleanup(),
 * so a follow-up such as "yes" or "the notes" meets the question left open by the request before
 * it. A first group of tests calls the matching and time-wording rules directly, with no server
 * traffic. Results meant for after the conversation come back inside the reply and are read with
 * resultOf().
 */
#include "core/offline/offline_store.h"
#include "core/offline/offline_store_providers.h"
#include "core/offline/offline_test_support.h"
#include "core/util/clock.h"
#include "features/assistant/ask_quorvel_intent.h"
#include "features/home_assistant/home_brain.h"
#include "features/home_assistant/home_brain_rules.h"
#include "features/meetings/meetings_providers.h"
#include "features/resolutions/resolutions_providers.h"
#include "session/session_clock_provider.h"
#include "support/diag_lines.h"
#include "support/fake_organisation.h"
#include "support/member_scope.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

const QString kInvitations = u"/api/meetings/my-invitations"_s;
const QString kOverview = u"/api/meetings/overview"_s;
const QString kActions = u"/Conversations/Actions/List"_s;
const QString kUpdateStatus = u"/Conversations/Actions/UpdateStatus"_s;
const QString kResolutions = u"/api/desktop/resolutions"_s;
// The {id} segment is a pattern: a request for r0 is recorded with its real path,
// /api/desktop/resolutions/r0/vote, yet is found by looking up this constant.
const QString kVote = u"/api/desktop/resolutions/{id}/vote"_s;
const QString kSurveys = u"/api/desktop/surveys"_s;
const QString kNotifications = u"/api/notifications"_s;
const QString kEmail = u"amira@northwind.example"_s;

// The title doubles as the id, so rows for the scoring rules need nothing but the text being
// scored. The committee and the code stay empty unless a row is about them.
MeetingInvitation meetingNamed(const QString& title, const QString& committee = {}, const QString& code = {})
{
    MeetingInvitation m;
    m.meetingId = title;
    m.meetingTitle = title;
    m.committeeName = committee;
    m.meetingCode = code;
    return m;
}

// Builds one invitation with a single session. Pass a local time: ISO text of a local QDateTime
// carries no offset, whereas a UTC one would end in Z. isPublished is true for each invitation
// made here, so publication plays no part in the meeting tests.
QJsonObject invitationJson(const QString& id, const QString& title, const QDateTime& start, bool live = false)
{
    return {{u"meetingId"_s, id},
            {u"meetingTitle"_s, title},
            {u"isPublished"_s, true},
            {u"isLive"_s, live},
            {u"organizerName"_s, u"Daniel Okafor"_s},
            {u"sessions"_s, QJsonArray{QJsonObject{{u"sessionStart"_s, start.toString(Qt::ISODate)}}}}};
}

QJsonObject items(const QJsonArray& list)
{
    return {{u"items"_s, list}};
}

// Throws std::bad_any_cast if the reply carries no AskResult, as with a plain spoken answer. The
// reference points into the reply, so it must not be kept longer than the reply itself.
const AskResult& resultOf(const ConvoReply& reply)
{
    return std::any_cast<const AskResult&>(reply.result);
}

} // namespace

class HomeBrainTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void meetingMatchScores_data();
    void meetingMatchScores();
    void choosingByTextKeepsTheFirstBest();
    void sayingWhen_data();
    void sayingWhen();

    void closeScoresAskWhichOne();
    void clearLeadOpensAtOnce();
    void pendingChoiceIsClearedByAMiss();
    void questionsCountTheUsersRecords_data();
    void questionsCountTheUsersRecords();
    void myDaySummarises();
    void aFailingQuestionSaysSo();
    void nextMeetingIsSaidWithItsTime();
    void completingMyTask_data();
    void completingMyTask();
    void answeringAnInvitationSendsIt();
    void aVoteWaitsForASpokenYes_data();
    void aVoteWaitsForASpokenYes();
    void anUnreachableServerQueuesTheVote();
    void writeFailuresAreSpoken();
    void creatingAMeeting_data();
    void creatingAMeeting();
    void modulesAndSearchOpenAfterTheSheet();
    void unknownRequestsGetSuggestions();
    void readingAnAgenda();

private:
    // Go through this accessor and not _homeBrain, which is null until the first call in a test.
    HomeBrain& _brain();
    // Blocks until the brain's task ends, so posted requests can be counted straight after it.
    // Calls within one test share a brain and therefore share its pending question.
    ConvoReply _say(const QString& text, bool arabic = false)
    {
        return waitTask(_brain().handle(text, arabic));
    }
    void _serveMeetings(const QJsonArray& invitations);
    void _serveRecords(int votes, int tasks);

    // The members from here to _homeBrain are declared so that what others depend on comes first.
    // Implicit destruction runs in reverse, which drops the brain before the scope it was given
    // and the member before the clock it points to.
    OfflineStoreFixture _offline;
    std::shared_ptr<OfflineStore> _store;
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<MemberScope> _member;
    std::unique_ptr<FakeOrganisation> _org;
    std::unique_ptr<HomeBrain> _homeBrain;
    // Filled by the screen callbacks, in call order. They show whether a page was asked for, and
    // when, without a real widget.
    QList<AskModule> _builtModules;
    QStringList _builtSearches;
};

// Qt Test runs this before each test function and again before each data row, so rows can't see
// one another's votes, routes or pending questions.
void HomeBrainTest::init()
{
    // Today at 08:00 local time, so that the feed's own order (by the real date) agrees with the brain's.
    const QDateTime now = QDateTime(QDate::currentDate(), QTime(8, 0));
    _clock = std::make_unique<ManualClock>(now.toUTC());
    _offline.setUp(now.toUTC());
    // The fixture has to be set up, with the same instant as the clock, before it is asked for a
    // store.
    _store = _offline.newStore();
    // The clock goes in as a raw pointer and stays owned by the test, so _clock must outlive
    // _member. Both overrides are in place before a brain can read from the scope.
    _member = std::make_unique<MemberScope>(memberSession(u"Amira Haddad"_s),
                                            std::vector<ProviderOverride>{
                                                sessionClockProvider.overrideWithValue(_clock.get()),
                                                offlineStoreProvider.overrideWithValue(_store),
                                            });
    // The id u-1 is the one a queued vote is later looked up under; changing it here breaks
    // anUnreachableServerQueuesTheVote().
    waitTask(_member->store->writeUser(u"u-1"_s, u"amira"_s, u"Amira Haddad"_s, kEmail));
    _org = std::make_unique<FakeOrganisation>(_member->server, kEmail);
    // Default answers of no meetings, so a test that serves none still gets a successful empty
    // reply. Tests replace them by routing the same path again.
    _member->server.routeJson("GET", kOverview, QJsonObject{});
    _member->server.routeJson("GET", kInvitations, QJsonObject{{u"meetings"_s, QJsonArray{}}});
    _builtModules.clear();
    _builtSearches.clear();
    // The log is a process-wide singleton. Without clearing it, a line written by an earlier test
    // could satisfy a later contains() check.
    DiagLog::instance().clear();
}

// Takes things down in reverse order of use: the brain refers to the member's scope, the
// organisation to the member's server, and the member to the store and the clock. The test's hold
// on the store goes before the offline fixture is torn down, and the clock goes last.
void HomeBrainTest::cleanup()
{
    _homeBrain.reset();
    _org.reset();
    _member.reset();
    _store.reset();
    _offline.tearDown();
    _clock.reset();
}

HomeBrain& HomeBrainTest::_brain()
{
    // Built on demand and then reused; replacing it between requests would lose a pending choice
    // or vote.
    if (!_homeBrain) {
        // Both callbacks record the call and return null, because this program has no QApplication
        // and so can't create widgets. They capture this, which is fine while the test object owns
        // the brain.
        HomeBrainScreens screens{
            .module = [this](AskModule m) -> QWidget* {
                _builtModules.append(m);
                return nullptr;
            },
            .search = [this](QString q) -> QWidget* {
                _builtSearches.append(q);
                return nullptr;
            },
        };
        _homeBrain = std::make_unique<HomeBrain>(*_member->scope, std::move(screens), false);
    }
    return *_homeBrain;
}

// Replaces the whole invitation list. If the brain has already read meetings in the same test,
// meetingsProvider and myMeetingsFeedProvider must also be invalidated, as myDaySummarises() does.
void HomeBrainTest::_serveMeetings(const QJsonArray& invitations)
{
    _member->server.routeJson("GET", kInvitations, QJsonObject{{u"meetings"_s, invitations}});
}

// Both counts must lie between 0 and 3, since titles are taken by index from three-item lists. Ids
// follow the index: two tasks give a0 "Send the audit letter" and a1 "Review the budget pack".
void HomeBrainTest::_serveRecords(int votes, int tasks)
{
    QJsonArray resolutions;
    const QStringList subjects{u"Adopt the 2027 operating budget"_s, u"Approve the audit charter"_s,
                               u"Renew the insurance policy"_s};
    for (int i = 0; i < votes; ++i)
        resolutions.append(
            QJsonObject{{u"id"_s, u"r%1"_s.arg(i)}, {u"subject"_s, subjects.at(i)}, {u"canVote"_s, true}});
    // One resolution that can't be voted on is added whatever the count, so _serveRecords(3, 0)
    // serves four and the brain must still say 3.
    resolutions.append(
        QJsonObject{{u"id"_s, u"closed"_s}, {u"subject"_s, u"Closed one"_s}, {u"canVote"_s, false}});
    _member->server.routeJson("GET", kResolutions, items(resolutions));
    QJsonArray actions;
    const QStringList titles{u"Send the audit letter"_s, u"Review the budget pack"_s, u"Book the venue"_s};
    for (int i = 0; i < tasks; ++i)
        actions.append(
            QJsonObject{{u"id"_s, u"a%1"_s.arg(i)}, {u"title"_s, titles.at(i)}, {u"status"_s, u"Open"_s}});
    // Two finished tasks are added on top of the open ones, with statuses in different letter
    // case. With tasks = 1 the server lists three, and the expected answer is 1 open task.
    actions.append(
        QJsonObject{{u"id"_s, u"done"_s}, {u"title"_s, u"Old task"_s}, {u"status"_s, u"COMPLETED"_s}});
    actions.append(
        QJsonObject{{u"id"_s, u"gone"_s}, {u"title"_s, u"Dropped"_s}, {u"status"_s, u"cancelled"_s}});
    _member->server.routeJson("GET", kActions, items(actions));
    // Status updates succeed by default. A test that wants one refused must set its own route
    // after calling this method, or this line would overwrite it.
    _member->server.routeJson("POST", kUpdateStatus, QJsonObject{});
}

// ---- Pure rules --------------------------------------------------------------------------------------

void HomeBrainTest::meetingMatchScores_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QList<MeetingInvitation>>("meetings");
    QTest::addColumn<QStringList>("expected"); // "title:score", best first

    QTest::newRow("equal title") << u"Risk audit"_s << QList{meetingNamed(u"Risk audit"_s)}
                                 << QStringList{u"Risk audit:175"_s};
    // The scores add up. Both titles contain the request and earn 75, and the first gains 25 more
    // because its committee matches too, making 100. The exact title in the row above reaches 175,
    // which is 100 over a title that merely contains the words.
    QTest::newRow("contained, committee, words")
        << u"risk audit"_s
        << QList{meetingNamed(u"Risk audit plan"_s, u"Risk audit board"_s),
                 meetingNamed(u"Risk audit notes"_s)}
        << QStringList{u"Risk audit plan:100"_s, u"Risk audit notes:75"_s};
    // An empty result means a score of nothing drops the meeting from the list altogether; it
    // isn't returned with 0.
    QTest::newRow("a one-letter word adds nothing")
        << u"q z"_s << QList{meetingNamed(u"Quiz night"_s)} << QStringList{};
    // The title shares no word with the request, so the 100 comes from the meeting code alone,
    // found in the middle of the sentence.
    QTest::newRow("a code inside a longer request")
        << u"join meeting BX-204 please"_s << QList{meetingNamed(u"Quarterly"_s, {}, u"BX-204"_s)}
        << QStringList{u"Quarterly:100"_s};
    // Ties must keep the input order, because the first match is the one named first when the
    // brain asks which meeting was meant.
    QTest::newRow("equal scores keep the list's order")
        << u"board"_s << QList{meetingNamed(u"Board one"_s), meetingNamed(u"Board two"_s)}
        << QStringList{u"Board one:60"_s, u"Board two:60"_s};
    // The request and the title differ in two letters, a hamza form and a final ta marbuta, yet
    // score the same 175 as an exact title. The returned title keeps its own spelling.
    QTest::newRow("Arabic letters are folded")
        << u"اجتماع الميزانية"_s << QList{meetingNamed(u"إجتماع الميزانيه"_s)}
        << QStringList{u"إجتماع الميزانيه:175"_s};
    QTest::newRow("empty request") << u"  "_s << QList{meetingNamed(u"Board"_s)} << QStringList{};
}

void HomeBrainTest::meetingMatchScores()
{
    QFETCH(QString, request);
    QFETCH(QList<MeetingInvitation>, meetings);
    QFETCH(QStringList, expected);
    QStringList got;
    // Joins title and score into one string, so a single comparison covers the matches, their
    // scores and their order.
    for (const home_brain_rules::MeetingMatch& m : home_brain_rules::matchMeetings(request, meetings))
        got.append(m.meeting.meetingTitle + u':' + QString::number(m.score));
    QCOMPARE(got, expected);
}

void HomeBrainTest::choosingByTextKeepsTheFirstBest()
{
    using home_brain_rules::bestByText;
    // The result is an index into the list, or -1 for no match. Here both titles match "budget"
    // equally and the first wins; on the next line the second word lifts the other title above it.
    QCOMPARE(bestByText(u"budget"_s, {u"Budget pack"_s, u"Budget letter"_s}), 0);
    QCOMPARE(bestByText(u"budget letter"_s, {u"Budget pack"_s, u"Budget letter"_s}), 1);
    QCOMPARE(bestByText(u"q z"_s, {u"Quiz night"_s}), -1);
    // A single letter can still match when it is the whole request and the title contains it,
    // unlike the separate letters of "q z" above.
    QCOMPARE(bestByText(u"x"_s, {u"x ray"_s}), 0);
    QCOMPARE(bestByText(u"venue"_s, {}), -1);
    QCOMPARE(bestByText(u"nothing alike"_s, {u"Budget pack"_s}), -1);
}

void HomeBrainTest::sayingWhen_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<bool>("arabic");
    QTest::addColumn<QString>("expected");
    // Wednesday 16 December 2026, 08:00 local.
    const QDate today(2026, 12, 16);
    QTest::newRow("today") << QDateTime(today, QTime(15, 5)) << false << u"today at 3:05 PM"_s;
    QTest::newRow("tomorrow") << QDateTime(today.addDays(1), QTime(9, 30)) << false
                              << u"tomorrow at 9:30 AM"_s;
    QTest::newRow("three days on") << QDateTime(today.addDays(3), QTime(9, 30)) << false
                                   << u"Saturday, 19 Dec at 9:30 AM"_s;
    // The expected time is formatted through the same Arabic locale, since its digits and AM/PM
    // marks come from Qt's locale data and shouldn't be fixed in the test.
    QTest::newRow("Arabic, tomorrow")
        << QDateTime(today.addDays(1), QTime(9, 30)) << true
        << u"بكرة الساعة "_s +
               QLocale(QLocale::Arabic, QLocale::SaudiArabia).toString(QTime(9, 30), u"h:mm AP"_s);
    QTest::newRow("Arabic, later") << QDateTime(today.addDays(3), QTime(9, 30)) << true
                                   << u"يوم 19/12 الساعة "_s + QLocale(QLocale::Arabic, QLocale::SaudiArabia)
                                                                   .toString(QTime(9, 30), u"h:mm AP"_s);
}

void HomeBrainTest::sayingWhen()
{
    QFETCH(QDateTime, when);
    QFETCH(bool, arabic);
    QFETCH(QString, expected);
    // A fixed "now", independent of the test clock, so that the weekday and date in the expected
    // text hold on whatever day the test runs.
    const QDateTime now(QDate(2026, 12, 16), QTime(8, 0));
    QCOMPARE(home_brain_rules::fmtWhen(when, now, arabic), expected);
}

// ---- Meetings ----------------------------------------------------------------------------------------

void HomeBrainTest::closeScoresAskWhichOne()
{
    // The clock stands at 08:00 local, so this is 09:00 the same day. All three meetings share it,
    // which leaves the title as the only thing to tell them apart.
    const QDateTime later = _clock->now().toLocalTime().addSecs(3600);
    _serveMeetings({invitationJson(u"m1"_s, u"Risk audit plan"_s, later),
                    invitationJson(u"m2"_s, u"Risk audit notes"_s, later),
                    invitationJson(u"m3"_s, u"Budget"_s, later)});
    // "Plan" and "notes" fit the request equally well, so the brain has to ask. "Budget" doesn't
    // match and must be missing from the question, hence n=2 in the log line.
    const ConvoReply ask = _say(u"join the risk audit"_s);
    QVERIFY(ask.keepListening);
    QCOMPARE(ask.text, u"I found a few: Risk audit plan, Risk audit notes. Which one?"_s);
    QVERIFY(diagLinesOf(u"ask"_s).contains(u"convo.match  n=2 top=Risk audit plan"_s));

    // Resolved against the two meetings on offer. The reply ends the conversation but keeps the
    // action of the first request, so "join" is still what gets done with m2.
    const ConvoReply picked = _say(u"the notes"_s);
    QVERIFY(!picked.keepListening);
    QCOMPARE(picked.text, u"Sure — opening Risk audit notes."_s);
    QCOMPARE(resultOf(picked).action, AskAction::joinMeeting);
    QCOMPARE(resultOf(picked).meeting->meetingId, u"m2"_s);
}

void HomeBrainTest::clearLeadOpensAtOnce()
{
    const QDateTime later = _clock->now().toLocalTime().addSecs(3600);
    _serveMeetings({invitationJson(u"m1"_s, u"Risk audit"_s, later),
                    invitationJson(u"m2"_s, u"Risk audit notes"_s, later)});
    // Two meetings match, but an exact title outscores one that merely contains the words, 175 to
    // 75 in the scoring rows, so no question is asked. The title field of the result stays empty
    // because the meeting itself is carried.
    const ConvoReply reply = _say(u"start the risk audit"_s);
    QCOMPARE(reply.text, u"Sure — starting Risk audit."_s);
    QCOMPARE(resultOf(reply).action, AskAction::startMeeting);
    QCOMPARE(resultOf(reply).meeting->meetingId, u"m1"_s);
    QVERIFY(resultOf(reply).title.isEmpty());
}

void HomeBrainTest::pendingChoiceIsClearedByAMiss()
{
    const QDateTime later = _clock->now().toLocalTime().addSecs(3600);
    _serveMeetings({invitationJson(u"m1"_s, u"Risk audit plan"_s, later),
                    invitationJson(u"m2"_s, u"Risk audit notes"_s, later)});
    QVERIFY(_say(u"join the risk audit"_s).text.endsWith(u"Which one?"_s));
    // Not one of the two: a fresh request, and the choice is gone.
    QCOMPARE(_say(u"meetings today"_s).text, u"You have 2 meetings today."_s);
    // Had the choice survived, "notes" would have opened a meeting and ended the conversation with
    // keepListening false, as in closeScoresAskWhichOne().
    QCOMPARE(_say(u"notes"_s).keepListening, true);
}

// ---- Questions ---------------------------------------------------------------------------------------

void HomeBrainTest::questionsCountTheUsersRecords_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("expected");
    QTest::newRow("votes, plural") << u"how many votes are pending"_s
                                   << u"You have 3 resolutions awaiting your vote."_s;
    QTest::newRow("tasks, one") << u"what are my tasks"_s << u"You have 1 open task."_s;
    QTest::newRow("surveys") << u"do I have any surveys"_s << u"You have 1 survey to complete."_s;
    QTest::newRow("signatures") << u"what do I need to sign"_s << u"You have 2 documents to sign."_s;
    QTest::newRow("unread") << u"any unread notifications"_s << u"You have 4 unread notifications."_s;
    QTest::newRow("today") << u"meetings today"_s << u"You have 1 meeting today."_s;
    QTest::newRow("Arabic votes") << u"كم تصويت عندي"_s << u"عندك 3 تصويت ينتظر صوتك."_s;
}

void HomeBrainTest::questionsCountTheUsersRecords()
{
    QFETCH(QString, request);
    QFETCH(QString, expected);
    const QDateTime now = _clock->now().toLocalTime();
    // One meeting at 09:00 today and one yesterday: "meetings today" must count 1.
    _serveMeetings({invitationJson(u"m1"_s, u"Board"_s, now.addSecs(3600)),
                    invitationJson(u"m2"_s, u"Yesterday"_s, now.addDays(-1))});
    _serveRecords(3, 1);
    // Of four surveys just s1 counts: s2 is already completed, s3 is organised by the user and s4
    // isn't published.
    _member->server.routeJson(
        "GET", kSurveys,
        items({QJsonObject{{u"id"_s, u"s1"_s}, {u"published"_s, true}},
               QJsonObject{{u"id"_s, u"s2"_s}, {u"published"_s, true}, {u"isCompleted"_s, true}},
               QJsonObject{{u"id"_s, u"s3"_s}, {u"published"_s, true}, {u"isOrganizer"_s, true}},
               QJsonObject{{u"id"_s, u"s4"_s}, {u"published"_s, false}}}));
    // The status is compared without regard to case, so p1 and p2 both count while the signed p3
    // doesn't, giving 2.
    _org->signatures.tasks = {QJsonObject{{u"id"_s, u"p1"_s}, {u"status"_s, u"Pending"_s}},
                              QJsonObject{{u"id"_s, u"p2"_s}, {u"status"_s, u"pending"_s}},
                              QJsonObject{{u"id"_s, u"p3"_s}, {u"status"_s, u"Signed"_s}}};
    // The list is empty but unreadCount is 4, so the spoken figure must come from the count field
    // and not from the number of items.
    _member->server.routeJson("GET", kNotifications,
                              QJsonObject{{u"items"_s, QJsonArray{}}, {u"unreadCount"_s, 4}});
    // Takes the language from the first letter of the request, so the rows need no extra column.
    // Requests must not be empty.
    const bool arabic = request.at(0).script() == QChar::Script_Arabic;
    QCOMPARE(_say(request, arabic).text, expected);
}

void HomeBrainTest::myDaySummarises()
{
    // Nothing anywhere; the notification count fails and counts as none.
    _serveRecords(0, 0);
    _member->server.routeJson("GET", u"/api/meetings/my-signature-tasks"_s,
                              QJsonObject{{u"data"_s, QJsonArray{}}});
    // A failed notification count must not spoil the summary, whereas a failed meeting feed does,
    // as aFailingQuestionSaysSo() checks.
    _member->server.routeJson("GET", kNotifications, QJsonObject{{u"message"_s, u"down"_s}}, 500);
    QCOMPARE(_say(u"how does my day look"_s).text, u"You're all clear — nothing pending."_s);

    const QDateTime now = _clock->now().toLocalTime();
    _serveMeetings({invitationJson(u"m1"_s, u"Board"_s, now.addSecs(3600)),
                    invitationJson(u"m2"_s, u"Next week"_s, now.addDays(8))});
    _serveRecords(3, 0);
    // The first summary has already read these providers, and new routes alone wouldn't make them
    // fetch again. Without invalidation the second summary would repeat the empty day.
    _member->scope->invalidate(resolutionsProvider(u"current"_s));
    _member->scope->invalidate(meetingsProvider);
    _member->scope->invalidate(myMeetingsFeedProvider);
    // The meeting eight days ahead isn't counted, and kinds with nothing pending are left out of
    // the sentence instead of being read as 0.
    QCOMPARE(_say(u"how does my day look"_s).text, u"Your day: 1 meeting today, 3 to vote."_s);
    QCOMPARE(_say(u"كيف يومي"_s, true).text, u"يومك: 1 اجتماع، 3 تصويت."_s);
}

void HomeBrainTest::aFailingQuestionSaysSo()
{
    _member->server.routeJson("GET", kActions, QJsonObject{{u"message"_s, u"No access"_s}}, 403);
    // For a question, the server's own "No access" isn't spoken; the user hears one general
    // sentence. Refused writes differ and do pass the server's message on.
    QCOMPARE(_say(u"what are my tasks"_s).text, u"I couldn't fetch that right now. Please try again."_s);
    const QStringList lines = diagLinesOf(u"ask"_s);
    // The intent line shows that the request was understood before the fetch failed, so the fault
    // lies in the query and not in the recognition.
    QVERIFY(lines.contains(u"convo.intent  action=queryMyTasks query=\"\""_s));
    QVERIFY2(std::any_of(lines.begin(), lines.end(),
                         [](const QString& l) { return l.startsWith(u"query.FAIL"_s); }),
             qPrintable(lines.join(u'\n')));
    // The day's summary fails with the feed.
    _member->server.routeJson("GET", kInvitations, QJsonObject{{u"message"_s, u"down"_s}}, 500);
    _member->server.routeJson("GET", kOverview, QJsonObject{{u"message"_s, u"down"_s}}, 500);
    QCOMPARE(_say(u"how does my day look"_s).text, u"I couldn't fetch that right now. Please try again."_s);
}

void HomeBrainTest::nextMeetingIsSaidWithItsTime()
{
    const QDateTime now = _clock->now().toLocalTime();
    const QDateTime tomorrow(now.date().addDays(1), QTime(9, 30));
    _serveMeetings({invitationJson(u"old"_s, u"Earlier"_s, now.addDays(-2)),
                    invitationJson(u"m1"_s, u"Strategy day"_s, tomorrow)});
    QCOMPARE(_say(u"what is my next meeting"_s).text,
             u"Your next meeting is \"Strategy day\", tomorrow at 9:30 AM."_s);
    // The live meeting began at 07:50, ten minutes before the test's now, and is listed second. It
    // must still win over tomorrow's meeting, and is announced without a time.
    _serveMeetings({invitationJson(u"m1"_s, u"Strategy day"_s, tomorrow),
                    invitationJson(u"live"_s, u"Board meeting"_s, now.addSecs(-600), true)});
    _member->scope->invalidate(meetingsProvider);
    _member->scope->invalidate(myMeetingsFeedProvider);
    QCOMPARE(_say(u"what is my next meeting"_s).text, u"\"Board meeting\" is live now."_s);
}

// ---- Actions -----------------------------------------------------------------------------------------

void HomeBrainTest::completingMyTask_data()
{
    QTest::addColumn<int>("open");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("sentId");
    QTest::newRow("the only open task")
        << 1 << u"complete my task"_s << u"Marked \"Send the audit letter\" as done."_s << u"a0"_s;
    QTest::newRow("two open, no name")
        << 2 << u"complete my task"_s << u"Which task? Say part of its title."_s << QString();
    // The words "budget pack" single out the task at index 1, so a1 must be sent although a0 comes
    // first.
    QTest::newRow("named") << 3 << u"mark the budget pack task as done"_s
                           << u"Marked \"Review the budget pack\" as done."_s << u"a1"_s;
    QTest::newRow("none open") << 0 << u"complete my task"_s << u"You have no open tasks."_s << QString();
}

void HomeBrainTest::completingMyTask()
{
    QFETCH(int, open);
    QFETCH(QString, request);
    QFETCH(QString, expected);
    QFETCH(QString, sentId);
    _serveRecords(0, open);
    const ConvoReply reply = _say(request);
    QCOMPARE(reply.text, expected);
    // Holds for each row, done or not: completing a task never ends the conversation.
    QVERIFY(reply.keepListening);
    const QList<RecordedRequest> sent = _member->server.requests("POST", kUpdateStatus);
    // An empty sentId marks the rows where nothing may be changed on the server, either because
    // the brain had to ask or because no task was open.
    if (sentId.isEmpty()) {
        QVERIFY(sent.isEmpty());
        return;
    }
    QCOMPARE(sent.size(), 1);
    const QJsonObject body = sent.first().json().toObject();
    QCOMPARE(body.value(u"status"_s).toString(), u"Completed"_s);
    // Looks for the id anywhere in the raw body, so the test doesn't depend on the name of the
    // field that carries it.
    QVERIFY2(QString::fromUtf8(sent.first().body).contains(sentId), sent.first().body.constData());
}

void HomeBrainTest::answeringAnInvitationSendsIt()
{
    const QDateTime now = _clock->now().toLocalTime();
    // The meeting is needed twice under the same id: the invitation feed gives the brain a title
    // to match, and the organisation holds the participant whose response is changed.
    _org->addMeeting({.id = u"m1"_s,
                      .title = u"Strategy day"_s,
                      .published = true,
                      .participants = {{.email = kEmail, .name = u"Amira Haddad"_s}}});
    _serveMeetings({invitationJson(u"m1"_s, u"Strategy day"_s, now.addDays(1))});
    QCOMPARE(_say(u"accept the strategy day meeting"_s).text, u"You accepted \"Strategy day\"."_s);
    QCOMPARE(_org->meeting(u"m1"_s).participant(kEmail)->response, u"accept"_s);
    const QList<RecordedRequest> sent =
        _member->server.requests("POST", u"/MeetingManagement/api/meetings/{id}/respond"_s);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().json().toObject().value(u"response"_s).toString(), u"accept"_s);
}

void HomeBrainTest::aVoteWaitsForASpokenYes_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("arabic");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("voted");
    QTest::newRow("yes") << u"yes"_s << false
                         << u"Recorded your vote to approve \"Adopt the 2027 operating budget\"."_s << true;
    // Anything but a yes cancels the vote, and the words aren't treated as a new request: the
    // question about the next meeting goes unanswered. A pending meeting choice behaves
    // differently and lets a miss through as a fresh request.
    QTest::newRow("anything else") << u"what is my next meeting"_s << false << u"Okay — no vote was cast."_s
                                   << false;
    QTest::newRow("Arabic yes") << u"نعم"_s << true
                                << u"سجّلت صوتك (نعم) على «Adopt the 2027 operating budget»."_s << true;
}

void HomeBrainTest::aVoteWaitsForASpokenYes()
{
    QFETCH(QString, answer);
    QFETCH(bool, arabic);
    QFETCH(QString, expected);
    QFETCH(bool, voted);
    _serveRecords(3, 0);
    _member->server.routeJson("POST", kVote, QJsonObject{{u"success"_s, true}});
    // Of the three open resolutions just r0 has "budget" in its subject, so the brain can name it
    // in the question.
    const ConvoReply ask = _say(u"vote yes on budget"_s, arabic);
    QCOMPARE(ask.text, arabic ? u"أصوّت (نعم) على «Adopt the 2027 operating budget»؟ قل نعم للتأكيد."_s
                              : u"Vote yes on \"Adopt the 2027 operating budget\"? Say yes to confirm."_s);
    QVERIFY(ask.keepListening);
    // The central rule: asking for confirmation must send nothing. A vote goes out after the
    // spoken yes and not before.
    QVERIFY(_member->server.requests("POST", kVote).isEmpty());

    QCOMPARE(_say(answer, arabic).text, expected);
    const QList<RecordedRequest> sent = _member->server.requests("POST", kVote);
    QCOMPARE(sent.size(), voted ? 1 : 0);
    if (voted) {
        QCOMPARE(sent.first().path, u"/api/desktop/resolutions/r0/vote"_s);
        const QJsonObject body = sent.first().json().toObject();
        QCOMPARE(body.value(u"choice"_s).toString(), u"yes"_s);
    }
    // A yes later on votes nothing more.
    QVERIFY(_say(u"yes"_s, arabic).keepListening);
    QCOMPARE(_member->server.requests("POST", kVote).size(), voted ? 1 : 0);
}

void HomeBrainTest::anUnreachableServerQueuesTheVote()
{
    _serveRecords(1, 0);
    // A 503 is treated as the server being out of reach, so the vote is kept for later. Compare
    // the 400 in writeFailuresAreSpoken(), which is a refusal and is spoken.
    _member->server.route("POST", kVote, [](const RecordedRequest&) { return TestResponse::empty(503); });
    // No subject is named, but with one votable resolution served there is nothing to choose
    // between; the closed one isn't offered.
    QCOMPARE(_say(u"vote no"_s).text,
             u"Vote no on \"Adopt the 2027 operating budget\"? Say yes to confirm."_s);
    // The user hears the same words as for a vote the server accepted, so the stored record
    // checked next is what shows that it was queued.
    QCOMPARE(_say(u"yes"_s).text, u"Recorded your vote to reject \"Adopt the 2027 operating budget\"."_s);
    const std::optional<OfflineVote> kept = waitTask(_store->pendingVoteFor(u"r0"_s, u"u-1"_s));
    QVERIFY(kept);
    QCOMPARE(kept->choice, u"no"_s);
}

void HomeBrainTest::writeFailuresAreSpoken()
{
    _serveRecords(1, 1);
    // Must come after _serveRecords(), which routes the same path to a success.
    _member->server.routeJson("POST", kUpdateStatus, QJsonObject{{u"message"_s, u"Task is locked"_s}}, 400);
    QCOMPARE(_say(u"complete my task"_s).text, u"Could not complete it: Task is locked"_s);
    _member->server.routeJson("POST", kVote, QJsonObject{{u"message"_s, u"Voting has closed"_s}}, 400);
    // This first request just raises the confirmation question; the refusal can't appear until the
    // yes that follows.
    _say(u"vote yes"_s);
    QCOMPARE(_say(u"yes"_s).text, u"Could not submit your vote: Voting has closed"_s);
    _org->addMeeting({.id = u"m1"_s, .title = u"Strategy day"_s, .published = true});
    _serveMeetings({invitationJson(u"m1"_s, u"Strategy day"_s, _clock->now().toLocalTime().addDays(1))});
    _member->server.routeJson("POST", u"/MeetingManagement/api/meetings/{id}/respond"_s,
                              QJsonObject{{u"message"_s, u"Not invited"_s}}, 400);
    QCOMPARE(_say(u"decline the strategy day meeting"_s).text,
             u"Could not send your response: Not invited"_s);
}

// ---- Results for after the sheet -------------------------------------------------------------------

void HomeBrainTest::creatingAMeeting_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("scheduled");
    QTest::newRow("now, untitled") << u"create a meeting"_s << u"On it — setting up your meeting."_s
                                   << QString() << false;
    // "the meeting" is spoken in place of a missing title, while the title in the result stays
    // empty. A bare "at 10" is taken as 10:00 AM.
    QTest::newRow("scheduled, untitled")
        << u"schedule a meeting tomorrow at 10"_s
        << u"On it — scheduling \"the meeting\" tomorrow at 10:00 AM."_s << QString() << true;
    QTest::newRow("scheduled, titled")
        << u"schedule a meeting called budget review tomorrow at 3 pm"_s
        << u"On it — scheduling \"budget review\" tomorrow at 3:00 PM."_s << u"budget review"_s << true;
}

void HomeBrainTest::creatingAMeeting()
{
    QFETCH(QString, request);
    QFETCH(QString, expected);
    QFETCH(QString, title);
    QFETCH(bool, scheduled);
    const ConvoReply reply = _say(request);
    QCOMPARE(reply.text, expected);
    QVERIFY(!reply.keepListening);
    QCOMPARE(resultOf(reply).action, AskAction::createMeeting);
    // Lower-cased because the letter case of the title in the result isn't part of this check.
    QCOMPARE(resultOf(reply).title.toLower(), title);
    // Checks just whether a time is set; the time itself is covered by the spoken text, such as
    // "tomorrow at 3:00 PM".
    QCOMPARE(resultOf(reply).when.has_value(), scheduled);
}

void HomeBrainTest::modulesAndSearchOpenAfterTheSheet()
{
    const ConvoReply tasks = _say(u"open my tasks"_s);
    QCOMPARE(tasks.text, u"Opening it now."_s);
    QCOMPARE(resultOf(tasks).action, AskAction::openModule);
    // Nothing is built until the entry asks for the page.
    QVERIFY(_builtModules.isEmpty());
    // The result carries a function that makes the page, not the page itself. Calling it runs the
    // recording callback, which is why the list was still empty a line earlier.
    resultOf(tasks).screen();
    QCOMPARE(_builtModules, QList<AskModule>{AskModule::tasks});

    const ConvoReply search = _say(u"search for the annual report"_s);
    QVERIFY(search.text.startsWith(u"Searching for "_s));
    resultOf(search).screen();
    QCOMPARE(_builtSearches.size(), 1);
    QVERIFY(!_builtSearches.first().isEmpty());
    QCOMPARE(_say(u"افتح الاجتماعات"_s, true).text, u"أبشر، جاري الفتح."_s);
}

void HomeBrainTest::unknownRequestsGetSuggestions()
{
    const ConvoReply reply = _say(u"qwzx plorf"_s);
    QVERIFY(reply.keepListening);
    // With no result attached, the caller has nothing to open, and resultOf() would throw on this
    // reply.
    QVERIFY(!reply.result.has_value());
    QVERIFY2(reply.text.startsWith(u"I didn't"_s), qPrintable(reply.text));
    // The misspelt request may be answered directly or met with a suggestion; either passes, so
    // the test doesn't pin down how tolerant the matching is.
    const ConvoReply close = _say(u"my nxt meting"_s);
    QVERIFY2(close.text.startsWith(u"I didn't quite get that. Did you mean \""_s) ||
                 close.text.startsWith(u"Your next"_s) || close.text.startsWith(u"You have no upcoming"_s),
             qPrintable(close.text));
}

void HomeBrainTest::readingAnAgenda()
{
    const QDateTime now = _clock->now().toLocalTime();
    _serveMeetings({invitationJson(u"m1"_s, u"Strategy day"_s, now.addDays(1))});
    QJsonArray agenda;
    // Ten items are served but eight are read out, so Item 9 and Item 10 must be missing from the
    // reply. The spaces around each title must be trimmed.
    for (int i = 1; i <= 10; ++i)
        agenda.append(QJsonObject{{u"agendaIndex"_s, i}, {u"agendaTitle"_s, u" Item %1 "_s.arg(i)}});
    const QString kAgenda = u"/api/live-workspace/{id}/agenda-navigation-map"_s;
    _member->server.routeJson("GET", kAgenda, QJsonObject{{u"navigation"_s, QJsonArray{}}});
    // With no meeting named, the agenda is that of the one upcoming meeting. An empty map gets its
    // own sentence and isn't reported as a failure.
    QCOMPARE(_say(u"read the agenda"_s).text, u"There are no agenda items in \"Strategy day\"."_s);
    // A blank title placed third must be skipped without using up one of the eight places: nine
    // entries are passed to reach Item 8.
    agenda.insert(2, QJsonObject{{u"agendaIndex"_s, 0}, {u"agendaTitle"_s, u"  "_s}});
    _member->server.routeJson("GET", kAgenda, QJsonObject{{u"navigation"_s, agenda}});
    QCOMPARE(
        _say(u"read the agenda of strategy day"_s).text,
        u"Agenda for \"Strategy day\": Item 1, Item 2, Item 3, Item 4, Item 5, Item 6, Item 7, Item 8."_s);
    // A named meeting that isn't found must not fall back to the only one there is, even though
    // "read the agenda" alone does choose it.
    QCOMPARE(_say(u"read the agenda of the picnic"_s).text, u"I couldn't find that meeting."_s);
    // Let the pack cache's write of the map end before the store closes.
    QTest::qWait(200);
}

QTEST_GUILESS_MAIN(HomeBrainTest)
#include "tst_home_brain.moc"
