#pragma once

#include "features/guest/call_invite.h"

#include <QCoroTask>
#include <memory>
#include <optional>

namespace quorvel {

class HttpClient;

// The signed-in member's client for the calls they host with people who have no account.
class GuestHostRepository {
public:
    explicit GuestHostRepository(std::shared_ptr<HttpClient> http);

    // The member's host session of the call with this link code; none for a blank code, a call the
    // member does not host, or any failure.
    QCoro::Task<std::optional<HostSession>> resumeByCode(QString code);

private:
    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel
