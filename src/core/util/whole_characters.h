#pragma once

#include <QString>

namespace quorvel {

// `text` with every unpaired UTF-16 surrogate replaced by U+FFFD. Text from a server or a cut in the
// wrong place can hold one, and Qt's regular expressions and UTF-8 encoder refuse or mangle such text.
// Returns `text` itself (no copy) when there is nothing to replace.
QString withoutLoneSurrogates(const QString& text);

// At most `maxLength` UTF-16 units from the start of `text`, never ending between the two halves of a
// surrogate pair.
QString leftWholeCharacters(const QString& text, qsizetype maxLength);

} // namespace quorvel
