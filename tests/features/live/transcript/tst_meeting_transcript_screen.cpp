/*
 * Drives the transcript page through a test server's answers and checks what a reader sees and can
 * do. Harness registers the answer, opens the page and waits until it leaves loading; tests then
 * type into the search field, press buttons or move the clock, and read the view, the turn model
 * and the labels. Faults set on the same route delay, refuse or withhold an answer. Language and
 * theme are process-wide, so they are set again before each test. One check works on the text
 * layout alone, without a page.
 */
#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/widgets/access_denied_view.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/kit_icon_button.h"
#include "features/live/meeting_record_page.h"
#include "features/live/meeting_transcript.h"
#include "features/live/ui/meeting_transcript_screen.h"
#include "features/live/ui/transcript_text_layout.h"
#include "features/live/ui/transcript_text_view.h"
#include "features/live/ui/transcript_turn_delegate.h"
#include "features/live/ui/transcript_turn_model.h"
#include "support/accessibility_check.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QKeyEvent>
#include <QListView>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The same pattern names the route, its faults and its recorded requests, so a fault or count
// under another spelling would miss the page's calls.
const QString kTranscript = u"/api/meetings/{id}/transcript"_s;

QJsonObject segment(qint64 ms, const QString& speaker, const QString& text)
{
    return {{u"startMs"_s, double(ms)}, {u"speaker"_s, speaker}, {u"text"_s, text}};
}

// A merged transcript of three speakers; the budget comes up in two of Amira's turns.
QJsonObject mergedTranscript(bool arabic)
{
    const QString amira = arabic ? u"أميرة حداد"_s : u"Amira Haddad"_s;
    const QString omar = arabic ? u"عمر فاروق"_s : u"Omar Farouk"_s;
    const QString lina = arabic ? u"لينا منصور"_s : u"Lina Mansour"_s;
    const auto t = [arabic](const char* english, const QString& ar) {
        return arabic ? ar : QString::fromUtf8(english);
    };
    // Six segments make five turns, since the first two follow each other under one speaker. The
    // late times give stamps past an hour: 3723000 is 62:03 and 6000000 is 100:00.
    QJsonArray segments{
        segment(4000, amira,
                t("Good morning. Let us start with the budget for next year.",
                  u"صباح الخير. لنبدأ بميزانية العام القادم."_s)),
        segment(11000, amira,
                t("The budget grows by four percent, mostly for the new depot.",
                  u"تنمو الميزانية بنسبة أربعة بالمئة، معظمها للمستودع الجديد."_s)),
        segment(25000, omar, t("Is the depot lease already signed?", u"هل وُقّع عقد إيجار المستودع؟"_s)),
        segment(31000, lina,
                t("Not yet; legal expects it by the end of the month.",
                  u"ليس بعد؛ يتوقع القسم القانوني توقيعه بنهاية الشهر."_s)),
        segment(3723000, amira,
                t("Then we approve the budget, the budget reserve and the budget review.",
                  u"إذن نعتمد الميزانية واحتياطي الميزانية ومراجعة الميزانية."_s)),
        segment(6000000, omar, t("Agreed. Nothing further from me.", u"موافق. لا شيء آخر لدي."_s)),
    };
    return {{u"transcript"_s, QJsonObject{{u"merged"_s, true}}},
            {u"speakers"_s, QJsonArray{amira, omar, lina}},
            {u"segments"_s, segments}};
}

QString budgetWord(bool arabic)
{
    // Both words match two turns. In Arabic the first segment holds the word with a prefix and no
    // article, so it does not contain this one; the first turn matches through its second segment.
    return arabic ? u"الميزانية"_s : u"budget"_s;
}

// The page against the test server, whose transcript route gives `answer`.
struct Harness : MeetingRecordPage<MeetingTranscriptScreen> {
    explicit Harness(TestResponse answer = TestResponse::json(mergedTranscript(false)))
    {
        // Registered before the page opens, because opening it sends the first request. The
        // handler keeps its own copy of the answer and gives it to later requests as well.
        server.route("GET", kTranscript, [answer](const RecordedRequest&) { return answer; });
    }
    MeetingTranscriptScreen* openLoaded(const QString& title = QString::fromUtf8(kTitle))
    {
        openPage(title);
        // On a timeout QTRY_VERIFY leaves its function with a bare return, which does not fit one
        // that returns a pointer, so it sits in a lambda. Error, empty and denied views end the
        // wait too, and callers check which one came.
        [&] { QTRY_VERIFY(page->view() != MeetingTranscriptScreen::View::loading); }();
        return page;
    }
    void type(const QString& text)
    {
        QLineEdit* field = page->searchField()->field();
        // With the old text selected, the key event replaces it; otherwise a second search would
        // be added to the first.
        field->selectAll();
        // As typed (or pasted) at once: the key event carries the text, Arabic letters included.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        // Delivered before sendEvent() returns, and the tests read the model straight afterwards
        // without waiting: the page has to filter in the same call that changes the text.
        QApplication::sendEvent(field, &press);
    }
    QStringList visibleSpeakers() const
    {
        QStringList out;
        for (int row = 0; row < page->turns()->visibleCount(); ++row)
            out << page->turns()->visibleTurn(row).speaker;
        return out;
    }
};

} // namespace

class MeetingTranscriptScreenTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Runs before each test function and each data row. looksRight leaves another language and
        // theme behind, and the expected texts are English.
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void showsWhatTheServerAnswered_data();
    void showsWhatTheServerAnswered();
    void timeOutShowsTheGeneralFailure();
    void turnsShowSpeakerAndStamp();
    void searchFiltersAndMarks();
    void refreshIsDisabledWhileLoadingAndKeepsTheSearch();
    void aFailedReloadReplacesTheTranscript();
    void closingWhileLoadingSetsNothing();
    void turnTextCanBeSelectedAndCopied();
    void turnsReadInTheirOwnDirection_data();
    void turnsReadInTheirOwnDirection();
    void looksRight_data() { addAppearanceRows(); }
    void looksRight();
};

void MeetingTranscriptScreenTest::showsWhatTheServerAnswered_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("shown");
    using V = MeetingTranscriptScreen::View;
    const QString general = u"Could not load the transcript."_s;
    QTest::newRow("merged, speakers")
        << 200
        << R"({"transcript":{"merged":true},"speakers":["Amira","Omar"],"segments":[{"text":"Hi"}]})"_ba
        << int(V::transcript) << u"Speaker-labelled · Amira, Omar"_s;
    // The empty name is dropped while reading, which leaves no speakers, so the label falls back
    // to a general word.
    QTest::newRow("merged, no speakers")
        << 200 << R"({"transcript":{"merged":true},"speakers":[""],"segments":[{"text":"Hi"}]})"_ba
        << int(V::transcript) << u"Speaker-labelled · participants"_s;
    QTest::newRow("single track") << 200 << R"({"segments":[{"speaker":"","text":"Hi"}]})"_ba
                                  << int(V::transcript) << u"Single track"_s;
    // Segments without text are dropped, so this answer ends in the same view as one without
    // segments.
    QTest::newRow("only empty texts")
        << 200 << R"({"segments":[{"text":" "},{"text":""}]})"_ba << int(V::empty) << QString();
    QTest::newRow("no segments") << 200 << R"({"transcript":{"merged":true}})"_ba << int(V::empty)
                                 << QString();
    QTest::newRow("segments not a list")
        << 200 << R"({"segments":{"text":"Hi"}})"_ba << int(V::error) << general;
    QTest::newRow("startMs a text") << 200 << R"({"segments":[{"startMs":"12","text":"Hi"}]})"_ba
                                    << int(V::error) << general;
    QTest::newRow("a list") << 200 << R"([{"text":"Hi"}])"_ba << int(V::error) << general;
    // The server's own message is not shown for a 404; nor is the one sent with the 403 below.
    QTest::newRow("not found") << 404 << R"({"message":"No transcript."})"_ba << int(V::error) << general;
    // No content is a failed load and not an empty transcript, unlike an object without segments.
    QTest::newRow("no content") << 204 << QByteArray() << int(V::error) << general;
    QTest::newRow("server fault") << 500 << "{}"_ba << int(V::error) << general;
    QTest::newRow("refused") << 403 << R"({"message":"Members only."})"_ba << int(V::denied)
                             << u"You are not allowed to view this transcript."_s;
}

void MeetingTranscriptScreenTest::showsWhatTheServerAnswered()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, view);
    QFETCH(QString, shown);
    Harness h(TestResponse::bytes(body, "application/json", status));
    h.openLoaded();
    QCOMPARE(int(h.page->view()), view);
    // The space in the meeting id has to be percent-encoded in the path, giving "rem%2011"; the
    // raw path is compared because a decoded one would hide that.
    QCOMPARE(h.server.requests("GET", kTranscript).first().rawPath, "/api/meetings/rem%2011/transcript"_ba);
    using V = MeetingTranscriptScreen::View;
    switch (V(view)) {
    case V::transcript:
        QCOMPARE(h.text(u"transcriptSource"_s), shown);
        QVERIFY(h.shown(u"transcriptList"_s));
        break;
    case V::empty:
        QVERIFY(h.shown(u"transcriptEmpty"_s));
        break;
    case V::error:
        QCOMPARE(h.page->errorText(), shown);
        QVERIFY(h.shown(u"transcriptError"_s));
        break;
    case V::denied: {
        auto* denied = h.page->findChild<AccessDeniedView*>();
        // findChild also returns hidden widgets, so finding the view is not enough.
        QVERIFY(denied && denied->isVisible());
        QCOMPARE(denied->shownMessage(), shown);
        break;
    }
    case V::loading:
        QFAIL("still loading");
    }
    QVERIFY(h.page->refreshButton()->isEnabled());
}

void MeetingTranscriptScreenTest::timeOutShowsTheGeneralFailure()
{
    Harness h;
    h.server.setFault("GET", kTranscript, RouteFault::neverAnswer());
    h.openPage();
    // Without this wait the clock could be moved before the request is out, and its waiting time
    // would start only after the jump.
    QVERIFY(h.server.waitForRequest("GET", kTranscript));
    QCOMPARE(h.page->view(), MeetingTranscriptScreen::View::loading);
    QVERIFY(!h.page->refreshButton()->isEnabled());
    // The test clock jumps 31 seconds at once, past the page's time limit, so nothing waits that
    // long in real time.
    h.clock.advance(std::chrono::seconds(31));
    QTRY_COMPARE(h.page->view(), MeetingTranscriptScreen::View::error);
    QCOMPARE(h.page->errorText(), u"Could not load the transcript."_s);
}

void MeetingTranscriptScreenTest::turnsShowSpeakerAndStamp()
{
    QJsonObject answer = mergedTranscript(false);
    QJsonArray segments = answer.value(u"segments"_s).toArray();
    // Omar speaks last before this segment, so it forms a turn of its own, the sixth. Having no
    // time it is stamped 00:00 but stays last: turns keep the order of the answer and are not
    // sorted by time.
    segments.append(
        QJsonObject{{u"speaker"_s, u"Lina Mansour"_s}, {u"text"_s, u"A late remark with no time."_s}});
    // toArray() gave a copy, so the longer list has to be put back.
    answer[u"segments"_s] = segments;
    Harness h(TestResponse::json(answer));
    h.openLoaded();
    TranscriptTurnModel* turns = h.page->turns();
    // Amira's first two segments are one turn, stamped with the first.
    QCOMPARE(turns->visibleCount(), 6);
    QStringList rows;
    for (int row = 0; row < turns->rowCount(); ++row) {
        const QModelIndex index = turns->index(row);
        rows << index.data(TranscriptTurnModel::SpeakerRole).toString() + u' ' +
                    index.data(TranscriptTurnModel::StampRole).toString();
    }
    QCOMPARE(rows, (QStringList{u"Amira Haddad 00:04"_s, u"Omar Farouk 00:25"_s, u"Lina Mansour 00:31"_s,
                                u"Amira Haddad 62:03"_s, u"Omar Farouk 100:00"_s, u"Lina Mansour 00:00"_s}));
    // The default role is the display role, which gives the turn's text: both segments, joined
    // with one space.
    QVERIFY(
        turns->index(0).data().toString().startsWith(u"Good morning. Let us start with the budget for next "
                                                     "year. The budget grows"_s));
    QCOMPARE(h.text(u"transcriptTitle"_s), u"Remuneration Committee — Annual Review"_s);
}

void MeetingTranscriptScreenTest::searchFiltersAndMarks()
{
    QJsonObject answer = mergedTranscript(false);
    QJsonArray segments = answer.value(u"segments"_s).toArray();
    segments.append(segment(7000000, u"Lina Mansour"_s, u"İstanbul office lease renewed."_s));
    answer[u"segments"_s] = segments;
    Harness h(TestResponse::json(answer));
    h.openLoaded();
    TranscriptTurnModel* turns = h.page->turns();
    // isHidden() asks about the button itself; isVisible() would also be false while a parent is
    // not shown.
    QVERIFY(h.page->clearButton()->isHidden());
    QCOMPARE(h.page->matchCountText(), QString());

    // Blanks alone keep every turn and show no count.
    h.type(u"   "_s);
    QCOMPARE(turns->visibleCount(), 6);
    QVERIFY(h.page->clearButton()->isHidden());
    QVERIFY(h.shown(u"transcriptMatchCount"_s) == nullptr);

    // Turns are counted, not occurrences; each occurrence is marked.
    h.type(u"BUDGET"_s);
    // Matching ignores case. Amira's first turn holds the word twice and her second three times,
    // but the count below is 2 because it counts turns.
    QCOMPARE(h.visibleSpeakers(), (QStringList{u"Amira Haddad"_s, u"Amira Haddad"_s}));
    QCOMPARE(h.page->matchCountText(), u"2 match(es)"_s);
    QCOMPARE(h.text(u"transcriptMatchCount"_s), u"2 match(es)"_s);
    QVERIFY(!h.page->clearButton()->isHidden());
    const TranscriptTurn& approval = turns->visibleTurn(1);
    QCOMPARE(transcriptMarks(approval.text, turns->query()).size(), 3);

    // Speaker names are not searched.
    h.type(u"Omar"_s);
    QCOMPARE(turns->visibleCount(), 0);
    QVERIFY(h.shown(u"transcriptNoMatches"_s));
    QCOMPARE(h.page->matchCountText(), u"0 match(es)"_s);

    // A letter whose lower case is longer: the mark stays on the word as written.
    h.type(u"office"_s);
    QCOMPARE(turns->visibleCount(), 1);
    const QString text = turns->visibleTurn(0).text;
    const QList<TextMark> marks = transcriptMarks(text, turns->query());
    // The word is found at 9: eight letters of the first word and a space come before it.
    QCOMPARE(marks, (QList<TextMark>{{9, 6}}));
    QCOMPARE(text.mid(marks[0].start, marks[0].length), u"office"_s);

    // Clearing empties the field and shows everything again.
    QTest::mouseClick(h.page->clearButton(), Qt::LeftButton);
    QCOMPARE(h.page->searchField()->text(), QString());
    QCOMPARE(turns->visibleCount(), 6);
    QVERIFY(h.page->clearButton()->isHidden());
    QVERIFY(h.shown(u"transcriptList"_s));
}

void MeetingTranscriptScreenTest::refreshIsDisabledWhileLoadingAndKeepsTheSearch()
{
    Harness h;
    h.openLoaded();
    h.type(u"depot"_s);
    QCOMPARE(h.page->turns()->visibleCount(), 2);

    // The delay keeps the page in loading long enough for the checks after the click, which look
    // at once and do not wait.
    h.server.setFault("GET", kTranscript, RouteFault::delayed(std::chrono::milliseconds(300)));
    QTest::mouseClick(h.page->refreshButton(), Qt::LeftButton);
    QCOMPARE(h.page->view(), MeetingTranscriptScreen::View::loading);
    QVERIFY(!h.page->refreshButton()->isEnabled());
    QTRY_COMPARE(h.page->view(), MeetingTranscriptScreen::View::transcript);
    QCOMPARE(h.server.requests("GET", kTranscript).size(), 2);
    QVERIFY(h.page->refreshButton()->isEnabled());
    QCOMPARE(h.page->searchField()->text(), u"depot"_s);
    QCOMPARE(h.page->turns()->visibleCount(), 2);
    // The query outlives the reload and is applied to the new turns, so list and count agree
    // without typing again.
    QCOMPARE(h.page->matchCountText(), u"2 match(es)"_s);
}

void MeetingTranscriptScreenTest::aFailedReloadReplacesTheTranscript()
{
    Harness h;
    h.openLoaded();
    h.server.setFault("GET", kTranscript, RouteFault::withStatus(404));
    h.page->refreshButton()->click();
    QTRY_COMPARE(h.page->view(), MeetingTranscriptScreen::View::error);
    QVERIFY(!h.shown(u"transcriptList"_s));
    // Nothing is kept: once the server answers again, the new transcript is asked for and shown.
    h.server.clearFault("GET", kTranscript);
    h.page->refreshButton()->click();
    QTRY_COMPARE(h.page->view(), MeetingTranscriptScreen::View::transcript);
    // Opening, the failed refresh and this one: no attempt was answered from memory.
    QCOMPARE(h.server.requests("GET", kTranscript).size(), 3);
}

void MeetingTranscriptScreenTest::closingWhileLoadingSetsNothing()
{
    Harness h;
    // Set before opening, so the first request is already the slow one.
    h.server.setFault("GET", kTranscript, RouteFault::delayed(std::chrono::milliseconds(200)));
    h.openPage();
    QVERIFY(h.server.waitForRequest("GET", kTranscript));
    // The page goes while its answer is still on the way. The 400 ms below outlast the 200 ms
    // delay, so the answer arrives with no page left, and code that still touched it would run
    // within this test.
    delete h.page.data();
    QTest::qWait(400);
    QVERIFY(h.page.isNull());
}

void MeetingTranscriptScreenTest::turnTextCanBeSelectedAndCopied()
{
    Harness h;
    h.openLoaded();
    QListView* list = h.page->list();
    list->setFocus();
    // The text widget belongs to the current row, so the row is made current before its widget is
    // looked up by the same index.
    list->setCurrentIndex(h.page->turns()->index(1));
    auto* text = qobject_cast<TranscriptTextView*>(list->indexWidget(h.page->turns()->index(1)));
    QVERIFY(text);
    QCOMPARE(text->text(), u"Is the depot lease already signed?"_s);
    // The selectable text lies where the row paints its text: under the speaker line, inside the row.
    const QRect row = list->visualRect(h.page->turns()->index(1));
    // visualRect() and the widget's geometry are both in viewport coordinates, so they can be
    // compared directly.
    QVERIFY(row.contains(text->geometry()));
    QVERIFY(text->geometry().top() > row.top() + 10);
    // A double click takes the whole turn and not one word.
    QTest::mouseDClick(text, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(text->selectedText(), text->text());
    // Position 7 is the d of "depot" in "Is the depot lease already signed?".
    text->select(7, 5);
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), u"depot"_s);
}

void MeetingTranscriptScreenTest::looksRight()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    const QString look = appearanceName(dark, arabic);
    const QString title =
        arabic ? u"لجنة المكافآت — المراجعة السنوية"_s : u"Remuneration Committee — Annual Review"_s;
    {
        Harness h(TestResponse::json(mergedTranscript(arabic)));
        h.openLoaded(title);
        h.type(budgetWord(arabic));
        QCOMPARE(h.page->turns()->visibleCount(), 2);
        // Goes through the translation with the number filled in, so the same check holds in both
        // languages.
        QCOMPARE(h.page->matchCountText(), L10n::f(u"{0} match(es)"_s, {2}));
        PageWindow::settle();
        QVERIFY(h.window.grab().save(screenshotPath(u"transcript_merged_"_s + look)));
        expectAccessible(&h.window);
    }
    {
        // Neither segment names a speaker and there is no merged flag, which makes it a single
        // track; equal empty speakers also join both segments into one turn.
        Harness h(TestResponse::json(
            QJsonObject{{u"segments"_s,
                         QJsonArray{segment(0, {},
                                            arabic ? u"تسجيل من مسار واحد دون أسماء المتحدثين."_s
                                                   : u"A recording from one track, without speaker names."_s),
                                    segment(65000, {},
                                            arabic ? u"البند الثاني: التقرير المالي."_s
                                                   : u"Item two: the financial report."_s)}}}));
        h.openLoaded(title);
        QCOMPARE(h.text(u"transcriptSource"_s), L10n::t(u"Single track"_s));
        PageWindow::settle();
        QVERIFY(h.window.grab().save(screenshotPath(u"transcript_single_"_s + look)));
        expectAccessible(&h.window);
    }
    {
        Harness h(TestResponse::json(QJsonObject{{u"segments"_s, QJsonArray{}}}));
        h.openLoaded(title);
        QCOMPARE(h.page->view(), MeetingTranscriptScreen::View::empty);
        QVERIFY(h.window.grab().save(screenshotPath(u"transcript_empty_"_s + look)));
        expectAccessible(&h.window);
    }
    {
        // The body is an empty object: the status alone leads to the denied view.
        Harness h(TestResponse::json(QJsonObject{}, 403));
        h.openLoaded(title);
        QCOMPARE(h.page->view(), MeetingTranscriptScreen::View::denied);
        QVERIFY(h.window.grab().save(screenshotPath(u"transcript_denied_"_s + look)));
        expectAccessible(&h.window);
    }
}

void MeetingTranscriptScreenTest::turnsReadInTheirOwnDirection_data()
{
    QTest::addColumn<int>("interface");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rightToLeft");
    for (const Qt::LayoutDirection d : {Qt::LeftToRight, Qt::RightToLeft}) {
        const QByteArray in = d == Qt::RightToLeft ? " in the Arabic interface" : " in the English interface";
        QTest::newRow("English turn" + in) << int(d) << u"The budget is approved."_s << false;
        QTest::newRow("Arabic turn" + in) << int(d) << u"تمت الموافقة على الميزانية."_s << true;
    }
}

void MeetingTranscriptScreenTest::turnsReadInTheirOwnDirection()
{
    QFETCH(int, interface);
    QFETCH(QString, text);
    QFETCH(bool, rightToLeft);
    // The interface direction is set just while the layout is built and put back before the
    // comparison, so a failed check cannot leave the application turned round for later tests.
    QGuiApplication::setLayoutDirection(Qt::LayoutDirection(interface));
    // At a width of 2000 the sentence fits on one line, so the left edge holds either its start or
    // its end.
    const TranscriptTextLayout layout(text, {}, QApplication::font(), 2000);
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    // The start of the text sits at the edge its own words read from, and its final full stop at the other
    // end: a right-to-left turn starts at the right edge.
    const int atLeftEdge = layout.cursorAt(QPointF(0, 5));
    // English has the start of the text there, position 0. Arabic starts at the right, so the left
    // edge lies past its last character and gives the text's length.
    QCOMPARE(atLeftEdge, rightToLeft ? int(text.size()) : 0);
}

// The page is made of widgets and needs a QApplication, which this macro creates before the tests
// run.
QTEST_MAIN(MeetingTranscriptScreenTest)
#include "tst_meeting_transcript_screen.moc"
