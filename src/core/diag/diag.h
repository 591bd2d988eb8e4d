#pragma once

#include <QCoroTask>
#include <QString>

namespace quorvel {

// Appends one line to the application's diagnostics log (DiagLog). Never fails and never waits. From a
// thread other than the interface thread, the line is added once the interface thread gets to it.
void diag(const QString& tag, const QString& event, const QString& detail = {});

// Ends once every line written so far on other threads is in the log (at once when there is none).
QCoro::Task<> diagCaughtUp();

// How a diagnostics line writes a yes/no value.
inline QLatin1StringView diagFlag(bool value)
{
    return value ? QLatin1StringView("true") : QLatin1StringView("false");
}

} // namespace quorvel
