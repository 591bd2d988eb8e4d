#pragma once

#include <QByteArray>
#include <ctime>

// Day boundaries are local calendar days: the feed and filter tests run in a zone with daylight saving
// (Berlin: 2024-03-31 has 23 hours, 2024-10-27 has 25), so a day is never taken as 24 hours.
inline void useBerlinTime()
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
}
