/*
 * Keeps the current sink in a function-local static, so it is ready on first use, even while other
 * files initialise their globals.
 */
#include "core/network/signalr/hub_diag.h"

#include "core/diag/diag.h"

#include <utility>

namespace quorvel {

namespace {
HubDiagSink& sinkSlot()
{
    static HubDiagSink sink = &diag;
    return sink;
}
} // namespace

HubDiagSink setHubDiagSink(HubDiagSink sink)
{
    return std::exchange(sinkSlot(), sink);
}

void hubDiag(const QString& tag, const QString& event, const QString& detail)
{
    if (HubDiagSink sink = sinkSlot())
        sink(tag, event, detail);
}

} // namespace quorvel
