/*
 * Drives the real inbox widget against a local test server and checks both sides: the requests the
 * server recorded and the cards or messages on screen. `Harness` sets up the routes, then builds
 * the signed-in member's screen inside a page stack and shows it, which starts the first load. A
 * test then clicks, types or calls the screen, and waits with the `QTRY_` macros, since answers
 * arrive through the event loop. Request counts include that opening load, so later loads count
 * from two.
 */
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/tap_card.h"
#include "features/meetings/ui/agenda_review_screen.h"
#include "features/meetings/ui/agenda_review_task_screen.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/screenshots.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kTasks = u"/api/meetings/review-tasks"_s;

// Builds one task as the server would send it, with defaults for a reviewer's card. Entries in
// `more` are applied last and replace defaults of the same key, so passing an empty `stageName`
// removes "Legal review" from the place line.
QJsonObject task(const QString& id, const QString& title, const QString& status, const QJsonObject& more = {})
{
    QJsonObject t{{u"meetingId"_s, id},
                  {u"meetingTitle"_s, title},
                  {u"meetingCode"_s, u"NWH-"_s + id},
                  {u"status"_s, status},
                  {u"chainName"_s, u"Board agenda approval"_s},
                  {u"stageName"_s, u"Legal review"_s},
                  {u"packVersion"_s, 2},
                  {u"submittedByName"_s, u"Amira Haddad"_s},
                  {u"myRole"_s, u"Reviewer"_s}};
    for (auto it = more.begin(); it != more.end(); ++it)
        t.insert(it.key(), it.value());
    return t;
}

// Answers each scope with its own list, so a test can tell whose answer is on screen.
void serveByScope(TestOrgServer& server)
{
    // Any scope other than "organiser" gets the reviewer list. `status` and `q` don't filter the
    // answer, so tests of those read the recorded query instead of the cards.
    server.route("GET", kTasks, [](const RecordedRequest& r) {
        // The organiser's task carries a decision on purpose: its card must still show no decision
        // pill.
        if (r.queryValue(u"scope"_s) == u"organiser")
            return TestResponse::json(
                QJsonArray{task(u"org-1"_s, u"Nominations Committee — February"_s, u"ChangesRequested"_s,
                                {{u"myRole"_s, u"Organiser"_s}, {u"myDecision"_s, u"Approved"_s}})});
        return TestResponse::json(
            QJsonArray{task(u"rev-1"_s, u"Strategy Offsite 2027"_s, u"InProgress"_s,
                            {{u"myActionableDecisionId"_s, u"dec-1"_s}, {u"myDecision"_s, u"Pending"_s}}),
                       task(u"rev-2"_s, u"Board of Directors — December Meeting"_s, u"Approved"_s,
                            {{u"myDecision"_s, u"Approved"_s}, {u"stageName"_s, QString()}}),
                       task(u"rev-3"_s, u"Audit & Risk — Q4 review"_s, u"Escalated"_s,
                            {{u"myDecision"_s, u"Rejected"_s},
                             {u"chainName"_s, QString()},
                             {u"stageName"_s, QString()},
                             {u"submittedByName"_s, QString()}})});
    });
}

// Owns everything one test needs. Members are destroyed in reverse order, so `member` is declared
// first: the screen holds on to its scope and must be gone before it.
struct Harness {
    MemberScope member{memberSession(u"Amira Haddad"_s)};
    QWidget window;
    BottomMessageHost* messages = nullptr;
    PageStack* stack = nullptr;
    AgendaReviewScreen* inbox = nullptr;

    explicit Harness(const std::function<void(TestOrgServer&)>& prepare)
    {
        // Routes must be in place before the screen exists, because opening it already sends a
        // request.
        prepare(member.server);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        messages = new BottomMessageHost(&window);
        // The messenger key is a global that messages are shown through, so it has to point at
        // this window's host for as long as the harness lives.
        rootScaffoldMessengerKey.attach(messages);
        inbox = new AgendaReviewScreen(*member.scope);
        stack = new PageStack(inbox);
        column->addWidget(stack);
        window.resize(720, 640);
        window.show();
    }
    ~Harness()
    {
        // Deleting the stack by hand also takes it out of `window`, so the window won't delete it
        // again. The key is cleared here while the message host is still alive; the host goes with
        // `window` after this body.
        delete stack;
        rootScaffoldMessengerKey.attach(nullptr);
    }

    TestOrgServer& server() { return member.server; }
    // The inbox's list requests so far, oldest first, whatever became of their answers. Requests
    // to other routes, such as those of a task page, aren't counted.
    QList<RecordedRequest> loads() const { return member.server.requests("GET", kTasks); }
    // Meeting ids in the order the cards are shown, so one comparison covers both content and
    // order.
    QStringList listed() const
    {
        QStringList ids;
        for (TapCard* card : inbox->cards())
            ids.append(card->property("meetingId").toString());
        return ids;
    }
    // Returns null while no such card is shown, which lets `QTRY_VERIFY(h.card(id))` serve as a
    // wait for it.
    TapCard* card(const QString& id) const
    {
        for (TapCard* c : inbox->cards()) {
            if (c->property("meetingId").toString() == id)
                return c;
        }
        return nullptr;
    }
    bool settled() const { return !inbox->isLoading(); }
};

} // namespace

// The agenda-review inbox: what each load asks for, which answer is shown, the empty and error views,
// the cards, and the way to a task and back.
class AgendaReviewScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row too, which undoes the Arabic and dark settings a screenshot row
    // leaves behind.
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void loadsSendTheirQuery_data();
    void loadsSendTheirQuery();
    void aSlowAnswerForALeftTabIsDropped();
    void emptyAnswersShowTheScopesText_data();
    void emptyAnswersShowTheScopesText();
    void aFailedLoadShowsTheErrorUntilAPullDownSucceeds();
    void cards_data();
    void cards();
    void aClosedTaskPageReloadsTheInbox();
    void screenshots_data() { addAppearanceRows(); }
    void screenshots();
};

// The query is compared as a whole string, so the order scope, status, q matters and an unset
// filter must be absent, not empty. Typed text sends nothing by itself but goes along with the
// next load, whatever triggers it. Choosing the tab that is already selected still loads again.
void AgendaReviewScreenTest::loadsSendTheirQuery_data()
{
    // Steps: "tab:<key>", "status:<word>", "type:<text>", "submit", "refresh".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("query");
    QTest::newRow("opening") << QStringList() << u"scope=reviewer"_s;
    QTest::newRow("the other tab") << QStringList{u"tab:organiser"_s} << u"scope=organiser"_s;
    QTest::newRow("the selected tab again") << QStringList{u"tab:reviewer"_s} << u"scope=reviewer"_s;
    QTest::newRow("a status") << QStringList{u"status:Approved"_s} << u"scope=reviewer&status=Approved"_s;
    QTest::newRow("all statuses again")
        << QStringList{u"status:Rejected"_s, u"status:"_s} << u"scope=reviewer"_s;
    QTest::newRow("a submitted search")
        << QStringList{u"type:board"_s, u"submit"_s} << u"scope=reviewer&q=board"_s;
    QTest::newRow("typed search goes with a tab change")
        << QStringList{u"type:audit"_s, u"tab:organiser"_s} << u"scope=organiser&q=audit"_s;
    QTest::newRow("typed search goes with a status")
        << QStringList{u"type:q4"_s, u"status:InProgress"_s} << u"scope=reviewer&status=InProgress&q=q4"_s;
    QTest::newRow("pull-down keeps everything")
        << QStringList{u"tab:organiser"_s, u"status:ChangesRequested"_s, u"type:nom"_s, u"refresh"_s}
        << u"scope=organiser&status=ChangesRequested&q=nom"_s;
}

void AgendaReviewScreenTest::loadsSendTheirQuery()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, query);
    Harness h(serveByScope);
    QTRY_VERIFY(h.settled());
    // Counts the opening load, then one for each step except typing. For tab, status, type,
    // refresh the count goes 2, 3, 3, 4.
    qsizetype expected = 1;
    for (const QString& step : steps) {
        // Takes what follows the first colon: "tab:organiser" gives "organiser", while "status:"
        // gives an empty text, which clears the filter.
        const QString arg = step.section(u':', 1);
        if (step.startsWith(u"tab:"))
            QTest::mouseClick(h.inbox->tabs()->segment(arg), Qt::LeftButton);
        else if (step.startsWith(u"status:"))
            h.inbox->chooseStatus(arg);
        else if (step.startsWith(u"type:"))
            QTest::keyClicks(h.inbox->searchField()->field(), arg);
        else if (step == u"submit")
            QTest::keyClick(h.inbox->searchField()->field(), Qt::Key_Return);
        else if (step == u"refresh")
            QTest::mouseClick(h.inbox->refreshButton(), Qt::LeftButton);
        if (!step.startsWith(u"type:"))
            ++expected;
        QTRY_COMPARE(h.loads().size(), expected);
    }
    QTRY_VERIFY(h.settled());
    // A typing step meets its expected count at once, so a load it sent late would slip past the
    // check in the loop. This one, made after loading has ended, looks again.
    QCOMPARE(h.loads().size(), expected);
    QCOMPARE(h.loads().last().query.toString(QUrl::FullyDecoded), query);
    // The chip must agree with the filter: active while a status is chosen, otherwise inactive and
    // reading "All statuses".
    if (h.inbox->status().isEmpty()) {
        QCOMPARE(h.inbox->statusChip()->shownText(), u"All statuses"_s);
        QVERIFY(!h.inbox->statusChip()->isActive());
    } else {
        QVERIFY(h.inbox->statusChip()->isActive());
    }
}

// Makes two loads overlap and finish in the wrong order. The answer for the tab that was left
// comes last and must not replace the three-step result of the newer choice: scope, list and task
// count all stay the organiser's.
void AgendaReviewScreenTest::aSlowAnswerForALeftTabIsDropped()
{
    Harness h(serveByScope);
    QTRY_VERIFY(h.settled());
    // The "To review" load starts first and is answered last.
    h.server().setFault("GET", kTasks, RouteFault::delayed(500ms));
    QCoro::Task<> slow = h.inbox->refresh();
    // Waits until the server has received the second request while the delay is still set.
    // Clearing the delay sooner could let the refresh be answered at once, and the loads would no
    // longer overlap.
    QVERIFY(h.server().waitForRequest("GET", kTasks, 2));
    h.server().clearFault("GET", kTasks);
    h.inbox->selectScope(u"organiser"_s);
    QTRY_COMPARE(h.listed(), QStringList{u"org-1"_s});
    // Lets the delayed answer arrive before the final checks; without this wait they would run too
    // early to notice it overwriting the list. The task is moved because QCoro tasks can't be
    // copied.
    waitTask(std::move(slow));
    QCOMPARE(h.loads().size(), 3);
    QCOMPARE(h.inbox->scope(), u"organiser"_s);
    QCOMPARE(h.listed(), QStringList{u"org-1"_s});
    QCOMPARE(h.inbox->tasks().size(), 1);
}

// A 404 on the list counts as "nothing here": it gives the same text as an empty 200 answer and
// isn't an error. The text depends on the scope.
void AgendaReviewScreenTest::emptyAnswersShowTheScopesText_data()
{
    QTest::addColumn<QString>("scope");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("reviewer, empty list")
        << u"reviewer"_s << 200 << u"No agendas are waiting for your review."_s;
    QTest::newRow("reviewer, 404") << u"reviewer"_s << 404 << u"No agendas are waiting for your review."_s;
    QTest::newRow("organiser, 404") << u"organiser"_s << 404 << u"You haven’t sent any agenda for review."_s;
}

void AgendaReviewScreenTest::emptyAnswersShowTheScopesText()
{
    QFETCH(QString, scope);
    QFETCH(int, status);
    QFETCH(QString, text);
    Harness h([&](TestOrgServer& server) { server.routeJson("GET", kTasks, QJsonArray(), status); });
    h.inbox->selectScope(scope);
    // Two loads even in the reviewer rows: the opening one, and the one `selectScope` sends
    // although that scope is already selected.
    QTRY_COMPARE(h.loads().size(), 2);
    QTRY_VERIFY(h.settled());
    QVERIFY(!h.inbox->hasError());
    QCOMPARE(h.inbox->emptyMessage(), text);
}

// The failure is shown in the page itself, not as a bottom message, and a later successful load
// clears both the error state and its text. The normal routes are set up behind the closed gate,
// so opening it is enough for the retry to bring the three tasks.
void AgendaReviewScreenTest::aFailedLoadShowsTheErrorUntilAPullDownSucceeds()
{
    Harness h([](TestOrgServer& server) {
        serveByScope(server);
        // A server that is gone: every connection closes unanswered.
        server.setGate([](const RecordedRequest&) { return false; });
    });
    QTRY_VERIFY(h.settled());
    QVERIFY(h.inbox->hasError());
    QCOMPARE(h.inbox->emptyMessage(), u"Couldn’t load review tasks. Pull down to retry."_s);
    QVERIFY(h.messages->currentMessage().isEmpty());

    // An empty function removes the gate, so requests reach their routes again.
    h.server().setGate({});
    waitTask(h.inbox->refresh());
    QVERIFY(!h.inbox->hasError());
    QCOMPARE(h.listed(), (QStringList{u"rev-1"_s, u"rev-2"_s, u"rev-3"_s}));
    QVERIFY(h.inbox->emptyMessage().isEmpty());
}

// Runs the card rules from server JSON through to widgets. rev-3 has an unknown status word and no
// stage, chain or sender, so it falls back to "Not submitted" and shows neither a place line nor a
// sender.
void AgendaReviewScreenTest::cards_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("place"); // "" for no row
    QTest::addColumn<QString>("pill");  // after the version pill: "action", a decision label, or ""
    QTest::addColumn<QString>("by");
    QTest::newRow("actionable") << u"rev-1"_s << u"In review"_s << u"Legal review · Board agenda approval"_s
                                << u"action"_s << u"by Amira Haddad"_s;
    QTest::newRow("decided, chain only")
        << u"rev-2"_s << u"Approved"_s << u"Board agenda approval"_s << u"Approved"_s << u"by Amira Haddad"_s;
    QTest::newRow("unknown status, no stage, chain or sender")
        << u"rev-3"_s << u"Not submitted"_s << QString() << u"Rejected"_s << QString();
    QTest::newRow("organiser sees no decision")
        << u"org-1"_s << u"Changes requested"_s << u"Legal review · Board agenda approval"_s << QString()
        << u"by Amira Haddad"_s;
}

void AgendaReviewScreenTest::cards()
{
    QFETCH(QString, id);
    QFETCH(QString, status);
    QFETCH(QString, place);
    QFETCH(QString, pill);
    QFETCH(QString, by);
    Harness h(serveByScope);
    if (id.startsWith(u"org"))
        h.inbox->selectScope(u"organiser"_s);
    QTRY_VERIFY(h.card(id));
    QTRY_VERIFY(h.settled());
    // Looked up again now that loading has ended, so the pointer belongs to the finished list.
    TapCard* card = h.card(id);
    QCOMPARE(card->findChild<AppPill*>(u"statusPill"_s)->text(), status);
    // `findChild` gives null for a row that wasn't built, and the comparison turns that into an
    // empty text. The status and version pills are used without such a check, as every card here
    // is expected to have them.
    auto* placeLine = card->findChild<KitText*>(u"placeLine"_s);
    QCOMPARE(placeLine ? placeLine->text() : QString(), place);
    QCOMPARE(card->findChild<AppPill*>(u"versionPill"_s)->text(), u"v2"_s);
    auto* action = card->findChild<AppPill*>(u"actionNeededPill"_s);
    auto* decision = card->findChild<AppPill*>(u"decisionPill"_s);
    QCOMPARE(action ? u"action"_s : decision ? decision->text() : QString(), pill);
    // The expression above prefers the action pill and would hide a decision pill beside it, so
    // this checks that the two never appear together.
    QVERIFY(!(action && decision));
    auto* sender = card->findChild<KitText*>(u"submittedBy"_s);
    QCOMPARE(sender ? sender->text() : QString(), by);
}

void AgendaReviewScreenTest::aClosedTaskPageReloadsTheInbox()
{
    // The task page sends its own requests for history and comments; empty lists let it finish
    // loading.
    Harness h([](TestOrgServer& server) {
        serveByScope(server);
        server.routeJson("GET", u"/api/meetings/{id}/review-history"_s, QJsonArray());
        server.routeJson("GET", u"/api/meetings/{id}/review-comments"_s, QJsonArray());
    });
    QTRY_VERIFY(h.card(u"rev-1"_s));
    QTest::mouseClick(h.card(u"rev-1"_s), Qt::LeftButton);
    QCOMPARE(h.stack->depth(), 2);
    auto* page = qobject_cast<AgendaReviewTaskScreen*>(h.stack->top());
    QVERIFY(page);
    QCOMPARE(page->task().meetingId, u"rev-1"_s);
    QCOMPARE(page->task().myActionableDecisionId, u"dec-1"_s);
    // Opening a task doesn't reload the inbox. The second load may come only after the page is
    // popped, since a review done there can change the list.
    QCOMPARE(h.loads().size(), 1);
    QTRY_VERIFY(!page->isLoading());
    h.stack->pop();
    QTRY_COMPARE(h.loads().size(), 2);
    QTRY_VERIFY(h.settled());
}

// Each row saves three images: the reviewer list, the organiser list and the error view. The
// accessibility check runs on the first of them.
void AgendaReviewScreenTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    Harness h(serveByScope);
    // Language and theme are switched after the screen is already showing, so the images also
    // depend on it following a live change. The language goes through the controller in the
    // member's scope, not directly through `L10n` as in `init`.
    waitTask(h.member.scope->read(localeControllerProvider.notifier)
                 .set(arabic ? AppLanguage::arabic : AppLanguage::english));
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    QTRY_COMPARE(h.listed().size(), 3);
    // Runs the event loop briefly so that pending layout and painting are done before the window
    // is checked and grabbed.
    QTest::qWait(50);
    QVERIFY(expectAccessible(&h.window));
    const QString look = appearanceName(dark, arabic);
    QVERIFY(h.window.grab().save(screenshotPath(u"agenda_review_to_review_"_s + look)));
    h.inbox->selectScope(u"organiser"_s);
    QTRY_COMPARE(h.listed(), QStringList{u"org-1"_s});
    QTest::qWait(50);
    QVERIFY(h.window.grab().save(screenshotPath(u"agenda_review_my_submissions_"_s + look)));
    // Closing the gate makes the next refresh fail, which brings up the error view for the last
    // image.
    h.server().setGate([](const RecordedRequest&) { return false; });
    waitTask(h.inbox->refresh());
    QVERIFY(h.inbox->hasError());
    QTest::qWait(50);
    QVERIFY(h.window.grab().save(screenshotPath(u"agenda_review_error_"_s + look)));
}

QTEST_MAIN(AgendaReviewScreenTest)
#include "tst_agenda_review_screen.moc"
