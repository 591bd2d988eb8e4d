/*
 * Runs literal server answers and small hand-made lists through the transcript functions and
 * compares the results with expected values. The path is JSON to segments, segments to turns, then
 * stamps, search and marks over those turns. Segments and turns are flattened to lines such as
 * "Amira|Welcome.@1500", so one string comparison covers speaker, text and time. No state passes
 * from one test to the next.
 */
#include "core/errors/unreadable_answer.h"
#include "features/live/meeting_transcript.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QList<quorvel::TextMark>)

namespace quorvel {

namespace {

// A literal that does not parse, or is not an object, comes out as an empty object, so a typing
// slip in a table row reads as an answer with no fields.
QJsonObject answer(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// "speaker|text@startMs" per segment, for comparing what was read.
QStringList described(const QList<TranscriptSegment>& segments)
{
    QStringList out;
    for (const TranscriptSegment& s : segments)
        out << u"%1|%2@%3"_s.arg(s.speaker, s.text).arg(s.startMs);
    return out;
}

// Turns are written with their stamp instead of raw milliseconds, so a turn starting at 1000 ends
// in "@00:01".
QStringList described(const QList<TranscriptTurn>& turns)
{
    QStringList out;
    for (const TranscriptTurn& t : turns)
        out << u"%1|%2@%3"_s.arg(t.speaker, t.text, transcriptStamp(t.startMs));
    return out;
}

} // namespace

class MeetingTranscriptTest : public QObject {
    Q_OBJECT

private slots:
    void readsTheAnswer_data();
    void readsTheAnswer();
    void refusesAnswersOfTheWrongShape_data();
    void refusesAnswersOfTheWrongShape();
    void turnsJoinOneSpeakersSegments();
    void stampsCountWholeMinutes_data();
    void stampsCountWholeMinutes();
    void searchMatchesTextNotSpeakers();
    void marksStayInsideTheText_data();
    void marksStayInsideTheText();
};

void MeetingTranscriptTest::readsTheAnswer_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("merged");
    QTest::addColumn<QStringList>("speakers");
    QTest::addColumn<QStringList>("segments");
    // Fractions of a millisecond are cut (1500.9 gives 1500), a missing startMs gives 0, and the
    // number 7 among the speakers is read as the text "7".
    QTest::newRow("merged with speakers")
        << R"({"transcript":{"merged":true},"speakers":["Amira"," ","Omar",7],
              "segments":[{"startMs":1500.9,"speaker":" Amira ","text":" Welcome. "},
                          {"speaker":"Omar","text":"Thanks."}]})"_ba
        << true << QStringList{u"Amira"_s, u" "_s, u"Omar"_s, u"7"_s}
        << QStringList{u"Amira|Welcome.@1500"_s, u"Omar|Thanks.@0"_s};
    QTest::newRow("merged only when JSON true")
        << R"({"transcript":{"merged":"true"},"segments":[{"text":"One track."}]})"_ba << false
        << QStringList{} << QStringList{u"|One track.@0"_s};
    // A null list of segments counts as an empty one, unlike the object and the text that are
    // refused further down.
    QTest::newRow("transcript not an object")
        << R"({"transcript":true,"segments":null})"_ba << false << QStringList{} << QStringList{};
    // Of seven entries one survives: an object whose text is not blank. Times are cut toward zero,
    // so -2.5 gives -2 and not -3.
    QTest::newRow("only objects, only texts")
        << R"({"segments":[1,"text",null,[],{"text":"   "},{"speaker":"Lina"},{"text":"Kept","startMs":-2.5}],
              "speakers":[""]})"_ba
        << false << QStringList{} << QStringList{u"|Kept@-2"_s};
    QTest::newRow("numbers read as text") << R"({"segments":[{"speaker":3,"text":42}]})"_ba << false
                                          << QStringList{} << QStringList{u"3|42@0"_s};
}

void MeetingTranscriptTest::readsTheAnswer()
{
    QFETCH(QByteArray, json);
    const MeetingTranscript t = MeetingTranscript::fromJson(answer(json));
    QTEST(t.merged, "merged");
    // Blank speaker names are kept as the server wrote them; only empty ones are dropped.
    QTEST(t.speakers, "speakers");
    QTEST(described(t.segments), "segments");
}

void MeetingTranscriptTest::refusesAnswersOfTheWrongShape_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("segments an object") << R"({"segments":{"text":"x"}})"_ba;
    QTest::newRow("segments a text") << R"({"segments":"none"})"_ba;
    QTest::newRow("speakers a text") << R"({"speakers":"Amira","segments":[]})"_ba;
    // A missing time is fine, but one of the wrong type makes the whole answer unreadable, while a
    // speaker or text given as a number is converted.
    QTest::newRow("startMs a text") << R"({"segments":[{"startMs":"1000","text":"x"}]})"_ba;
    QTest::newRow("startMs a flag") << R"({"segments":[{"startMs":true,"text":"x"}]})"_ba;
}

void MeetingTranscriptTest::refusesAnswersOfTheWrongShape()
{
    QFETCH(QByteArray, json);
    QVERIFY_THROWS_EXCEPTION(UnreadableAnswer, MeetingTranscript::fromJson(answer(json)));
}

void MeetingTranscriptTest::turnsJoinOneSpeakersSegments()
{
    const QList<TranscriptSegment> segments{
        {1000, u"Amira"_s, u"Good morning."_s},
        {4000, u"Amira"_s, u"Shall we start?"_s},
        {9000, u"Omar"_s, u"Yes."_s},
        {12000, u"Amira"_s, u"Item one."_s},
        {15000, u"amira"_s, u"Same name, other case."_s},
        {20000, {}, u"Unlabelled."_s},
        {21000, {}, u"Still unlabelled."_s},
    };
    // Neighbouring segments join on an exact speaker match, with one space between the texts and
    // the first segment's time. Amira's third remark starts a new turn because Omar spoke in
    // between, "amira" differs by case, and two empty speakers are equal.
    QCOMPARE(described(transcriptTurns(segments)),
             (QStringList{u"Amira|Good morning. Shall we start?@00:01"_s, u"Omar|Yes.@00:09"_s,
                          u"Amira|Item one.@00:12"_s, u"amira|Same name, other case.@00:15"_s,
                          u"|Unlabelled. Still unlabelled.@00:20"_s}));
    QVERIFY(transcriptTurns({}).isEmpty());
}

void MeetingTranscriptTest::stampsCountWholeMinutes_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("stamp");
    QTest::newRow("start") << qint64(0) << u"00:00"_s;
    QTest::newRow("under a second") << qint64(999) << u"00:00"_s;
    QTest::newRow("seconds") << qint64(59999) << u"00:59"_s;
    // 3723999 ms is 3723 whole seconds, or 62 minutes and 3 seconds; hours are not split off.
    QTest::newRow("past an hour") << qint64((62 * 60 + 3) * 1000 + 999) << u"62:03"_s;
    QTest::newRow("hundred minutes") << qint64(100 * 60 * 1000) << u"100:00"_s;
}

void MeetingTranscriptTest::stampsCountWholeMinutes()
{
    QFETCH(qint64, ms);
    QTEST(transcriptStamp(ms), "stamp");
}

void MeetingTranscriptTest::searchMatchesTextNotSpeakers()
{
    const QList<TranscriptTurn> turns = transcriptTurns(
        {{0, u"Budget Office"_s, u"The BUDGET is approved."_s}, {1, u"Omar"_s, u"Next item."_s}});
    QVERIFY(turnMatches(turns[0], transcriptSearchKey(u"  bUdGeT "_s)));
    QVERIFY(!turnMatches(turns[1], transcriptSearchKey(u"budget"_s)));
    QVERIFY(!turnMatches(turns[1], transcriptSearchKey(u"Omar"_s)));
    // A blank search keeps every turn.
    QVERIFY(turnMatches(turns[1], transcriptSearchKey(u"   "_s)));
}

void MeetingTranscriptTest::marksStayInsideTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<TextMark>>("marks");
    QTest::newRow("blank query") << u"Pay review"_s << u"  "_s << QList<TextMark>{};
    QTest::newRow("case kept, found ignoring it")
        << u"Pay, pay and PAY."_s << u" pay "_s << QList<TextMark>{{0, 3}, {5, 3}, {13, 3}};
    // The search goes on after the end of a mark, so the match at position 1 is not reported.
    QTest::newRow("no overlaps") << u"aaaa"_s << u"aa"_s << QList<TextMark>{{0, 2}, {2, 2}};
    // "İ" lowers to two characters, so positions in the lower-case text are one ahead of the text's.
    QTest::newRow("longer lower case")
        << u"İstanbul office lease"_s << u"office"_s << QList<TextMark>{{9, 6}};
    // The second hit starts at 18, behind the conjunction letter at 17: a mark may begin inside a
    // written word.
    QTest::newRow("Arabic") << u"الميزانية معتمدة والميزانية القادمة"_s << u"الميزانية"_s
                            << QList<TextMark>{{0, 9}, {18, 9}};
}

void MeetingTranscriptTest::marksStayInsideTheText()
{
    QFETCH(QString, text);
    QFETCH(QString, query);
    const QList<TextMark> marks = transcriptMarks(text, query);
    QTEST(marks, "marks");
    for (const TextMark& m : marks) {
        QVERIFY(m.start + m.length <= text.size());
        // Cutting the marked range out of the original text must give the query back, whatever its
        // case. In the "İ" row a position counted in the lowered text would be one off.
        QCOMPARE(text.mid(m.start, m.length).toLower(), query.trimmed().toLower());
    }
    // The turn the list shows for this search is the one marked.
    if (!query.trimmed().isEmpty())
        QVERIFY(turnMatches(transcriptTurns({{0, {}, text}}).first(), transcriptSearchKey(query)));
}

} // namespace quorvel

// No application object is made, so nothing tested here may depend on one. The class is declared
// in this source file, which is why its moc output is included below.
QTEST_APPLESS_MAIN(quorvel::MeetingTranscriptTest)
#include "tst_meeting_transcript.moc"
