#pragma once

#include <chrono>

namespace quorvel {

// A failure the test server plays for matching requests instead of (or before) the normal answer.
struct RouteFault {
    enum class Action {
        Answer, // answer (with `status` when set, else normally) after `delay`
        Drop,   // close the connection without answering, after `delay`
        Hang,   // never answer; the connection stays open
    };

    Action action = Action::Answer;
    int status = 0; // 0: the route's own answer
    std::chrono::milliseconds delay{0};
    int remaining = -1; // requests this fault still applies to; -1 for all

    static RouteFault withStatus(int status) { return {Action::Answer, status, {}, -1}; }
    static RouteFault delayed(std::chrono::milliseconds delay) { return {Action::Answer, 0, delay, -1}; }
    static RouteFault dropConnection() { return {Action::Drop, 0, {}, -1}; }
    static RouteFault neverAnswer() { return {Action::Hang, 0, {}, -1}; }

    RouteFault after(std::chrono::milliseconds d) const
    {
        RouteFault f = *this;
        f.delay = d;
        return f;
    }
    RouteFault times(int n) const
    {
        RouteFault f = *this;
        f.remaining = n;
        return f;
    }
};

} // namespace quorvel
