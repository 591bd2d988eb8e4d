/*
 * Matches a request path against a route pattern segment by segment and collects the placeholder
 * values.
 */
#include "org_server/route_pattern.h"

#include <QList>
#include <QUrl>

namespace quorvel {

bool isPattern(const QString& pattern)
{
    return pattern.contains(u'{');
}

bool routeMatches(const QString& pattern, const QByteArray& rawPath, QHash<QString, QString>* params)
{
    if (pattern.isEmpty())
        return true;
    // Split before decoding: "/api/meetings/a%2Fb" stays at four segments, the first one empty,
    // and gives "a/b" for the id.
    const QStringList expected = pattern.split(u'/');
    const QList<QByteArray> actual = rawPath.split('/');
    if (expected.size() != actual.size())
        return false;

    // Collected aside, so that a mismatch in a later segment leaves the caller's params untouched.
    QHash<QString, QString> found;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QString& want = expected.at(i);
        const QString got = QUrl::fromPercentEncoding(actual.at(i));
        // "{}" holds no name and is compared as literal text.
        if (want.size() > 2 && want.startsWith(u'{') && want.endsWith(u'}')) {
            if (got.isEmpty())
                return false;
            found.insert(want.mid(1, want.size() - 2), got);
        } else if (want != got) {
            return false;
        }
    }
    if (params)
        *params = found;
    return true;
}

} // namespace quorvel
