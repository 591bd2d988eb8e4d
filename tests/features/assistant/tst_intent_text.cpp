/*
 * Checks the text functions behind intent matching with tables of inputs and expected results.
 * Text is first normalised, then compared with phrases either literally or by its significant
 * words, with some tolerance for misheard spelling. The phrase, word and similarity functions are
 * given utterances that are already normalised, while the stop phrase check takes raw text. The
 * tests share no state and can run in any order.
 */
#include "features/assistant/ask_quorvel_intent.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::intent_detail;

namespace {

QString chars(std::initializer_list<char16_t> units)
{
    QString s;
    for (char16_t u : units)
        s.append(QChar(u));
    return s;
}

} // namespace

// QTest pairs a slot with the one of the same name ending in _data and runs it once per row.
// QFETCH finds a column by name and type, so both must match the addColumn call.
class IntentTextTest : public QObject {
    Q_OBJECT

private slots:
    void normalize_data();
    void normalize();
    void normalizeArabicFolding_data();
    void normalizeArabicFolding();
    void asciiDigits_data();
    void asciiDigits();
    void phraseContainment_data();
    void phraseContainment();
    void sigWords_data();
    void sigWords();
    void wordSimilarity_data();
    void wordSimilarity();
    void phraseSim_data();
    void phraseSim();
    void fuzzyHit_data();
    void fuzzyHit();
    void stopPhrase_data();
    void stopPhrase();
};

void IntentTextTest::normalize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("case, punctuation, spacing") << u"  Hello, World!! "_s << u"hello world"_s;
    // Arabic letters are folded as well as cleaned: alef with hamza becomes plain alef, and the
    // closing fatha disappears.
    QTest::newRow("hamza folded, fatha removed") << u"ابدأ الاجتماعَ"_s << u"ابدا الاجتماع"_s;
    QTest::newRow("apostrophe splits words") << u"Today's meetings"_s << u"today s meetings"_s;
    QTest::newRow("what's new") << u"What's new?"_s << u"what s new"_s;
    // This mark lies outside the range of removed vowel signs and is neither letter nor number, so
    // it turns into a space and splits the word.
    QTest::newRow("superscript alef becomes a space") << u"هٰذا"_s << u"ه ذا"_s;
    QTest::newRow("tabs and new lines collapse") << u"a\t\n  b"_s << u"a b"_s;
    // The emoji takes two code units but must be judged as one character; the next row shows that
    // a letter of the same width survives whole.
    QTest::newRow("an emoji outside the BMP is one space") << u"hi😀there"_s << u"hi there"_s;
    QTest::newRow("a letter outside the BMP stays") << u"𝐀bc"_s << u"𝐀bc"_s;
    QTest::newRow("unpaired surrogate is not a letter") << (u"a"_s + chars({0xD800}) + u"b"_s) << u"a b"_s;
    // The digit is kept as it is; turning it into ASCII is the separate job of _asciiDigits.
    QTest::newRow("Arabic-Indic digits are numbers") << u"الساعة ٣!"_s << u"الساعه ٣"_s;
    QTest::newRow("Arabic comma and question mark") << u"هل، عندي اجتماع؟"_s << u"هل عندي اجتماع"_s;
    QTest::newRow("tatweel and teh marbuta") << u"الجلســـة"_s << u"الجلسه"_s;
    QTest::newRow("punctuation only") << u"?! ..."_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void IntentTextTest::normalize()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(_normalize(text), expected);
    // Normalising twice must change nothing, because text that is already normalised may pass
    // through again when it is compared.
    QCOMPARE(_normalize(_normalize(text)), expected);
}

void IntentTextTest::normalizeArabicFolding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The removed marks run from U+064B to U+0652 with both ends included; the next row tests the
    // neighbours on either side.
    QTest::newRow("every short vowel, shadda and sukun")
        << (u"ب"_s + chars({0x064B, 0x064C, 0x064D, 0x064E, 0x064F, 0x0650, 0x0651, 0x0652}) + u"ت"_s)
        << u"بت"_s;
    QTest::newRow("marks just outside the removed range stay")
        << (u"ب"_s + chars({0x064A, 0x0653, 0x0670})) << (u"ب"_s + chars({0x064A, 0x0653, 0x0670}));
    QTest::newRow("tatweel") << u"ـــمرحبا"_s << u"مرحبا"_s;
    QTest::newRow("alef forms") << u"أإآٱ"_s << u"اااا"_s;
    QTest::newRow("alef maksura") << u"مستشفى"_s << u"مستشفي"_s;
    QTest::newRow("teh marbuta") << u"جلسة"_s << u"جلسه"_s;
    // Hamza carriers fold to their base letter, so the yeh with hamza in the second word leaves
    // two plain yehs in a row.
    QTest::newRow("waw and yeh with hamza") << u"مؤتمر رئيس"_s << u"موتمر رييس"_s;
    // This function folds Arabic letters only. Lower case, punctuation and spacing are left to
    // _normalize.
    QTest::newRow("case, punctuation, digits and spaces kept") << u"Hello,  ١٢ ۳ !"_s << u"Hello,  ١٢ ۳ !"_s;
    QTest::newRow("non-BMP kept whole") << u"😀ة"_s << u"😀ه"_s;
    // Surrogates without a partner pass through unchanged, and the letter between them is still
    // folded.
    QTest::newRow("unpaired surrogates kept")
        << (chars({0xDC00}) + u"ة"_s + chars({0xD800})) << (chars({0xDC00}) + u"ه"_s + chars({0xD800}));
}

void IntentTextTest::normalizeArabicFolding()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(normalizeArabic(text), expected);
}

void IntentTextTest::asciiDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one digit") << u"الساعة ٣"_s << u"الساعة 3"_s;
    QTest::newRow("all ten") << u"٠١٢٣٤٥٦٧٨٩"_s << u"0123456789"_s;
    // This is the extended form of three, from a different Unicode block than the Arabic-Indic
    // digits that are converted.
    QTest::newRow("extended digits untouched") << u"۳"_s << u"۳"_s;
    QTest::newRow("other text untouched") << u"at 10:30 مساءً"_s << u"at 10:30 مساءً"_s;
}

void IntentTextTest::asciiDigits()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(_asciiDigits(text), expected);
}

// Two strengths of match for the same input: wholeWord is what _hasAnyWord must return, and
// anywhere is what _containsAny must return.
void IntentTextTest::phraseContainment_data()
{
    QTest::addColumn<QString>("utterance");
    QTest::addColumn<QStringList>("phrases");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("anywhere");
    // "restart" contains "start" as plain text but not as a word, so only the looser check
    // succeeds.
    QTest::newRow("inside a longer word")
        << u"restart the call"_s << QStringList{u"start"_s} << false << true;
    QTest::newRow("view in review") << u"review my tasks"_s << QStringList{u"view"_s} << false << true;
    QTest::newRow("a run of whole words")
        << u"please start the call"_s << QStringList{u"start the"_s} << true << true;
    // A phrase must occur as one unbroken run; the "a" between the two words defeats both checks.
    QTest::newRow("words not next to each other")
        << u"start a call"_s << QStringList{u"start call"_s} << false << false;
    // The utterance arrives normalised but the phrase does not, so the functions have to fold the
    // phrase themselves.
    QTest::newRow("phrase normalised before comparing")
        << u"ابدا الاجتماع"_s << QStringList{u"ابدأ"_s} << true << true;
    QTest::newRow("phrase with punctuation")
        << u"what s new"_s << QStringList{u"what's new"_s} << true << true;
    QTest::newRow("later phrase of the list")
        << u"go to documents"_s << QStringList{u"open"_s, u"go to"_s} << true << true;
    // "!!" normalises to nothing, and an empty string is found in any text. Without the skip such
    // a phrase would match whatever was said.
    QTest::newRow("empty phrases are skipped")
        << u"anything"_s << QStringList{QString(), u"!!"_s} << false << false;
}

void IntentTextTest::phraseContainment()
{
    QFETCH(QString, utterance);
    QFETCH(QStringList, phrases);
    QFETCH(bool, wholeWord);
    QFETCH(bool, anywhere);
    QCOMPARE(_hasAnyWord(utterance, phrases), wholeWord);
    QCOMPARE(_containsAny(utterance, phrases), anywhere);
    // _containsPhrase takes a single phrase, so it can be held to the same expectation only in
    // rows with one phrase.
    if (phrases.size() == 1)
        QCOMPARE(_containsPhrase(utterance, phrases.first()), anywhere);
}

void IntentTextTest::sigWords_data()
{
    QTest::addColumn<QString>("utterance");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("stop words and one letter dropped")
        << u"the meeting is on a tuesday x"_s << QStringList{u"meeting"_s, u"tuesday"_s};
    // The first word is the folded spelling of a stop word, so it is dropped only if the stop
    // words are folded before the comparison.
    QTest::newRow("Arabic stop words compared folded")
        << u"علي الاجتماع في ال قاعه"_s << QStringList{u"الاجتماع"_s, u"قاعه"_s};
    QTest::newRow("only stop words") << u"please and you"_s << QStringList{};
    QTest::newRow("empty") << QString() << QStringList{};
}

void IntentTextTest::sigWords()
{
    QFETCH(QString, utterance);
    QFETCH(QStringList, expected);
    QCOMPARE(_sigWords(utterance), expected);
}

// Similarity is 1 minus the distance divided by the longer length: "kitten" and "sitting" differ
// by 3 edits over 7 letters, giving 1 - 3/7.
void IntentTextTest::wordSimilarity_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("distance");
    QTest::addColumn<double>("similarity");
    QTest::newRow("one letter missing") << u"meeting"_s << u"meetng"_s << 1 << 1.0 - 1.0 / 7.0;
    QTest::newRow("empty word") << QString() << u"x"_s << 1 << 0.0;
    // Two empty words count as equal; the formula alone would divide zero by zero.
    QTest::newRow("both empty") << QString() << QString() << 0 << 1.0;
    QTest::newRow("equal") << u"a"_s << u"a"_s << 0 << 1.0;
    QTest::newRow("classic") << u"kitten"_s << u"sitting"_s << 3 << 1.0 - 3.0 / 7.0;
    QTest::newRow("today misheard") << u"tody"_s << u"today"_s << 1 << 0.8;
    QTest::newRow("Arabic") << u"اجتماعت"_s << u"اجتماعات"_s << 1 << 1.0 - 1.0 / 8.0;
    // Lengths and edits are counted in UTF-16 units. Each emoji has two and they share the first,
    // so the distance is 1 of 2.
    QTest::newRow("code units: one surrogate differs") << u"😀"_s << u"😁"_s << 1 << 0.5;
}

void IntentTextTest::wordSimilarity()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, distance);
    QFETCH(double, similarity);
    QCOMPARE(_levenshtein(a, b), distance);
    // Swapping the words must change neither distance nor similarity.
    QCOMPARE(_levenshtein(b, a), distance);
    QCOMPARE(_wordSim(a, b), similarity);
    QCOMPARE(_wordSim(b, a), similarity);
}

void IntentTextTest::phraseSim_data()
{
    QTest::addColumn<QString>("utterance");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<double>("score");
    // If either side has no significant words left, the score is 0, even when both texts are
    // identical as in the next row.
    QTest::newRow("stop words only") << u"the a of"_s << u"open documents"_s << 0.0;
    QTest::newRow("one-letter words only") << u"a b c"_s << u"a b c"_s << 0.0;
    QTest::newRow("phrase of stop words") << u"documents"_s << u"to the"_s << 0.0;
    QTest::newRow("same words") << u"my tasks"_s << u"my tasks"_s << 1.0;
    // "my" is dropped, and "documents" matches fully but covers one of the two phrase words: 0.65
    // + 0.35 * 1/2 = 0.825.
    QTest::newRow("one of two words") << u"my documents"_s << u"open documents"_s << 0.65 + 0.35 * 1 / 2.0;
    // "meetng" is 2 edits from the 8 letters of "meetings", a similarity of 0.75. It still counts
    // as a match for the phrase's only significant word, so the score is 0.65 * 0.75 + 0.35 =
    // 0.8375.
    QTest::newRow("misheard word") << u"meetng"_s << u"my meetings"_s
                                   << 0.65 * (1.0 - 2.0 / 8.0) + 0.35 * 1 / 1.0;
}

void IntentTextTest::phraseSim()
{
    QFETCH(QString, utterance);
    QFETCH(QString, phrase);
    QFETCH(double, score);
    QCOMPARE(_phraseSim(utterance, phrase), score);
}

// A hit needs enough of the phrase covered and also an anchor, a longer word that matches with at
// least 0.8.
void IntentTextTest::fuzzyHit_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("phrases");
    QTest::addColumn<double>("coverage"); // of the first phrase
    QTest::addColumn<bool>("hit");
    // "meetng" reaches 0.75 and "tody" 0.8. Both count towards coverage, but only the second can
    // serve as the anchor.
    QTest::newRow("both words close, anchor reaches 0.8")
        << QStringList{u"meetng"_s, u"tody"_s} << QStringList{u"meetings today"_s} << 1.0 << true;
    QTest::newRow("half the phrase") << QStringList{u"meetng"_s} << QStringList{u"meetings today"_s} << 0.5
                                     << false;
    // "my" is dropped, so both remaining words are covered. Yet "mut" reaches only 0.75, and "mic"
    // is exact but too short to anchor.
    QTest::newRow("coverage without an anchor at 0.8")
        << QStringList{u"mut"_s, u"mic"_s} << QStringList{u"mute my mic"_s} << 1.0 << false;
    QTest::newRow("short words never anchor")
        << QStringList{u"go"_s, u"up"_s} << QStringList{u"go up"_s} << 1.0 << false;
    // Coverage is measured against the first phrase and is 0 here; the hit comes from the second,
    // where one missing letter in ten gives 0.9.
    QTest::newRow("a later phrase hits")
        << QStringList{u"whitebord"_s} << QStringList{u"blank page"_s, u"whiteboard"_s} << 0.0 << true;
    QTest::newRow("Arabic") << QStringList{u"اجتماعت"_s, u"اليوم"_s} << QStringList{u"اجتماعات اليوم"_s}
                            << 1.0 << true;
    QTest::newRow("no words") << QStringList{} << QStringList{u"meetings today"_s} << 0.0 << false;
}

void IntentTextTest::fuzzyHit()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, phrases);
    QFETCH(double, coverage);
    QFETCH(bool, hit);
    // _fuzzyCoverage expects significant words on both sides, so the phrase is prepared here;
    // _fuzzyHit takes the phrases as written.
    QCOMPARE(_fuzzyCoverage(words, _sigWords(_normalize(phrases.first()))), coverage);
    QCOMPARE(_fuzzyHit(words, phrases), hit);
}

// A stop phrase counts only in a short utterance of up to three words, so that a longer request
// containing "stop" or "thank you" is not taken for a goodbye.
void IntentTextTest::stopPhrase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stops");
    QTest::newRow("thank you") << u"Thank you!"_s << true;
    QTest::newRow("longer than three words") << u"thank you for the summary of today"_s << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("punctuation only") << u"..."_s << false;
    QTest::newRow("no thanks, bye") << u"No thanks, bye"_s << true;
    // The apostrophe splits the word, so this becomes "that s all" and just fits the limit of
    // three.
    QTest::newRow("that's all") << u"That's all."_s << true;
    QTest::newRow("stop inside a request") << u"stop the recording please"_s << false;
    QTest::newRow("not a whole word") << u"stopping"_s << false;
    QTest::newRow("three words") << u"ok thanks again"_s << true;
    // This row and the next two match only because vowel marks, teh marbuta and hamza are folded
    // before the comparison.
    QTest::newRow("Arabic with tanween") << u"شكراً"_s << true;
    QTest::newRow("Arabic with teh marbuta") << u"مع السلامة"_s << true;
    QTest::newRow("Arabic with hamza") << u"إلغاء"_s << true;
    // Three words are short enough, but being short is not sufficient without a stop phrase among
    // them.
    QTest::newRow("Arabic question") << u"متى اجتماعي القادم"_s << false;
}

void IntentTextTest::stopPhrase()
{
    QFETCH(QString, text);
    QFETCH(bool, stops);
    QCOMPARE(isStopPhrase(text), stops);
}

// Runs without an application object, which is enough because the functions under test need no
// event loop.
QTEST_APPLESS_MAIN(IntentTextTest)
#include "tst_intent_text.moc"
