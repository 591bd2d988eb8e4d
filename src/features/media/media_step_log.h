#pragma once

#include <QDateTime>
#include <QString>

namespace quorvel {

// The step log of screen sharing and camera switching: each step goes to the diagnostics log (area
// "screenshare", event "step"), to the console as "[QUORVEL screenshare] <step>", and as one line to
// the file kMediaStepLogName in the system's temporary folder, written and flushed before the call
// returns, so the file keeps the order of the calls even when the program dies next. Never fails: a
// file that cannot be written loses only its own line.
void ssCrumb(const QString& step);

inline constexpr const char* kMediaStepLogName = "quorvel_screenshare.log";
// Once the file reaches this size it is renamed to "<name>.1" (replacing an older one) and a new file
// begins, so the log never grows without bound.
inline constexpr qint64 kMediaStepLogLimit = 1024 * 1024;

// The file line's time: local ISO-8601 without a zone, with microseconds, or milliseconds alone when
// the microseconds are zero ("2026-03-04T09:15:27.104512", "2026-03-04T09:15:27.104").
QString mediaStepTime(const QDateTime& localTime, int microsecondsOfMillisecond);

} // namespace quorvel
