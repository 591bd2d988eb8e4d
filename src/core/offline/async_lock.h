#pragma once

#include <QCoroTask> // std::coroutine_handle, in a form moc can read
#include <deque>

namespace quorvel {

// A lock for tasks on one thread: one holder at a time, waiters served in the order they came.
//   const AsyncLock::Guard guard = co_await lock.lock();
// The guard releases the lock when it goes; the next waiter resumes right then, inside the release.
class AsyncLock {
public:
    class Guard {
    public:
        explicit Guard(AsyncLock* lock) : _lock(lock) {}
        Guard(Guard&& other) noexcept : _lock(other._lock) { other._lock = nullptr; }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard& operator=(Guard&&) = delete;
        ~Guard()
        {
            if (_lock)
                _lock->_release();
        }

    private:
        AsyncLock* _lock;
    };

    class Acquire {
    public:
        explicit Acquire(AsyncLock& lock) : _lock(lock) {}
        bool await_ready() const noexcept { return _lock._tryTake(); }
        void await_suspend(std::coroutine_handle<> waiter) { _lock._waiters.push_back(waiter); }
        Guard await_resume() noexcept { return Guard(&_lock); }

    private:
        AsyncLock& _lock;
    };

    AsyncLock() = default;
    AsyncLock(const AsyncLock&) = delete;
    AsyncLock& operator=(const AsyncLock&) = delete;

    Acquire lock() { return Acquire(*this); }
    bool isHeld() const { return _held; }

private:
    bool _tryTake() noexcept
    {
        if (_held)
            return false;
        _held = true;
        return true;
    }

    // Hands the lock straight to the first waiter, so no newcomer can slip in between.
    void _release()
    {
        if (_waiters.empty()) {
            _held = false;
            return;
        }
        const std::coroutine_handle<> next = _waiters.front();
        _waiters.pop_front();
        next.resume();
    }

    bool _held = false;
    std::deque<std::coroutine_handle<>> _waiters;
};

} // namespace quorvel
