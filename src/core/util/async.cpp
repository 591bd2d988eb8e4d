#include "core/util/async.h"

#include "core/platform/error_hooks.h"

namespace quorvel {

namespace {
QCoro::Task<> guarded(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        ErrorHooks::reportUncaught(std::current_exception());
    }
}
} // namespace

void spawn(QCoro::Task<> task)
{
    // The guard's frame outlives this call: a dropped, unfinished task keeps running to its end.
    guarded(std::move(task));
}

} // namespace quorvel
