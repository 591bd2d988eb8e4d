#pragma once

#include <QString>

namespace quorvel {

// The letters an avatar shows without a photo: `given` trimmed and in upper case when it is not blank;
// otherwise the first letter of the name's first and last word in upper case, the first letter of a
// single word, or "U" for no name.
QString avatarInitials(const QString& name, const QString& given = {});

} // namespace quorvel
