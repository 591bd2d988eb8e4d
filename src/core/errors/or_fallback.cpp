#include "core/errors/or_fallback.h"

#include "core/diag/diag.h"
#include "core/platform/error_hooks.h"

namespace quorvel {

FailureReport diagFailure(QString tag, QString event)
{
    return [tag = std::move(tag), event = std::move(event)](std::exception_ptr error) {
        diag(tag, event, ErrorHooks::describe(error));
    };
}

QCoro::Task<> orFallback(QCoro::Task<> operation, FailureReport report)
{
    std::exception_ptr failure;
    try {
        co_await std::move(operation);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (report)
        report(failure);
}

} // namespace quorvel
