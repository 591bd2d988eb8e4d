#pragma once

#include <QString>

namespace quorvel {

// Where hub connections write their diagnostics lines (tag, event, detail): the application's
// diagnostics log unless replaced (tests collect them; null drops them). Lines never carry the access
// token or the connection token.
using HubDiagSink = void (*)(const QString& tag, const QString& event, const QString& detail);

// Returns the sink it replaces.
HubDiagSink setHubDiagSink(HubDiagSink sink);
void hubDiag(const QString& tag, const QString& event, const QString& detail = {});

} // namespace quorvel
