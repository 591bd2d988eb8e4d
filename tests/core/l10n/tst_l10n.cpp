/*
 * Checks how texts are translated into Arabic, filled with values and laid out, and how table
 * files are read. L10nTables holds an ordered list of tables in which the first one with a key
 * decides; L10n::t looks a text up, and L10n::f also fills its placeholders and picks an Arabic
 * plural row for counts. Language and tables are global state in L10n: init installs the sample
 * tables before each test, and tests that depend on the language set it themselves. Values and
 * sentences of the other direction are expected between Unicode isolate marks, so that they cannot
 * reorder the text around them.
 */
#include "core/l10n/composed_text.h"
#include "core/l10n/l10n.h"
#include "core/l10n/l10n_tables.h"

#include <QGuiApplication>
#include <QTest>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Four small tables with the shapes that matter: keys in several tables, an empty Arabic text in the
// first table that has its key, placeholders moved within the sentence.
L10nTables sampleTables()
{
    // The order of the tables is their precedence. "Shared" and "Voting" each stand in two tables
    // with different Arabic texts, so a result shows which table answered. Keys ending in #one,
    // #two and #few are plural forms of the key before the mark.
    return L10nTables({
        {{u"Shared"_s, u"مشتركة"_s}, {u"Blank first"_s, QString()}, {u"Save "_s, u"حفظ مع مسافة"_s}},
        {{u"Voting"_s, u"التصويت"_s},
         {u"Blank first"_s, u"لا يُرى"_s},
         {u"Quorum {0} ({1})"_s, u"النصاب {0} ({1})"_s}},
        {{u"Shared"_s, u"مُشترَك"_s}, {u"Voting"_s, u"جارٍ التصويت"_s}, {u"Meetings"_s, u"الاجتماعات"_s}},
        {{u"Copied {0} lines"_s, u"تم نسخ {0} سطر"_s},
         {u"Only in four"_s, u"في الرابع"_s},
         {u"Blank later"_s, QString()},
         {u"{0} left {1} comments."_s, u"ترك {0} {1} تعليقات."_s},
         {u"{0} sessions"_s, u"{0} جلسة"_s},
         {u"{0} sessions #one"_s, u"جلسة واحدة"_s},
         {u"{0} sessions #two"_s, u"جلستان"_s},
         {u"{0} sessions #few"_s, u"{0} جلسات"_s},
         {u"{0} items"_s, u"{0} عنصر"_s},
         {u"{0} items #two"_s, QString()}},
    });
}

// `text` between the first-strong isolate and its closing mark.
QString isolated(const QString& text)
{
    // U+2068 lets the enclosed text take its direction from its own first strong letter without
    // affecting its surroundings; U+2069 ends that. Building expected values here keeps these
    // invisible characters out of the data rows.
    return QChar(0x2068) + text + QChar(0x2069);
}

} // namespace

class L10nTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Called before each test function and again for each data row, so every row starts from the
    // same tables.
    void init() { L10n::useTables(sampleTables()); }
    // The language also sets the application's layout direction and default locale, so it is put
    // back at the end.
    void cleanupTestCase() { L10n::setLanguage(AppLanguage::english); }

    void lookup_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("english keeps a text that has a row") << false << u"Shared"_s << u"Shared"_s;
        QTest::newRow("english keeps a text without a row")
            << false << u"Server says no"_s << u"Server says no"_s;
        QTest::newRow("table 1 wins over table 3") << true << u"Shared"_s << u"مشتركة"_s;
        QTest::newRow("table 2 wins over table 3") << true << u"Voting"_s << u"التصويت"_s;
        QTest::newRow("found only in table 3") << true << u"Meetings"_s << u"الاجتماعات"_s;
        QTest::newRow("found only in table 4") << true << u"Only in four"_s << u"في الرابع"_s;
        QTest::newRow("empty text in the first matching table gives English, later tables unread")
            << true << u"Blank first"_s << isolated(u"Blank first"_s);
        QTest::newRow("empty text in the last table gives English")
            << true << u"Blank later"_s << isolated(u"Blank later"_s);
        // Without the marks, the final full stop would take the direction of the Arabic page and
        // land at the left end of the English sentence.
        QTest::newRow("no row stays English, isolated")
            << true << u"Server says no."_s << isolated(u"Server says no."_s);
        // Keys are compared exactly, without trimming or case folding, so changing one space or
        // capital in a text loses its translation.
        QTest::newRow("trailing space matches only its own key") << true << u"Save "_s << u"حفظ مع مسافة"_s;
        QTest::newRow("without the trailing space no match") << true << u"Save"_s << isolated(u"Save"_s);
        QTest::newRow("letter case matters") << true << u"shared"_s << isolated(u"shared"_s);
        // An empty text gets no isolate marks, so the result is still empty.
        QTest::newRow("empty in arabic") << true << QString() << QString();
        QTest::newRow("empty in english") << false << QString() << QString();
    }
    void lookup()
    {
        QFETCH(bool, arabic);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        QCOMPARE(L10n::t(text), expected);
    }

    void fill_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number in english")
            << false << u"Copied {0} lines"_s << QVariantList{12} << u"Copied 12 lines"_s;
        QTest::newRow("number in arabic, isolated")
            << true << u"Copied {0} lines"_s << QVariantList{12} << u"تم نسخ %1 سطر"_s.arg(isolated(u"12"_s));
        QTest::newRow("two in order, each isolated")
            << true << u"Quorum {0} ({1})"_s << QVariantList{u"3/5"_s, u"met"_s}
            << u"النصاب %1 (%2)"_s.arg(isolated(u"3/5"_s), isolated(u"met"_s));
        QTest::newRow("english name and number inside arabic")
            << true << u"{0} left {1} comments."_s << QVariantList{u"Dan Brown"_s, 3}
            << u"ترك %1 %2 تعليقات."_s.arg(isolated(u"Dan Brown"_s), isolated(u"3"_s));
        // In English only the Arabic name gets marks and the 3 stays bare; in the Arabic row
        // above, the same number is isolated.
        QTest::newRow("arabic name inside english")
            << false << u"{0} left {1} comments."_s << QVariantList{u"أمل"_s, 3}
            << u"%1 left 3 comments."_s.arg(isolated(u"أمل"_s));
        // Two levels of marks: an inner pair around 404 and an outer pair around the whole English
        // sentence.
        QTest::newRow("english without a row in arabic: the sentence and its values isolated")
            << true << u"Failed ({0})."_s << QVariantList{404}
            << isolated(u"Failed (%1)."_s.arg(isolated(u"404"_s)));
        // The spaces on both sides of the placeholder stay, which leaves two in a row.
        QTest::newRow("empty argument adds no marks")
            << true << u"Copied {0} lines"_s << QVariantList{QString()} << u"تم نسخ  سطر"_s;
        QTest::newRow("every occurrence")
            << false << u"{0} and {0}"_s << QVariantList{u"x"_s} << u"x and x"_s;
        QTest::newRow("missing argument stays")
            << false << u"{0} of {1}"_s << QVariantList{1} << u"1 of {1}"_s;
        QTest::newRow("surplus arguments ignored") << false << u"{0}"_s << QVariantList{1, 2, 3} << u"1"_s;
        // Placeholders are filled one after the other over the whole text: {0} gives "a{1} {1}",
        // then {1} gives "ab b". Filling in a single pass would give "a{1} b" instead.
        QTest::newRow("argument carrying a later placeholder is filled too")
            << false << u"{0} {1}"_s << QVariantList{u"a{1}"_s, u"b"_s} << u"ab b"_s;
        // An invalid QVariant reads "null", unlike the null QString above, which fills in as
        // nothing.
        QTest::newRow("booleans and null in their text form")
            << false << u"{0} {1} {2}"_s << QVariantList{true, false, QVariant()} << u"true false null"_s;
        // The index is read whole, so {10} is not {1} with a 0 after it. Index 10 needs eleven
        // values.
        QTest::newRow("two-digit index")
            << false << u"{10}"_s << QVariantList{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, u"ten"_s} << u"ten"_s;
    }
    void countsTakeTheirArabicForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("count");
        QTest::addColumn<QString>("expected");
        const QString sessions = u"{0} sessions"_s;
        // The texts for 1 and 2 name the amount in words and have no placeholder, so no number
        // appears in them.
        QTest::newRow("one") << sessions << QVariant(1) << u"جلسة واحدة"_s;
        QTest::newRow("two") << sessions << QVariant(2) << u"جلستان"_s;
        // #few covers 3 to 10, tested at both ends, and goes by the last two digits: 103 % 100 = 3
        // takes it as well.
        QTest::newRow("three") << sessions << QVariant(3) << u"%1 جلسات"_s.arg(isolated(u"3"_s));
        QTest::newRow("ten, as a long long")
            << sessions << QVariant(qlonglong(10)) << u"%1 جلسات"_s.arg(isolated(u"10"_s));
        QTest::newRow("eleven") << sessions << QVariant(11) << u"%1 جلسة"_s.arg(isolated(u"11"_s));
        QTest::newRow("one hundred and three")
            << sessions << QVariant(103) << u"%1 جلسات"_s.arg(isolated(u"103"_s));
        // #two, in contrast, goes by the whole number: 102 % 100 is 2, yet the main row is used.
        QTest::newRow("one hundred and two")
            << sessions << QVariant(102) << u"%1 جلسة"_s.arg(isolated(u"102"_s));
        QTest::newRow("zero") << sessions << QVariant(0) << u"%1 جلسة"_s.arg(isolated(u"0"_s));
        // The type of the value decides whether it counts: the text "2" is filled in like a name,
        // although it reads as a number.
        QTest::newRow("a text is no count")
            << sessions << QVariant(u"2"_s) << u"%1 جلسة"_s.arg(isolated(u"2"_s));
        // An empty form row is passed over for the main Arabic row, whereas an empty main row
        // leads back to English.
        QTest::newRow("an empty form row keeps the main row")
            << u"{0} items"_s << QVariant(2) << u"%1 عنصر"_s.arg(isolated(u"2"_s));
        QTest::newRow("no form rows")
            << u"Copied {0} lines"_s << QVariant(2) << u"تم نسخ %1 سطر"_s.arg(isolated(u"2"_s));
    }
    void countsTakeTheirArabicForm()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, count);
        QFETCH(QString, expected);
        L10n::setLanguage(AppLanguage::arabic);
        QCOMPARE(L10n::f(text, {count}), expected);
        L10n::setLanguage(AppLanguage::english);
        // English ignores the form rows: 1 gives "1 sessions", so an English singular needs a text
        // of its own.
        QCOMPARE(L10n::f(text, {count}), QString(text).replace(u"{0}"_s, count.toString()));
    }

    void fill()
    {
        QFETCH(bool, arabic);
        QFETCH(QString, text);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, expected);
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        QCOMPARE(L10n::f(text, arguments), expected);
    }

    // Laid out right to left, the inserted name keeps its letters in order and the number stays on
    // its own side of it: "ترك", then the name, then the number, reading from the right.
    void composedTextReadsInOrderRightToLeft()
    {
        L10n::setLanguage(AppLanguage::arabic);
        const QString text = L10n::f(u"{0} left {1} comments."_s, {u"Dan Brown"_s, 3});
        QTextLayout layout(text);
        QTextOption option;
        // Fixes the paragraph's base direction as on an Arabic page instead of leaving it to the
        // text.
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // Wide enough to keep the whole text on one line; after a line break the x positions could
        // not be compared.
        line.setLineWidth(10000);
        layout.endLayout();
        // Where the letter `offset` places into `part` begins. Letters inside a part are asked for:
        // at the edge of an isolate the position is the isolate's, not the letter's.
        const auto x = [&](const QString& part, int offset) {
            // x grows to the right even in right-to-left text, so a part that is read later has a
            // smaller x.
            return line.cursorToX(int(text.indexOf(part)) + offset, QTextLine::Leading);
        };
        const QString name = u"Dan Brown"_s;
        // The name reads left to right ("a" before "w"), to the left of the verb at the start, and the
        // number follows it further left.
        QVERIFY(x(name, 1) < x(name, 7));
        // Letter 8 is the last of the name and so its rightmost; if it lies left of the verb, the
        // whole name does.
        QVERIFY(x(name, 8) < x(u"ترك"_s, 1));
        // Letter 1 is near the name's left end, so the number must lie beyond the name and not
        // between it and the verb.
        QVERIFY(x(u"3"_s, 0) < x(name, 1));
    }

    void directionOfAText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Qt::LayoutDirection>("base");
        QTest::addColumn<Qt::LayoutDirection>("expected");
        // A text leaves the page's direction only when it has letters of the opposite direction
        // and none of the page's own.
        QTest::newRow("english sentence on an arabic page")
            << u"Could you share the pack?"_s << Qt::RightToLeft << Qt::LeftToRight;
        // The Latin word comes first, so going by the first strong letter would give left to
        // right; the Arabic letters after it keep the page's direction.
        QTest::newRow("arabic text with a latin name keeps arabic")
            << u"Quorvel — اجتماع"_s << Qt::RightToLeft << Qt::RightToLeft;
        QTest::newRow("digits only keep the page's direction")
            << u"12:30"_s << Qt::RightToLeft << Qt::RightToLeft;
        QTest::newRow("arabic name on an english page")
            << u"أمل حداد"_s << Qt::LeftToRight << Qt::RightToLeft;
        QTest::newRow("mixed on an english page keeps english")
            << u"Board أمل"_s << Qt::LeftToRight << Qt::LeftToRight;
        QTest::newRow("empty") << QString() << Qt::RightToLeft << Qt::RightToLeft;
    }
    void directionOfAText()
    {
        QFETCH(QString, text);
        QFETCH(Qt::LayoutDirection, base);
        QFETCH(Qt::LayoutDirection, expected);
        QCOMPARE(ComposedText::directionOf(text, base), expected);
    }

    void languageFlipsLayoutDirection_data()
    {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("arabicFlag");
        QTest::newRow("arabic") << AppLanguage::arabic << Qt::RightToLeft << true;
        QTest::newRow("english") << AppLanguage::english << Qt::LeftToRight << false;
    }
    void languageFlipsLayoutDirection()
    {
        QFETCH(AppLanguage, language);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, arabicFlag);
        // Going to the other language first makes the next call a real change, whatever an earlier
        // row left behind. Otherwise the checks could pass on old state.
        L10n::setLanguage(language == AppLanguage::arabic ? AppLanguage::english : AppLanguage::arabic);
        L10n::setLanguage(language);
        QCOMPARE(QGuiApplication::layoutDirection(), direction);
        QCOMPARE(L10n::arabic(), arabicFlag);
        QCOMPARE(L10n::language(), language);
        // QLocale() is the default locale, which has to change with the language so that numbers
        // and dates formatted through it follow.
        QCOMPARE(QLocale().language() == QLocale::Arabic, arabicFlag);
    }

    void tableFileFormat_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("rows");
        // Parsing keeps the order and both rows for "A"; which of them wins is settled later, in
        // find.
        QTest::newRow("pairs in order, duplicates kept")
            << R"([["A","أ"],["B",""],["A","ب"]])"_ba << true << 3;
        QTest::newRow("empty array") << "[]"_ba << true << 0;
        QTest::newRow("object instead of array") << R"({"A":"أ"})"_ba << false << 0;
        QTest::newRow("row of three") << R"([["A","أ","x"]])"_ba << false << 0;
        QTest::newRow("number instead of text") << R"([["A",1]])"_ba << false << 0;
        QTest::newRow("not json") << "[[\"A\""_ba << false << 0;
    }
    void tableFileFormat()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        QFETCH(int, rows);
        try {
            const L10nTables::Table table = L10nTables::parseTable(json);
            // Reached only when nothing was thrown, so a bad file that is accepted fails here, and
            // a good file that is refused fails in the catch block. Other exception types are not
            // caught, which makes std::runtime_error part of what parseTable promises.
            QVERIFY(valid);
            QCOMPARE(table.size(), rows);
        } catch (const std::runtime_error&) {
            QVERIFY(!valid);
        }
    }

    void duplicateKeyInOneTableKeepsItsFirstRow()
    {
        const L10nTables tables({L10nTables::parseTable(R"([["A","أول"],["A","ثان"]])"_ba)});
        // Within one table the first row wins, just as the first table wins across tables.
        QCOMPARE(*tables.find(u"A"_s), u"أول"_s);
    }

    // The built-in tables load from the resources and keep the precedence of their order.
    void builtInTables_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        QTest::newRow("Shared from table 1") << u"Shared"_s << u"مشتركة"_s;
        QTest::newRow("Speaker from table 1") << u"Speaker"_s << u"مكبر الصوت"_s;
        QTest::newRow("No matches from table 1") << u"No matches"_s << u"لا توجد نتائج"_s;
        QTest::newRow("Voting from table 2") << u"Voting"_s << u"التصويت"_s;
        QTest::newRow("Meetings from table 3") << u"Meetings"_s << u"الاجتماعات"_s;
        QTest::newRow("1 vote from table 4") << u"1 vote"_s << u"صوت واحد"_s;
        // find takes the key literally, form mark included; choosing the form for a count is left
        // to L10n::f.
        QTest::newRow("two sessions from table 4") << u"{0} sessions #two"_s << u"جلستان"_s;
        QTest::newRow("a few items from table 4") << u"{0} items #few"_s << u"{0} عناصر"_s;
    }
    void builtInTables()
    {
        QFETCH(QString, english);
        QFETCH(QString, arabic);
        // A separate set of tables, untouched by the sample tables that init installs in L10n.
        const L10nTables tables = L10nTables::fromResources();
        QCOMPARE(tables.problems(), QStringList());
        // The result is false for a key without a row, so it is tested before it is dereferenced.
        QVERIFY(tables.find(english));
        QCOMPARE(*tables.find(english), arabic);
    }
};

} // namespace quorvel

// Layout direction and text layout need a QGuiApplication, so QTEST_GUILESS_MAIN would not do
// here.
QTEST_MAIN(quorvel::L10nTest)
#include "tst_l10n.moc"
