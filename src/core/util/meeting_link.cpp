#include "core/util/meeting_link.h"

using namespace Qt::StringLiterals;

namespace quorvel {

QString buildMeetingLink(const QString& baseUrl, const QString& meetingId)
{
    QString base = baseUrl.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + u"/m/"_s + meetingId.trimmed();
}

} // namespace quorvel
