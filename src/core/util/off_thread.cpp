#include "core/util/off_thread.h"

#include "core/diag/diag.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace quorvel {

QCoro::Task<void> offThreadRun(std::function<void()> work)
{
    QFuture<std::exception_ptr> running = QtConcurrent::run([work = std::move(work)]() -> std::exception_ptr {
        try {
            work();
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    });
    const std::exception_ptr failure = co_await running;
    // What the work wrote to the diagnostics log is in it before its result is used.
    co_await diagCaughtUp();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace quorvel
