/*
 * Translates server status names into display labels through a fixed table and recognises the
 * shared library's company id.
 */
#include "features/documents/doc_status.h"

#include "core/l10n/l10n.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace quorvel {

QString docStatusLabel(const QString& status)
{
    // Keys are written in lower case without spaces because the lookup key is brought to that
    // form; an entry written otherwise would never match.
    static const QHash<QString, QString> labels{
        {u"draft"_s, u"Draft"_s},
        {QString(), u"Draft"_s},
        {u"approved"_s, u"Approved"_s},
        {u"obsolete"_s, u"Obsolete"_s},
        {u"obsoleted"_s, u"Obsolete"_s},
        {u"archived"_s, u"Archived"_s},
        {u"approvedbyreviewroom"_s, u"Approved (review room)"_s},
        {u"signedbyreviewroom"_s, u"Signed (review room)"_s},
        {u"reviewedinreviewroom"_s, u"Reviewed (review room)"_s},
    };
    const QString key = status.toLower().remove(u' ');
    const auto found = labels.constFind(key);
    // The fallback returns the original status, not the lookup key, so its case and spaces
    // survive.
    return found == labels.constEnd() ? status : L10n::t(*found);
}

bool companyIsShared(const QString& companyId)
{
    return companyId.isEmpty() || companyId == "00000000-0000-0000-0000-000000000000"_L1;
}

} // namespace quorvel
