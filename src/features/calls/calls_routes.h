#pragma once

#include <QString>

namespace quorvel {

// A call's page, opened by route (router/screen_registry.h).
struct CallRoute {
    static constexpr const char* kRoute = "call";
    QString callId;
    QString threadId;
    QString callerName;
    bool video = false;
};

} // namespace quorvel
