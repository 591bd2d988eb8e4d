/*
 * Drives the document search screen in a window against a test server whose search route gives
 * canned JSON and whose pack route gives a fixture PDF. A test builds a Harness with the answer it
 * wants, opens the screen, types a query and waits until the results leave their loading state. It
 * then reads the widgets by object name and the requests the server recorded. Together the tests
 * cover paging, meeting headers, missing fields, opening a hit in the PDF viewer, repeated and
 * blank queries, failures and the look of the screen.
 */
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/pdf_document_view.h"
#include "core/widgets/pdf_viewer_controller.h"
#include "features/documents/ui/document_search_screen.h"
#include "features/documents/ui/snippet_text.h"
#include "features/reviewpack/ui/pdf_viewer_screen.h"
#include "pdf/pdf_fixtures.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/screenshots.h"

#include <QJsonArray>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;

namespace {

const QString kSearch = u"/api/search"_s;
// The {id} part stands for the meeting id, so one route serves the packs of different meetings.
// The path really asked for is read from the recorded request.
const QString kPack = u"/api/meetings/{id}/pack/review-pdf"_s;

// One hit as the server would send it. The snippet mixes a mark, another tag and an entity, and
// there is no session day; a test that needs other values inserts them over these.
QJsonObject hit(const QString& meetingId, const QString& meetingName, int pageNo,
                const QString& kind = u"pack"_s, const QString& document = u"Board pack.pdf"_s)
{
    return {{u"meetingId"_s, meetingId},
            {u"meetingName"_s, meetingName},
            {u"documentName"_s, document},
            {u"pageNo"_s, pageNo},
            {u"sourceKind"_s, kind},
            {u"snippetHtml"_s, u"The revised <mark>budget</mark> for the year, with capital spending "
                               "held at the level of the <b>prior</b> plan &amp; reserves unchanged."_s}};
}

// Sixty hits of four meetings, fifteen each in one run.
QJsonObject sixtyHits()
{
    QJsonArray items;
    const QStringList names{u"Board — December"_s, u"Finance Committee"_s, u"Audit & Risk"_s,
                            u"Strategy Offsite"_s};
    for (int i = 0; i < 60; ++i) {
        // Whole division makes the runs: hits 0 to 14 belong to m0, 15 to 29 to m1. Hit 17 is
        // therefore page 3 of m1, and since 17 % 3 is 2 it is a pack hit.
        const int m = i / 15;
        items.append(hit(u"m%1"_s.arg(m), names.at(m), i % 15 + 1, i % 3 == 0 ? u"attachment"_s : u"pack"_s));
    }
    // The count is larger than the list on purpose, so that a summary built from the wrong one of
    // the two shows.
    return {{u"count"_s, 212}, {u"truncated"_s, true}, {u"items"_s, items}};
}

// The window, the signed-in member with the test server, and the screen under test. Routes are set
// up in the constructor, before a screen can ask for anything. The screen is held by a QPointer,
// which turns null should the page be deleted.
struct Harness : PageWindow {
    MemberScope member{memberSession(u"Amira Haddad"_s)};
    QPointer<DocumentSearchScreen> screen;

    explicit Harness(const QJsonObject& answer = {})
    {
        member.server.routeJson("GET", kSearch, answer);
        member.server.route("GET", kPack, [](const RecordedRequest&) {
            return TestResponse::bytes(pdfFixtures().document, "application/pdf");
        });
        showWindow(QSize(900, 900));
    }
    // Members are destroyed before the PageWindow base. The pages use the member's scope, so they
    // have to be closed here, while it still exists.
    ~Harness() { closePages(); }

    DocumentSearchScreen* openScreen(const QString& initial = {})
    {
        screen = open(new DocumentSearchScreen(*member.scope, initial));
        settle();
        return screen;
    }
    // Types as a user does: the text alone is set first, and the Return key submits it.
    void search(const QString& text)
    {
        screen->field()->field()->setText(text);
        QTest::keyClick(screen->field()->field(), Qt::Key_Return);
        settle();
    }
    // Ends on data and on an error alike, so a test that cares which of them came checks the view
    // itself.
    void waitForResults() const
    {
        QTRY_VERIFY(screen->results()->view() != AsyncValueWidget::View::loading);
        settle();
    }
    int searches() const { return int(member.server.requests("GET", kSearch).size()); }
    // The meeting keys of the headers and the counts they show, in order.
    QStringList headers() const
    {
        QStringList out;
        for (QWidget* h : screen->findChildren<QWidget*>(u"searchMeetingHeader"_s)) {
            if (h->isVisibleTo(screen))
                out.append(h->property("meetingKey").toString() + u'=' +
                           h->findChild<AppPill*>(u"searchMeetingCount"_s)->text());
        }
        return out;
    }
    int hitsShown() const
    {
        int n = 0;
        for (QWidget* w : screen->findChildren<QWidget*>(u"searchHit"_s))
            n += w->isVisibleTo(screen) ? 1 : 0;
        return n;
    }
};

} // namespace

class DocumentSearchScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row as well, which undoes the language and theme a screenshot row has
    // set.
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void sixtyHitsGiveEightPages();
    void nonAdjacentRunsEachGetAHeader();
    void singleHitWithoutPage();
    void hitOpensThePackAtItsPage();
    void initialQueryRunsAtOnce();
    void blankQueryShowsTheStart();
    void sameTextIsSearchedOnceAndRetrySearchesAgain();
    void snippetIsShownAsText();

    void screenshots_data() { addAppearanceRows(); }
    void screenshots();
};

void DocumentSearchScreenTest::sixtyHitsGiveEightPages()
{
    Harness h(sixtyHits());
    h.openScreen();
    h.search(u"budget"_s);
    h.waitForResults();
    // The summary speaks of the 60 hits listed, not of the 212 the server counted.
    QCOMPARE(h.text(u"searchSummary"_s), u"Showing the top 60 matches — refine to narrow."_s);
    QCOMPARE(h.text(u"searchPageLabel"_s), u"Page 1 / 8"_s);
    // Eight hits to a page: 60 hits fill seven pages with 56 and leave 4 for the eighth.
    QCOMPARE(h.hitsShown(), 8);
    QVERIFY(!h.button(u"searchPrevious"_s)->isEnabled());
    KitScrollArea* list = h.shown<KitScrollArea>(u"searchList"_s);
    for (int page = 2; page <= 8; ++page) {
        // Scrolled to the end before turning the page, so that a value of 0 afterwards shows the
        // list went back to its top.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        h.click(u"searchNext"_s);
        h.settle();
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        QCOMPARE(h.text(u"searchPageLabel"_s), u"Page %1 / 8"_s.arg(page));
    }
    QCOMPARE(h.hitsShown(), 4);
    QVERIFY(!h.button(u"searchNext"_s)->isEnabled());
    QVERIFY(h.button(u"searchPrevious"_s)->isEnabled());
    // The index counts from 0 while the label counts from 1, so page 8 has index 7.
    QCOMPARE(h.screen->pageIndex(), 7);
    // Turning pages works on the hits already loaded and sends no further request.
    QCOMPARE(h.searches(), 1);
}

void DocumentSearchScreenTest::nonAdjacentRunsEachGetAHeader()
{
    // Page 1: A A B A B B A A; page 2: A C. A has 6 hits in all, B 3, C 1.
    QJsonArray items;
    for (const char* m : {"A", "A", "B", "A", "B", "B", "A", "A", "A", "C"})
        items.append(hit(QString::fromLatin1(m), u"Meeting "_s + QString::fromLatin1(m), 2));
    Harness h(QJsonObject{{u"items"_s, items}});
    h.openScreen();
    h.search(u"budget"_s);
    h.waitForResults();
    // Five runs give five headers, yet a header's count is that of the meeting in the whole
    // answer: A shows 6 above a run of two, and again above a run of one.
    QCOMPARE(h.headers(), (QStringList{u"A=6"_s, u"B=3"_s, u"A=6"_s, u"B=3"_s, u"A=6"_s}));
    h.click(u"searchNext"_s);
    h.settle();
    // The first hit of a page is always headed, even when the page before ended with its meeting.
    QCOMPARE(h.headers(), (QStringList{u"A=6"_s, u"C=1"_s}));

    // A hit without a meeting id is grouped by its name.
    QJsonArray byName{hit(QString(), u"Unnamed"_s, 1), hit(QString(), u"Unnamed"_s, 2),
                      hit(u"x"_s, u"Unnamed"_s, 3)};
    h.member.server.routeJson("GET", kSearch, QJsonObject{{u"items"_s, byName}});
    h.search(u"other"_s);
    h.waitForResults();
    // The third hit has the same name but an id of its own, so it starts a group and isn't counted
    // with the other two.
    QCOMPARE(h.headers(), (QStringList{u"Unnamed=2"_s, u"x=1"_s}));
    // Three hits fit on one page, which leaves nothing to turn.
    QVERIFY(!h.shown(u"searchPager"_s));
}

void DocumentSearchScreenTest::singleHitWithoutPage()
{
    // Page 0 stands for no page, the names are empty and the kind is in capitals. The answer has
    // no count either, so the 1 in the summary can't come from such a field.
    Harness h(QJsonObject{{u"items"_s, QJsonArray{hit(u"m1"_s, QString(), 0, u"ATTACHMENT"_s, QString())}}});
    h.openScreen();
    h.search(u"budget"_s);
    h.waitForResults();
    QCOMPARE(h.text(u"searchSummary"_s), u"1 matches"_s);
    QVERIFY(!h.shown(u"searchHitPage"_s));
    QCOMPARE(h.text(u"searchHitDocument"_s), u"Document"_s);
    QCOMPARE(h.text(u"searchMeetingName"_s), u"Meeting"_s);
    QCOMPARE(h.button(u"searchHitOpen"_s)->text(), u"Open"_s);
    auto* kind = h.shown<AppPill>(u"searchHitKind"_s);
    QCOMPARE(kind->text(), u"Attachment"_s);
    QCOMPARE(kind->color(), QColor(KitPalette::kPurple));

    h.click(u"searchHitOpen"_s);
    auto* viewer = qobject_cast<PdfViewerScreen*>(h.stack->currentWidget());
    QVERIFY(viewer);
    // Neither a document nor a meeting name: the title is empty rather than made up.
    QCOMPARE(viewer->title(), QString());
    // Waits for either outcome first, so that a failed download is reported with its own message
    // and not as a timeout of the wait for the controller.
    QTRY_VERIFY(viewer->bytes() || viewer->error());
    QVERIFY2(!viewer->error(), qPrintable(viewer->error().value_or(QString())));
    QTRY_VERIFY_WITH_TIMEOUT(viewer->controller()->isReady(), 20000);
    // Without a page number the viewer starts at the first page.
    QCOMPARE(viewer->controller()->currentPage(), 1);
    QCOMPARE(h.member.server.lastRequest("GET", kPack).rawPath, "/api/meetings/m1/pack/review-pdf"_ba);
}

void DocumentSearchScreenTest::hitOpensThePackAtItsPage()
{
    // The id has a space in it to show that it is encoded in the path, and the document name is
    // empty so that the title has to come from the meeting.
    QJsonObject one = hit(u"brd 12"_s, u"Board — December"_s, 3, u"pack"_s, QString());
    one.insert(u"sessionDayId"_s, u"day-2"_s);
    Harness h(QJsonObject{{u"items"_s, QJsonArray{one}}});
    h.openScreen();
    h.search(u"budget"_s);
    h.waitForResults();
    QCOMPARE(h.shown<AppPill>(u"searchHitPage"_s)->text(), u"p.3"_s);
    QCOMPARE(h.button(u"searchHitOpen"_s)->text(), u"Open page 3"_s);
    QCOMPARE(h.shown<AppPill>(u"searchHitKind"_s)->text(), u"Pack"_s);
    // A tap on the card opens the hit as the button does.
    auto* card = h.shown<AppListCard>(u"searchHit"_s);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
    auto* viewer = qobject_cast<PdfViewerScreen*>(h.stack->currentWidget());
    QVERIFY(viewer);
    QCOMPARE(viewer->title(), u"Board — December"_s);
    QTRY_VERIFY_WITH_TIMEOUT(viewer->controller()->isReady(), 20000);
    // Retried, because the jump to page 3 may come after the controller reports ready.
    QTRY_COMPARE(viewer->controller()->currentPage(), 3);
    const RecordedRequest r = h.member.server.lastRequest("GET", kPack);
    QCOMPARE(r.rawPath, "/api/meetings/brd%2012/pack/review-pdf"_ba);
    // The session day goes along as a query parameter, next to the meeting id in the path.
    QCOMPARE(r.queryValue(u"sessionDayId"_s), u"day-2"_s);
}

void DocumentSearchScreenTest::initialQueryRunsAtOnce()
{
    Harness h(sixtyHits());
    h.openScreen(u"  capex  "_s);
    h.waitForResults();
    // The blanks around the text are gone in the query, in the field and in what the server is
    // sent.
    QCOMPARE(h.screen->query(), u"capex"_s);
    QCOMPARE(h.screen->field()->text(), u"capex"_s);
    QCOMPARE(h.member.server.lastRequest("GET", kSearch).queryValue(u"q"_s), u"capex"_s);
    QCOMPARE(h.hitsShown(), 8);
}

void DocumentSearchScreenTest::blankQueryShowsTheStart()
{
    Harness h(sixtyHits());
    h.openScreen(u"   "_s);
    QVERIFY(h.shown(u"searchStart"_s));
    h.search(u"budget"_s);
    h.waitForResults();
    QVERIFY(!h.shown(u"searchStart"_s));
    h.search(u" \t"_s);
    // Checked without waiting for results: a blank text leads straight back to the start view.
    QVERIFY(h.shown(u"searchStart"_s));
    QCOMPARE(h.screen->query(), QString());
    // The one request is that for "budget". Neither the blank initial text nor the blank search
    // reached the server.
    QCOMPARE(h.searches(), 1);
}

void DocumentSearchScreenTest::sameTextIsSearchedOnceAndRetrySearchesAgain()
{
    Harness h(sixtyHits());
    h.openScreen();
    h.search(u"budget"_s);
    h.waitForResults();
    // Leaves page 1 first, since otherwise the return to it below would prove nothing.
    h.click(u"searchNext"_s);
    h.settle();
    h.search(u" budget "_s);
    // Trimmed, the text equals the current query, so the loaded hits are kept.
    QCOMPARE(h.searches(), 1);
    // Searching again starts from the first page.
    QCOMPARE(h.text(u"searchPageLabel"_s), u"Page 1 / 8"_s);

    // The fault hits a single request: the search for "budgets" fails and the retry gets the
    // normal answer.
    h.member.server.setFault("GET", kSearch, RouteFault::withStatus(404).times(1));
    h.search(u"budgets"_s);
    h.waitForResults();
    QCOMPARE(h.screen->results()->view(), AsyncValueWidget::View::error);
    // One more request only, so the failed search was not repeated by itself before the button was
    // pressed.
    QCOMPARE(h.searches(), 2);
    QTest::mouseClick(h.screen->results()->retryButton(), Qt::LeftButton);
    QTRY_COMPARE(h.searches(), 3);
    QTRY_COMPARE(h.screen->results()->view(), AsyncValueWidget::View::data);
    QCOMPARE(h.hitsShown(), 8);
}

void DocumentSearchScreenTest::snippetIsShownAsText()
{
    QJsonObject one = hit(u"m1"_s, u"Board"_s, 1);
    one.insert(u"snippetHtml"_s,
               u"<img src=x onerror=alert(1)>&lt;b&gt;not bold&lt;/b&gt; and <mark>capex</mark>"_s);
    Harness h(QJsonObject{{u"items"_s, QJsonArray{one}}});
    h.openScreen();
    h.search(u"capex"_s);
    h.waitForResults();
    auto* snippet = h.shown<SnippetText>(u"searchHitSnippet"_s);
    QVERIFY(snippet);
    // The real tag is dropped, while the escaped ones turn into plain characters that are shown
    // and not applied.
    QCOMPARE(snippet->text(), u"<b>not bold</b> and capex"_s);
    // The text up to "and " is one segment and the marked "capex" the other.
    QCOMPARE(snippet->segments().size(), 2);
    QVERIFY(snippet->segments().last().highlighted);
}

void DocumentSearchScreenTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    Harness h(sixtyHits());
    // The language is set through the provider in the member's scope, so the harness has to exist
    // first. The theme is global.
    waitTask(h.member.scope->read(localeControllerProvider.notifier)
                 .set(arabic ? AppLanguage::arabic : AppLanguage::english));
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const auto shoot = [&](const QString& name) {
        h.settle();
        QTest::qWait(50);
        QVERIFY(expectAccessible(&h.window));
        QVERIFY(h.window.grab().save(screenshotPath(name + u'_' + appearanceName(dark, arabic))));
    };
    h.openScreen();
    shoot(u"doc_search_start"_s);
    h.search(u"budget"_s);
    h.waitForResults();
    shoot(u"doc_search_results"_s);
    // Replaces the answer for the searches that follow. The texts differ from step to step,
    // because a repeated one would not be sent again.
    h.member.server.routeJson("GET", kSearch, QJsonObject{{u"items"_s, QJsonArray{}}});
    h.search(u"zebra"_s);
    h.waitForResults();
    QVERIFY(h.shown(u"searchNone"_s));
    shoot(u"doc_search_none"_s);
    h.member.server.routeJson("GET", kSearch, QJsonObject(), 403);
    h.search(u"minutes"_s);
    h.waitForResults();
    QCOMPARE(h.screen->results()->view(), AsyncValueWidget::View::error);
    shoot(u"doc_search_error"_s);
}

QTEST_MAIN(DocumentSearchScreenTest)
#include "tst_document_search_screen.moc"
