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
// under it. A settled result always resumes its waiter, also when the event loop never comes to it
// (the application ends first, or there is none): it resumes then as its queued call is dropped, so
// that the coroutine runs to its end and frees its frame rather than staying suspended for ever.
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

    // Resumes its coroutine when the event loop calls it, or else when it is dropped uncalled.
    class Resume {
    public:
        explicit Resume(std::coroutine_handle<> waiter) : _waiter(waiter) {}
        Resume(Resume&& other) noexcept : _waiter(std::exchange(other._waiter, {})) {}
        Resume(const Resume&) = delete;
        Resume& operator=(const Resume&) = delete;
        Resume& operator=(Resume&&) = delete;
        ~Resume() { (*this)(); }

        void operator()()
        {
            if (std::coroutine_handle<> waiter = std::exchange(_waiter, {}))
                waiter.resume();
        }

    private:
        std::coroutine_handle<> _waiter;
    };

    static void wake(State& state)
    {
        std::coroutine_handle<> waiter = std::exchange(state.waiter, {});
        if (!waiter)
            return;
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, Resume(waiter), Qt::QueuedConnection);
        else
            waiter.resume();
    }

    std::shared_ptr<State> _state;
};

} // namespace quorvel
