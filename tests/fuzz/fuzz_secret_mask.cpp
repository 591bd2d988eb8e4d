// The diagnostics masker over any text: it must end, give text without unpaired surrogates, and leave
// its own output as it is (a masked line masked again is unchanged).
#include "core/diag/secret_mask.h"

#include "fuzz_support.h"

using namespace quorvel;

namespace {
bool hasLoneSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

void check(const QString& text)
{
    const QString masked = maskSecrets(text);
    if (hasLoneSurrogate(masked))
        fuzz::fail("unpaired surrogate in the masked text", masked);
    if (maskSecrets(masked) != masked)
        fuzz::fail("masking the masked text changed it", masked);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check(QString::fromUtf8(fuzz::bytes(data, size)));
    check(fuzz::utf16(data, size));
    return 0;
}
