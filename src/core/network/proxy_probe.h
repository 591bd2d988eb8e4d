#pragma once

#include "core/network/proxy_config.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>

namespace quorvel {

class Clock;

// Tries to reach the server through the proxy settings of a form that is not saved yet: a client from
// the process-wide factory (so it starts from the saved settings), switched to the form's proxy when
// the form is active. Any answer counts. Nothing on success, else "Could not reach the server: ..." with
// the failure as a person should read it.
QCoro::Task<std::optional<QString>> probeProxy(ProxyConfig form, QUrl serverAddress, Clock* clock = nullptr);

} // namespace quorvel
