#pragma once

#include "features/meetings/participant_state.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace quorvel {

// A meeting's answer and delegation state, returned by every answer and delegation write.
struct MeetingResponseState {
    QList<ParticipantState> participants;
    QString lastError; // an error the server reports inside a successful answer

    static MeetingResponseState fromJson(const QJsonObject& j);

    // The entry standing for the current user: the first that is the current user, else the first
    // pending delegate, else the first active delegate.
    std::optional<ParticipantState> self() const;
};

} // namespace quorvel
