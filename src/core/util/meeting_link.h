#pragma once

#include <QString>

namespace quorvel {

// The link that opens a meeting in the application: the organisation's address (without trailing
// slashes), "/m/" and the meeting id, both trimmed.
QString buildMeetingLink(const QString& baseUrl, const QString& meetingId);

} // namespace quorvel
