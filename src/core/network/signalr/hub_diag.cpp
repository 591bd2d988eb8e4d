#include "core/network/signalr/hub_diag.h"

namespace quorvel {

namespace {
HubDiagSink& sinkSlot()
{
    static HubDiagSink sink = nullptr;
    return sink;
}
} // namespace

void setHubDiagSink(HubDiagSink sink)
{
    sinkSlot() = sink;
}

void hubDiag(const QString& tag, const QString& event, const QString& detail)
{
    if (HubDiagSink sink = sinkSlot())
        sink(tag, event, detail);
}

} // namespace quorvel
