#pragma once

#include <QObject>

namespace quorvel {

// How many call screens and live workspaces are open. Each adds one while it is open; listeners hear
// of every change. The idle time-out is off while the count is above zero.
class BusyScreens : public QObject {
    Q_OBJECT
public:
    static BusyScreens& instance();

    int value() const { return _value; }
    void add();
    void remove();

Q_SIGNALS:
    void changed(int value);

private:
    BusyScreens() = default;

    int _value = 0;
};

inline BusyScreens& busyScreens()
{
    return BusyScreens::instance();
}

// Counts its owner as one busy screen for as long as it lives.
class BusyScreenGuard {
public:
    BusyScreenGuard() { busyScreens().add(); }
    ~BusyScreenGuard() { busyScreens().remove(); }
    BusyScreenGuard(const BusyScreenGuard&) = delete;
    BusyScreenGuard& operator=(const BusyScreenGuard&) = delete;
};

} // namespace quorvel
