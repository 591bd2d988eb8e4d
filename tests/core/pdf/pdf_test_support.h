#pragma once

#include "core/diag/diag_log.h"
#include "core/pdf/pdf_engine.h"
#include "core/pdf/pdf_open.h"

#include <QStringList>

namespace quorvel::testing {

// The "pdf" lines of the diagnostics log as "event  detail", oldest first.
inline QStringList pdfDiagLines()
{
    QStringList out;
    const QString tag = QStringLiteral("  [pdf]  ");
    for (const QString& line : DiagLog::instance().lines()) {
        const qsizetype at = line.indexOf(tag);
        if (at >= 0)
            out.append(line.mid(at + tag.size()));
    }
    return out;
}

// The first "pdf" line of `event`, or empty.
inline QString pdfDiagLine(const QString& event)
{
    for (const QString& line : pdfDiagLines()) {
        if (line.startsWith(event + QStringLiteral("  ")) || line == event)
            return line;
    }
    return {};
}

// Short waits, so that the paths through resets and retries run in well under a second each.
inline void useShortPdfWaits()
{
    using namespace std::chrono_literals;
    PdfOpenWaits& waits = PdfOpenWaits::current();
    waits.init = 5s;
    waits.open = 400ms;
    waits.retryOpen = 5s;
    waits.reset = 2s;
    waits.probe = 1s;
}

} // namespace quorvel::testing
