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

} // namespace quorvel
