/*
 * Checks that the permissions plugin registers itself, grants the microphone and opens the
 * preferred settings program among those installed. Shell scripts in a temporary directory play
 * the settings programs and PATH is pointed at them, so the result depends on the data row and not
 * on the machine. A started script leaves its arguments in a file, which the test waits for and
 * reads back.
 */
#include "core/platform/platform_registry.h"
#include "core/platform/plugin_registrar.h"
#include "permissions_plugin.h"
#include "support/task_wait.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace quorvel {

class PermissionsPluginTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir _bin;
    // Read when the test object is built, before a test changes PATH; cleanup() puts it back after
    // each test function and data row.
    QByteArray _path = qgetenv("PATH");

    // A stand-in for a settings program that writes its arguments to a file.
    void _fakeProgram(const QString& name)
    {
        QFile script(_bin.filePath(name));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // $0 is the path the script was started by, so gnome-control-center leaves
        // gnome-control-center.ran beside itself. echo is built into the shell and still works
        // while PATH holds nothing but the scripts' directory.
        script.write("#!/bin/sh\necho \"$@\" > \"$0.ran\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private Q_SLOTS:
    void cleanup() { qputenv("PATH", _path); }
    void cleanupTestCase() { PlatformRegistry::instance().clear(); }

    void registersUnderItsName()
    {
        PluginRegistrar registrar(QString::fromLatin1(Permissions::kPluginName), nullptr);
        RegisterPermissionsPlugin(&registrar);
        QVERIFY(PlatformRegistry::instance().get<Permissions>());
    }

    void microphoneIsGranted()
    {
        DesktopPermissions permissions;
        QCOMPARE(testing::waitTask(permissions.requestMicrophone()), PermissionStatus::Granted);
    }

    void settings_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("started"); // "" = nothing can be opened
        QTest::addColumn<QString>("arguments");
        QTest::newRow("gnome sound settings first")
            << QStringList{u"gnome-control-center"_s, u"pavucontrol"_s} << u"gnome-control-center"_s
            << u"sound"_s;
        QTest::newRow("general sound control")
            << QStringList{u"pavucontrol"_s} << u"pavucontrol"_s << QString();
        QTest::newRow("none installed") << QStringList() << QString() << QString();
    }

    void settings()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, started);
        QFETCH(QString, arguments);
        QTemporaryDir bin;
        for (const QString& name : installed)
            _fakeProgram(name);
        qputenv("PATH", _bin.path().toUtf8());
        // With nothing installed, PATH names the fresh, empty directory, so no lookup can succeed.
        if (installed.isEmpty())
            qputenv("PATH", bin.path().toUtf8());

        DesktopPermissions permissions;
        QCOMPARE(testing::waitTask(permissions.openAppSettings()), !started.isEmpty());
        if (started.isEmpty())
            return;
        const QString marker = _bin.filePath(started + u".ran"_s);
        QTRY_VERIFY(QFile::exists(marker));
        QFile ran(marker);
        QVERIFY(ran.open(QIODevice::ReadOnly));
        // trimmed() drops echo's line break: "sound\n" becomes "sound", and a start without
        // arguments leaves "\n", which becomes the empty string the row expects.
        QCOMPARE(QString::fromUtf8(ran.readAll()).trimmed(), arguments);
        // _bin is shared by all rows: a gnome-control-center left here would be found in the
        // pavucontrol row, and an old marker would end the wait too early.
        for (const QString& name : installed) {
            QFile::remove(_bin.filePath(name + u".ran"_s));
            QFile::remove(_bin.filePath(name));
        }
    }
};

} // namespace quorvel

QTEST_GUILESS_MAIN(quorvel::PermissionsPluginTest)
#include "tst_permissions_plugin.moc"
