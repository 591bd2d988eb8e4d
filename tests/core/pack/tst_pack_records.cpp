/*
 * Checks how drawing data, annotations and agenda entries are read from loosely typed JSON, and
 * how drawing data is written back as text. Most tests are tables: a row's JSON is decoded, the
 * result is flattened into one line of text and compared with the expected line, so a mismatch
 * shows the neighbouring fields too. The helpers at the top make those texts. Wrong types, missing
 * keys and malformed input are expected to give defaults, never an error. The rows share no state
 * and can run in any order.
 */
#include "core/pack/agenda_nav_item.h"
#include "core/pack/annotation_data.h"
#include "core/pack/pack_annotation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// Malformed JSON gives an empty object here, so a typing slip in a row shows up as default values
// in the result and not as a parse error.
QJsonObject object(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// Writes points as "x:y" with a blank between them, e.g. "0.1:0.2 1:1". Numbers have at most six
// significant digits, so smaller differences don't show.
QString pointsText(const QList<InkPoint>& points)
{
    QStringList out;
    for (const InkPoint& p : points)
        out << u"%1:%2"_s.arg(p.x).arg(p.y);
    return out.join(u' ');
}

QString breaksText(const QList<int>& breaks)
{
    QStringList out;
    for (int b : breaks)
        out << QString::number(b);
    return out.join(u',');
}

// A stroke without points would leave nothing between two bars, so a wrongly kept empty stroke is
// visible in the comparison. No strokes at all gives an empty text.
QString strokesText(const QList<QList<InkPoint>>& strokes)
{
    QStringList out;
    for (const auto& s : strokes)
        out << pointsText(s);
    return out.join(u" | "_s);
}

// The keys of a JSON object text in the order they were written.
QStringList keysInOrder(const QString& text)
{
    // Scanned by hand because QJsonObject keeps its keys sorted and would lose the written order.
    // Only the outermost object's keys are collected: {"a":{"b":1},"c":2} gives a and c. The text
    // must be compact, with the colon right after the key's closing quote.
    QStringList keys;
    int depth = 0;
    bool inString = false;
    int start = -1;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inString) {
            // Steps over the escaped character, so that \" inside a string does not end it.
            if (c == u'\\')
                ++i;
            else if (c == u'"') {
                inString = false;
                // A closing quote followed by a colon ends a key; after a string value comes a
                // comma or a bracket. In {"ab":1} the quotes are at 1 and 4, so mid(2, 2) takes
                // ab.
                if (depth == 1 && i + 1 < text.size() && text.at(i + 1) == u':')
                    keys << text.mid(start + 1, i - start - 1);
            }
            // Brackets inside a string never reach the depth count below, so a text such as "a{b"
            // can't upset it.
            continue;
        }
        if (c == u'"') {
            inString = true;
            start = i;
        } else if (c == u'{' || c == u'[') {
            ++depth;
        } else if (c == u'}' || c == u']') {
            --depth;
        }
    }
    return keys;
}

} // namespace

class PackRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void unreadableDrawingDataIsEmpty_data();
    void unreadableDrawingDataIsEmpty();
    void colours_data();
    void colours();
    void pointSources_data();
    void pointSources();
    void fontsAndDirection_data();
    void fontsAndDirection();
    void encodeWritesKeysInOrder_data();
    void encodeWritesKeysInOrder();
    void encodeThenDecode_data();
    void encodeThenDecode();
    void strokeList_data();
    void strokeList();
    void colorHexAndCopy();
    void annotationFields_data();
    void annotationFields();
    void agendaNavigation();
};

void PackRecordsTest::unreadableDrawingDataIsEmpty_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << u""_s;
    QTest::newRow("blanks") << u"  \n "_s;
    // This list and the null and number rows are valid JSON but no object, and they have to end
    // like malformed text.
    QTest::newRow("list") << u"[{\"color\":\"#112233\"}]"_s;
    QTest::newRow("null") << u"null"_s;
    QTest::newRow("malformed") << u"{\"color\":"_s;
    QTest::newRow("number") << u"3"_s;
}

void PackRecordsTest::unreadableDrawingDataIsEmpty()
{
    QFETCH(QString, text);
    const AnnotationData d = AnnotationData::decode(text);
    QVERIFY(!d.color);
    // These are the values of an annotation without data: a line width of 2.5, and points that
    // would be measured within its box.
    QCOMPARE(d.lineWidth, 2.5);
    QVERIFY(d.pointsInBox);
    QVERIFY(d.points.isEmpty());
    QVERIFY(!d.x && !d.width);
    QVERIFY(!d.hasFont());
}

void PackRecordsTest::colours_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("hex"); // empty: no colour
    QTest::newRow("six digits") << uR"({"color":"#1A2B3C"})"_s << u"#1a2b3c"_s;
    QTest::newRow("eight digits: the rest ignored") << uR"({"color":"#1A2B3CFF"})"_s << u"#1a2b3c"_s;
    QTest::newRow("lower case") << uR"({"color":"#0a0b0c"})"_s << u"#0a0b0c"_s;
    QTest::newRow("three digits") << uR"({"color":"#abc"})"_s << u""_s;
    QTest::newRow("without #") << uR"({"color":"1A2B3C"})"_s << u""_s;
    QTest::newRow("not hexadecimal") << uR"({"color":"#GGHHII"})"_s << u""_s;
    // Six characters follow the #, so checking the length is not enough. A number parser that
    // accepts a 0x prefix would take this one, and one that skips blanks would take the row below.
    QTest::newRow("hex prefix is not a colour") << uR"({"color":"#0x1234"})"_s << u""_s;
    QTest::newRow("blank inside") << uR"({"color":"# 12345"})"_s << u""_s;
    QTest::newRow("number") << uR"({"color":1193046})"_s << u""_s;
    // The order is color, strokeColor, then the style's color. A value that can't be read counts
    // as missing, so the search goes on instead of ending without a colour.
    QTest::newRow("bad colour falls to strokeColor")
        << uR"({"color":"#abc","strokeColor":"#010203","style":{"color":"#040506"}})"_s << u"#010203"_s;
    QTest::newRow("then the style's")
        << uR"({"color":12,"strokeColor":"red","style":{"color":"#040506"}})"_s << u"#040506"_s;
    QTest::newRow("root colour wins") << uR"({"color":"#ffffff","strokeColor":"#010203"})"_s << u"#ffffff"_s;
}

void PackRecordsTest::colours()
{
    QFETCH(QString, json);
    QFETCH(QString, hex);
    const AnnotationData d = AnnotationData::decode(json);
    QCOMPARE(d.colorHex(), hex);
    // Holds for the eight-digit row too: its last two digits are dropped, not read as
    // transparency.
    if (d.color)
        QCOMPARE(d.color->alpha(), 255);
}

void PackRecordsTest::pointSources_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("breaks");
    // True when the points are relative to the annotation's box, false when they are fractions of
    // the page. Only points taken from strokes give false; with no points at all it stays true.
    QTest::addColumn<bool>("inBox");

    QTest::newRow("root points win over geometry and strokes")
        << uR"({"points":[{"x":0.1,"y":0.2}],"geometry":{"points":[{"x":9,"y":9}]},"strokes":[[{"x":8,"y":8}]]})"_s
        << u"0.1:0.2"_s << u""_s << true;
    // The y coordinate is a string here: numeric text is accepted as a number.
    QTest::newRow("geometry points win over strokes")
        << uR"({"geometry":{"points":[{"x":0.3,"y":"0.4"}]},"strokes":[[{"x":8,"y":8}]]})"_s << u"0.3:0.4"_s
        << u""_s << true;
    // The number and the string in the list are dropped, while an object always yields a point: a
    // missing y and the unreadable x "wide" both become 0.
    QTest::newRow("points skip non-objects, coordinates default to 0")
        << uR"({"points":[{"x":0.5},3,"p",{"x":"wide","y":1}]})"_s << u"0.5:0 0:1"_s << u""_s << true;
    // Zero, negative and unreadable entries go, "3" is read as 3 and 5.9 is cut to 5. Breaks
    // beyond the last point are kept at this stage, as the single point here shows; strokeList()
    // sorts them out later.
    QTest::newRow("breaks read leniently")
        << uR"({"points":[{"x":0,"y":0}],"strokeBreaks":[0,"3",-1,null,5.9,"x"]})"_s << u"0:0"_s << u"3,5"_s
        << true;
    // A break is the index of the first point of a new stroke. The first list fills indexes 0 and
    // 1, the empty one adds nothing, and the third starts at 2.
    QTest::newRow("strokes in page fractions")
        << uR"({"strokes":[[{"x":1,"y":1},{"x":2,"y":2}],[],[{"x":3,"y":3}]]})"_s << u"1:1 2:2 3:3"_s
        << u"2"_s << false;
    QTest::newRow("a leading empty stroke makes no break")
        << uR"({"strokes":[[],[{"x":1,"y":1}]]})"_s << u"1:1"_s << u""_s << false;
    QTest::newRow("strokes skip elements that are not lists")
        << uR"({"strokes":[{"x":5,"y":5},[{"x":1,"y":1}],[{"x":2,"y":2}]]})"_s << u"1:1 2:2"_s << u"1"_s
        << false;
    // The breaks come from the lists themselves when strokes are used, so the separate
    // strokeBreaks key is ignored.
    QTest::newRow("breaks need a points list")
        << uR"({"strokes":[[{"x":1,"y":1}]],"strokeBreaks":[1]})"_s << u"1:1"_s << u""_s << false;
    QTest::newRow("no points at all") << uR"({"strokeBreaks":[2]})"_s << u""_s << u""_s << true;
}

void PackRecordsTest::pointSources()
{
    QFETCH(QString, json);
    QFETCH(QString, points);
    QFETCH(QString, breaks);
    QFETCH(bool, inBox);
    const AnnotationData d = AnnotationData::decode(json);
    QCOMPARE(pointsText(d.points), points);
    QCOMPARE(breaksText(d.strokeBreaks), breaks);
    QCOMPARE(d.pointsInBox, inBox);
}

void PackRecordsTest::fontsAndDirection_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected"); // family|size|bold|italic|underline|rtl|lineWidth|box

    QTest::newRow("root values")
        << uR"({"fontFamily":"Arial","fontSize":"16","bold":true,"lineWidth":4,"x":0.1,"y":"0.2","width":0.3,"height":0.4})"_s
        << u"Arial|16|1|0|0|0|4|0.1,0.2,0.3,0.4"_s;
    // An empty fontFamily counts as missing and the style's is used. strokeWidth stands in for the
    // absent lineWidth, even as text. The box is filled field by field: x and height come from
    // geometry, while y and width stay absent.
    QTest::newRow("style and geometry fill in")
        << uR"({"fontFamily":"","style":{"fontFamily":"Amiri","fontSize":20,"italic":true,"underline":true},"strokeWidth":"3","geometry":{"x":0.5,"height":0.6}})"_s
        << u"Amiri|20|0|1|1|0|3|0.5,-,-,0.6"_s;
    // No truthy values: the text "true" and the number 1 both leave a flag off.
    QTest::newRow("flags only from JSON true")
        << uR"({"bold":"true","italic":1,"underline":false})"_s << u"|0|0|0|0|0|2.5|-,-,-,-"_s;
    QTest::newRow("root direction in capitals") << uR"({"direction":"RTL"})"_s << u"|0|0|0|0|1|2.5|-,-,-,-"_s;
    // Within style only the rtl flag is read for the direction. The direction key counts at the
    // root, where the row above shows that its case doesn't matter.
    QTest::newRow("style direction alone does not count")
        << uR"({"style":{"direction":"rtl"}})"_s << u"|0|0|0|0|0|2.5|-,-,-,-"_s;
    QTest::newRow("style rtl flag") << uR"({"style":{"rtl":true}})"_s << u"|0|0|0|0|1|2.5|-,-,-,-"_s;
    QTest::newRow("a line width that is no number")
        << uR"({"lineWidth":"thick","strokeWidth":null})"_s << u"|0|0|0|0|0|2.5|-,-,-,-"_s;
}

void PackRecordsTest::fontsAndDirection()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    const AnnotationData d = AnnotationData::decode(json);
    // Shows an absent value as "-", so that it can be told apart from a real 0.
    const auto box = [](std::optional<double> v) { return v ? QString::number(*v) : u"-"_s; };
    const QString got = QStringList{d.fontFamily,
                                    QString::number(d.fontSize),
                                    QString::number(d.bold),
                                    QString::number(d.italic),
                                    QString::number(d.underline),
                                    QString::number(d.rtl),
                                    QString::number(d.lineWidth),
                                    QStringList{box(d.x), box(d.y), box(d.width), box(d.height)}.join(u',')}
                            .join(u'|');
    QCOMPARE(got, expected);
}

void PackRecordsTest::encodeWritesKeysInOrder_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dataJson");
    QTest::addColumn<QString>("expected");

    // Several values are written twice: the width under two keys, the box at the root and in
    // geometry, the font at the root and in style. The input names no font, but bold alone brings
    // in the whole font block, with "Segoe UI" and 12 filling the gaps.
    QTest::newRow("whole text annotation")
        << u"text"_s << u"Hi"_s
        << uR"({"color":"#0A7FB0","lineWidth":2,"x":0.1,"y":0.2,"width":0.42,"height":0.08,"bold":true,"rtl":true,"actionItemId":"a1"})"_s
        << uR"({"type":"text","text":"Hi","color":"#0a7fb0","lineWidth":2,"strokeWidth":2,"x":0.1,"y":0.2,"width":0.42,"height":0.08,"source":"vesk-mobile","geometry":{"x":0.1,"y":0.2,"width":0.42,"height":0.08},"actionItemId":"a1","fontFamily":"Segoe UI","fontSize":12,"bold":true,"italic":false,"underline":false,"direction":"rtl","style":{"fontFamily":"Segoe UI","fontSize":12,"bold":true,"italic":false,"underline":false,"rtl":true,"direction":"rtl","color":"#0a7fb0"}})"_s;
    // Only the note type repeats its text under a second key; the ink row below writes it once.
    QTest::newRow("note writes text twice")
        << u"note"_s << u"Check"_s << u"{}"_s
        << uR"({"type":"note","text":"Check","note":"Check","lineWidth":2.5,"strokeWidth":2.5,"source":"vesk-mobile"})"_s;
    QTest::newRow("ink writes text once, points and breaks")
        << u"ink"_s << u"t"_s << uR"({"points":[{"x":0,"y":1},{"x":0.5,"y":0.5}],"strokeBreaks":[1]})"_s
        << uR"({"type":"ink","text":"t","lineWidth":2.5,"strokeWidth":2.5,"source":"vesk-mobile","geometry":{"points":[{"x":0,"y":1},{"x":0.5,"y":0.5}]},"points":[{"x":0,"y":1},{"x":0.5,"y":0.5}],"strokeBreaks":[1]})"_s;
    // An empty text is left out, not written as "". The same goes for the box, colour, points and
    // font when they are absent, while the line width is always there.
    QTest::newRow("empty text writes neither")
        << u"note"_s << u""_s << u"{}"_s
        << uR"({"type":"note","lineWidth":2.5,"strokeWidth":2.5,"source":"vesk-mobile"})"_s;
    QTest::newRow("font without colour has no colour anywhere")
        << u"text"_s << u""_s << uR"({"fontFamily":"Amiri","fontSize":18,"underline":true})"_s
        << uR"({"type":"text","lineWidth":2.5,"strokeWidth":2.5,"source":"vesk-mobile","fontFamily":"Amiri","fontSize":18,"bold":false,"italic":false,"underline":true,"direction":"ltr","style":{"fontFamily":"Amiri","fontSize":18,"bold":false,"italic":false,"underline":true,"rtl":false,"direction":"ltr"}})"_s;
    // The direction is written only as part of the font block, so it gets lost when nothing else
    // about the font is set. encodeThenDecode relies on this.
    QTest::newRow("direction alone writes no font block")
        << u"text"_s << u""_s << uR"({"rtl":true})"_s
        << uR"({"type":"text","lineWidth":2.5,"strokeWidth":2.5,"source":"vesk-mobile"})"_s;
}

void PackRecordsTest::encodeWritesKeysInOrder()
{
    QFETCH(QString, type);
    QFETCH(QString, text);
    QFETCH(QString, dataJson);
    QFETCH(QString, expected);
    // The type and the text come from the arguments, the rest from the decoded data. A fault in
    // decode would therefore show up in this test as well.
    const QString encoded = AnnotationData::decode(dataJson).encode(type, text);
    QCOMPARE(encoded, expected);
    QCOMPARE(keysInOrder(encoded), keysInOrder(expected));
}

void PackRecordsTest::encodeThenDecode_data()
{
    QTest::addColumn<QString>("dataJson");
    QTest::addColumn<bool>("rtlSurvives");

    QTest::newRow("ink with breaks")
        << uR"({"color":"#ff0000","lineWidth":3.5,"x":0.1,"y":0.2,"width":0.3,"height":0.4,"points":[{"x":0,"y":0},{"x":1,"y":1},{"x":0.5,"y":0.25}],"strokeBreaks":[2],"actionItemId":"act-9"})"_s
        << false;
    QTest::newRow("text with a font and direction")
        << uR"({"color":"#000001","fontFamily":"Amiri","fontSize":14,"bold":true,"italic":true,"underline":true,"rtl":true})"_s
        << true;
    // Decoding gives two points, the break 1 and page fractions. encode writes them as a points
    // list without converting the coordinates, so the numbers stay the same and only their frame
    // changes.
    QTest::newRow("page-fraction strokes come back as box points")
        << uR"({"strokes":[[{"x":0.1,"y":0.1}],[{"x":0.2,"y":0.2}]]})"_s << false;
}

void PackRecordsTest::encodeThenDecode()
{
    QFETCH(QString, dataJson);
    QFETCH(bool, rtlSurvives);
    AnnotationData original = AnnotationData::decode(dataJson);
    // Set by hand so that the loss can be seen: the original says true here and the copy has to
    // come back false.
    if (!rtlSurvives)
        original.rtl = true; // without a font block the direction is not written
    const AnnotationData back = AnnotationData::decode(original.encode(u"ink"_s, u"x"_s));
    QCOMPARE(back.colorHex(), original.colorHex());
    QCOMPARE(back.lineWidth, original.lineWidth);
    QCOMPARE(back.x, original.x);
    QCOMPARE(back.y, original.y);
    QCOMPARE(back.width, original.width);
    QCOMPARE(back.height, original.height);
    QCOMPARE(pointsText(back.points), pointsText(original.points));
    QCOMPARE(back.strokeBreaks, original.strokeBreaks);
    QCOMPARE(back.bold, original.bold);
    QCOMPARE(back.italic, original.italic);
    QCOMPARE(back.underline, original.underline);
    QCOMPARE(back.actionItemId, original.actionItemId);
    QCOMPARE(back.rtl, rtlSurvives);
    // encode writes a points list and never strokes, so this holds even when the original was in
    // page fractions.
    QVERIFY(back.pointsInBox);
    // Equality can be expected because the row with a font names both family and size. A missing
    // one would be written with its default and come back different.
    if (original.hasFont()) {
        QCOMPARE(back.fontFamily, original.fontFamily);
        QCOMPARE(back.fontSize, original.fontSize);
    }
}

void PackRecordsTest::strokeList_data()
{
    QTest::addColumn<QString>("dataJson");
    QTest::addColumn<QString>("strokes");
    // Four points whose coordinates equal their position counted from 1. A break of 1 therefore
    // cuts before "2:2", as breaks are indexes counted from 0.
    const QString four = uR"("points":[{"x":1,"y":1},{"x":2,"y":2},{"x":3,"y":3},{"x":4,"y":4}])"_s;
    QTest::newRow("no points") << uR"({"strokeBreaks":[1]})"_s << u""_s;
    QTest::newRow("no breaks") << u"{%1}"_s.arg(four) << u"1:1 2:2 3:3 4:4"_s;
    QTest::newRow("two breaks") << u"{%1,\"strokeBreaks\":[1,3]}"_s.arg(four) << u"1:1 | 2:2 3:3 | 4:4"_s;
    // After the cut at 2, the break 1 lies behind it and is skipped; 3 is ahead again and still
    // cuts. One bad entry doesn't end the splitting.
    QTest::newRow("out of order break skipped")
        << u"{%1,\"strokeBreaks\":[2,1,3]}"_s.arg(four) << u"1:1 2:2 | 3:3 | 4:4"_s;
    QTest::newRow("break beyond the points skipped")
        << u"{%1,\"strokeBreaks\":[2,9]}"_s.arg(four) << u"1:1 2:2 | 3:3 4:4"_s;
    // The index 4 is one past the last point, so a cut there would have nothing behind it.
    QTest::newRow("break at the end leaves no empty stroke")
        << u"{%1,\"strokeBreaks\":[4]}"_s.arg(four) << u"1:1 2:2 3:3 4:4"_s;
    // Cutting twice at 2 would put an empty stroke between the two halves.
    QTest::newRow("repeated break skipped")
        << u"{%1,\"strokeBreaks\":[2,2]}"_s.arg(four) << u"1:1 2:2 | 3:3 4:4"_s;
}

void PackRecordsTest::strokeList()
{
    QFETCH(QString, dataJson);
    QFETCH(QString, strokes);
    QCOMPARE(strokesText(AnnotationData::decode(dataJson).strokeList()), strokes);
}

void PackRecordsTest::colorHexAndCopy()
{
    AnnotationData d = AnnotationData::decode(
        uR"({"color":"#00000a","lineWidth":4,"points":[{"x":1,"y":2}],"fontSize":9,"actionItemId":"a"})"_s);
    // The leading zeros have to be kept: the value is always "#" and six digits.
    QCOMPARE(d.colorHex(), u"#00000a"_s);
    const AnnotationData recoloured = d.copyWith(QColor(0x12, 0x34, 0x56));
    QCOMPARE(recoloured.colorHex(), u"#123456"_s);
    QCOMPARE(recoloured.lineWidth, 4.0);
    QCOMPARE(pointsText(recoloured.points), u"1:2"_s);
    QCOMPARE(recoloured.fontSize, 9.0);
    QCOMPARE(recoloured.actionItemId, u"a"_s);
    // copyWith returns a new object and leaves the one it is called on as it was.
    QCOMPARE(d.colorHex(), u"#00000a"_s);
    // An empty optional removes the colour; it does not mean "keep the present one".
    QCOMPARE(d.copyWith(std::nullopt).colorHex(), u""_s);
}

void PackRecordsTest::annotationFields_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected"); // id|page|type|visibility|shared|x|note|author|pending

    // Ids may arrive as numbers and are kept as text, while the page number may arrive as text and
    // is kept as a number.
    QTest::newRow("numeric id") << R"({"id":42,"pageNo":"3","x":0.25})"_ba
                                << u"42|3|note|private|0|0.25|||0"_s;
    // A null id is passed over like a missing one, and the page 2.9 is cut to 2, not rounded to 3.
    QTest::newRow("null annotation id falls to note id")
        << R"({"annotationId":null,"noteId":"n-7","pageNo":2.9})"_ba << u"n-7|2|note|private|0|-|||0"_s;
    QTest::newRow("annotation id wins")
        << R"({"annotationId":"a-1","id":"x","noteId":"y","annotationType":"ink","visibility":"shared","isShared":true})"_ba
        << u"a-1|0|ink|shared|1|-|||0"_s;
    // Empty strings get the same defaults as missing keys, "note" and "private".
    QTest::newRow("empty type and visibility fall back")
        << R"({"annotationType":"","visibility":""})"_ba << u"|0|note|private|0|-|||0"_s;
    // Flags need the JSON value true. Numeric text, in contrast, is accepted for numbers, as the
    // next row shows.
    QTest::newRow("shared as text is not shared")
        << R"({"isShared":"true"})"_ba << u"|0|note|private|0|-|||0"_s;
    QTest::newRow("x as numeric text") << R"({"x":"0.25"})"_ba << u"|0|note|private|0|0.25|||0"_s;
    QTest::newRow("x as a word") << R"({"x":"left"})"_ba << u"|0|note|private|0|-|||0"_s;
    QTest::newRow("texts and pending") << R"({"noteText":"Ask","createdByName":"Rana","pendingSync":true})"_ba
                                       << u"|0|note|private|0|-|Ask|Rana|1"_s;
}

void PackRecordsTest::annotationFields()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    const PackAnnotation a = PackAnnotation::fromJson(object(json));
    const QString got = QStringList{a.id,
                                    QString::number(a.pageNo),
                                    a.annotationType,
                                    a.visibility,
                                    QString::number(a.isShared),
                                    a.x ? QString::number(*a.x) : u"-"_s,
                                    a.noteText,
                                    a.createdByName,
                                    QString::number(a.pendingSync)}
                            .join(u'|');
    QCOMPARE(got, expected);
}

void PackRecordsTest::agendaNavigation()
{
    // The input mixes types on purpose: the index 2 comes as text, the page 5.5 is cut to 5, and
    // of the three attachments only the object is kept. Its "isVoteEntry":"true" is text and so
    // does not count as true.
    const AgendaNavItem item = AgendaNavItem::fromJson(object(
        R"({"agendaIndex":"2","agendaTitle":"Finance","agendaStartPageNumber":5.5,
            "attachments":[7,{"fileName":"Budget.pdf","startPageNumber":"6","isVoteEntry":"true"},"x"]})"));
    QCOMPARE(item.agendaIndex, 2);
    QCOMPARE(item.agendaTitle, u"Finance"_s);
    QCOMPARE(item.agendaStartPageNumber, 5);
    QCOMPARE(item.attachments.size(), 1);
    QCOMPARE(item.attachments[0].fileName, u"Budget.pdf"_s);
    QCOMPARE(item.attachments[0].startPageNumber, 6);
    QVERIFY(!item.attachments[0].isVoteEntry);
    // A single object in place of the list is not taken as a list of one; the result is empty.
    QVERIFY(AgendaNavItem::fromJson(object(R"({"attachments":{"fileName":"x"}})")).attachments.isEmpty());
    QVERIFY(AgendaNavAttachment::fromJson(object(R"({"isVoteEntry":true})")).isVoteEntry);

    const PackAnnotation dated =
        PackAnnotation::fromJson(object(R"({"annotatedOn":"2026-03-01T10:00:00Z"})"));
    // Compared in UTC, so the result does not depend on the time zone of the machine.
    QCOMPARE(dated.annotatedOn.toUTC(), QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC));
    // A date that can't be read gives an invalid QDateTime, which callers can test for, and not
    // some default date.
    QVERIFY(!PackAnnotation::fromJson(object(R"({"annotatedOn":"soon"})")).annotatedOn.isValid());
}

// A core application is enough here: QColor is a plain value and needs no GUI application.
QTEST_GUILESS_MAIN(PackRecordsTest)
#include "tst_pack_records.moc"
