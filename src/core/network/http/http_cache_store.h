#pragma once

#include "core/network/http/http_types.h"

#include <QCoroTask>
#include <QJsonValue>
#include <memory>
#include <optional>

namespace quorvel {

class CacheBackend;

// The last 200 JSON-object answer of every GET, one file per request key. Each file keeps its full key
// beside the body, so two keys whose file names collide never answer for each other.
class HttpCacheStore {
public:
    explicit HttpCacheStore(std::shared_ptr<CacheBackend> backend);

    // "GET " + the address the request goes to (base address and path) + "?" + the parameters as
    // name=value sorted by UTF-16 code units and joined by "&". The base address is part of the key,
    // so two servers never share an entry.
    static QString keyFor(const HttpRequest& request);
    // The file name: the key's djb2-xor hash in lower-case hex, "_", its length, ".json".
    static QString fileName(const QString& key);

    // Never fail.
    QCoro::Task<> save(QString key, QJsonValue body);
    // The same for a body still in the JSON text it arrived in, which is kept as it is.
    QCoro::Task<> saveJsonText(QString key, QByteArray bodyJson);
    QCoro::Task<std::optional<QJsonValue>> read(QString key);
    QCoro::Task<> clear();

private:
    std::shared_ptr<CacheBackend> _backend;
};

} // namespace quorvel
