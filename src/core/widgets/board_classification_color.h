#pragma once

#include <QColor>
#include <QString>

namespace quorvel {

// The colour of a board classification code, by exact (case-sensitive) comparison: green for
// "INDEPENDENT", copper for "EXECUTIVE", slate for "NON_EXECUTIVE"; the muted text colour of the
// appearance in use for any other code. The profile's identity card and the live roster share it.
QColor boardClassificationColor(const QString& code);

} // namespace quorvel
