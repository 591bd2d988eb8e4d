/*
 * Seals text and bytes with OfflineCrypto and checks the result from outside: blobs are opened
 * again with plain OpenSSL calls, and the key is read from the store that holds it. The tests of
 * blobs and of the key's life use a keyring store made under a new service name for every run, so
 * the first encrypt has to make a key. A second OfflineCrypto over the same service stands for a
 * restarted program. Key store failures run on an in-memory store, set up beforehand and inspected
 * afterwards.
 */
#include "core/diag/diag_log.h"
#include "core/offline/offline_crypto.h"
#include "core/storage/secure_store.h"
#include "fake_secure_store.h"
#include "offline_test_support.h"

#include <QTest>
#include <openssl/evp.h>

using namespace quorvel;
using namespace quorvel::testing;
namespace k = quorvel::secure_keys;

// Lets Qt Test carry the optional through QVariant, which addColumn and QFETCH in keyStoreStates
// need.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// AES-256-GCM opened with OpenSSL directly: nonce = first 12 bytes, tag = last 16, no associated data.
std::optional<QByteArray> openIndependently(const QByteArray& key, const QByteArray& blob)
{
    // 12 bytes of nonce plus 16 of tag. A blob of exactly 28 bytes is valid and holds empty text,
    // so only shorter ones are turned away before the slicing.
    if (blob.size() < 28)
        return std::nullopt;
    const QByteArray nonce = blob.left(12);
    const QByteArray body = blob.mid(12, blob.size() - 28);
    QByteArray tag = blob.right(16);
    QByteArray plain(body.size(), '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    int tail = 0;
    const auto u = [](const QByteArray& a) { return reinterpret_cast<const unsigned char*>(a.constData()); };
    // The order matters to OpenSSL: the cipher, then the nonce length, then key and nonce, and the
    // tag before the final call, which is the step that checks it. The chain stops at the first
    // call that fails; the bytes in plain count for nothing until the final call succeeds.
    const bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) == 1 &&
                    EVP_DecryptInit_ex(ctx, nullptr, nullptr, u(key), u(nonce)) == 1 &&
                    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &n, u(body),
                                      int(body.size())) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1 &&
                    EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + n, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return std::nullopt;
    return plain;
}

} // namespace

// The cipher against the real OS keyring; failures of the key store come from the in-memory fake.
class PayloadCipherTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void sealedBlobIsNonceCipherTextTag_data();
    void sealedBlobIsNonceCipherTextTag();
    void sameTextSealsDifferentlyEachTime();
    void alteredOrCutBlobOpensToNothing_data();
    void alteredOrCutBlobOpensToNothing();
    void malformedTextFormOpensToNothing_data();
    void malformedTextFormOpensToNothing();
    void keyIsMadeOnceAndOutlivesTheProcess();
    void lostKeyIsReplacedAndOldDataOpensToNothing();
    void concurrentFirstUsesShareOneKey();
    void keyStoreStates_data();
    void keyStoreStates();

private:
    QString _service;
    std::shared_ptr<SecureStore> _keyring;
};

// Qt Test calls this before each test function and, for data-driven ones, before each row, so no
// row sees a key left by another.
void PayloadCipherTest::init()
{
    _service = uniqueKeyringService();
    _keyring = keyringStore(_service);
}

void PayloadCipherTest::cleanup()
{
    waitTask(_keyring->remove(k::kOfflineStoreKey));
}

void PayloadCipherTest::sealedBlobIsNonceCipherTextTag_data()
{
    QTest::addColumn<QString>("text");
    // Seals to 28 bytes, nonce and tag alone. A null QString compares equal to an empty one, so
    // decrypt may give back either.
    QTest::newRow("empty text: the shortest blob") << QString();
    QTest::newRow("one letter") << QStringLiteral("a");
    QTest::newRow("JSON body") << QStringLiteral(R"({"pageNumber":3,"annotationDataJson":"{\"x\":1}"})");
    QTest::newRow("Arabic text") << QStringLiteral("ملاحظة على البند الثالث");
    QTest::newRow("long text") << QString(5000, QLatin1Char('z'));
}

void PayloadCipherTest::sealedBlobIsNonceCipherTextTag()
{
    QFETCH(QString, text);
    OfflineCrypto crypto(_keyring);
    const QString sealed = waitTask(crypto.encrypt(text));

    // Strict decoding: without this flag Qt skips characters outside the alphabet, and stray ones
    // in the sealed text would pass this step.
    const auto decoded =
        QByteArray::fromBase64Encoding(sealed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QVERIFY(decoded);
    QCOMPARE(decoded.decoded.toBase64(), sealed.toLatin1()); // standard alphabet with padding
    QCOMPARE(decoded.decoded.size(), text.toUtf8().size() + 28);

    // Read after encrypt, since the first use puts the key there. It is kept as Base64 text of 32
    // bytes, the AES-256 key size.
    const std::optional<QString> storedKey = waitTask(_keyring->read(k::kOfflineStoreKey));
    QVERIFY(storedKey);
    const QByteArray key = QByteArray::fromBase64(storedKey->toLatin1());
    QCOMPARE(key.size(), 32);
    QCOMPARE(openIndependently(key, decoded.decoded), std::optional<QByteArray>(text.toUtf8()));
    QCOMPARE(waitTask(crypto.decrypt(sealed)), std::optional<QString>(text));

    const QByteArray raw = waitTask(crypto.encryptBytes(text.toUtf8()));
    QCOMPARE(raw.size(), text.toUtf8().size() + 28);
    QCOMPARE(openIndependently(key, raw), std::optional<QByteArray>(text.toUtf8()));
    QCOMPARE(waitTask(crypto.decryptBytes(raw)), std::optional<QByteArray>(text.toUtf8()));
}

void PayloadCipherTest::sameTextSealsDifferentlyEachTime()
{
    OfflineCrypto crypto(_keyring);
    const QString a = waitTask(crypto.encrypt(QStringLiteral("same")));
    const QString b = waitTask(crypto.encrypt(QStringLiteral("same")));
    QVERIFY(a != b);
    // The first 12 bytes are the nonce. GCM must not use one twice under the same key: a repeat
    // reveals the XOR of the two texts.
    QCOMPARE(QByteArray::fromBase64(a.toLatin1()).left(12) == QByteArray::fromBase64(b.toLatin1()).left(12),
             false);
    QCOMPARE(waitTask(crypto.decrypt(a)), std::optional<QString>(QStringLiteral("same")));
    QCOMPARE(waitTask(crypto.decrypt(b)), std::optional<QString>(QStringLiteral("same")));
}

void PayloadCipherTest::alteredOrCutBlobOpensToNothing_data()
{
    QTest::addColumn<int>("flipAt"); // byte index to flip; negative counts from the end
    QTest::addColumn<int>("cut");    // bytes removed from the end (-1: one byte appended)
    QTest::newRow("first nonce byte") << 0 << 0;
    QTest::newRow("last nonce byte") << 11 << 0;
    QTest::newRow("first cipher text byte") << 12 << 0;
    // The text sealed below is 20 bytes, so the blob has 48: nonce 0 to 11, cipher text 12 to 31,
    // tag 32 to 47. Here -17 becomes 48 - 17 = 31, and -16 in the next row becomes 32.
    QTest::newRow("last cipher text byte") << -17 << 0;
    QTest::newRow("first tag byte") << -16 << 0;
    QTest::newRow("last tag byte") << -1 << 0;
    // 999 means no flip, so the changed length is the only damage in these two rows.
    QTest::newRow("one byte short") << 999 << 1;
    QTest::newRow("one byte extra") << 999 << -1;
}

void PayloadCipherTest::alteredOrCutBlobOpensToNothing()
{
    QFETCH(int, flipAt);
    QFETCH(int, cut);
    OfflineCrypto crypto(_keyring);
    QByteArray blob = waitTask(crypto.encryptBytes("minutes of the board"));
    if (flipAt != 999) {
        const qsizetype at = flipAt < 0 ? blob.size() + flipAt : flipAt;
        // XOR with 1 changes the byte whatever its value; writing a fixed byte could by chance
        // leave it as it was.
        blob[at] = char(blob[at] ^ 0x01);
    }
    if (cut > 0)
        blob.chop(cut);
    if (cut < 0)
        blob.append('\0');
    QCOMPARE(waitTask(crypto.decryptBytes(blob)), std::nullopt);
    QCOMPARE(waitTask(crypto.decrypt(QString::fromLatin1(blob.toBase64()))), std::nullopt);
}

void PayloadCipherTest::malformedTextFormOpensToNothing_data()
{
    QTest::addColumn<QString>("sealed");
    QTest::addColumn<bool>("sealInvalidUtf8"); // replace `sealed` by a real blob of bytes that are not UTF-8
    QTest::newRow("not Base64") << QStringLiteral("this is not base64!") << false;
    QTest::newRow("empty text") << QString() << false;
    QTest::newRow("27 bytes") << QString::fromLatin1(QByteArray(27, 'x').toBase64()) << false;
    QTest::newRow("plain JSON left in a column") << QStringLiteral(R"({"id":1})") << false;
    QTest::newRow("sealed bytes that are not UTF-8") << QString() << true;
}

void PayloadCipherTest::malformedTextFormOpensToNothing()
{
    QFETCH(QString, sealed);
    QFETCH(bool, sealInvalidUtf8);
    OfflineCrypto crypto(_keyring);
    if (sealInvalidUtf8) {
        // 0xff and 0xfe cannot occur in UTF-8, and 0xc3 opens a two-byte sequence that is not
        // completed. The blob is properly sealed, so the refusal below has to come from the step
        // that turns bytes into text.
        const QByteArray blob = waitTask(crypto.encryptBytes(QByteArray("\xff\xfe\xc3", 3)));
        QVERIFY(waitTask(crypto.decryptBytes(blob)).has_value()); // the bytes themselves open
        sealed = QString::fromLatin1(blob.toBase64());
    }
    QCOMPARE(waitTask(crypto.decrypt(sealed)), std::nullopt);
}

void PayloadCipherTest::keyIsMadeOnceAndOutlivesTheProcess()
{
    QCOMPARE(waitTask(_keyring->read(k::kOfflineStoreKey)), std::nullopt);
    QString sealed;
    {
        OfflineCrypto first(_keyring);
        sealed = waitTask(first.encrypt(QStringLiteral("agenda note")));
    }
    const std::optional<QString> key = waitTask(_keyring->read(k::kOfflineStoreKey));
    QVERIFY(key);

    // A new instance over a new connection to the keyring: what a restart sees.
    OfflineCrypto second(keyringStore(_service));
    QCOMPARE(waitTask(second.decrypt(sealed)), std::optional<QString>(QStringLiteral("agenda note")));
    waitTask(second.encrypt(QStringLiteral("more")));
    QCOMPARE(waitTask(_keyring->read(k::kOfflineStoreKey)), key);
}

void PayloadCipherTest::lostKeyIsReplacedAndOldDataOpensToNothing()
{
    QString old;
    {
        OfflineCrypto before(_keyring);
        old = waitTask(before.encrypt(QStringLiteral("vote answers")));
    }
    const std::optional<QString> oldKey = waitTask(_keyring->read(k::kOfflineStoreKey));
    // Done between two instances, so that the one named after starts without a key in memory and
    // has to ask the keyring.
    waitTask(_keyring->remove(k::kOfflineStoreKey));

    OfflineCrypto after(_keyring);
    const QString fresh = waitTask(after.encrypt(QStringLiteral("new")));
    QCOMPARE(waitTask(after.decrypt(fresh)), std::optional<QString>(QStringLiteral("new")));
    QCOMPARE(waitTask(after.decrypt(old)), std::nullopt);
    const std::optional<QString> newKey = waitTask(_keyring->read(k::kOfflineStoreKey));
    QVERIFY(newKey);
    QVERIFY(newKey != oldKey);
}

void PayloadCipherTest::concurrentFirstUsesShareOneKey()
{
    OfflineCrypto crypto(_keyring);
    // Tasks start at once and all reach the keyring before the first answer comes back.
    std::vector<QCoro::Task<QString>> started;
    // If each task made its own key, the last write would win and items sealed under the other
    // keys could not be opened again.
    for (int i = 0; i < 6; ++i)
        started.push_back(crypto.encrypt(QStringLiteral("item %1").arg(i)));
    QStringList sealed;
    for (auto& task : started)
        sealed << waitTask(std::move(task));

    // A new instance knows only the key that ended up in the keyring, while the first one could
    // still open items with a key it holds in memory.
    OfflineCrypto restarted(keyringStore(_service));
    for (int i = 0; i < 6; ++i)
        QCOMPARE(waitTask(restarted.decrypt(sealed[i])),
                 std::optional<QString>(QStringLiteral("item %1").arg(i)));
}

void PayloadCipherTest::keyStoreStates_data()
{
    QTest::addColumn<std::optional<QString>>("stored"); // value under the key before the first use
    QTest::addColumn<bool>("readFails");
    QTest::addColumn<bool>("writeFails");
    QTest::addColumn<bool>("encryptWorks");
    QTest::addColumn<bool>("keyReplaced");

    const QString goodKey = QString::fromLatin1(QByteArray(32, '\x07').toBase64());
    const QString shortKey = QString::fromLatin1(QByteArray(16, '\x07').toBase64());
    using Opt = std::optional<QString>;
    QTest::newRow("absent: a key is made") << Opt() << false << false << true << true;
    // An optional that holds an empty string, unlike Opt() above, for which no entry is inserted.
    QTest::newRow("empty text: a key is made") << Opt(QString()) << false << false << true << true;
    QTest::newRow("not Base64: replaced by a new key")
        << Opt(QStringLiteral("%%%")) << false << false << true << true;
    QTest::newRow("stored key is used") << Opt(goodKey) << false << false << true << false;
    // Decodes well but has the wrong length. Encrypt throws and the entry stays, in contrast to
    // text that is not Base64.
    QTest::newRow("16-byte key: refused, kept") << Opt(shortKey) << false << false << false << false;
    // The stored key is good but cannot be read at the moment; a new one in its place would make
    // data sealed with it unreadable.
    QTest::newRow("locked keyring: refused, never replaced")
        << Opt(goodKey) << true << false << false << false;
    QTest::newRow("locked keyring, key absent: nothing made") << Opt() << true << false << false << false;
    QTest::newRow("write refused: no key in use") << Opt() << false << true << false << false;
}

void PayloadCipherTest::keyStoreStates()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(bool, readFails);
    QFETCH(bool, writeFails);
    QFETCH(bool, encryptWorks);
    QFETCH(bool, keyReplaced);

    const QString key = k::kOfflineStoreKey;
    auto storage = std::make_shared<KeyStoreWithFailures>();
    // Put straight into the fake's map, so that the write count shows what the cipher does and not
    // this set-up.
    if (stored)
        storage->values.insert(key, *stored);
    storage->readFails = readFails;
    storage->writeFails = writeFails;
    OfflineCrypto crypto(std::make_shared<SecureStore>(storage));
    // The log is shared by the whole process; entries from earlier rows would otherwise affect the
    // checks below.
    DiagLog::instance().clear();

    if (encryptWorks) {
        const QString sealed = waitTask(crypto.encrypt(QStringLiteral("x")));
        QCOMPARE(waitTask(crypto.decrypt(sealed)), std::optional<QString>(QStringLiteral("x")));
        QCOMPARE(QByteArray::fromBase64(storage->values.value(key).toLatin1()).size(), 32);
    } else {
        QVERIFY_THROWS_EXCEPTION(std::exception, waitTask(crypto.encrypt(QStringLiteral("x"))));
        QVERIFY_THROWS_EXCEPTION(std::exception, waitTask(crypto.ensureKey()));
        // 40 bytes leave room for nonce, tag and 12 bytes of text, so the blob is not too short.
        // Without a usable key decrypt gives nullopt where encrypt throws.
        QCOMPARE(waitTask(crypto.decrypt(QString::fromLatin1(QByteArray(40, 'a').toBase64()))), std::nullopt);
    }
    QCOMPARE(storage->writes > 0, keyReplaced);
    const QString log = DiagLog::instance().dump();
    QCOMPARE(log.contains(QLatin1String("key.created")), keyReplaced);
    QCOMPARE(log.contains(QLatin1String("key.read.FAIL")), readFails);
    QVERIFY(!log.contains(QString::fromLatin1(QByteArray(32, '\x07').toBase64()))); // never the key
    if (!keyReplaced)
        QCOMPARE(storage->values.value(key), stored.value_or(QString()));
}

QTEST_GUILESS_MAIN(PayloadCipherTest)
#include "tst_payload_cipher.moc"
