#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// Runs `work` on the shared thread pool and returns, or rethrows what it threw, on the awaiting thread,
// once the diagnostics lines the work wrote have reached the log (see diag()). The part of offThread that
// does not depend on the result's type, compiled once.
QCoro::Task<void> offThreadRun(std::function<void()> work);

// Runs `work` on the shared thread pool and hands its result back, or rethrows what it threw, on the
// awaiting thread. For pure work on values only (decoding an answer, building or ordering records):
// it must touch no object that another thread uses. A frame of the interface thus stays free while a
// large answer is read. Diagnostics lines written by the work reach the log through the interface
// thread (see diag()), all of them before the result is handed back.
template <class R> QCoro::Task<R> offThread(std::function<R()> work)
{
    // The result is handed over by pointer and moved out, not copied: the pool keeps its copy of the
    // work (and so of this pointer) until it lets the work go, and a copy of a large result (records, a
    // decoded tree) would then be freed here, on the awaiting thread, when the last other copy went
    // elsewhere.
    auto result = std::make_shared<std::optional<R>>();
    std::function<void()> run = [work = std::move(work), result] { result->emplace(work()); };
    co_await offThreadRun(std::move(run));
    R value = std::move(**result);
    result->reset();
    co_return value;
}

} // namespace quorvel
