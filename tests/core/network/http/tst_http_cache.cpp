/*
 * Tests the on-disk cache of server answers from two sides. Some tests run the shared client of
 * HttpHarness against a local server, then stop that server or make it fail and see whether the
 * stored copy is served. The others drive HttpCacheStore directly over a CacheOnDisk folder and
 * inspect or alter its files. A saved file may appear after the client has returned its answer, so
 * harness tests wait for it before they disturb the server. Several tests also read the
 * process-wide diagnostic log.
 */
#include "http_harness.h"

#include "core/diag/diag_log.h"
#include "core/offline/offline_crypto.h"
#include "core/util/clock.h"
#include "keychain_secure_storage.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUuid>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Runs a request that is expected to fail and returns its exception by value, so a test can
// compare the kind. A request that succeeds raises a runtime_error instead and cannot pass
// unnoticed; other exception types go through as they are.
HttpClientException failureOf(QCoro::Task<HttpResponse> task)
{
    try {
        waitTask(std::move(task));
    } catch (const HttpClientException& e) {
        return e;
    }
    throw std::runtime_error("The request did not fail");
}

// QJsonObject keeps its keys sorted, which is why a test below can rely on "meetings,total" in
// that order.
const QJsonObject kMeetings{{"meetings", QJsonArray{QJsonObject{{"id", "m-1"}}}}, {"total", 1}};

// A store over a folder of its own, its key in the keyring `storage` (an in-memory one by default).
struct CacheOnDisk {
    // Without a folderPath the files live in the object's own temporary folder and go with it.
    // With one, they outlast the object, so two stores can be opened over the same files in turn.
    explicit CacheOnDisk(std::shared_ptr<SecureStorage> storage = std::make_shared<FakeSecureStorage>(),
                         QString folderPath = {})
        : keys(std::make_shared<SecureStore>(std::move(storage)))
        , path(folderPath.isEmpty() ? folder.path() + "/api_cache" : folderPath)
        , store(std::make_shared<CacheBackend>(path), std::make_shared<OfflineCrypto>(keys))
    {
    }

    QString fileOf(const QString& key) const { return path + "/" + HttpCacheStore::fileName(key); }
    QStringList files() const { return QDir(path).entryList(QDir::Files); }

    // The declaration order is the order of construction: the path needs the folder, and the store
    // needs both keys and path.
    QTemporaryDir folder;
    std::shared_ptr<SecureStore> keys;
    QString path;
    HttpCacheStore store;
};

// A file that is missing or cannot be opened gives empty bytes, the same as an empty file, so
// callers that depend on content must check for it.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncation leaves no tail of longer old content. A failed check in here marks the test as failed
// but returns from this helper alone; the caller carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class HttpCacheTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each data row as well, so a log line from an earlier row cannot
    // satisfy a later check.
    void init() { DiagLog::instance().clear(); }

    void fileNamesFollowTheHash();
    void keyHasBaseAddressAndSortedParameters();
    void storedObjectIsServedWhenTheServerIsGone();
    void storedCopyIsNotServedForAnotherBaseAddress();
    void answerReadFromItsTextIsStoredAsItCame();
    void onlyObjectAnswersOfGetAreStored_data();
    void onlyObjectAnswersOfGetAreStored();
    void badAnswerAndCancelDoNotServe();
    void timeOutServesTheStoredCopy();
    void collidingFileNamesNeverAnswerForEachOther();
    void clearEmptiesTheFolder();
    void answersAreSealedAndOwnerOnly();
    void filesThatDoNotOpenAreMissesAndRemoved_data();
    void filesThatDoNotOpenAreMissesAndRemoved();
    void answersReadBackAfterARestartWithTheSameKeyring();
    void unreadableKeyringMeansNoCacheForTheRun();
    void savingAgainStoresTheLatestAnswer_data();
    void keysOfAnyTextAreStoredAndFound_data();
    void keysOfAnyTextAreStoredAndFound();
    void savingAgainStoresTheLatestAnswer();
};

// Pins the name format: a hash, then the length of the key, here 33 characters. If the format
// changed, files already on disk would no longer be found under their keys.
void HttpCacheTest::fileNamesFollowTheHash()
{
    QCOMPARE(HttpCacheStore::fileName(QStringLiteral("GET /api/meetings/my-invitations?")),
             QStringLiteral("4d3d966a_33.json"));
}

void HttpCacheTest::keyHasBaseAddressAndSortedParameters()
{
    HttpRequest request;
    request.method = "GET";
    request.baseUrl = QUrl(QStringLiteral("https://board.northwind.example"));
    request.path = QStringLiteral("/api/meetings");
    request.query = {{"status", "open"}, {"page", "1"}};
    // The parameters went in as status, page and come out sorted by name, so the order in which a
    // caller lists them does not split one answer into two entries.
    QCOMPARE(HttpCacheStore::keyFor(request),
             QStringLiteral("GET https://board.northwind.example/api/meetings?page=1&status=open"));
    // The question mark stays even without parameters.
    request.query.clear();
    QCOMPARE(HttpCacheStore::keyFor(request),
             QStringLiteral("GET https://board.northwind.example/api/meetings?"));
    // The base address is part of the key, which keeps the answers of two servers apart.
    request.baseUrl = QUrl(QStringLiteral("https://other.example"));
    QCOMPARE(HttpCacheStore::keyFor(request), QStringLiteral("GET https://other.example/api/meetings?"));
}

void HttpCacheTest::storedObjectIsServedWhenTheServerIsGone()
{
    HttpHarness h;
    h.server->routeJson("GET", "/api/meetings", kMeetings);
    auto client = h.client();
    const HttpResponse fresh = waitTask(client->get(QStringLiteral("/api/meetings"), {{"page", "1"}}));
    QVERIFY(!fresh.fromCache());
    // Waits until the answer is on disk. Stopping the server earlier could leave nothing to serve.
    QTRY_COMPARE(QDir(h.cacheFolder.path() + "/api_cache").entryList(QDir::Files).size(), 1);

    h.server.reset(); // the server stops: connections are refused
    const HttpResponse served = waitTask(client->get(QStringLiteral("/api/meetings"), {{"page", "1"}}));
    QCOMPARE(served.status, 200);
    QVERIFY(served.fromCache());
    QCOMPARE(served.data.toObject(), kMeetings);
    // The failure ended in the cache step: the online marker never heard of it.
    QVERIFY(h.offline.status().isOnline);
    QVERIFY(DiagLog::instance().dump().contains(
        QStringLiteral("SERVE-STALE  /api/meetings  reason=connectionError")));

    // Other parameters are another entry.
    const HttpClientException miss = failureOf(client->get(QStringLiteral("/api/meetings"), {{"page", "2"}}));
    // With no copy to fall back on, the failure travels past the cache step to the caller, and
    // this time the online marker does turn.
    QCOMPARE(miss.kind(), HttpErrorKind::connectionError);
    QVERIFY(!h.offline.status().isOnline);
    QVERIFY(DiagLog::instance().dump().contains(
        QStringLiteral("miss  /api/meetings  reason=connectionError (no cached copy)")));
}

// The call brings two readers, and the prefixes tell which one ran: readText gets the raw text of
// a fresh answer, while read gets the parsed object of the stored copy.
void HttpCacheTest::answerReadFromItsTextIsStoredAsItCame()
{
    HttpHarness h;
    h.server->routeJson("GET", "/api/meetings", kMeetings);
    auto client = h.client();
    const ServerCall<QString> call{
        .path = QStringLiteral("/api/meetings"),
        .success = Success::exactly200(AnswerBody::object),
        .read =
            [](const HttpResponse& r) {
                return QStringLiteral("tree: ") + r.data.toObject().keys().join(',');
            },
        .readText = [](const QByteArray& text) -> std::optional<QString> {
            return QStringLiteral("text: ") + QString::fromUtf8(text);
        },
    };
    const QString fresh = waitTask(client->call(call));
    QCOMPARE(fresh, QStringLiteral("text: ") +
                        QString::fromUtf8(QJsonDocument(kMeetings).toJson(QJsonDocument::Compact)));
    // The log names the object's keys although the caller took the answer as text.
    QVERIFY(DiagLog::instance().dump().contains(QStringLiteral("keys=[meetings,total]")));
    QTRY_COMPARE(QDir(h.cacheFolder.path() + "/api_cache").entryList(QDir::Files).size(), 1);

    h.server.reset();
    QCOMPARE(waitTask(client->call(call)), QStringLiteral("tree: meetings,total"));
}

void HttpCacheTest::storedCopyIsNotServedForAnotherBaseAddress()
{
    HttpHarness h;
    h.server->routeJson("GET", "/api/meetings", kMeetings);
    waitTask(h.client()->get(QStringLiteral("/api/meetings")));
    QTRY_COMPARE(QDir(h.cacheFolder.path() + "/api_cache").entryList(QDir::Files).size(), 1);

    QUrl otherServer;
    {
        // A server that is started and destroyed at once leaves a well-formed address where
        // nothing listens any more, so the connection fails without a wait.
        TestOrgServer gone;
        otherServer = gone.baseUrl();
    }
    const HttpClientException e = failureOf(h.client(otherServer)->get(QStringLiteral("/api/meetings")));
    QCOMPARE(e.kind(), HttpErrorKind::connectionError);
}

void HttpCacheTest::onlyObjectAnswersOfGetAreStored_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<int>("kind"); // 0 JSON array, 1 text, 2 empty 204, 3 bytes download, 4 object
    QTest::newRow("array") << QByteArray("GET") << 0;
    QTest::newRow("text") << QByteArray("GET") << 1;
    QTest::newRow("204") << QByteArray("GET") << 2;
    // The body is a JSON object fetched with GET, so what keeps it out of the cache is that the
    // caller asked for bytes.
    QTest::newRow("bytes download") << QByteArray("GET") << 3;
    // These two rows answer with an object that a GET would have stored; the method alone rules
    // them out.
    QTest::newRow("POST object") << QByteArray("POST") << 4;
    QTest::newRow("PUT object") << QByteArray("PUT") << 4;
}

void HttpCacheTest::onlyObjectAnswersOfGetAreStored()
{
    QFETCH(QByteArray, method);
    QFETCH(int, kind);
    HttpHarness h;
    h.server->route(method, "/api/thing", [kind](const RecordedRequest&) {
        switch (kind) {
        case 0:
            return TestResponse::json(QJsonArray{1, 2});
        case 1:
            return TestResponse::text("hello");
        case 2:
            return TestResponse::empty(204);
        case 3:
            return TestResponse::json(QJsonObject{{"a", 1}});
        default:
            return TestResponse::json(QJsonObject{{"a", 1}});
        }
    });
    auto client = h.client();
    const auto call = [&] {
        if (kind == 3)
            return client->getBytes(QStringLiteral("/api/thing"));
        return client->sendJson(method, QStringLiteral("/api/thing"));
    };
    waitTask(call());
    // Gives a pending save the chance to write its file. The expected count is zero from the
    // start, so waiting for it with QTRY_COMPARE would prove nothing.
    QCoreApplication::processEvents();
    QCOMPARE(QDir(h.cacheFolder.path() + "/api_cache").entryList(QDir::Files).size(), 0);
    // The same call again, now without a server: had anything been stored, it would be served here
    // instead of the failure.
    h.server.reset();
    QCOMPARE(failureOf(call()).kind(), HttpErrorKind::connectionError);
}

void HttpCacheTest::badAnswerAndCancelDoNotServe()
{
    HttpHarness h;
    h.server->routeJson("GET", "/api/meetings", kMeetings);
    auto client = h.client();
    waitTask(client->get(QStringLiteral("/api/meetings")));
    QTRY_COMPARE(QDir(h.cacheFolder.path() + "/api_cache").entryList(QDir::Files).size(), 1);

    // A 500 is still an answer from the server, so the stored copy stays unused, even though
    // isConnectivityFailure counts that status as unreachable.
    h.server->setFault("GET", "/api/meetings", RouteFault::withStatus(500));
    QCOMPARE(failureOf(client->get(QStringLiteral("/api/meetings"))).kind(), HttpErrorKind::badResponse);

    HttpRequestOptions cancelled;
    // The token is cancelled before the request starts. The stored copy must not turn a caller's
    // cancel into a success.
    cancelled.cancelToken = std::make_shared<CancelToken>();
    cancelled.cancelToken->cancel();
    QCOMPARE(failureOf(client->get(QStringLiteral("/api/meetings"), {}, cancelled)).kind(),
             HttpErrorKind::cancel);
    QVERIFY(!DiagLog::instance().dump().contains(QStringLiteral("[cache]  SERVE-STALE")));
}

void HttpCacheTest::timeOutServesTheStoredCopy()
{
    // Declared before the harness so that it is destroyed after it: the harness keeps a plain
    // pointer to the clock.
    ManualClock clock;
    HttpHarness h;
    // Must be set before client() is called, since the pointer is handed over when the client is
    // built.
    h.clock = &clock;
    h.server->routeJson("GET", "/api/meetings", kMeetings);
    auto client = h.client();
    waitTask(client->get(QStringLiteral("/api/meetings")));
    h.server->setFault("GET", "/api/meetings", RouteFault::neverAnswer());

    std::optional<HttpResponse> served;
    // The lambda captures nothing and takes its inputs as parameters, because parameters are
    // copied into the coroutine frame while captures would vanish with the temporary lambda. The
    // coroutine writes through the pointer, so `served` has to outlive it.
    auto pending = [](std::shared_ptr<HttpClient> c, std::optional<HttpResponse>* out) -> QCoro::Task<> {
        *out = co_await c->get(QStringLiteral("/api/meetings"));
    }(client, &served);
    // Counts from the start of the test: the first request filled the cache, the second is the one
    // left hanging.
    QVERIFY(h.server->waitForRequest("GET", "/api/meetings", 2));
    QTest::qWait(50); // the client hears that its request went out a moment after the server has it
    // Moves the client past its time limit at once, without 31 seconds of real waiting.
    clock.advance(std::chrono::seconds(31));
    QTRY_VERIFY(served.has_value());
    QVERIFY(served->fromCache());
    QCOMPARE(served->data.toObject(), kMeetings);
}

void HttpCacheTest::collidingFileNamesNeverAnswerForEachOther()
{
    // Equal hash and equal length: the same file.
    const QString first = QStringLiteral("GET /api/x/aB?");
    const QString second = QStringLiteral("GET /api/x/ba?");
    QCOMPARE(HttpCacheStore::fileName(first), HttpCacheStore::fileName(second));

    CacheOnDisk cache;
    HttpCacheStore& store = cache.store;
    waitTask(store.save(first, QJsonObject{{"owner", "first"}}));
    QCOMPARE(waitTask(store.read(first)), QJsonValue(QJsonObject{{"owner", "first"}}));
    // The file exists under the shared name, but its entry belongs to the first key, so the result
    // is a miss and not the other key's answer.
    QCOMPARE(waitTask(store.read(second)), std::nullopt);
    // Asking for the other key leaves the entry to its own.
    QCOMPARE(waitTask(store.read(first)), QJsonValue(QJsonObject{{"owner", "first"}}));
    // One file holds one entry, so this save pushes out the first key's answer, which is a miss
    // from here on.
    waitTask(store.save(second, QJsonObject{{"owner", "second"}}));
    QCOMPARE(waitTask(store.read(first)), std::nullopt);
    QCOMPARE(waitTask(store.read(second)), QJsonValue(QJsonObject{{"owner", "second"}}));
}

void HttpCacheTest::clearEmptiesTheFolder()
{
    CacheOnDisk cache;
    const QString path = cache.path;
    HttpCacheStore& store = cache.store;
    waitTask(store.save(QStringLiteral("GET a?"), QJsonObject{{"a", 1}}));
    waitTask(store.save(QStringLiteral("GET b?"), QJsonObject{{"b", 1}}));
    // Folders that the store did not make are cleared as well, while the cache folder itself has
    // to remain.
    QDir().mkpath(path + "/nested/deeper");
    waitTask(store.clear());
    QVERIFY(QDir(path).exists());
    // Hidden entries are counted so that a leftover dot file fails the test; "." and ".." are left
    // out because they exist in an empty folder too.
    QVERIFY(QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    QCOMPARE(waitTask(store.read(QStringLiteral("GET a?"))), std::nullopt);
}

void HttpCacheTest::answersAreSealedAndOwnerOnly()
{
    CacheOnDisk cache;
    const QString key = QStringLiteral("GET http://h/api/meetings/my-invitations?");
    const QJsonObject body{{"meetingTitle", "Audit & Risk Committee — Q4 Review"}};
    waitTask(cache.store.save(key, body));
    const QByteArray onDisk = contentOf(cache.fileOf(key));
    // Comes first because empty bytes, as from a missing file, would pass the three checks below.
    // Those look for the value, the field name and the address from the key.
    QVERIFY(!onDisk.isEmpty());
    QVERIFY(!onDisk.contains("Audit & Risk"));
    QVERIFY(!onDisk.contains("meetingTitle"));
    QVERIFY(!onDisk.contains("my-invitations"));
    // Qt reports the current user's rights next to the owner's, so the user flags are masked out.
    // A group or other bit would remain and break the comparison. The folder needs the execute bit
    // to be entered; the file below must not have it.
    QCOMPARE(QFile::permissions(cache.path) &
                 ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(QFile::permissions(cache.fileOf(key)) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(waitTask(cache.store.read(key)), QJsonValue(body));
}

void HttpCacheTest::filesThatDoNotOpenAreMissesAndRemoved_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a byte edited") << QStringLiteral("edit");
    QTest::newRow("truncated") << QStringLiteral("truncate");
    QTest::newRow("emptied") << QStringLiteral("empty");
    QTest::newRow("plain JSON written over it") << QStringLiteral("plain");
    // This row and the next put an undamaged sealed entry in place. The first belongs to another
    // cache key, the second was sealed with a key from another keyring.
    QTest::newRow("another key's file renamed to its name") << QStringLiteral("rename");
    QTest::newRow("sealed under another device key") << QStringLiteral("other key");
}

void HttpCacheTest::filesThatDoNotOpenAreMissesAndRemoved()
{
    QFETCH(QString, change);
    CacheOnDisk cache;
    const QString key = QStringLiteral("GET http://h/api/meetings?");
    const QString otherKey = QStringLiteral("GET http://h/api/announcements?");
    const QString path = cache.fileOf(key);
    waitTask(cache.store.save(key, QJsonObject{{"id", "m-1"}}));
    waitTask(cache.store.save(otherKey, QJsonObject{{"id", "a-1"}}));
    QByteArray bytes = contentOf(path);
    if (change == "edit") {
        // Flips the lowest bit of the middle byte, so 0x40 would become 0x41. The length stays the
        // same, so a check of the size would not notice.
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
        writeFile(path, bytes);
    } else if (change == "truncate") {
        writeFile(path, bytes.chopped(1));
    } else if (change == "empty") {
        writeFile(path, {});
    } else if (change == "plain") {
        writeFile(path, R"({"id":"m-forged"})");
    } else if (change == "rename") {
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(cache.fileOf(otherKey), path));
    } else {
        // This store has a keyring of its own. Cache key and file name are the same as here, which
        // leaves the sealing key as the difference.
        CacheOnDisk elsewhere;
        waitTask(elsewhere.store.save(key, QJsonObject{{"id", "m-other"}}));
        writeFile(path, contentOf(elsewhere.fileOf(key)));
    }
    // The read itself removes the file, so a bad entry is met once and the name is free for the
    // next answer.
    QCOMPARE(waitTask(cache.store.read(key)), std::nullopt);
    QVERIFY(!QFile::exists(path));
    // The next answer is kept again.
    waitTask(cache.store.save(key, QJsonObject{{"id", "m-2"}}));
    QCOMPARE(waitTask(cache.store.read(key)), QJsonValue(QJsonObject{{"id", "m-2"}}));
}

void HttpCacheTest::answersReadBackAfterARestartWithTheSameKeyring()
{
    // This test uses the platform's real keychain. The random service name keeps runs apart from
    // one another and from entries that are already there.
    const QString service =
        QStringLiteral("quorvel-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Builds a new storage object per call, so nothing held in memory can pass from the first
    // store to the second.
    const auto keyring = [&service] { return std::make_shared<KeychainSecureStorage>(service); };
    QTemporaryDir folder;
    const QString path = folder.path() + "/api_cache";
    const QString key = QStringLiteral("GET http://h/api/meetings?");
    {
        // The block ends the first store before the next one opens, as a restart would.
        CacheOnDisk before(keyring(), path);
        waitTask(before.store.save(key, kMeetings));
    }
    CacheOnDisk after(keyring(), path);
    QCOMPARE(waitTask(after.store.read(key)), QJsonValue(kMeetings));
    // Another keyring's key opens nothing.
    {
        // Has to come after the successful read above, because a file that does not open is
        // removed when it is read.
        CacheOnDisk otherDevice(std::make_shared<FakeSecureStorage>(), path);
        QCOMPARE(waitTask(otherDevice.store.read(key)), std::nullopt);
    }
    // The keychain outlasts the process, so the key made for this test is taken out again.
    waitTask(SecureStore(keyring()).remove(QString(secure_keys::kOfflineStoreKey)));
}

void HttpCacheTest::unreadableKeyringMeansNoCacheForTheRun()
{
    // An answer kept earlier, while the keyring could be read.
    HttpHarness h;
    h.server->routeJson("GET", "/api/meetings", kMeetings);
    waitTask(h.client()->get(QStringLiteral("/api/meetings")));
    QTRY_COMPARE(QDir(h.cacheFolder.path() + "/api_cache").entryList(QDir::Files).size(), 1);
    // The file's name is noted now, to show at the end that the folder still holds this one file.
    const QString kept = h.cacheFolder.path() + "/api_cache/" +
                         QDir(h.cacheFolder.path() + "/api_cache").entryList(QDir::Files).first();

    // The next run: the keyring refuses to be read.
    auto locked = std::make_shared<FakeSecureStorage>();
    // The key is there, but reading it fails, which differs from a keyring that has no key yet.
    locked->values = h.cacheKeys.storage->values;
    locked->failEverything = true;
    // Replaces the cache before the next client() call: a client takes the harness's cache when it
    // is built, so the earlier one would still use the old store.
    h.cache = std::make_shared<HttpCacheStore>(
        std::make_shared<CacheBackend>(h.cacheFolder.path() + "/api_cache"),
        std::make_shared<OfflineCrypto>(std::make_shared<SecureStore>(locked)));
    auto client = h.client();
    h.server->routeJson("GET", "/api/announcements", QJsonObject{{"items", QJsonArray{}}});
    // A cache that cannot work must not get in the way of the request itself.
    QCOMPARE(waitTask(client->get(QStringLiteral("/api/announcements"))).status, 200);
    QCoreApplication::processEvents();
    h.server.reset();
    // A stored answer for this address is on disk, but it cannot be opened without the key, so the
    // failure reaches the caller.
    QCOMPARE(failureOf(client->get(QStringLiteral("/api/meetings"))).kind(), HttpErrorKind::connectionError);
    QVERIFY(!h.cache->available());

    // The keyring answers again later in the run: still no cache, and no key was ever made.
    locked->failEverything = false;
    QCOMPARE(failureOf(client->get(QStringLiteral("/api/meetings"))).kind(), HttpErrorKind::connectionError);
    // The fake storage logs its calls. A write here would mean a new key in place of the old one,
    // and the answers kept earlier could then no longer be opened.
    QVERIFY(locked->calls.filter(QStringLiteral("write:")).isEmpty());
    // The earlier answer is still there, unlike a damaged file, which is removed, and the
    // announcements answer was not added.
    QCOMPARE(QDir(h.cacheFolder.path() + "/api_cache").entryList(QDir::Files),
             QStringList{QFileInfo(kept).fileName()});
    QVERIFY(DiagLog::instance().dump().contains(QStringLiteral("[cache]  OFF")));
}

void HttpCacheTest::savingAgainStoresTheLatestAnswer_data()
{
    // What happens to the file between two saves of an answer, and whether the second answer is the
    // same as the first (same size either way).
    QTest::addColumn<QString>("between");
    QTest::addColumn<bool>("sameAnswer");
    QTest::newRow("nothing, same answer") << QStringLiteral("nothing") << true;
    // "m-1" and "m-2" have the same length, so a store that skipped a save because the size
    // matched would still return the old answer.
    QTest::newRow("nothing, new answer of the same size") << QStringLiteral("nothing") << false;
    QTest::newRow("file deleted") << QStringLiteral("delete") << true;
    QTest::newRow("folder cleared") << QStringLiteral("clear") << true;
    QTest::newRow("file damaged, found so when read") << QStringLiteral("damage") << true;
}

void HttpCacheTest::savingAgainStoresTheLatestAnswer()
{
    QFETCH(QString, between);
    QFETCH(bool, sameAnswer);
    CacheOnDisk cache;
    HttpCacheStore& store = cache.store;
    const QString key = QStringLiteral("GET /api/meetings?");
    const QJsonObject first{{"id", "m-1"}};
    const QJsonObject second = sameAnswer ? first : QJsonObject{{"id", "m-2"}};
    QFile file(cache.fileOf(key));

    waitTask(store.save(key, first));
    QCOMPARE(waitTask(store.read(key)), QJsonValue(first));
    // Saves the same answer twice, so that a store which remembers what it wrote may take the file
    // as up to date. The changes below then make that belief wrong.
    waitTask(store.save(key, first));
    if (between == "delete") {
        QVERIFY(file.remove());
    } else if (between == "clear") {
        waitTask(store.clear());
    } else if (between == "damage") {
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The size is taken before the file is cut to zero; afterwards it would be 0 and the file
        // would stay empty.
        const qint64 size = file.size();
        QVERIFY(file.resize(0));
        QCOMPARE(file.write(QByteArray(size, ' ')), size); // the same size, no longer an entry
        // Closing flushes the buffered bytes, so the store reads the damaged content.
        file.close();
        QCOMPARE(waitTask(store.read(key)), std::nullopt);
    }
    // Whatever happened in between, this save has to reach the disk.
    waitTask(store.save(key, second));
    QCOMPARE(waitTask(store.read(key)), QJsonValue(second));
}

void HttpCacheTest::keysOfAnyTextAreStoredAndFound_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("address") << QStringLiteral("GET http://127.0.0.1:8080/api/meetings/m-1?page=2&q=a%20b");
    // Quotes, backslashes and control characters must be escaped inside a JSON string, so these
    // rows show that such a key still matches itself after being stored.
    QTest::newRow("quote and backslash") << QStringLiteral("GET http://h/api/\"x\"\\y?");
    QTest::newRow("control characters") << QStringLiteral("GET http://h/api/a\tb\nc\x01?");
    QTest::newRow("delete character") << QStringLiteral("GET http://h/api/a\x7f?");
    QTest::newRow("beyond ASCII") << QStringLiteral("GET http://h/api/اجتماع/é?");
}

void HttpCacheTest::keysOfAnyTextAreStoredAndFound()
{
    QFETCH(QString, key);
    CacheOnDisk cache;
    const QJsonObject body{{"id", "m-1"}};
    // The body goes in as JSON text and has to come back as an equal parsed object.
    waitTask(cache.store.saveJsonText(key, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    QCOMPARE(waitTask(cache.store.read(key)), QJsonValue(body));
    // The name is built from the key's hash and length, so slashes and other characters of the key
    // do not reach the file system, and one save leaves one file.
    QCOMPARE(cache.files(), QStringList{HttpCacheStore::fileName(key)});
}

QTEST_GUILESS_MAIN(HttpCacheTest)
#include "tst_http_cache.moc"
