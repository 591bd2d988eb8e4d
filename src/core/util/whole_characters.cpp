#include "core/util/whole_characters.h"

namespace quorvel {

namespace {
// Where the first unpaired surrogate at or after `from` stands, or -1.
qsizetype firstLoneSurrogate(const QString& text, qsizetype from)
{
    const qsizetype size = text.size();
    for (qsizetype i = from; i < size; ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}
} // namespace

QString withoutLoneSurrogates(const QString& text)
{
    qsizetype i = firstLoneSurrogate(text, 0);
    if (i < 0)
        return text;
    QString repaired = text;
    while (i >= 0) {
        repaired[i] = QChar::ReplacementCharacter;
        i = firstLoneSurrogate(repaired, i + 1);
    }
    return repaired;
}

QString leftWholeCharacters(const QString& text, qsizetype maxLength)
{
    if (text.size() <= maxLength)
        return text;
    qsizetype cut = std::max<qsizetype>(maxLength, 0);
    if (cut > 0 && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        --cut;
    return text.left(cut);
}

} // namespace quorvel
