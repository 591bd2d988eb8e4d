#pragma once

#include <QString>

namespace quorvel {

// The display text of a recorded decision value ("approved", "notApproved", "others"); a value
// outside those is shown as it came.
QString resolutionDecisionLabel(const QString& value);

// The display text of a vote choice's wire value ("yes", "no", "abstain", "needmoreinfo"); another
// choice is shown as it came.
QString resolutionChoiceLabel(const QString& choice);

} // namespace quorvel
