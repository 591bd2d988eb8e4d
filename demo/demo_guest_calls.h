#pragma once

#include "demo_user.h"

#include <QDir>
#include <QList>

#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace quorvel {

class TestOrgServer;

namespace testing {
class GuestCalls;
struct GuestCall;
struct GuestCallTicket;
} // namespace testing

// The demo organisation's guest calls: the member's and the guest's routes of the test organisation's
// guest calls, seeded from guest/calls.json with calls around the moment the server started (a call
// running now, one planned for tomorrow with its invitees, one that has ended, and a hosted link code).
// A guest knocks on every call a member starts or invites to, a little after it is made, so that the
// host sees the lobby at work.
class DemoGuestCalls {
public:
    static constexpr std::chrono::milliseconds kKnockAfter{15000};
    static constexpr const char* kKnockingGuest = "Layla Mansour";

    // Throws DemoServer::DataError when guest/calls.json is there but unusable.
    DemoGuestCalls(const QDir& data, const QList<DemoUser>& users, TestOrgServer& server);
    ~DemoGuestCalls();

    // Hosts and admitted guests get tokens for the demo's own media server from now on, for its one
    // room `room`.
    void useMediaServer(const QString& url, const QString& apiKey, const QString& apiSecret,
                        const QString& room);
    // Told of every guest let into a call, by its host or by the demo's scripted host.
    using Admitted = std::function<void(const testing::GuestCall&, const testing::GuestCallTicket&)>;
    void onAdmitted(Admitted admitted) { _admitted = std::move(admitted); }

private:
    std::unique_ptr<testing::GuestCalls> _calls;
    Admitted _admitted;
    // Owns the pending knocks: they go with the demo's calls.
    std::unique_ptr<QObject> _knocks;
};

} // namespace quorvel
