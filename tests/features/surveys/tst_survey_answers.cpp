/*
 * Checks how survey answers are stored, validated, reloaded and written out as JSON, and how
 * result figures, list filters and export names are worked out. The answer tests share one fixture
 * of six items: setters fill a SurveyAnswers, then the outcome of build, validate, hydrate or
 * isAnswered is compared with exact values. The expected texts depend on the fixture's ids, order
 * and choices, so a change there has to be carried into them. The figure and list tests call free
 * functions and share no state.
 */
#include "core/l10n/l10n.h"
#include "features/surveys/survey_answers.h"
#include "features/surveys/survey_figures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// `more` is taken by value, so the inserts leave the caller's object alone, and they overwrite any
// id, type or question key already in it. The text is derived from the id, which is why validation
// messages in the expectations read "Question c1".
SurveyQuestion question(const QString& id, const QString& type, QJsonObject more = {})
{
    more.insert(u"id"_s, id);
    more.insert(u"type"_s, type);
    more.insert(u"question"_s, u"Question "_s + id);
    return SurveyQuestion::fromJson(more);
}

// A comment box, a one-answer choice with a comment, a choice of several, a two-row matrix, and a
// heading and paragraph that are never answered.
QList<SurveyQuestion> survey(bool mandatory = false)
{
    const QJsonObject m{{u"mandatory"_s, mandatory}};
    QJsonObject single{{u"choices"_s, QJsonArray{u"Yes"_s, u"No"_s}}, {u"includeComment"_s, true}};
    QJsonObject several{{u"choices"_s, QJsonArray{u"A"_s, u"B"_s, u"C"_s}}, {u"allowMultiple"_s, true}};
    QJsonObject matrix{{u"rows"_s, QJsonArray{u"Pace"_s, u"Depth"_s}},
                       {u"columns"_s, QJsonArray{u"1"_s, u"2"_s, u"3"_s}}};
    // Goes through pointers so that the flag lands in the three objects themselves and not in
    // copies.
    for (QJsonObject* o : {&single, &several, &matrix})
        o->insert(u"mandatory"_s, mandatory);
    // The order matters twice: it sets the key order of the built document and decides which gap
    // validation reports first.
    return {question(u"h"_s, u"section-title"_s),
            question(u"c1"_s, u"comment-box"_s, m),
            question(u"p"_s, u"paragraph"_s),
            question(u"s1"_s, u"multiple-choice"_s, single),
            question(u"m1"_s, u"multiple-choice"_s, several),
            question(u"r1"_s, u"rating-matrix"_s, matrix)};
}

} // namespace

class SurveyAnswersTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots. The validation messages are compared as
    // English text, so the language must be set by then.
    void initTestCase() { L10n::setLanguage(AppLanguage::english); }

    void documentKeepsItemAndAnswerOrder();
    void emptyAnswersAreLeftOut();
    void validationStopsAtTheFirstGap_data();
    void validationStopsAtTheFirstGap();
    void hydrateFillsOnlyAnEmptyForm_data();
    void hydrateFillsOnlyAnEmptyForm();
    void answeredCount();
    void figures_data();
    void figures();
    void listChoices();
};

void SurveyAnswersTest::documentKeepsItemAndAnswerOrder()
{
    const QList<SurveyQuestion> items = survey();
    SurveyAnswers a;
    // Answered out of item order; the document still follows the items.
    a.setMatrixCell(u"r1"_s, u"Depth"_s, u"3"_s);
    // Rows inside a matrix come out in the order they were first filled, not in question order:
    // Depth was set first, so it precedes Pace.
    a.setMatrixCell(u"r1"_s, u"Pace"_s, u"1"_s);
    a.setMatrixCell(u"r1"_s, u"Depth"_s, u"2"_s); // keeps its place
    a.setTicked(u"m1"_s, u"A"_s, true);
    a.setTicked(u"m1"_s, u"C"_s, true);
    // Ticks keep the order in which they were made. Unticking removes A and ticking it again
    // appends it, so A,C becomes C and then C,A.
    a.setTicked(u"m1"_s, u"A"_s, false);
    a.setTicked(u"m1"_s, u"A"_s, true);
    a.setChoiceComment(u"s1"_s, u"  Only if funded  "_s);
    a.choose(u"s1"_s, u"Yes"_s);
    a.setComment(u"c1"_s, u" Clear agenda. "_s);
    // Compared as bytes because order is part of the result; QJsonObject sorts its keys, so
    // comparing parsed objects would not notice a wrong order.
    QCOMPARE(
        a.build(items),
        R"({"c1":"Clear agenda.","s1":"Yes","s1__comment":"Only if funded","m1":["C","A"],"r1":{"Depth":"2","Pace":"1"}})"_ba);
}

void SurveyAnswersTest::emptyAnswersAreLeftOut()
{
    const QList<SurveyQuestion> items = survey();
    SurveyAnswers a;
    QCOMPARE(a.build(items), "{}"_ba);
    a.setComment(u"c1"_s, u"   "_s);
    // A choice comment is written even though no choice goes with it.
    a.setChoiceComment(u"s1"_s, u"no choice made"_s);
    a.setTicked(u"m1"_s, u"B"_s, true);
    // Removing the last tick drops the key altogether; no empty list is written.
    a.setTicked(u"m1"_s, u"B"_s, false);
    // A half-filled matrix is still written, although isAnswered and validate treat it as
    // incomplete.
    a.setMatrixCell(u"r1"_s, u"Pace"_s, u"2"_s);
    QCOMPARE(a.build(items), R"({"s1__comment":"no choice made","r1":{"Pace":"2"}})"_ba);

    // A comment of a question that takes none is not sent.
    SurveyAnswers b;
    const QList<SurveyQuestion> plain{question(u"x"_s, u"multiple-choice"_s)};
    b.setChoiceComment(u"x"_s, u"stray"_s);
    QCOMPARE(b.build(plain), "{}"_ba);
}

void SurveyAnswersTest::validationStopsAtTheFirstGap_data()
{
    QTest::addColumn<QString>("answered"); // which questions get an answer
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing") << u""_s << u"Please answer: Question c1"_s;
    QTest::newRow("blank comment") << u"blank"_s << u"Please answer: Question c1"_s;
    QTest::newRow("comment only") << u"c1"_s << u"Please answer: Question s1"_s;
    QTest::newRow("choice comment is no choice") << u"c1,note"_s << u"Please answer: Question s1"_s;
    QTest::newRow("no tick") << u"c1,s1"_s << u"Please answer: Question m1"_s;
    // A partly filled matrix gets its own wording, "Please complete" instead of "Please answer".
    QTest::newRow("matrix half done") << u"c1,s1,m1,r1half"_s << u"Please complete: Question r1"_s;
    QTest::newRow("all") << u"c1,s1,m1,r1"_s << QString();
}

void SurveyAnswersTest::validationStopsAtTheFirstGap()
{
    QFETCH(QString, answered);
    QFETCH(QString, expected);
    // Matches whole parts, so "r1half" does not count as "r1". An empty string splits into one
    // empty part, which matches no branch.
    const QStringList parts = answered.split(u',');
    SurveyAnswers a;
    if (parts.contains(u"blank"_s))
        a.setComment(u"c1"_s, u"  "_s);
    if (parts.contains(u"c1"_s))
        a.setComment(u"c1"_s, u"ok"_s);
    if (parts.contains(u"note"_s))
        a.setChoiceComment(u"s1"_s, u"why"_s);
    if (parts.contains(u"s1"_s))
        a.choose(u"s1"_s, u"No"_s);
    if (parts.contains(u"m1"_s))
        a.setTicked(u"m1"_s, u"B"_s, true);
    if (parts.contains(u"r1half"_s) || parts.contains(u"r1"_s))
        a.setMatrixCell(u"r1"_s, u"Pace"_s, u"1"_s);
    if (parts.contains(u"r1"_s))
        a.setMatrixCell(u"r1"_s, u"Depth"_s, u"1"_s);
    QCOMPARE(a.validate(survey(true)).value_or(QString()), expected);
    // Nothing is mandatory: nothing to say.
    QVERIFY(!a.validate(survey(false)));
}

void SurveyAnswersTest::hydrateFillsOnlyAnEmptyForm_data()
{
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<bool>("choiceCommentFirst"); // a choice comment typed before the details came
    QTest::addColumn<QByteArray>("expected");     // the document rebuilt right after
    // The keys are stored in reverse to show that the rebuilt document follows the items. Pace
    // must stay ahead of Depth, though sorted keys would put Depth first.
    QTest::newRow("full earlier answer")
        << uR"({"r1":{"Pace":"3","Depth":"1"},"m1":["C","A"],"s1":"No","s1__comment":"later","c1":"Fine"})"_s
        << false
        << R"({"c1":"Fine","s1":"No","s1__comment":"later","m1":["C","A"],"r1":{"Pace":"3","Depth":"1"}})"_ba;
    QTest::newRow("empty object") << u"{}"_s << false << "{}"_ba;
    QTest::newRow("not JSON") << u"{oops"_s << false << "{}"_ba;
    QTest::newRow("a list") << u"[1]"_s << false << "{}"_ba;
    // Each value has the wrong JSON type for its question, for example a list for the single
    // choice and a number for the comment box.
    QTest::newRow("wrong shapes fill nothing")
        << uR"({"s1":["Yes"],"r1":"3","c1":5,"m1":"A"})"_s << false << "{}"_ba;
    // The number 2 becomes "2" and is kept although m1 offers only A, B and C.
    QTest::newRow("numbers in a tick list read as text")
        << uR"({"m1":[2,"B"]})"_s << false << R"({"m1":["2","B"]})"_ba;
    QTest::newRow("a choice comment does not block loading")
        << uR"({"c1":"Fine"})"_s << true << R"({"c1":"Fine","s1__comment":"typed"})"_ba;
}

void SurveyAnswersTest::hydrateFillsOnlyAnEmptyForm()
{
    QFETCH(QString, earlier);
    QFETCH(bool, choiceCommentFirst);
    QFETCH(QByteArray, expected);
    const QList<SurveyQuestion> items = survey();
    SurveyAnswers a;
    if (choiceCommentFirst)
        a.setChoiceComment(u"s1"_s, u"typed"_s);
    a.hydrate(items, earlier);
    QCOMPARE(a.build(items), expected);
    // Once anything is stored, a later pass keeps the member's changes.
    a.setComment(u"c1"_s, u"Changed"_s);
    // In rows where the first call loaded nothing, the comment just set is what makes the form
    // non-empty and blocks this second load.
    a.hydrate(items, uR"({"c1":"Earlier","s1":"Yes"})"_s);
    QCOMPARE(a.comment(u"c1"_s), u"Changed"_s);
}

void SurveyAnswersTest::answeredCount()
{
    const QList<SurveyQuestion> items = survey();
    SurveyAnswers a;
    // Three near misses that must not count: a blank comment, one matrix row of two, and a choice
    // comment without a choice.
    a.setComment(u"c1"_s, u" "_s);
    a.setMatrixCell(u"r1"_s, u"Pace"_s, u"1"_s);
    a.setChoiceComment(u"s1"_s, u"x"_s);
    // Captures by reference, so each call sees the answers as they stand at that moment.
    auto answered = [&] {
        QStringList ids;
        for (const SurveyQuestion& q : items) {
            if (a.isAnswered(q))
                ids.append(q.id);
        }
        return ids;
    };
    QCOMPARE(answered(), QStringList());
    a.setMatrixCell(u"r1"_s, u"Depth"_s, u"1"_s);
    a.setTicked(u"m1"_s, u"A"_s, true);
    // The ids follow item order: m1 comes before r1 although the matrix was completed first.
    QCOMPARE(answered(), (QStringList{u"m1"_s, u"r1"_s}));
    // A matrix without rows is never answered.
    QVERIFY(!a.isAnswered(question(u"r1"_s, u"rating-matrix"_s)));
}

void SurveyAnswersTest::figures_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("line");
    QTest::addColumn<double>("fill");
    QTest::newRow("1 of 3") << qint64(1) << qint64(3) << u"1 \u00B7 33%"_s << 1.0 / 3;
    QTest::newRow("2 of 3") << qint64(2) << qint64(3) << u"2 \u00B7 67%"_s << 2.0 / 3;
    // 1 of 8 is 12.5%, shown as 13%, while the fill keeps the unrounded 0.125.
    QTest::newRow("1 of 8, half up") << qint64(1) << qint64(8) << u"1 \u00B7 13%"_s << 0.125;
    QTest::newRow("3 of 5") << qint64(3) << qint64(5) << u"3 \u00B7 60%"_s << 0.6;
    // Only the fill is capped at 1.0; the text still shows the full 200%.
    QTest::newRow("2 of 1, not clamped") << qint64(2) << qint64(1) << u"2 \u00B7 200%"_s << 1.0;
    QTest::newRow("0 of 1") << qint64(0) << qint64(1) << u"0 \u00B7 0%"_s << 0.0;
}

void SurveyAnswersTest::figures()
{
    QFETCH(qint64, count);
    QFETCH(qint64, total);
    QFETCH(QString, line);
    QFETCH(double, fill);
    QCOMPARE(survey_figures::countLine(count, total), line);
    // QCOMPARE compares doubles with a small relative tolerance, so thirds need not match to the
    // last bit.
    QCOMPARE(survey_figures::fill(count, total), fill);
}

void SurveyAnswersTest::listChoices()
{
    using namespace survey_figures;
    // A total of zero yields no rate, which avoids a division by zero.
    QCOMPARE(responseRate(2, 0), std::nullopt);
    // Unlike countLine, the rate is capped: 5 of 4 gives 100, not 125.
    QCOMPARE(responseRate(5, 4), std::optional<qint64>(100));
    QCOMPARE(responseRate(1, 8), std::optional<qint64>(13));
    // An all-zero row totals 1, so the result can serve as a divisor. The next check shows that a
    // sum beyond kMaxRowTotal stops at that limit.
    QCOMPARE(rowTotal({0, 0, 0}), qint64(1));
    QCOMPARE(rowTotal({kMaxRowTotal, kMaxRowTotal}), kMaxRowTotal);
    QCOMPARE(exportFileName(u"  Budget 2025 "_s, u"pdf"_s), u"Budget 2025-results.pdf"_s);
    // A title that is blank after trimming falls back to "survey".
    QCOMPARE(exportFileName(u"   "_s, u"csv"_s), u"survey-results.csv"_s);

    QList<SurveyItem> items;
    for (const char* row :
         {R"({"id":"1","title":"Board Pulse","workspaceLabel":" Audit "})",
          R"({"id":"2","title":"pulse check","workspaceLabel":"Audit","isCompleted":true})",
          R"({"id":"3","title":"Offsite","workspaceLabel":"audit"})", R"({"id":"4","title":"Travel"})",
          R"({"id":"5","title":"x","workspaceLabel":""})"})
        items.append(SurveyItem::fromJson(QJsonDocument::fromJson(row).object()));
    // Labels are trimmed and compared by case, so " Audit " and "Audit" merge while "audit" stays
    // separate. The item without a label gives "-"; the one with an empty label adds no option.
    QCOMPARE(workspaceOptions(items), (QStringList{u"-"_s, u"Audit"_s, u"audit"_s}));
    auto ids = [](const QList<SurveyItem>& list) {
        QStringList out;
        for (const SurveyItem& s : list)
            out.append(s.id);
        return out.join(u',');
    };
    QCOMPARE(ids(filtered(items, u"all"_s, u"Audit"_s, QString())), u"1,2"_s);
    QCOMPARE(ids(filtered(items, u"active"_s, u"Audit"_s, QString())), u"1"_s);
    // An empty workspace means no workspace filter.
    QCOMPARE(ids(filtered(items, u"completed"_s, QString(), QString())), u"2"_s);
    // Only the item with no label key matches "-"; item 5, whose label is empty, does not.
    QCOMPARE(ids(filtered(items, u"all"_s, u"-"_s, QString())), u"4"_s);
    // The screen hands the search over trimmed and lower-cased.
    QCOMPARE(ids(filtered(items, u"all"_s, QString(), u"  PULSE "_s.trimmed().toLower())), u"1,2"_s);
}

// Supplies a main that runs without a GUI application. The moc include after it is needed because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(SurveyAnswersTest)
#include "tst_survey_answers.moc"
