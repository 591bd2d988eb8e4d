/*
 * Checks how a device gets its lasting fingerprint and its readable name. Cases about keeping the
 * fingerprint use the real system keyring under a throwaway service name, while the others use an
 * in-memory fake whose values, calls and failures can be set or inspected. To imitate a restart,
 * the test starts its own executable with a special argument, and main() then prints the
 * fingerprint instead of running the tests. Names come from injected callbacks, so the results do
 * not depend on the machine.
 */
#include "core/device/device_identity.h"
#include "core/storage/secure_store.h"
#include "keychain_secure_storage.h"
#include "support/fake_secure_store.h"
#include "support/task_wait.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>
#include <cstdio>
#include <stdexcept>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Every keyring service a case used; cleanup() empties them, however the case ended.
QStringList& usedServices()
{
    static QStringList services;
    return services;
}

QString uniqueService()
{
    // The name is recorded before anything is written under it, so cleanup() knows of it even if
    // the case stops halfway.
    usedServices() << QStringLiteral("quorvel-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    return usedServices().constLast();
}

// Runs this same program as a new process, which shares nothing with the caller but the keyring.
QString fingerprintInChildProcess(const QString& service)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--fingerprint"), service});
    // A failure comes back as text instead of a fingerprint. It cannot match the 32-digit pattern
    // in the calling test, which then prints the child's error output.
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return QStringLiteral("child failed: ") + QString::fromLocal8Bit(child.readAllStandardError());
    return QString::fromLatin1(child.readAllStandardOutput().trimmed());
}

// The text is captured by value because the callback is stored in a data row and called long after
// this function has returned.
std::function<QString()> answer(const QString& text)
{
    return [text] { return text; };
}

std::function<QString()> failing()
{
    // The return type must be written out: a body that only throws would be deduced as void, which
    // does not fit a callback returning QString.
    return []() -> QString { throw std::runtime_error("no device information"); };
}

} // namespace

class DeviceIdentityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // Taking the list and leaving an empty one means the next cleanup does not go through the
        // same services again. Some cases have already removed their entry, so this also runs for
        // keys that are gone.
        for (const QString& service : std::exchange(usedServices(), {}))
            waitTask(KeychainSecureStorage(service).remove(QString(secure_keys::kDeviceFingerprint)));
    }

    void fingerprintIsMadeOnceAndKept();
    void fingerprintSurvivesARestart();
    void emptyStoredFingerprintIsReplaced();
    void storedFingerprintIsUsedAsItIs();
    void callersAskingAtOnceShareOneFingerprint();
    void storeFailureReachesTheCaller();
    void deviceNameFallsBack_data();
    void deviceNameFallsBack();
    void resolvedNameIsRemembered();
    void immediateNameDoesNotRemember();
    void versionText();
};

// The first call makes 32 lower-case hex digits and stores them; the second call and a direct read
// of the store must give the same text.
void DeviceIdentityTest::fingerprintIsMadeOnceAndKept()
{
    const QString service = uniqueService();
    auto store = std::make_shared<SecureStore>(std::make_shared<KeychainSecureStorage>(service));
    DeviceIdentity identity(store);
    const QString first = waitTask(identity.fingerprint());
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(first).hasMatch(), qPrintable(first));
    QCOMPARE(waitTask(identity.fingerprint()), first);
    QCOMPARE(waitTask(store->readFingerprint()), first);
    // A new installation (another store) gets another fingerprint.
    DeviceIdentity other(
        std::make_shared<SecureStore>(std::make_shared<KeychainSecureStorage>(uniqueService())));
    QVERIFY(waitTask(other.fingerprint()) != first);
    waitTask(store->remove(QString(secure_keys::kDeviceFingerprint)));
}

void DeviceIdentityTest::fingerprintSurvivesARestart()
{
    const QString service = uniqueService();
    const QString first = fingerprintInChildProcess(service);
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(first).hasMatch(), qPrintable(first));
    // The second child has no memory of the first, so equal results mean the first one saved its
    // fingerprint before it ended.
    QCOMPARE(fingerprintInChildProcess(service), first);
    // Sign-out does not touch it.
    auto store = std::make_shared<SecureStore>(std::make_shared<KeychainSecureStorage>(service));
    // Clearing the session must spare the fingerprint, or each sign-in would look like a new
    // device.
    waitTask(store->clearSession());
    QCOMPARE(waitTask(DeviceIdentity(store).fingerprint()), first);
    waitTask(store->remove(QString(secure_keys::kDeviceFingerprint)));
}

// An entry that exists but is empty counts as missing: a new fingerprint is made and written over
// it.
void DeviceIdentityTest::emptyStoredFingerprintIsReplaced()
{
    FakeSecureStore fake;
    fake.storage->values.insert(QStringLiteral("device_fingerprint"), QString());
    DeviceIdentity identity(fake.store);
    const QString made = waitTask(identity.fingerprint());
    QCOMPARE(made.size(), 32);
    QCOMPARE(fake.storage->values.value(QStringLiteral("device_fingerprint")), made);
}

// The stored text is not checked against the 32-digit form. Replacing an unusual value would
// change the identity of an installation that already has one.
void DeviceIdentityTest::storedFingerprintIsUsedAsItIs()
{
    FakeSecureStore fake;
    fake.storage->values.insert(QStringLiteral("device_fingerprint"),
                                QStringLiteral("made-by-an-earlier-version"));
    DeviceIdentity identity(fake.store);
    QCOMPARE(waitTask(identity.fingerprint()), QStringLiteral("made-by-an-earlier-version"));
    QVERIFY(!fake.storage->calls.contains(QStringLiteral("write:device_fingerprint")));
}

// Five requests overlap before a fingerprint exists. If each made its own, callers would hold
// different values and the last write would win.
void DeviceIdentityTest::callersAskingAtOnceShareOneFingerprint()
{
    const QString service = uniqueService();
    auto counting = std::make_shared<CountingSecureStorage>(std::make_shared<KeychainSecureStorage>(service));
    auto store = std::make_shared<SecureStore>(counting);
    DeviceIdentity identity(store);

    QStringList results;
    // Keeps the tasks alive until the results are in.
    std::vector<QCoro::Task<>> callers;
    for (int i = 0; i < 5; ++i) {
        // The pointers are passed as parameters, which are copied into the coroutine's frame.
        // Captures would belong to the temporary lambda, which is gone by the time the coroutine
        // resumes.
        callers.push_back([](DeviceIdentity* id, QStringList* out) -> QCoro::Task<> {
            *out << co_await id->fingerprint();
        }(&identity, &results));
    }
    // The tasks are not awaited one by one; this runs the event loop until the five have answered.
    QTRY_COMPARE(results.size(), 5);
    QCOMPARE(results.count(results.first()), 5);
    // One write for five callers shows that they waited for the same work, not merely that they
    // ended up with equal text.
    QCOMPARE(counting->writes, 1);
    // In the keyring itself, not only in the store's copy.
    QCOMPARE(waitTask(SecureStore(std::make_shared<KeychainSecureStorage>(service)).readFingerprint()),
             results.first());
    waitTask(store->remove(QString(secure_keys::kDeviceFingerprint)));
}

// A keyring error is passed on rather than covered by a made-up fingerprint, which would be lost
// at the next start.
void DeviceIdentityTest::storeFailureReachesTheCaller()
{
    FakeSecureStore fake;
    fake.storage->failingKeys.insert(QStringLiteral("device_fingerprint"));
    DeviceIdentity identity(fake.store);
    QVERIFY_THROWS_EXCEPTION(SecureStorageException, waitTask(identity.fingerprint()));
}

// The order is computer name, host name, then a fixed text. A callback that throws is treated like
// one that returns only white space.
void DeviceIdentityTest::deviceNameFallsBack_data()
{
    QTest::addColumn<std::function<QString()>>("computer");
    QTest::addColumn<std::function<QString()>>("host");
    QTest::addColumn<QString>("expected");
    // The ends are trimmed and each inner run of white space becomes one space, so "
    // BOARD\t\tLaptop \n 7 " gives "BOARD Laptop 7".
    QTest::newRow("computer name cleaned") << answer(QStringLiteral("  BOARD\t\tLaptop \n 7 "))
                                           << answer("host-1") << QStringLiteral("BOARD Laptop 7");
    QTest::newRow("blank computer name")
        << answer(QStringLiteral(" \t ")) << answer(QStringLiteral(" host-1 ")) << QStringLiteral("host-1");
    QTest::newRow("computer name fails")
        << failing() << answer(QStringLiteral("host-1")) << QStringLiteral("host-1");
    QTest::newRow("both blank") << answer(QStringLiteral("\t")) << answer(QStringLiteral("  "))
                                << QStringLiteral("Mobile device");
    QTest::newRow("both fail") << failing() << failing() << QStringLiteral("Mobile device");
}

void DeviceIdentityTest::deviceNameFallsBack()
{
    QFETCH(std::function<QString()>, computer);
    QFETCH(std::function<QString()>, host);
    QFETCH(QString, expected);
    FakeSecureStore fake;
    DeviceIdentity identity(fake.store, {.computerName = computer, .hostName = host});
    QCOMPARE(waitTask(identity.resolveDeviceName()), expected);
    // After resolving, the immediate getter gives the same name.
    QCOMPARE(identity.deviceName(), expected);
}

void DeviceIdentityTest::resolvedNameIsRemembered()
{
    FakeSecureStore fake;
    int reads = 0;
    QString name = QStringLiteral("First");
    // Both variables are captured by reference, so a second call of this callback would return the
    // new name and raise the counter.
    DeviceIdentity identity(fake.store, {.computerName =
                                             [&] {
                                                 ++reads;
                                                 return name;
                                             },
                                         .hostName = answer(QStringLiteral("host"))});
    QCOMPARE(waitTask(identity.resolveDeviceName()), QStringLiteral("First"));
    name = QStringLiteral("Renamed");
    QCOMPARE(waitTask(identity.resolveDeviceName()), QStringLiteral("First"));
    // One read in total: the second resolve answered from memory and did not ask again.
    QCOMPARE(reads, 1);
}

// Before resolving, deviceName() answers from the host name and asks anew each time, so it follows
// the change from host-a to host-b. Once resolved, it gives the remembered computer name.
void DeviceIdentityTest::immediateNameDoesNotRemember()
{
    FakeSecureStore fake;
    QString host = QStringLiteral("host-a");
    DeviceIdentity identity(
        fake.store, {.computerName = answer(QStringLiteral("PC-1")), .hostName = [&] { return host; }});
    QCOMPARE(identity.deviceName(), QStringLiteral("host-a"));
    host = QStringLiteral("host-b");
    QCOMPARE(identity.deviceName(), QStringLiteral("host-b"));
    QCOMPARE(waitTask(identity.resolveDeviceName()), QStringLiteral("PC-1"));
    QCOMPARE(identity.deviceName(), QStringLiteral("PC-1"));
}

void DeviceIdentityTest::versionText()
{
    FakeSecureStore fake;
    QCOMPARE(DeviceIdentity(fake.store).appVersion(), QStringLiteral("1.0.0"));
}

// `--fingerprint <service>`: prints this installation's fingerprint, as a fresh process would see it.
static int printFingerprint(const QString& service)
{
    DeviceIdentity identity(std::make_shared<SecureStore>(std::make_shared<KeychainSecureStorage>(service)));
    // Only the fingerprint goes to standard output, because the parent takes all of that output as
    // the answer; it trims the line end that puts() adds.
    std::puts(qPrintable(waitTask(identity.fingerprint())));
    return 0;
}

int main(int argc, char** argv)
{
    // Created before either branch: waiting for a task needs an event loop, and the child is
    // started from the application's own file path.
    QCoreApplication app(argc, argv);
    // Handled before qExec(), which would reject the argument as an unknown test option.
    if (argc == 3 && QByteArray(argv[1]) == "--fingerprint")
        return printFingerprint(QString::fromLocal8Bit(argv[2]));
    DeviceIdentityTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_device_identity.moc"
