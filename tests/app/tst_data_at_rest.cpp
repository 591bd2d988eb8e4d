// What the client leaves on the disk after a member has read and kept board papers: where it is, who
// may read it and whether a meeting title can be found in it. The process runs with a home, XDG folders
// and a temporary folder of its own; the providers are the application's, over the real OS keyring.

#include "core/config/api_base_url_provider.h"
#include "core/config/shared_preferences_provider.h"
#include "core/network/http/http_cache_store_provider.h"
#include "core/network/http/http_client.h"
#include "core/offline/local_database_factory.h"
#include "core/offline/offline_store_providers.h"
#include "core/platform/platform_registry.h"
#include "core/platform/preference_store.h"
#include "core/state/providers.h"
#include "core/storage/app_folders.h"
#include "core/storage/secure_store.h"
#include "core/storage/secure_store_provider.h"
#include "core/util/open_file.h"
#include "features/auth/auth_providers.h"
#include "keychain_secure_storage.h"
#include "org_server/test_org_server.h"
#include "session/dio_provider.h"
#include "session/offline_controller_provider.h"
#include "support/task_wait.h"
#include "url_launcher_plugin.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <sys/stat.h>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;

namespace {

// A title from the demo organisation's data.
const QString kTitle = u"Board of Directors — December Meeting"_s;
// Part of the offline scope: configure() gets this id and scopeKeyFor() gets it again for the
// expected path, so both must use the same value.
const QString kUser = u"u-17"_s;

// Uses lstat, so a link is reported itself and not its target. The mask keeps the set-user-id,
// set-group-id and sticky bits next to the permissions, so a folder with one of them set does not
// compare equal to 0700. A failure gives -1, which matches no expected mode.
int modeOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

} // namespace

// Takes the desktop's place for file addresses.
class FileUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public Q_SLOTS:
    // Has to be a slot of this name, because QDesktopServices finds its handler by the string
    // "open".
    void open(const QUrl& url) { opened << url; }
};

// The tests share one container and run in the order of their declaration. initTestCase() leaves
// the files behind, the first test examines them and the second signs out; swapped, the sign-out
// would remove the cache file and the opened document that the other test expects.
class DataAtRestTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void everythingStaysInPrivateFoldersAndSealed();
    void signOutEmptiesTheCacheAndTheOpenedDocuments();

private:
    void _readAndKeep();
    // Every folder and file under the scratch folder, relative to it, except the ones the test made.
    QStringList _entries() const;

    // Declared first and so destroyed last, after the members that may still have files open in
    // it.
    QTemporaryDir _scratch;
    QString _home;
    QString _service;
    FileUrlCatcher _catcher;
    std::unique_ptr<TestOrgServer> _server;
    std::shared_ptr<PreferenceStore> _preferences;
    std::unique_ptr<ProviderContainer> _container;
    // Made by the test, not the client.
    QStringList _ownFolders;
};

void DataAtRestTest::initTestCase()
{
    QVERIFY(_scratch.isValid());
    _home = _scratch.path() + u"/home"_s;
    const QString runtime = _scratch.path() + u"/runtime"_s;
    const QString temporary = _scratch.path() + u"/tmp"_s;
    // Owner-only access is what the XDG specification asks of the runtime folder. The test sets
    // these modes itself, which is why the three folders are left out of the later check.
    for (const QString& folder : {_home, runtime, temporary}) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner));
    }
    // Relative to the scratch folder, the form _entries() compares with. The match is on the whole
    // path, so what lies inside these folders is still listed.
    _ownFolders = {u"home"_s, u"runtime"_s, u"tmp"_s};
    // Set before the first use of QStandardPaths or AppFolders below, so that their locations
    // resolve inside the scratch folder.
    qputenv("HOME", QFile::encodeName(_home));
    qputenv("TMPDIR", QFile::encodeName(temporary));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(_home + u"/.config"_s));
    qputenv("XDG_DATA_HOME", QFile::encodeName(_home + u"/.local/share"_s));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(_home + u"/.cache"_s));
    // Proves that the redirection took hold. The folder itself is not created here, and the first
    // test requires that the client has not created it either.
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), _home + u"/Documents"_s);

    // The application's start-up, which would set the factory, does not run in this test.
    if (!LocalDatabaseFactory::defaultFactory())
        LocalDatabaseFactory::setDefault(std::make_shared<SqliteDatabaseFactory>());
    QDesktopServices::setUrlHandler(u"file"_s, &_catcher, "open");
    PlatformRegistry::instance().add(QString::fromLatin1(UrlLauncher::kPluginName),
                                     std::make_shared<QtUrlLauncher>());

    _server = std::make_unique<TestOrgServer>();
    // The answer carries the title, so the cached body is one of the places where it could be
    // found in the clear.
    _server->routeJson(
        "GET", "/api/meetings/my-invitations",
        QJsonObject{{"meetings", QJsonArray{QJsonObject{{"id", "m-1"}, {"meetingTitle", kTitle}}}}});
    // A random service name keeps this run's keyring entries apart from the user's own and from
    // those of a parallel run.
    _service = u"quorvel-test-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    _preferences = waitTask(PreferenceStore::open(AppFolders::preferences()));
    // The address must be stored before a provider first asks for it. The flush puts
    // preferences.ini on the disk, where the first test looks for it.
    _preferences->setString(QString::fromLatin1(kApiBaseUrlKey), _server->baseUrl().toString());
    QVERIFY(_preferences->flush());
    _container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        secureStoreProvider.overrideWithValue(
            std::make_shared<SecureStore>(std::make_shared<KeychainSecureStorage>(_service))),
        sharedPreferencesProvider.overrideWithValue(_preferences),
    });
    _readAndKeep();
}

void DataAtRestTest::cleanupTestCase()
{
    // The providers go first, so none of them is still at work when the offline store's key is
    // removed.
    _container.reset();
    // The keyring lies outside the scratch folder, so this entry would not disappear with it. The
    // container's store is gone by now; a new one over the same service name reaches the same
    // entry.
    waitTask(std::make_shared<SecureStore>(std::make_shared<KeychainSecureStorage>(_service))
                 ->remove(QString(secure_keys::kOfflineStoreKey)));
    QDesktopServices::unsetUrlHandler(u"file"_s);
    PlatformRegistry::instance().clear();
}

// What a member does that leaves something behind: reads meetings (the GET cache), keeps a pack, a
// note and a snapshot offline, and opens a document.
void DataAtRestTest::_readAndKeep()
{
    const HttpResponse answer =
        waitTask(_container->read(dioProvider)->get(u"/api/meetings/my-invitations"_s));
    QCOMPARE(answer.status, 200);
    // Polled, since the cache file may appear after the answer has been delivered; one GET leaves
    // one file.
    QTRY_COMPARE(QDir(AppFolders::httpCache()).entryList(QDir::Files).size(), 1);

    OfflineController& offline = _container->read(offlineControllerProvider.notifier).controller();
    // Comes before the writes below, because server and user decide which scope folder they go to.
    waitTask(offline.configure(_server->baseUrl().toString(), kUser));
    const std::shared_ptr<OfflineStore> store = _container->read(offlineStoreProvider);
    // Holds the title as plain UTF-8, so the byte search would find a copy that was stored
    // unsealed.
    const QByteArray pack = "%PDF-1.7 " + kTitle.toUtf8() + " agenda";
    // The title goes in by several routes: as file name, document content, download title,
    // snapshot JSON and note text. The search therefore covers the database as well as the stored
    // file.
    waitTask(store->saveDocumentBytes(pack, u"d-1"_s, kTitle + u".pdf"_s, u"m-1"_s, std::nullopt));
    waitTask(store->upsertMeetingDownload(u"d-1"_s, QDateTime::currentDateTimeUtc(), u"m-1"_s, kTitle));
    waitTask(store->putBaseline(u"m-1"_s, u"agenda-nav"_s,
                                QJsonDocument(QJsonObject{{"title", kTitle}}).toJson()));
    waitTask(store->enqueueChange(OfflineChangeType::noteAdd, u"n-1"_s, u"n-1"_s, u"m-1"_s,
                                  u"{\"text\":\"Ask about %1\"}"_s.arg(kTitle)));

    // The catcher receives the file's address, so no program is launched; exactly one opening is
    // expected.
    waitTask(saveAndOpen(u"minutes.pdf"_s, pack));
    QCOMPARE(_catcher.opened.size(), 1);
}

QStringList DataAtRestTest::_entries() const
{
    QStringList entries;
    // Hidden is needed because .config, .cache and .local begin with a dot; without it their
    // contents would go unchecked. System adds special files and broken links.
    QDirIterator it(_scratch.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(_scratch.path()).relativeFilePath(it.next());
        if (!_ownFolders.contains(relative))
            entries << relative;
    }
    // Directory order is not defined; sorting gives failure messages that can be compared between
    // runs.
    entries.sort();
    return entries;
}

void DataAtRestTest::everythingStaysInPrivateFoldersAndSealed()
{
    const QString scope = u"home/.local/share/Quorvel/offline/"_s +
                          OfflineStore::scopeKeyFor(_server->baseUrl().toString(), kUser);
    const QStringList entries = _entries();
    // Where each part keeps its files; the database's journal files exist while it is open.
    for (const QString& expected :
         {scope + u"/offline.db"_s, scope + u"/offline.db-wal"_s, scope + u"/offline.db-shm"_s,
          scope + u"/files/m-1/default/d-1.bin"_s, u"home/.config/Quorvel/preferences.ini"_s,
          u"runtime/Quorvel/opened_docs/minutes.pdf"_s})
        QVERIFY2(entries.contains(expected),
                 qPrintable(expected + u" missing from:\n"_s + entries.join('\n')));
    // The name has to be lower-case hexadecimal digits, an underscore and decimal digits, as in
    // "1f3a_42.json". Exactly one is expected, for the one GET made.
    QCOMPARE(entries.filter(QRegularExpression(u"^home/\\.cache/Quorvel/api_cache/[0-9a-f]+_\\d+\\.json$"_s))
                 .size(),
             1);

    // Wrong modes and readable titles are collected and checked after the loop, so one run names
    // every entry concerned.
    QStringList wrongModes;
    QStringList clearTitles;
    for (const QString& entry : entries) {
        const QString path = _scratch.path() + u'/' + entry;
        const QFileInfo info(path);
        QVERIFY2(!entry.startsWith(u"home/Documents"_s), qPrintable(entry));
        // A link could lead out of the private folders, and its own mode says nothing about its
        // target.
        QVERIFY2(!info.isSymLink(), qPrintable(entry));
        // The comparison is exact: a file with 0640 fails, and so does one with 0400. Modes are
        // printed in base 8, so 0644 appears as "644".
        const int expectedMode = info.isDir() ? 0700 : 0600;
        if (modeOf(path) != expectedMode)
            wrongModes << u"%1 %2"_s.arg(modeOf(path), 0, 8).arg(entry);
        // The copy the member asked to open is plain by necessity: another program reads it.
        if (info.isFile() && !entry.startsWith(u"runtime/Quorvel/opened_docs/"_s)) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // The title contains a long dash, which another encoding or an escape would write
            // differently; its plain ASCII end is therefore searched for as well.
            if (bytes.contains(kTitle.toUtf8()) || bytes.contains(QByteArray("December Meeting")))
                clearTitles << entry;
        }
    }
    QVERIFY2(wrongModes.isEmpty(), qPrintable(wrongModes.join('\n')));
    QVERIFY2(clearTitles.isEmpty(), qPrintable(clearTitles.join('\n')));
    QVERIFY(!QFileInfo::exists(_home + u"/Documents"_s));
}

void DataAtRestTest::signOutEmptiesTheCacheAndTheOpenedDocuments()
{
    waitTask(_container->read(authControllerProvider.notifier).signOut());
    // The cache folder may remain if it is empty, hidden entries included, while the folder of
    // opened documents has to be gone altogether.
    QVERIFY(QDir(AppFolders::httpCache()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QVERIFY(!QFileInfo::exists(AppFolders::openedDocuments()));
    // The offline store stays unless the organisation asks for it to be wiped.
    QVERIFY(QFileInfo::exists(_container->read(offlineStoreProvider)->scopeFolder() + u"/offline.db"_s));
}

// Creates a QCoreApplication and no GUI application, so the test runs without a display.
QTEST_GUILESS_MAIN(DataAtRestTest)
#include "tst_data_at_rest.moc"
