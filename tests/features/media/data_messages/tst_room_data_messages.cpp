/*
 * Runs the room_data functions on literal payloads and compares the exact bytes, chat lines and
 * decisions that come back. The tests work in pairs: a _data slot fills a table, then Qt Test runs
 * the slot of the same name once per row, and that slot fetches the columns by name. Outgoing
 * payloads are built while their table is filled, so their test only compares bytes; the incoming
 * tests call the reader in the test body. No state passes from one row to another.
 */
#include "features/media/room_data_messages.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

class RoomDataMessagesTest : public QObject {
    Q_OBJECT

private slots:
    void payloads_data();
    void payloads();
    void incomingChat_data();
    void incomingChat();
    void shareObjects_data();
    void shareObjects();
    void muteTargets_data();
    void muteTargets();
};

void RoomDataMessagesTest::payloads_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("bye") << room_data::byePayload() << "bye"_ba;
    // QJsonObject sorts its keys, which would put "name" before "t". The comparison is on bytes,
    // so it also pins the order t, name, text and the escaping of the quotes and the line break.
    QTest::newRow("chat keeps its key order") << room_data::chatPayload(u"Dana"_s, u"Hi \"all\"\n"_s)
                                              << R"({"t":"chat","name":"Dana","text":"Hi \"all\"\n"})"_ba;
    QTest::newRow("chat in Arabic is UTF-8")
        << room_data::chatPayload(u"سارة"_s, u"مرحبا"_s)
        << u"{\"t\":\"chat\",\"name\":\"سارة\",\"text\":\"مرحبا\"}"_s.toUtf8();
    QTest::newRow("mute") << room_data::mutePayload(u"user-7"_s) << R"({"t":"mute","id":"user-7"})"_ba;
    QTest::newRow("share answer") << room_data::orderedObject({{u"t"_s, u"ok"_s}, {u"id"_s, u"guest_1"_s}})
                                  << R"({"t":"ok","id":"guest_1"})"_ba;
}

void RoomDataMessagesTest::payloads()
{
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, expected);
    QCOMPARE(payload, expected);
}

void RoomDataMessagesTest::incomingChat_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("sender");   // "-" for no sender
    QTest::addColumn<QString>("expected"); // "name|text", or "none"

    QTest::newRow("plain") << R"({"t":"chat","name":"Dana","text":"  hello  "})"_ba << u"Sam"_s
                           << u"Dana|hello"_s;
    // An empty name counts as given and is kept. Only a missing or null name falls back to the
    // sender, and without a sender to "Guest".
    QTest::newRow("empty name stays empty")
        << R"({"t":"chat","name":"","text":"x"})"_ba << u"Sam"_s << u"|x"_s;
    QTest::newRow("no name: the sender's") << R"({"t":"chat","text":"x"})"_ba << u"Sam"_s << u"Sam|x"_s;
    QTest::newRow("null name: the sender's")
        << R"({"t":"chat","name":null,"text":"x"})"_ba << u"Sam"_s << u"Sam|x"_s;
    QTest::newRow("no name, no sender") << R"({"t":"chat","text":"x"})"_ba << u"-"_s << u"Guest|x"_s;
    QTest::newRow("number text in its text form")
        << R"({"t":"chat","name":"D","text":42})"_ba << u"-"_s << u"D|42"_s;
    QTest::newRow("spaces only") << R"({"t":"chat","name":"D","text":"   "})"_ba << u"Sam"_s << u"none"_s;
    QTest::newRow("no text") << R"({"t":"chat","name":"D"})"_ba << u"Sam"_s << u"none"_s;
    QTest::newRow("other kind") << R"({"t":"note","text":"x"})"_ba << u"Sam"_s << u"none"_s;
    QTest::newRow("list") << R"([{"t":"chat","text":"x"}])"_ba << u"Sam"_s << u"none"_s;
    // The bytes ff and fe never occur in UTF-8. The whole payload is refused, rather than read
    // with replacement characters in the text.
    QTest::newRow("not UTF-8") << "{\"t\":\"chat\",\"text\":\"\xff\xfe\"}"_ba << u"Sam"_s << u"none"_s;
    QTest::newRow("not JSON") << "bye"_ba << u"Sam"_s << u"none"_s;
}

void RoomDataMessagesTest::incomingChat()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, sender);
    QFETCH(QString, expected);
    // The column type cannot hold "no value", so "-" is turned into nullopt here.
    const std::optional<QString> senderName =
        sender == "-"_L1 ? std::nullopt : std::optional<QString>(sender);
    const std::optional<room_data::ChatLine> line = room_data::readChat(payload, senderName);
    // Both outcomes fold into one string. "none" cannot be mistaken for a chat line, because a
    // line always contains the "|" put in here.
    QCOMPARE(line ? line->name + u'|' + line->text : u"none"_s, expected);
}

void RoomDataMessagesTest::shareObjects_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("object");
    QTest::newRow("object") << R"({"t":"req","name":"Dana"})"_ba << true;
    QTest::newRow("list is dropped") << R"([{"t":"req"}])"_ba << false;
    QTest::newRow("text is dropped") << R"("req")"_ba << false;
    // c3 opens a two-byte sequence, but a quote follows instead of the second byte.
    QTest::newRow("broken UTF-8 is dropped") << "{\"t\":\"req\",\"name\":\"\xc3\"}"_ba << false;
}

void RoomDataMessagesTest::shareObjects()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, object);
    QCOMPARE(room_data::readObject(payload).has_value(), object);
}

void RoomDataMessagesTest::muteTargets_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("applies");
    QTest::newRow("no id: everybody") << R"({"t":"mute"})"_ba << u"host"_s << true;
    QTest::newRow("empty id: everybody") << R"({"t":"mute","id":""})"_ba << u"host"_s << true;
    QTest::newRow("my id") << R"({"t":"mute","id":"me"})"_ba << u"host"_s << true;
    QTest::newRow("someone else") << R"({"t":"mute","id":"other"})"_ba << u"host"_s << false;
    QTest::newRow("from a guest") << R"({"t":"mute"})"_ba << u"guest_42"_s << false;
    // The sender is checked as well as the id: a request that names "me" still does not apply when
    // it comes from guest_42.
    QTest::newRow("from a guest, naming me") << R"({"t":"mute","id":"me"})"_ba << u"guest_42"_s << false;
    QTest::newRow("from a screen share") << R"({"t":"mute"})"_ba << u"host#screen"_s << false;
    // An empty sender is not treated like a guest; the request applies.
    QTest::newRow("no sender") << R"({"t":"mute","id":"me"})"_ba << u""_s << true;
}

void RoomDataMessagesTest::muteTargets()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, sender);
    QFETCH(bool, applies);
    const std::optional<QJsonObject> request = room_data::readObject(payload);
    // QVERIFY returns from the test when the payload was not an object, so the dereference below
    // never meets an empty optional.
    QVERIFY(request);
    QCOMPARE(room_data::muteAppliesToMe(*request, u"me"_s, sender), applies);
}

QTEST_GUILESS_MAIN(RoomDataMessagesTest)
#include "tst_room_data_messages.moc"
