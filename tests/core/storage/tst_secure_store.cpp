/*
 * Checks that a store of named secrets and the keyring below it agree, including what the store
 * remembers in memory. Some cases run on the real keyring under a service name of their own,
 * others on in-memory storage that can refuse keys, record calls or hold back answers. The
 * operations are coroutine tasks that waitTask() runs to their end, and a failure reaches the test
 * as a SecureStorageException. Because the store can answer from its own copy, several cases also
 * ask the keyring directly or through a second store. main() doubles as a child process that reads
 * one token without a reachable session bus.
 */
#include "core/network/signalr/deferred.h"
#include "core/platform/after_first_frame.h"
#include "core/platform/platform_registry.h"
#include "core/storage/secure_store.h"
#include "keychain_secure_storage.h"
#include "support/fake_secure_store.h"
#include "support/task_wait.h"

#include <QProcess>
#include <QTest>
#include <QUuid>
#include <cstdio>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;
namespace k = quorvel::secure_keys;

namespace {
// A keyring whose reads answer only when let go, with what they found when asked: a slow round trip
// to the OS service, during which a write can land.
class SlowReadStorage : public FakeSecureStorage {
public:
    // The gate that a read passes after it has fetched its answer. The test opens it.
    Deferred<void> letGo;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // The value is fetched before the wait, so it may be out of date when it is returned.
        // Waiting first would fetch the newest value, and the race under test would not occur.
        const std::optional<QString> found = co_await FakeSecureStorage::read(key);
        co_await letGo;
        co_return std::optional<QString>(found);
    }
};
} // namespace

// The named operations run against the real OS keyring (the Secret Service of the test session);
// failure paths use the in-memory fake, which can refuse a key.
class SecureStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void keysReadBackAsWritten_data();
    void keysReadBackAsWritten();
    void deletingAnAbsentKeySucceeds();
    void signOutKeepsDeviceAndBiometricKeys();
    void memberSignInAfterRoomPairingRemovesRoomKeys();
    void userAndRoomGroupsReadBack();
    void biometricPairNeedsBothParts_data();
    void biometricPairNeedsBothParts();
    void writesAndDeletesRunInTheirOrder();
    void failedWriteKeepsEarlierKeysAndReachesCaller();
    void readFailureIsNotAbsence();
    void unavailablePluginFailsEveryOperation();
    void keychainStoreIsSharedAcrossInstances();
    void keyringWithoutServiceFailsInsteadOfReadingAbsent();
    void keyringIsAskedOncePerKey_data();
    void keyringIsAskedOncePerKey();
    void failuresLeaveNothingInMemory();
    void readAnsweredAfterAWriteKeepsTheWrite();
    void signOutAndWipeForgetTheCopy_data();
    void signOutAndWipeForgetTheCopy();
    void thePlatformKeyringLoadsWithTheFirstCallAfterTheFirstFrame();

private:
    // What the OS keyring itself holds, bypassing the store's copy.
    std::optional<QString> inKeyring(const QString& key) { return waitTask(_keychain->read(key)); }

    // The service name is kept so that a case can open further storages on the same entries. The
    // keychain object is kept beside the store so that inKeyring() and other stores can reach it
    // without going through the store's copy.
    QString _service;
    std::shared_ptr<KeychainSecureStorage> _keychain;
    std::shared_ptr<SecureStore> _store;
};

void SecureStoreTest::init()
{
    // A service of its own per case, so runs never see each other's values.
    _service = QStringLiteral("quorvel-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    _keychain = std::make_shared<KeychainSecureStorage>(_service);
    _store = std::make_shared<SecureStore>(_keychain);
}

void SecureStoreTest::cleanup()
{
    // Lists the keys the cases write to the real keyring. They can be removed without knowing
    // which are present, because removing an absent key succeeds. A key missing from this list
    // would stay in the keyring after the run.
    const QList<QLatin1String> all{k::kAccessToken,       k::kUserId,          k::kUserName,
                                   k::kFullName,          k::kEmail,           k::kGuestMeetingId,
                                   k::kRoomProfileId,     k::kRoomName,        k::kRoomCompanyName,
                                   k::kRoomCompanyLogo,   k::kBiometricUser,   k::kBiometricPassword,
                                   k::kDeviceFingerprint, k::kOfflineStoreKey, k::kProxyPassword};
    for (const QLatin1String key : all)
        waitTask(_store->remove(key));
}

void SecureStoreTest::keysReadBackAsWritten_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("token") << QString(k::kAccessToken) << QStringLiteral("eyJhbGciOi.payload.sig");
    QTest::newRow("offline store key") << QString(k::kOfflineStoreKey) << QStringLiteral("q2V5IGJ5dGVz");
    // The blanks at both ends must survive, since they are part of the password.
    QTest::newRow("proxy password, leading blanks kept")
        << QString(k::kProxyPassword) << QStringLiteral("  p@ss ");
    QTest::newRow("non-ASCII text") << QString(k::kFullName) << QStringLiteral("سارة المري");
    // Qt treats a null and an empty QString as equal, so the comparison of values cannot show
    // whether anything was stored. The has_value() checks do that.
    QTest::newRow("empty text stays empty, not absent") << QString(k::kUserId) << QString();
}

void SecureStoreTest::keysReadBackAsWritten()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    // This read also makes the store remember that the key is absent, so the write below has to
    // replace that memory.
    QCOMPARE(waitTask(_store->read(key)), std::nullopt);
    waitTask(_store->write(key, value));
    const std::optional<QString> stored = waitTask(_store->read(key));
    QVERIFY(stored.has_value());
    QCOMPARE(*stored, value);
    // The read above may have been answered from memory. This one shows that the value reached the
    // keyring.
    const std::optional<QString> kept = inKeyring(key);
    QVERIFY(kept.has_value());
    QCOMPARE(*kept, value);
    waitTask(_store->remove(key));
    QCOMPARE(waitTask(_store->read(key)), std::nullopt);
    QCOMPARE(inKeyring(key), std::nullopt);
}

void SecureStoreTest::deletingAnAbsentKeySucceeds()
{
    // Nothing has been written under this service name, so the removals meet absent keys. A
    // failure would leave waitTask() as an exception and fail the case.
    waitTask(_store->clearSession());
    waitTask(_store->clearBiometricCredentials());
    QCOMPARE(waitTask(_store->readToken()), std::nullopt);
}

void SecureStoreTest::signOutKeepsDeviceAndBiometricKeys()
{
    // Values from each group are written first, so that a missing key afterwards is the work of
    // clearSession() and not a key that never existed.
    waitTask(_store->writeToken(QStringLiteral("tok-1")));
    waitTask(_store->writeUser(QStringLiteral("u1"), QStringLiteral("sara"), QStringLiteral("Sara M"),
                               QStringLiteral("sara@northwind.example")));
    waitTask(_store->writeGuestSession(QStringLiteral("m-7")));
    waitTask(_store->writeRoomSession(QStringLiteral("https://x/logo.png"), QStringLiteral("Northwind"),
                                      QStringLiteral("Board room"), QStringLiteral("r-1")));
    waitTask(_store->writeBiometricCredentials(QStringLiteral("sara"), QStringLiteral("pw")));
    waitTask(_store->writeFingerprint(QStringLiteral("0123456789abcdef0123456789abcdef")));
    waitTask(_store->write(k::kOfflineStoreKey, QStringLiteral("key")));
    waitTask(_store->write(k::kProxyPassword, QStringLiteral("proxy")));

    // Ends the session: the token and the user, guest and room keys go. The biometric pair,
    // fingerprint, offline store key and proxy password belong to the device and must stay.
    waitTask(_store->clearSession());

    QCOMPARE(waitTask(_store->readToken()), std::nullopt);
    // Each field is an optional of its own, so a key left behind would show up here even if the
    // others were gone.
    const StoredUser user = waitTask(_store->readUser());
    QVERIFY(!user.userId && !user.userName && !user.fullName && !user.email);
    QCOMPARE(waitTask(_store->readGuestMeetingId()), std::nullopt);
    QCOMPARE(waitTask(_store->readRoomProfileId()), std::nullopt);
    const StoredRoomInfo room = waitTask(_store->readRoomInfo());
    QVERIFY(!room.roomProfileId && !room.roomName && !room.companyName && !room.companyLogoUrl);

    const auto bio = waitTask(_store->readBiometricCredentials());
    QVERIFY(bio.has_value());
    QCOMPARE(bio->userName, QStringLiteral("sara"));
    QCOMPARE(bio->password, QStringLiteral("pw"));
    QCOMPARE(waitTask(_store->readFingerprint()), QStringLiteral("0123456789abcdef0123456789abcdef"));
    QCOMPARE(waitTask(_store->read(k::kOfflineStoreKey)), QStringLiteral("key"));
    QCOMPARE(waitTask(_store->read(k::kProxyPassword)), QStringLiteral("proxy"));
}

void SecureStoreTest::memberSignInAfterRoomPairingRemovesRoomKeys()
{
    // Leaves the state of a paired room, with guest data on top, for the member sign-in to
    // replace.
    waitTask(_store->writeToken(QStringLiteral("room-token")));
    waitTask(_store->writeRoomSession(QStringLiteral("logo"), QStringLiteral("Co"), QStringLiteral("Room"),
                                      QStringLiteral("r-9")));
    waitTask(_store->writeGuestSession(QStringLiteral("m-1")));

    // The member sign-in sequence.
    waitTask(_store->writeToken(QStringLiteral("member-token")));
    waitTask(_store->writeUser(QStringLiteral("u"), QStringLiteral("n"), QStringLiteral("f"),
                               QStringLiteral("e")));
    // The member's token overwrites the room's under the same key, but the guest and room keys
    // have names of their own and would remain without these two calls.
    waitTask(_store->clearGuestScope());
    waitTask(_store->clearRoomScope());

    QCOMPARE(waitTask(_store->readToken()), QStringLiteral("member-token"));
    // Checks that the keyring was overwritten too, and not only the copy in memory.
    QCOMPARE(inKeyring(k::kAccessToken), QStringLiteral("member-token"));
    QCOMPARE(waitTask(_store->readGuestMeetingId()), std::nullopt);
    const StoredRoomInfo room = waitTask(_store->readRoomInfo());
    QVERIFY(!room.roomProfileId && !room.roomName && !room.companyName && !room.companyLogoUrl);
}

void SecureStoreTest::userAndRoomGroupsReadBack()
{
    // A guest: empty id, e-mail as user name.
    // Read back by a store that has no copy in memory, so the values come from the keyring.
    SecureStore reader(_keychain);
    waitTask(_store->writeUser(QString(), QStringLiteral("g@x.example"), QStringLiteral("Guest"),
                               QStringLiteral("g@x.example")));
    // The reader has not asked for these keys before. Had it done so, it would remember them as
    // absent and not see what the other store wrote.
    const StoredUser user = waitTask(reader.readUser());
    // An absent optional never equals a string, so this passes only if the empty id was stored as
    // a value.
    QCOMPARE(user.userId, QString());
    QCOMPARE(user.userName, QStringLiteral("g@x.example"));
    QCOMPARE(user.fullName, QStringLiteral("Guest"));
    QCOMPARE(user.email, QStringLiteral("g@x.example"));

    // The arguments go logo, company, room name, id. All four are strings and a swapped pair would
    // still compile, so the checks below compare each field with a different text.
    waitTask(_store->writeRoomSession(QStringLiteral("https://cdn/logo.png"), QStringLiteral("Northwind"),
                                      QStringLiteral("Board room"), QStringLiteral("r-42")));
    const StoredRoomInfo room = waitTask(reader.readRoomInfo());
    QCOMPARE(room.roomProfileId, QStringLiteral("r-42"));
    QCOMPARE(room.roomName, QStringLiteral("Board room"));
    QCOMPARE(room.companyName, QStringLiteral("Northwind"));
    QCOMPARE(room.companyLogoUrl, QStringLiteral("https://cdn/logo.png"));
    // The temporary store lives until the end of the whole expression, so the task can finish
    // before the store goes.
    QCOMPARE(waitTask(SecureStore(_keychain).readRoomProfileId()), QStringLiteral("r-42"));
    // The writer's own copy answers the same.
    QCOMPARE(waitTask(_store->readUser()).fullName, QStringLiteral("Guest"));
    QCOMPARE(waitTask(_store->readRoomInfo()).roomName, QStringLiteral("Board room"));
}

void SecureStoreTest::biometricPairNeedsBothParts_data()
{
    // The columns are optionals so that a row can tell a key that is not written from one written
    // with empty text.
    QTest::addColumn<std::optional<QString>>("user");
    QTest::addColumn<std::optional<QString>>("password");
    QTest::addColumn<bool>("found");
    using O = std::optional<QString>;
    QTest::newRow("both") << O(QStringLiteral("sara")) << O(QStringLiteral("pw")) << true;
    // Empty text counts as missing for the pair, although a single key keeps it as a value. The
    // user "sara" with an empty password therefore gives no credentials.
    QTest::newRow("empty password") << O(QStringLiteral("sara")) << O(QString()) << false;
    QTest::newRow("empty user") << O(QString()) << O(QStringLiteral("pw")) << false;
    QTest::newRow("no password") << O(QStringLiteral("sara")) << O() << false;
    QTest::newRow("nothing") << O() << O() << false;
}

void SecureStoreTest::biometricPairNeedsBothParts()
{
    QFETCH(std::optional<QString>, user);
    QFETCH(std::optional<QString>, password);
    QFETCH(bool, found);
    if (user)
        waitTask(_store->write(k::kBiometricUser, *user));
    if (password)
        waitTask(_store->write(k::kBiometricPassword, *password));
    // From the keyring, and from the writer's copy.
    const auto pair = waitTask(SecureStore(_keychain).readBiometricCredentials());
    QCOMPARE(pair.has_value(), found);
    QCOMPARE(waitTask(_store->readBiometricCredentials()).has_value(), found);
    if (found) {
        QCOMPARE(pair->userName, *user);
        QCOMPARE(pair->password, *password);
    }
    // Runs for the rows with one part or none as well, so clearing must not depend on a complete
    // pair.
    waitTask(_store->clearBiometricCredentials());
    QCOMPARE(waitTask(_store->read(k::kBiometricUser)), std::nullopt);
    QCOMPARE(waitTask(_store->read(k::kBiometricPassword)), std::nullopt);
    QCOMPARE(inKeyring(k::kBiometricUser), std::nullopt);
    QCOMPARE(inKeyring(k::kBiometricPassword), std::nullopt);
}

void SecureStoreTest::writesAndDeletesRunInTheirOrder()
{
    FakeSecureStore fake;
    waitTask(fake.store->writeUser(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                   QStringLiteral("4")));
    waitTask(fake.store->writeRoomSession(QStringLiteral("logo"), QStringLiteral("co"),
                                          QStringLiteral("room"), QStringLiteral("id")));
    // Removes its keys whether or not they were written: the token and the guest meeting id appear
    // in the list below although this case never stored them.
    waitTask(fake.store->clearSession());
    // The comparison covers order as well as content. The room id is written first although it is
    // the last argument, and the sign-out removes the token before the rest.
    QCOMPARE(
        fake.storage->calls,
        QStringList({"write:user_id", "write:user_name", "write:full_name", "write:email",
                     "write:room_profile_id", "write:room_name", "write:room_company_name",
                     "write:room_company_logo", "remove:access_token", "remove:user_id", "remove:user_name",
                     "remove:full_name", "remove:email", "remove:guest_meeting_id", "remove:room_profile_id",
                     "remove:room_name", "remove:room_company_name", "remove:room_company_logo"}));
    // The fallback text comes back only when the key is missing, so getting "gone" proves the
    // removal.
    QCOMPARE(fake.storage->values.value(QStringLiteral("room_name"), QStringLiteral("gone")),
             QStringLiteral("gone"));
}

void SecureStoreTest::failedWriteKeepsEarlierKeysAndReachesCaller()
{
    FakeSecureStore fake;
    // The full name is the third of the four keys. The first two stay written, the exception ends
    // the sequence there, and the e-mail is never tried.
    fake.storage->failingKeys.insert(QStringLiteral("full_name"));
    QVERIFY_THROWS_EXCEPTION(SecureStorageException,
                             waitTask(fake.store->writeUser(QStringLiteral("1"), QStringLiteral("n"),
                                                            QStringLiteral("f"), QStringLiteral("e"))));
    QCOMPARE(fake.storage->values.value(QStringLiteral("user_id")), QStringLiteral("1"));
    QCOMPARE(fake.storage->values.value(QStringLiteral("user_name")), QStringLiteral("n"));
    QVERIFY(!fake.storage->values.contains(QStringLiteral("email")));
}

void SecureStoreTest::readFailureIsNotAbsence()
{
    FakeSecureStore fake;
    fake.storage->failingKeys.insert(QStringLiteral("access_token"));
    QVERIFY_THROWS_EXCEPTION(SecureStorageException, waitTask(fake.store->readToken()));
    // With the refusal lifted, the same read reports absence. The two outcomes stay apart: an
    // exception means unknown, an empty optional means not stored.
    fake.storage->failingKeys.clear();
    QCOMPARE(waitTask(fake.store->readToken()), std::nullopt);
}

void SecureStoreTest::unavailablePluginFailsEveryOperation()
{
    // A store may be made without a storage behind it. Construction succeeds and the operations
    // throw, so callers handle this like any other keyring failure.
    SecureStore store(nullptr);
    QVERIFY_THROWS_EXCEPTION(SecureStorageException, waitTask(store.readToken()));
    QVERIFY_THROWS_EXCEPTION(SecureStorageException, waitTask(store.writeFingerprint(QStringLiteral("x"))));
    QVERIFY_THROWS_EXCEPTION(SecureStorageException, waitTask(store.clearSession()));
}

void SecureStoreTest::keychainStoreIsSharedAcrossInstances()
{
    // What one instance writes, another over the same service reads: the value lives in the OS store.
    waitTask(_store->writeFingerprint(QStringLiteral("feedfacefeedfacefeedfacefeedface")));
    // The second store has its own storage object and an empty memory, so only the service name
    // connects it with the first.
    SecureStore other(std::make_shared<KeychainSecureStorage>(_service));
    QCOMPARE(waitTask(other.readFingerprint()), QStringLiteral("feedfacefeedfacefeedfacefeedface"));
    // The same key under another service name is a different entry and reads as absent.
    SecureStore elsewhere(std::make_shared<KeychainSecureStorage>(_service + QStringLiteral("-other")));
    QCOMPARE(waitTask(elsewhere.readFingerprint()), std::nullopt);
}

void SecureStoreTest::keyringWithoutServiceFailsInsteadOfReadingAbsent()
{
    // A process whose session bus is gone: the read must fail, not look like a missing token.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the child's environment is changed, so the cases in this process keep their working
    // bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read-token"), _service});
    QVERIFY(child.waitForFinished(60000));
    // The child prints one word. Getting "absent" here would mean that a dead keyring looks like a
    // signed-out user.
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("failed"));
}

void SecureStoreTest::keyringIsAskedOncePerKey_data()
{
    QTest::addColumn<QString>("before"); // what happened to the key before the two reads
    QTest::addColumn<std::optional<QString>>("value");
    QTest::addColumn<int>("keyringReads");
    using O = std::optional<QString>;
    QTest::newRow("written by this store: no read at all") << "write" << O(QStringLiteral("tok-1")) << 0;
    QTest::newRow("written empty by this store") << "write empty" << O(QString()) << 0;
    // Stands for another process by using a second store, whose write this store cannot know
    // about.
    QTest::newRow("written by another process: read once") << "elsewhere" << O(QStringLiteral("tok-1")) << 1;
    // Absence is remembered like a value, so the second read does not go to the keyring either.
    QTest::newRow("never written: absence read once") << "nothing" << O() << 1;
    // Unlike a write, a removal leaves nothing in memory, so the next read asks once and then
    // remembers the absence.
    QTest::newRow("deleted: read once, absent") << "write, remove" << O() << 1;
    QTest::newRow("rewritten: the new value, no read") << "write, write" << O(QStringLiteral("tok-2")) << 0;
}

void SecureStoreTest::keyringIsAskedOncePerKey()
{
    QFETCH(QString, before);
    QFETCH(std::optional<QString>, value);
    QFETCH(int, keyringReads);
    // Wraps the real keyring and counts the reads that pass through it. The check through
    // inKeyring() goes past the wrapper and is not counted.
    auto counting = std::make_shared<CountingSecureStorage>(_keychain);
    SecureStore store(counting);
    if (before == "write")
        waitTask(store.writeToken(QStringLiteral("tok-1")));
    else if (before == "write empty")
        waitTask(store.writeToken(QString()));
    else if (before == "elsewhere")
        waitTask(SecureStore(std::make_shared<KeychainSecureStorage>(_service))
                     .writeToken(QStringLiteral("tok-1")));
    else if (before == "write, remove") {
        waitTask(store.writeToken(QStringLiteral("tok-1")));
        waitTask(store.remove(k::kAccessToken));
    } else if (before == "write, write") {
        waitTask(store.writeToken(QStringLiteral("tok-1")));
        waitTask(store.writeToken(QStringLiteral("tok-2")));
    }

    QCOMPARE(waitTask(store.readToken()), value);
    // The second identical read is the point of the case: a store without a copy would count two
    // reads here.
    QCOMPARE(waitTask(store.readToken()), value);
    QCOMPARE(counting->reads, keyringReads);
    // The copy answers what the keyring holds.
    QCOMPARE(inKeyring(k::kAccessToken), value);
}

void SecureStoreTest::failuresLeaveNothingInMemory()
{
    FakeSecureStore fake;
    // Counts the entries in the fake's log, which include the reads that were refused.
    const auto readsOfToken = [&] { return fake.storage->calls.count(QStringLiteral("read:access_token")); };

    // A failed read is asked again; the answer after it is kept.
    fake.storage->failingKeys.insert(QStringLiteral("access_token"));
    QVERIFY_THROWS_EXCEPTION(SecureStorageException, waitTask(fake.store->readToken()));
    QVERIFY_THROWS_EXCEPTION(SecureStorageException, waitTask(fake.store->readToken()));
    QCOMPARE(readsOfToken(), 2);
    fake.storage->failingKeys.clear();
    // Puts the value straight into the fake, past the store, so the store can learn of it only by
    // asking again.
    fake.storage->values.insert(QStringLiteral("access_token"), QStringLiteral("tok-1"));
    QCOMPARE(waitTask(fake.store->readToken()), QStringLiteral("tok-1"));
    QCOMPARE(waitTask(fake.store->readToken()), QStringLiteral("tok-1"));
    // The two failed reads and the first successful one make three. The last read was answered
    // from memory.
    QCOMPARE(readsOfToken(), 3);

    // A failed write keeps neither the new value nor the old one: the keyring is asked what it holds.
    fake.storage->failingKeys.insert(QStringLiteral("access_token"));
    QVERIFY_THROWS_EXCEPTION(SecureStorageException,
                             waitTask(fake.store->writeToken(QStringLiteral("tok-2"))));
    fake.storage->failingKeys.clear();
    // After the refused write the store can rely on neither tok-2 nor its copy of tok-1, so it
    // asks for the fourth time and finds the old value still there.
    QCOMPARE(waitTask(fake.store->readToken()), QStringLiteral("tok-1"));
    QCOMPARE(readsOfToken(), 4);

    // A failed delete, likewise.
    fake.storage->failingKeys.insert(QStringLiteral("access_token"));
    QVERIFY_THROWS_EXCEPTION(SecureStorageException, waitTask(fake.store->remove(k::kAccessToken)));
    fake.storage->failingKeys.clear();
    // The refused delete left the token in the keyring. Reporting it as absent would be wrong, so
    // this is the fifth read.
    QCOMPARE(waitTask(fake.store->readToken()), QStringLiteral("tok-1"));
    QCOMPARE(readsOfToken(), 5);
}

void SecureStoreTest::readAnsweredAfterAWriteKeepsTheWrite()
{
    auto storage = std::make_shared<SlowReadStorage>();
    storage->values.insert(QStringLiteral("access_token"), QStringLiteral("tok-old"));
    SecureStore store(storage);
    // The task starts running at the call: it has already fetched tok-old and now waits at the
    // gate.
    QCoro::Task<std::optional<QString>> early = store.readToken(); // waits for the keyring
    // Writes do not pass the gate, so this one lands while the read is still waiting.
    waitTask(store.writeToken(QStringLiteral("tok-new")));
    storage->letGo.resolve();
    // The early caller still gets what the keyring held when it asked.
    QCOMPARE(waitTask(std::move(early)), QStringLiteral("tok-old"));
    // The late answer did not replace what was written after it was asked.
    QCOMPARE(waitTask(store.readToken()), QStringLiteral("tok-new"));
    // One read in all shows that the last answer came from the copy left by the write.
    QCOMPARE(storage->calls.count(QStringLiteral("read:access_token")), 1);
}

void SecureStoreTest::signOutAndWipeForgetTheCopy_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("tokenInKeyring");
    QTest::newRow("sign-out") << "clearSession" << false;
    // The refused delete leaves the token in the keyring, so a later read finds it again although
    // the sign-out was tried.
    QTest::newRow("sign-out whose delete fails") << "failing clearSession" << true;
    // Dropping the copies touches memory only, so the keyring still has the token.
    QTest::newRow("wipe") << "forgetCopies" << true;
}

void SecureStoreTest::signOutAndWipeForgetTheCopy()
{
    QFETCH(QString, step);
    QFETCH(bool, tokenInKeyring);
    auto counting = std::make_shared<CountingSecureStorage>(_keychain);
    SecureStore store(counting);
    waitTask(store.writeToken(QStringLiteral("tok-1")));
    waitTask(store.writeBiometricCredentials(QStringLiteral("sara"), QStringLiteral("pw")));
    waitTask(store.writeFingerprint(QStringLiteral("0123456789abcdef0123456789abcdef")));
    QVERIFY(waitTask(store.readBiometricCredentials()).has_value());
    // The biometric pair was just read without reaching the keyring, which proves that the copies
    // exist before the step under test.
    QCOMPARE(counting->reads, 0);

    if (step == "clearSession") {
        waitTask(store.clearSession());
    } else if (step == "failing clearSession") {
        // From here on removals fail, yet the copies have to go all the same.
        counting->refuseRemoves = true;
        QVERIFY_THROWS_EXCEPTION(SecureStorageException, waitTask(store.clearSession()));
    } else {
        store.forgetCopies();
    }

    // Every key is asked of the keyring again, once, and reads what the keyring holds.
    QCOMPARE(waitTask(store.readToken()), tokenInKeyring ? std::optional<QString>(u"tok-1"_s) : std::nullopt);
    const auto pair = waitTask(store.readBiometricCredentials());
    QVERIFY(pair.has_value());
    QCOMPARE(pair->password, u"pw"_s);
    QCOMPARE(waitTask(store.readFingerprint()), u"0123456789abcdef0123456789abcdef"_s);
    // The four reads are the token, the two parts of the biometric pair and the fingerprint. The
    // last three are asked again even after a sign-out that leaves them stored, so the step drops
    // copies beyond the keys it deletes.
    QCOMPARE(counting->reads, 4);
    waitTask(store.readToken());
    waitTask(store.readBiometricCredentials());
    // The repeated reads add nothing, so the copies have been built up again.
    QCOMPARE(counting->reads, 4);
}

void SecureStoreTest::thePlatformKeyringLoadsWithTheFirstCallAfterTheFirstFrame()
{
    // The host registers the keyring plug-in to be loaded on its first use.
    PlatformRegistry& registry = PlatformRegistry::instance();
    registry.clear();
    int loads = 0;
    // The loader runs on first use and then registers the real storage under the same name, where
    // later lookups find it.
    registry.addDeferred(QStringLiteral("secure_storage"), [this, &loads] {
        ++loads;
        PlatformRegistry::instance().add(QStringLiteral("secure_storage"), _keychain);
    });
    // Written straight to the keychain object, so that the registry is not used and nothing is
    // loaded yet.
    waitTask(_keychain->write(QString(k::kAccessToken), QStringLiteral("tok-1")));

    // Start-up asks for the token while its first frame is still to come: nothing loads until it is drawn.
    afterFirstFrame::hold();
    const std::shared_ptr<SecureStore> store = SecureStore::fromPlatform();
    QCoro::Task<std::optional<QString>> token = store->readToken();
    // A write is started during the hold as well, to show that it waits like the read and is not
    // lost.
    QCoro::Task<> fingerprint = store->writeFingerprint(QStringLiteral("feedfacefeedfacefeedfacefeedface"));
    QCOMPARE(loads, 0);
    afterFirstFrame::release();
    QCOMPARE(waitTask(std::move(token)), QStringLiteral("tok-1"));
    waitTask(std::move(fingerprint));
    QCOMPARE(inKeyring(QString(k::kDeviceFingerprint)), QStringLiteral("feedfacefeedfacefeedfacefeedface"));
    // Two operations were waiting, but they share a single load.
    QCOMPARE(loads, 1);

    // Once the frame is drawn, a store made later reaches the keyring at once.
    QCOMPARE(waitTask(SecureStore::fromPlatform()->readToken()), QStringLiteral("tok-1"));
    QCOMPARE(loads, 1);
    registry.clear();
}

// `--read-token <service>`: reads the token once and prints "absent", "present" or "failed".
static int readTokenOnce(const QString& service)
{
    // A fresh store has no copy, so the answer has to come from the keyring service.
    SecureStore store(std::make_shared<KeychainSecureStorage>(service));
    try {
        const auto token = waitTask(store.readToken());
        std::puts(token ? "present" : "absent");
    } catch (const SecureStorageException&) {
        // The exit code is 0 in this case too, so the parent has to go by the printed word.
        std::puts("failed");
    }
    return 0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Needs exactly the flag and a service name. Other arguments go on to Qt Test, which reads its
    // own options from them.
    if (argc == 3 && QByteArray(argv[1]) == "--read-token")
        return readTokenOnce(QString::fromLocal8Bit(argv[2]));
    SecureStoreTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_secure_store.moc"
