#pragma once

#include "core/diag/diag_log.h"

#include <QString>
#include <QStringList>

namespace quorvel::testing {

// The lines of one area of the diagnostics log, oldest first, each without its time and area
// ("event  detail").
inline QStringList diagLinesOf(const QString& tag)
{
    QStringList out;
    const QString marker = QStringLiteral("  [") + tag + QStringLiteral("]  ");
    for (const QString& line : DiagLog::instance().lines()) {
        const qsizetype at = line.indexOf(marker);
        if (at >= 0)
            out.append(line.mid(at + marker.size()));
    }
    return out;
}

} // namespace quorvel::testing
