/*
 * Checks that the URL launcher plugin registers itself, passes a valid address on to the desktop
 * unchanged and refuses invalid or empty ones. A SchemeCatcher handles a scheme of the test's own,
 * so an accepted address ends in its list instead of starting a program.
 */
#include "core/platform/platform_registry.h"
#include "core/platform/plugin_registrar.h"
#include "support/task_wait.h"
#include "url_launcher_plugin.h"

#include <QCoroTask>
#include <QDesktopServices>
#include <QTest>

using namespace Qt::StringLiterals;

namespace quorvel {

// Stands in for the desktop's handler of one scheme, so nothing is started.
class SchemeCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

class UrlLauncherPluginTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QDesktopServices::setUrlHandler(u"quorveltest"_s, &_catcher, "open"); }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(u"quorveltest"_s);
        PlatformRegistry::instance().clear();
    }

    void registersUnderItsName()
    {
        PluginRegistrar registrar(QString::fromLatin1(UrlLauncher::kPluginName), nullptr);
        RegisterUrlLauncherPlugin(&registrar);
        QVERIFY(PlatformRegistry::instance().get<UrlLauncher>());
    }

    void launch_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("handled scheme") << QUrl(u"quorveltest:privacy-microphone"_s) << true;
        // The bracket opens an IPv6 host and is never closed, so QUrl cannot parse the address and
        // the object is invalid.
        QTest::newRow("invalid address") << QUrl(u"http://[broken"_s) << false;
        QTest::newRow("empty address") << QUrl() << false;
    }
    void launch()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, accepted);
        // Runs once per data row; without this the address accepted in the first row would still
        // be listed in the next ones.
        _catcher.opened.clear();
        QtUrlLauncher launcher;
        QCOMPARE(testing::waitTask(launcher.launchUrl(url)), accepted);
        // An accepted address must arrive once and unaltered; a refused one must leave the list
        // empty as well as give false.
        QCOMPARE(_catcher.opened, accepted ? QList<QUrl>{url} : QList<QUrl>{});
    }

private:
    SchemeCatcher _catcher;
};

} // namespace quorvel

QTEST_MAIN(quorvel::UrlLauncherPluginTest)
#include "tst_url_launcher_plugin.moc"
