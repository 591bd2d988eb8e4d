#pragma once

#include "core/network/http/http_fwd.h"

#include <QCoroTask>
#include <QJsonValue>
#include <memory>
#include <optional>

namespace quorvel {

class CacheBackend;
class PayloadCipher;

// The last 200 JSON-object answer of every GET, one file per request key, sealed with the payload
// cipher. A file holds its full key beside the body, so two keys whose file names collide never answer
// for each other, and the file's name is bound to the seal, so a file copied or renamed to another
// key's name does not open. A file that does not open is no entry and is deleted. When the cipher's key
// cannot be read, the store keeps and serves nothing for the rest of the process, and never makes a key
// that would orphan what is sealed.
class HttpCacheStore {
public:
    HttpCacheStore(std::shared_ptr<CacheBackend> backend, std::shared_ptr<PayloadCipher> cipher);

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

    // False once the cipher's key could not be read.
    bool available() const { return _available; }

private:
    // Whether the cipher has a key; the first refusal switches the store off.
    QCoro::Task<bool> _hasKey();

    std::shared_ptr<CacheBackend> _backend;
    std::shared_ptr<PayloadCipher> _cipher;
    bool _available = true;
};

} // namespace quorvel
