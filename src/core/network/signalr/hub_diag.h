#pragma once

#include <QString>

namespace quorvel {

// Where hub connections write their diagnostics lines (tag, event, detail). The diagnostics log plugs
// its writer in at start-up; until then lines are dropped. Lines never carry the access token or the
// connection token.
using HubDiagSink = void (*)(const QString& tag, const QString& event, const QString& detail);

void setHubDiagSink(HubDiagSink sink);
void hubDiag(const QString& tag, const QString& event, const QString& detail = {});

} // namespace quorvel
