#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorvel {

// The short time label of chat rows and bubbles, counted in whole local calendar days from `now`:
// the time of day today, "Yesterday", the short weekday within a week (a date after today too), else
// the full date. Empty without a time.
QString formatChatTime(const std::optional<QDateTime>& time, const QDateTime& now);

} // namespace quorvel
