/*
 * Drives the assistant from a spoken request to its outcome: a page on the stack, a request
 * recorded by the scripted server, or a reply in the sheet. A test builds a harness, opens the
 * sheet with `start()`, and feeds it words with `say()`. The flow runs as a coroutine beside the
 * test and sets `done` once the sheet and whatever follows it have finished. Outcomes are
 * therefore checked after waiting for `done`, except where the conversation is still going on.
 * Server, pages and clock all belong to the harness, so it has to outlive the coroutine.
 */
#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "domain/meetings_filters.h"
#include "features/actions/ui/actions_screen.h"
#include "features/assistant/ui/conversation_sheet.h"
#include "features/live_workspace/ui/live_workspace_screen.h"
#include "features/meetings/ui/meeting_detail_screen.h"
#include "router/ask_quorvel_entry.h"
#include "session/session_clock_provider.h"
#include "support/accessibility_check.h"
#include "support/conversation_rig.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/screenshots.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

using Phase = ConversationSheetState::Phase;

const QString kQuick = u"/api/meetings/quick"_s;

// One invitation as the server lists it, with a single session. For a local `start`, as passed
// here, `Qt::ISODate` writes neither a zone offset nor milliseconds.
QJsonObject upcoming(const QString& id, const QString& title, const QDateTime& start)
{
    return {{u"meetingId"_s, id},
            {u"meetingTitle"_s, title},
            {u"isPublished"_s, true},
            {u"organizerName"_s, u"Daniel Okafor"_s},
            {u"sessions"_s, QJsonArray{QJsonObject{{u"sessionStart"_s, start.toString(Qt::ISODate)}}}}};
}

struct AskHarness : PageWindow {
    // Declared before `member`, whose scope keeps a plain pointer to this rig's clock: members are
    // destroyed in reverse order, so the clock goes last.
    ConversationRig rig;
    std::unique_ptr<MemberScope> member;
    // Turns null when a test deletes the page, instead of dangling.
    QPointer<QWidget> home;
    bool done = false;

    AskHarness()
    {
        // The session reads the rig's clock, so "tomorrow" and "now" mean the same to the code
        // under test as to the checks.
        member = std::make_unique<MemberScope>(
            memberSession(u"Amira Haddad"_s),
            std::vector<ProviderOverride>{sessionClockProvider.overrideWithValue(rig.clock.get())});
        member->server.routeJson("GET", u"/api/meetings/overview"_s, QJsonObject{});
        member->server.routeJson("GET", u"/api/meetings/my-invitations"_s,
                                 QJsonObject{{u"meetings"_s, QJsonArray{}}});
        member->server.routeJson("GET", u"/Conversations/Actions/List"_s,
                                 QJsonObject{{u"items"_s, QJsonArray{}}});
        // The id given here comes back in the path of the whiteboard request, where `{id}` stands
        // for it.
        member->server.routeJson("POST", kQuick, QJsonObject{{u"meetingId"_s, u"new-1"_s}});
        member->server.routeJson("POST", u"/api/meetings/{id}/attachments/whiteboard"_s, QJsonObject{});
        home = new QWidget;
        home->setObjectName(u"homeStandIn"_s);
        open(home.data());
        showWindow(QSize(900, 820));
    }

    ~AskHarness()
    {
        // Pages go before the scope they were opened with. The base class would only get to them
        // after `member` is gone.
        closePages();
        member.reset();
    }

    // Gives the sheet that is open once the coroutine first suspends, or null if there is none by
    // then.
    ConversationSheet* start()
    {
        // The harness is passed as an argument, not captured: the lambda object dies at the end of
        // this statement, while arguments live on in the coroutine's frame.
        spawn([](AskHarness* h) -> QCoro::Task<> {
            co_await home_pages::askQuorvel(h->home, *h->member->scope, h->rig.platform());
            h->done = true;
        }(this));
        const QList<ConversationSheet*> sheets = stack->window()->findChildren<ConversationSheet*>();
        return sheets.isEmpty() ? nullptr : sheets.constLast();
    }

    // The user says `text`; the brain's reply follows.
    void say(ConversationSheet* sheet, const QString& text)
    {
        // On a timeout this leaves only `say()`; the test itself runs on to its next check.
        QTRY_COMPARE(sheet->state().phase(), Phase::listening);
        rig.routes->answerText(text);
        rig.speak();
    }

    // Lets the reply be spoken to its end, so that the sheet closes.
    void finishSpeaking()
    {
        for (int i = 0; i < 200 && !done; ++i) {
            rig.tick(5);
            QTest::qWait(5);
        }
    }
};

} // namespace

// Each test builds its own harness, so the request counts cover that test alone.
class AskQuorvelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // Language and theme are global, and this runs after each test and data row, even a failed
        // one, so the next starts in light English.
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void openMyTasksShowsTheActionItemsAfterTheSheet()
    {
        AskHarness h;
        ConversationSheet* sheet = h.start();
        QVERIFY(sheet);
        h.say(sheet, u"open my tasks"_s);
        QTRY_VERIFY(h.done);
        QVERIFY(h.rig.synth->texts().contains(u"Opening it now."_s));
        QTRY_VERIFY(qobject_cast<ActionsScreen*>(h.stack->top()));
    }

    void schedulingCreatesOneMeetingAndOpensNothing()
    {
        AskHarness h;
        ConversationSheet* sheet = h.start();
        h.say(sheet, u"schedule a meeting tomorrow at 10"_s);
        QTRY_VERIFY(h.done);
        const QStringList spoken = h.rig.synth->texts();
        QVERIFY2(spoken.last().startsWith(u"On it — scheduling \"the meeting\" tomorrow at 10:00"_s),
                 qPrintable(spoken.join(u" | "_s)));
        const QList<RecordedRequest> created = h.member->server.requests("POST", kQuick);
        QCOMPARE(created.size(), 1);
        const QJsonObject body = created.first().json().toObject();
        const QDateTime start = QDateTime::fromString(body.value(u"startAt"_s).toString(), Qt::ISODate);
        const QDateTime end = QDateTime::fromString(body.value(u"endAt"_s).toString(), Qt::ISODate);
        // No length was asked for, so an hour is expected: 10:00 to 11:00.
        QCOMPARE(start.secsTo(end), 3600);
        // Compared in local time, so the check holds whichever zone the request was written in.
        QCOMPARE(start.toLocalTime().time(), QTime(10, 0));
        QCOMPARE(h.stack->top(), h.home.data());
        QTRY_VERIFY(!h.message().isEmpty());
    }

    void creatingAMeetingStartsItNowAndEntersIt()
    {
        AskHarness h;
        ConversationSheet* sheet = h.start();
        h.say(sheet, u"create a meeting"_s);
        QTRY_VERIFY(h.done);
        // Created after the sheet has closed: one quick meeting of half an hour from this minute.
        const QList<RecordedRequest> created = h.member->server.requests("POST", kQuick);
        QCOMPARE(created.size(), 1);
        const QJsonObject body = created.first().json().toObject();
        const QDateTime start = QDateTime::fromString(body.value(u"startAt"_s).toString(), Qt::ISODate);
        const QDateTime end = QDateTime::fromString(body.value(u"endAt"_s).toString(), Qt::ISODate);
        QCOMPARE(start.secsTo(end), 30 * 60);
        // A start cut to the whole minute lies up to 59 seconds back: at 09:15:40 it would be
        // 09:15:00, 40 seconds away.
        QVERIFY(qAbs(start.secsTo(h.rig.clock->now())) < 60);
        auto* live = qobject_cast<LiveWorkspaceScreen*>(h.stack->top());
        QVERIFY(live);
        QCOMPARE(live->title(), u"Quick meeting"_s);
        QCOMPARE(h.member->server.requests("POST", u"/api/meetings/new-1/attachments/whiteboard"_s).size(),
                 1);
    }

    void aCompletedMeetingOpensItsDetail()
    {
        AskHarness h;
        MeetingInvitation done;
        done.meetingId = u"old-1"_s;
        done.meetingTitle = u"Board meeting"_s;
        done.lifecycleStatus = u"Completed"_s;
        // Guards the fixture: were this status not terminal, the test would no longer cover a
        // finished meeting.
        QVERIFY(meetingIsTerminal(done));
        // Skips the sheet and hands over the result directly. The action is still to join, yet the
        // detail page must open.
        waitTask(home_pages::followAskResult(h.home, *h.member->scope,
                                             AskResult{.action = AskAction::joinMeeting, .meeting = done}));
        QTRY_VERIFY(qobject_cast<MeetingDetailScreen*>(h.stack->top()));
    }

    void aPageClosedMeanwhileGetsNothing()
    {
        AskHarness h;
        ConversationSheet* sheet = h.start();
        h.say(sheet, u"open my tasks"_s);
        // The page goes while the request is still being heard.
        QWidget* page = h.home;
        h.stack->pop();
        delete page;
        QTRY_VERIFY(h.done);
        QVERIFY(h.rig.synth->texts().contains(u"Opening it now."_s));
        // Searches the whole stack, since the top alone would miss a page lying underneath.
        QVERIFY(h.stack->findChildren<ActionsScreen*>().isEmpty());
    }

    void whichOneAndVoteConfirmationScreenshots_data() { addAppearanceRows(); }

    void whichOneAndVoteConfirmationScreenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        // Set before the harness, so that its widgets are created in this language and theme.
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        AskHarness h;
        const QDateTime later = h.rig.clock->now().toLocalTime().addDays(1);
        // Takes the place of the harness's empty list. Both titles contain "Risk audit", so the
        // request fits two meetings and the assistant has to ask.
        h.member->server.routeJson(
            "GET", u"/api/meetings/my-invitations"_s,
            QJsonObject{{u"meetings"_s, QJsonArray{upcoming(u"m1"_s, u"Risk audit plan"_s, later),
                                                   upcoming(u"m2"_s, u"Risk audit notes"_s, later)}}});
        h.member->server.routeJson(
            "GET", u"/api/desktop/resolutions"_s,
            QJsonObject{
                {u"items"_s, QJsonArray{QJsonObject{{u"id"_s, u"r1"_s},
                                                    {u"subject"_s, u"Adopt the 2027 operating budget"_s},
                                                    {u"canVote"_s, true}}}}});
        ConversationSheet* sheet = h.start();
        // The speech service of the rig hears English; the brain answers in the sheet's language.
        h.say(sheet, u"join the risk audit"_s);
        // The request and the question make two turns; the vote and its confirmation bring them to
        // four.
        QTRY_VERIFY(sheet->state().turns().size() >= 2);
        QVERIFY(sheet->state().turns().last().text.contains(arabic ? u"أي واحد؟"_s : u"Which one?"_s));
        QTest::qWait(50);
        QVERIFY(expectAccessible(h.stack->window()));
        QVERIFY(h.stack->window()->grab().save(
            screenshotPath(u"ask_quorvel_which_one_"_s + appearanceName(dark, arabic))));
        h.say(sheet, u"vote yes on budget"_s);
        QTRY_VERIFY(sheet->state().turns().size() >= 4);
        QVERIFY(sheet->state().turns().last().text.contains(u"Adopt the 2027 operating budget"_s));
        QTest::qWait(50);
        QVERIFY(expectAccessible(h.stack->window()));
        QVERIFY(h.stack->window()->grab().save(
            screenshotPath(u"ask_quorvel_vote_confirm_"_s + appearanceName(dark, arabic))));
        // The confirmation is still waiting for an answer. Cancelling ends the coroutine while the
        // harness it points to is alive.
        sheet->state()._cancel();
        QTRY_VERIFY(h.done);
    }
};

QTEST_MAIN(AskQuorvelTest)
#include "tst_ask_quorvel.moc"
