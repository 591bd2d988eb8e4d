/*
 * Checks that the share plugin registers itself, turns text into a mailto address and hands an
 * existing file to the desktop. A ShareCatcher takes over the mailto and file schemes for the
 * whole run, so whatever the plugin opens lands in a list that the tests compare. The list is
 * emptied before each test function, and the handlers are taken off before the catcher goes.
 */
#include "core/platform/platform_registry.h"
#include "core/platform/plugin_registrar.h"
#include "share_plugin.h"
#include "support/task_wait.h"

#include <QDesktopServices>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace quorvel {

// Takes the desktop's handler of a scheme, so nothing is started.
class ShareCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public Q_SLOTS:
    // QDesktopServices calls this by the name given to setUrlHandler, so it has to stay a slot
    // taking one QUrl; renaming it means changing the strings there too.
    void open(const QUrl& url) { opened << url; }
};

class SharePluginTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QDesktopServices::setUrlHandler(u"mailto"_s, &_catcher, "open");
        QDesktopServices::setUrlHandler(u"file"_s, &_catcher, "open");
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(u"mailto"_s);
        QDesktopServices::unsetUrlHandler(u"file"_s);
        PlatformRegistry::instance().clear();
    }
    void init() { _catcher.opened.clear(); }

    void registersUnderItsName()
    {
        PluginRegistrar registrar(QString::fromLatin1(Share::kPluginName), nullptr);
        RegisterSharePlugin(&registrar);
        QVERIFY(PlatformRegistry::instance().get<Share>());
    }

    // The text becomes a new message whose subject and body read back exactly, line breaks, "&", "+"
    // and "=" included.
    void textOpensTheMailComposer()
    {
        DesktopShare share;
        const QString body = u"Amira is inviting you\n\nJoin the call: https://org.example/join?c=A+B&x=1"_s;
        QVERIFY(testing::waitTask(share.shareText(body, u"Join the call"_s)));
        QCOMPARE(_catcher.opened.size(), 1);
        const QUrl url = _catcher.opened.first();
        QCOMPARE(url.scheme(), u"mailto"_s);
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(u"subject"_s, QUrl::FullyDecoded), u"Join the call"_s);
        QString expected = body;
        // Line breaks in a mailto body are CRLF, so the "\n\n" of the text is expected back as
        // "\r\n\r\n".
        expected.replace(u"\n"_s, u"\r\n"_s);
        QCOMPARE(query.queryItemValue(u"body"_s, QUrl::FullyDecoded), expected);
        // Some mail programs read a bare "+" in a query as a space, so "A+B" has to travel as
        // "A%2BB".
        QVERIFY(!url.toString(QUrl::FullyEncoded).contains(u'+'));
    }

    // A file opens with its application; a missing one is refused without asking the desktop.
    void fileOpensWithItsApplication()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"quorvel-invite-AB.ics"_s);
        DesktopShare share;
        // The path is only a name so far: nothing has been written there, so the task must give
        // false and the catcher must stay empty.
        QVERIFY(!testing::waitTask(share.shareFile(path, u"text/calendar"_s, u"Call"_s)));
        QVERIFY(_catcher.opened.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCALENDAR\r\n");
        file.close();
        QVERIFY(testing::waitTask(share.shareFile(path, u"text/calendar"_s, u"Call"_s)));
        // Comparing the whole list shows that the file was opened exactly once and that the
        // refused call added nothing later.
        QCOMPARE(_catcher.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    }

private:
    // A member, so that it exists before initTestCase() hands out its address and until after
    // cleanupTestCase() has unset the handlers.
    ShareCatcher _catcher;
};

} // namespace quorvel

QTEST_MAIN(quorvel::SharePluginTest)
#include "tst_share_plugin.moc"
