#pragma once

namespace quorvel {

// Keeps a call going while the application is in the background on platforms that stop background
// work. The desktop does not, so every operation here does nothing.
class CallKeepAlive {
public:
    static CallKeepAlive& instance()
    {
        static CallKeepAlive keepAlive;
        return keepAlive;
    }

    void start() {}
    void stop() {}
    void setForeground(bool) {}

private:
    CallKeepAlive() = default;
};

} // namespace quorvel
