/*
 * Runs pairs of reachability and medium through transportsOf() and its result through
 * hasTransport(), so both are held to the same rows.
 */
#include "core/offline/connectivity_stream.h"
#include "network_transports.h"

#include <QTest>

using namespace quorvel;
using Reachability = QNetworkInformation::Reachability;
using Medium = QNetworkInformation::TransportMedium;

// How the platform's reachability reads as transports, and what the stream makes of it.
class ConnectivityPluginTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void transportsOfReachability_data()
    {
        QTest::addColumn<Reachability>("reachability");
        QTest::addColumn<Medium>("medium");
        QTest::addColumn<QString>("transport");
        QTest::addColumn<bool>("present");
        // The medium is still reported as Wi-Fi, but being disconnected outweighs it.
        QTest::newRow("disconnected wifi") << Reachability::Disconnected << Medium::WiFi << "none" << false;
        QTest::newRow("online wifi") << Reachability::Online << Medium::WiFi << "wifi" << true;
        QTest::newRow("online ethernet") << Reachability::Online << Medium::Ethernet << "ethernet" << true;
        // Reaching no further than the site, or the local network in the next row, still counts as
        // having a transport.
        QTest::newRow("site cellular") << Reachability::Site << Medium::Cellular << "mobile" << true;
        QTest::newRow("local bluetooth") << Reachability::Local << Medium::Bluetooth << "bluetooth" << true;
        // Not knowing must not read as offline, or a platform without this information would seem
        // cut off.
        QTest::newRow("backend cannot tell") << Reachability::Unknown << Medium::Unknown << "other" << true;
    }

    void transportsOfReachability()
    {
        QFETCH(Reachability, reachability);
        QFETCH(Medium, medium);
        QFETCH(QString, transport);
        QFETCH(bool, present);
        const QStringList transports = transportsOf(reachability, medium);
        // A list of exactly one name, even offline: there it holds "none" and is not empty, which
        // is why hasTransport() has to look at the content.
        QCOMPARE(transports, QStringList{transport});
        QCOMPARE(hasTransport(transports), present);
    }
};

QTEST_GUILESS_MAIN(ConnectivityPluginTest)
#include "tst_connectivity_plugin.moc"
