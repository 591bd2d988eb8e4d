#pragma once

#include "core/platform/time_zone.h"

namespace quorvel {

class PluginRegistrar;

// The zone Qt reads from the system (TZ, /etc/localtime); a system without one names none.
class SystemTimeZone : public TimeZone {
    Q_OBJECT
public:
    using TimeZone::TimeZone;

    QCoro::Task<QString> localTimezone() override;
};

void RegisterTimeZonePlugin(PluginRegistrar* registrar);

} // namespace quorvel
