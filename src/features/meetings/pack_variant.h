#pragma once

#include <QList>
#include <QString>

namespace quorvel {

// The three renderings of a meeting's pack that the server exports as one PDF.
enum class PackVariant { original, full, mine };

const QList<PackVariant>& allPackVariants();
// The menu label and the hint, in the interface language.
QString packVariantLabel(PackVariant variant);
QString packVariantHint(PackVariant variant);
// The word the export asks the server for.
QString packVariantWord(PackVariant variant);
// What the saved file's name ends with.
QString packVariantFileEnding(PackVariant variant);
// "<title>-<ending>.pdf" with the title trimmed, or "meeting" for a blank one; characters that file
// names may not hold are replaced when the file is saved.
QString packVariantFileName(const QString& meetingTitle, PackVariant variant);

} // namespace quorvel
