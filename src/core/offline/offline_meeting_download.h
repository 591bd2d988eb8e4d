#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace quorvel {

// A meeting session downloaded for offline reading, with the totals of its documents.
struct OfflineMeetingDownload {
    QString meetingId;
    QString sessionKey;
    QString title;
    int documentCount = 0;
    qint64 totalBytes = 0;
    std::optional<QDateTime> meetingDateUtc;
    QString documentArchiveId;
};

// What a download stored.
struct OfflineDownloadResult {
    int documentCount = 0;
};

} // namespace quorvel
