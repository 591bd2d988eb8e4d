// The GET cache over any file content: a stored answer is handed back only for the key written in it,
// and a damaged file reads as nothing.
#include "core/network/http/cache_backend.h"
#include "core/network/http/http_cache_store.h"

#include "fuzz_support.h"
#include "support/task_wait.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    static QTemporaryDir folder;
    static auto backend = std::make_shared<CacheBackend>(folder.path());
    static HttpCacheStore store(backend);
    static const QString key = QStringLiteral("GET https://org.example/api/meetings?page=1");

    QDir().mkpath(folder.path());
    QFile file(folder.path() + QLatin1Char('/') + HttpCacheStore::fileName(key));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fuzz::fail("cannot write the cache file");
    file.write(fuzz::bytes(data, size));
    file.close();

    const std::optional<QJsonValue> body = testing::waitTask(store.read(key));
    if (body) {
        const QJsonObject entry = QJsonDocument::fromJson(fuzz::bytes(data, size)).object();
        if (entry.value(QStringLiteral("key")).toString() != key)
            fuzz::fail("an answer was handed back for another key");
    }
    return 0;
}
