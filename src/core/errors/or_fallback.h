#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>

namespace quorvel {

// Where an operation that never fails reports the error it swallowed.
using FailureReport = std::function<void(std::exception_ptr)>;

// Writes the diagnostics line (tag, event) with the error's text as its detail.
FailureReport diagFailure(QString tag, QString event);

// Runs an operation that must never fail: its result, or `fallback` when it fails in any way, after
// handing the error to `report` (nothing is reported without one).
//
//     co_return co_await orFallback(_organized(email), QList<MeetingInvitation>(),
//                                   diagFailure(u"meetings"_s, u"organized.FAIL"_s));
template <class T> QCoro::Task<T> orFallback(QCoro::Task<T> operation, T fallback, FailureReport report = {})
{
    std::exception_ptr failure;
    try {
        co_return co_await std::move(operation);
    } catch (...) {
        failure = std::current_exception();
    }
    if (report)
        report(failure);
    co_return fallback;
}

// The same for an operation without a result: it ends when the operation ends, in any way.
QCoro::Task<> orFallback(QCoro::Task<> operation, FailureReport report = {});

} // namespace quorvel
