#include "core/network/http/http_cache_store.h"

#include "core/diag/diag.h"
#include "core/network/http/cache_backend.h"
#include "core/network/http/http_types.h"
#include "core/offline/payload_cipher.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace quorvel {

namespace {
// Tells an answer already in its file from a new one without sealing it again.
size_t fingerprintOf(const QString& key, const QByteArray& bodyJson)
{
    return qHashBits(bodyJson.constData(), size_t(bodyJson.size()), qHash(key));
}

// What is sealed: the key's length (4 bytes, big-endian), the key in UTF-8, the body's JSON text.
QByteArray entryOf(const QByteArray& key, const QByteArray& bodyJson)
{
    QByteArray entry;
    entry.reserve(4 + key.size() + bodyJson.size());
    const auto length = quint32(key.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        entry.append(char((length >> shift) & 0xff));
    return entry.append(key).append(bodyJson);
}

// The body's JSON text of an entry made for `key`; nothing for another key's entry.
std::optional<QByteArray> bodyOf(const QByteArray& entry, const QByteArray& key)
{
    if (entry.size() < 4)
        return std::nullopt;
    quint32 length = 0;
    for (int i = 0; i < 4; ++i)
        length = (length << 8) | quint8(entry[i]);
    if (length != quint32(key.size()) || entry.size() < 4 + qsizetype(length) ||
        QByteArrayView(entry).sliced(4, length) != key)
        return std::nullopt;
    return entry.sliced(4 + length);
}
} // namespace

HttpCacheStore::HttpCacheStore(std::shared_ptr<CacheBackend> backend, std::shared_ptr<PayloadCipher> cipher)
    : _backend(std::move(backend))
    , _cipher(std::move(cipher))
{
}

QString HttpCacheStore::keyFor(const HttpRequest& request)
{
    QStringList parameters;
    for (const auto& [name, value] : request.query)
        parameters << name + QLatin1Char('=') + value;
    // QString's operator< compares UTF-16 code units.
    std::sort(parameters.begin(), parameters.end());
    return QStringLiteral("GET ") + request.addressText() + QLatin1Char('?') +
           parameters.join(QLatin1Char('&'));
}

QString HttpCacheStore::fileName(const QString& key)
{
    quint32 h = 5381;
    for (const QChar c : key)
        h = (h * 33u) ^ c.unicode();
    return QString::number(h, 16) + QLatin1Char('_') + QString::number(key.size()) + QStringLiteral(".json");
}

QCoro::Task<> HttpCacheStore::save(QString key, QJsonValue body)
{
    co_await saveJsonText(key, QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact));
}

QCoro::Task<bool> HttpCacheStore::_hasKey()
{
    if (!_available)
        co_return false;
    try {
        co_await _cipher->ensureKey();
        co_return true;
    } catch (const std::exception& error) {
        // Not for this run: a later success would only find answers it cannot tell from lost ones.
        if (_available)
            diag(QStringLiteral("cache"), QStringLiteral("OFF"),
                 QStringLiteral("the key store cannot be read: ") + QString::fromStdString(error.what()));
        _available = false;
        co_return false;
    }
}

QCoro::Task<> HttpCacheStore::saveJsonText(QString key, QByteArray bodyJson)
{
    try {
        const QString name = fileName(key);
        const size_t fingerprint = fingerprintOf(key, bodyJson);
        if (!_available || _backend->holds(name, fingerprint))
            co_return;
        const bool hasKey = co_await _hasKey();
        if (!hasKey)
            co_return;
        const QByteArray sealed =
            co_await _cipher->encryptBytesBound(entryOf(key.toUtf8(), bodyJson), name.toUtf8());
        co_await _backend->write(name, sealed, fingerprint);
    } catch (...) {
    }
}

QCoro::Task<std::optional<QJsonValue>> HttpCacheStore::read(QString key)
{
    try {
        const QString name = fileName(key);
        if (!_available)
            co_return std::nullopt;
        const std::optional<QByteArray> sealed = co_await _backend->read(name);
        if (!sealed)
            co_return std::nullopt;
        const bool hasKey = co_await _hasKey();
        if (!hasKey)
            co_return std::nullopt;
        const std::optional<QByteArray> entry = co_await _cipher->decryptBytesBound(*sealed, name.toUtf8());
        if (!entry) {
            // Altered, cut, moved from another name or sealed under another device key: it never opens.
            co_await _backend->remove(name);
            co_return std::nullopt;
        }
        // A key whose file name collides with this one's may own the file: it stays for that key.
        const std::optional<QByteArray> body = bodyOf(*entry, key.toUtf8());
        if (!body)
            co_return std::nullopt;
        const QJsonDocument doc = QJsonDocument::fromJson(*body);
        if (!doc.isObject())
            co_return std::nullopt;
        co_return QJsonValue(doc.object());
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<> HttpCacheStore::clear()
{
    try {
        co_await _backend->clear();
    } catch (...) {
    }
}

} // namespace quorvel
