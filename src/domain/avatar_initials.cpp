/*
 * Picks avatar letters, preferring given ones to those derived from the name.
 */
#include "domain/avatar_initials.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace quorvel {

QString avatarInitials(const QString& name, const QString& given)
{
    const QString chosen = given.trimmed();
    if (!chosen.isEmpty())
        return chosen.toUpper();
    static const QRegularExpression blanks(u"\\s+"_s);
    // Splits on any run of whitespace. Middle words are ignored: "anna maria lee" gives "AL", and
    // "anna" gives "A".
    const QStringList words = name.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return u"U"_s;
    if (words.size() == 1)
        return words.first().left(1).toUpper();
    return (words.first().left(1) + words.last().left(1)).toUpper();
}

} // namespace quorvel
