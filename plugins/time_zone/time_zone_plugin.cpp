/*
 * Reads the system's time zone id through QTimeZone and turns an empty one into an exception, so a
 * caller gets a usable name or an error.
 */
#include "time_zone_plugin.h"

#include "core/platform/plugin_registrar.h"

#include <QTimeZone>

#include <stdexcept>

namespace quorvel {

QCoro::Task<QString> SystemTimeZone::localTimezone()
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    if (id.isEmpty())
        throw std::runtime_error("the system names no time zone");
    co_return QString::fromUtf8(id);
}

void RegisterTimeZonePlugin(PluginRegistrar* registrar)
{
    if (registrar)
        registrar->publish(std::make_shared<SystemTimeZone>());
}

} // namespace quorvel
