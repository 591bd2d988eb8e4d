#pragma once

#include "core/network/signalr/deferred.h"
#include "core/util/clock.h"

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <memory>
#include <optional>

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

// The result of `work`, or nothing when it has not finished after `limit` of `clock`'s time. Work that
// runs late is left to finish on its own and its result is dropped; its failure before the limit
// reaches the caller.
template <class T>
QCoro::Task<std::optional<T>> withTimeLimit(QCoro::Task<T> work, Clock& clock,
                                            std::chrono::milliseconds limit)
{
    Deferred<std::optional<T>> outcome;
    auto context = std::make_unique<QObject>();
    ClockTimer* timer = clock.createTimer(context.get());
    timer->setSingleShot(true);
    QObject::connect(timer, &ClockTimer::timeout, context.get(),
                     [outcome] { outcome.resolve(std::nullopt); });
    timer->start(limit);
    // The frame outlives this call when the work is still running at the limit.
    detail::settleWith<T>(std::move(work), outcome);
    co_return co_await outcome;
}

} // namespace quorvel
