// The payload cipher over any blob: nothing but what was sealed with the key opens, whatever was
// sealed opens to itself, and a sealed blob with any one bit changed no longer opens.
#include "core/offline/offline_crypto.h"

#include "fuzz_support.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QByteArray key(OfflineCrypto::kKeyLength, '\x5a');
    const QByteArray input = fuzz::bytes(data, size);

    if (const std::optional<QByteArray> opened = OfflineCrypto::open(key, input)) {
        // Only a blob this key sealed can open; finding one by chance is as likely as guessing the tag.
        fuzz::fail("a blob that was never sealed opened");
    }

    const QByteArray sealed = OfflineCrypto::seal(key, input);
    if (sealed.size() != input.size() + OfflineCrypto::kNonceLength + OfflineCrypto::kTagLength)
        fuzz::fail("a sealed blob has the wrong size");
    if (OfflineCrypto::open(key, sealed) != std::optional<QByteArray>(input))
        fuzz::fail("a sealed blob did not open to what was sealed");
    QByteArray altered = sealed;
    const qsizetype bit = size ? qsizetype(data[0]) * 131 % (altered.size() * 8) : 0;
    altered[bit / 8] = char(altered[bit / 8] ^ (1 << (bit % 8)));
    if (OfflineCrypto::open(key, altered))
        fuzz::fail("an altered blob opened");
    if (OfflineCrypto::open(QByteArray(OfflineCrypto::kKeyLength, '\x33'), sealed))
        fuzz::fail("a blob opened under another key");
    return 0;
}
