/*
 * Seals and opens offline payloads with AES-256-GCM under one device key kept in the secure store.
 * The text calls go through the byte calls, which pass on to the bound calls with empty associated
 * data; there _key supplies the key and the static seal or open does the work. _key caches the key
 * after its first load and, under a lock, makes one when none is usable. Sealing reports failure
 * by exception, while opening answers with nothing for a blob that does not verify or a key that
 * could not be read.
 */
#include "core/offline/offline_crypto.h"

#include "core/diag/diag.h"
#include "core/storage/secure_store.h"

#include <QLibrary>
#include <QStringDecoder>
#include <openssl/evp.h>
#include <openssl/opensslv.h>
#include <openssl/rand.h>
#include <optional>
#include <stdexcept>

namespace quorvel {

namespace {

// The cryptography library's functions this file calls, bound when the first payload is sealed or
// opened: the library is loaded then rather than with the application, so the first frame of the
// program does not wait for it (it is large, and the signed-out start never seals anything).
struct Crypto {
    decltype(&::EVP_CIPHER_CTX_new) contextNew;
    decltype(&::EVP_CIPHER_CTX_free) contextFree;
    decltype(&::EVP_CIPHER_CTX_ctrl) contextControl;
    decltype(&::EVP_aes_256_gcm) aes256Gcm;
    decltype(&::EVP_EncryptInit_ex) encryptInit;
    decltype(&::EVP_EncryptUpdate) encryptUpdate;
    decltype(&::EVP_EncryptFinal_ex) encryptFinal;
    decltype(&::EVP_DecryptInit_ex) decryptInit;
    decltype(&::EVP_DecryptUpdate) decryptUpdate;
    decltype(&::EVP_DecryptFinal_ex) decryptFinal;
    decltype(&::RAND_bytes) randomBytes;

    static const Crypto& get();
};

std::optional<Crypto> bindCrypto()
{
#ifdef Q_OS_WIN
    // The major version comes from the headers compiled against, because the signatures above
    // belong to it: 3 gives libcrypto-3-x64.
    QLibrary library(QStringLiteral("libcrypto-%1-x64").arg(OPENSSL_VERSION_MAJOR));
#else
    QLibrary library(QStringLiteral("crypto"), OPENSSL_VERSION_MAJOR);
#endif
    bool complete = true;
    const auto bind = [&library, &complete]<typename F>(F& function, const char* name) {
        function = reinterpret_cast<F>(library.resolve(name));
        complete = complete && function;
    };
    Crypto c{};
    bind(c.contextNew, "EVP_CIPHER_CTX_new");
    bind(c.contextFree, "EVP_CIPHER_CTX_free");
    bind(c.contextControl, "EVP_CIPHER_CTX_ctrl");
    bind(c.aes256Gcm, "EVP_aes_256_gcm");
    bind(c.encryptInit, "EVP_EncryptInit_ex");
    bind(c.encryptUpdate, "EVP_EncryptUpdate");
    bind(c.encryptFinal, "EVP_EncryptFinal_ex");
    bind(c.decryptInit, "EVP_DecryptInit_ex");
    bind(c.decryptUpdate, "EVP_DecryptUpdate");
    bind(c.decryptFinal, "EVP_DecryptFinal_ex");
    bind(c.randomBytes, "RAND_bytes");
    if (!complete)
        return std::nullopt;
    // The pointers outlive the local QLibrary: its destructor does not unload the library.
    return c;
}

// Bound once for the process, from whichever thread seals first.
const Crypto& Crypto::get()
{
    // The language runs this initialisation once even when threads race for it. A failed binding
    // is kept too, so later calls throw without trying the load again.
    static const std::optional<Crypto> bound = bindCrypto();
    if (!bound)
        throw std::runtime_error("The cryptography library cannot be loaded");
    return *bound;
}

// Frees the context on exceptions and early returns as well; a copy would free it twice, hence the
// deleted copies.
struct CipherContext {
    CipherContext() : ctx(Crypto::get().contextNew())
    {
        if (!ctx)
            throw std::runtime_error("Cannot create a cipher context");
    }
    ~CipherContext() { Crypto::get().contextFree(ctx); }
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;

    EVP_CIPHER_CTX* ctx;
};

auto* bytes(QByteArray& a)
{
    return reinterpret_cast<unsigned char*>(a.data());
}

const auto* bytes(const QByteArray& a)
{
    return reinterpret_cast<const unsigned char*>(a.constData());
}

QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    if (Crypto::get().randomBytes(bytes(out), count) != 1)
        throw std::runtime_error("The secure random source failed");
    return out;
}

// Strict decoding: by default Qt skips characters outside the alphabet, which would turn a damaged
// text into different bytes.
std::optional<QByteArray> fromBase64(const QString& text)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

std::optional<QString> fromUtf8(const QByteArray& data)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Associated data goes in as an update without output; none at all is the same as empty.
template <typename Update>
bool addAssociated(Update update, EVP_CIPHER_CTX* ctx, const QByteArray& associatedData)
{
    int ignored = 0;
    return associatedData.isEmpty() ||
           update(ctx, nullptr, &ignored, bytes(associatedData), int(associatedData.size())) == 1;
}

} // namespace

OfflineCrypto::OfflineCrypto(std::shared_ptr<SecureStore> secureStore) : _secureStore(std::move(secureStore))
{
}

// The result is nonce (12), ciphertext, tag (16). GCM keeps the length of the plain text, so 100
// bytes become 128 and an empty input 28. Each call draws a fresh nonce, since repeating one under
// the same key breaks GCM.
QByteArray OfflineCrypto::seal(const QByteArray& key, const QByteArray& plain,
                               const QByteArray& associatedData)
{
    if (key.size() != kKeyLength)
        throw std::runtime_error("The offline key is not 32 bytes long");
    QByteArray out(kNonceLength + plain.size() + kTagLength, Qt::Uninitialized);
    const QByteArray nonce = randomBytes(kNonceLength);
    std::copy(nonce.cbegin(), nonce.cend(), out.begin());

    const Crypto& f = Crypto::get();
    CipherContext c;
    unsigned char* body = bytes(out) + kNonceLength;
    int written = 0;
    int tail = 0;
    // GCM fixes the order: key and nonce, associated data, text, final, and the tag can be read
    // only after that. The first failing step ends the chain.
    if (f.encryptInit(c.ctx, f.aes256Gcm(), nullptr, bytes(key), bytes(nonce)) != 1 ||
        !addAssociated(f.encryptUpdate, c.ctx, associatedData) ||
        f.encryptUpdate(c.ctx, body, &written, bytes(plain), int(plain.size())) != 1 ||
        f.encryptFinal(c.ctx, body + written, &tail) != 1 ||
        f.contextControl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagLength, body + plain.size()) != 1)
        throw std::runtime_error("Encryption failed");
    return out;
}

// Splits the blob as seal laid it out; 28 bytes is the shortest that holds a nonce and a tag. A
// wrong key length gives nothing here, where seal throws.
std::optional<QByteArray> OfflineCrypto::open(const QByteArray& key, const QByteArray& sealed,
                                              const QByteArray& associatedData)
{
    if (key.size() != kKeyLength || sealed.size() < kNonceLength + kTagLength)
        return std::nullopt;
    const qsizetype length = sealed.size() - kNonceLength - kTagLength;
    const unsigned char* nonce = bytes(sealed);
    const unsigned char* body = nonce + kNonceLength;
    QByteArray tag = sealed.right(kTagLength);
    QByteArray plain(length, Qt::Uninitialized);

    const Crypto& f = Crypto::get();
    CipherContext c;
    int written = 0;
    int tail = 0;
    // decryptUpdate writes text that is not yet verified; the final step checks the tag, which
    // must be set before it. On a mismatch plain is dropped with the return.
    if (f.decryptInit(c.ctx, f.aes256Gcm(), nullptr, bytes(key), nonce) != 1 ||
        !addAssociated(f.decryptUpdate, c.ctx, associatedData) ||
        f.decryptUpdate(c.ctx, bytes(plain), &written, body, int(length)) != 1 ||
        f.contextControl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagLength, bytes(tag)) != 1 ||
        f.decryptFinal(c.ctx, bytes(plain) + written, &tail) != 1)
        return std::nullopt;
    return plain;
}

// Gives the cached key, the stored one or a new one, in that order. The length is not checked
// here: _usableKey does that for sealing, and open refuses a wrong length itself.
QCoro::Task<QByteArray> OfflineCrypto::_key()
{
    // Copies: QCoro moves from whatever lvalue is co_returned, which would empty the cache.
    if (_cachedKey)
        co_return QByteArray(*_cachedKey);
    const AsyncLock::Guard guard = co_await _keyLock.lock();
    if (_cachedKey)
        co_return QByteArray(*_cachedKey);

    // A read failure (locked or missing keyring) passes on: making a key now would replace the one
    // that seals everything already stored.
    std::optional<QString> stored;
    try {
        stored = co_await _secureStore->read(secure_keys::kOfflineStoreKey);
    } catch (const std::exception& error) {
        diag(QStringLiteral("offline"), QStringLiteral("key.read.FAIL"),
             QString::fromStdString(error.what()));
        throw;
    }
    if (stored && !stored->isEmpty()) {
        // Text that decodes is kept as the key even at a wrong length, and _usableKey then throws;
        // text that does not decode falls through to a new key.
        if (const std::optional<QByteArray> key = fromBase64(*stored)) {
            _cachedKey = *key;
            co_return *key;
        }
    }
    const QByteArray key = randomBytes(kKeyLength);
    // Written before it is cached: if the write throws, nothing is sealed under a key that would
    // be lost with the process.
    co_await _secureStore->write(secure_keys::kOfflineStoreKey, QString::fromLatin1(key.toBase64()));
    // Anything sealed under an earlier key stays unreadable from here on.
    diag(QStringLiteral("offline"), QStringLiteral("key.created"),
         stored && !stored->isEmpty() ? QStringLiteral("replaced=unreadable")
                                      : QStringLiteral("replaced=none"));
    _cachedKey = key;
    co_return key;
}

QCoro::Task<QByteArray> OfflineCrypto::_usableKey()
{
    const QByteArray key = co_await _key();
    if (key.size() != kKeyLength)
        throw std::runtime_error("The stored offline key is not 32 bytes long");
    co_return key;
}

// Lets a caller tell a key failure from an unreadable blob, which the decrypt calls report alike.
QCoro::Task<> OfflineCrypto::ensureKey()
{
    co_await _usableKey();
}

QCoro::Task<QByteArray> OfflineCrypto::encryptBytes(QByteArray plain)
{
    co_return co_await encryptBytesBound(std::move(plain), {});
}

QCoro::Task<QByteArray> OfflineCrypto::encryptBytesBound(QByteArray plain, QByteArray associatedData)
{
    const QByteArray key = co_await _usableKey();
    co_return seal(key, plain, associatedData);
}

// Base64 lets a text column hold the blob: "hi" is 2 bytes, 30 sealed, 40 characters.
QCoro::Task<QString> OfflineCrypto::encrypt(QString text)
{
    const QByteArray sealed = co_await encryptBytes(text.toUtf8());
    co_return QString::fromLatin1(sealed.toBase64());
}

QCoro::Task<std::optional<QByteArray>> OfflineCrypto::decryptBytes(QByteArray sealed)
{
    co_return co_await decryptBytesBound(std::move(sealed), {});
}

QCoro::Task<std::optional<QByteArray>> OfflineCrypto::decryptBytesBound(QByteArray sealed,
                                                                        QByteArray associatedData)
{
    QByteArray key;
    try {
        // A key error ends here and looks like an unreadable blob; OfflineStore calls ensureKey
        // first where that would mark rows as failed.
        key = co_await _key();
    } catch (...) {
        co_return std::nullopt;
    }
    co_return open(key, sealed, associatedData);
}

QCoro::Task<std::optional<QString>> OfflineCrypto::decrypt(QString text)
{
    const std::optional<QByteArray> sealed = fromBase64(text);
    if (!sealed)
        co_return std::nullopt;
    const std::optional<QByteArray> plain = co_await decryptBytes(*sealed);
    if (!plain)
        co_return std::nullopt;
    co_return fromUtf8(*plain);
}

} // namespace quorvel
