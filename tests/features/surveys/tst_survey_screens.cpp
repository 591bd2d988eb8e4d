/*
 * Drives the survey list, answering and results screens in a test window against a test server,
 * and checks both what they show and what they send. Each test builds a Harness, which serves
 * default JSON for the list, the details and the results; a test that needs other data replaces a
 * route before it pushes or reloads a screen. Input mostly goes in as Qt key and mouse events,
 * widgets are found by object name, and the server's request log shows what went out. Replies
 * arrive through the event loop, so checks that wait for one use the QTRY macros.
 */
#include "core/l10n/l10n.h"
#include "core/platform/platform_registry.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_info_row.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_stack.h"
#include "features/surveys/surveys_providers.h"
#include "features/surveys/ui/survey_results_screen.h"
#include "features/surveys/ui/survey_take_screen.h"
#include "features/surveys/ui/surveys_screen.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/recording_launcher.h"
#include "support/screenshots.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;

namespace {

// Routes are registered and requests looked up by these templates, so {id} stands for whichever
// survey a page asks for: "s 1" and "s1" get the same details. The path as really sent is checked
// separately through rawPath.
const QString kList = u"/api/desktop/surveys"_s;
const QString kDetails = u"/api/desktop/surveys/{id}"_s;
const QString kSubmit = u"/api/desktop/surveys/{id}/responses"_s;
const QString kResults = u"/api/desktop/surveys/{id}/results"_s;
const QString kExport = u"/api/desktop/surveys/{id}/results/export/{format}"_s;

// A typing error in the JSON does not fail here: fromJson() then gives a null document and
// object() an empty object, so the mistake shows up later as missing data on a screen.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

// Five surveys that split the list in the ways the tests need. s1, s2 and s5 are not completed, s3
// and s4 are; s2, s4 and s5 belong to the organiser. s2 has spaces around its workspace and more
// responses than participants, s4 has no workspace, and s5 is unpublished and carries no counts.
QJsonObject listJson()
{
    return object(R"({"items":[
        {"id":"s1","title":"Board Effectiveness Review","workspaceLabel":"Northwind Board","dueDateLabel":"31 Dec",
         "participantCount":9,"responseCount":6,"published":true},
        {"id":"s2","title":"Offsite dates","workspaceLabel":" Northwind Board ","participantCount":0,
         "responseCount":3,"published":true,"isOrganizer":true},
        {"id":"s3","title":"Remuneration peers","workspaceLabel":"Audit","participantCount":4,"responseCount":4,
         "published":true,"isCompleted":true},
        {"id":"s4","title":"AGM debrief","participantCount":14,"responseCount":12,"published":true,
         "isCompleted":true,"isOrganizer":true},
        {"id":"s5","title":"Induction draft","workspaceLabel":"Northwind Board","published":false,"isOrganizer":true}
    ]})");
}

// Every item type: a heading, a mandatory comment box, a paragraph, a one-answer choice with a comment,
// a choice of several and a two-row matrix.
QJsonObject detailsJson(bool canSubmit = true, bool submitted = false, const QString& earlier = {})
{
    // The heading and the paragraph take no answer, which is why progress runs to 4 and not 6.
    // Widget names hold positions, so reordering choices, rows or columns here breaks the tests:
    // surveyCell_r1_1_2 is row "Time", column "3".
    QJsonObject d = object(R"({"title":"Board Effectiveness Review","description":"  About ten minutes.  ",
        "dueDateLabel":"31 Dec","isOrganizer":true,"items":[
        {"id":"h","type":"section-title","sectionTitle":"Meetings"},
        {"id":"c1","type":"comment-box","question":"One change?","mandatory":true},
        {"id":"p","type":"paragraph","paragraphText":"Think of the last four meetings."},
        {"id":"s1","type":"multiple-choice","question":"Packs arrive early enough","choices":["Agree","Disagree"],
         "includeComment":true},
        {"id":"m1","type":"multiple-choice","question":"More time for","allowMultiple":true,"choices":["A","B","C"]},
        {"id":"r1","type":"rating-matrix","question":"Rate the board","rows":["Debate","Time"],"columns":["1","2","3"]}
    ]})");
    d.insert(u"canSubmit"_s, canSubmit);
    d.insert(u"alreadySubmitted"_s, submitted);
    // The default argument is a null string, which leaves the key out altogether, as for a member
    // who has not answered yet.
    if (!earlier.isNull())
        d.insert(u"answersJson"_s, earlier);
    return d;
}

// The questions stay fixed and just the two totals vary, so a test can move the response rate
// while the bars stay put. The questions cover rounding, a zero answerCount with counts above it,
// zero counts and a question without text.
QJsonObject resultsJson(int respondents, int recipients)
{
    QJsonObject r = object(R"({"title":"Board Effectiveness Review","questions":[
        {"type":"multiple-choice","question":"Packs","answerCount":3,
         "choices":[{"label":"Agree","count":1},{"label":"Neutral","count":2}],"comments":["One-page summaries"]},
        {"type":"multiple-choice","question":"Several","answerCount":8,"choices":[{"label":"A","count":1}]},
        {"type":"multiple-choice","question":"Nobody","answerCount":0,"choices":[{"label":"X","count":2}]},
        {"type":"rating-matrix","question":"Rate","answerCount":2,
         "matrix":[{"row":"Debate","counts":[{"label":"1","count":0},{"label":"2","count":0}]}]},
        {"type":"comment-box","question":"","answerCount":0}
    ]})");
    r.insert(u"respondentCount"_s, respondents);
    r.insert(u"recipientCount"_s, recipients);
    return r;
}

// A member session with its own server and scope, plus the window that holds the pages. Pages are
// built on the scope, and C++ destroys the members of this struct before its PageWindow base, so
// the pages have to be closed in the destructor body.
struct Harness : PageWindow {
    MemberScope member{memberSession(u"Amira Haddad"_s)};
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();

    Harness()
    {
        // The export test reads the opened files back from this launcher, so it must be registered
        // before an export can run.
        PlatformRegistry::instance().add(QString::fromLatin1(UrlLauncher::kPluginName), launcher);
        // The defaults are in place before a page can ask for them. A test that routes the same
        // path again gets its own reply from then on.
        member.server.routeJson("GET", kList, listJson());
        member.server.routeJson("GET", kDetails, detailsJson());
        member.server.routeJson("GET", kResults, resultsJson(5, 8));
        settleBeforeFinding = true;
        showWindow(QSize(900, 1000));
    }
    ~Harness()
    {
        // Pages go first, while the scope, the server and the registered launcher still exist. The
        // registry is a process-wide instance, so it is emptied for the next Harness.
        closePages();
        PlatformRegistry::instance().clear();
    }

    TestOrgServer& server() { return member.server; }
    ProviderScope& scope() { return *member.scope; }
    void clearSearch(QLineEdit* field)
    {
        // Real key presses take the path of a user's edit: QLineEdit emits textEdited for them,
        // which it does not do for setText() or clear().
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
    }
};

// Keeps the order of the items, so a comparison checks the sequence of the cards as well as which
// ones are there.
QStringList ids(const QList<SurveyItem>& items)
{
    QStringList out;
    for (const SurveyItem& s : items)
        out.append(s.id);
    return out;
}

} // namespace

class SurveyScreensTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(_runtime.isValid());
        // On Linux QStandardPaths takes its runtime location from this variable. Pointing it at
        // the temporary directory keeps files written there out of the real session, and
        // QTemporaryDir removes them when the test object goes.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(_runtime.path()));
    }
    void init()
    {
        // Runs before each test function and each data row. Language and theme are process-wide
        // and screenshots() changes both, while the other tests compare English texts.
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void listTabsWorkspacesAndSearch();
    void cardsOpenTheRightPage();
    void answersGoOutAsOneDocument();
    void refusedSubmitKeepsEveryAnswer();
    void mandatoryGapsStopTheSend();
    void earlierAnswerAndReadOnly();
    void resultsFiguresAndBars();
    void exportSavesAndOpens_data();
    void exportSavesAndOpens();
    void screenshots_data() { addAppearanceRows(); }
    void screenshots();

private:
    QTemporaryDir _runtime;
};

void SurveyScreensTest::listTabsWorkspacesAndSearch()
{
    Harness h;
    auto* list = h.push(new SurveysScreen(h.scope()));
    QTRY_COMPARE(list->body()->view(), AsyncValueWidget::View::data);
    // Options from every item, not only the tab's; surrounding spaces merged; "-" for the missing label.
    QCOMPARE(list->workspaceOptions(), (QStringList{u"-"_s, u"Audit"_s, u"Northwind Board"_s}));
    // The list starts on the surveys that are not completed, and an unpublished one such as s5 is
    // among them.
    QCOMPARE(ids(list->shown()), (QStringList{u"s1"_s, u"s2"_s, u"s5"_s}));
    QCOMPARE(h.texts(u"surveyCardCounts"_s).value(1), u"3 / 0 responses"_s);
    // No bar without participants: s2 and s5 have none.
    QCOMPARE(h.stack->top()->findChildren<QWidget*>(u"surveyCardBar"_s).size(), 1);

    QVERIFY(list->workspaceChip());
    // s2 has to stay in: its label is " Northwind Board " in the JSON, so the filter must compare
    // the trimmed form.
    chooseFromMenu(list->workspaceChip(), u"Northwind Board"_s);
    QCOMPARE(ids(list->shown()), (QStringList{u"s1"_s, u"s2"_s, u"s5"_s}));
    // The tab and the workspace apply together. The completed surveys are s3 in "Audit" and s4
    // without a label, so nothing is left for "Northwind Board".
    QTest::mouseClick(list->tabs()->segment(u"completed"_s), Qt::LeftButton);
    QCOMPARE(ids(list->shown()), QStringList());
    QCOMPARE(h.shown<EmptyState>(u"surveysEmpty"_s)->message(), u"No surveys found."_s);
    QTest::mouseClick(list->tabs()->segment(u"all"_s), Qt::LeftButton);
    chooseFromMenu(list->workspaceChip(), u"-"_s);
    QCOMPARE(ids(list->shown()), QStringList{u"s4"_s});
    // Choosing the entry without a workspace lifts the filter, so the actions of all five cards
    // can be read in list order, s1 to s5. Being the organiser outweighs being completed: s4 is
    // both and offers the results, while s3 is just completed and offers the response.
    chooseFromMenu(list->workspaceChip(), QString());
    QCOMPARE(h.texts(u"surveyCardAction"_s),
             (QStringList{u"Take survey"_s, u"View results"_s, u"View response"_s, u"View results"_s,
                          u"View results"_s}));

    // No title contains this word. With text in the search field the empty state uses a different
    // message from the one for an empty tab.
    QTest::keyClicks(list->searchField()->field(), u"  PULSE "_s);
    QCOMPARE(ids(list->shown()), QStringList());
    QCOMPARE(h.shown<EmptyState>(u"surveysEmpty"_s)->message(), u"No surveys match your search."_s);
    h.clearSearch(list->searchField()->field());
    QTest::keyClicks(list->searchField()->field(), u" EFFECTIVENESS"_s);
    QCOMPARE(ids(list->shown()), QStringList{u"s1"_s});

    // A chosen workspace that vanishes on reload is reset without a word.
    chooseFromMenu(list->workspaceChip(), u"Audit"_s);
    // The tab is still "all" and the search field still holds " EFFECTIVENESS". The new title has
    // no space in front of that word, so finding s1 below shows that the leading space and the
    // case are ignored, and that the "Audit" filter is gone.
    h.server().routeJson("GET", kList,
                         object(R"({"items":[{"id":"s1","title":"Effectiveness","workspaceLabel":"X"}]})"));
    list->refresh();
    QTRY_COMPARE(list->workspaceOptions(), QStringList{u"X"_s});
    QCOMPARE(list->workspace(), QString());
    QCOMPARE(list->workspaceChip()->shownText(), u"All workspaces"_s);
    QCOMPARE(ids(list->shown()), QStringList{u"s1"_s});

    // A failed load hides the chip and keeps tabs and search working.
    h.server().routeJson("GET", kList, QJsonObject{}, 404);
    h.scope().invalidate(surveysProvider);
    QTRY_COMPARE(list->body()->view(), AsyncValueWidget::View::error);
    QVERIFY(!list->workspaceChip());
    QCOMPARE(list->body()->current()->findChild<KitText*>(u"asyncErrorMessage"_s)->text(),
             u"Failed to load surveys (404)."_s);
    QTest::mouseClick(list->tabs()->segment(u"completed"_s), Qt::LeftButton);
    QCOMPARE(list->tab(), u"completed"_s);
}

void SurveyScreensTest::cardsOpenTheRightPage()
{
    // Which page a card opens depends on the organiser flag first: s2 is the organiser's and leads
    // to the results, s3 is completed but not the organiser's and leads to the answering page.
    Harness h;
    auto* list = h.push(new SurveysScreen(h.scope()));
    QTRY_COMPARE(list->body()->view(), AsyncValueWidget::View::data);
    // An organiser's survey opens the results even while it runs.
    h.shown<AppListCard>(u"surveyCard_s2"_s)->press();
    QTRY_VERIFY(qobject_cast<SurveyResultsScreen*>(h.stack->top()));
    h.stack->pop();
    QTest::mouseClick(list->tabs()->segment(u"completed"_s), Qt::LeftButton);
    h.shown<AppListCard>(u"surveyCard_s3"_s)->press();
    QTRY_VERIFY(qobject_cast<SurveyTakeScreen*>(h.stack->top()));
}

void SurveyScreensTest::answersGoOutAsOneDocument()
{
    Harness h;
    h.server().route("POST", kSubmit, [](const RecordedRequest&) { return TestResponse::empty(204); });
    auto* list = h.push(new SurveysScreen(h.scope()));
    QTRY_COMPARE(list->body()->view(), AsyncValueWidget::View::data);
    // Pushed on top of the list, so a successful submit has a page to go back to. The space in the
    // id checks that it is percent-encoded in the request path.
    auto* page = h.push(new SurveyTakeScreen(h.scope(), u"s 1"_s, u"Board Effectiveness Review"_s));
    QTRY_VERIFY(h.shown<QPushButton>(u"surveySubmit"_s));
    QCOMPARE(h.shown<QPushButton>(u"surveySubmit"_s)->accessibleName(), u"Submit response"_s);
    QCOMPARE(h.texts(u"surveyProgressText"_s), QStringList{u"0 of 4 answered"_s});
    QVERIFY(page->resultsAction()->isVisible());

    QTest::keyClicks(h.shown<QPlainTextEdit>(u"surveyComment_c1"_s), u" Shorter papers. "_s);
    // The comment is typed before its choice is made, yet the document below has "s1" ahead of
    // "s1__comment": the keys do not follow the order of input here.
    QTest::keyClicks(h.shown<QLineEdit>(u"surveyChoiceComment_s1"_s), u" if funded "_s);
    QTest::mouseClick(h.shown<QRadioButton>(u"surveyChoice_s1_1"_s), Qt::LeftButton);
    QTest::mouseClick(h.shown<QRadioButton>(u"surveyChoice_s1_1"_s), Qt::LeftButton); // stays chosen
    QVERIFY(h.shown<QRadioButton>(u"surveyChoice_s1_1"_s)->isChecked());
    // The ticks run A on, C on, A off, A on. A answer keeps the order of ticking, so A moves
    // behind C and the document holds ["C","A"].
    for (const char* tick :
         {"surveyChoice_m1_0", "surveyChoice_m1_2", "surveyChoice_m1_0", "surveyChoice_m1_0"})
        QTest::mouseClick(h.shown<QCheckBox>(QString::fromLatin1(tick)), Qt::LeftButton);
    // Row 1 is clicked before row 0, and the matrix in the document lists "Time" before "Debate"
    // for the same reason.
    QTest::mouseClick(h.shown<QPushButton>(u"surveyCell_r1_1_2"_s), Qt::LeftButton);
    QTest::mouseClick(h.shown<QPushButton>(u"surveyCell_r1_0_0"_s), Qt::LeftButton);
    QCOMPARE(h.texts(u"surveyProgressText"_s), QStringList{u"4 of 4 answered"_s});

    // Counted before the click, because the list may start to reload as soon as the submit
    // succeeds.
    const int listLoads = h.server().requests("GET", kList).size();
    QTest::mouseClick(h.shown<QPushButton>(u"surveySubmit"_s), Qt::LeftButton);
    QTRY_COMPARE(h.stack->top(), static_cast<QWidget*>(list));
    const QList<RecordedRequest> sent = h.server().requests("POST", kSubmit);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().rawPath, "/api/desktop/surveys/s%201/responses"_ba);
    // Compared as text and not as parsed JSON, so the order of keys and ticks matters too. Spaces
    // around typed text are gone, and the heading and the paragraph leave no keys.
    QCOMPARE(
        sent.first().json().toObject().value(u"answersJson"_s).toString(),
        uR"({"c1":"Shorter papers.","s1":"Disagree","s1__comment":"if funded","m1":["C","A"],"r1":{"Time":"3","Debate":"1"}})"_s);
    QCOMPARE(h.message(), u"Response submitted."_s);
    // The list loads again with the new counts.
    QTRY_COMPARE(h.server().requests("GET", kList).size(), listLoads + 1);
}

void SurveyScreensTest::refusedSubmitKeepsEveryAnswer()
{
    Harness h;
    // The reply carries its own message, which the page has to show behind "Submit failed: " in
    // place of a general text.
    h.server().routeJson("POST", kSubmit, QJsonObject{{u"message"_s, u"This survey is closed."_s}}, 400);
    auto* page = h.push(new SurveyTakeScreen(h.scope(), u"s1"_s, u"Review"_s));
    QTRY_VERIFY(h.shown<QPushButton>(u"surveySubmit"_s));
    QTest::keyClicks(h.shown<QPlainTextEdit>(u"surveyComment_c1"_s), u"Keep me"_s);
    QTest::mouseClick(h.shown<QCheckBox>(u"surveyChoice_m1_1"_s), Qt::LeftButton);
    page->submit();
    // Read straight after submit(), with no wait, so the flag must be set before submit() returns.
    // The button is disabled meanwhile, which stops a second click from sending the answers again.
    QVERIFY(page->isSubmitting());
    QVERIFY(!h.shown<QPushButton>(u"surveySubmit"_s)->isEnabled());
    QTRY_VERIFY(!page->isSubmitting());
    QCOMPARE(h.message(), u"Submit failed: This survey is closed."_s);
    QCOMPARE(h.stack->top(), static_cast<QWidget*>(page));
    QVERIFY(h.shown<QPushButton>(u"surveySubmit"_s)->isEnabled());
    QCOMPARE(h.shown<QPlainTextEdit>(u"surveyComment_c1"_s)->toPlainText(), u"Keep me"_s);
    QVERIFY(h.shown<QCheckBox>(u"surveyChoice_m1_1"_s)->isChecked());
    // The widgets and the stored answers are checked separately, since either could be reset
    // without the other.
    QCOMPARE(page->answers().ticked(u"m1"_s), QStringList{u"B"_s});
}

void SurveyScreensTest::mandatoryGapsStopTheSend()
{
    Harness h;
    // The server would accept a submit, so the zero requests at the end can come only from the
    // page holding it back.
    h.server().route("POST", kSubmit, [](const RecordedRequest&) { return TestResponse::empty(204); });
    auto* page = h.push(new SurveyTakeScreen(h.scope(), u"s1"_s, u"Review"_s));
    QTRY_VERIFY(h.shown<QPushButton>(u"surveySubmit"_s));
    // Blanks do not count as an answer to the mandatory c1. The message names that question by its
    // text.
    QTest::keyClicks(h.shown<QPlainTextEdit>(u"surveyComment_c1"_s), u"   "_s);
    QTest::mouseClick(h.shown<QPushButton>(u"surveySubmit"_s), Qt::LeftButton);
    QCOMPARE(h.message(), u"Please answer: One change?"_s);
    QVERIFY(!page->isSubmitting());
    QVERIFY(h.shown<QPushButton>(u"surveySubmit"_s)->isEnabled());
    QCOMPARE(h.server().requests("POST", kSubmit).size(), 0);
}

void SurveyScreensTest::earlierAnswerAndReadOnly()
{
    {
        // Each case has its own block, so one Harness is gone before the next begins. If two
        // overlapped, the destructor of one would clear the registry under the other.
        Harness h;
        h.server().routeJson(
            "GET", kDetails,
            detailsJson(true, true, uR"({"s1":"Agree","m1":["C","A"],"r1":{"Time":"2"}})"_s));
        h.push(new SurveyTakeScreen(h.scope(), u"s1"_s, u"Review"_s));
        QTRY_VERIFY(h.shown<QPushButton>(u"surveySubmit"_s));
        QCOMPARE(h.shown<QPushButton>(u"surveySubmit"_s)->accessibleName(), u"Update response"_s);
        // The stored labels are turned back into positions: "Agree" is choice 0, "C" and "A" are
        // boxes 2 and 0, and "Time" with "2" is the cell in row 1, column 1.
        QVERIFY(h.shown<QRadioButton>(u"surveyChoice_s1_0"_s)->isChecked());
        QVERIFY(h.shown<QCheckBox>(u"surveyChoice_m1_0"_s)->isChecked());
        QVERIFY(!h.shown<QCheckBox>(u"surveyChoice_m1_1"_s)->isChecked());
        QVERIFY(h.shown<QPushButton>(u"surveyCell_r1_1_1"_s)->isChecked());
        // Half the matrix answered does not count.
        QCOMPARE(h.texts(u"surveyProgressText"_s), QStringList{u"2 of 4 answered"_s});
    }
    {
        Harness h;
        // The earlier answer cannot be parsed. The page must still open, with nothing filled in,
        // which is why one tick below gives 1 of 4.
        h.server().routeJson("GET", kDetails, detailsJson(false, true, u"{not json"_s));
        auto* page = h.push(new SurveyTakeScreen(h.scope(), u"s1"_s, u"Review"_s));
        QTRY_VERIFY(h.shown<KitText>(u"surveyReadOnly"_s));
        QCOMPARE(h.shown<KitText>(u"surveyReadOnly"_s)->text(), u"This survey is read-only."_s);
        QVERIFY(!page->submitButton());
        // The answers can still be changed on the page.
        QTest::mouseClick(h.shown<QCheckBox>(u"surveyChoice_m1_2"_s), Qt::LeftButton);
        QCOMPARE(h.texts(u"surveyProgressText"_s), QStringList{u"1 of 4 answered"_s});
    }
    {
        Harness h;
        // Without a question to answer there is no progress display, but a survey that can be
        // submitted keeps its button.
        h.server().routeJson("GET", kDetails, object(R"({"title":"Notes only","canSubmit":true,"items":[
            {"id":"h","type":"section-title","sectionTitle":"Read this"},{"id":"p","type":"paragraph"}]})"));
        h.push(new SurveyTakeScreen(h.scope(), u"s1"_s, u"Notes"_s));
        QTRY_VERIFY(h.shown(u"surveyNoQuestions"_s));
        QVERIFY(!h.shown(u"surveyProgress"_s));
        QVERIFY(h.shown<QPushButton>(u"surveySubmit"_s));
    }
}

void SurveyScreensTest::resultsFiguresAndBars()
{
    Harness h;
    auto* page = h.push(new SurveyResultsScreen(h.scope(), u"s1"_s, u"Review"_s));
    QTRY_COMPARE(page->body()->view(), AsyncValueWidget::View::data);
    // 5 of 8 is 62.5 percent, shown rounded up to 63%.
    QCOMPARE(h.texts(u"surveyRate"_s), QStringList{u"63%"_s});
    // Each figure is the count over the question's answerCount: 1 of 3 is 33%, 2 of 3 is 67%, and
    // 1 of 8 is 12.5, shown as 13%. With an answerCount of 0, a count of 2 reads 200%, as if
    // divided by 1. The last two are the matrix cells, 0 of 2 each.
    QCOMPARE(h.texts(u"surveyCountLine"_s),
             (QStringList{u"1 \u00B7 33%"_s, u"2 \u00B7 67%"_s, u"1 \u00B7 13%"_s, u"2 \u00B7 200%"_s,
                          u"0 \u00B7 0%"_s, u"0 \u00B7 0%"_s}));
    QVERIFY(page->exportButton()->isEnabled());

    // Respondents, recipients, expected rate and whether a bar is shown. No recipients gives a
    // dash and no bar, and 5 of 4 stops at 100%. The row with 0 respondents has to stay last,
    // because the check for the empty state after the loop needs it on screen.
    const QList<std::tuple<int, int, QString, bool>> summaries{
        {2, 0, u"\u2014"_s, false}, {5, 4, u"100%"_s, true}, {0, 4, u"0%"_s, true}};
    for (const auto& [respondents, recipients, rate, bar] : summaries) {
        h.server().routeJson("GET", kResults, resultsJson(respondents, recipients));
        page->refresh();
        // Each rate differs from the one before it, starting from 63%, so the wait cannot be met
        // by figures left over from the previous load.
        QTRY_COMPARE(h.texts(u"surveyRate"_s), QStringList{rate});
        QCOMPARE(h.shown(u"surveyRateBar"_s) != nullptr, bar);
    }
    QCOMPARE(h.shown<EmptyState>(u"surveyResultsEmpty"_s)->message(),
             u"No responses have been submitted yet."_s);

    // The server's own message is "No", but for a 403 the page shows its own explanation.
    h.server().routeJson("GET", kResults, QJsonObject{{u"message"_s, u"No"_s}}, 403);
    h.scope().invalidate(surveyResultsProvider(u"s1"_s));
    QTRY_COMPARE(page->body()->view(), AsyncValueWidget::View::error);
    QCOMPARE(page->body()->current()->findChild<KitText*>(u"asyncErrorMessage"_s)->text(),
             u"Only the survey\u2019s organisers can view results."_s);
    // Export stays available after a failure.
    QVERIFY(page->exportButton()->isEnabled());
}

void SurveyScreensTest::exportSavesAndOpens_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("format");
    // Picks the reply of the route in the test. The value 204 is a marker for a 200 reply with an
    // empty body, which is why that row's message says 200.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("file");    // opened; empty: none
    QTest::addColumn<QString>("message"); // the last bottom message
    // The colon and the slash are each replaced by an underscore and the space stays: "Q3:
    // Budget/Plan" becomes "Q3_ Budget_Plan". A title of nothing but blanks falls back to
    // "survey".
    QTest::newRow("pdf with slash and colon")
        << u"Q3: Budget/Plan"_s << u"pdf"_s << 200 << u"Q3_ Budget_Plan-results.pdf"_s
        << u"Generating branded PDF…"_s;
    QTest::newRow("blank title csv") << u"  "_s << u"csv"_s << 200 << u"survey-results.csv"_s
                                     << u"Generating CSV…"_s;
    QTest::newRow("refused") << u"Review"_s << u"pdf"_s << 403 << QString()
                             << u"Export failed: Only the survey\u2019s organisers can export results."_s;
    QTest::newRow("empty file") << u"Review"_s << u"csv"_s << 204 << QString()
                                << u"Export failed: Export failed (200)."_s;
}

void SurveyScreensTest::exportSavesAndOpens()
{
    QFETCH(QString, title);
    QFETCH(QString, format);
    QFETCH(int, status);
    QFETCH(QString, file);
    QFETCH(QString, message);
    Harness h;
    h.server().route("GET", kExport, [status](const RecordedRequest& r) {
        if (status == 403)
            return TestResponse::json(QJsonObject{{u"message"_s, u"No"_s}}, 403);
        if (status == 204) // a 200 without a body
            return TestResponse::bytes(QByteArray(), "text/csv", 200);
        // The body repeats the format taken from the path, so the saved file shows which export
        // was fetched.
        return TestResponse::bytes("file:" + r.params.value(u"format"_s).toUtf8(),
                                   "application/octet-stream");
    });
    // The export is triggered without waiting for the results to load. The file name follows the
    // title passed in here, not the one in the results JSON.
    auto* page = h.push(new SurveyResultsScreen(h.scope(), u"s1"_s, title));
    QAction* entry =
        page->exportMenu()->findChild<QAction*>(format == u"pdf"_s ? u"exportPdf"_s : u"exportCsv"_s);
    QVERIFY(entry);
    entry->trigger();
    // Taken at once, while the progress message is up; the rows that succeed compare this one. The
    // refused rows wait for a later message instead.
    const QString first = h.message();
    QTRY_COMPARE(h.server().requests("GET", kExport).size(), 1);
    QCOMPARE(h.server().requests("GET", kExport).first().rawPath,
             "/api/desktop/surveys/s1/results/export/"_ba + format.toUtf8());
    if (file.isEmpty()) {
        QTRY_COMPARE(h.message(), message);
        // A failed export must not open anything.
        QVERIFY(h.launcher->opened.isEmpty());
        return;
    }
    // The launcher is given a local file URL, and the file behind it is read back to check both
    // its name and its content.
    QTRY_COMPARE(h.launcher->opened.size(), 1);
    const QString path = h.launcher->opened.first().toLocalFile();
    QCOMPARE(QFileInfo(path).fileName(), file);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), "file:" + format.toUtf8());
    QCOMPARE(first, message);
}

void SurveyScreensTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    // Set after init() has applied its defaults and before the Harness exists, so the pages are
    // built with this look from the start.
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    const QString look = appearanceName(dark, arabic);
    Harness h;
    // All four questions are answered, so the answering picture shows each kind of input filled
    // in.
    h.server().routeJson(
        "GET", kDetails,
        detailsJson(true, true,
                    uR"({"s1":"Agree","m1":["A"],"r1":{"Debate":"2"},"c1":"Shorter papers."})"_s));
    auto* list = h.push(new SurveysScreen(h.scope()));
    QTRY_COMPARE(list->body()->view(), AsyncValueWidget::View::data);
    QTest::mouseClick(list->tabs()->segment(u"all"_s), Qt::LeftButton);
    // Lets the page come to rest before it is grabbed and checked for accessibility, as is done
    // for each of the three pages.
    Harness::settle();
    QVERIFY(h.window.grab().save(screenshotPath(u"surveys_list_"_s + look)));
    QVERIFY(expectAccessible(&h.window));

    h.push(new SurveyTakeScreen(h.scope(), u"s1"_s, u"Board Effectiveness Review"_s));
    QTRY_VERIFY(h.shown<QPushButton>(u"surveySubmit"_s));
    Harness::settle();
    QVERIFY(h.window.grab().save(screenshotPath(u"survey_answering_"_s + look)));
    QVERIFY(expectAccessible(&h.window));

    auto* results = h.push(new SurveyResultsScreen(h.scope(), u"s1"_s, u"Board Effectiveness Review"_s));
    QTRY_COMPARE(results->body()->view(), AsyncValueWidget::View::data);
    Harness::settle();
    QVERIFY(h.window.grab().save(screenshotPath(u"survey_results_"_s + look)));
    QVERIFY(expectAccessible(&h.window));
}

// Widgets need a QApplication, which this macro creates when the test links Qt Widgets. Q_OBJECT
// is used in a source file here, so the moc include has to follow the class.
QTEST_MAIN(SurveyScreensTest)
#include "tst_survey_screens.moc"
