// The GET cache over any file content: a file that was not sealed for its name never reads as an
// answer, and whatever entry a valid seal holds, its reader hands back an object or nothing.
#include "core/network/http/cache_backend.h"
#include "core/network/http/http_cache_store.h"
#include "core/offline/offline_crypto.h"

#include "fuzz_support.h"
#include "support/fake_secure_store.h"
#include "support/task_wait.h"

#include <QTemporaryDir>

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    static QTemporaryDir folder;
    static testing::FakeSecureStore keys;
    static auto cipher = std::make_shared<OfflineCrypto>(keys.store);
    static auto backend = std::make_shared<CacheBackend>(folder.path());
    static HttpCacheStore store(backend, cipher);
    static const QString key = QStringLiteral("GET https://org.example/api/meetings?page=1");
    const QString name = HttpCacheStore::fileName(key);
    const QByteArray input = fuzz::bytes(data, size);

    // The file as found on disk.
    testing::waitTask(backend->write(name, input, 0));
    if (testing::waitTask(store.read(key)))
        fuzz::fail("a file never sealed for its name was read as an answer");

    // A hostile entry inside a valid seal.
    testing::waitTask(
        backend->write(name, testing::waitTask(cipher->encryptBytesBound(input, name.toUtf8())), 0));
    if (const std::optional<QJsonValue> body = testing::waitTask(store.read(key)); body && !body->isObject())
        fuzz::fail("an answer that is not an object was read");
    return 0;
}
