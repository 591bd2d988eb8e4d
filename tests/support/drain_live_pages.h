#pragma once

#include "core/util/clock.h"
#include "org_server/fake_laser_hub.h"
#include "org_server/hub_server.h"
#include "org_server/test_org_server.h"

#include <QTest>

#include <chrono>

namespace quorvel::testing {

// What closed live pages still do in the background (leaving hub groups, closing hub connections, pauses
// on `clock`) ends here, while the server and the clock still exist, so that nothing is left waiting for
// them once they go.
inline void drainLivePages(TestOrgServer& server, ManualClock& clock)
{
    const HubServer& live = server.hub(QStringLiteral("/hubs/governance-live"));
    const HubServer& laser = server.hub(QString::fromLatin1(FakeLaserHub::kPath));
    for (int i = 0; i < 300 && (live.connectionCount() > 0 || laser.connectionCount() > 0 ||
                                clock.activeTimerCount() > 0);
         ++i) {
        clock.advance(std::chrono::seconds(5));
        QTest::qWait(10);
    }
}

} // namespace quorvel::testing
