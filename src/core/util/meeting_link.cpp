/*
 * Builds meeting links and reads the id back out of them. Reading works on decoded path segments
 * and looks at the host before the path, so host "m" with path "/42" and any other host with path
 * "/m/42" both give "42".
 */
#include "core/util/meeting_link.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

bool namesMeeting(const QString& text)
{
    const QString lower = text.toLower();
    return lower == u"m"_s || lower == u"meeting"_s;
}

std::optional<QString> cleanId(const QString& raw)
{
    const QString id = raw.trimmed();
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

} // namespace

QStringList linkPathSegments(const QUrl& link)
{
    // Split before decoding, so an encoded "/" stays inside its segment.
    QStringList segments;
    const QStringList encoded = link.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : encoded) {
        const QString segment = QUrl::fromPercentEncoding(part.toUtf8());
        if (!segment.isEmpty())
            segments.append(segment);
    }
    return segments;
}

QString buildMeetingLink(const QString& baseUrl, const QString& meetingId)
{
    QString base = baseUrl.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + u"/m/"_s + meetingId.trimmed();
}

std::optional<QString> parseMeetingIdFromLink(const QUrl& link)
{
    const QStringList segments = linkPathSegments(link);
    if (namesMeeting(link.host()) && !segments.isEmpty())
        return cleanId(segments.first());
    // Stops one short of the end, as a last segment has no id after it: "/a/m" gives none,
    // "/a/m/7" gives "7". The first match decides, even when the segment after it is blank.
    for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
        if (namesMeeting(segments.at(i)))
            return cleanId(segments.at(i + 1));
    }
    return std::nullopt;
}

} // namespace quorvel
