#pragma once

#include <QCoreApplication>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace quorvel {

// A result that arrives later, from a signal or a timer: one coroutine awaits it, anyone settles it
// (the first settlement wins; later ones are ignored). Copies share the result.
//
// The waiting coroutine resumes from the event loop, never inside `resolve`/`reject`: whoever settles
// it is usually in the middle of a socket's signal and must not find its objects changed or deleted
// under it.
template <typename T> class Deferred {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    Deferred() : _state(std::make_shared<State>()) {}

    bool isSettled() const { return _state->value.has_value() || _state->error; }

    void resolve(Value value = Value{}) const
    {
        if (isSettled())
            return;
        _state->value.emplace(std::move(value));
        wake(*_state);
    }

    void reject(std::exception_ptr error) const
    {
        if (isSettled())
            return;
        _state->error = std::move(error);
        wake(*_state);
    }

    template <typename E> void reject(E error) const { reject(std::make_exception_ptr(std::move(error))); }

    auto operator co_await() const noexcept { return Awaiter{_state}; }

private:
    struct State {
        std::optional<Value> value;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;
    };

    struct Awaiter {
        std::shared_ptr<State> state;

        bool await_ready() const noexcept { return state->value.has_value() || state->error; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { state->waiter = waiter; }
        T await_resume() const
        {
            if (state->error)
                std::rethrow_exception(state->error);
            if constexpr (!std::is_void_v<T>)
                return std::move(*state->value);
        }
    };

    static void wake(State& state)
    {
        if (std::coroutine_handle<> waiter = std::exchange(state.waiter, {})) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        }
    }

    std::shared_ptr<State> _state;
};

} // namespace quorvel
