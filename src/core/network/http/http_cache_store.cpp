#include "core/network/http/http_cache_store.h"

#include "core/network/http/cache_backend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace quorvel {

namespace {
const QString kKeyField = QStringLiteral("key");
const QString kBodyField = QStringLiteral("body");

// The address without its query: a path the caller gave as a whole address stays as it is.
QString addressOf(const HttpRequest& request)
{
    HttpRequest bare; // only what the address is made of: not the headers and body of the request
    bare.path = request.path;
    bare.baseUrl = request.baseUrl;
    return bare.url().toString(QUrl::FullyEncoded);
}
// The key as a JSON text. Printable ASCII without quotes and backslashes, which addresses nearly always
// are, is written as it stands, as the JSON writer would write it; anything else goes through the
// writer.
QByteArray jsonText(const QString& text)
{
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7f && c != u'"' && c != u'\\';
    });
    if (plain)
        return '"' + text.toLatin1() + '"';
    return QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}
} // namespace

HttpCacheStore::HttpCacheStore(std::shared_ptr<CacheBackend> backend) : _backend(std::move(backend))
{
}

QString HttpCacheStore::keyFor(const HttpRequest& request)
{
    QStringList parameters;
    for (const auto& [name, value] : request.query)
        parameters << name + QLatin1Char('=') + value;
    // QString's operator< compares UTF-16 code units.
    std::sort(parameters.begin(), parameters.end());
    return QStringLiteral("GET ") + addressOf(request) + QLatin1Char('?') + parameters.join(QLatin1Char('&'));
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

QCoro::Task<> HttpCacheStore::saveJsonText(QString key, QByteArray bodyJson)
{
    try {
        // {"key":<key>,"body":<body>} without parsing the body again, and without copying it more than
        // once: bodies can be megabytes.
        const QByteArray quotedKey = jsonText(key);
        QByteArray entry;
        entry.reserve(quotedKey.size() + bodyJson.size() + 17);
        entry.append("{\"key\":").append(quotedKey).append(",\"body\":").append(bodyJson).append('}');
        co_await _backend->write(fileName(key), entry);
    } catch (...) {
    }
}

QCoro::Task<std::optional<QJsonValue>> HttpCacheStore::read(QString key)
{
    std::optional<QString> text;
    try {
        text = co_await _backend->read(fileName(key));
    } catch (...) {
    }
    if (!text)
        co_return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    const QJsonObject entry = doc.object();
    if (!doc.isObject() || entry.value(kKeyField).toString() != key || !entry.contains(kBodyField))
        co_return std::nullopt;
    co_return entry.value(kBodyField);
}

QCoro::Task<> HttpCacheStore::clear()
{
    try {
        co_await _backend->clear();
    } catch (...) {
    }
}

} // namespace quorvel
