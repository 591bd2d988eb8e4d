#include "features/resolutions/resolution_labels.h"

#include "core/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace quorvel {

QString resolutionDecisionLabel(const QString& value)
{
    const QString v = value.trimmed().toLower();
    if (v == "approved"_L1)
        return L10n::t(u"Approved"_s);
    if (v == "notapproved"_L1)
        return L10n::t(u"Not Approved"_s);
    if (v == "others"_L1 || v == "other"_L1)
        return L10n::t(u"Other"_s);
    return value;
}

QString resolutionChoiceLabel(const QString& choice)
{
    const QString c = choice.toLower();
    if (c == "yes"_L1)
        return L10n::t(u"Yes"_s);
    if (c == "no"_L1)
        return L10n::t(u"No"_s);
    if (c == "abstain"_L1)
        return L10n::t(u"Abstain"_s);
    if (c == "needmoreinfo"_L1)
        return L10n::t(u"Need info"_s);
    return choice;
}

} // namespace quorvel
