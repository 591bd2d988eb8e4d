#pragma once

#include <QColor>
#include <QString>

namespace quorvel {

// How an agenda-approval status word is presented, on the review inbox and the task page alike.
// Words are compared exactly, letter case included; any other word, the empty one too, reads
// "Not submitted" in the theme's muted grey.
class AgendaReviewScreenColors {
public:
    static const QColor kApproved;
    static const QColor kChangesRequested;
    static const QColor kRejected;
    static const QColor kInReview;

    static QString statusLabel(const QString& word);
    static QColor statusColor(const QString& word);
};

} // namespace quorvel
