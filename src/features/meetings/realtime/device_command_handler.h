#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

namespace quorvel {

// What a device command from the meeting-notification hub may do to this installation.
struct DeviceCommandActions {
    std::function<QCoro::Task<QString>()> deviceFingerprint;
    std::function<QCoro::Task<>()> wipeNow;
    std::function<QCoro::Task<>()> signOut;
};

// Carries out a command addressed to this device: one whose fingerprint is empty or equals this
// device's. "erase" wipes, "signout" signs out without erasing; any other action does nothing. Never
// fails: every failure is ignored.
QCoro::Task<> handleDeviceCommand(QString action, QString fingerprint, DeviceCommandActions actions);

} // namespace quorvel
