#include "features/calls/busy_screens.h"

namespace quorvel {

BusyScreens& BusyScreens::instance()
{
    static BusyScreens* counter = new BusyScreens; // outlives every screen, also at exit
    return *counter;
}

void BusyScreens::add()
{
    Q_EMIT changed(++_value);
}

void BusyScreens::remove()
{
    if (_value == 0)
        return;
    Q_EMIT changed(--_value);
}

} // namespace quorvel
