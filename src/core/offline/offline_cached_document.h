#pragma once

#include <QString>

namespace quorvel {

// A document kept for offline reading.
struct OfflineCachedDocument {
    QString meetingId;
    QString sessionKey;
    QString documentArchiveId;
    QString fileName;
    qint64 byteSize = 0;
};

} // namespace quorvel
