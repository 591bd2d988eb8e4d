#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace quorvel {

// The link that opens a meeting in the application: the organisation's address (without trailing
// slashes), "/m/" and the meeting id, both trimmed.
QString buildMeetingLink(const QString& baseUrl, const QString& meetingId);

// The link's path segments, each decoded on its own, without empty ones.
QStringList linkPathSegments(const QUrl& link);

// The meeting id a link names: the first path segment of a link whose host is "m" or "meeting", else
// the segment after the first "m" or "meeting" segment (any case); none when there is none or it is
// blank.
std::optional<QString> parseMeetingIdFromLink(const QUrl& link);

} // namespace quorvel
