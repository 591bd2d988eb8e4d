#pragma once

#include <QString>

namespace quorvel {

// What the app lock card knows when it describes its three switches.
struct AppLockFacts {
    bool probing = true;
    bool supported = false;
    // The enrolled kinds as biometricMethodsLabel names them; empty for none.
    QString label;
    bool lockOn = false;
    bool loginOn = false;
    bool signOn = false;
};

// The status line under each switch, looked up in the interface language.
struct AppLockStatusLines {
    QString lock;
    QString login;
    QString sign;

    bool operator==(const AppLockStatusLines&) const = default;
};

AppLockStatusLines appLockStatusLines(const AppLockFacts& facts);

} // namespace quorvel
