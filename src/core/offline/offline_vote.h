#pragma once

#include "core/offline/offline_words.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace quorvel {

// A resolution vote cast while the server could not be reached.
struct OfflineVote {
    QString resolutionId;
    QString userId;
    QString choice;
    QString note;
    std::optional<QString> answersJson;
    QDateTime queuedUtc;
    OfflineVoteStatus status = OfflineVoteStatus::pending;
};

} // namespace quorvel
