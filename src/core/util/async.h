#pragma once

#include <QCoroTask>

namespace quorvel {

// Starts work that nobody awaits. An exception it throws is an uncaught error: it goes to the
// platform error hook and the application keeps running.
void spawn(QCoro::Task<> task);

} // namespace quorvel
