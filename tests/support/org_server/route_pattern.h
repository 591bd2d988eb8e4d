#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace quorvel {

// Whether `rawPath` (percent-encoded, as sent) matches `pattern`, a path whose "{name}" segments match
// any one segment. Literal segments compare against the decoded segment, so an encoded "/" inside an id
// never splits it. An empty pattern matches every path. Fills `params` with the decoded values.
bool routeMatches(const QString& pattern, const QByteArray& rawPath,
                  QHash<QString, QString>* params = nullptr);

// An exact match wins over a pattern match.
bool isPattern(const QString& pattern);

} // namespace quorvel
