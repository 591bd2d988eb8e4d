#pragma once

#include "core/offline/offline_controller.h"
#include "core/offline/offline_words.h"

#include <QColor>
#include <QDateTime>
#include <QString>

namespace quorvel {

// The colours the offline screens give their states.
namespace offline_colors {
inline const QColor kBar{0xD3, 0x2F, 0x2F};
inline const QColor kBackOnline{0x1F, 0x8B, 0x3B};
inline const QColor kPending{0x00, 0x78, 0xAE};
inline const QColor kSynced{0x1F, 0x7D, 0x32};
inline const QColor kFailed{0xB3, 0x26, 0x1E};
inline const QColor kAttention{0xB2, 0x6A, 0x00};
} // namespace offline_colors

// How long ago `moment` was, as the offline screens write it: "just now", "{0}m ago", "{0}h ago",
// else the local date and time "MMM d, HH:mm". Translated.
QString offlineAgo(const QDateTime& moment, const QDateTime& now);

// A number of bytes as "n B", "n KB" (whole) or "n.n MB".
QString offlineSizeText(qint64 bytes);

// The second line of the offline bar for the pending count. Translated.
QString offlineBarLine(int pending);

// What the status chip shows.
struct OfflineChipVisual {
    enum class Kind { hidden, pending, failed, offline };
    Kind kind = Kind::hidden;
    QString text; // translated
    QColor color;
};
OfflineChipVisual offlineChipVisual(const OfflineGlobalStatus& status);

// The activity centre's header line. Translated.
QString offlineHeaderLine(const OfflineGlobalStatus& status, const QDateTime& now);

// The label of a change type ("Annotation added", ...), translated.
QString offlineActionLabel(OfflineChangeType type);

// The label and colour of a queued change's status pill.
struct OfflinePill {
    QString text; // translated
    QColor color;
};
OfflinePill offlineStatusPill(QueuedStatus status);

} // namespace quorvel
