/*
 * Checks how chat records are built from the server's JSON, how copies of them behave and what
 * values they derive. Most tests are tables: a row holds JSON, the name of one field and the
 * expected text, and small helpers turn the record into text so that a single string comparison
 * covers fields of different types. The readers must accept camelCase and PascalCase keys, tell
 * absent from empty where the field is optional, and throw ChatTypeError when a list holds
 * something else. Copies are compared with their originals, and the reactions text is parsed into
 * an ordered list. Everything runs in memory, without server or GUI.
 */
#include "features/messaging/chat_records.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// Stops the whole program on a literal that does not parse or is not an object. Without this a
// typo in a row would yield an empty object, and rows that expect defaults such as "none" or "0"
// would still pass.
QJsonObject obj(const QByteArray& json)
{
    const QJsonDocument d = QJsonDocument::fromJson(json);
    if (!d.isObject())
        qFatal("test JSON is not an object: %s", json.constData());
    return d.object();
}

// The added quotes keep an empty but present text apart from an absent one: an empty string prints
// as two quote marks, nullopt as the bare word none.
QString optionalText(const std::optional<QString>& t)
{
    return t ? u"\""_s + *t + u"\""_s : u"none"_s;
}

// Absent prints as none, so a missing size cannot be mistaken for a size of 0.
QString optionalNumber(const std::optional<qint64>& n)
{
    return n ? QString::number(*n) : u"none"_s;
}

QString flag(bool b)
{
    return b ? u"true"_s : u"false"_s;
}

// One field of a message as text, so that one table covers every reading rule.
QString messageField(const ChatMessage& m, const QString& field)
{
    // Keys are names used by the tables here, not JSON keys; sentOnUtc and sentOnIsLocal are two
    // views of the same sentOn. The local view asks for a time spec other than UTC as well as the
    // local offset, because on a machine whose zone is UTC the offsets alone would agree for both
    // kinds of time.
    const QHash<QString, QString> fields{
        {u"messageId"_s, m.messageId},
        {u"senderUserId"_s, optionalText(m.senderUserId)},
        {u"text"_s, m.text},
        {u"isEdited"_s, flag(m.isEdited)},
        {u"isRetracted"_s, flag(m.isRetracted)},
        {u"reactionsJson"_s, m.reactionsJson},
        {u"attachmentSize"_s, optionalNumber(m.attachmentSize)},
        {u"attachmentDurationMs"_s, optionalNumber(m.attachmentDurationMs)},
        {u"sentOnUtc"_s, m.sentOn.toUTC().toString(Qt::ISODate)},
        {u"sentOnIsLocal"_s, flag(m.sentOn.timeSpec() != Qt::UTC &&
                                  m.sentOn.offsetFromUtc() == m.sentOn.toLocalTime().offsetFromUtc())},
    };
    // A hash lookup of an unknown name would give an empty string, which several rows expect, so a
    // misspelt field has to stop the run instead.
    if (!fields.contains(field))
        qFatal("unknown field %s", qPrintable(field));
    return fields.value(field);
}

QString threadField(const ChatThread& t, const QString& field)
{
    // Each participant becomes name/userId/online, with the id quoted when present: a user A with
    // id u1 who is offline gives A/"u1"/false. A thread without participants gives an empty string
    // after the join.
    QStringList people;
    for (const ChatParticipant& p : t.participants)
        people << p.name + u"/"_s + optionalText(p.userId) + u"/"_s + flag(p.isOnline);
    const QHash<QString, QString> fields{
        {u"threadId"_s, t.threadId},
        {u"threadType"_s, t.threadType},
        {u"isGroup"_s, flag(t.isGroup())},
        {u"unreadCount"_s, QString::number(t.unreadCount)},
        {u"memberCount"_s, QString::number(t.memberCount)},
        {u"participants"_s, people.join(u',')},
        {u"lastMessageOnUtc"_s, t.lastMessageOn ? t.lastMessageOn->toUTC().toString(Qt::ISODate) : u"none"_s},
        {u"otherOnline"_s, flag(t.otherOnline())},
        {u"memberCountDisplay"_s, QString::number(t.memberCountDisplay())},
    };
    // Same guard as in messageField: an unknown name must not pass as an empty value.
    if (!fields.contains(field))
        qFatal("unknown field %s", qPrintable(field));
    return fields.value(field);
}

QString reactionsText(const ChatReactions& reactions)
{
    // Entries are written in the order reactions() returns them, without sorting, so the
    // comparison also checks the order. A reaction without users keeps its equals sign, as in
    // "👍=".
    QStringList out;
    for (const auto& [reaction, users] : reactions)
        out << reaction + u"="_s + users.join(u',');
    return out.join(u';');
}

} // namespace

// The chat records as read from the server's JSON, their copies and their derived values.
class ChatRecordsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row
    // that slot adds. Renaming one of a pair without the other leaves the test without its
    // columns.
    void messageReading_data();
    void messageReading();
    void messageWithoutUsableDateIsDatedWhenRead_data();
    void messageWithoutUsableDateIsDatedWhenRead();
    void threadReading_data();
    void threadReading();
    void nonListValuesMakeTheReadFail_data();
    void nonListValuesMakeTheReadFail();
    void contactsParticipantsAndHits();
    void messageCopies_data();
    void messageCopies();
    void threadCopyIsRead();
    void attachmentKinds_data();
    void attachmentKinds();
    void reactions_data();
    void reactions();
};

void ChatRecordsTest::messageReading_data()
{
    // Column names and types must match the QFETCH calls in messageReading(), and each row streams
    // its values in this order.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    QTest::newRow("PascalCase only") << R"({"MessageText":"hi"})"_ba << u"text"_s << u"hi"_s;
    // Null under the camelCase key counts as not given, so the PascalCase key is read next. The
    // following row shows the limit of this: an empty string is a value and ends the search.
    QTest::newRow("camelCase null falls back")
        << R"({"messageText":null,"MessageText":"hi"})"_ba << u"text"_s << u"hi"_s;
    QTest::newRow("empty camelCase wins")
        << R"({"messageText":"","MessageText":"x"})"_ba << u"text"_s << u""_s;
    QTest::newRow("missing text is empty") << R"({})"_ba << u"text"_s << u""_s;
    // Text fields take scalars of other types as their JSON spelling: 15 becomes "15", and true
    // becomes "true" in the next row.
    QTest::newRow("numeric id as text") << R"({"messageId":15})"_ba << u"messageId"_s << u"15"_s;
    QTest::newRow("flag as text id") << R"({"messageId":true})"_ba << u"messageId"_s << u"true"_s;
    // The sender id is optional, so a missing key stays absent here, whereas a missing message
    // text reads as empty.
    QTest::newRow("missing sender id is absent") << R"({})"_ba << u"senderUserId"_s << u"none"_s;
    QTest::newRow("empty sender id is present")
        << R"({"senderUserId":""})"_ba << u"senderUserId"_s << u"\"\""_s;
    // Two rules at once: the null is skipped in favour of SenderUserId, then the number 7 is
    // turned into text. optionalText adds the quotes, hence "7" with its marks.
    QTest::newRow("null sender id, Pascal given")
        << R"({"senderUserId":null,"SenderUserId":7})"_ba << u"senderUserId"_s << u"\"7\""_s;
    // Only a JSON true sets a flag. The text "true" and the number 1 both read as false in the
    // rows below, under either spelling of the key.
    QTest::newRow("edited as JSON true") << R"({"isEdited":true})"_ba << u"isEdited"_s << u"true"_s;
    QTest::newRow("edited as text true") << R"({"isEdited":"true"})"_ba << u"isEdited"_s << u"false"_s;
    QTest::newRow("edited as 1") << R"({"IsEdited":1})"_ba << u"isEdited"_s << u"false"_s;
    QTest::newRow("retracted Pascal") << R"({"IsRetracted":true})"_ba << u"isRetracted"_s << u"true"_s;
    // Whole numbers may arrive as a number or as text, and both forms give the same 2048.
    QTest::newRow("size as text") << R"({"attachmentSize":"2048"})"_ba << u"attachmentSize"_s << u"2048"_s;
    QTest::newRow("size as number") << R"({"AttachmentSize":2048})"_ba << u"attachmentSize"_s << u"2048"_s;
    // Surrounding blanks and a leading plus are accepted, so "  +12 " reads as 12.
    QTest::newRow("size with blanks and sign")
        << R"({"attachmentSize":"  +12 "})"_ba << u"attachmentSize"_s << u"12"_s;
    // A fraction makes the value absent instead of being cut down to 12, whether it comes as a
    // number or as text.
    QTest::newRow("size with fraction")
        << R"({"attachmentSize":12.5})"_ba << u"attachmentSize"_s << u"none"_s;
    QTest::newRow("size as fractional text")
        << R"({"attachmentSize":"12.5"})"_ba << u"attachmentSize"_s << u"none"_s;
    QTest::newRow("size empty text") << R"({"attachmentSize":""})"_ba << u"attachmentSize"_s << u"none"_s;
    QTest::newRow("size not a number") << R"({"attachmentSize":"2k"})"_ba << u"attachmentSize"_s << u"none"_s;
    // The sign survives: reading does no range check, so code that uses a duration can meet a
    // negative one.
    QTest::newRow("duration negative")
        << R"({"attachmentDurationMs":"-40"})"_ba << u"attachmentDurationMs"_s << u"-40"_s;
    // The blank after the colon must still be there, which shows that the inner JSON is carried as
    // plain text and not parsed and written again.
    QTest::newRow("reactions kept as sent")
        << R"({"reactionsJson":"{\"b\": [1]}"})"_ba << u"reactionsJson"_s << u"{\"b\": [1]}"_s;
    QTest::newRow("UTC date is the same instant")
        << R"({"sentOn":"2024-05-01T10:00:00Z"})"_ba << u"sentOnUtc"_s << u"2024-05-01T10:00:00Z"_s;
    // 12:00 at an offset of +02:00 is 10:00 in UTC, so the offset has to be applied and not
    // dropped.
    QTest::newRow("offset date is the same instant")
        << R"({"SentOn":"2024-05-01T12:00:00+02:00"})"_ba << u"sentOnUtc"_s << u"2024-05-01T10:00:00Z"_s;
    // The instant is the same as in the UTC row above; this one checks that the record holds it in
    // the local zone.
    QTest::newRow("UTC date held as local time")
        << R"({"sentOn":"2024-05-01T10:00:00Z"})"_ba << u"sentOnIsLocal"_s << u"true"_s;
}

void ChatRecordsTest::messageReading()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QCOMPARE(messageField(ChatMessage::fromJson(obj(json)), field), expected);
}

void ChatRecordsTest::messageWithoutUsableDateIsDatedWhenRead_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("missing") << R"({"messageId":"m"})"_ba;
    QTest::newRow("null") << R"({"sentOn":null})"_ba;
    QTest::newRow("unparsable") << R"({"sentOn":"yesterday"})"_ba;
    // A bare number is not taken as a point in time. It falls back to the moment of reading, like
    // the missing, null and unparsable dates.
    QTest::newRow("a number") << R"({"sentOn":1714557600})"_ba;
}

void ChatRecordsTest::messageWithoutUsableDateIsDatedWhenRead()
{
    QFETCH(QByteArray, json);
    // The fallback date cannot be known in advance, so the clock is read on both sides of the call
    // and the result must lie between the two, ends included.
    const QDateTime before = QDateTime::currentDateTime();
    const ChatMessage m = ChatMessage::fromJson(obj(json));
    const QDateTime after = QDateTime::currentDateTime();
    QVERIFY(m.sentOn.isValid());
    QVERIFY(m.sentOn >= before && m.sentOn <= after);
    // The fallback must be local time too, like dates that were parsed, so that callers can treat
    // both alike.
    QCOMPARE(m.sentOn.timeSpec(), Qt::LocalTime);
}

void ChatRecordsTest::threadReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    // Missing and null both become Direct, but an empty text stays empty two rows below; neither
    // Direct nor the empty type counts as a group.
    QTest::newRow("missing type is Direct") << R"({})"_ba << u"threadType"_s << u"Direct"_s;
    QTest::newRow("null type is Direct") << R"({"threadType":null})"_ba << u"threadType"_s << u"Direct"_s;
    QTest::newRow("empty type stays empty") << R"({"threadType":""})"_ba << u"threadType"_s << u""_s;
    // The comparison with "group" ignores case, while threadType itself keeps the text as sent.
    QTest::newRow("GROUP is a group") << R"({"ThreadType":"GROUP"})"_ba << u"isGroup"_s << u"true"_s;
    QTest::newRow("mixed-case group") << R"({"threadType":"gRoUp"})"_ba << u"isGroup"_s << u"true"_s;
    QTest::newRow("Direct is no group") << R"({})"_ba << u"isGroup"_s << u"false"_s;
    QTest::newRow("empty type is no group") << R"({"threadType":""})"_ba << u"isGroup"_s << u"false"_s;
    QTest::newRow("channel is no group") << R"({"threadType":"channel"})"_ba << u"isGroup"_s << u"false"_s;
    // Counts are plain numbers without an absent state, so unusable input gives 0 where an
    // attachment size would give none.
    QTest::newRow("unread not a number") << R"({"unreadCount":"many"})"_ba << u"unreadCount"_s << u"0"_s;
    QTest::newRow("unread missing") << R"({})"_ba << u"unreadCount"_s << u"0"_s;
    QTest::newRow("unread as text") << R"({"UnreadCount":"7"})"_ba << u"unreadCount"_s << u"7"_s;
    // 3.5 becomes 0, not 3: a fraction makes the whole value unusable.
    QTest::newRow("member count fraction") << R"({"memberCount":3.5})"_ba << u"memberCount"_s << u"0"_s;
    // List elements that are not objects are skipped without an error, so 1 and "x" vanish and
    // Lina is left, with no id and offline.
    QTest::newRow("participants: only objects")
        << R"({"participants":[1,"x",{"name":"Lina"}]})"_ba << u"participants"_s << u"Lina/none/false"_s;
    // Key spelling is settled per key, so the two participants may mix styles. A sends its flag as
    // text and reads as offline; B sends a JSON true and is online.
    QTest::newRow("participants Pascal, flag rule")
        << R"({"Participants":[{"Name":"A","UserId":"u1","isOnline":"true"},{"name":"B","IsOnline":true}]})"_ba
        << u"participants"_s << u"A/\"u1\"/false,B/none/true"_s;
    // Null stands for no list and gives no participants. A text or object in the same place
    // throws, see nonListValuesMakeTheReadFail().
    QTest::newRow("participants null") << R"({"participants":null})"_ba << u"participants"_s << u""_s;
    QTest::newRow("last message time") << R"({"lastMessageOn":"2024-03-01T08:30:00Z"})"_ba
                                       << u"lastMessageOnUtc"_s << u"2024-03-01T08:30:00Z"_s;
    QTest::newRow("no last message time")
        << R"({"lastMessageOn":"soon"})"_ba << u"lastMessageOnUtc"_s << u"none"_s;
    QTest::newRow("member count display from count")
        << R"({"memberCount":5,"participants":[{},{},{}]})"_ba << u"memberCountDisplay"_s << u"5"_s;
    // With a count of 0 the display value is the number of participants plus one, here 3 + 1 = 4.
    // In the row above the count of 5 is used as it is, although three participants are listed.
    QTest::newRow("member count display from participants")
        << R"({"memberCount":0,"participants":[{},{},{}]})"_ba << u"memberCountDisplay"_s << u"4"_s;
    QTest::newRow("nobody online without participants") << R"({})"_ba << u"otherOnline"_s << u"false"_s;
    QTest::newRow("one of two online")
        << R"({"participants":[{"isOnline":false},{"isOnline":true}]})"_ba << u"otherOnline"_s << u"true"_s;
    QTest::newRow("all offline") << R"({"participants":[{"isOnline":false},{}]})"_ba << u"otherOnline"_s
                                 << u"false"_s;
}

void ChatRecordsTest::threadReading()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QCOMPARE(threadField(ChatThread::fromJson(obj(json)), field), expected);
}

void ChatRecordsTest::nonListValuesMakeTheReadFail_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QByteArray>("json");

    // An object with fields is still not a list. It is refused, not wrapped as a single
    // participant.
    QTest::newRow("thread participants object") << u"thread"_s << R"({"participants":{"name":"x"}})"_ba;
    QTest::newRow("thread participants text") << u"thread"_s << R"({"Participants":"x"})"_ba;
    QTest::newRow("snapshot threads object") << u"snapshot"_s << R"({"threads":{}})"_ba;
    QTest::newRow("snapshot contacts text") << u"snapshot"_s << R"({"threads":[],"contacts":"x"})"_ba;
    QTest::newRow("snapshot Contacts number") << u"snapshot"_s << R"({"Contacts":3})"_ba;
    // The error of an inner thread passes through the snapshot reader, so one bad participants
    // value costs the caller the whole snapshot and not just that thread.
    QTest::newRow("snapshot thread with bad participants")
        << u"snapshot"_s << R"({"threads":[{"participants":1}]})"_ba;
}

void ChatRecordsTest::nonListValuesMakeTheReadFail()
{
    QFETCH(QString, reader);
    QFETCH(QByteArray, json);
    // Parsed before the macro, so that only the record reader runs inside the check for the
    // exception.
    const QJsonObject j = obj(json);
    if (reader == "thread"_L1)
        QVERIFY_THROWS_EXCEPTION(ChatTypeError, ChatThread::fromJson(j));
    else
        QVERIFY_THROWS_EXCEPTION(ChatTypeError, ChatSnapshot::fromJson(j));
}

void ChatRecordsTest::contactsParticipantsAndHits()
{
    // The 7 between the two threads is skipped without leaving a gap, so t2 sits at index 1.
    // Contacts given as null do not make the read fail.
    const ChatSnapshot snapshot =
        ChatSnapshot::fromJson(obj(R"({"Threads":[{"threadId":"t1"},7,{"ThreadId":"t2"}],"contacts":null})"));
    QCOMPARE(snapshot.threads.size(), 2);
    QCOMPARE(snapshot.threads.at(1).threadId, u"t2"_s);

    const ChatContact c = ChatContact::fromJson(obj(
        R"({"UserId":"u9","fullName":"Omar Haddad","Email":"omar@x","primaryCommitteeName":"Audit","isOnline":true,"Initials":"OH","photoUrl":"/p.png"})"));
    // Compares the whole record, with values in the order the struct declares its members. The
    // extra parentheses are needed because the preprocessor would split the braces at their
    // commas.
    QCOMPARE(c,
             (ChatContact{u"u9"_s, u"Omar Haddad"_s, u"omar@x"_s, u"Audit"_s, true, u"OH"_s, u"/p.png"_s}));

    const ChatParticipant p = ChatParticipant::fromJson(obj(R"({"userId":null,"Name":"Lina","email":5})"));
    QCOMPARE(p, (ChatParticipant{std::nullopt, u"Lina"_s, u"5"_s, false, u""_s, u""_s}));

    // A hit names its thread only: the message id and time of the answer are not kept.
    const ChatSearchHit hit = ChatSearchHit::fromJson(obj(
        R"({"threadId":"t1","ThreadTitle":"Board","senderName":"Omar","snippet":"draft","messageId":"m1","sentOn":"2024-01-01T00:00:00Z"})"));
    // The answer names no type, so the hit gets Direct, the same default as a thread.
    QCOMPARE(hit, (ChatSearchHit{u"t1"_s, u"Board"_s, u"Direct"_s, u"Omar"_s, u"draft"_s}));
    QVERIFY(!hit.isGroup());
    QVERIFY(ChatSearchHit::fromJson(obj(R"({"threadType":"Group"})")).isGroup());
}

void ChatRecordsTest::messageCopies_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected"); // text|edited|retracted|reactions|kind|url|name|size|duration

    // A complete voice message, so that each attachment field has a value that a copy could lose.
    const QByteArray voice =
        R"({"messageId":"m","messageText":"hello","attachmentKind":"voice","attachmentUrl":"/f/v.m4a","attachmentName":"Voice message","attachmentSize":900,"attachmentDurationMs":4000,"reactionsJson":"{}"})";
    // The change names only the flag and the text, yet kind, address, name, size and duration all
    // go. The reactions text "{}" stays.
    QTest::newRow("retract with empty text drops the attachment")
        << voice << u"retract"_s << u"|false|true|{}||||none|none"_s;
    QTest::newRow("edit keeps the attachment")
        << voice << u"edit"_s << u"changed|true|false|{}|voice|/f/v.m4a|Voice message|900|4000"_s;
    // The source is already retracted and still carries a file. Changing only its reactions must
    // drop that file too, so the rule follows the state of the copy and not the change that was
    // asked for.
    QTest::newRow("reaction on a retracted message keeps it bare")
        << R"({"messageText":"","isRetracted":true,"attachmentUrl":"/f/a.pdf","attachmentKind":"file","attachmentSize":3})"_ba
        << u"react"_s << u"|false|true|{\"x\":[]}||||none|none"_s;
    QTest::newRow("nothing given changes nothing")
        << voice << u"none"_s << u"hello|false|false|{}|voice|/f/v.m4a|Voice message|900|4000"_s;
}

void ChatRecordsTest::messageCopies()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, change);
    QFETCH(QString, expected);
    const ChatMessage original = ChatMessage::fromJson(obj(json));
    ChatMessage::Changes changes;
    if (change == "retract"_L1) {
        changes.isRetracted = true;
        // A null QString still counts as a given value and empties the text; only a change left
        // unset keeps the old one.
        changes.text = QString();
    } else if (change == "edit"_L1) {
        changes.text = u"changed"_s;
        changes.isEdited = true;
    } else if (change == "react"_L1) {
        changes.reactionsJson = u"{\"x\":[]}"_s;
    }
    const ChatMessage copy = original.copyWith(changes);
    // The order must match the expected column, whose comment lists it. Empty texts leave nothing
    // between two bars, while absent numbers print as none.
    const QString got = QStringList{copy.text,
                                    flag(copy.isEdited),
                                    flag(copy.isRetracted),
                                    copy.reactionsJson,
                                    copy.attachmentKind,
                                    copy.attachmentUrl,
                                    copy.attachmentName,
                                    optionalNumber(copy.attachmentSize),
                                    optionalNumber(copy.attachmentDurationMs)}
                            .join(u'|');
    QCOMPARE(got, expected);
    // Identity, sender and time always travel unchanged.
    QCOMPARE(copy.messageId, original.messageId);
    QCOMPARE(copy.sentOn, original.sentOn);
    QCOMPARE(copy.senderUserId, original.senderUserId);
}

void ChatRecordsTest::threadCopyIsRead()
{
    const ChatThread t = ChatThread::fromJson(obj(
        R"({"threadId":"t","threadType":"Group","title":"Board","unreadCount":4,"memberCount":6,"participants":[{"name":"A"}]})"));
    // Built from the original with just the unread count set to 0, so a field lost in the copy
    // makes the comparison fail.
    ChatThread expected = t;
    expected.unreadCount = 0;
    QCOMPARE(t.copyWith(), expected);
    // Copying must leave the source as it was, still with 4 unread.
    QCOMPARE(t.unreadCount, 4);
}

void ChatRecordsTest::attachmentKinds_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected"); // hasAttachment,voice,image

    // hasAttachment follows the address alone, and the voice and image checks follow the kind
    // alone, ignoring case.
    QTest::newRow("Voice in capitals")
        << R"({"attachmentKind":"Voice","attachmentUrl":"/v"})"_ba << u"true,true,false"_s;
    QTest::newRow("audio is a plain file")
        << R"({"attachmentKind":"audio","attachmentUrl":"/a"})"_ba << u"true,false,false"_s;
    QTest::newRow("IMAGE") << R"({"attachmentKind":"IMAGE","attachmentUrl":"/i"})"_ba << u"true,false,true"_s;
    // Voice is true although there is nothing to fetch, so code that wants to play a message has
    // to ask hasAttachment() as well.
    QTest::newRow("voice without address") << R"({"attachmentKind":"voice"})"_ba << u"false,true,false"_s;
    QTest::newRow("address without kind") << R"({"attachmentUrl":"/f"})"_ba << u"true,false,false"_s;
}

void ChatRecordsTest::attachmentKinds()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    const ChatMessage m = ChatMessage::fromJson(obj(json));
    // The parentheses around the braced list keep its commas from being read as further macro
    // arguments.
    QCOMPARE(QStringList({flag(m.hasAttachment()), flag(m.isVoiceAttachment()), flag(m.isImageAttachment())})
                 .join(u','),
             expected);
}

void ChatRecordsTest::reactions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Empty, blank, broken or non-object text gives no reactions and no exception.
    QTest::newRow("empty") << u""_s << u""_s;
    QTest::newRow("spaces") << u"   "_s << u""_s;
    QTest::newRow("a list") << u"[\"👍\"]"_s << u""_s;
    QTest::newRow("not JSON") << u"{👍"_s << u""_s;
    // One value that is not a list discards everything, including the valid entry for the thumbs
    // up.
    QTest::newRow("one value not a list") << u"{\"👍\":[\"u1\"],\"❤️\":\"u2\"}"_s << u""_s;
    QTest::newRow("thumbs up by two") << u"{\"👍\":[\"u1\",\"u2\"]}"_s << u"👍=u1,u2"_s;
    // QJsonObject iterates by sorted key and would put "a,b" first. The expected order is that of
    // the text, so the reader has to take it from there.
    QTest::newRow("server order, not sorted")
        << u"{\"😂\":[\"u3\"], \"👍\":[], \"a,b\":[\"u1\"]}"_s << u"😂=u3;👍=;a,b=u1"_s;
    // Elements that are not strings are kept as their JSON spelling, so the null becomes the word
    // null and is not dropped.
    QTest::newRow("elements as text") << u"{\"x\":[7,null,true,\"s\"]}"_s << u"x=7,null,true,s"_s;
    // Braces and quotes inside keys and strings, and keys of nested objects, must not disturb the
    // order: "k" belongs to a value and is no reaction. The nested object comes out as compact
    // JSON.
    QTest::newRow("keys with quotes and nesting")
        << u"{\"q\\\"{\":[{\"k\":[1]}],\"z\":[\"}\"]}"_s << u"q\"{={\"k\":[1]};z=}"_s;
}

void ChatRecordsTest::reactions()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // A default message is enough, as the reactions text is the only input this test varies.
    ChatMessage m;
    m.reactionsJson = text;
    QCOMPARE(reactionsText(m.reactions()), expected);
}

// Makes a main() with a core application and no GUI. The moc output is included below because the
// class with Q_OBJECT is declared in this source file itself.
QTEST_GUILESS_MAIN(ChatRecordsTest)
#include "tst_chat_records.moc"
