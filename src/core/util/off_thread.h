#pragma once

#include "core/diag/diag.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// Runs `work` on the shared thread pool and hands its result back, or rethrows what it threw, on the
// awaiting thread. For pure work on values only (decoding an answer, building or ordering records):
// it must touch no object that another thread uses. A frame of the interface thus stays free while a
// large answer is read. Diagnostics lines written by the work reach the log through the interface
// thread (see diag()), all of them before the result is handed back.
template <class R> QCoro::Task<R> offThread(std::function<R()> work)
{
    struct Outcome {
        std::optional<R> value;
        std::exception_ptr failure;
    };
    // The outcome is handed over by pointer and its value moved out, not copied: the future keeps its
    // own copy of what it hands over until it goes, and a copy of a large result (records, a decoded
    // tree) would then be freed here, on the awaiting thread, when the last other copy went elsewhere.
    QFuture<std::shared_ptr<Outcome>> running = QtConcurrent::run([work = std::move(work)] {
        auto outcome = std::make_shared<Outcome>();
        try {
            outcome->value.emplace(work());
        } catch (...) {
            outcome->failure = std::current_exception();
        }
        return outcome;
    });
    const std::shared_ptr<Outcome> done = co_await running;
    // What the work wrote to the diagnostics log is in it before its result is used.
    co_await diagCaughtUp();
    if (done->failure)
        std::rethrow_exception(done->failure);
    R value = std::move(*done->value);
    done->value.reset();
    co_return value;
}

} // namespace quorvel
