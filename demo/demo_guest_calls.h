#pragma once

#include "demo_user.h"

#include <QDir>
#include <QList>

#include <chrono>
#include <memory>

class QObject;

namespace quorvel {

class TestOrgServer;

namespace testing {
class GuestCalls;
}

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

    // Admitted guests get tokens for the demo's own media server from now on.
    void useMediaServer(const QString& url, const QString& apiKey, const QString& apiSecret);

private:
    std::unique_ptr<testing::GuestCalls> _calls;
    // Owns the pending knocks: they go with the demo's calls.
    std::unique_ptr<QObject> _knocks;
};

} // namespace quorvel
