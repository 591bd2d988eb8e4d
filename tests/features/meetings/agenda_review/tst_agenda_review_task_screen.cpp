/*
 * Drives the agenda-review task page against a test server and checks both what the page shows and
 * the exact JSON it sends. Each test builds a Harness, which sets up the server's routes, pushes
 * the page and waits for its first load; the test then clicks, may answer a dialog found by its
 * object name, and reads back the requests the server recorded. The shared routes answer with
 * success, and the failure tests lay a refusing route over one of them. Page and server work
 * asynchronously, so results are awaited with the QTRY macros, and the blank and cancelled cases
 * wait briefly before checking that nothing was sent.
 */
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_stack.h"
#include "features/meetings/ui/agenda_review_screen.h"
#include "features/meetings/ui/agenda_review_task_screen.h"
#include "features/reviewpack/ui/review_pack_screen.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;

namespace {

// These paths contain the meeting id that reviewTask() sets. Change the id in one place only and
// the page's requests no longer reach the routes.
const QString kHistory = u"/api/meetings/str-2027-01/review-history"_s;
const QString kComments = u"/api/meetings/str-2027-01/review-comments"_s;
const QString kDecide = u"/api/meetings/str-2027-01/approval-decide"_s;

// The default id gives the page its three decision buttons; an empty id gives a task without them.
// The header test reads status InProgress back as "In review" and packVersion 2 as "Reviewing v2".
ReviewTask reviewTask(const QString& decisionId = u"dec-7"_s)
{
    ReviewTask t;
    t.meetingId = u"str-2027-01"_s;
    t.meetingTitle = u"Strategy Offsite 2027"_s;
    t.meetingCode = u"NWH-STR-2027-01"_s;
    t.status = u"InProgress"_s;
    t.chainName = u"Board agenda approval"_s;
    t.stageName = u"Legal review"_s;
    t.packVersion = 2;
    t.submittedByName = u"Amira Haddad"_s;
    t.myActionableDecisionId = decisionId;
    return t;
}

// Builds one comment as the server would send it. A top-level comment passes a null QString as
// parentId, which JSON stores as an empty string, not as null. All comments share one createdOn,
// so no expected order can rest on the time.
QJsonObject comment(const QString& id, const QString& parentId, const QString& author, const QString& body,
                    const QString& visibility = u"Shared"_s, bool mine = false)
{
    return {{u"id"_s, id},
            {u"parentId"_s, parentId},
            {u"authorName"_s, author},
            {u"authorRole"_s, u"Legal"_s},
            {u"body"_s, body},
            {u"visibility"_s, visibility},
            {u"packVersion"_s, 2},
            {u"isMine"_s, mine},
            {u"createdOn"_s, u"2025-03-07T09:05:00"_s}};
}

// A, B, a reply to A and a reply to that reply, in the server's order.
QJsonArray reviewThread()
{
    // rrA answers a reply instead of a top-level comment, and it is the one entry for which the
    // tests expect no tile. B is both private and the user's own, so a single tile covers the
    // private pill and the isMine mark.
    return {comment(u"A"_s, QString(), u"Lucia Ferreira"_s, u"Item 4 needs the capex figures."_s),
            comment(u"rA"_s, u"A"_s, u"Amira Haddad"_s, u"Finance uploads them on Wednesday."_s),
            comment(u"rrA"_s, u"rA"_s, u"Lucia Ferreira"_s, u"Thanks."_s),
            comment(u"B"_s, QString(), u"Sofia Lindqvist"_s, u"Check item 6."_s, u"Private"_s, true)};
}

// Four different actions, one for each dot colour that header() expects, in the same order. The
// entries carry fewer fields as they go on: the second has no occurredOn, the last two have no
// actorName either, and each must still get its dot.
QJsonArray history()
{
    return {QJsonObject{{u"action"_s, u"Submitted"_s},
                        {u"description"_s, u"Agenda submitted for approval"_s},
                        {u"actorName"_s, u"Amira Haddad"_s},
                        {u"occurredOn"_s, u"2025-03-05T08:00:00"_s}},
            QJsonObject{{u"action"_s, u"ChangesRequested"_s},
                        {u"description"_s, u"Legal asked for changes"_s},
                        {u"actorName"_s, u"Lucia Ferreira"_s}},
            QJsonObject{{u"action"_s, u"StageApproved"_s}, {u"description"_s, u"Secretary approved"_s}},
            QJsonObject{{u"action"_s, u"Rejected"_s}, {u"description"_s, u"Chair rejected v1"_s}}};
}

// The routes for a review where everything succeeds. A test that needs a failure calls this first
// and then sets its own route for the same method and path, which has to take the place of the one
// set here.
void serveReview(TestOrgServer& server)
{
    server.routeJson("GET", kHistory, history());
    server.routeJson("GET", kComments, reviewThread());
    server.routeJson("POST", kDecide, QJsonObject{{u"status"_s, u"InProgress"_s}});
}

// Holds the window, the signed-in member with its server, and the page under test. The accessors
// below read the live page and the server's record on every call, so they can be polled inside
// QTRY macros.
struct Harness : PageWindow {
    MemberScope member{memberSession(u"Sofia Lindqvist"_s)};
    AgendaReviewTaskScreen* page = nullptr;

    // The routes must be in place before the page is pushed, because the first load would
    // otherwise find no answers. A failed wait here returns from the constructor only, so the test
    // body still runs after it.
    explicit Harness(const std::function<void(TestOrgServer&)>& prepare, ReviewTask task = reviewTask())
    {
        prepare(member.server);
        page = push(new AgendaReviewTaskScreen(*member.scope, std::move(task)));
        showWindow(QSize(720, 900));
        QTRY_VERIFY(!page->isLoading());
    }
    // The pages use the member's scope, and members are destroyed before the PageWindow base.
    // Closing the pages in the destructor's body removes them while scope and server still exist.
    ~Harness() { closePages(); }

    TestOrgServer& server() { return member.server; }
    QPushButton* button(const QString& name) const { return page->findChild<QPushButton*>(name); }
    // The bodies of the decision requests so far, in recorded order. An empty list means that no
    // decision was sent.
    QList<QJsonObject> decisions() const
    {
        QList<QJsonObject> out;
        for (const RecordedRequest& r : member.server.requests("POST", kDecide))
            out.append(r.json().toObject());
        return out;
    }
    // One entry per tile in the page's own order: the comment id, with "/reply" added when the
    // tile is marked as a reply. Comment A reads "A" and its reply reads "rA/reply", so one list
    // comparison checks order and nesting together.
    QStringList tiles() const
    {
        QStringList out;
        for (QWidget* t : page->commentTiles())
            out.append(t->property("commentId").toString() +
                       (t->property("isReply").toBool() ? u"/reply"_s : QString()));
        return out;
    }
    // Null when the page has no tile for that id. The tests use the result directly, so they ask
    // only for ids that their thread is expected to show.
    QWidget* tile(const QString& id) const
    {
        for (QWidget* t : page->commentTiles()) {
            if (t->property("commentId").toString() == id)
                return t;
        }
        return nullptr;
    }
};

// The open dialog of that object name, once it shows; null when none shows.
FieldsDialog* openDialog(const QString& name)
{
    FieldsDialog* found = nullptr;
    // Polls because the dialog need not be open yet when the click returns. The visibility check
    // passes over a dialog of the same name that is already closed but not yet deleted, as can
    // happen when a test opens two in a row.
    const bool shown = QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<FieldsDialog*>(w);
            if (d && d->objectName() == name && d->isVisible())
                found = d;
        }
        return found != nullptr;
    });
    return shown ? found : nullptr;
}

// Answers the open dialog: its field's text, then Submit (true) or Cancel (false).
void answer(const QString& name, const QString& text, bool confirm)
{
    // A failed QVERIFY leaves only this helper, not the calling test. The text is set for Cancel
    // too, which lets the tests see what becomes of text that was typed and then abandoned.
    FieldsDialog* dialog = openDialog(name);
    QVERIFY(dialog);
    dialog->setText(0, text);
    (confirm ? dialog->okButton() : dialog->cancelButton())->click();
}

} // namespace

// The agenda-review task page: decisions and their notes, the ordered comment thread, posting comments
// and replies, the timeline and the way into the pack.
class AgendaReviewTaskScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test and every data row. Language and theme are global, so
    // without the reset a dark or Arabic screenshot row would carry over into whatever runs next,
    // and the English texts compared here would no longer match.
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void header();
    void decisionsSendTheirWordAndNote_data();
    void decisionsSendTheirWordAndNote();
    void aBlankNoteSendsNothing();
    void aCancelledNoteIsNotSentWithALaterApproval();
    void aFailedDecisionShowsTheServersText();
    void noDecisionRowWithoutADecisionId();
    void commentsAreThreadedInOrder();
    void aPrivateReplyIsPostedAndShownAsPrivate();
    void aCancelledReplyLeavesItsTextInTheComposer();
    void aRefusedCommentKeepsTheText();
    void aFailedTimelineKeepsTheComments();
    void reviewAndAnnotateOpensThePackAsFeedback();
    void screenshots_data() { addAppearanceRows(); }
    void screenshots();
};

void AgendaReviewTaskScreenTest::header()
{
    // The same task without its three optional fields, so that the loop checks the header both
    // with and without them.
    ReviewTask bare = reviewTask();
    bare.chainName.clear();
    bare.meetingCode.clear();
    bare.submittedByName.clear();
    for (const ReviewTask& task : {reviewTask(), bare}) {
        Harness h(serveReview, task);
        QCOMPARE(h.page->findChild<AppPill*>(u"statusPill"_s)->text(), u"In review"_s);
        QCOMPARE(h.page->findChild<AppPill*>(u"reviewingPill"_s)->text(), u"Reviewing v2"_s);
        auto* chain = h.page->findChild<AppPill*>(u"chainPill"_s);
        auto* code = h.page->findChild<AppPill*>(u"codePill"_s);
        auto* by = h.page->findChild<KitText*>(u"submittedBy"_s);
        // A widget that does not exist reads as an empty string. The same three comparisons
        // therefore serve both tasks: the full one expects the text, the bare one expects nothing
        // to show.
        QCOMPARE(chain ? chain->text() : QString(), task.chainName);
        QCOMPARE(code ? code->text() : QString(), task.meetingCode);
        QCOMPARE(by ? by->text() : QString(),
                 task.submittedByName.isEmpty() ? QString() : u"Submitted by Amira Haddad"_s);
        // The timeline's dots by action.
        QStringList dots;
        for (QWidget* dot : h.page->findChildren<QWidget*>(u"timelineDot"_s))
            dots.append(dot->property("dotColor").value<QColor>().name());
        // The colours follow history(): submitted, changes requested, stage approved, rejected. A
        // missing or reordered entry fails here as well as a wrong colour.
        QCOMPARE(dots, (QStringList{u"#0078ae"_s, u"#e08600"_s, u"#1f7d32"_s, u"#b3261e"_s}));
    }
}

void AgendaReviewTaskScreenTest::decisionsSendTheirWordAndNote_data()
{
    QTest::addColumn<QString>("button");
    // When it is not empty, this is also the window title the dialog must have. Approving asks for
    // no note and so opens no dialog.
    QTest::addColumn<QString>("dialog"); // "" for none
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("decision");
    QTest::newRow("approve") << u"approveButton"_s << QString() << QString() << u"Approved"_s;
    // The spaces around the note are deliberate: the request must carry "Update item 4.", trimmed
    // at both ends.
    QTest::newRow("changes") << u"changesButton"_s << u"Request changes"_s << u"  Update item 4.  "_s
                             << u"ChangesRequested"_s;
    QTest::newRow("reject") << u"rejectButton"_s << u"Reject agenda"_s << u"Not this quarter."_s
                            << u"Rejected"_s;
}

void AgendaReviewTaskScreenTest::decisionsSendTheirWordAndNote()
{
    QFETCH(QString, button);
    QFETCH(QString, dialog);
    QFETCH(QString, note);
    QFETCH(QString, decision);
    Harness h(serveReview);
    h.button(button)->click();
    if (!dialog.isEmpty()) {
        FieldsDialog* d = openDialog(u"decisionNoteDialog"_s);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), dialog);
        answer(u"decisionNoteDialog"_s, note, true);
    }
    QTRY_COMPARE(h.decisions().size(), 1);
    // Compares the whole body, so an extra or missing key fails too. For an approval the comment
    // key is still sent, with an empty string.
    QCOMPARE(h.decisions().first(),
             (QJsonObject{
                 {u"decisionId"_s, u"dec-7"_s}, {u"decision"_s, decision}, {u"comment"_s, note.trimmed()}}));
    QTRY_COMPARE(h.messages->currentMessage(), u"Decision recorded."_s);
    // The first request came from the initial load, so the second one shows that a recorded
    // decision reloads the timeline. The wait after it lets that reload finish before the buttons
    // are checked.
    QTRY_COMPARE(h.server().requests("GET", kHistory).size(), 2);
    QTRY_VERIFY(!h.page->isLoading() && !h.page->isBusy());
    // The task is not asked for again: the row and the header stay as they were.
    QCOMPARE(h.page->decisionButtons().size(), 3);
    QVERIFY(h.button(u"approveButton"_s)->isEnabled());
    QCOMPARE(h.page->findChild<AppPill*>(u"statusPill"_s)->text(), u"In review"_s);
}

// Both decisions that ask for a note refuse an empty one: whitespace with a line break counts as
// blank for the change request, and so does no text at all for the rejection. Submit is pressed in
// both cases, so it is the blank note that stops the request.
void AgendaReviewTaskScreenTest::aBlankNoteSendsNothing()
{
    Harness h(serveReview);
    h.button(u"changesButton"_s)->click();
    answer(u"decisionNoteDialog"_s, u"   \n "_s, true);
    h.button(u"rejectButton"_s)->click();
    answer(u"decisionNoteDialog"_s, QString(), true);
    // There is no event to wait for when nothing should happen, so the test gives a stray request
    // time to arrive before it checks.
    QTest::qWait(50);
    QVERIFY(h.decisions().isEmpty());
    QVERIFY(h.messages->currentMessage().isEmpty());
    QVERIFY(!h.page->isBusy());
}

// Guards against a note that outlives its dialog. The approval that follows the cancelled change
// request must go out with an empty comment, not with the text typed earlier.
void AgendaReviewTaskScreenTest::aCancelledNoteIsNotSentWithALaterApproval()
{
    Harness h(serveReview);
    h.button(u"changesButton"_s)->click();
    answer(u"decisionNoteDialog"_s, u"Typed, then thought better of it"_s, false);
    QTest::qWait(20);
    QVERIFY(h.decisions().isEmpty());
    h.button(u"approveButton"_s)->click();
    QTRY_COMPARE(h.decisions().size(), 1);
    QCOMPARE(h.decisions().first().value(u"comment"_s).toString(), QString());
    QCOMPARE(h.decisions().first().value(u"decision"_s).toString(), u"Approved"_s);
}

void AgendaReviewTaskScreenTest::aFailedDecisionShowsTheServersText()
{
    Harness h([](TestOrgServer& server) {
        serveReview(server);
        // Replaces the successful answer from serveReview(), so it has to come after that call.
        server.routeJson("POST", kDecide,
                         QJsonObject{{u"message"_s, u"This decision is no longer yours to take."_s}}, 409);
    });
    h.button(u"approveButton"_s)->click();
    QTRY_COMPARE(h.messages->currentMessage(), u"This decision is no longer yours to take."_s);
    QTRY_VERIFY(!h.page->isBusy());
    // Still only the request from the initial load: a refused decision does not reload the
    // timeline, and the three buttons stay so the user can try again.
    QCOMPARE(h.server().requests("GET", kHistory).size(), 1);
    QCOMPARE(h.page->decisionButtons().size(), 3);
}

void AgendaReviewTaskScreenTest::noDecisionRowWithoutADecisionId()
{
    Harness h(serveReview, reviewTask(QString()));
    QVERIFY(h.page->decisionButtons().isEmpty());
    // Without a decision id the buttons are not created at all, instead of being shown disabled.
    // The two buttons that open the pack do not depend on the id.
    QVERIFY(!h.button(u"approveButton"_s));
    QVERIFY(h.button(u"reviewPackButton"_s)->isEnabled());
    QVERIFY(h.button(u"originalButton"_s)->isEnabled());
}

void AgendaReviewTaskScreenTest::commentsAreThreadedInOrder()
{
    Harness h(serveReview);
    // Both top-level comments come before the reply, although the server sent rA ahead of B. rrA
    // is absent, since its parent is itself a reply; replies also have no reply button, so the
    // page offers no way to nest deeper.
    QCOMPARE(h.tiles(), (QStringList{u"A"_s, u"B"_s, u"rA/reply"_s}));
    QVERIFY(h.tile(u"A"_s)->findChild<QPushButton*>(u"replyButton"_s));
    QVERIFY(!h.tile(u"rA"_s)->findChild<QPushButton*>(u"replyButton"_s));
    QVERIFY(h.tile(u"B"_s)->findChild<AppPill*>(u"privatePill"_s));
    QVERIFY(!h.tile(u"A"_s)->findChild<AppPill*>(u"privatePill"_s));
    QVERIFY(h.tile(u"B"_s)->findChild<QWidget*>(u"commentBox"_s)->property("isMine").toBool());
    // A reply is set in by 24 pixels on its left, and a top-level comment by none.
    QCOMPARE(h.tile(u"rA"_s)->layout()->contentsMargins().left(), 24);
    QCOMPARE(h.tile(u"A"_s)->layout()->contentsMargins().left(), 0);
    QVERIFY(!h.page->findChild<KitText*>(u"commentsEmpty"_s));
}

void AgendaReviewTaskScreenTest::aPrivateReplyIsPostedAndShownAsPrivate()
{
    // The route handlers hold this array by reference. Declared before the harness, it is
    // destroyed after the server that uses it.
    QJsonArray comments = reviewThread();
    Harness h([&](TestOrgServer& server) {
        serveReview(server);
        server.route("GET", kComments,
                     [&comments](const RecordedRequest&) { return TestResponse::json(comments); });
        // Acts as a small store: the posted comment is appended, so a later GET returns it too.
        // Parent, body and visibility are taken from the request, which means the new tile can
        // only look right if the page sent them correctly.
        server.route("POST", kComments, [&comments](const RecordedRequest& r) {
            const QJsonObject sent = r.json().toObject();
            QJsonObject stored =
                comment(u"rA2"_s, sent.value(u"parentId"_s).toString(), u"Sofia Lindqvist"_s,
                        sent.value(u"body"_s).toString(), sent.value(u"visibility"_s).toString(), true);
            comments.append(stored);
            return TestResponse::json(stored);
        });
    });
    // The comment box shows a whole line without a scroll bar; the switch stands beside its words.
    QPlainTextEdit* box = h.page->composer();
    QTRY_VERIFY(box->isVisible());
    QVERIFY(box->viewport()->height() >= box->fontMetrics().lineSpacing());
    QVERIFY(!box->verticalScrollBar()->isVisible());
    auto* words = h.page->findChild<KitText*>(u"sharingText"_s);
    // Maps both widgets to window coordinates, since they may have different parents. The switch
    // must start within 16 pixels of where the words end, on either side.
    const auto left = [](QWidget* w) { return w->mapTo(w->window(), QPoint()).x(); };
    QVERIFY(std::abs(left(h.page->sharedSwitch()) - (left(words) + words->width())) <= 16);
    // The switch starts as shared, so one click makes it private. The reply dialog is then sent
    // with this state, which is where "Private" in the request comes from.
    h.page->sharedSwitch()->click();
    QVERIFY(!h.page->isShared());
    QCOMPARE(h.page->findChild<KitText*>(u"sharingText"_s)->text(), u"Private (organiser only)"_s);
    h.page->composer()->setPlainText(u"draft"_s);
    h.tile(u"A"_s)->findChild<QPushButton*>(u"replyButton"_s)->click();
    FieldsDialog* dialog = openDialog(u"replyDialog"_s);
    QVERIFY(dialog);
    // Opening a reply empties the composer: the draft set just before is gone while the dialog is
    // open, and it does not come back after the reply is posted.
    QVERIFY(h.page->commentText().isEmpty());
    answer(u"replyDialog"_s, u"Noted — I will check the figures."_s, true);
    QTRY_COMPARE(h.server().requests("POST", kComments).size(), 1);
    QCOMPARE(h.server().requests("POST", kComments).first().json().toObject(),
             (QJsonObject{{u"body"_s, u"Noted — I will check the figures."_s},
                          {u"parentId"_s, u"A"_s},
                          {u"visibility"_s, u"Private"_s}}));
    QTRY_COMPARE(h.tiles(), (QStringList{u"A"_s, u"B"_s, u"rA/reply"_s, u"rA2/reply"_s}));
    QVERIFY(h.tile(u"rA2"_s)->findChild<AppPill*>(u"privatePill"_s));
    QVERIFY(h.page->commentText().isEmpty());
}

void AgendaReviewTaskScreenTest::aCancelledReplyLeavesItsTextInTheComposer()
{
    Harness h(serveReview);
    h.tile(u"B"_s)->findChild<QPushButton*>(u"replyButton"_s)->click();
    answer(u"replyDialog"_s, u"Half a thought"_s, false);
    // The cancelled text moves into the composer, where the user can go on with it, and no request
    // is made.
    QTRY_COMPARE(h.page->commentText(), u"Half a thought"_s);
    QTest::qWait(20);
    QVERIFY(h.server().requests("POST", kComments).isEmpty());
}

void AgendaReviewTaskScreenTest::aRefusedCommentKeepsTheText()
{
    Harness h([](TestOrgServer& server) {
        serveReview(server);
        server.routeJson("POST", kComments, QJsonObject{{u"message"_s, u"Comments are closed"_s}}, 400);
    });
    h.page->composer()->setPlainText(u"  Please add the appendix.  "_s);
    QTest::mouseClick(h.page->postButton(), Qt::LeftButton);
    QTRY_COMPARE(h.messages->currentMessage(), u"Could not post comment."_s);
    QTRY_VERIFY(!h.page->isBusy());
    // The body is sent trimmed and has no parentId key, because this is a top-level comment. The
    // composer below must still hold the text with its spaces, exactly as typed.
    QCOMPARE(h.server().requests("POST", kComments).first().json().toObject(),
             (QJsonObject{{u"body"_s, u"Please add the appendix."_s}, {u"visibility"_s, u"Shared"_s}}));
    QCOMPARE(h.page->commentText(), u"  Please add the appendix.  "_s);
    QVERIFY(h.page->postButton()->isEnabled());
}

void AgendaReviewTaskScreenTest::aFailedTimelineKeepsTheComments()
{
    Harness h([](TestOrgServer& server) {
        serveReview(server);
        server.routeJson("GET", kHistory, QJsonObject(), 500);
    });
    // A failed history request counts as an empty timeline: the page finishes loading, shows its
    // empty text and raises no message, while the three comment tiles appear as usual.
    QVERIFY(h.page->history().isEmpty());
    QCOMPARE(h.page->findChild<KitText*>(u"timelineEmpty"_s)->text(), u"No activity yet."_s);
    QCOMPARE(h.tiles().size(), 3);
    QVERIFY(h.messages->currentMessage().isEmpty());
}

void AgendaReviewTaskScreenTest::reviewAndAnnotateOpensThePackAsFeedback()
{
    Harness h(serveReview);
    h.button(u"reviewPackButton"_s)->click();
    auto* reader = qobject_cast<ReviewPackScreen*>(h.stack->top());
    QVERIFY(reader);
    QCOMPARE(reader->params().meetingId, u"str-2027-01"_s);
    QCOMPARE(reader->params().title, u"Strategy Offsite 2027"_s);
    QVERIFY(reader->params().reviewFeedback);
    QVERIFY(reader->params().linksEnabled);
    QVERIFY(reader->params().canAnnotate);
    QVERIFY(!reader->params().preferFinal);
    // Counted just before leaving the reader, so the check is for one further request however many
    // came earlier. Coming back to the page must load the comments again, as they may have changed
    // while the pack was open.
    const qsizetype before = h.server().requests("GET", kComments).size();
    h.stack->pop();
    QTRY_COMPARE(h.server().requests("GET", kComments).size(), before + 1);
    QTRY_VERIFY(!h.page->isLoading());
}

void AgendaReviewTaskScreenTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    Harness h(serveReview);
    // The harness has already loaded the page in English and the light theme. Language and theme
    // are switched afterwards, and the reload with the short wait lets the page settle before it
    // is checked and grabbed.
    waitTask(h.member.scope->read(localeControllerProvider.notifier)
                 .set(arabic ? AppLanguage::arabic : AppLanguage::english));
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    waitTask(h.page->reload());
    QTest::qWait(50);
    QVERIFY(expectAccessible(&h.window));
    QVERIFY(h.window.grab().save(screenshotPath(u"agenda_review_task_"_s + appearanceName(dark, arabic))));
}

QTEST_MAIN(AgendaReviewTaskScreenTest)
#include "tst_agenda_review_task_screen.moc"
