#pragma once

#include "domain/organization.h"

#include <QCoroTask>
#include <chrono>

namespace quorvel {

class Clock;

// Organisation discovery: asks a typed organisation address for the organisation's name and API base
// address. Each exchange runs on a client of its own, made for it and closed when it ends, with no
// base address and none of the session's headers: the organisation is not chosen yet, so nothing of a
// session may travel to it.
class OrgRepository {
public:
    static constexpr std::chrono::seconds kTimeout{15};
    static constexpr const char* kInvalidAddress = "Enter a valid organization address.";
    static constexpr const char* kNotAnOrganization =
        "No organization is set up at that address. Check the address with your administrator.";
    static constexpr const char* kInvalidDetails = "That server didn't return valid organization details.";
    static constexpr const char* kTooSlow =
        "The server took too long to respond. Check the address and your connection.";
    static constexpr const char* kUntrusted = "That server has an untrusted security certificate.";
    static constexpr const char* kUnreachable =
        "Couldn't reach that server. Check the address and your connection, then try again.";

    // The clock the time-outs run on; the system clock when null.
    explicit OrgRepository(Clock* clock = nullptr) : _clock(clock) {}

    // The organisation at `address` (url: the typed address normalised; no dates). Throws
    // OrgResolveException with the sentence to show.
    QCoro::Task<Organization> resolve(QString address);

    static QString unexpectedResponse(int status);

private:
    Clock* _clock;
};

} // namespace quorvel
