/*
 * Pins down how the json readers turn loosely typed server values into texts, flags, numbers,
 * dates and lists, and how path::seg encodes an id for use in a URL path. Most tests are tables: a
 * row holds the raw JSON of one value, a helper puts it under the key "v", and the reader's result
 * is compared with the expected column. Where a missing key matters, a null QByteArray stands for
 * it and an empty object is read instead. The list tests go through Item, whose ids show which
 * elements were kept and in which order.
 */
#include "core/util/json_read.h"
#include "core/util/path_seg.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// The object {"v": <json>} as the server would send it.
QJsonObject holder(const QByteArray& json)
{
    // The bytes are pasted in as they are, so a text has to bring its own quotes. JSON that does
    // not parse gives an empty object, in which "v" is missing.
    return QJsonDocument::fromJson("{\"v\":" + json + "}").object();
}

// Gives the bare value for the readers that take a QJsonValue instead of an object and its keys.
// It goes through holder() because a scalar such as null or a text then sits inside an object,
// which any JSON parser accepts as a document.
QJsonValue parsed(const QByteArray& json)
{
    return holder(json).value("v"_L1);
}

// The smallest record a list reader can build. An object without a usable id still gives an Item,
// with an empty id, so it stays visible in the results.
struct Item {
    QString id;
    static Item fromJson(const QJsonObject& j) { return {.id = json::text(j, {"id"})}; }
};

// Fails on one record, as a reader may on a bug: the failure must reach the caller.
struct Picky {
    QString id;
    static Picky fromJson(const QJsonObject& j)
    {
        // 4321 leaves 2 when divided by 7, so mixedList() makes this element an object and not a
        // number. The failure therefore happens in any list longer than 4321 elements and in no
        // shorter one.
        if (json::text(j, {"id"}) == "m-4321"_L1)
            throw std::runtime_error("unreadable record");
        return {.id = json::text(j, {"id"})};
    }
};

// A list of `count` elements: objects {"id":"m-<i>"} with every seventh element a number.
QJsonValue mixedList(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        // Elements 3, 10, 17 and so on are numbers, which an object reader has to skip without
        // disturbing the order of the others.
        if (i % 7 == 3)
            list.append(i);
        else
            list.append(QJsonObject{{u"id"_s, u"m-%1"_s.arg(i)}});
    }
    return list;
}

// Reduces the items to their ids, so that a single comparison covers count, order and content.
QStringList ids(const QList<Item>& items)
{
    QStringList out;
    for (const Item& i : items)
        out.append(i.id);
    return out;
}

} // namespace

// Qt Test runs each slot once per row of the slot with the same name and the ending _data, and
// just once where there is none.
class JsonReadTest : public QObject {
    Q_OBJECT

private slots:
    void textForms_data();
    void textForms();
    void alternativeKeysSkipMissingAndNull();
    void firstNonEmptyTextSkipsBlankValues();
    void flags_data();
    void flags();
    void flagKeysPassOverValuesOfOtherKinds();
    void flagOrKeepsFallbackForNonFlags_data();
    void flagOrKeepsFallbackForNonFlags();
    void integers_data();
    void integers();
    void numbers_data();
    void numbers();
    void optionalNumbers_data();
    void optionalNumbers();
    void dates_data();
    void dates();
    void localDateIsTheSameInstantInLocalTime();
    void isoTexts();
    void startOfLocalDay();
    void textLists_data();
    void textLists();
    void objectListsAreStrict();
    void longListsKeepTheirOrder_data();
    void longListsKeepTheirOrder();
    void failureInALongListReachesTheCaller();
    void keysAreFoundWhereverEachObjectHasThem_data();
    void keysAreFoundWhereverEachObjectHasThem();
    void listsAreFoundBareOrWrapped_data();
    void listsAreFoundBareOrWrapped();
    void pathSegments_data();
    void pathSegments();
};

void JsonReadTest::textForms_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << R"("Board")"_ba << u"Board"_s;
    // A null byte array, not an empty one: the test checks isNull() and then reads an object
    // without the key.
    QTest::newRow("missing") << QByteArray() << QString();
    QTest::newRow("null") << "null"_ba << QString();
    QTest::newRow("whole number") << "3"_ba << u"3"_s;
    // A number without a fractional part is written without one, so 3 and 3.0 give the same id
    // text.
    QTest::newRow("whole number written as fraction") << "3.0"_ba << u"3"_s;
    QTest::newRow("fraction") << "2.5"_ba << u"2.5"_s;
    QTest::newRow("negative") << "-42"_ba << u"-42"_s;
    // This is 2^53 + 1, which a double cannot hold. The digits survive only if the value is read
    // as a 64-bit integer.
    QTest::newRow("big id") << "9007199254740993"_ba << u"9007199254740993"_s;
    QTest::newRow("true") << "true"_ba << u"true"_s;
    QTest::newRow("false") << "false"_ba << u"false"_s;
    // A list is not dropped: its text is its compact JSON, without blanks.
    QTest::newRow("list") << "[1,\"a\"]"_ba << uR"([1,"a"])"_s;
}

void JsonReadTest::textForms()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    const QJsonObject j = json.isNull() ? QJsonObject() : holder(json);
    QCOMPARE(json::text(j, {"v"}), expected);
}

void JsonReadTest::alternativeKeysSkipMissingAndNull()
{
    const QJsonObject j = QJsonDocument::fromJson(R"({"a":null,"b":"","c":"third"})").object();
    // "a" is there but null, so the search goes on to "c".
    QCOMPARE(json::text(j, {"a", "c"}), u"third"_s);
    QCOMPARE(json::text(j, {"missing", "b", "c"}), QString()); // an empty text is a value: it is taken
    QCOMPARE(json::text(j, {"missing", "a"}), QString());
    // When each key is null or missing the result is undefined, even though "a" does hold a null.
    // Callers need to test for one state only.
    QVERIFY(json::value(j, {"a", "missing"}).isUndefined());
}

void JsonReadTest::firstNonEmptyTextSkipsBlankValues()
{
    const QJsonObject j = QJsonDocument::fromJson(R"({"uploadedByName":"","uploadedBy":"Sara"})").object();
    // Differs from text(), which would take the empty "uploadedByName" and stop there.
    QCOMPARE(json::firstNonEmptyText(j, {"uploadedByName", "uploadedBy"}), u"Sara"_s);
    QCOMPARE(json::firstNonEmptyText(j, {"uploadedByName"}), QString());
}

void JsonReadTest::flags_data()
{
    QTest::addColumn<QByteArray>("json");
    // The three bool columns are the results of the three ways flag() can read the same value:
    // without an option, with AlsoTextTrue and with TextIgnoringCase.
    QTest::addColumn<bool>("strict");
    QTest::addColumn<bool>("lenient");
    QTest::addColumn<bool>("anyCase");
    QTest::newRow("true") << "true"_ba << true << true << true;
    QTest::newRow("false") << "false"_ba << false << false << false;
    QTest::newRow("text true") << R"("true")"_ba << false << true << true;
    // Capital letters count only with TextIgnoringCase; AlsoTextTrue wants exactly "true".
    QTest::newRow("text True") << R"("True")"_ba << false << false << true;
    // AlsoTextTrue also takes the number 1, which TextIgnoringCase does not. Neither option
    // includes the other, so they cannot be swapped freely.
    QTest::newRow("number 1") << "1"_ba << false << true << false;
    QTest::newRow("number 1.0") << "1.0"_ba << false << true << false;
    QTest::newRow("number 2") << "2"_ba << false << false << false;
    QTest::newRow("text 1") << R"("1")"_ba << false << false << false;
    QTest::newRow("null") << "null"_ba << false << false << false;
    QTest::newRow("missing") << QByteArray() << false << false << false;
}

void JsonReadTest::flags()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, strict);
    QFETCH(bool, lenient);
    QFETCH(bool, anyCase);
    const QJsonObject j = json.isNull() ? QJsonObject() : holder(json);
    QCOMPARE(json::flag(j, {"v"}), strict);
    QCOMPARE(json::flag(j, {"v"}, json::FlagText::AlsoTextTrue), lenient);
    QCOMPARE(json::flag(j, {"v"}, json::FlagText::TextIgnoringCase), anyCase);
}

void JsonReadTest::flagKeysPassOverValuesOfOtherKinds()
{
    const QJsonObject j = QJsonDocument::fromJson(R"({"hasLogo":1,"HasLogo":"TRUE","x":null})").object();
    // With this option the number 1 is not a flag, so the search moves on and finds "TRUE" under
    // the second key.
    QVERIFY(json::flag(j, {"hasLogo", "HasLogo"}, json::FlagText::TextIgnoringCase));
    QVERIFY(json::flag(j, {"x", "hasLogo"}, json::FlagText::AlsoTextTrue));
    // Without an option only a JSON true or false counts, and neither key holds one.
    QVERIFY(!json::flag(j, {"hasLogo", "HasLogo"}));
}

void JsonReadTest::flagOrKeepsFallbackForNonFlags_data()
{
    // The fallback in this table is true, so only a real JSON false may turn the result around.
    // The text "false" and the number 0 are not flags and leave the fallback in place.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("expected");
    QTest::newRow("missing") << QByteArray() << true;
    QTest::newRow("null") << "null"_ba << true;
    QTest::newRow("false") << "false"_ba << false;
    QTest::newRow("text false") << R"("false")"_ba << true;
    QTest::newRow("zero") << "0"_ba << true;
    QTest::newRow("true") << "true"_ba << true;
}

void JsonReadTest::flagOrKeepsFallbackForNonFlags()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, expected);
    const QJsonObject j = json.isNull() ? QJsonObject() : holder(json);
    QCOMPARE(json::flagOr(j, {"v"}, true), expected);
}

void JsonReadTest::integers_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("parsed");
    // The result with NumberText::Ignored, where a number written as text counts as 0.
    QTest::addColumn<qint64>("numbersOnly");
    QTest::newRow("whole") << "7"_ba << qint64(7) << qint64(7);
    QTest::newRow("fraction truncates") << "2.9"_ba << qint64(2) << qint64(2);
    // Truncation goes toward zero, so -2.9 gives -2; rounding down would give -3.
    QTest::newRow("negative fraction truncates toward zero") << "-2.9"_ba << qint64(-2) << qint64(-2);
    QTest::newRow("numeric text") << R"("3")"_ba << qint64(3) << qint64(0);
    QTest::newRow("numeric text with blanks") << R"(" 12 ")"_ba << qint64(12) << qint64(0);
    // Text has to be a whole number as it stands: "3.0" gives 0, although the JSON number 2.9 is
    // accepted and truncated.
    QTest::newRow("fraction text") << R"("3.0")"_ba << qint64(0) << qint64(0);
    QTest::newRow("word") << R"("x")"_ba << qint64(0) << qint64(0);
    QTest::newRow("null") << "null"_ba << qint64(0) << qint64(0);
    QTest::newRow("true") << "true"_ba << qint64(0) << qint64(0);
    // One more than 2^53: a detour through double would change the last digit.
    QTest::newRow("64-bit") << "9007199254740993"_ba << qint64(9007199254740993LL)
                            << qint64(9007199254740993LL);
    // A value beyond the 64-bit range stops at the largest qint64. A plain cast from such a double
    // is undefined behaviour in C++.
    QTest::newRow("huge") << "1e30"_ba << std::numeric_limits<qint64>::max()
                          << std::numeric_limits<qint64>::max();
}

void JsonReadTest::integers()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, parsed);
    QFETCH(qint64, numbersOnly);
    QCOMPARE(json::integer(holder(json), {"v"}), parsed);
    QCOMPARE(json::integer(holder(json), {"v"}, json::NumberText::Ignored), numbersOnly);
}

void JsonReadTest::numbers_data()
{
    QTest::addColumn<QByteArray>("json");
    // A value that is not numeric reads as 0, so this reader cannot tell a word from a real 0;
    // optionalNumber() can.
    QTest::addColumn<double>("expected");
    QTest::newRow("number") << "2.5"_ba << 2.5;
    QTest::newRow("numeric text") << R"("2.5")"_ba << 2.5;
    QTest::newRow("word") << R"("abc")"_ba << 0.0;
    QTest::newRow("flag") << "true"_ba << 0.0;
    QTest::newRow("null") << "null"_ba << 0.0;
}

void JsonReadTest::numbers()
{
    QFETCH(QByteArray, json);
    QFETCH(double, expected);
    QCOMPARE(json::number(holder(json), {"v"}), expected);
}

void JsonReadTest::optionalNumbers_data()
{
    QTest::addColumn<QByteArray>("json"); // null: the key is missing
    // Tells a zero that was sent from a value that could not be read. Both rows carry 0.0 as the
    // expected number, which is compared only where present is true.
    QTest::addColumn<bool>("present");
    QTest::addColumn<double>("expected");
    QTest::newRow("number") << "0.25"_ba << true << 0.25;
    QTest::newRow("zero is a value") << "0"_ba << true << 0.0;
    QTest::newRow("numeric text") << R"(" 0.25 ")"_ba << true << 0.25;
    QTest::newRow("word") << R"("wide")"_ba << false << 0.0;
    QTest::newRow("empty text") << R"("")"_ba << false << 0.0;
    QTest::newRow("flag") << "true"_ba << false << 0.0;
    QTest::newRow("list") << "[1]"_ba << false << 0.0;
    QTest::newRow("null") << "null"_ba << false << 0.0;
    QTest::newRow("missing") << QByteArray() << false << 0.0;
}

void JsonReadTest::optionalNumbers()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, present);
    QFETCH(double, expected);
    const std::optional<double> read =
        json::optionalNumber(json.isNull() ? QJsonObject() : holder(json), {"v"});
    QCOMPARE(read.has_value(), present);
    // Reading an empty optional is undefined, so it is opened only in the rows that promise a
    // value.
    if (present)
        QCOMPARE(*read, expected);
}

void JsonReadTest::dates_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QDateTime>("expected"); // null: no date
    // The instant that most valid rows describe in different notations, as 10:00 UTC.
    const QDateTime utc10(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    QTest::newRow("utc") << R"("2024-05-01T10:00:00Z")"_ba << utc10;
    QTest::newRow("lower-case z") << R"("2024-05-01T10:00:00z")"_ba << utc10;
    // 12:00 at two hours ahead of UTC is 10:00 UTC, the same instant as the row with Z.
    QTest::newRow("offset") << R"("2024-05-01T12:00:00+02:00")"_ba << utc10;
    // QDateTime keeps milliseconds, so .1234567 is cut to 123.
    QTest::newRow("seven-digit fraction") << R"("2024-05-01T10:00:00.1234567Z")"_ba << utc10.addMSecs(123);
    QTest::newRow("milliseconds") << R"("2024-05-01T10:00:00.250Z")"_ba << utc10.addMSecs(250);
    // The expected value is built in local time as well, so the row holds in whatever zone the
    // test runs.
    QTest::newRow("no zone is local")
        << R"("2024-05-01T10:00:00")"_ba << QDateTime(QDate(2024, 5, 1), QTime(10, 0));
    QTest::newRow("blank separator") << R"("2024-05-01 10:00:00Z")"_ba << utc10;
    QTest::newRow("date only") << R"("2024-05-01")"_ba << QDateTime(QDate(2024, 5, 1), QTime(0, 0));
    QTest::newRow("offset without colon") << R"("2024-05-01T12:00:00+0200")"_ba << utc10;
    // 07:00 at three hours behind UTC is 10:00 UTC.
    QTest::newRow("offset hours only") << R"("2024-05-01T07:00:00-03")"_ba << utc10;
    QTest::newRow("no seconds") << R"("2024-05-01T10:00Z")"_ba << utc10;
    // A comma may start the fraction, and one digit counts as tenths: ",5" is 500 milliseconds.
    QTest::newRow("comma fraction") << R"("2024-05-01T10:00:00,5Z")"_ba << utc10.addMSecs(500);
    QTest::newRow("blanks around") << R"("  2024-05-01T10:00:00Z ")"_ba << utc10;
    // From here on the rows must give an invalid date. Month 13, 30 February and hour 25 have the
    // right form but do not exist, and must not roll over into the next month or day.
    QTest::newRow("no month 13") << R"("2024-13-01T10:00:00Z")"_ba << QDateTime();
    QTest::newRow("no 30 February") << R"("2024-02-30")"_ba << QDateTime();
    QTest::newRow("no hour 25") << R"("2024-05-01T25:00:00Z")"_ba << QDateTime();
    // The whole text has to be used up: one character after the zone spoils an otherwise good
    // date.
    QTest::newRow("trailing text") << R"("2024-05-01T10:00:00Zx")"_ba << QDateTime();
    QTest::newRow("bad separator") << R"("2024-05-01X10:00:00")"_ba << QDateTime();
    QTest::newRow("short year") << R"("24-05-01")"_ba << QDateTime();
    // The hours of an offset need two digits, so "+2:00" is refused while "-03" and "+0200" are
    // taken.
    QTest::newRow("bad offset") << R"("2024-05-01T10:00:00+2:00")"_ba << QDateTime();
    QTest::newRow("not a date") << R"("tomorrow")"_ba << QDateTime();
    QTest::newRow("empty") << R"("")"_ba << QDateTime();
    // The digits would pass for a date, but a JSON number is not read as one.
    QTest::newRow("number") << "20240501"_ba << QDateTime();
    QTest::newRow("null") << "null"_ba << QDateTime();
}

void JsonReadTest::dates()
{
    QFETCH(QByteArray, json);
    QFETCH(QDateTime, expected);
    const QDateTime got = json::date(holder(json), {"v"});
    // Validity is compared first, and the instant only for rows that expect a date. Comparing
    // milliseconds since the epoch leaves out the offset, which is tested on its own elsewhere.
    QCOMPARE(got.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(got.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
}

void JsonReadTest::localDateIsTheSameInstantInLocalTime()
{
    const QDateTime asSent = json::date(parsed(R"("2024-05-01T12:00:00+02:00")"));
    const QDateTime local = json::localDate(parsed(R"("2024-05-01T12:00:00+02:00")"));
    // date() keeps the offset as sent, here two hours in seconds; localDate() gives the same
    // instant in this device's zone. Code that shows a time of day has to pick the right one.
    QCOMPARE(asSent.offsetFromUtc(), 7200);
    QCOMPARE(local.toMSecsSinceEpoch(), asSent.toMSecsSinceEpoch());
    // The wall-clock reading of this device's zone.
    const QDateTime qtLocal = asSent.toLocalTime();
    QCOMPARE(local.date(), qtLocal.date());
    QCOMPARE(local.time(), qtLocal.time());
    QCOMPARE(local.offsetFromUtc(), qtLocal.offsetFromUtc());
    QVERIFY(!json::localDate(parsed("null")).isValid());

    // Without a zone the text is this device's wall-clock time.
    const QDateTime wall = json::localDate(parsed(R"("2024-05-01T10:00:00")"));
    QCOMPARE(wall.date(), QDate(2024, 5, 1));
    QCOMPARE(wall.time(), QTime(10, 0));
    QCOMPARE(wall.toMSecsSinceEpoch(), QDateTime(QDate(2024, 5, 1), QTime(10, 0)).toMSecsSinceEpoch());
}

void JsonReadTest::isoTexts()
{
    // A fixed offset of 7200 seconds, so 18:00 here has to be written as 16:00 with a Z.
    const QDateTime plusTwo(QDate(2024, 5, 1), QTime(18, 0), QTimeZone(7200));
    QCOMPARE(json::utcIso(plusTwo), u"2024-05-01T16:00:00Z"_s);
    // Milliseconds are written with three digits, and left out when they are zero as in the check
    // before.
    QCOMPARE(json::utcIso(plusTwo.addMSecs(5)), u"2024-05-01T16:00:00.005Z"_s);
    const QDateTime wall(QDate(2024, 5, 1), QTime(9, 30));
    // The local form carries no zone. Read back by localDate() it is taken as wall-clock time
    // again.
    QCOMPARE(json::localIso(wall), u"2024-05-01T09:30:00"_s);
}

void JsonReadTest::startOfLocalDay()
{
    const QDateTime evening(QDate(2024, 5, 1), QTime(23, 30));
    // The second argument counts calendar days from the day of the given time: 1 leads to midnight
    // on 2 May, and -7 to midnight on 24 April.
    QCOMPARE(json::startOfLocalDay(evening).toMSecsSinceEpoch(),
             QDateTime(QDate(2024, 5, 1), QTime(0, 0)).toMSecsSinceEpoch());
    QCOMPARE(json::startOfLocalDay(evening, 1).toMSecsSinceEpoch(),
             QDateTime(QDate(2024, 5, 2), QTime(0, 0)).toMSecsSinceEpoch());
    QCOMPARE(json::startOfLocalDay(evening, -7).toMSecsSinceEpoch(),
             QDateTime(QDate(2024, 4, 24), QTime(0, 0)).toMSecsSinceEpoch());
    // A time given in another zone counts by the local calendar day it falls on.
    const QDateTime utc = evening.toUTC();
    // In a zone three hours behind UTC, 23:30 on 1 May is 02:30 on 2 May in UTC. The result must
    // still be the start of 1 May, so the time is turned to local before its date is taken.
    QCOMPARE(json::startOfLocalDay(utc).toMSecsSinceEpoch(),
             json::startOfLocalDay(evening).toMSecsSinceEpoch());
}

void JsonReadTest::textLists_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("texts") << R"(["a","b"])"_ba << QStringList{u"a"_s, u"b"_s};
    // A null keeps its place as an empty text, so positions in the result match those in the JSON;
    // numbers and flags become their text.
    QTest::newRow("mixed") << R"(["a",2,null,true])"_ba << QStringList{u"a"_s, u"2"_s, QString(), u"true"_s};
    QTest::newRow("text") << R"("a")"_ba << QStringList();
    // textList() does not look inside an object for a wrapped list.
    QTest::newRow("object") << R"({"items":["a"]})"_ba << QStringList();
}

void JsonReadTest::textLists()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, expected);
    QCOMPARE(json::textList(holder(json), {"v"}), expected);
}

void JsonReadTest::objectListsAreStrict()
{
    // Elements that are not objects are dropped, and the rest keep their order.
    QCOMPARE(ids(json::objects(parsed(R"(["x",{"id":"a"},3,{"id":"b"}])"), &Item::fromJson)),
             (QStringList{u"a"_s, u"b"_s}));
    // A single object is not treated as a list of one, and a wrapped list is not searched for;
    // list() does the latter.
    QVERIFY(json::objects(parsed(R"({"id":"a"})"), &Item::fromJson).isEmpty());
    QVERIFY(json::objects(parsed(R"({"items":[{"id":"a"}]})"), &Item::fromJson).isEmpty());
}

void JsonReadTest::longListsKeepTheirOrder_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << 0;
    QTest::newRow("one") << 1;
    // These two rows sit on either side of the length at which reading in parts begins, so both
    // paths must give the same order.
    QTest::newRow("just below the length read in parts") << 2047;
    QTest::newRow("the length read in parts") << 2048;
    QTest::newRow("ten thousand") << 10001;
}

void JsonReadTest::longListsKeepTheirOrder()
{
    QFETCH(int, count);
    QStringList expected;
    for (int i = 0; i < count; ++i) {
        // Mirrors the rule in mixedList(): for a count of 10 only element 3 is left out, which
        // leaves nine ids.
        if (i % 7 != 3)
            expected.append(u"m-%1"_s.arg(i));
    }
    QCOMPARE(ids(json::objects(mixedList(count), &Item::fromJson)), expected);
}

void JsonReadTest::failureInALongListReachesTheCaller()
{
    // The list is long enough to be read in parts, and the exception must still come out of the
    // objects() call with its type kept.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, json::objects(mixedList(10000), &Picky::fromJson));
    // Elements 3, 10 and so on up to 3993 are numbers, 4000 / 7 = 571 of them, so 3429 records
    // remain. The list ends before m-4321, so nothing is thrown.
    QCOMPARE(json::objects(mixedList(4000), &Picky::fromJson).size(), 4000 - 4000 / 7);
}

void JsonReadTest::keysAreFoundWhereverEachObjectHasThem_data()
{
    // Objects of one size and of several, read one after another by the same reader: the key sits at
    // another place, is missing or null in the next one.
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QStringList>("expected");
    // QJsonObject keeps its keys sorted, so "id" is at position 0, 1, 2 and 0 again in these
    // objects of three keys. A position remembered from one object must be checked before it is
    // used in the next.
    QTest::newRow("same size, key moving")
        << R"([{"id":"1","m":0,"n":0},{"a":0,"id":"2","n":0},{"a":0,"b":0,"id":"3"},{"id":"4","m":0,"n":0}])"_ba
        << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s};
    // A miss in one object must neither repeat the id found before nor stop the later ones from
    // being found: the fourth still reads "4".
    QTest::newRow("same size, key missing or null")
        << R"([{"a":0,"id":"1","n":0},{"a":0,"b":0,"c":0},{"a":0,"id":null,"n":0},{"a":0,"id":"4","n":0}])"_ba
        << QStringList{u"1"_s, QString(), QString(), u"4"_s};
    QTest::newRow("sizes changing")
        << R"([{"id":"1"},{"a":0,"id":"2"},{"id":"3"},{"a":0,"b":0,"c":0,"id":"4","z":0},{"id":"5","z":0}])"_ba
        << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};
    // The text "id" as a value must not be mistaken for the key. The last object has only the
    // similar key "ic", so its id is empty.
    QTest::newRow("key of other objects as value")
        << R"([{"a":"id","id":"1"},{"id":"id","x":"2"},{"ic":"3","x":"id"}])"_ba
        << QStringList{u"1"_s, u"id"_s, QString()};
}

void JsonReadTest::keysAreFoundWhereverEachObjectHasThem()
{
    QFETCH(QByteArray, list);
    QFETCH(QStringList, expected);
    QCOMPARE(ids(json::objects(parsed(list), &Item::fromJson)), expected);
    // Twice: the second pass starts from what the first one left behind.
    QCOMPARE(ids(json::objects(parsed(list), &Item::fromJson)), expected);
}

void JsonReadTest::listsAreFoundBareOrWrapped_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("bare") << R"([{"id":"a"}])"_ba << QStringList{u"a"_s};
    // The named key comes before "data" when both hold a list.
    QTest::newRow("under key") << R"({"meetings":[{"id":"a"}],"data":[{"id":"d"}]})"_ba
                               << QStringList{u"a"_s};
    QTest::newRow("under data") << R"({"data":[{"id":"d"}]})"_ba << QStringList{u"d"_s};
    QTest::newRow("under items") << R"({"items":[{"id":"i"}]})"_ba << QStringList{u"i"_s};
    // A named key that holds something other than a list does not end the search, which goes on to
    // "items".
    QTest::newRow("key not a list") << R"({"meetings":{},"items":[{"id":"i"}]})"_ba << QStringList{u"i"_s};
    QTest::newRow("nothing") << R"({"other":[{"id":"o"}]})"_ba << QStringList();
    // The text "[]" looks like a list but is a string, and it is not parsed a second time.
    QTest::newRow("text") << R"("[]")"_ba << QStringList();
}

void JsonReadTest::listsAreFoundBareOrWrapped()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, expected);
    QCOMPARE(ids(json::list(parsed(json), "meetings", &Item::fromJson)), expected);
}

void JsonReadTest::pathSegments_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("expected");
    // Letters, digits and the marks - _ . ~ pass unchanged, so ordinary ids stay readable.
    QTest::newRow("plain id") << u"b6f1-22_x.y~z"_s << u"b6f1-22_x.y~z"_s;
    // With its slashes encoded the id stays one path segment; the dots in between can remain, as
    // they no longer form a segment of their own.
    QTest::newRow("slash") << u"a/../admin"_s << u"a%2F..%2Fadmin"_s;
    QTest::newRow("query and fragment") << u"a?x=1#f"_s << u"a%3Fx%3D1%23f"_s;
    QTest::newRow("blank and percent") << u"a b%"_s << u"a%20b%25"_s;
    // An id made up of just one or two dots is encoded although dots are otherwise kept, because
    // URL resolution treats such segments as the current or the parent folder.
    QTest::newRow("dot dot") << u".."_s << u"%2E%2E"_s;
    QTest::newRow("dot") << u"."_s << u"%2E"_s;
    // Other characters are encoded byte by byte from their UTF-8 form, so each of these Arabic
    // letters gives two escapes.
    QTest::newRow("non-latin") << u"اجتماع"_s << u"%D8%A7%D8%AC%D8%AA%D9%85%D8%A7%D8%B9"_s;
    QTest::newRow("empty") << QString() << QString();
}

void JsonReadTest::pathSegments()
{
    QFETCH(QString, id);
    QFETCH(QString, expected);
    QCOMPARE(path::seg(id), expected);
}

QTEST_GUILESS_MAIN(JsonReadTest)
#include "tst_json_read.moc"
