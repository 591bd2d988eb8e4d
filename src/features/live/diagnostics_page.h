#pragma once

#include "features/live/ai_service_info.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorvel::diagnostics_page {

// The areas the log can be narrowed to, "all" first; each matches the lines of its own tag only.
extern const QStringList kFilters;
inline const QString kAllFilter = QStringLiteral("all");

// The lines to show for `filter`, in the order given: all of them for "all", otherwise those that carry
// the bracketed tag "[filter]".
QStringList linesFor(const QStringList& lines, const QString& filter);

// "quorvel-diag-YYYYMMDD-HHMMSS.txt" for the local time `at`.
QString saveFileName(const QDateTime& at);

// What the page says after a probe of the AI service: whether it is reachable, and the sentence.
struct ProbeOutcome {
    bool reachable = false;
    QString message;
};
ProbeOutcome probeOutcome(const AiServiceInfo& info);

} // namespace quorvel::diagnostics_page
