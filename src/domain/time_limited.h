#pragma once

#include "core/network/signalr/deferred.h"
#include "core/util/clock.h"

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>

namespace quorvel {

namespace detail {
template <class T> QCoro::Task<> settleWith(QCoro::Task<T> work, Deferred<std::optional<T>> outcome)
{
    try {
        T value = co_await std::move(work);
        outcome.resolve(std::optional<T>(std::move(value)));
    } catch (...) {
        outcome.reject(std::current_exception());
    }
}
} // namespace detail

// The result of `work`, or nothing when it has not finished after `limit` of `clock`'s time. At the
// limit `stop` is requested: work that honours it (a keyring read given its token) ends then, so no
// frame waits on for ever; its late end is dropped. Its failure before the limit reaches the caller.
template <class T>
QCoro::Task<std::optional<T>> withTimeLimit(QCoro::Task<T> work, std::stop_source stop, Clock& clock,
                                            std::chrono::milliseconds limit)
{
    Deferred<std::optional<T>> outcome;
    auto context = std::make_unique<QObject>();
    ClockTimer* timer = clock.createTimer(context.get());
    timer->setSingleShot(true);
    QObject::connect(timer, &ClockTimer::timeout, context.get(), [outcome, stop]() mutable {
        outcome.resolve(std::nullopt);
        stop.request_stop();
    });
    timer->start(limit);
    detail::settleWith<T>(std::move(work), outcome);
    co_return co_await outcome;
}

// For work that ends on its own (a request with its own time-out): at the limit it is left to finish
// and its result is dropped.
template <class T>
QCoro::Task<std::optional<T>> withTimeLimit(QCoro::Task<T> work, Clock& clock,
                                            std::chrono::milliseconds limit)
{
    return withTimeLimit(std::move(work), std::stop_source(std::nostopstate), clock, limit);
}

} // namespace quorvel
