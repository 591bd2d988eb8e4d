/*
 * Tests LocalAppLinks from both ends: the link it picks out of the start arguments, and the texts
 * it takes from its local socket. The environment is pointed at a private folder before the first
 * test, so listener and client meet there and not in the user's session. A socket test makes a
 * listener, sends one text through send(), then lets the event loop run and looks at the window
 * and at linkReceived. An empty expected value stands for no link.
 */
#include "app_links_plugin.h"
#include "support/task_wait.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;
using namespace quorvel;

// The "expected" column below holds this type, and QTest keeps column values through the meta-type
// system.
Q_DECLARE_METATYPE(std::optional<QUrl>)

// The running program's side of links handed over by a later start, over a real local socket in a
// runtime folder of the test's own.
class AppLinksPluginTest : public QObject {
    Q_OBJECT

private:
    // A member, so the folder lasts for all the tests; it is removed with its contents when the
    // test object goes.
    QTemporaryDir _runtime;

    // What a later start sends: `text` as it arrives on the socket.
    static void send(const QByteArray& text)
    {
        // On the heap because the connection has to outlive this call: the listener reads the text
        // later, once the test's event loop runs. The socket deletes itself when it is
        // disconnected.
        auto* socket = new QLocalSocket;
        socket->connectToServer(LocalAppLinks::serverName());
        QVERIFY(socket->waitForConnected(2000));
        socket->write(text);
        QVERIFY(socket->waitForBytesWritten(2000));
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_runtime.isValid());
        // Has to come before the first listen() or send(), which must agree on the socket's place.
        qputenv("XDG_RUNTIME_DIR", _runtime.path().toUtf8());
    }

    void startingLinkFromTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<std::optional<QUrl>>("expected");
        QTest::newRow("none") << QStringList{} << std::optional<QUrl>();
        // "/tmp/m/42" has the path of a link but no scheme, and the file URL has a scheme that is
        // not taken, so the third argument is the result.
        QTest::newRow("options and files are passed over")
            << QStringList{u"--platform"_s, u"/tmp/m/42"_s, u"file:///tmp/x"_s, u"quorvel://m/42"_s}
            << std::optional(QUrl(u"quorvel://m/42"_s));
        // Position decides, not the scheme: both arguments are links, and the quorvel one is
        // ignored because it comes second.
        QTest::newRow("first link wins")
            << QStringList{u"http://127.0.0.1:5185/m/brd-2026-12"_s, u"quorvel://m/other"_s}
            << std::optional(QUrl(u"http://127.0.0.1:5185/m/brd-2026-12"_s));
    }

    void startingLinkFromTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(std::optional<QUrl>, expected);
        LocalAppLinks links(arguments, nullptr);
        QCOMPARE(testing::waitTask(links.initialLink()), expected);
    }

    void handedOverTextsRaiseTheWindowAndPassOnlyLinks_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("delivered");
        QTest::newRow("a meeting link")
            << "http://127.0.0.1:5185/m/brd-2026-12\n"_ba << u"http://127.0.0.1:5185/m/brd-2026-12"_s;
        QTest::newRow("a start without a link") << "\n"_ba << QString();
        QTest::newRow("a file") << "file:///etc/passwd\n"_ba << QString();
        // 22 + 5000 bytes before the line end. The address is otherwise well formed, so its length
        // is what keeps it from being delivered; the window is raised all the same.
        QTest::newRow("overlong") << "https://org.example/m/"_ba + QByteArray(5000, 'a') + "\n" << QString();
    }

    void handedOverTextsRaiseTheWindowAndPassOnlyLinks()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, delivered);
        QWidget window;
        // Both minimised and hidden, so that each of the two window checks below starts out false
        // and has to be made true by the text's arrival.
        window.showMinimized();
        window.hide();
        LocalAppLinks links({}, &window);
        QVERIFY(links.listen());
        QSignalSpy received(&links, &AppLinks::linkReceived);
        send(text);
        QTRY_VERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
        // A signal that must not come cannot be waited for: this gives a wrongly passed text 50 ms
        // to show up before the count of 0 is taken.
        QTest::qWait(50);
        if (delivered.isEmpty()) {
            QCOMPARE(received.count(), 0);
        } else {
            QTRY_COMPARE(received.count(), 1);
            QCOMPARE(received.first().first().toUrl(), QUrl(delivered));
        }
    }

    void aSecondListenerStandsBack()
    {
        // Stays alive through the second listen(), which has to report false while this one holds
        // the name.
        LocalAppLinks first({}, nullptr);
        QVERIFY(first.listen());
        LocalAppLinks second({}, nullptr);
        QVERIFY(!second.listen());
    }
};

// QTEST_MAIN and not the guiless form, because the window test makes a QWidget.
QTEST_MAIN(AppLinksPluginTest)
#include "tst_app_links_plugin.moc"
