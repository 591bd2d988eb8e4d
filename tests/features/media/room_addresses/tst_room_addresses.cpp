/*
 * Runs roomLocalAddresses over a table of rows, each with a room URL, the addresses already
 * configured and the full list expected back. In these rows a URL whose host is the local machine
 * adds the IPv4 loopback address once, and any other URL leaves the list as it was.
 */
#include "features/media/room_addresses.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

class RoomAddressesTest : public QObject {
    Q_OBJECT

private slots:
    void loopbackRoomsAddTheLoopbackAddress_data();
    void loopbackRoomsAddTheLoopbackAddress();
};

void RoomAddressesTest::loopbackRoomsAddTheLoopbackAddress_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("configured");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("loopback address")
        << u"http://127.0.0.1:7880"_s << QStringList{} << QStringList{u"127.0.0.1"_s};
    // The usual loopback address is added, not the host from the URL, and it goes after the
    // configured one; comparing lists checks the order too.
    QTest::newRow("another loopback address") << u"ws://127.0.0.2:7880"_s << QStringList{u"10.0.0.5"_s}
                                              << QStringList{u"10.0.0.5"_s, u"127.0.0.1"_s};
    QTest::newRow("localhost") << u"wss://LocalHost/rtc"_s << QStringList{} << QStringList{u"127.0.0.1"_s};
    QTest::newRow("ipv6 loopback") << u"ws://[::1]:7880"_s << QStringList{} << QStringList{u"127.0.0.1"_s};
    QTest::newRow("already there") << u"http://127.0.0.1:7880"_s << QStringList{u"127.0.0.1"_s}
                                   << QStringList{u"127.0.0.1"_s};
    QTest::newRow("a server elsewhere") << u"wss://media.board.example"_s << QStringList{} << QStringList{};
    // The host only begins with the digits of a loopback address, so a plain prefix test would
    // wrongly add an entry here.
    QTest::newRow("a name that starts like loopback")
        << u"wss://127.0.0.1.media.example"_s << QStringList{} << QStringList{};
    QTest::newRow("no address") << u""_s << QStringList{u"10.0.0.5"_s} << QStringList{u"10.0.0.5"_s};
}

void RoomAddressesTest::loopbackRoomsAddTheLoopbackAddress()
{
    QFETCH(QString, url);
    QFETCH(QStringList, configured);
    QFETCH(QStringList, expected);
    QCOMPARE(roomLocalAddresses(url, configured), expected);
}

QTEST_MAIN(RoomAddressesTest)
#include "tst_room_addresses.moc"
