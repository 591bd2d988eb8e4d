/*
 * Runs the review-room list and detail pages against a fake organisation and checks what the user
 * sees, what is posted and what the organisation then holds. A test builds a Harness, opens a page
 * and drives it by clicks, dialogs, sheets and direct calls. Replies come in through the event
 * loop, so QTRY_ waits stand between an action and the check that depends on it. bodyText folds a
 * submit body into one short line, which the data rows spell out as the expected value. Language
 * is global state, so cleanup puts it back after each test.
 */
#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/tap_card.h"
#include "features/review_rooms/ui/review_room_detail_screen.h"
#include "features/review_rooms/ui/review_room_parts.h"
#include "features/review_rooms/ui/review_rooms_screen.h"
#include "support/fake_organisation.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kList = u"/ReviewRooms/MyTasks/List"_s;
const QString kSubmit = u"/ReviewRooms/MyTasks/Submit"_s;
const QString kSetStatus = u"/ReviewRooms/MyTasks/SetOverallStatus"_s;
// A route pattern with a placeholder, so one handler answers for whichever room the detail page
// asks about.
const QString kAnnotations = u"/api/live-workspace/{id}/annotations"_s;

// A document covers the pages from start to start + pages - 1 of the pack: start 4 with 5 pages
// means pages 4 to 8. The archive id is derived from the id, so d1 gets arch-d1.
QJsonObject doc(const QString& id, int start, int pages, const QString& status)
{
    return {{u"reviewRoomDocumentId"_s, id},   {u"documentArchiveId"_s, u"arch-"_s + id},
            {u"title"_s, u"Document "_s + id}, {u"startPageNumber"_s, start},
            {u"pageCount"_s, pages},           {u"reviewStatus"_s, status}};
}

// The three documents lie end to end: d1 on pages 1 to 3, d2 on 4 to 8, d3 on 9 and 10. The
// sign-off tests depend on these ranges to tell which document a signature belongs to.
QJsonArray threeDocs(const QString& a = u"Pending"_s, const QString& b = u"Pending"_s,
                     const QString& c = u"Pending"_s)
{
    return {doc(u"d1"_s, 1, 3, a), doc(u"d2"_s, 4, 5, b), doc(u"d3"_s, 9, 2, c)};
}

// The reviewer id is derived from the room id, so room "rv" is sent as "rv-rv" in the expected
// texts. The overdue flag is set on its own and does not follow from the due date.
QJsonObject task(const QString& id, const QString& title, const QString& purpose, const QString& status,
                 const QJsonValue& due = QJsonValue(), bool overdue = false, const QJsonValue& percent = 0,
                 const QJsonArray& documents = {})
{
    QJsonObject o{{u"roomId"_s, id},
                  {u"roomTitle"_s, title},
                  {u"purpose"_s, purpose},
                  {u"reviewerId"_s, u"rv-"_s + id},
                  {u"reviewerStatus"_s, status},
                  {u"isOverdue"_s, overdue},
                  {u"completionPercent"_s, percent},
                  {u"documents"_s, documents}};
    // Without a date the key is left out altogether instead of being sent as null.
    if (!due.isNull())
        o.insert(u"dueDate"_s, due);
    return o;
}

// Dates are counted from the current time, so that a room due tomorrow stays due tomorrow whenever
// the tests run. The text is in UTC.
QString inDays(int days)
{
    return QDateTime::currentDateTimeUtc().addDays(days).toString(Qt::ISODate);
}

// Review tasks of every shape the list orders and colours.
QJsonArray listFixture()
{
    // The odd values are deliberate inputs for listCards: percentages of 130 and -5 lie outside
    // the range, "Escalated" is no known status, one status is empty and one is in lower case.
    // r-same1 and r-same2 share a day, so their titles decide the order.
    return {
        task(u"r-late"_s, u"zeta overdue, undated"_s, u"ForReview"_s, u"Pending"_s, QJsonValue(), true),
        task(u"r-soon"_s, u"Beta due tomorrow"_s, u"ForReview"_s, u"returnedwithcomments"_s, inDays(1), false,
             130),
        task(u"r-none"_s, u"Alpha undated"_s, u"ForReview"_s, u"Escalated"_s, QJsonValue(), false, -5),
        task(u"r-same1"_s, u"delta same day"_s, u"ForReview"_s, u""_s, inDays(3)),
        task(u"r-same2"_s, u"Charlie same day"_s, u"ForReview"_s, u"InProgress"_s, inDays(3)),
        task(u"r-lower"_s, u"lower-case purpose"_s, u"forreview"_s, u"Pending"_s),
        task(u"a-1"_s, u"Approval one"_s, u"ForApproval"_s, u"Approved"_s, inDays(2), false, 100),
        task(u"s-1"_s, u"Sign-off one"_s, u"ForSignOff"_s, u"Pending"_s),
        task(u"s-2"_s, u"Sign-off two"_s, u"ForSignOff"_s, u"SignedOff"_s),
    };
}

// Member order matters: org is built on member.server, so member has to be declared first. A test
// may change annotations after construction, but before it opens a detail page.
struct Harness : testing::PageWindow {
    testing::MemberScope member{testing::memberSession(u"Daniel Okafor"_s)};
    testing::FakeOrganisation org{member.server, u"amira@northwind.example"_s};
    QJsonArray annotations;

    Harness()
    {
        for (const QJsonValue& room : listFixture())
            org.addReviewRoom(room.toObject());
        // The handler reads the field when a request arrives, not when the route is set, so it
        // answers with whatever the test has stored by then.
        member.server.route("GET", kAnnotations,
                            [this](const RecordedRequest&) { return TestResponse::json(annotations); });
        showWindow(QSize(1000, 1100));
    }

    // Runs before the members are destroyed, so the pages are closed while the server and the
    // scope they use still exist.
    ~Harness() { closePages(); }

    ReviewRoomsScreen* openList() { return PageWindow::open(new ReviewRoomsScreen(*member.scope)); }

    // The detail page of a room the organisation holds.
    ReviewRoomDetailScreen* openDetail(const QJsonObject& json)
    {
        // The organisation and the page start from the same JSON, so a submit from the page finds
        // its room and the test can read the stored result back with reviewRoom.
        org.addReviewRoom(json);
        stack->push(new QWidget); // something to go back to
        return PageWindow::open(new ReviewRoomDetailScreen(*member.scope, ReviewRoomTask::fromJson(json)));
    }

    QList<RecordedRequest> posts(const QString& path) const { return member.server.requests("POST", path); }
    // Counts the reads of the list so far. The cast gives QTRY_COMPARE two operands of the same
    // type.
    int reads() const { return int(member.server.requests("GET", kList).size()); }
};

// The statuses and the order of a submit body, without its time.
QString bodyText(const RecordedRequest& r)
{
    // The parts are reviewer id, status, document statuses, overall status and the reviewed mark,
    // as in "rv-rv|Rejected|d1=Pending,d2=Approved,d3=Pending|Rejected|open". A "-" in first place
    // means the reviewerId key is absent, which an empty id would not show.
    const QJsonObject body = r.json().toObject();
    // The note is a JSON text inside the JSON body, so it takes a second parse.
    const QJsonObject note =
        QJsonDocument::fromJson(body.value(u"decisionNote"_s).toString().toUtf8()).object();
    QStringList statuses;
    // The note's statuses in the order written.
    const QString raw = body.value(u"decisionNote"_s).toString();
    for (const QString& key : note.value(u"documentStatuses"_s).toObject().keys())
        statuses.append(key);
    // QJsonObject hands out its keys sorted, so the written order is recovered from where each id
    // first occurs in the raw text. That works as long as no id also appears earlier in the note
    // as part of something else.
    std::sort(statuses.begin(), statuses.end(),
              [&](const QString& a, const QString& b) { return raw.indexOf(a) < raw.indexOf(b); });
    // Has to follow the sort, which looks for the bare ids; "d1=Pending" would not be found in the
    // raw text.
    for (QString& key : statuses)
        key += u'=' + note.value(u"documentStatuses"_s).toObject().value(key).toString();
    return u"%1|%2|%3|%4|%5"_s.arg(
        body.contains(u"reviewerId"_s) ? body.value(u"reviewerId"_s).toString() : u"-"_s,
        body.value(u"status"_s).toString(), statuses.join(u','), note.value(u"overallStatus"_s).toString(),
        body.value(u"markReviewed"_s).toBool() ? u"reviewed"_s : u"open"_s);
}

// The review statuses of a room's documents, in the room's order ("d1=Pending,d2=SignedOff,…").
QString documentStatuses(const QJsonObject& room)
{
    // Same form as the third part of bodyText, so the stored room can be compared with what was
    // sent.
    QStringList out;
    for (const QJsonValue& d : room.value(u"documents"_s).toArray())
        out.append(d[u"reviewRoomDocumentId"_s].toString() + u'=' + d[u"reviewStatus"_s].toString());
    return out.join(u',');
}

// Returns null when no sheet is showing. The visibility check passes over a sheet that was
// dismissed but still exists as a widget.
KitModalSheet* openSheet()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* s = qobject_cast<KitModalSheet*>(w); s && s->isVisible())
            return s;
    return nullptr;
}

void clickInSheet(const QString& name)
{
    KitModalSheet* sheet = openSheet();
    // A failed check in a helper leaves only the helper; the calling test is marked as failed but
    // runs on.
    QVERIFY(sheet);
    auto* row = sheet->findChild<QAbstractButton*>(name);
    QVERIFY2(row, qPrintable(name));
    row->click();
}

// Returns a copy, so it stays usable when the page changes its task. The index must be within the
// room's documents.
ReviewRoomDocument documentOf(ReviewRoomDetailScreen* page, int index)
{
    return page->task().documents.at(index);
}

} // namespace

class ReviewRoomScreensTest : public QObject {
    Q_OBJECT

private slots:
    // The other tests compare English texts, so the Arabic screenshot rows must not leave their
    // language behind, not even when a check fails half-way.
    void cleanup() { L10n::setLanguage(AppLanguage::english); }
    void listTabsFiltersAndOrder();
    void listCards();
    void listOpensTheDetail();
    void ticksAndSave();
    void discardGuard();
    void decisions_data();
    void decisions();
    void failedSubmitStays();
    void signOffRoom();
    void documentActions();
    void coverLinks_data();
    void coverLinks();
    void screenshots_data();
    void screenshots();
};

void ReviewRoomScreensTest::listTabsFiltersAndOrder()
{
    Harness h;
    ReviewRoomsScreen* list = h.openList();
    QTRY_COMPARE(list->body()->view(), AsyncValueWidget::View::data);
    auto tabText = [&](const QString& p) { return list->tabs()->segment(p)->text(); };
    // Six fixture rooms are meant for review, but r-lower spells its purpose "forreview" and the
    // match is exact, which leaves five.
    QCOMPARE(tabText(u"ForReview"_s), u"Review (5)"_s); // the lower-case purpose is in no tab
    QCOMPARE(tabText(u"ForApproval"_s), u"Approval (1)"_s);
    QCOMPARE(tabText(u"ForSignOff"_s), u"Sign-off (2)"_s);
    // Overdue first, dated by date then title without case, undated last.
    QCOMPARE(list->listedIds(),
             (QStringList{u"r-late"_s, u"r-soon"_s, u"r-same2"_s, u"r-same1"_s, u"r-none"_s}));

    // Filter and search outlive a change of tab. No room under ForReview is completed, so the list
    // is empty; under ForApproval the same filter finds a-1, which is approved.
    testing::chooseFromMenu(list->statusChip(), u"completed"_s);
    QCOMPARE(list->view().statusFilter, u"completed"_s);
    QCOMPARE(list->listedIds(), QStringList());
    QVERIFY(list->body()->current()->findChild<EmptyState*>(u"reviewRoomsEmpty"_s));
    list->selectPurpose(u"ForApproval"_s);
    QCOMPARE(list->listedIds(), QStringList{u"a-1"_s});
    // The text is trimmed and compared without case, so this finds "Sign-off two" once the tab is
    // switched. Here in the approval tab nothing matches.
    list->setSearch(u"  TWO "_s);
    QCOMPARE(list->listedIds(), QStringList());
    list->selectPurpose(u"ForSignOff"_s);
    QCOMPARE(list->listedIds(), QStringList{u"s-2"_s});
    // The counts ignore the filter and the search.
    QCOMPARE(tabText(u"ForReview"_s), u"Review (5)"_s);
    // Blanks alone count as no search, and the menu entry with an empty value is stored as "all";
    // with both cleared, s-1 is back in the list.
    list->setSearch(u"   "_s);
    testing::chooseFromMenu(list->statusChip(), QString());
    QCOMPARE(list->view().statusFilter, u"all"_s);
    QCOMPARE(list->listedIds(), (QStringList{u"s-1"_s, u"s-2"_s}));

    // Refresh reads the list again.
    const int before = h.reads();
    list->refreshButton()->click();
    QTRY_COMPARE(h.reads(), before + 1);
}

void ReviewRoomScreensTest::listCards()
{
    Harness h;
    ReviewRoomsScreen* list = h.openList();
    QTRY_COMPARE(list->body()->view(), AsyncValueWidget::View::data);
    // Looks the card up anew on each call, so no card pointer has to survive a change of tab or a
    // refresh.
    auto card = [&](const QString& id) {
        return list->body()->current()->findChild<ReviewRoomTaskCard*>(u"reviewRoomCard_"_s + id);
    };
    // Pending serves as the reference colour: a returned room and one with an unknown status must
    // both get it.
    const QColor orange = reviewStatusColor(u"Pending"_s);
    QCOMPARE(card(u"r-soon"_s)->pillText(), u"Returned with comments"_s);
    QCOMPARE(card(u"r-soon"_s)->pillColor(), orange);
    // 130 percent is capped to a full bar, and the -5 of r-none further down is raised to an empty
    // one.
    QCOMPARE(card(u"r-soon"_s)->progress(), 1.0);
    // An unknown status is shown as it came, while the empty one of r-same1 reads as "Pending".
    QCOMPARE(card(u"r-none"_s)->pillText(), u"Escalated"_s);
    QCOMPARE(card(u"r-none"_s)->pillColor(), orange);
    QCOMPARE(card(u"r-none"_s)->progress(), 0.0);
    QCOMPARE(card(u"r-same1"_s)->pillText(), u"Pending"_s);
    QCOMPARE(card(u"r-same2"_s)->pillColor(), QColor::fromRgb(0xFF0078AE));
    // Overdue but undated: with no date to show, the due text stays empty.
    QCOMPARE(card(u"r-late"_s)->dueText(), QString());
    // Only the beginning is compared because the date moves with the day of the run.
    QVERIFY(card(u"r-soon"_s)->dueText().startsWith(u"Due "_s));
    list->selectPurpose(u"ForApproval"_s);
    QCOMPARE(card(u"a-1"_s)->pillColor(), QColor::fromRgb(KitPalette::kGreen));

    // A fixed date lets the full text be compared. Ten o'clock UTC falls on 5 March from UTC-10 to
    // UTC+13, so the day does not hang on the time zone in that range.
    h.org.addReviewRoom(
        task(u"o"_s, u"Overdue"_s, u"ForReview"_s, u"Pending"_s, u"2026-03-05T10:00:00Z"_s, true));
    list->refresh();
    list->selectPurpose(u"ForReview"_s);
    // The new room arrives with the reply to refresh, so its card has to be waited for before it
    // is used.
    QTRY_VERIFY(card(u"o"_s));
    QCOMPARE(card(u"o"_s)->dueText(), u"Overdue • 5 Mar 2026"_s);
}

void ReviewRoomScreensTest::listOpensTheDetail()
{
    Harness h;
    ReviewRoomsScreen* list = h.openList();
    QTRY_COMPARE(list->body()->view(), AsyncValueWidget::View::data);
    auto* card = list->body()->current()->findChild<ReviewRoomTaskCard*>(u"reviewRoomCard_r-soon"_s);
    QVERIFY(card);
    auto* surface = card->findChild<AppListCard*>();
    QVERIFY(surface);
    // A real mouse click near the corner of the surface shows that the card itself reacts, not
    // just a button on it.
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(20, 20));
    // The cast gives null when another kind of page is on top, which the next check reports.
    // Nothing is waited for: the page must be there as soon as the click returns.
    auto* detail = qobject_cast<ReviewRoomDetailScreen*>(h.stack->top());
    QVERIFY(detail);
    QCOMPARE(detail->task().roomId, u"r-soon"_s);
}

void ReviewRoomScreensTest::ticksAndSave()
{
    Harness h;
    // d3 started as "InProgress": unticking brings it back as "Pending", which stays a change.
    ReviewRoomDetailScreen* page =
        h.openDetail(task(u"rv"_s, u"Review"_s, u"ForReview"_s, u"InProgress"_s, QJsonValue(), false, 0,
                          threeDocs(u"Pending"_s, u"Pending"_s, u"InProgress"_s)));
    QVERIFY(!page->isDirty());
    // The save button exists only while there is something to save, so a caller has to expect null
    // here.
    QVERIFY(!page->saveButton());
    page->toggleDoc(documentOf(page, 0));
    QCOMPARE(review_room::statusOf(page->docStatus(), u"d1"_s), u"DoneReview"_s);
    QVERIFY(page->isDirty());
    // The count is of the documents that are done, here d1 alone.
    QCOMPARE(page->saveButton()->text(), u"Save review progress (1 of 3)"_s);
    page->toggleDoc(documentOf(page, 0));
    QCOMPARE(review_room::statusOf(page->docStatus(), u"d1"_s), u"Pending"_s);
    QVERIFY(!page->isDirty()); // back to what was saved
    // The first call takes d3 from InProgress to DoneReview and the second to Pending. Pending is
    // not what was saved, so the page stays dirty, unlike with d1 above.
    page->toggleDoc(documentOf(page, 2));
    page->toggleDoc(documentOf(page, 2));
    QCOMPARE(review_room::statusOf(page->docStatus(), u"d3"_s), u"Pending"_s);
    QVERIFY(page->isDirty());
    // All three are Pending at this point, so one toggle each completes the room, and the button
    // drops its count.
    for (int i = 0; i < 3; ++i)
        page->toggleDoc(documentOf(page, i));
    QCOMPARE(page->saveButton()->text(), u"Save review status"_s);

    page->saveButton()->click();
    QTRY_COMPARE(h.message(), u"Review status saved"_s);
    const QList<RecordedRequest> posts = h.posts(kSubmit);
    QCOMPARE(posts.size(), 1);
    QCOMPARE(bodyText(posts.first()),
             u"rv-rv|DoneReview|d1=DoneReview,d2=DoneReview,d3=DoneReview|DoneReview|reviewed"_s);
    // The start and the end are compared as bytes to pin the order of the keys. The note between
    // them is left out because it holds a time.
    QVERIFY(posts.first().body.startsWith(
        R"({"reviewRoomId":"rv","reviewerId":"rv-rv","status":"DoneReview","decisionNote":)"));
    QVERIFY(posts.first().body.endsWith(R"(,"markReviewed":true})"));
    // What was just saved is the new basis for comparison, so the page is unchanged again and
    // loses its save button.
    QVERIFY(!page->isDirty());
    QVERIFY(!page->saveButton());
    QCOMPARE(h.stack->top(), page); // a save stays
}

void ReviewRoomScreensTest::discardGuard()
{
    Harness h;
    ReviewRoomDetailScreen* page = h.openDetail(
        task(u"rv"_s, u"Review"_s, u"ForReview"_s, u"InProgress"_s, QJsonValue(), false, 0, threeDocs()));
    // One tick is enough to make the page dirty, and so to make the back button ask.
    page->toggleDoc(documentOf(page, 1));
    page->page()->backButton()->click();
    QTRY_VERIFY(Harness::dialog<ChoiceDialog>(u"discardDialog"_s));
    Harness::answer(u"discardDialog"_s, u"keepEditing"_s);
    QTRY_VERIFY(!Harness::dialog<ChoiceDialog>(u"discardDialog"_s));
    QCOMPARE(h.stack->top(), page);
    Harness::settle(); // the answer reaches the page
    // The keyboard way back must ask the same question as the button.
    QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier);
    QTRY_VERIFY(Harness::dialog<ChoiceDialog>(u"discardDialog"_s));
    // Leaving destroys the page, and the guarded pointer turns null when that happens. The raw
    // pointer must not be used after the answer.
    const QPointer<ReviewRoomDetailScreen> watched(page);
    Harness::answer(u"discardDialog"_s, u"discard"_s);
    QTRY_VERIFY(!watched);
    QVERIFY(h.posts(kSubmit).isEmpty());

    // Without changes a back leaves at once.
    ReviewRoomDetailScreen* clean = h.openDetail(
        task(u"rv"_s, u"Review"_s, u"ForReview"_s, u"InProgress"_s, QJsonValue(), false, 0, threeDocs()));
    const QPointer<ReviewRoomDetailScreen> cleanWatch(clean);
    clean->requestBack();
    QTRY_VERIFY(!cleanWatch);
    // Asked without a name, so that a dialog of any name would be noticed.
    QVERIFY(!Harness::dialog<ChoiceDialog>());
}

void ReviewRoomScreensTest::decisions_data()
{
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<QString>("button"); // object name
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QString>("sent");

    // A mixed start shows which decisions touch the documents: approving all rewrites d1 and d3,
    // rejecting leaves them Pending.
    const QStringList pending{u"Pending"_s, u"Approved"_s, u"Pending"_s};
    QTest::newRow("approve all") << u"ForApproval"_s << u"completeAllButton"_s << pending
                                 << u"rv-rv|Approved|d1=Approved,d2=Approved,d3=Approved|Approved|reviewed"_s;
    QTest::newRow("reject in approval")
        << u"ForApproval"_s << u"decision_Rejected"_s << pending
        << u"rv-rv|Rejected|d1=Pending,d2=Approved,d3=Pending|Rejected|open"_s;
    // Here all the documents are done, so the reviewed mark is set even on a rejection. The
    // lower-case "approved" counts as done and goes out with its usual spelling.
    QTest::newRow("reject with everything approved")
        << u"ForApproval"_s << u"decision_Rejected"_s
        << QStringList{u"Approved"_s, u"approved"_s, u"Approved"_s}
        << u"rv-rv|Rejected|d1=Approved,d2=Approved,d3=Approved|Rejected|reviewed"_s;
    QTest::newRow("return in review")
        << u"ForReview"_s << u"decision_ReturnedWithComments"_s << pending
        << u"rv-rv|ReturnedWithComments|d1=Pending,d2=Approved,d3=Pending|ReturnedWithComments|open"_s;
    // A room without documents does not count as reviewed, so the mark stays "open" although the
    // status is DoneReview.
    QTest::newRow("mark all without documents") << u"ForReview"_s << u"completeAllButton"_s << QStringList()
                                                << u"rv-rv|DoneReview||DoneReview|open"_s;
}

void ReviewRoomScreensTest::decisions()
{
    QFETCH(QString, purpose);
    QFETCH(QString, button);
    QFETCH(QStringList, statuses);
    QFETCH(QString, sent);
    Harness h;
    QJsonArray docs;
    // The column holds either three statuses or none. An empty one gives a room without documents,
    // which must show no check box.
    if (!statuses.isEmpty())
        docs = threeDocs(statuses.at(0), statuses.at(1), statuses.at(2));
    ReviewRoomDetailScreen* page =
        h.openDetail(task(u"rv"_s, u"Room"_s, purpose, u"InProgress"_s, QJsonValue(), false, 40, docs));
    if (docs.isEmpty())
        QVERIFY(!page->findChild<QCheckBox*>());
    const QPointer<ReviewRoomDetailScreen> watched(page);
    h.click(button);
    QTRY_VERIFY(Harness::dialog<ChoiceDialog>(u"submitDecisionDialog"_s));
    Harness::answer(u"submitDecisionDialog"_s, u"submit"_s);
    QTRY_VERIFY(!watched); // a recorded decision closes the page
    const QList<RecordedRequest> posts = h.posts(kSubmit);
    QCOMPARE(posts.size(), 1);
    QCOMPARE(bodyText(posts.first()), sent);
    // The page is gone by now; the message belongs to the window and can still be read.
    QVERIFY(h.message().startsWith(u"Decision recorded: "_s));
    // The organisation holds the decision.
    const QJsonObject room = h.org.reviewRoom(u"rv"_s);
    // The expected text doubles as the expected stored state: its second part is the reviewer's
    // status and its third the document statuses.
    QCOMPARE(room.value(u"reviewerStatus"_s).toString(), sent.section(u'|', 1, 1));
    QCOMPARE(documentStatuses(room), sent.section(u'|', 2, 2));
}

void ReviewRoomScreensTest::failedSubmitStays()
{
    Harness h;
    // Answers the submit with a 400 in place of the organisation, so it has to be set before the
    // decision is sent. Its message must reach the user behind "Submit failed: ".
    h.member.server.routeJson("POST", kSubmit, QJsonObject{{u"message"_s, u"Room closed"_s}}, 400);
    ReviewRoomDetailScreen* page = h.openDetail(
        task(u"rv"_s, u"Room"_s, u"ForApproval"_s, u"InProgress"_s, QJsonValue(), false, 0, threeDocs()));
    h.click(u"decision_Rejected"_s);
    QTRY_VERIFY(Harness::dialog<ChoiceDialog>(u"submitDecisionDialog"_s));
    Harness::answer(u"submitDecisionDialog"_s, u"submit"_s);
    QTRY_COMPARE(h.message(), u"Submit failed: Room closed"_s);
    QCOMPARE(h.stack->top(), page);
    // The busy state has to end after a failure as well, so that the reviewer can decide again, as
    // the next steps do.
    QVERIFY(!page->isBusy());

    h.click(u"decision_Rejected"_s);
    QTRY_VERIFY(Harness::dialog<ChoiceDialog>(u"submitDecisionDialog"_s));
    Harness::answer(u"submitDecisionDialog"_s, u"cancel"_s);
    // That nothing is sent offers no condition to wait for, so a short fixed wait gives a wrong
    // request time to arrive. The one counted afterwards is the failed submit.
    QTest::qWait(50);
    QCOMPARE(h.posts(kSubmit).size(), 1);
}

void ReviewRoomScreensTest::signOffRoom()
{
    Harness h;
    // Set before the page opens, since the page reads the annotations itself. Only the signature
    // on page 5 counts; the ink on page 1 does not sign anything.
    h.annotations = {
        QJsonObject{{u"annotationId"_s, u"a1"_s}, {u"pageNo"_s, 5}, {u"annotationType"_s, u"Signature"_s}},
        QJsonObject{{u"annotationId"_s, u"a2"_s}, {u"pageNo"_s, 1}, {u"annotationType"_s, u"ink"_s}}};
    ReviewRoomDetailScreen* page = h.openDetail(
        task(u"so"_s, u"Minutes"_s, u"ForSignOff"_s, u"Pending"_s, QJsonValue(), false, 0, threeDocs()));
    QTRY_COMPARE(page->signedPages(), QSet<int>{5});
    QVERIFY(!page->docDone(documentOf(page, 0)));
    // Page 5 lies within d2, which covers pages 4 to 8, so d2 is done while d1 with pages 1 to 3
    // is not.
    QVERIFY(page->docDone(documentOf(page, 1)));
    QVERIFY(page->findChild<QWidget*>(u"docRow_d2"_s)->findChild<QWidget*>(u"signedMark"_s));
    // In a sign-off room being done follows from the signatures, so there is nothing to tick.
    QVERIFY(!page->findChild<QCheckBox*>());
    QCOMPARE(page->mainButton()->text(), u"Open documents to sign off"_s);
    // Never asks about leaving.
    page->toggleDoc(documentOf(page, 0));
    // toggleDoc changes nothing in a sign-off room, so there is nothing to lose on leaving.
    QVERIFY(!page->isDirty());
    QTRY_VERIFY(h.button(u"decision_Rejected"_s));
    h.click(u"decision_Rejected"_s);
    QTRY_VERIFY(Harness::dialog<ChoiceDialog>(u"submitDecisionDialog"_s));
    Harness::answer(u"submitDecisionDialog"_s, u"submit"_s);
    QTRY_COMPARE(h.posts(kSubmit).size(), 1);
    // d2 was Pending in the room's data and goes out as SignedOff because of its signature, even
    // though the decision is a rejection.
    QCOMPARE(bodyText(h.posts(kSubmit).first()),
             u"rv-so|Rejected|d1=Pending,d2=SignedOff,d3=Pending|Rejected|open"_s);
    // The room as the organisation now holds it: the reviewer's decision and the signed-off document.
    const QJsonObject room = h.org.reviewRoom(u"so"_s);
    QCOMPARE(room.value(u"reviewerStatus"_s).toString(), u"Rejected"_s);
    QCOMPARE(documentStatuses(room), u"d1=Pending,d2=SignedOff,d3=Pending"_s);
}

void ReviewRoomScreensTest::documentActions()
{
    Harness h;
    QJsonObject noId = doc(QString(), 7, 0, u"approved"_s);
    // Removes the key itself, so this document has no id at all. It can still be found in the pack
    // by its start page, which is the one action offered.
    noId.remove(u"reviewRoomDocumentId"_s);
    QJsonObject reviewed = doc(u"d9"_s, 1, 2, u"Pending"_s);
    // The address of a reviewed copy is what adds the third action; the document after this one
    // has none and gets two.
    reviewed.insert(u"reviewedCopyUrl"_s, u"/copy"_s);
    ReviewRoomDetailScreen* page =
        h.openDetail(task(u"rv"_s, u"Room"_s, u"ForReview"_s, u"Pending"_s, QJsonValue(), false, 0,
                          QJsonArray{noId, reviewed, doc(u"d8"_s, 3, 1, u""_s)}));
    // The object names are listed as findChildren meets them, so the comparisons cover the order
    // of the actions too.
    auto entries = [](KitModalSheet* sheet) {
        QStringList names;
        for (auto* b : sheet->findChildren<TapCard*>())
            names.append(b->objectName());
        return names;
    };
    KitModalSheet* sheet = page->openDocActions(documentOf(page, 0));
    QCOMPARE(entries(sheet), QStringList{u"viewInPack"_s});
    sheet->dismiss();
    sheet = page->openDocActions(documentOf(page, 1));
    QCOMPARE(entries(sheet), (QStringList{u"viewInPack"_s, u"viewOriginal"_s, u"viewReviewedCopy"_s}));
    sheet->dismiss();
    sheet = page->openDocActions(documentOf(page, 2));
    QCOMPARE(entries(sheet), (QStringList{u"viewInPack"_s, u"viewOriginal"_s}));
    sheet->findChild<TapCard*>(u"viewOriginal"_s)->click();
    QTRY_COMPARE(h.stack->top()->objectName(), u"originalViewer"_s);
}

void ReviewRoomScreensTest::coverLinks_data()
{
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<QString>("reviewerId"); // the task's
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("choice"); // option to pick; empty: no picker expected
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("sent"); // "status:<body>" or "submit:<bodyText>" or empty

    // The path says "x" while the room under test is "rm", yet links built on it are accepted: the
    // roomId in the query decides.
    const QString base = u"quorvel://reviewroom/x/"_s;
    QTest::newRow("other room") << u"ForReview"_s << u"rv-1"_s << base + u"doc-status?roomId=other&docId=d1"_s
                                << QString() << false << QString();
    // The room id matches without regard to case. With d1 done and two documents pending, the
    // overall status becomes InProgress.
    QTest::newRow("room id in other case")
        << u"ForReview"_s << u"rv-1"_s << base + u"doc-status?roomId=RM&docId=d1&current=Pending"_s
        << u"DoneReview"_s << true
        << u"submit:rv-1|InProgress|d1=DoneReview,d2=Pending,d3=Pending|InProgress|open"_s;
    QTest::newRow("no docId") << u"ForReview"_s << u"rv-1"_s << base + u"doc-status?roomId=rm"_s << QString()
                              << false << QString();
    QTest::newRow("other host") << u"ForReview"_s << u"rv-1"_s
                                << u"quorvel://meeting/doc-status?roomId=rm&docId=d1"_s << QString() << false
                                << QString();
    // An id in the link wins over the task's own: rv-9 is sent, not rv-1. With a reviewer id
    // known, the status goes to the address of its own.
    QTest::newRow("reviewer id from the link")
        << u"ForApproval"_s << u"rv-1"_s
        << base + u"reviewer-status?roomId=rm&reviewerId=rv-9&current=InProgress"_s << u"Approved"_s << true
        << u"status:{\"reviewRoomId\":\"rm\",\"reviewerId\":\"rv-9\",\"status\":\"Approved\"}"_s;
    QTest::newRow("reviewer id of the task")
        << u"ForReview"_s << u"rv-1"_s << base + u"reviewer-status?roomId=rm"_s << u"InProgress"_s << true
        << u"status:{\"reviewRoomId\":\"rm\",\"reviewerId\":\"rv-1\",\"status\":\"InProgress\"}"_s;
    // Without an id in the link or the task, the choice goes out as a submit with no reviewerId
    // key, shown as "-".
    QTest::newRow("no reviewer id at all")
        << u"ForReview"_s << QString() << base + u"reviewer-status?roomId=rm"_s << u"ReturnedWithComments"_s
        << true
        << u"submit:-|ReturnedWithComments|d1=Pending,d2=Pending,d3=Pending|ReturnedWithComments|open"_s;
    // The picker still opens, but the choice has no document to apply to, so the result is false
    // and nothing is posted.
    QTest::newRow("doc id of no document")
        << u"ForReview"_s << u"rv-1"_s << base + u"doc-status?roomId=rm&docId=zz"_s << u"DoneReview"_s
        << false << QString();
    // Picking SignedOff has no effect, since in a sign-off room the documents are done by
    // signature.
    QTest::newRow("document in a sign-off room")
        << u"ForSignOff"_s << u"rv-1"_s << base + u"doc-status?roomId=rm&docId=d1"_s << u"SignedOff"_s
        << false << QString();
    QTest::newRow("other segment") << u"ForReview"_s << u"rv-1"_s << base + u"comments?roomId=rm"_s
                                   << QString() << false << QString();
}

void ReviewRoomScreensTest::coverLinks()
{
    QFETCH(QString, purpose);
    QFETCH(QString, reviewerId);
    QFETCH(QString, link);
    QFETCH(QString, choice);
    QFETCH(bool, result);
    QFETCH(QString, sent);
    Harness h;
    QJsonObject t = task(u"rm"_s, u"Room"_s, purpose, u"InProgress"_s, QJsonValue(), false, 0, threeDocs());
    // Replaces the id that task derived from the room, so that a row can also run without one.
    t.insert(u"reviewerId"_s, reviewerId);
    ReviewRoomDetailScreen* page = h.openDetail(t);
    // Shared, because the coroutine could still be running when a failed check leaves this
    // function early. The optional tells "not finished" from a finished false.
    const auto done = std::make_shared<std::optional<bool>>();
    // The lambda captures nothing: parameters are copied into the coroutine's frame, while
    // captures would die with the temporary lambda at the first suspension.
    spawn([](ReviewRoomDetailScreen* p, QString url,
             std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
        *out = co_await p->handleCoverStatusLink(url, p);
    }(page, link, done));
    // The link handler waits for the picker, so the sheet has to be answered before the result can
    // be awaited.
    if (!choice.isEmpty()) {
        QTRY_VERIFY(openSheet());
        clickInSheet(u"coverOption_"_s + choice);
    }
    QTRY_VERIFY(done->has_value());
    QCOMPARE(**done, result);
    const QList<RecordedRequest> submits = h.posts(kSubmit);
    const QList<RecordedRequest> statuses = h.posts(kSetStatus);
    if (sent.isEmpty()) {
        QVERIFY(submits.isEmpty() && statuses.isEmpty());
    } else if (sent.startsWith(u"status:"_s)) {
        QCOMPARE(statuses.size(), 1);
        // Both prefixes, "status:" and "submit:", are seven characters long, so the same offset
        // strips either.
        QCOMPARE(QString::fromUtf8(statuses.first().body), sent.mid(7));
        QVERIFY(submits.isEmpty());
    } else {
        QCOMPARE(submits.size(), 1);
        QCOMPARE(bodyText(submits.first()), sent.mid(7));
    }
    if (result)
        QVERIFY(!page->isDirty()); // saved
}

void ReviewRoomScreensTest::screenshots_data()
{
    testing::addAppearanceRows();
}

void ReviewRoomScreensTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    // Theme and language are set before a Harness exists, so the pages are built with them from
    // the start.
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    const QString variant = testing::appearanceName(dark, arabic);
    // The pause lets layout and drawing come to rest before the window is captured. The variant in
    // the file name keeps the rows from overwriting each other's pictures.
    auto shot = [&](Harness& h, const QString& name) {
        Harness::settle();
        QTest::qWait(50);
        QVERIFY(h.window.grab().save(testing::screenshotPath(u"review_rooms_"_s + name + u"_"_s + variant)));
    };
    {
        // Each block has its own Harness, whose pages and server are gone before the next one
        // starts.
        Harness h;
        ReviewRoomsScreen* list = h.openList();
        QTRY_COMPARE(list->body()->view(), AsyncValueWidget::View::data);
        shot(h, u"list"_s);
        list->setSearch(u"nothing like this"_s);
        shot(h, u"list_empty"_s);
    }
    {
        Harness h;
        QJsonObject t = task(u"rv"_s, u"Q4 audit findings"_s, u"ForReview"_s, u"InProgress"_s, inDays(4),
                             false, 33, threeDocs(u"DoneReview"_s));
        t.insert(u"workspaces"_s, QJsonArray{u"Audit Committee"_s});
        ReviewRoomDetailScreen* page = h.openDetail(t);
        // Makes the page dirty, which puts the save button in the picture and lets requestBack
        // below raise its dialog.
        page->toggleDoc(documentOf(page, 1));
        shot(h, u"detail_review_dirty"_s);
        page->openDocActions(documentOf(page, 0));
        shot(h, u"document_actions"_s);
        openSheet()->dismiss();
        page->requestBack();
        QTRY_VERIFY(Harness::dialog<ChoiceDialog>(u"discardDialog"_s));
        QTest::qWait(50);
        QVERIFY(Harness::dialog<ChoiceDialog>(u"discardDialog"_s)
                    ->grab()
                    .save(testing::screenshotPath(u"review_rooms_discard_dialog_"_s + variant)));
        Harness::answer(u"discardDialog"_s, u"keepEditing"_s);
        const auto done = std::make_shared<bool>(false);
        spawn([](ReviewRoomDetailScreen* p, std::shared_ptr<bool> out) -> QCoro::Task<> {
            co_await p->handleCoverStatusLink(
                u"quorvel://reviewroom/rv/reviewer-status?roomId=rv&current=DoneReview"_s, p);
            *out = true;
        }(page, done));
        QTRY_VERIFY(openSheet());
        shot(h, u"cover_picker"_s);
        // Dismissing the sheet without a choice must also end the link handler. The wait after it
        // matters: the coroutine uses the page, which goes with the Harness at the end of this
        // block.
        openSheet()->dismiss();
        QTRY_VERIFY(*done);
    }
    {
        Harness h;
        h.openDetail(task(u"ap"_s, u"Risk appetite statement"_s, u"ForApproval"_s, u"Pending"_s, inDays(-2),
                          true, 0, threeDocs(u"Approved"_s)));
        shot(h, u"detail_approval"_s);
    }
    {
        Harness h;
        // The type is in lower case here and still counts as a signature. Page 4 is the first page
        // of d2.
        h.annotations = {QJsonObject{
            {u"annotationId"_s, u"a1"_s}, {u"pageNo"_s, 4}, {u"annotationType"_s, u"signature"_s}}};
        ReviewRoomDetailScreen* page =
            h.openDetail(task(u"so"_s, u"November board minutes"_s, u"ForSignOff"_s, u"Pending"_s, inDays(2),
                              false, 0, threeDocs()));
        // The annotations arrive after the page opens, so the picture waits until the signature is
        // known.
        QTRY_COMPARE(page->signedPages().size(), 1);
        shot(h, u"detail_signoff"_s);
    }
}

} // namespace quorvel

// The pages are widgets, so this needs a full QApplication, unlike the repository test.
QTEST_MAIN(quorvel::ReviewRoomScreensTest)
#include "tst_review_room_screens.moc"
