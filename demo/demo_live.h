#pragma once

#include "demo_user.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace quorvel {

class TestOrgServer;
struct RecordedRequest;
struct TestResponse;

namespace testing {
class FakeLiveMeetings;
}

// The demo organisation's running live meeting (live/running.json): its members (demo users, by
// e-mail, and the guest invited to it), people in the room who are no users here, the agenda with its
// states, the presenter's document and page, chat lines and the votes taken so far. It is served by the
// same live meeting the tests use, so joins, snapshots and every write of the workspace work, and what
// a member changes the others see.
class DemoLive {
public:
    using FileReader = std::function<QByteArray(const QString& file)>;

    DemoLive(const QList<DemoUser>& users, TestOrgServer& server, FileReader read);
    ~DemoLive();

    // Whether the meeting is the running one.
    bool holds(const QString& meetingId) const;
    // Its snapshot and bootstrap answers, for the caller of `request`.
    TestResponse snapshot(const RecordedRequest& request);
    TestResponse bootstrap(const RecordedRequest& request);

private:
    std::unique_ptr<testing::FakeLiveMeetings> _live;
};

} // namespace quorvel
