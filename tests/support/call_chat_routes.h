#pragma once

#include "org_server/test_org_server.h"
#include "org_server/test_response.h"

#include <QJsonObject>
#include <QString>

namespace quorvel::testing {

// The chat routes a host's call page keeps its lines with, on the test organisation: every thread asked
// for is made ("th-1", "th-2", …), external lines are taken, and sent lines are answered as kept.
struct CallChatRoutes {
    int threadsMade = 0;

    explicit CallChatRoutes(TestOrgServer& server)
    {
        server.route("POST", QStringLiteral("/api/messaging/CallThread"), [this](const RecordedRequest&) {
            ++threadsMade;
            return TestResponse::json(
                QJsonObject{{QStringLiteral("threadId"), QStringLiteral("th-%1").arg(threadsMade)}});
        });
        server.route("POST", QStringLiteral("/api/messaging/AppendExternal"),
                     [](const RecordedRequest&) { return TestResponse::json(QJsonObject{}); });
        server.route("POST", QStringLiteral("/api/messaging/Send"), [](const RecordedRequest& r) {
            return TestResponse::json(
                QJsonObject{{QStringLiteral("id"), QStringLiteral("m-1")},
                            {QStringLiteral("threadId"), r.json()[QStringLiteral("threadId")]},
                            {QStringLiteral("messageText"), r.json()[QStringLiteral("messageText")]}});
        });
    }
};

} // namespace quorvel::testing
