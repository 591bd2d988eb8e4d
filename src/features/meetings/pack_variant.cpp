/*
 * Gives a pack variant its menu texts, its request word and its file name. The two menu texts are
 * chosen by switch and go through L10n at each call, while word and ending come from one constant
 * table that the enum's value indexes.
 */
#include "features/meetings/pack_variant.h"

#include "core/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace quorvel {

const QList<PackVariant>& allPackVariants()
{
    static const QList<PackVariant> variants{PackVariant::original, PackVariant::full, PackVariant::mine};
    return variants;
}

QString packVariantLabel(PackVariant variant)
{
    switch (variant) {
    case PackVariant::original:
        return L10n::t(u"Original package"_s);
    case PackVariant::full:
        return L10n::t(u"With all annotations"_s);
    case PackVariant::mine:
        return L10n::t(u"My annotations only"_s);
    }
    // Reached only by a value outside the enum; with no default case, a compiler can warn when a
    // new enumerator is not handled.
    return {};
}

QString packVariantHint(PackVariant variant)
{
    switch (variant) {
    case PackVariant::original:
        return L10n::t(u"The clean pack, no annotations"_s);
    case PackVariant::full:
        return L10n::t(u"Your notes + everyone’s shared annotations"_s);
    case PackVariant::mine:
        return L10n::t(u"Only the annotations you added"_s);
    }
    return {};
}

namespace {

// What goes to the server and what ends the file name, in the order of the enum.
struct Naming {
    const char* word;
    const char* ending;
};
// int(variant) is the index, so a new or moved enumerator needs its row at the same place.
constexpr Naming kNaming[] = {{"original", "original"}, {"full", "annotated"}, {"mine", "my-notes"}};

} // namespace

QString packVariantWord(PackVariant variant)
{
    return QString::fromLatin1(kNaming[int(variant)].word);
}

QString packVariantFileEnding(PackVariant variant)
{
    return QString::fromLatin1(kNaming[int(variant)].ending);
}

QString packVariantFileName(const QString& meetingTitle, PackVariant variant)
{
    QString base = meetingTitle.trimmed();
    if (base.isEmpty())
        base = u"meeting"_s;
    // " Budget " with mine gives "Budget-my-notes.pdf".
    return base + u'-' + packVariantFileEnding(variant) + u".pdf"_s;
}

} // namespace quorvel
