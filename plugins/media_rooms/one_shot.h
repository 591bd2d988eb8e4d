#pragma once

#include <coroutine>
#include <optional>
#include <utility>

namespace quorvel {

// A value that arrives once, from a signal handler or a timer, and a coroutine that waits for it. The
// waiter resumes inside `set`; later calls are ignored. Held by shared_ptr by both sides, so neither
// outlives the other's state.
template <class T> class OneShot {
public:
    bool isSet() const { return _value.has_value(); }
    const T& value() const { return *_value; }

    void set(T value)
    {
        if (_value)
            return;
        _value = std::move(value);
        if (std::coroutine_handle<> waiter = std::exchange(_waiter, {}))
            waiter.resume();
    }

    struct Awaiter {
        OneShot* shot;
        bool await_ready() const { return shot->isSet(); }
        void await_suspend(std::coroutine_handle<> handle) { shot->_waiter = handle; }
        void await_resume() const {}
    };
    Awaiter wait() { return Awaiter{this}; }

private:
    std::optional<T> _value;
    std::coroutine_handle<> _waiter;
};

} // namespace quorvel
