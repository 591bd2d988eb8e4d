#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>

namespace quorvel {

// The one test for "the server cannot be reached". Time-outs and connection errors of the HTTP client,
// and its bad answers 408, 500, 502, 503 and 504, are; certificate failures and cancelled requests are
// not. Other errors are when they are socket errors or time-outs or their text reads like a network
// failure. Never throws.
bool isConnectivityFailure(std::exception_ptr error);

// True when the text, in lower case, names a network failure ("connection refused", "timed out", ...).
// An empty text does not.
bool looksLikeNetworkFailure(const QString& text);

// A failure of a request because the server could not be reached; a refusal the server gave
// (ServerRefusal, an access denial) never is, whatever its text reads like.
bool isUnreachableServer(std::exception_ptr error);

// Runs a request; when the server cannot be reached, gives what `whenUnreachable` (a callable taking
// the failure and giving a QCoro::Task<T>) makes of that failure instead: the change queued for later,
// the copy kept for offline reading. Every other failure passes through.
//
//     QCoro::Task<VoteOutcome> voting = orWhenUnreachable(_submit(call), [this, id](std::exception_ptr f) {
//         return _queue(f, id);
//     });
//     co_return co_await std::move(voting);
//
// Start it outside the awaiting expression, as above: given a lambda inside an awaited expression,
// g++ 12 frees the lambda's captures twice.
template <class T, class Fallback>
QCoro::Task<T> orWhenUnreachable(QCoro::Task<T> request, Fallback whenUnreachable)
{
    std::exception_ptr failure;
    try {
        co_return co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isUnreachableServer(failure))
        std::rethrow_exception(failure);
    co_return co_await whenUnreachable(failure);
}

} // namespace quorvel
