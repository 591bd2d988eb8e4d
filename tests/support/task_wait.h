#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace quorvel::testing {

namespace detail {
template <class T> struct TaskOutcome {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
};

template <class T> QCoro::Task<> driveTask(QCoro::Task<T> task, TaskOutcome<T>* outcome)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            outcome->value = co_await task;
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    if (outcome->loop)
        outcome->loop->quit();
}
} // namespace detail

// Runs the event loop until the task ends and hands back its result or rethrows its exception
// (QCoro::waitFor never returns when the task throws). Throws std::runtime_error after `timeout`.
template <class T>
T waitTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    detail::TaskOutcome<T> outcome;
    QEventLoop loop;
    outcome.loop = &loop;
    auto driver = detail::driveTask<T>(std::move(task), &outcome);
    if (!outcome.done) {
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        loop.exec();
    }
    outcome.loop = nullptr;
    if (!outcome.done)
        throw std::runtime_error("The task did not finish in time");
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

} // namespace quorvel::testing
