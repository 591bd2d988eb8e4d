/*
 * Plays a live meeting from the host's and the member's side over a fake server: driving the
 * agenda and its timer, adding files, casting, launching and closing votes, and recording
 * decisions. AgendaHarness keeps the server's meeting, which tests edit directly; a refresh or a
 * hub event carries the change to the controller's state, and cards, banners and the vote screen
 * follow that state. Much of this ends some turns of the event loop later, so checks wait for a
 * toast or widget before reading a request. Pages, scope and offline store have to end in a fixed
 * order.
 */
#include "core/l10n/l10n.h"
#include "core/offline/offline_store_providers.h"
#include "core/offline/offline_test_support.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "features/documents/documents_routes.h"
#include "features/live_workspace/live_vote_feed.h"
#include "features/live_workspace/live_workspace_controller.h"
#include "features/live_workspace/ui/live_agenda_card.h"
#include "features/live_workspace/ui/live_cockpit.h"
#include "features/live_workspace/ui/live_meeting_tab.h"
#include "features/live_workspace/ui/live_vote_banner.h"
#include "features/live_workspace/ui/live_vote_screen.h"
#include "features/live_workspace/ui/live_workspace_flows.h"
#include "features/live_workspace/ui/live_workspace_screen.h"
#include "router/screen_registry.h"

#include "org_server/fake_live_meetings.h"
#include "support/accessibility_check.h"
#include "support/drain_live_pages.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/refresh_live_snapshot.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

using namespace testing;

namespace {

// What the page shows now; empty while the widget is not there (a QTRY check may look before it is).
QString textIn(const QObject* root, const QString& name)
{
    // A null root gives an empty text as well, so a check may go on asking while the page itself
    // is missing.
    const auto* text = root ? root->findChild<KitText*>(name) : nullptr;
    return text ? text->text() : QString();
}

bool textWarnsIn(const QObject* root, const QString& name)
{
    const auto* text = root ? root->findChild<KitText*>(name) : nullptr;
    // The warning is read from the "warns" property the label carries and not from its colour, so
    // the check does not depend on the theme.
    return text && text->property("warns").toBool();
}

QString messageIn(const QObject* root)
{
    const auto* host = root ? root->findChild<BottomMessageHost*>() : nullptr;
    return host ? host->currentMessage() : QString();
}

const QString kAgendaMeeting = u"live-63"_s;
const QString kAmira = u"amira@northwind.example"_s;
const QString kOmar = u"omar@northwind.example"_s;
const QString kLayla = u"layla@northwind.example"_s;
// The path of the list. One resolution is this path with "/" and its id, and a ballot for it adds
// "/vote".
const QString kVotesPath = u"/api/desktop/resolutions"_s;

QJsonObject agendaItem(const QString& id, int order, const QString& title, int minutes)
{
    return {
        {u"id"_s, id}, {u"orderNo"_s, order}, {u"title"_s, title}, {u"estimatedDurationMinutes"_s, minutes}};
}

LiveAgendaItem liveItem(const QString& id, const QString& title, int minutes = 0)
{
    // Zero minutes stands for an item without an estimate, for which the timer prompt offers 5.
    // The order number is 1 throughout, as the callers go by id and title.
    return LiveAgendaItem{.id = id, .orderNo = 1, .title = title, .estimatedDurationMinutes = minutes};
}

AgendaNavItem navItem(int agendaIndex)
{
    AgendaNavItem item;
    item.agendaIndex = agendaIndex;
    return item;
}

DocFile libraryFile(const QString& id)
{
    DocFile file;
    file.id = id;
    file.name = u"Audit.pdf"_s;
    return file;
}

// An entry without a value is written as "-", which keeps its place in the order visible: a
// current, closed item gives "-", "start", "pause", "resume", "stop".
QStringList valuesOf(const QList<LiveAgendaMenuEntry>& entries)
{
    QStringList values;
    for (const LiveAgendaMenuEntry& e : entries)
        values << (e.value.isEmpty() ? u"-"_s : e.value);
    return values;
}

} // namespace

// A started meeting with three agenda items over the fake live meetings, nothing presented: Amira (the
// user), Omar the chair and Layla. The pack's agenda map and version come from the meeting.
struct AgendaHarness : PageWindow {
    // The offline store a banner vote is kept in while the server cannot be reached.
    OfflineStoreFixture offline;
    // Members are built from top to bottom and destroyed from bottom to top, and the harness
    // relies on it: the scope below is handed this store, and the drain between them runs when the
    // scope is already gone.
    std::shared_ptr<OfflineStore> store;
    // Gone after the member's scope and before the store's folder, clock and key: writes the closed
    // pages started (a pack's baseline, a queued vote) hold the store and end first.
    struct StoreDrain {
        AgendaHarness& h;
        ~StoreDrain()
        {
            // Gives up the harness's own reference and keeps one that does not hold the store, so
            // expired() turns true when the last write still running lets go. The wait below runs
            // the event loop, so those writes can finish.
            const std::weak_ptr<OfflineStore> held = std::exchange(h.store, nullptr);
            // After ten seconds it prints a warning and goes on, so a store that is still held
            // does not hang the run.
            if (!QTest::qWaitFor([&held] { return held.expired(); }, 10000))
                qWarning("the offline store is still in use after its harness");
            h.offline.tearDown();
        }
    } drain{*this};
    // Built after the store it is given and before the fake meetings, which use its server.
    MemberScope member;
    FakeLiveMeetings live{member.server};
    ManualClock clock;
    // Becomes null when the page is deleted. c(), cockpit() and flows() dereference it, so they
    // may be used only between open() and that moment.
    QPointer<LiveWorkspaceScreen> screen;
    QStringList toasts;

    explicit AgendaHarness(bool organizer)
        : store(offlineStore(offline))
        , member(memberSession(u"Amira Haddad"_s), {offlineStoreProvider.overrideWithValue(store)})
    {
        // Waited for here, so the write is over before a page opens.
        waitTask(member.store->writeUser(u"u-1"_s, u"amira"_s, u"Amira Haddad"_s, kAmira));
        FakeLiveMeeting m;
        m.id = kAgendaMeeting;
        m.title = u"Board meeting"_s;
        m.sessionDayId = u"day-1"_s;
        m.members = {FakeLiveMember{.email = kAmira, .name = u"Amira Haddad"_s, .organizer = organizer},
                     FakeLiveMember{.email = kOmar, .name = u"Omar Saleh"_s, .role = u"Chair"_s},
                     FakeLiveMember{.email = kLayla, .name = u"Layla Nasser"_s}};
        m.joined = {kOmar, kLayla};
        // Item a2 has no estimate, and the 15 minutes of a3 come back as the "15m" label in the
        // host's test.
        m.agendaItems = {agendaItem(u"a1"_s, 1, u"Opening"_s, 10),
                         agendaItem(u"a2"_s, 2, u"Budget 2027"_s, 0),
                         agendaItem(u"a3"_s, 3, u"Any other business"_s, 15)};
        live.add(m);
        live.servePack();
        // No resolutions by default, and so no resolution banner; a test that wants one sets this
        // route again before open().
        member.server.routeJson("GET", kVotesPath, QJsonObject{{u"items"_s, QJsonArray()}});
    }
    ~AgendaHarness()
    {
        // A destructor's body runs before its members go, so the pages close and their remaining
        // work is drained while server and clock still exist.
        closePages();
        drainLivePages(member.server, clock);
    }
    static std::shared_ptr<OfflineStore> offlineStore(OfflineStoreFixture& fixture)
    {
        // The fixture has to be set up before it can give a store. The function is static because
        // it is called while the harness's members are still being built.
        fixture.setUp(QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC));
        return fixture.newStore();
    }

    void open(QSize size = {900, 760})
    {
        LiveWorkspaceServices services;
        services.clock = &clock;
        LiveWorkspaceController::Args args{kAgendaMeeting, u"Board meeting"_s, u"Omar Saleh"_s, {}};
        screen = push(new LiveWorkspaceScreen(*member.scope, args, services));
        // Toasts are gathered in order and not cleared between steps, so a test that expects the
        // same text twice has to count it.
        QObject::connect(screen->controller(), &LiveWorkspaceController::toastRequested, screen,
                         [this](const QString& text) { toasts.append(text); });
        showWindow(size);
        // The page must be in the hub's group first: a room event sent earlier, such as a timer
        // tick, would not reach it.
        QTRY_VERIFY(!live.groupOf(kAgendaMeeting).isEmpty());
        // The first refresh must be over as well. One asked for while another runs is left to the
        // next, so a test's own refresh() right after opening could bring nothing.
        QTRY_VERIFY(c().state().snapshot && !c().state().refreshing);
    }
    LiveWorkspaceController& c() { return *screen->controller(); }
    LiveCockpit& cockpit() { return *screen->cockpit(); }
    LiveWorkspaceFlows& flows() { return *cockpit().flows(); }
    // A reference to the fake server's own meeting: an edit made through it is what the next
    // snapshot reports, and the page does not know of it until then.
    FakeLiveMeeting& meeting() { return *live.meeting(kAgendaMeeting); }
    int requests(const QByteArray& method, const QString& pattern) const
    {
        return int(member.server.requests(method, pattern).size());
    }
    QJsonObject lastBody(const QByteArray& method, const QString& pattern) const
    {
        // Without a matching request the result is an empty object, in which a number reads as 0
        // and a flag as false. Tests that expect such values first wait for the toast that follows
        // the request.
        const QList<RecordedRequest> all = member.server.requests(method, pattern);
        return all.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(all.last().body).object();
    }
    void refresh() { QVERIFY(refreshLiveSnapshot(c())); }
    QList<QWidget*> rows() const { return screen->findChildren<QWidget*>(u"liveAgendaRow"_s); }
    // Looks at the top page alone, so it is null while another page covers the vote screen, even
    // though that screen still exists.
    LiveVoteScreen* voteScreen() const { return qobject_cast<LiveVoteScreen*>(stack->top()); }
    QWidget* inWindow(const QString& name) const
    {
        // A dismissed sheet may remain a child of the window until it is deleted; the visibility
        // check passes over it.
        for (QWidget* w : window.findChildren<QWidget*>(name)) {
            if (w->isVisible())
                return w;
        }
        return nullptr;
    }
    // Opens a vote on the server as Omar would.
    void serverOpensVote(QString type = u"ApproveRejectAbstain"_s)
    {
        // The newest vote goes to the front, so votes[0] is the one just opened. Ids come from the
        // list's size: "v-1" in an empty list, then "v-2".
        meeting().votes.prepend(
            FakeLiveVote{.id = u"v-%1"_s.arg(meeting().votes.size() + 1), .voteType = type});
    }
    // The options of the vote screen as now shown. A page drawn anew shows its new options one turn of
    // the event loop later (a layout shows the widgets added to it then): until that turn there may be
    // none, so the readers below wait for them.
    QList<VoteOptionButton*> options() const
    {
        QList<VoteOptionButton*> shown;
        LiveVoteScreen* page = voteScreen();
        for (VoteOptionButton* b :
             page ? page->findChildren<VoteOptionButton*>() : QList<VoteOptionButton*>()) {
            // isVisibleTo() judges an option against the page, so it counts even if the page
            // itself is not on the screen yet, while options in a hidden part of the page drop
            // out.
            if (b->isVisibleTo(page))
                shown << b;
        }
        return shown;
    }
    QStringList optionLabels() const
    {
        QStringList labels;
        for (VoteOptionButton* b : options())
            labels << b->label();
        return labels;
    }
    // Presses the option at `index` once the page shows it.
    [[nodiscard]] bool press(int index) const
    {
        // Needs more options than `index`, so index 1 waits for two. Nothing is pressed when the
        // wait runs out, and nodiscard reminds the caller to check for that.
        if (!QTest::qWaitFor([&] { return options().size() > index; }))
            return false;
        options().at(index)->click();
        return true;
    }
    // A text of the vote screen by object name.
    QString voteText(const QString& name) const
    {
        auto* t = voteScreen() ? voteScreen()->findChild<KitText*>(name) : nullptr;
        return t ? t->text() : QString();
    }
};

class LiveAgendaVotesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the tests. The registry is shared by the whole program, so a single answer
    // is registered and the tests steer it through _pickedFile.
    void initTestCase()
    {
        // The document library's picker belongs to another feature: here it answers a fixed file, or
        // nothing when the test says the member closed it.
        screenRegistry().addQuestion<LibraryFileChoiceRoute>(
            [this](QWidget*, ProviderScope&,
                   const LibraryFileChoiceRoute&) -> QCoro::Task<std::optional<DocFile>> {
                // Read when the picker is asked for, so a test sets the file before it presses the
                // library entry.
                co_return _pickedFile;
            });
    }

    // --- the rules, as tables ---------------------------------------------------------------------------

    void agendaAndVoteRules()
    {
        LiveSnapshot s;
        // Item a1 is both current and closed, so neither "current" nor "close" is offered and the
        // separator comes first. The two states below are spelt with different case and both count
        // as closed.
        s.activeAgendaItemId = u"a1"_s;
        s.agendaStates = {{u"a1"_s, u"closed"_s}, {u"a2"_s, u"Closed"_s}};
        QCOMPARE(valuesOf(liveAgendaMenuEntries(s, liveItem(u"a1"_s, u"x"_s))),
                 (QStringList{u"-"_s, u"start"_s, u"pause"_s, u"resume"_s, u"stop"_s}));
        QCOMPARE(valuesOf(liveAgendaMenuEntries(s, liveItem(u"a2"_s, u"x"_s))),
                 (QStringList{u"current"_s, u"-"_s, u"start"_s, u"pause"_s, u"resume"_s, u"stop"_s}));
        // An item that is neither current nor closed gets both entries before the separator;
        // mid(0, 3) keeps just that part, since the timer entries behind it were compared above.
        QCOMPARE(valuesOf(liveAgendaMenuEntries(s, liveItem(u"a3"_s, u"x"_s))).mid(0, 3),
                 (QStringList{u"current"_s, u"close"_s, u"-"_s}));

        QCOMPARE(liveTimerText(245), u"04:05"_s);
        QCOMPARE(liveTimerText(61), u"01:01"_s);
        // The warning starts at 60 seconds left and not at 61, and just while the timer runs: 30
        // seconds on a paused timer give none. "Running" and "running" are the same state.
        QVERIFY(!liveTimerWarns({u"Running"_s, 61}));
        QVERIFY(liveTimerWarns({u"running"_s, 60}));
        QVERIFY(!liveTimerWarns({u"Paused"_s, 30}));
        QCOMPARE(LiveWorkspaceController::timerMinutesFor(liveItem(u"a"_s, u"x"_s, 0)), 5);
        QCOMPARE(LiveWorkspaceController::timerMinutesFor(liveItem(u"a"_s, u"x"_s, 12)), 12);

        // Agenda numbers count from 1 in the navigation map and from 0 in attachments, so 4
        // becomes 3. A 0 stays 0 and does not become -1.
        QCOMPARE(LiveWorkspaceController::attachmentIndexOf(navItem(1)), 0);
        QCOMPARE(LiveWorkspaceController::attachmentIndexOf(navItem(0)), 0);
        QCOMPARE(LiveWorkspaceController::attachmentIndexOf(navItem(4)), 3);
        // The threshold goes to the server with a launch; hostLaunchesAndCloses finds this 0.67
        // again in the request.
        QCOMPARE(LiveWorkspaceController::thresholdFor(u"SuperMajority"_s), 0.67);
        QCOMPARE(LiveWorkspaceController::thresholdFor(u"Unanimous"_s), 1.0);
        QCOMPARE(LiveWorkspaceController::thresholdFor(u"Majority"_s), 0.5);

        // Values are matched without regard to case or outer blanks. The flag picks the yes/no
        // wording, so "approve" shows as Yes in such a vote, and an unknown value is shown as it
        // came.
        QCOMPARE(LiveVoteScreen::displayForValue(u" APPROVE "_s, true), u"Yes"_s);
        QCOMPARE(LiveVoteScreen::displayForValue(u"reject"_s, false), u"Reject"_s);
        QCOMPARE(LiveVoteScreen::displayForValue(u"Later"_s, false), u"Later"_s);
        QCOMPARE(LiveVoteScreen::colorForValue(u"Later"_s), live_vote_colors::other);
        QCOMPARE(LiveVoteScreen::passRuleLabel(u" SuperMajority"_s), u"Two-thirds majority"_s);
        // An empty rule counts as a simple majority.
        QCOMPARE(LiveVoteScreen::passRuleLabel(QString()), u"Simple majority"_s);
        QCOMPARE(LiveVoteBanners::choiceLabel(u"NeedMoreInfo"_s), u"Need info"_s);
        QCOMPARE(LiveVoteBanners::choiceLabel(u"maybe"_s), u"maybe"_s);
    }

    // --- the agenda --------------------------------------------------------------------------------------

    // "Next" with nothing current takes the first item; the row menu closes an item; on the last item
    // "Next" says so and sends nothing. A current item that is also closed shows only "Current".
    void hostDrivesTheAgenda()
    {
        AgendaHarness h(true);
        h.open();
        QTRY_COMPARE(h.rows().size(), 3);
        QTRY_VERIFY(h.screen->findChild<QToolButton*>(u"liveAgendaNext"_s));
        QTest::mouseClick(h.screen->findChild<QToolButton*>(u"liveAgendaNext"_s), Qt::LeftButton);
        QTRY_VERIFY(h.toasts.contains(u"Marked \"Opening\" current"_s));
        const QJsonObject body = h.lastBody("POST", u"/api/live-workspace/{id}/agenda-state"_s);
        QCOMPARE(body.value(u"agendaItemId"_s).toString(), u"a1"_s);
        QCOMPARE(body.value(u"agendaState"_s).toString(), u"UnderDiscussion"_s);
        QVERIFY(body.value(u"isCurrent"_s).toBool());
        // The state can lag behind the toast, so it is waited for and not read at once.
        QTRY_COMPARE(h.c().state().snapshot->activeAgendaItemId, u"a1"_s);

        auto* card = h.screen->findChild<LiveAgendaCard*>();
        // Calls the action behind the row's menu by its value, so no popup menu has to be opened.
        card->runMenu(liveItem(u"a2"_s, u"Budget 2027"_s), u"close"_s);
        QTRY_VERIFY(h.toasts.contains(u"Closed \"Budget 2027\""_s));
        QCOMPARE(h.meeting().agendaStates.value(u"a2"_s), u"Closed"_s);
        // Closing an item must not make it the current one, so the flag goes out as false.
        QVERIFY(
            !h.lastBody("POST", u"/api/live-workspace/{id}/agenda-state"_s).value(u"isCurrent"_s).toBool());

        // The current item closed as well: struck through, with only the "Current" pill.
        h.meeting().agendaStates.insert(u"a1"_s, u"Closed"_s);
        // A refresh asked for while another runs is left to the next one: ask until the page shows it.
        const auto firstStruck = [&h] {
            // The rows may be drawn anew during a refresh, so their number is checked before the
            // first one is touched.
            const auto* title =
                h.rows().size() == 3 ? h.rows()[0]->findChild<KitText*>(u"liveAgendaTitle"_s) : nullptr;
            return title && title->font().strikeOut();
        };
        // Twenty tries with 250 ms between them give about five seconds, and each asks again,
        // since a refresh may have been passed over.
        for (int attempt = 0; attempt < 20 && !firstStruck(); ++attempt) {
            h.refresh();
            QTest::qWait(250);
        }
        QVERIFY(firstStruck());
        QWidget* first = h.rows()[0];
        QCOMPARE(first->findChild<KitText*>(u"liveAgendaTitle"_s)->textFont().weight(), QFont::Bold);
        QStringList pills;
        for (QWidget* pill : first->findChildren<QWidget*>()) {
            // Compared by class name, with the namespace in front, because that is how the
            // meta-object spells it.
            if (pill->inherits("quorvel::AppPill"))
                pills << pill->accessibleName();
        }
        QCOMPARE(pills, QStringList{u"Current"_s});
        // Estimates show only on items that are neither current nor closed.
        QVERIFY(!first->findChild<KitText*>(u"liveAgendaEstimate"_s));
        QCOMPARE(h.rows()[2]->findChild<KitText*>(u"liveAgendaEstimate"_s)->text(), u"15m"_s);

        // With a3 current there is no next item to go to. The page has to learn this from the
        // refresh before the step is tried.
        h.meeting().currentAgendaItemId = u"a3"_s;
        h.refresh();
        // Counted after the refresh and before the step. The toast shows that the step was
        // answered, and an equal count then means it sent nothing.
        const int sent = h.requests("POST", u"/api/live-workspace/{id}/agenda-state"_s);
        spawn(h.c().nextAgendaItem());
        QTRY_VERIFY(h.toasts.contains(u"This is the last agenda item."_s));
        QCOMPARE(h.requests("POST", u"/api/live-workspace/{id}/agenda-state"_s), sent);
    }

    // The timer prompt offers the estimate (5 without one); a non-number sends nothing; a start runs the
    // server's timer, whose ticks come back over the hub and count the card down; pause sends 0.
    void timerCountsDownFromTheHub()
    {
        AgendaHarness h(true);
        h.open();
        QTRY_COMPARE(h.rows().size(), 3);
        auto* card = h.screen->findChild<LiveAgendaCard*>();
        const LiveAgendaItem budget = liveItem(u"a2"_s, u"Budget 2027"_s, 0);

        card->runMenu(budget, u"start"_s);
        QTRY_VERIFY(PageWindow::dialog<FieldsDialog>());
        auto* prompt = PageWindow::dialog<FieldsDialog>();
        // The item has no estimate, so the prompt starts at 5 minutes.
        QCOMPARE(prompt->text(0), u"5"_s);
        QCOMPARE(prompt->okButton()->text(), u"Start"_s);
        prompt->setText(0, u"soon"_s);
        prompt->okButton()->click();
        QTRY_VERIFY(!PageWindow::dialog<FieldsDialog>());
        // One turn of the event loop, so that a request set off by the closing dialog would be out
        // before the count is read.
        QTest::qWait(0);
        QCOMPARE(h.requests("POST", u"/LiveMeeting/AgendaTimer/{action}"_s), 0);

        card->runMenu(budget, u"start"_s);
        QTRY_VERIFY(PageWindow::dialog<FieldsDialog>());
        // Blanks around the number are ignored: " 2 " is 2 minutes, sent as 120 seconds.
        PageWindow::dialog<FieldsDialog>()->setText(0, u" 2 "_s);
        PageWindow::dialog<FieldsDialog>()->okButton()->click();
        QTRY_VERIFY(h.toasts.contains(u"Timer start"_s));
        QJsonObject body = h.lastBody("POST", u"/LiveMeeting/AgendaTimer/{action}"_s);
        QCOMPARE(body.value(u"durationSeconds"_s).toInt(), 120);
        QCOMPARE(body.value(u"agendaItemId"_s).toString(), u"a2"_s);
        QCOMPARE(body.value(u"sessionDayId"_s).toString(), u"day-1"_s);
        QTRY_VERIFY(h.c().state().agendaTimer && h.c().state().agendaTimer->remainingSeconds == 120);

        // The server's timer runs a second at a time; each second comes as a room event.
        h.live.tickTimers();
        QTRY_COMPARE(h.c().state().agendaTimer->remainingSeconds, 119);
        QTRY_COMPARE(textIn(h.screen, u"liveTimerTime"_s), u"01:59"_s);
        QCOMPARE(h.screen->findChild<KitText*>(u"liveTimerCaption"_s)->text(), u"Agenda timer running"_s);
        QVERIFY(!h.screen->findChild<KitText*>(u"liveTimerTime"_s)->property("warns").toBool());
        // The first tick left 119 seconds; 59 more leave 60, the highest value that warns.
        for (int second = 0; second < 59; ++second)
            h.live.tickTimers();
        QTRY_COMPARE(h.c().state().agendaTimer->remainingSeconds, 60);
        QTRY_VERIFY(textWarnsIn(h.screen, u"liveTimerTime"_s));

        // The action is part of the path, and a pause has no length of its own, so its body
        // carries a duration of 0.
        card->runMenu(budget, u"pause"_s);
        QTRY_VERIFY(h.toasts.contains(u"Timer pause"_s));
        QCOMPARE(
            h.lastBody("POST", u"/LiveMeeting/AgendaTimer/{action}"_s).value(u"durationSeconds"_s).toInt(),
            0);
        // A paused timer is captioned with the state as the server spells it, capital letter
        // included, while a running one has a fixed text.
        QTRY_COMPARE(textIn(h.screen, u"liveTimerCaption"_s), u"Agenda timer Paused"_s);
        // 60 seconds are still left, so it is the pause that takes the warning away.
        QVERIFY(!h.screen->findChild<KitText*>(u"liveTimerTime"_s)->property("warns").toBool());
    }

    // The agenda sheet: tiles with their pages; the presenter jumps and the sheet closes; a member
    // cannot jump; "Start vote" is offered to a host only while no vote is open.
    void agendaSheetJumpsAndStartsVotes()
    {
        AgendaHarness h(true);
        h.open();
        // The whiteboard is added after the page opened and still shows up in the sheet, because
        // the navigation map is first fetched when the sheet opens.
        h.meeting().attachments.append(
            QJsonObject{{u"kind"_s, u"whiteboard"_s}, {u"agendaItemIndex"_s, 0}, {u"title"_s, u"Sketch"_s}});
        h.c().jumpEmbeddedTo(0); // nothing
        QSignalSpy jumps(&h.c(), &LiveWorkspaceController::pageJumpRequested);
        // The flow lasts as long as its sheet, so it is started without waiting for its end.
        spawn(h.flows().openAgendaSheet());
        QTRY_VERIFY(h.inWindow(u"liveAgendaSheet"_s));
        QCOMPARE(h.requests("GET", u"/api/live-workspace/{id}/agenda-navigation-map"_s), 1);
        QWidget* sheet = h.inWindow(u"liveAgendaSheet"_s);
        QCOMPARE(sheet->findChildren<QWidget*>(u"liveAgendaTile"_s).size(), 3);
        QCOMPARE(sheet->findChildren<QWidget*>(u"liveAgendaAttachment"_s).size(), 1);
        // With no vote open, a host gets a vote button on each of the three tiles.
        QCOMPARE(sheet->findChildren<QToolButton*>(u"liveAgendaTileVote"_s).size(), 3);
        // Organiser, not yet presenting: no jumps.
        QVERIFY(!sheet->findChild<QPushButton*>(u"liveAgendaTileMain"_s)->isEnabled());
        KitModalSheet::of(sheet)->dismiss();

        // Being an organiser is not enough to jump. The server names the presenter by email, and
        // the page learns of it with the refresh.
        h.meeting().controllerEmail = kAmira;
        h.refresh();
        QVERIFY(h.c().isPresenter());
        spawn(h.flows().openAgendaSheet());
        QTRY_VERIFY(h.inWindow(u"liveAgendaSheet"_s));
        sheet = h.inWindow(u"liveAgendaSheet"_s);
        QCOMPARE(h.requests("GET", u"/api/live-workspace/{id}/agenda-navigation-map"_s), 1); // loaded once
        QTest::mouseClick(sheet->findChildren<QPushButton*>(u"liveAgendaTileMain"_s).at(1), Qt::LeftButton);
        QTRY_COMPARE(jumps.size(), 1);
        QCOMPARE(jumps.at(0).at(0).toInt(), 4); // the second item's cover follows the whiteboard's pages
        QTRY_VERIFY(!h.inWindow(u"liveAgendaSheet"_s));

        h.serverOpensVote();
        h.refresh();
        // The vote screen comes up by itself and covers the workspace, so it is left first; a host
        // may go back while the vote is still open.
        QTRY_VERIFY(h.voteScreen());
        h.voteScreen()->handleBack();
        QTRY_VERIFY(!h.voteScreen());
        spawn(h.flows().openAgendaSheet());
        QTRY_VERIFY(h.inWindow(u"liveAgendaSheet"_s));
        // The buttons are gone altogether, not merely disabled.
        QVERIFY(
            h.inWindow(u"liveAgendaSheet"_s)->findChildren<QToolButton*>(u"liveAgendaTileVote"_s).isEmpty());
        KitModalSheet::of(h.inWindow(u"liveAgendaSheet"_s))->dismiss();
    }

    // --- adding files ----------------------------------------------------------------------------------

    void addingFiles()
    {
        AgendaHarness h(true);
        h.open();
        // Added on the server when the page is already open. The picker below still lists four
        // items, so it does not work from what was known at opening.
        h.meeting().agendaItems.append(agendaItem(u"a4"_s, 4, QString(), 0));
        // A whiteboard for the fourth item, which has no title: index 3, "Whiteboard".
        spawn(h.flows().addMeetingFile());
        QTRY_VERIFY(h.inWindow(u"liveAgendaPicker"_s));
        QWidget* picker = h.inWindow(u"liveAgendaPicker"_s);
        QCOMPARE(picker->findChildren<QPushButton*>(u"liveAgendaPick"_s).size(), 4);
        QPushButton* fourth = picker->findChildren<QPushButton*>(u"liveAgendaPick"_s).at(3);
        // Without a title the item is called by its number, which counts from 1, while the request
        // carries the index, which counts from 0: "Agenda 4" goes out as 3.
        QCOMPARE(fourth->accessibleName(), u"Agenda 4"_s);
        QCOMPARE(fourth->accessibleDescription(), u"No documents yet"_s);
        fourth->click();
        QTRY_VERIFY(h.inWindow(u"liveFileSourcePicker"_s));
        QCOMPARE(h.inWindow(u"liveFileSourcePicker"_s)->findChild<KitText*>(u"liveSheetTitle"_s)->text(),
                 u"Add a file"_s);
        h.inWindow(u"liveFileSourcePicker"_s)->findChild<QPushButton*>(u"liveSource_whiteboard"_s)->click();
        QTRY_VERIFY(h.toasts.contains(u"File added — everyone has been updated"_s));
        QJsonObject body = h.lastBody("POST", u"/MeetingManagement/api/meetings/{id}/attachments/{kind}"_s);
        QCOMPARE(body.value(u"agendaItemIndex"_s).toInt(), 3);
        QCOMPARE(body.value(u"title"_s).toString(), u"Whiteboard"_s);
        // The reload message first, the success after it; the hub's notice reloads once more; the
        // baseline is the new version, so the next check reloads nothing.
        const QString reloadText = u"A document was added — the pack has been updated."_s;
        // indexOf() gives -1 for a missing text, which is also smaller than the other position, so
        // its presence has to be checked on its own.
        const qsizetype reloaded = h.toasts.indexOf(reloadText);
        QVERIFY(reloaded >= 0 && reloaded < h.toasts.indexOf(u"File added — everyone has been updated"_s));
        QTRY_COMPARE(h.toasts.count(reloadText), 2);
        // The version has to settle before the counts below are taken; a reload still under way
        // would change them.
        QTRY_COMPARE(h.c().state().packVersionBaseline, qint64(h.meeting().packVersion));
        const int reloads = h.c().state().reloadPackSignal;
        const int checks = h.requests("GET", u"/MeetingManagement/DeliveryStatus/{id}/Version"_s);
        spawn(h.c().pollPackVersion());
        // Waiting for the recorded request shows that the check did ask the server. The reload
        // signal and the toast count must then be what they were.
        QTRY_COMPARE(h.requests("GET", u"/MeetingManagement/DeliveryStatus/{id}/Version"_s), checks + 1);
        QTRY_VERIFY(h.c().state().packVersionBaseline == qint64(h.meeting().packVersion));
        QCOMPARE(h.c().state().reloadPackSignal, reloads);
        QCOMPARE(h.toasts.count(reloadText), 2);

        // From the library, for the first item: index 0 and the file's id.
        const int adds = h.requests("POST", u"/MeetingManagement/api/meetings/{id}/attachments/{kind}"_s);
        // Set before the flow starts, because the registered picker hands out what stands here
        // when it is asked.
        _pickedFile = libraryFile(u"lib-9"_s);
        spawn(h.flows().addMeetingFile());
        QTRY_VERIFY(h.inWindow(u"liveAgendaPicker"_s));
        h.inWindow(u"liveAgendaPicker"_s)->findChildren<QPushButton*>(u"liveAgendaPick"_s).at(0)->click();
        QTRY_VERIFY(h.inWindow(u"liveFileSourcePicker"_s));
        h.inWindow(u"liveFileSourcePicker"_s)->findChild<QPushButton*>(u"liveSource_library"_s)->click();
        QTRY_VERIFY(h.toasts.contains(u"Added to \"Opening\" — everyone has been updated"_s));
        // Requests from `adds` onward belong to this step. Their paths and bodies are kept as
        // text, so a count other than one prints what was sent.
        QStringList sent;
        for (const RecordedRequest& r :
             h.member.server.requests("POST", u"/MeetingManagement/api/meetings/{id}/attachments/{kind}"_s)
                 .mid(adds))
            sent << r.path + u' ' + QString::fromUtf8(r.body);
        QVERIFY2(sent.size() == 1, qPrintable(sent.join(u"\n"_s)));
        body = h.lastBody("POST", u"/MeetingManagement/api/meetings/{id}/attachments/{kind}"_s);
        QCOMPARE(body.value(u"libraryFileId"_s).toString(), u"lib-9"_s);
        QCOMPARE(body.value(u"agendaItemIndex"_s).toInt(), 0);

        // The library's picker closed without a file: the flow ends and nothing is sent or said.
        _pickedFile.reset();
        const QStringList toastsBefore = h.toasts;
        // Kept and awaited this time: whether nothing was sent can be judged only when the flow
        // has ended, and no toast or request would mark that moment.
        QCoro::Task<> adding = h.flows().addMeetingFile();
        QTRY_VERIFY(h.inWindow(u"liveAgendaPicker"_s));
        h.inWindow(u"liveAgendaPicker"_s)->findChildren<QPushButton*>(u"liveAgendaPick"_s).at(1)->click();
        QTRY_VERIFY(h.inWindow(u"liveFileSourcePicker"_s));
        h.inWindow(u"liveFileSourcePicker"_s)->findChild<QPushButton*>(u"liveSource_library"_s)->click();
        waitTask(std::move(adding));
        // The one request above `adds` is the library file from the step before.
        QCOMPARE(h.requests("POST", u"/MeetingManagement/api/meetings/{id}/attachments/{kind}"_s), adds + 1);
        QCOMPARE(h.toasts, toastsBefore);
        QVERIFY(!h.inWindow(u"liveFileSourcePicker"_s));
    }

    // --- live votes ------------------------------------------------------------------------------------

    // A member who joins while a vote is open gets its screen once, locked until the ballot; the ballot
    // shows the voted body; the closed vote shows its result; "Done" hides the banner for good.
    void memberVotesThroughTheScreen()
    {
        AgendaHarness h(false);
        // Opened before the page, so the first snapshot already brings the vote.
        h.serverOpensVote();
        h.open();
        QTRY_VERIFY(h.voteScreen());
        LiveVoteScreen* page = h.voteScreen();
        QCOMPARE(page->mode(), VotePageMode::cast);
        // A member who still has to vote cannot leave the page: going back below gives a message,
        // and the same page stays on top.
        QVERIFY(page->locked());
        QCOMPARE(h.voteText(u"liveVoteSubject"_s), u"Motion"_s);
        QTRY_COMPARE(h.optionLabels(), (QStringList{u"Approve"_s, u"Reject"_s, u"Abstain"_s}));
        page->handleBack();
        QTRY_COMPARE(messageIn(page), u"Please cast your vote to continue."_s);
        QCOMPARE(h.voteScreen(), page);
        h.refresh();
        QCOMPARE(h.voteScreen(), page); // two snapshots, one screen

        // Option 1 is Reject, in the order of the labels compared above.
        QVERIFY(h.press(1));
        QTRY_COMPARE(page->mode(), VotePageMode::voted);
        QCOMPARE(
            h.lastBody("POST", u"/api/live-workspace/{id}/votes/submit"_s).value(u"voteValue"_s).toString(),
            u"Reject"_s);
        QTRY_COMPARE(h.voteText(u"liveVoteStatusSubtitle"_s), u"You voted: Reject"_s);
        QVERIFY(!page->locked());

        // Omar and Layla approve; Omar closes.
        h.meeting().votes[0].ballots.insert(kOmar, u"Approve"_s);
        h.meeting().votes[0].ballots.insert(kLayla, u"Approve"_s);
        h.meeting().votes[0].status = u"Closed"_s;
        h.meeting().votes[0].resultSummary = u"Approved (2 for, 1 against)"_s;
        // With Amira's own ballot the server now holds three, hence "3 of 3 voted" below. The
        // subtitle repeats the server's summary word for word.
        h.refresh();
        QTRY_COMPARE(page->mode(), VotePageMode::result);
        QCOMPARE(h.voteText(u"liveVoteStatusTitle"_s), u"Approved"_s);
        QCOMPARE(h.voteText(u"liveVoteStatusSubtitle"_s), u"Approved (2 for, 1 against)"_s);
        QCOMPARE(h.voteText(u"liveVoteCount"_s), u"3 of 3 voted"_s);
        // The spy has to exist before the click. The signal carries the vote's id, and that id
        // lands among the dismissed votes, which keeps the banner away after the next refresh.
        QSignalSpy finished(page, &LiveVoteScreen::finished);
        QTest::mouseClick(page->findChild<QPushButton*>(u"liveVoteDone"_s), Qt::LeftButton);
        QTRY_VERIFY(!h.voteScreen());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), u"v-1"_s);
        QVERIFY(h.c().state().dismissedVoteIds.contains(u"v-1"_s));
        h.refresh();
        // The banner may have been deleted or merely hidden; both count as gone.
        QVERIFY(!h.screen->findChild<QWidget*>(u"liveVoteBanner"_s) ||
                !h.screen->findChild<QWidget*>(u"liveVoteBanner"_s)->isVisibleTo(h.screen));
    }

    // Leaving by back keeps the outcome banner until "Dismiss"; the banner's "Open" reopens a running
    // vote; a screen left open closes itself when the vote disappears.
    void bannersFollowTheVote()
    {
        AgendaHarness h(true);
        h.serverOpensVote(u"YesNo"_s);
        h.open();
        QTRY_VERIFY(h.voteScreen());
        // A host is not locked in, so back leaves the page and the running vote moves to the
        // banner.
        h.voteScreen()->handleBack();
        QTRY_VERIFY(!h.voteScreen());
        QTRY_VERIFY(h.screen->findChild<QWidget*>(u"liveVoteBanner"_s));
        QCOMPARE(h.screen->findChild<KitText*>(u"liveVoteBannerTitle"_s)->text(), u"Live vote in progress"_s);
        QCOMPARE(h.screen->findChild<KitText*>(u"liveVoteBannerLine"_s)->text(), u"0 of 3 voted"_s);
        h.refresh();
        // A vote brings up its screen by itself once; after that the way back to it is the banner.
        QVERIFY(!h.voteScreen()); // not again by itself
        h.click(u"liveVoteBannerOpen"_s);
        QTRY_VERIFY(h.voteScreen());
        QTRY_COMPARE(h.optionLabels(), (QStringList{u"Yes"_s, u"No"_s}));

        // The vote disappears: the screen closes itself once, with no id.
        QSignalSpy finished(h.voteScreen(), &LiveVoteScreen::finished);
        h.meeting().votes.clear();
        h.refresh();
        QTRY_VERIFY(!h.voteScreen());
        QCOMPARE(finished.size(), 1);
        // The id is empty because the vote vanished and was not finished with "Done", so no vote
        // is named for dismissal.
        QCOMPARE(finished.at(0).at(0).toString(), QString());

        // A closed vote with no summary: red "Vote not approved" with the count, until "Dismiss".
        h.meeting().votes = {FakeLiveVote{.id = u"v-9"_s, .status = u"Closed"_s}};
        h.refresh();
        QTRY_COMPARE(textIn(h.screen, u"liveVoteBannerTitle"_s), u"Vote not approved"_s);
        QCOMPARE(h.screen->findChild<KitText*>(u"liveVoteBannerLine"_s)->text(), u"0 of 3 voted"_s);
        // A vote first seen when it is already closed gets a banner but does not bring up the
        // screen.
        QVERIFY(!h.voteScreen());
        h.click(u"liveVoteBannerDismiss"_s);
        QTRY_VERIFY(!h.screen->findChild<QWidget*>(u"liveVoteBanner"_s));
    }

    // A page pushed over the vote screen stays when the vote disappears: the vote screen, finished
    // underneath, goes once it is on top again, and the workspace is shown.
    void voteScreenUnderAnotherPage()
    {
        AgendaHarness h(true);
        h.serverOpensVote(u"YesNo"_s);
        h.open();
        QTRY_VERIFY(h.voteScreen());
        // Held in a QPointer, since voteScreen() gives null once another page is on top and the
        // test has to see when the screen is deleted.
        QPointer<LiveVoteScreen> vote = h.voteScreen();
        QSignalSpy finished(vote.data(), &LiveVoteScreen::finished);
        const int withVote = h.stack->depth();
        QPointer<QWidget> over = h.push(new QWidget);
        h.meeting().votes.clear();
        h.refresh();
        // The screen reports its end while covered but stays on the stack, because a plain pop at
        // this moment would take the page above it instead.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(h.stack->top(), over.data());
        QVERIFY(vote);
        QCOMPARE(h.stack->depth(), withVote + 1);

        h.stack->pop();
        QTRY_COMPARE(h.stack->top(), static_cast<QWidget*>(h.screen.data()));
        QTRY_VERIFY(!vote);
        // Two pages have gone since the stack was deepest: the one on top and the vote screen
        // below it. The end is not reported a second time.
        QCOMPARE(h.stack->depth(), withVote - 1);
        QCOMPARE(finished.size(), 1);
    }

    // The note rules, the abstain setting, and a ballot the server calls "already" cast: the screen
    // asks the server again and believes its record.
    void ballotRules()
    {
        AgendaHarness h(false);
        // With abstaining switched off, the three-way vote below shows two options. The other
        // setting asks for a note with an approving ballot.
        h.member.server.routeJson(
            "GET", u"/api/resolution-settings"_s,
            QJsonObject{{u"requireVoteNoteOnYes"_s, true}, {u"enableAbstainVoteOption"_s, false}});
        h.serverOpensVote();
        h.open();
        QTRY_VERIFY(h.voteScreen());
        // The workspace may put a fresh page in place of the first: always ask for the one shown.
        const auto page = [&h] { return h.voteScreen(); };
        QTRY_COMPARE(h.options().size(), 2);
        QCOMPARE(h.voteText(u"liveVoteNoteLabel"_s), u"Note (required)"_s);
        // Option 0 is Approve, which counts as the yes of the note rule. The page stops the ballot
        // itself, so no request is recorded.
        QVERIFY(h.press(0));
        QTRY_COMPARE(h.voteText(u"liveVoteNoteError"_s), u"A note is required to submit this vote."_s);
        QCOMPARE(h.requests("POST", u"/api/live-workspace/{id}/votes/submit"_s), 0);
        auto* note = page()->findChild<QPlainTextEdit*>(u"liveVoteNote"_s);
        QTest::keyClicks(note, u"x"_s);
        QVERIFY(!page()->findChild<KitText*>(u"liveVoteNoteError"_s)->isVisible());

        // "already": a closed vote is not a cast ballot.
        h.member.server.routeJson("POST", u"/api/live-workspace/{id}/votes/submit"_s,
                                  QJsonObject{{u"message"_s, u"Voting has already closed."_s}}, 400);
        // Option 1 is Reject, and this ballot does reach the server. The refusal contains
        // "already", but the server holds no ballot from Amira, so the page has to offer casting
        // again.
        QVERIFY(h.press(1));
        QTRY_COMPARE(messageIn(page()), u"Voting has already closed."_s);
        QTRY_VERIFY(page());
        QTRY_COMPARE(page()->mode(), VotePageMode::cast);
        // The server recorded the ballot after all: the voted body, no message of its own.
        h.meeting().votes[0].ballots.insert(kAmira, u"Reject"_s);
        h.member.server.routeJson("POST", u"/api/live-workspace/{id}/votes/submit"_s,
                                  QJsonObject{{u"message"_s, u"You have already voted."_s}}, 400);
        QVERIFY(h.press(1));
        // The same status as before, now with a ballot on record: the page follows the record and
        // shows the vote as cast. The page pointer is tested first because the screen may be
        // replaced during the wait.
        QTRY_VERIFY(page() && page()->mode() == VotePageMode::voted);

        // Reconnecting: even a locked page may be left.
        h.meeting().votes[0].ballots.remove(kAmira);
        h.refresh();
        // With the ballot gone from the server, the page returns to casting and locks again.
        QTRY_VERIFY(page() && page()->locked());
        // Both snapshot routes have to fail; if one still answered, the page might not take the
        // connection as lost.
        h.member.server.setFault("GET", u"/api/live-workspace/{id}/snapshot"_s, RouteFault::withStatus(500));
        h.member.server.setFault("GET", u"/api/meetings/{id}/live/snapshot"_s, RouteFault::withStatus(500));
        h.refresh();
        QTRY_VERIFY(page() && !page()->locked());
        h.member.server.clearFaults();
        // The ballot is still missing here, so it is the lost connection, and not a vote, that
        // opened the way back.
        page()->handleBack();
        QTRY_VERIFY(!h.voteScreen());
    }

    // The host launches from the menu: the sheet's choices reach the server, the vote screen shows the
    // typed subject and a close records the result. A second launch is refused while one is open.
    void hostLaunchesAndCloses()
    {
        AgendaHarness h(true);
        h.open();
        // The subject is handed over with blanks around it and appears trimmed in the sheet.
        spawn(h.flows().launchVoteFlow(u"  Budget 2027 "_s));
        QTRY_VERIFY(h.inWindow(u"liveLaunchSheet"_s));
        QWidget* sheet = h.inWindow(u"liveLaunchSheet"_s);
        QCOMPARE(sheet->findChild<QLineEdit*>(u"liveLaunchSubject"_s)->text(), u"Budget 2027"_s);
        // Index 1 is the second rule, which the request names SuperMajority and the vote screen
        // calls a two-thirds majority.
        sheet->findChild<QComboBox*>(u"liveLaunchRule"_s)->setCurrentIndex(1);
        sheet->findChild<QAbstractButton*>(u"liveLaunchAnonymous"_s)->setChecked(true);
        sheet->findChild<QPushButton*>(u"liveLaunchStart"_s)->click();
        QTRY_VERIFY(h.toasts.contains(u"Vote started"_s));
        const QJsonObject body = h.lastBody("POST", u"/api/live-workspace/{id}/votes/launch"_s);
        QCOMPARE(body.value(u"voteMode"_s).toString(), u"SuperMajority"_s);
        QCOMPARE(body.value(u"thresholdValue"_s).toDouble(), 0.67);
        QCOMPARE(body.value(u"voteType"_s).toString(), u"ApproveRejectAbstain"_s);
        QVERIFY(body.value(u"isAnonymous"_s).toBool());
        QTRY_VERIFY(h.voteScreen());
        QCOMPARE(h.voteText(u"liveVoteSubject"_s), u"Budget 2027"_s);
        QCOMPARE(h.voteText(u"liveVotePassRule"_s), u"Two-thirds majority"_s);
        QVERIFY(h.voteScreen()->findChild<QWidget*>(u"liveVoteAnonymous"_s));
        // The vote is running, yet the host may leave the page, unlike a member who has not voted.
        QVERIFY(!h.voteScreen()->locked());

        // The open vote is noticed before a sheet is shown, so the toast comes in its place.
        spawn(h.flows().launchVoteFlow());
        QTRY_VERIFY(h.toasts.contains(u"A vote is already in progress."_s));
        QVERIFY(!h.inWindow(u"liveLaunchSheet"_s));

        // closeVote() waits for the answer to its dialog, so it is started without waiting; the
        // test itself gives that answer below.
        spawn(h.voteScreen()->closeVote());
        QTRY_VERIFY(PageWindow::dialog<ChoiceDialog>(u"liveVoteCloseDialog"_s));
        PageWindow::answer(u"liveVoteCloseDialog"_s, u"liveVoteCloseConfirm"_s);
        // voteScreen() may be null at some moment of the wait. The value `cast` is used then,
        // because any mode but the expected one keeps the wait going.
        QTRY_COMPARE(h.voteScreen() ? h.voteScreen()->mode() : VotePageMode::cast, VotePageMode::result);
        QCOMPARE(h.voteText(u"liveVoteStatusTitle"_s), u"Not approved"_s);
        // No one has voted, and 0 for against 0 does not pass.
        QCOMPARE(h.voteText(u"liveVoteStatusSubtitle"_s), u"Rejected (0 for, 0 against)"_s);
        h.voteScreen()->handleBack();
        QTRY_VERIFY(!h.voteScreen());
        // Leaving by back does not mark the vote as dismissed, so its outcome can still appear in
        // the banner; "Done" on the result page does mark it.
        QVERIFY(!h.c().state().dismissedVoteIds.contains(h.meeting().votes[0].id));
    }

    // --- the resolution banner and decisions
    // -----------------------------------------------------------------

    void resolutionBannerAndDecisions()
    {
        AgendaHarness h(true);
        const auto row = [](QString id, QString meeting, bool circulated, bool closed) {
            return QJsonObject{{u"id"_s, id},
                               {u"isFromMeeting"_s, true},
                               {u"sourceMeetingId"_s, meeting},
                               {u"isCirculated"_s, circulated},
                               {u"isClosed"_s, closed}};
        };
        // r0 belongs to another meeting, r1 is not circulated and r2 is closed, which leaves r3
        // and r4. The first match in the list wins, so details are served for r3 alone.
        h.member.server.routeJson(
            "GET", kVotesPath,
            QJsonObject{{u"items"_s, QJsonArray{row(u"r0"_s, u"other"_s, true, false),
                                                row(u"r1"_s, kAgendaMeeting, false, false),
                                                row(u"r2"_s, kAgendaMeeting, true, true),
                                                row(u"r3"_s, kAgendaMeeting, true, false),
                                                row(u"r4"_s, kAgendaMeeting, true, false)}}});
        QJsonObject details{
            {u"id"_s, u"r3"_s},
            {u"subject"_s, u"Approve the audit"_s},
            {u"canVote"_s, true},
            {u"quorumRequiredCast"_s, 5},
            {u"quorumMet"_s, false},
            {u"counts"_s, QJsonObject{{u"yes"_s, 2}, {u"no"_s, 1}, {u"abstain"_s, 0}, {u"pending"_s, 3}}}};
        h.member.server.routeJson("GET", kVotesPath + u"/r3"_s, details);
        h.member.server.routeJson("POST", kVotesPath + u"/r3/vote"_s, QJsonObject{{u"success"_s, true}});
        h.open();
        QTRY_VERIFY(h.screen->findChild<QWidget*>(u"liveResolutionBanner"_s));
        // At least one and not exactly one, because the details may be fetched again while the
        // page settles.
        QCOMPARE(h.requests("GET", kVotesPath + u"/r3"_s) >= 1, true);
        QCOMPARE(h.screen->findChild<KitText*>(u"liveResolutionTitle"_s)->text(),
                 u"Vote in progress  ·  Approve the audit"_s);
        QVERIFY(h.screen->findChild<QWidget*>(u"liveResolutionVotePill"_s));
        h.click(u"liveResolutionHeader"_s);
        QTRY_VERIFY(h.screen->findChild<KitText*>(u"liveResolutionQuorum"_s));
        // The cross follows quorumMet, which is false here, and the 5 is quorumRequiredCast.
        QCOMPARE(h.screen->findChild<KitText*>(u"liveResolutionQuorum"_s)->text(), u"Quorum ✗ (5)"_s);
        QCOMPARE(h.screen->findChild<KitText*>(u"liveResolutionCounts"_s)->text(),
                 u"Yes 2 · No 1 · Abstain 0 · Pending 3"_s);
        h.click(u"liveResolutionVote_yes"_s);
        QTRY_VERIFY(h.toasts.contains(u"Voted: Yes"_s));
        QCOMPARE(h.lastBody("POST", kVotesPath + u"/r3/vote"_s).isEmpty(), false);
        // Registering the route again replaces its answer, so the next ballot is refused. The
        // server's message is then shown behind "Vote failed:".
        h.member.server.routeJson("POST", kVotesPath + u"/r3/vote"_s,
                                  QJsonObject{{u"message"_s, u"Voting is closed."_s}}, 400);
        h.click(u"liveResolutionVote_no"_s);
        QTRY_VERIFY(h.toasts.contains(u"Vote failed: Voting is closed."_s));

        // A form: its detail page takes the vote instead.
        details.insert(u"formItems"_s, QJsonArray{QJsonObject{{u"id"_s, u"q1"_s}, {u"label"_s, u"Why?"_s}}});
        h.member.server.routeJson("GET", kVotesPath + u"/r3"_s, details);
        // Asked for directly, because the page learns of the changed answer only when it loads the
        // details again.
        spawn(h.c().refreshResolution());
        QTRY_VERIFY(h.c().state().resolution && h.c().state().resolution->hasForm());
        QSignalSpy form(h.cockpit().voteBanners(), &LiveVoteBanners::resolutionFormWanted);
        // Counted before the press. A resolution with a form is handed on through the signal, so
        // the number of ballots sent has to stay as it is here.
        const int votes = h.requests("POST", kVotesPath + u"/r3/vote"_s);
        h.click(u"liveResolutionVote_abstain"_s);
        QTRY_COMPARE(form.size(), 1);
        QCOMPARE(h.requests("POST", kVotesPath + u"/r3/vote"_s), votes);

        // Decisions: a blank title sends nothing; empty details go as an empty text.
        for (const QString& title : {u"   "_s, u" Adopt the budget "_s}) {
            spawn(h.flows().recordDecision());
            QTRY_VERIFY(PageWindow::dialog<FieldsDialog>());
            PageWindow::dialog<FieldsDialog>()->setText(0, title);
            PageWindow::dialog<FieldsDialog>()->okButton()->click();
            // The old dialog has to be gone before the next round, which would otherwise find it
            // and type into it.
            QTRY_VERIFY(!PageWindow::dialog<FieldsDialog>());
        }
        QTRY_VERIFY(h.toasts.contains(u"Decision recorded"_s));
        // The loop ran twice but one decision is stored: the blank title sent nothing, and the
        // other one was trimmed first.
        QCOMPARE(h.meeting().decisions.size(), 1);
        QCOMPARE(h.meeting().decisions[0].value(u"decisionTitle"_s).toString(), u"Adopt the budget"_s);
        // Compared as a JSON value, so that a missing or null field fails; toString() would give
        // an empty text for those as well.
        QCOMPARE(h.meeting().decisions[0].value(u"decisionText"_s), QJsonValue(u""_s));
        QCOMPARE(h.meeting().decisions[0].value(u"decisionStatus"_s).toString(), u"Draft"_s);
    }

    // --- looks ---------------------------------------------------------------------------------------------

    void looks_data() { addAppearanceRows(); }

    void looks()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        const QString look = appearanceName(dark, arabic);
        // Pending drawing is let through before the picture. A failed check leaves this lambda and
        // not the test, so the later pictures are still tried.
        const auto shoot = [&look](QWidget* w, const QString& name) {
            PageWindow::settle();
            QVERIFY2(expectAccessible(w), qPrintable(name));
            QVERIFY(w->grab().save(screenshotPath(u"live_agenda_"_s + name + u'_' + look)));
        };
        // The inner lambda takes the bare return of QTRY_VERIFY. On a timeout the outer one still
        // returns, with a null pointer.
        const auto sheetIn = [](AgendaHarness& h, const QString& name) -> QWidget* {
            QWidget* found = nullptr;
            [&] { QTRY_VERIFY((found = h.inWindow(name)) != nullptr); }();
            return found;
        };
        {
            // The host's list: the agenda card with current and closed items, the running timer, a vote in
            // progress and the resolution banner, open.
            AgendaHarness h(true);
            // The state is put on the server before open(), so the page comes up with it and needs
            // no steps to reach it.
            h.meeting().currentAgendaItemId = u"a2"_s;
            h.meeting().agendaStates = {{u"a1"_s, u"Closed"_s}, {u"a2"_s, u"UnderDiscussion"_s}};
            // 46 seconds lie below the limit of 60, so the running timer is pictured with its
            // warning.
            h.meeting().timer = {
                {u"state"_s, u"Running"_s}, {u"agendaItemId"_s, u"a2"_s}, {u"remainingSeconds"_s, 46}};
            // The row leaves out isClosed, which counts as open, so the banner is shown for it.
            h.member.server.routeJson(
                "GET", kVotesPath,
                QJsonObject{{u"items"_s, QJsonArray{QJsonObject{{u"id"_s, u"r1"_s},
                                                                {u"isFromMeeting"_s, true},
                                                                {u"sourceMeetingId"_s, kAgendaMeeting},
                                                                {u"isCirculated"_s, true}}}}});
            h.member.server.routeJson(
                "GET", kVotesPath + u"/r1"_s,
                QJsonObject{
                    {u"id"_s, u"r1"_s},
                    {u"subject"_s, u"Approve the audit plan"_s},
                    {u"canVote"_s, true},
                    {u"selectedChoice"_s, u"yes"_s},
                    {u"quorumRequiredCast"_s, 3},
                    {u"quorumMet"_s, true},
                    {u"votingDeadlineLabel"_s, u"Closes 18 Dec, 17:00"_s},
                    {u"counts"_s,
                     QJsonObject{{u"yes"_s, 3}, {u"no"_s, 1}, {u"needMoreInfo"_s, 1}, {u"pending"_s, 1}}}});
            h.serverOpensVote();
            // One ballot stands before the page opens, so the vote is not pictured with nobody
            // having voted.
            h.meeting().votes[0].ballots.insert(kOmar, u"Approve"_s);
            h.open({900, 900});
            QTRY_VERIFY(h.voteScreen());
            shoot(h.voteScreen(), u"vote_cast_three"_s);
            QVERIFY(h.press(0));
            QTRY_COMPARE(h.voteScreen()->mode(), VotePageMode::voted);
            shoot(h.voteScreen(), u"vote_voted"_s);
            // The vote screen covers the workspace and has to go before the agenda card can be
            // pictured.
            h.voteScreen()->handleBack();
            QTRY_VERIFY(!h.voteScreen());
            // One second passes on the server's timer, from 46 to 45, and is sent out as a room
            // event.
            h.live.tickTimers();
            QTRY_VERIFY(h.screen->findChild<QWidget*>(u"liveResolutionBanner"_s));
            QTRY_VERIFY(h.screen->findChild<QWidget*>(u"liveTimerCard"_s));
            shoot(h.screen, u"agenda_card"_s);
            h.click(u"liveResolutionHeader"_s);
            QTRY_VERIFY(h.screen->findChild<KitText*>(u"liveResolutionCounts"_s));
            shoot(h.screen, u"resolution_open"_s);

            spawn(h.flows().openAgendaSheet());
            QWidget* sheet = sheetIn(h, u"liveAgendaSheet"_s);
            // The sheet lies over the page, so the whole window is pictured and not the sheet
            // alone.
            shoot(&h.window, u"agenda_sheet"_s);
            KitModalSheet::of(sheet)->dismiss();
            spawn(h.flows().addMeetingFile());
            sheet = sheetIn(h, u"liveAgendaPicker"_s);
            shoot(&h.window, u"item_picker"_s);
            sheet->findChildren<QPushButton*>(u"liveAgendaPick"_s).at(1)->click();
            sheet = sheetIn(h, u"liveFileSourcePicker"_s);
            shoot(&h.window, u"source_picker"_s);
            // Dismissed without choosing a source, which ends the flow; the wait keeps this sheet
            // out of the next pictures.
            KitModalSheet::of(sheet)->dismiss();
            QTRY_VERIFY(!h.inWindow(u"liveFileSourcePicker"_s));

            h.meeting().votes[0].status = u"Closed"_s;
            h.meeting().votes[0].resultSummary = u"Approved (2 for, 0 against)"_s;
            h.refresh();
            // The heading is translated and is therefore compared through the translation, while
            // the summary set above is the server's own text.
            QTRY_COMPARE(textIn(h.screen, u"liveVoteBannerTitle"_s), L10n::t(u"Vote approved"_s));
            shoot(h.screen, u"vote_banner_closed"_s);
            // Possible now that the vote is closed; with one still open this would end in a toast
            // and no sheet.
            spawn(h.flows().launchVoteFlow(u"Adopt the risk appetite statement"_s));
            sheet = sheetIn(h, u"liveLaunchSheet"_s);
            shoot(&h.window, u"launch_sheet"_s);
            KitModalSheet::of(sheet)->dismiss();
            QTRY_VERIFY(!h.inWindow(u"liveLaunchSheet"_s));
            spawn(h.flows().recordDecision());
            QTRY_VERIFY(PageWindow::dialog<FieldsDialog>());
            shoot(PageWindow::dialog<FieldsDialog>(), u"decision_dialog"_s);
            PageWindow::dialog<FieldsDialog>()->cancelButton()->click();
            QTRY_VERIFY(!PageWindow::dialog<FieldsDialog>());
        }
        {
            // The vote screen's other modes, fed directly: a yes/no vote waiting, managed and closed.
            AgendaHarness h(false);
            // The server has no vote, so no vote screen comes up by itself; the pages below get
            // theirs from the local feed.
            h.open();
            LiveVoteFeed feed;
            // canVote is false, so an open vote shows a page according to its manage flag: waiting
            // without it, managing with it.
            LiveVote vote = LiveVote::fromJson(QJsonObject{{u"id"_s, u"v-7"_s},
                                                           {u"status"_s, u"Open"_s},
                                                           {u"voteType"_s, u"YesNo"_s},
                                                           {u"voteMode"_s, u"Unanimous"_s},
                                                           {u"eligibleVoters"_s, 5},
                                                           {u"yesCount"_s, 2},
                                                           {u"noCount"_s, 1},
                                                           {u"isAnonymous"_s, true},
                                                           {u"canVote"_s, false}});
            feed.setVote(vote);
            // The manage flag is given when a page is made, so each role needs a page of its own.
            // The callback does nothing, as the vote is changed by hand through the feed.
            const auto page = [&h, &feed](bool manage) {
                auto* p = new LiveVoteScreen(
                    *h.member.scope, kAgendaMeeting, &feed, manage, [](bool) -> QCoro::Task<> { co_return; },
                    u"Renew the auditor"_s);
                h.stack->push(p);
                return p;
            };
            LiveVoteScreen* waiting = page(false);
            QCOMPARE(waiting->mode(), VotePageMode::waiting);
            shoot(waiting, u"vote_waiting_yesno"_s);
            h.stack->pop();
            QTRY_VERIFY(h.stack->top() != waiting);
            LiveVoteScreen* manage = page(true);
            QCOMPARE(manage->mode(), VotePageMode::manage);
            shoot(manage, u"vote_manage_yesno"_s);
            vote.status = u"Closed"_s;
            vote.resultSummary = u"Rejected (2 for, 1 against)"_s;
            feed.setVote(vote);
            // One page follows the feed from managing to the result and, once the vote is open
            // again with canVote true, to casting: a ballot still to be cast comes before
            // managing.
            QTRY_COMPARE(manage->mode(), VotePageMode::result);
            shoot(manage, u"vote_result"_s);
            vote.status = u"Open"_s;
            vote.canVote = true;
            feed.setVote(vote);
            QTRY_COMPARE(manage->mode(), VotePageMode::cast);
            shoot(manage, u"vote_cast_yesno"_s);
            // The feed was declared after the harness and is destroyed before it, so the page that
            // was given its address is sent away before the block ends.
            manage->handleBack();
            QTRY_VERIFY(h.stack->top() != manage);
        }
        // Language and theme are process-wide and this class has no init() to set them, so they
        // are put back here for whatever runs next.
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

private:
    // Empty means that the picker was closed without a choice. The value stays from one test to
    // the next, so a test that opens the picker sets or resets it first.
    std::optional<DocFile> _pickedFile;
};

} // namespace quorvel

// Widgets, sheets and dialogs need the QApplication this macro creates. It stands outside the
// namespace, so the class is named in full.
QTEST_MAIN(quorvel::LiveAgendaVotesTest)
#include "tst_live_agenda_votes.moc"
