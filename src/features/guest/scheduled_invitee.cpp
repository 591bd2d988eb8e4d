/*
 * Writes an invitee as a JSON object through an ordered field list, because QJsonObject would sort
 * the keys; the order of the appends therefore matters.
 */
#include "features/guest/scheduled_invitee.h"

#include "core/util/ordered_json.h"

using namespace Qt::StringLiterals;

namespace quorvel {

QByteArray ScheduledInvitee::toJson() const
{
    JsonFields fields{{u"kind"_s, kind}};
    if (userId && !userId->isEmpty())
        fields.append({u"userId"_s, *userId});
    fields.append({u"email"_s, email});
    fields.append({u"name"_s, name});
    if (lang && !lang->isEmpty())
        fields.append({u"lang"_s, *lang});
    return orderedJsonObject(fields);
}

} // namespace quorvel
