// The meeting feed's records read straight from the answer's text must be the records the decoded tree
// gives, value for value; text the scan does not take must be left to the tree.
#include "core/util/json_read.h"
#include "core/util/json_scan.h"
#include "core/util/json_shared_text.h"
#include "features/meetings/meeting_invitations_response.h"
#include "support/meeting_record_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using quorvel::testing::recordsText;

// Holds the two readers against each other. fromText() and overviewFromText() scan the bytes and
// return nullopt for text they do not take; the tree side parses with QJsonDocument and maps the
// result. The tests cover three outcomes: both readers agree, the scan declines, or both refuse
// because the text is not JSON. The last two tests are about memory: reading up to the end of a
// buffer and how much room is reserved for records.
class MeetingRecordsFromTextTest : public QObject {
    Q_OBJECT

private slots:
    void bothReadersGiveTheSameRecords_data();
    void bothReadersGiveTheSameRecords();
    void repeatedWordsAreShared();
    void textTheScanDoesNotTakeIsLeftToTheTree_data();
    void textTheScanDoesNotTakeIsLeftToTheTree();
    void textThatIsNotJsonGivesNoRecords_data();
    void textThatIsNotJsonGivesNoRecords();
    void textWithoutRoomBehindItIsReadFromACopy();
    void roomForRecordsStaysWithinWhatTheTextCanHold();
};

namespace {

// A full record with details that tend to separate two readers: characters beyond ASCII, a start
// with an offset and one with milliseconds, and keys such as agendaItemCount besides the record's
// own. The sessions share "Room 12" but differ in status, which the sharing test relies on.
const QByteArray kInvitation = R"({"meetingId":"inv-1","meetingTitle":"Board — Q3","meetingCode":"NWH-1",
  "meetingType":"Board","committeeName":"Audit & Risk","organizerName":"Amira Haddad",
  "organizerEmail":"amira.haddad@northwind.example","workspaceNames":["Northwind Board","Audit"],
  "workspaceIds":["ws-1","ws-2"],"isPublished":true,"isReviewed":false,"isCancelled":false,
  "lifecycleStatus":"Published","isLive":true,"participantRole":"Member","participantResponseStatus":2,
  "participantResponseStatusCode":"Accepted","participantResponseStatusLabel":"Accepted",
  "delegatedToName":"Karim Nasser","delegatedToEmail":"karim@northwind.example",
  "isViewerOriginalParticipant":true,"isViewerActiveDelegate":false,"teamsJoinUrl":"https://meet.example/j/1",
  "sessions":[{"sessionTitle":"Day 1","sessionStart":"2024-05-01T10:00:00+02:00","locationOrLink":"Room 12",
  "status":"Scheduled","sessionId":"s-1"},{"sessionTitle":"Day 2","sessionStart":"2024-05-02T09:30:00.250Z",
  "locationOrLink":"Room 12","status":"Completed"}],"venue":"Northwind House",
  "venueMapUrl":"https://maps.example/hq","agendaItemCount":12,"description":"Results"})";

// The same kind of meeting in the overview's shape: id, title, startAt and location stand where an
// invitation has meetingId, meetingTitle, sessions and venue. It also mixes empty texts with a
// null.
const QByteArray kOverviewItem = R"({"id":"org-1","title":"Governance — Session 1","meetingCode":"NWH-GOV-1",
  "meetingType":"ad_hoc","committeeName":"Governance","organizerEmail":"amira.haddad@northwind.example",
  "workspaceNames":["Northwind Board"],"workspaceIds":["ws-1"],"isPublished":false,"isReviewed":true,
  "isCancelled":false,"lifecycleStatus":"","isLive":false,"startAt":"2026-01-10T08:00:00Z",
  "endAt":"2026-01-10T10:00:00Z","location":"Boardroom 12","status":"Scheduled","teamsJoinUrl":"",
  "venueMapUrl":null,"participantCount":9,"createdOn":"2025-12-01"})";

// Puts the records into the list without looking at them, so broken JSON passes through unchanged.
// Several records must already be joined by commas.
QByteArray invitations(const QByteArray& records)
{
    return R"({"meetings":[)" + records + "]}";
}

// Builds one meeting with one session per start. Each start is pasted in as a raw JSON token, so a
// text brings its own quotes, while 20240501 without them arrives as a number.
QByteArray withSessionStarts(const QList<QByteArray>& starts)
{
    QByteArray sessions;
    for (const QByteArray& start : starts)
        sessions += QByteArray(sessions.isEmpty() ? "" : ",") + R"({"sessionTitle":"t","sessionStart":)" +
                    start + "}";
    return invitations(R"({"meetingId":"d","sessions":[)" + sessions + "]}");
}

// Builds one record per value and puts that value into a number, a text and a flag field at once.
// For 2.9 the record is {"participantResponseStatus":2.9,"meetingTitle":2.9,"isLive":2.9}, so a
// single token checks three conversions.
QByteArray withResponseStatuses(const QList<QByteArray>& values)
{
    QByteArray records;
    for (const QByteArray& value : values) {
        records += QByteArray(records.isEmpty() ? "" : ",") + R"({"participantResponseStatus":)" + value +
                   R"(,"meetingTitle":)" + value + R"(,"isLive":)" + value + "}";
    }
    return invitations(records);
}

// The overview's records, from the same list under "items".
QList<MeetingInvitation> overviewFromTree(const QByteArray& answer)
{
    // Nothing uses this object by name; it matters by being alive while the records are read, so
    // it has to be declared before them.
    const json::TextSharing sharing;
    return json::objects(QJsonDocument::fromJson(answer).object().value("items"_L1),
                         &MeetingInvitation::fromOverview);
}

// The scanning counterpart of overviewFromTree(), using the same fromOverview mapping. Records are
// collected during the scan, before it is known whether the rest of the text is sound, so a false
// result must throw away what was already gathered and return nullopt rather than a partial list.
std::optional<QList<MeetingInvitation>> overviewFromText(const QByteArray& answer)
{
    const json::TextSharing sharing;
    QList<MeetingInvitation> records;
    const bool read = json::scanObject(answer, [&records](std::string_view key, json::ScannedMember& member) {
        if (key == "items")
            records = member.objects(&MeetingInvitation::fromOverview);
    });
    return read ? std::optional(records) : std::nullopt;
}

} // namespace

// The first column picks the reader: false for the list under "meetings", true for the one under
// "items". Rows must be valid JSON with an object at the top, since the test checks that first.
// They hold no expected values; whatever the tree gives is the expectation.
void MeetingRecordsFromTextTest::bothReadersGiveTheSameRecords_data()
{
    QTest::addColumn<bool>("overview");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("every field") << false << invitations(kInvitation + "," + kInvitation);
    QTest::newRow("empty record") << false << invitations("{}");
    QTest::newRow("nulls") << false
                           << invitations(R"({"meetingId":null,"meetingTitle":null,"workspaceNames":null,
        "workspaceIds":[null,"x"],"isPublished":null,"participantResponseStatus":null,"sessions":null,
        "venue":null,"organizerName":null})");
    QTest::newRow("wrong types") << false
                                 << invitations(R"({"meetingId":42,"meetingTitle":true,"meetingCode":1.5,
        "organizerName":-0,"committeeName":false,"workspaceNames":"Board","workspaceIds":[1,true,null,"x",2.5,-7],
        "isPublished":"true","isReviewed":1,"isCancelled":"yes","isLive":0,"participantResponseStatus":"3",
        "sessions":{"sessionTitle":"x"},"venue":12})");
    // Covers the edges of the number types: the largest and smallest 64-bit signed values, one
    // above the largest, the largest unsigned value and the smallest double above zero. Numbers as
    // text are there too, with blanks, a fraction or a sign.
    QTest::newRow("numbers") << false
                             << withResponseStatuses({"\" 7 \"",
                                                      "2.9",
                                                      "-2.5",
                                                      "1e3",
                                                      "9223372036854775807",
                                                      "-9223372036854775808",
                                                      "9223372036854775808",
                                                      "18446744073709551615",
                                                      "1.5e300",
                                                      "-1.5e-7",
                                                      "0.1",
                                                      "1e21",
                                                      "100.0",
                                                      "-0",
                                                      "0e999",
                                                      "4.9e-324",
                                                      "1E-5",
                                                      "true",
                                                      "\"x\"",
                                                      "\"3.0\"",
                                                      "\"-12\"",
                                                      "null"});
    // The literals are raw strings, so the backslash escapes reach the JSON readers undecoded. The
    // title holds the same emoji twice, once as UTF-8 and once as a surrogate pair, and the code
    // contains an escaped zero character that must not end the text.
    QTest::newRow("unicode and escapes")
        << false
        << invitations(
               R"({"meetingId":"\u0645\u062c\u0644\u0633","meetingTitle":"اجتماع المجلس 😀 \ud83d\ude00",
        "meetingCode":"a\"b\\c\/d\n\t\r\b\fé\u00e9\u0000z","organizerName":"","venue":"\u2028"})");
    // Mixes complete and shortened forms with dates that do not exist (month 13, 30 February),
    // hour 24, an offset of a full day and values that are not text. Both readers must agree on
    // each, including on which ones give no valid time.
    QTest::newRow("dates") << false
                           << withSessionStarts(
                                  {R"("2024-05-01")", R"("2024-05-01T10:00")", R"("2024-05-01T10:00:00")",
                                   R"("2024-05-01T10:00:00.123456Z")", R"("2024-05-01 10:00:00+0230")",
                                   R"("2024-05-01T10:00:00-05")", R"("2024-05-01t10:00:00z")",
                                   R"(" 2024-05-01T10:00:00Z ")", R"("2024-05-01T10:00:00,5+05:45")",
                                   R"("2024-13-01")", R"("2024-02-30T10:00:00Z")", R"("2024-05-01T24:00:00")",
                                   R"("2024-05-01T10:00:00+24:00")", "20240501", "true", "null", R"("")",
                                   "2024"});
    QTest::newRow("sessions of every kind")
        << false << invitations(R"({"sessions":[1,"x",null,[],{"sessionTitle":"a"},{},{"status":7}]})");
    QTest::newRow("no meetings key") << false << QByteArray(R"({"other":[1,2]})");
    QTest::newRow("meetings null") << false << QByteArray(R"({"meetings":null})");
    QTest::newRow("meetings not a list") << false << QByteArray(R"({"meetings":{"meetingId":"a"}})");
    QTest::newRow("elements not objects")
        << false
        << QByteArray(R"({"x":[1,{"a":[true,false,null]}],"meetings":[1,"x",null,[],{"meetingId":"a"}]})");
    QTest::newRow("values nobody reads")
        << false << invitations(R"({"meetingId":"a","agenda":{"items":[{"a":[1,2.5e3,
        {"b":null,"c":"\u00e9"}]}],"n":-0.0},"x":[[[[]]]],"meetingTitle":"t"})");
    QTest::newRow("blanks everywhere")
        << false
        << QByteArray(" \r\n\t{ \"meetings\" :\n [ {\t\"meetingId\" : \"a\" ,\r\n"
                      "\"isLive\" : true } ] }\n\t ");
    QTest::newRow("overview item") << true << QByteArray(R"({"items":[)" + kOverviewItem + "]}");
    QTest::newRow("overview without start")
        << true << QByteArray(R"({"items":[{"id":"o","startAt":null,"location":"Here"},{"id":"p"}]})");
    QTest::newRow("overview wrong types")
        << true
        << QByteArray(R"({"items":[{"id":5,"title":false,"startAt":"x","location":7,"status":true}]})");
    // The first two starts fall on the days when clocks change in the European Union in 2026, one
    // without an offset and one with. There a local conversion done differently by the two readers
    // would show.
    QTest::newRow("overview starts") << true
                                     << QByteArray(R"({"items":[{"id":"a","startAt":"2026-03-29T01:30:00"},
        {"id":"b","startAt":"2026-10-25T02:30:00+01:00"},{"id":"c","startAt":"2026-01-10"}]})");
}

// The scan has to take the text here: falling back to the tree would give correct records too, but
// nullopt fails the test. Records are compared through recordsText(), which turns each list into
// one comparable value.
void MeetingRecordsFromTextTest::bothReadersGiveTheSameRecords()
{
    QFETCH(bool, overview);
    QFETCH(QByteArray, answer);
    QJsonParseError error{};
    const QJsonDocument tree = QJsonDocument::fromJson(answer, &error);
    // Comparing the messages instead of the codes makes a failing row print what the parser
    // disliked.
    QCOMPARE(error.errorString(), QJsonParseError{}.errorString());
    QVERIFY(tree.isObject());
    if (overview) {
        const std::optional<QList<MeetingInvitation>> scanned = overviewFromText(answer);
        QVERIFY(scanned);
        QCOMPARE(recordsText(*scanned), recordsText(overviewFromTree(answer)));
        return;
    }
    const std::optional<MeetingInvitationsResponse> scanned = MeetingInvitationsResponse::fromText(answer);
    QVERIFY(scanned);
    QCOMPARE(recordsText(scanned->meetings),
             recordsText(MeetingInvitationsResponse::fromJson(tree.object()).meetings));
}

// Strings are compared by address. The last sharing check crosses positions, the second session of
// one record against the first of the other, so sharing is not tied to a place in the list. Both
// records carry the meetingId inv-1, so the difference in address at the end cannot come from
// different letters.
void MeetingRecordsFromTextTest::repeatedWordsAreShared()
{
    const std::optional<MeetingInvitationsResponse> scanned =
        MeetingInvitationsResponse::fromText(invitations(kInvitation + "," + kInvitation));
    QVERIFY(scanned);
    QCOMPARE(scanned->meetings.size(), 2);
    const MeetingInvitation& first = scanned->meetings[0];
    const MeetingInvitation& second = scanned->meetings[1];
    QCOMPARE(second.organizerName.constData(), first.organizerName.constData());
    QCOMPARE(second.workspaceNames[0].constData(), first.workspaceNames[0].constData());
    QCOMPARE(second.sessions[1].locationOrLink.constData(), first.sessions[0].locationOrLink.constData());
    // Each meeting's own words stay its own.
    QVERIFY(second.meetingId.constData() != first.meetingId.constData());
}

// Two kinds of text stand here: broken JSON, also in members no record reads, and well-formed JSON
// that the scan declines, such as a repeated key or a list at the top. Declining is a correct
// answer, because the tree then decides; a guess that differs from the tree would not be.
void MeetingRecordsFromTextTest::textTheScanDoesNotTakeIsLeftToTheTree_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << QByteArray(R"({"meetings":[{"meetingId":"a")");
    QTest::newRow("trailing garbage") << QByteArray(R"({"meetings":[]} x)");
    QTest::newRow("a second document") << QByteArray(R"({"meetings":[]}{})");
    QTest::newRow("broken list nobody reads") << QByteArray(R"({"x":[1 2],"meetings":[]})");
    QTest::newRow("broken word nobody reads") << QByteArray(R"({"x":tru,"meetings":[]})");
    QTest::newRow("broken word in a record") << invitations(R"({"agenda":{"n":nul}})");
    QTest::newRow("leading zero") << QByteArray(R"({"x":01,"meetings":[]})");
    // Beyond the range of a double in either direction. The smallest double, 4.9e-324, and 0e999,
    // which is plain zero, are still taken by the scan in the numbers row above.
    QTest::newRow("number too large") << invitations(R"({"participantResponseStatus":1e400})");
    QTest::newRow("number too small") << invitations(R"({"participantResponseStatus":1e-400})");
    // Has 21 digits. The largest unsigned 64-bit value and 1e21 are taken, so it is the long run
    // of plain digits that is declined.
    QTest::newRow("whole number beyond 64 bits")
        << invitations(R"({"participantResponseStatus":123456789012345678901})");
    QTest::newRow("fraction without a leading digit") << invitations(R"({"participantResponseStatus":.5})");
    QTest::newRow("unknown escape") << invitations(R"({"meetingTitle":"\x"})");
    QTest::newRow("lone surrogate") << invitations(R"({"meetingTitle":"\ud800"})");
    // The z ends the C++ escape: it is no hexadecimal digit, so the byte stays 0x01.
    QTest::newRow("raw control character") << invitations("{\"meetingTitle\":\"a\x01z\"}");
    QTest::newRow("not UTF-8") << invitations("{\"meetingTitle\":\"\xff\xfe\"}");
    QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + invitations("{}");
    // Decoded, this key is meetingId. A comparison of the raw bytes would take it for an unknown
    // key and lose the value without a sign, so the text is left to the tree.
    QTest::newRow("escaped key") << invitations(R"({"meeting\u0049d":"x"})");
    QTest::newRow("escaped key at the top") << QByteArray(R"({"meeting\u0073":[]})");
    // Which of the two values counts is for the tree to settle.
    QTest::newRow("key twice in a record") << invitations(R"({"meetingId":"a","meetingId":"b"})");
    QTest::newRow("key twice at the top") << QByteArray(R"({"meetings":[],"meetings":[{"meetingId":"b"}]})");
    // The brackets are balanced, so depth alone is the reason for declining; the shallow nesting
    // in "values nobody reads" is taken.
    QTest::newRow("nested too deep") << invitations(R"({"x":)" + QByteArray(100, '[') + QByteArray(100, ']') +
                                                    "}");
    QTest::newRow("list at the top") << QByteArray(R"([{"meetingId":"a"}])");
    // Numbers and flags in a text field are taken by the scan, as the wrong types row shows, but
    // an object or a list there is not.
    QTest::newRow("object where text is read") << invitations(R"({"meetingTitle":{"b":1,"a":2}})");
    QTest::newRow("list where text is read") << invitations(R"({"workspaceNames":[["a"]]})");
}

void MeetingRecordsFromTextTest::textTheScanDoesNotTakeIsLeftToTheTree()
{
    QFETCH(QByteArray, answer);
    QVERIFY(!MeetingInvitationsResponse::fromText(answer));
}

// Each row has a colon, a bracket or a text in a place where JSON does not allow it. Some faults
// sit in the list being read and others in members that one of the scans skips, since skipped
// members need the same strictness.
void MeetingRecordsFromTextTest::textThatIsNotJsonGivesNoRecords_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("value followed by a colon") << QByteArray(R"({"":"":}})");
    QTest::newRow("key and colon inside a list")
        << QByteArray(R"({"scoped":true,"current":[],"meetings":[1,"meetingTitle":18446744073709551615}]})");
    QTest::newRow("key and colon inside the overview's list")
        << QByteArray(R"({"items":[{"id":"a"},"title":"t"}],"meetings":[]})");
    QTest::newRow("text closing a list with a brace") << invitations(R"({"meetingTitle":"a"]})");
    QTest::newRow("text followed by another text") << invitations(R"({"meetingTitle":"a" "b"})");
    QTest::newRow("colon after a text nobody reads") << QByteArray(R"({"x":["a":"b"],"items":[]})");
    QTest::newRow("colon after a key's value at the top") << QByteArray(R"({"items":[]:"x","meetings":[]})");
}

void MeetingRecordsFromTextTest::textThatIsNotJsonGivesNoRecords()
{
    // Neither scan takes what the tree refuses: the answer's outcome is the tree's failure.
    QFETCH(QByteArray, answer);
    QJsonParseError error{};
    // The document itself is dropped; only the error counts. It proves that the row belongs in
    // this table and not in the one for text the tree may still accept.
    QJsonDocument::fromJson(answer, &error);
    QVERIFY(error.error != QJsonParseError::NoError);
    QVERIFY(!MeetingInvitationsResponse::fromText(answer));
    QVERIFY(!overviewFromText(answer));
}

void MeetingRecordsFromTextTest::textWithoutRoomBehindItIsReadFromACopy()
{
    // A text that ends exactly where its memory ends: the scan must not read past it.
    const QByteArray answer = invitations(kInvitation);
    // Built from pointer and size to get a buffer of its own, since a plain copy would share
    // memory with answer. squeeze() then gives up spare capacity.
    QByteArray tight(answer.constData(), answer.size());
    tight.squeeze();
    // Guards the setup: with spare capacity left, the test would pass without showing anything
    // about the end of the buffer.
    QCOMPARE(tight.capacity(), tight.size());
    const std::optional<MeetingInvitationsResponse> scanned = MeetingInvitationsResponse::fromText(tight);
    QVERIFY(scanned);
    QCOMPARE(
        recordsText(scanned->meetings),
        recordsText(MeetingInvitationsResponse::fromJson(QJsonDocument::fromJson(answer).object()).meetings));
}

void MeetingRecordsFromTextTest::roomForRecordsStaysWithinWhatTheTextCanHold()
{
    // Room for a whole list is made before its elements are read. A long list of numbers gives no
    // records: the room made for it must not be a record per element, only what the answer's text
    // could hold as records.
    QByteArray numbers;
    for (int i = 0; i < 200'000; ++i)
        numbers += i ? ",1" : "1";
    // This text has 400,011 bytes: 399,999 for the numbers and commas and 12 around them. The
    // limit below is thus 1,600,044 bytes, about 8 per element, which is too little for one record
    // each.
    const QByteArray answer = R"({"items":[)" + numbers + "]}";
    const std::optional<QList<MeetingInvitation>> numbersRead = overviewFromText(answer);
    QVERIFY(numbersRead);
    QVERIFY(numbersRead->isEmpty());
    QVERIFY2(qsizetype(numbersRead->capacity() * sizeof(MeetingInvitation)) <= 4 * answer.size(),
             qPrintable(u"room for %1 records"_s.arg(numbersRead->capacity())));

    // A list of records still gets its room at once.
    QByteArray items;
    for (int i = 0; i < 50; ++i)
        items += (i ? "," : "") + kOverviewItem;
    const std::optional<QList<MeetingInvitation>> itemsRead =
        overviewFromText(R"({"items":[)" + items + "]}");
    QVERIFY(itemsRead);
    QCOMPARE(itemsRead->size(), 50);
    // An exact match shows that the room was made once for the 50 records; a list that grew step
    // by step would usually end with some to spare.
    QCOMPARE(itemsRead->capacity(), 50);
}

// The records need no window system, so a main() with a QCoreApplication is enough.
QTEST_GUILESS_MAIN(MeetingRecordsFromTextTest)
#include "tst_meeting_records_from_text.moc"
