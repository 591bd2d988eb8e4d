/*
 * Runs the built program as a child process and judges it from outside, by its output, exit status
 * and loaded files. Each test makes a temporary folder and passes it through environment(), which
 * turns it into the child's home, configuration and runtime folder. Where the program is meant to
 * come up, the test waits for the first-frame text before it looks further, then ends the child
 * with terminate().
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The built program, run as a person would run it.
class HostProgramTest : public QObject {
    Q_OBJECT

private:
    // Unset, this gives an empty path, which QDir takes as the current directory.
    QString bundle() const { return qEnvironmentVariable("QUORVEL_BUNDLE_DIR"); }

    QProcessEnvironment environment(const QTemporaryDir& home) const
    {
        // Starts from the test's own environment, so settings such as search paths carry over, and
        // replaces only the entries below.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("QUORVEL_PRINT_FIRST_FRAME"), QStringLiteral("1"));
        // Programs of one user meet in the runtime folder: each test has its own, so a program started
        // by another test is not taken for the running one.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        return env;
    }

private Q_SLOTS:
    void drawsItsFirstFrameWithTheApplicationLibrary()
    {
        // Declared before the process so that it is destroyed after it: when a check fails and
        // returns early, QProcess first kills the child, and only then is its home folder removed.
        QTemporaryDir home;
        QProcess program;
        program.setProcessEnvironment(environment(home));
        program.start(QDir(bundle()).filePath(QStringLiteral("vesk_mobile")), {QStringLiteral("--some-arg")});
        QVERIFY(program.waitForStarted());
        QByteArray out;
        // The macro evaluates its expression again and again, and each read returns only the bytes
        // that are new. Adding them to out finds the text even when it arrives split over two
        // reads.
        QTRY_VERIFY_WITH_TIMEOUT((out += program.readAllStandardOutput()).contains("quorvel: first frame"),
                                 15000);
        // Drawing a frame is not enough: the program must also stay up afterwards.
        QCOMPARE(program.state(), QProcess::Running);
        program.terminate();
        QVERIFY(program.waitForFinished(5000));
    }

    // What a signed-out start has no use for stays out of the process: the cryptography library comes
    // with the first sealed payload, and the splash's icon is read without asking every image format
    // plug-in whether the file is theirs.
    void theSignedOutStartLeavesTheCryptographyLibraryAndImagePlugInsUnloaded()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.exists())
            QSKIP("Needs /proc to list what a process has loaded");
        QTemporaryDir home;
        QProcess program;
        program.setProcessEnvironment(environment(home));
        program.start(QDir(bundle()).filePath(QStringLiteral("vesk_mobile")));
        QVERIFY(program.waitForStarted());
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += program.readAllStandardOutput()).contains("quorvel: first frame"),
                                 15000);
        // Has to be read while the child still runs, since its /proc entry goes away with it. The
        // first frame marks the moment at which the loaded files are judged.
        QFile loaded(QStringLiteral("/proc/%1/maps").arg(program.processId()));
        QVERIFY(loaded.open(QIODevice::ReadOnly));
        const QByteArray mapped = loaded.readAll();
        program.terminate();
        QVERIFY(program.waitForFinished(5000));
        // Guards the two checks below, which would also pass on an empty or unrelated listing.
        QVERIFY2(mapped.contains("/app.so"), "the application library is not among what was read");
        QVERIFY(!mapped.contains("/libcrypto.so"));
        QVERIFY(!mapped.contains("/imageformats/"));
    }

    void aSecondStartHandsItsLinkToTheRunningProgramAndEnds()
    {
        QTemporaryDir home;
        const QString program = QDir(bundle()).filePath(QStringLiteral("vesk_mobile"));
        QProcess first;
        first.setProcessEnvironment(environment(home));
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += first.readAllStandardOutput()).contains("quorvel: first frame"),
                                 15000);

        QProcess second;
        // The same home folder as the first program, and so the same runtime folder, which is what
        // lets the two meet.
        second.setProcessEnvironment(environment(home));
        second.start(program, {QStringLiteral("http://127.0.0.1:5185/m/brd-2026-12")});
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // The second program must leave without having drawn a window of its own.
        QVERIFY(!second.readAllStandardOutput().contains("first frame"));
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(5000));
    }

    void exitsWithOneWithoutTheApplicationLibrary()
    {
        // A copy of the program whose data folder lacks app.so.
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("vesk_mobile"));
        QVERIFY(QFile::copy(QDir(bundle()).filePath(QStringLiteral("vesk_mobile")), copy));
        // The link gives the copy the bundle's lib folder beside it, so that app.so is what it
        // lacks.
        QVERIFY(
            QFile::link(QDir(bundle()).filePath(QStringLiteral("lib")), dir.filePath(QStringLiteral("lib"))));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("data")));
        QTemporaryDir home;
        QProcess program;
        program.setProcessEnvironment(environment(home));
        program.start(copy, {});
        // No terminate() here: the program has to end by itself.
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QVERIFY(program.readAllStandardError().contains("Failed to create view controller."));
        QVERIFY(!program.readAllStandardOutput().contains("first frame"));
    }
};

// The test process opens no window, so it needs no GUI application object; only its children use a
// display platform.
QTEST_GUILESS_MAIN(HostProgramTest)
#include "tst_host_program.moc"
