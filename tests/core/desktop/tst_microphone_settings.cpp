/*
 * Checks which sound settings program is chosen for a desktop and that the chosen one is really
 * started with the right arguments. The start cases put small shell scripts into a temporary
 * folder, make that folder the whole PATH, and wait for the file a script leaves behind when it
 * runs. PATH and the desktop variable are saved once at the start and put back after each case.
 */
#include "core/desktop/microphone_settings.h"
#include "core/diag/diag_log.h"
#include "support/task_wait.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QStringList programNames(const QList<SettingsProgram>& programs)
{
    QStringList names;
    for (const SettingsProgram& p : programs)
        names << p.program;
    return names;
}

} // namespace

class MicrophoneSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_bin.isValid());
        _savedPath = qgetenv("PATH");
        _savedDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    }
    void cleanup()
    {
        qputenv("PATH", _savedPath);
        qputenv("XDG_CURRENT_DESKTOP", _savedDesktop);
        // The folder is shared by all cases. A script left behind would count as installed in the
        // next row, and an old marker would look like a fresh start.
        for (const QString& f : QDir(_bin.path()).entryList(QDir::Files))
            QFile::remove(_bin.filePath(f));
    }

    // The desktop text can be a colon-separated list, as in "ubuntu:GNOME". An unknown or empty
    // desktop gets the GNOME program first.
    void programOrder_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("first");
        QTest::newRow("GNOME") << u"ubuntu:GNOME"_s << u"gnome-control-center"_s;
        QTest::newRow("KDE") << u"KDE"_s << u"systemsettings"_s;
        QTest::newRow("MATE") << u"MATE"_s << u"mate-volume-control"_s;
        QTest::newRow("unknown desktop") << u"XFCE"_s << u"gnome-control-center"_s;
        QTest::newRow("none") << QString() << u"gnome-control-center"_s;
    }
    void programOrder()
    {
        QFETCH(QString, desktop);
        QFETCH(QString, first);
        const QStringList names = programNames(soundSettingsPrograms(desktop));
        QCOMPARE(names.first(), first);
        // Every candidate is tried once, the general sound control last.
        QCOMPARE(names.size(), 5);
        QCOMPARE(names.last(), u"pavucontrol"_s);
        // A set drops duplicates, so equal sizes prove that the five names differ.
        QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), names.size());
    }

    void startsTheFirstInstalledProgram_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("started");
        QTest::addColumn<QString>("arguments");
        QTest::newRow("only the general control")
            << u"GNOME"_s << QStringList{u"pavucontrol"_s} << u"pavucontrol"_s << u"--tab=4"_s;
        // The general control comes first in the installed list but must not win: the desktop's
        // order decides, not the order of installation.
        QTest::newRow("the desktop's own first")
            << u"KDE"_s << QStringList{u"pavucontrol"_s, u"systemsettings"_s} << u"systemsettings"_s
            << u"kcm_pulseaudio"_s;
        QTest::newRow("gnome sound page") << u"GNOME"_s << QStringList{u"gnome-control-center"_s}
                                          << u"gnome-control-center"_s << u"sound"_s;
    }
    void startsTheFirstInstalledProgram()
    {
        QFETCH(QString, desktop);
        QFETCH(QStringList, installed);
        QFETCH(QString, started);
        QFETCH(QString, arguments);
        for (const QString& program : installed)
            _install(program);
        // With only this folder in PATH, programs installed on the machine running the test cannot
        // be found or opened.
        qputenv("PATH", QFile::encodeName(_bin.path()));
        qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());
        QVERIFY(testing::waitTask(openMicrophoneSettings()));
        const QString marker = _bin.filePath(started + u".ran"_s);
        // The script runs as a separate process and may finish after the task does, so the marker
        // is polled for.
        QTRY_VERIFY(QFile::exists(marker));
        QFile file(marker);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()).trimmed(), arguments);
        for (const QString& program : installed) {
            if (program != started)
                QVERIFY(!QFile::exists(_bin.filePath(program + u".ran"_s)));
        }
    }

    void nothingInstalledIsReportedNotThrown()
    {
        qputenv("PATH", QFile::encodeName(_bin.path()));
        // The log is one instance for the process; without clearing it, lines from earlier cases
        // would upset the count of one.
        DiagLog::instance().clear();
        QVERIFY(!testing::waitTask(openMicrophoneSettings()));
        QCOMPARE(DiagLog::instance().size(), 1);
        QVERIFY(DiagLog::instance().lines().first().contains(u"[audio]  micSettings.FAIL"_s));
    }

private:
    // A stand-in settings program that writes its arguments beside itself.
    void _install(const QString& program)
    {
        const QString path = _bin.filePath(program);
        QFile script(path);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The arguments go to a temporary name that is then renamed, so a marker that exists is
        // already complete. mv needs its full path because PATH holds only the test folder.
        script.write("#!/bin/sh\necho \"$@\" > \"$0.ran.tmp\" && /bin/mv \"$0.ran.tmp\" \"$0.ran\"\n");
        // Closed before it is run: the text must be on disk, and Linux refuses to execute a file
        // that is still open for writing.
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QTemporaryDir _bin;
    QByteArray _savedPath;
    QByteArray _savedDesktop;
};

} // namespace quorvel

// No window is opened here, so the test runs without a display.
QTEST_GUILESS_MAIN(quorvel::MicrophoneSettingsTest)
#include "tst_microphone_settings.moc"
