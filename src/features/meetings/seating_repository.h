#pragma once

#include "features/meetings/meeting_seating.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace quorvel {

class HttpClient;

// Reads a meeting's seating plan. The plan is read-only here; it is shown only when seating is switched
// on and the layout has seats.
class SeatingRepository {
public:
    explicit SeatingRepository(std::shared_ptr<HttpClient> http);

    // The plan, or none: switched off, no seats, any other answer, or any failure. Never fails.
    QCoro::Task<std::optional<MeetingSeating>> fetch(QString meetingId);

private:
    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel
