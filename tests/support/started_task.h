#pragma once

#include "core/diag/diag_log.h"
#include "core/util/async.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace quorvel::testing {

namespace detail {
inline QCoro::Task<> markDone(QCoro::Task<> task, std::shared_ptr<bool> done)
{
    co_await std::move(task);
    *done = true;
}
} // namespace detail

// Starts a task without waiting for it; the flag turns true when it has ended.
inline std::shared_ptr<bool> started(QCoro::Task<> task)
{
    auto done = std::make_shared<bool>(false);
    spawn(detail::markDone(std::move(task), done));
    return done;
}

// How many times `text` stands in the diagnostics log.
inline int diagCount(const QString& text)
{
    return int(DiagLog::instance().dump().count(text));
}

} // namespace quorvel::testing
