#include "features/meetings/realtime/device_command_handler.h"

using namespace Qt::StringLiterals;

namespace quorvel {

QCoro::Task<> handleDeviceCommand(QString action, QString fingerprint, DeviceCommandActions actions)
{
    try {
        if (!fingerprint.isEmpty()) {
            const QString own = co_await actions.deviceFingerprint();
            if (fingerprint != own)
                co_return;
        }
        if (action == "erase"_L1)
            co_await actions.wipeNow();
        else if (action == "signout"_L1)
            co_await actions.signOut();
    } catch (...) {
    }
}

} // namespace quorvel
