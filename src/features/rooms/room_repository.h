#pragma once

#include "features/auth/room_pair_result.h"
#include "features/rooms/room_schedule.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <memory>

namespace quorvel {

class HttpClient;

// A room display's requests: pairing it with its room before there is any session, then the room's day.
class RoomRepository {
public:
    static constexpr std::chrono::seconds kPairConnectTimeout{12};
    static constexpr std::chrono::seconds kPairReceiveTimeout{20};

    static constexpr const char* kNoToken = "Pairing did not return a token. Try again.";
    static constexpr const char* kInvalidCode = "That pairing code is invalid or has expired.";
    static constexpr const char* kScheduleFailed = "Could not load the room schedule.";

    // `http` is the shared client, which carries the room display's session.
    explicit RoomRepository(std::shared_ptr<HttpClient> http);

    // Exchanges an administrator's pairing code for the display's session on `serverAddress`, with a
    // client of its own: the display is not signed in, and the address is not the app's yet. Refusals
    // throw ServerRefusal with the server's explanation or a fixed one.
    QCoro::Task<RoomPairResult> pair(QString serverAddress, QString code);
    // The room's meetings of the day. Only a successful JSON object is a schedule.
    QCoro::Task<RoomSchedule> schedule();

private:
    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel
