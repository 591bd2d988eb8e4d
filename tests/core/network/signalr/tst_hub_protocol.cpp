/*
 * Checks the wire rules of the hub client piece by piece, without a server: how messages are
 * framed, how received bytes are cut back into records, how hub URLs are rewritten, how a
 * negotiate answer is read and which proxy a new socket gets. Outgoing text goes from a
 * HubProtocol builder through frame(), which ends it with the byte 0x1e; incoming chunks go
 * through HubRecordBuffer, which splits at that same byte. The tests share no fields, so they can
 * run in any order. The proxy test is the exception to watch, because it changes process-wide
 * settings and has to put them back itself.
 */
#include "core/network/quorvel_http_overrides.h"
#include "core/network/quorvel_proxy.h"
#include "core/network/signalr/hub_exception.h"
#include "core/network/signalr/hub_negotiation.h"
#include "core/network/signalr/hub_protocol.h"
#include "core/network/signalr/hub_record_buffer.h"
#include "core/network/signalr/websocket_transport.h"

#include <QJsonDocument>
#include <QNetworkProxy>
#include <QTest>
#include <QWebSocket>

using namespace Qt::StringLiterals;

namespace quorvel {

// Qt Test finds the private slots through the meta-object and runs them in order of declaration. A
// slot named like a test plus "_data" fills a table first, and the test then runs once per row, so
// the two names must stay in step.
class HubProtocolTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void handshakeIsTheExactRecord()
    {
        // The comparison is on raw bytes, so key order and spacing count here, unlike in
        // messagesCarryTheirFields, which compares parsed objects.
        const QByteArray record = HubProtocol::frame(HubProtocol::handshakeRequest());
        QCOMPARE(record, "{\"protocol\":\"json\",\"version\":1}\x1e"_ba);
        // 31 characters of JSON plus the one separator byte.
        QCOMPARE(record.size(), 32);
    }

    void takeRecords_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<QByteArray>>("expected");
        QTest::addColumn<QByteArray>("left");
        QTest::newRow("one record") << QList<QByteArray>{"{\"type\":6}\x1e"}
                                    << QList<QByteArray>{"{\"type\":6}"} << QByteArray();
        QTest::newRow("several in one frame")
            << QList<QByteArray>{"{\"a\":1}\x1e{\"type\":6}\x1e{\"b\":2}\x1e"}
            << QList<QByteArray>{"{\"a\":1}", "{\"type\":6}", "{\"b\":2}"} << QByteArray();
        // No separator follows {"b", so those four bytes stay in the buffer and must show up both
        // in pending() and in the next record.
        QTest::newRow("unfinished record waits")
            << QList<QByteArray>{"{\"a\":1}\x1e{\"b\""} << QList<QByteArray>{"{\"a\":1}"} << "{\"b\""_ba;
        // Neither chunk is a record by itself: {"a" yields nothing, and :1} with its separator
        // completes {"a":1}.
        QTest::newRow("record split over two frames")
            << QList<QByteArray>{"{\"a\"", ":1}\x1e"} << QList<QByteArray>{"{\"a\":1}"} << QByteArray();
        // Two leading separators enclose nothing and give no records, so {} is the only one
        // returned.
        QTest::newRow("empty records skipped")
            << QList<QByteArray>{"\x1e\x1e{}\x1e"} << QList<QByteArray>{"{}"} << QByteArray();
    }
    void takeRecords()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<QByteArray>, expected);
        QFETCH(QByteArray, left);
        HubRecordBuffer buffer;
        QList<QByteArray> records;
        // One buffer takes all chunks in turn, as the frames of one connection would arrive, so
        // bytes left by one call are joined to the next.
        for (const QByteArray& chunk : chunks)
            records += buffer.append(chunk);
        QCOMPARE(records, expected);
        QCOMPARE(buffer.pending(), left.size());
        // What waits is the start of the next record.
        QCOMPARE(buffer.append("\x1e"_ba), left.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{left});
    }

    void recordsPastTheLimitAreRefused()
    {
        // Up to the limit an unfinished record waits, in frames of any size.
        HubRecordBuffer buffer;
        // The frame size has to divide kMaxRecordSize evenly. Otherwise the loop would overshoot
        // the limit, and append would throw inside it instead of at the single extra byte below.
        const QByteArray frame(4096, 'x');
        for (qsizetype sent = 0; sent < HubRecordBuffer::kMaxRecordSize; sent += frame.size())
            QVERIFY(buffer.append(frame).isEmpty());
        QCOMPARE(buffer.pending(), HubRecordBuffer::kMaxRecordSize);
        // The buffer is full to the byte, so one more byte without a separator is already too
        // much. The refusal also drops what was held, hence the zero that follows.
        QVERIFY_THROWS_EXCEPTION(HubException, buffer.append("x"_ba));
        QCOMPARE(buffer.pending(), 0);

        // A record of exactly the limit is a record; its separator does not count.
        HubRecordBuffer small(8);
        // Eleven bytes arrive in one call on a limit of 8 and are accepted, because the limit
        // applies to each record and not to the chunk. The separator is added as a char of its
        // own: written inside one literal, \x1eab would be read as a single hex escape.
        QCOMPARE(small.append("12345678"_ba + '\x1e' + "ab"_ba), QList<QByteArray>{"12345678"_ba});
        QCOMPARE(small.pending(), 2);
        // The two bytes "ab" are still waiting, so these seven make 9, one over the limit,
        // although the chunk alone would fit.
        QVERIFY_THROWS_EXCEPTION(HubException, small.append("cdefghi"_ba));
    }

    // Each row ends in a record of nine characters against a limit of 8, and here the separator is
    // present. A check made only on the unfinished rest would let these through.
    void recordsOverTheLimitAreRefusedHoweverTheyArrive_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::newRow("in one chunk") << QList<QByteArray>{"123456789\x1e"_ba};
        // The valid record "12" is lost with the oversized one, since append throws instead of
        // returning a list. The literal is split because the digits after \x1e would otherwise be
        // taken into the hex escape.
        QTest::newRow("after a record, in one chunk") << QList<QByteArray>{"12\x1e"
                                                                           "123456789\x1e"_ba};
        // Five bytes wait from the first chunk and four more come before the separator: 5 + 4 = 9.
        // Looking at the second chunk alone would find nothing wrong.
        QTest::newRow("separator in the chunk that crosses the limit")
            << QList<QByteArray>{"12345"_ba, "6789\x1e"_ba};
    }
    void recordsOverTheLimitAreRefusedHoweverTheyArrive()
    {
        QFETCH(QList<QByteArray>, chunks);
        HubRecordBuffer buffer(8);
        // Only the last chunk may throw. Those before it have to be accepted quietly, which keeps
        // the row from passing for an earlier failure.
        const QByteArray last = chunks.takeLast();
        for (const QByteArray& chunk : std::as_const(chunks))
            QVERIFY(buffer.append(chunk).isEmpty());
        QVERIFY_THROWS_EXCEPTION(HubException, buffer.append(last));
        QCOMPARE(buffer.pending(), 0);
        // Whatever comes next starts a new record.
        QCOMPARE(buffer.append("{}\x1e"_ba), QList<QByteArray>{"{}"_ba});
    }

    void messagesCarryTheirFields_data()
    {
        QTest::addColumn<QJsonObject>("message");
        QTest::addColumn<QJsonObject>("expected");
        // Mixes a string, a number and a nested object holding an array with a null, so a
        // conversion that flattens or drops values on the way to JSON is noticed.
        const QJsonArray args{u"abc"_s, 7, QJsonObject{{u"k"_s, QJsonArray{1, QJsonValue::Null}}}};
        QTest::newRow("invoke") << HubProtocol::invocation(u"Echo"_s, args, u"0"_s)
                                << QJsonObject{{u"type"_s, 1},
                                               {u"target"_s, u"Echo"_s},
                                               {u"arguments"_s, args},
                                               {u"invocationId"_s, u"0"_s}};
        // Without the third argument the invocationId key has to be absent altogether; an empty or
        // null value would make the objects differ.
        QTest::newRow("send has no id")
            << HubProtocol::invocation(u"Echo"_s, args)
            << QJsonObject{{u"type"_s, 1}, {u"target"_s, u"Echo"_s}, {u"arguments"_s, args}};
        QTest::newRow("result") << HubProtocol::completionWithResult(u"s1"_s, 10)
                                << QJsonObject{
                                       {u"type"_s, 3}, {u"invocationId"_s, u"s1"_s}, {u"result"_s, 10}};
        // QJsonObject tells a key holding null from a key that is not there, so this row fails if
        // a null result is left out of the message.
        QTest::newRow("null result is a result")
            << HubProtocol::completionWithResult(u"s1"_s, QJsonValue::Null)
            << QJsonObject{{u"type"_s, 3}, {u"invocationId"_s, u"s1"_s}, {u"result"_s, QJsonValue::Null}};
        QTest::newRow("error") << HubProtocol::completionWithError(u"s2"_s,
                                                                   u"Client didn't provide a result."_s)
                               << QJsonObject{{u"type"_s, 3},
                                              {u"invocationId"_s, u"s2"_s},
                                              {u"error"_s, u"Client didn't provide a result."_s}};
        QTest::newRow("ping") << HubProtocol::ping() << QJsonObject{{u"type"_s, 6}};
        QTest::newRow("close") << HubProtocol::close() << QJsonObject{{u"type"_s, 7}};
    }
    void messagesCarryTheirFields()
    {
        QFETCH(QJsonObject, message);
        QFETCH(QJsonObject, expected);
        QByteArray record = HubProtocol::frame(message);
        QVERIFY(record.endsWith('\x1e'));
        // The separator is not part of the JSON, and QJsonDocument::fromJson would reject the
        // record with it still attached.
        record.chop(1);
        QCOMPARE(QJsonDocument::fromJson(record).object(), expected);
    }

    void negotiateUrl_data()
    {
        QTest::addColumn<QString>("hub");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << u"http://h:5000/hubs/call"_s
                               << u"http://h:5000/hubs/call/negotiate?negotiateVersion=1"_s;
        // The path already ends in a slash, so negotiate is added without a second one.
        QTest::newRow("trailing slash")
            << u"https://h/hubs/call/"_s << u"https://h/hubs/call/negotiate?negotiateVersion=1"_s;
        // The segment goes into the path, ahead of the query, and the version is appended after
        // the tenant item.
        QTest::newRow("own query kept") << u"https://h/hubs/chat?tenant=a"_s
                                        << u"https://h/hubs/chat/negotiate?tenant=a&negotiateVersion=1"_s;
        // A negotiateVersion already in the hub URL wins: it stays 0, and no second item is added.
        QTest::newRow("version named by the URL") << u"https://h/hubs/chat?negotiateVersion=0"_s
                                                  << u"https://h/hubs/chat/negotiate?negotiateVersion=0"_s;
    }
    void negotiateUrl()
    {
        QFETCH(QString, hub);
        QFETCH(QString, expected);
        QCOMPARE(HubNegotiation::negotiateUrl(QUrl(hub)).toString(QUrl::FullyEncoded), expected);
    }

    void queryValuesAreEncoded()
    {
        // Each reserved character in the value must be percent-encoded. QUrl leaves a plus sign in
        // a query as it is, and many servers read it as a space, so a token containing one would
        // arrive changed; an unencoded & would cut it short.
        const QUrl url = HubNegotiation::withQueryItem(QUrl(u"ws://h/hubs/call?id=x"_s), u"access_token"_s,
                                                       u"a+b/c=&d e"_s);
        QCOMPARE(url.toString(QUrl::FullyEncoded),
                 u"ws://h/hubs/call?id=x&access_token=a%2Bb%2Fc%3D%26d%20e"_s);
    }

    void webSocketUrl_data()
    {
        QTest::addColumn<QString>("hub");
        QTest::addColumn<QString>("expected");
        QTest::newRow("http") << u"http://h/hubs/call?id=1"_s << u"ws://h/hubs/call?id=1"_s;
        // Just the scheme changes, to its secure counterpart here; the explicit port is kept, as
        // the query is in the row above.
        QTest::newRow("https") << u"https://h:8443/hubs/call"_s << u"wss://h:8443/hubs/call"_s;
    }
    void webSocketUrl()
    {
        QFETCH(QString, hub);
        QFETCH(QString, expected);
        QCOMPARE(WebSocketTransport::webSocketUrl(QUrl(hub)).toString(), expected);
    }

    void webSocketsTakeTheProxySettings_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("type");
        QTest::newRow("proxy on") << true << int(QNetworkProxy::HttpProxy);
        // The host, port and user are filled in for this row too, so it shows that the enabled
        // flag decides and not an empty host.
        QTest::newRow("proxy off") << false << int(QNetworkProxy::NoProxy);
    }
    void webSocketsTakeTheProxySettings()
    {
        QFETCH(bool, enabled);
        QFETCH(int, type);
        QuorvelHttpOverrides::install(std::make_shared<QuorvelHttpOverrides>());
        // The host is given with spaces around it, and the socket is expected to carry the trimmed
        // name.
        QuorvelProxy::setCurrent(ProxyConfig{.enabled = enabled,
                                             .host = u" proxy.local "_s,
                                             .port = 3128,
                                             .user = u"ann"_s,
                                             .password = u"pw"_s});
        std::unique_ptr<QWebSocket> socket(createWebSocket());
        // The global settings are put back before anything is compared, because a failing QCOMPARE
        // returns from the function at once and would leave the proxy in force for later tests.
        // The socket must therefore have taken its settings when it was created.
        QuorvelProxy::setCurrent({});
        QuorvelHttpOverrides::install(nullptr);

        QCOMPARE(int(socket->proxy().type()), type);
        if (enabled) {
            QCOMPARE(socket->proxy().hostName(), u"proxy.local"_s);
            QCOMPARE(socket->proxy().port(), quint16(3128));
            QCOMPARE(socket->proxy().user(), u"ann"_s);
            QCOMPARE(socket->proxy().password(), u"pw"_s);
        }
    }

    void negotiation_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("transportId");
        QTest::addColumn<QStringList>("transports");
        // The id and the token differ, so the row shows which one is picked. The unknown key
        // "extra" must not disturb the reading, and the transports keep the order of the answer.
        QTest::newRow("version 1 uses the token")
            << R"({"connectionId":"C","connectionToken":"T","negotiateVersion":1,"availableTransports":[
                  {"transport":"WebSockets","transferFormats":["Text","Binary"]},
                  {"transport":"ServerSentEvents","transferFormats":["Text"]},
                  {"transport":"LongPolling","transferFormats":["Text","Binary"]}],"extra":true})"_ba
            << u"T"_s << QStringList{u"WebSockets"_s, u"ServerSentEvents"_s, u"LongPolling"_s};
        // With neither a version nor a token in the answer, transportId() falls back to the
        // connection id.
        QTest::newRow("version 0 uses the id")
            << R"({"connectionId":"C","availableTransports":[{"transport":"LongPolling","transferFormats":["Text"]}]})"_ba
            << u"C"_s << QStringList{u"LongPolling"_s};
        // The hub speaks JSON, which needs the Text format. A transport offering just Binary is
        // left out, so the list is empty while the ids are still read.
        QTest::newRow("binary-only transports are not usable")
            << R"({"connectionId":"C","connectionToken":"T","negotiateVersion":1,"availableTransports":[
                  {"transport":"WebSockets","transferFormats":["Binary"]}]})"_ba
            << u"T"_s << QStringList{};
    }
    void negotiation()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, transportId);
        QFETCH(QStringList, transports);
        const HubNegotiation n = HubNegotiation::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(n.connectionId, u"C"_s);
        QCOMPARE(n.transportId(), transportId);
        QCOMPARE(n.transports, transports);
    }
};

} // namespace quorvel

QTEST_GUILESS_MAIN(quorvel::HubProtocolTest)
#include "tst_hub_protocol.moc"
