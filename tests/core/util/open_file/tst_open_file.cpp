/*
 * Checks that bytes saved under a cleaned name land in a private staging folder and that the file
 * is then handed to the desktop, or refused if its name would make it run. The real launcher is
 * registered in the shared PlatformRegistry, while a QDesktopServices handler diverts file
 * addresses into a catcher, so a test can see what would have opened. Environment, handler and
 * launcher are set up once for the run; the catcher and the staging folder are emptied before each
 * test function and data row. A test that takes the launcher away must therefore put it back.
 */
#include "core/platform/platform_registry.h"
#include "core/util/open_file.h"
#include "support/private_runtime_folder.h"
#include "support/task_wait.h"
#include "url_launcher_plugin.h"

#include <QCoroTask>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace quorvel {

// Takes the desktop's place for file addresses: the real launcher hands them here instead of to an
// application.
class FileUrlCatcher : public QObject {
    Q_OBJECT
public:
    // Addresses in order of arrival with duplicates kept, so the size counts the openings since
    // init() last cleared it.
    QList<QUrl> opened;

public Q_SLOTS:
    // QDesktopServices calls this by name through the meta-object: it has to stay invokable, take
    // one QUrl and match the "open" given to setUrlHandler.
    void open(const QUrl& url) { opened << url; }
};

class OpenFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        testing::usePrivateRuntimeFolder();
        // An invalid QTemporaryDir has an empty path, which would turn "/runtime" below into a
        // folder at the file system root.
        QVERIFY(_temp.isValid());
        qputenv("TMPDIR", QFile::encodeName(_temp.path()));
        // The session's runtime folder: private to the user, as the desktop makes it.
        QVERIFY(QDir().mkdir(_temp.path() + u"/runtime"_s,
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(_temp.path() + u"/runtime"_s));
        // The handler refers to a member of this object, so cleanupTestCase() unsets it while the
        // catcher still exists.
        QDesktopServices::setUrlHandler(u"file"_s, &_catcher, "open");
        PlatformRegistry::instance().add(QString::fromLatin1(UrlLauncher::kPluginName),
                                         std::make_shared<QtUrlLauncher>());
    }
    void init()
    {
        _catcher.opened.clear();
        // A folder that does not exist counts as removed, so this also works before the first
        // save.
        QDir(openedDocumentsFolder()).removeRecursively();
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(u"file"_s);
        PlatformRegistry::instance().clear();
    }

    void stagingFolderIsPrivateToTheUser()
    {
        QCOMPARE(openedDocumentsFolder(), _temp.path() + u"/runtime/Quorvel/opened_docs"_s);
        testing::waitTask(saveAndOpen(u"minutes.pdf"_s, "board minutes"_ba));
        // One shared bit is enough to fail: owner-only 0700 leaves nothing under this mask, while
        // 0750 would leave the group's read and execute bits.
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        for (const QString& path : {_temp.path() + u"/runtime/Quorvel"_s, openedDocumentsFolder(),
                                    openedDocumentsFolder() + u"/minutes.pdf"_s}) {
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
            QVERIFY2(!(QFile::permissions(path) & others), qPrintable(path));
        }
    }

    void cleanFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("slash, colon, question mark") << u"a/b:c?.pdf"_s << u"a_b_c_.pdf"_s;
        // Nine characters give nine underscores: each is replaced on its own and a run is not
        // merged.
        QTest::newRow("every forbidden character") << u"\\/:*?\"<>|"_s << u"_________"_s;
        // Outer spaces, the dash, the brackets and the upper-case suffix all survive.
        QTest::newRow("nothing else changes")
            << u" Minutes – Q3 (final).PDF "_s << u" Minutes – Q3 (final).PDF "_s;
        QTest::newRow("arabic name") << u"محضر: الاجتماع.docx"_s << u"محضر_ الاجتماع.docx"_s;
        // Only the three slashes change; the dots stay, harmless once no separator is left to make
        // them a step upwards.
        QTest::newRow("path escape becomes a plain name") << u"../../etc/passwd"_s << u".._.._etc_passwd"_s;
    }
    void cleanFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, cleaned);
        // Qualified because the slot of the same name hides the free function inside this class.
        QCOMPARE(quorvel::cleanFileName(name), cleaned);
    }

    void savesCleanedNameAndOpensIt()
    {
        // The slash would otherwise name a subfolder "q3"; cleaned, the whole text is one file
        // name.
        testing::waitTask(saveAndOpen(u"q3/report:v2?.pdf"_s, "%PDF-1.7 first"_ba));
        const QString path = openedDocumentsFolder() + u"/q3_report_v2_.pdf"_s;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), "%PDF-1.7 first"_ba);
        QCOMPARE(_catcher.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    }

    void savingTheSameNameTwiceReplacesTheFile()
    {
        // The first content is the longer one, so bytes left behind by a write without truncation
        // would show in the comparison.
        testing::waitTask(saveAndOpen(u"minutes.docx"_s, "a much longer first version"_ba));
        testing::waitTask(saveAndOpen(u"minutes.docx"_s, "second"_ba));
        QFile file(openedDocumentsFolder() + u"/minutes.docx"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), "second"_ba);
        // One entry means the second save made no numbered copy beside the first.
        QCOMPARE(QDir(openedDocumentsFolder()).entryList(QDir::Files).size(), 1);
        QCOMPARE(_catcher.opened.size(), 2);
    }

    void refusesFilesThatWouldRun_data()
    {
        QTest::addColumn<QString>("name");
        // True where the bytes are stored and only the opening is refused, false where the name
        // cannot stand for a file at all.
        QTest::addColumn<bool>("saved");
        for (const char* name : {"setup.exe", "run.BAT", "x.cmd", "script.Ps1", "install.sh", "app.desktop",
                                 "tool.AppImage", "lib.jar", "pkg.msi", "link.lnk", "page.url", "a.vbs",
                                 "b.js", "c.hta", "d.scr", "e.reg", "setup.exe.", "setup.exe  ", "Setup.EXE"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        QTest::newRow("dot") << u"."_s << false;
        QTest::newRow("dot dot") << u".."_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void refusesFilesThatWouldRun()
    {
        QFETCH(QString, name);
        QFETCH(bool, saved);
        // The name check has to agree with saveAndOpen(), whatever the letter case and despite
        // trailing dots or spaces, as in "setup.exe.".
        QVERIFY(isLaunchableFileName(name));
        try {
            testing::waitTask(saveAndOpen(name, "MZ payload"_ba));
            QFAIL("the file was handed to the desktop");
        } catch (const RefusedFileOpenError& e) {
            QVERIFY(!e.message().isEmpty());
            // The error carries a path exactly when a file was written, so a caller can tell the
            // user where it is.
            QCOMPARE(!e.filePath().isEmpty(), saved);
            if (saved) {
                QVERIFY2(e.message().contains(u"not opened"_s), qPrintable(e.message()));
                QVERIFY(QFile::exists(e.filePath()));
            }
        } catch (...) {
            QFAIL("failed with another error than the refusal");
        }
        QVERIFY(_catcher.opened.isEmpty());
        // Nothing escaped the staging folder, nor replaced it.
        QVERIFY(QFileInfo(openedDocumentsFolder()).isDir());
    }

    // Names such as "exe.pdf" and "shell.pdf" show that a launchable word before the suffix does
    // not count, and a name with no suffix passes too.
    void opensOrdinaryDocuments_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"pack.pdf", "minutes.docx", "budget.xlsx", "slides.pptx", "notes.txt", "photo.jpeg",
              "invite.ics", "archive.zip", "no-extension", "shell.pdf", "exe.pdf", ".hidden.pdf"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void opensOrdinaryDocuments()
    {
        QFETCH(QString, name);
        QVERIFY(!isLaunchableFileName(name));
        testing::waitTask(saveAndOpen(name, "bytes"_ba));
        QCOMPARE(_catcher.opened.size(), 1);
    }

    void withoutLauncherTheFailureReachesTheCaller()
    {
        // With the launcher marked unavailable, the failure has to travel through the awaited task
        // to the caller instead of being swallowed.
        PlatformRegistry::instance().addUnavailable(QString::fromLatin1(UrlLauncher::kPluginName));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, testing::waitTask(saveAndOpen(u"a.pdf"_s, "x"_ba)));
        QVERIFY(_catcher.opened.isEmpty());
        // The registry lasts for the whole run and init() does not refill it, so later functions
        // need the launcher back.
        PlatformRegistry::instance().add(QString::fromLatin1(UrlLauncher::kPluginName),
                                         std::make_shared<QtUrlLauncher>());
    }

    void clearDownloadsDeletesTheFolder()
    {
        testing::waitTask(saveAndOpen(u"a.pdf"_s, "x"_ba));
        QVERIFY(QDir(openedDocumentsFolder()).exists());
        testing::waitTask(clearDownloads());
        QVERIFY(!QDir(openedDocumentsFolder()).exists());
    }

    void clearDownloadsWhenNeverUsedLeavesNoFolder()
    {
        // Holds because init() has just removed the folder; clearing must then finish without
        // creating it.
        QVERIFY(!QDir(openedDocumentsFolder()).exists());
        testing::waitTask(clearDownloads());
        QVERIFY(!QDir(openedDocumentsFolder()).exists());
    }

private:
    // Declared before the catcher and so destroyed after it; its destructor deletes the folder
    // with everything the tests saved.
    QTemporaryDir _temp;
    FileUrlCatcher _catcher;
};

} // namespace quorvel

QTEST_MAIN(quorvel::OpenFileTest)
#include "tst_open_file.moc"
