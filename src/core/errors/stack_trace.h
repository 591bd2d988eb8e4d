#pragma once

#include <QString>
#include <optional>

namespace quorvel {

// The calling thread's stack, one frame a line, innermost first: "#<n> <function> at <file>:<line>" when
// the location is known, else "#<n> <function> (<module>+<offset>)".
QString captureStackTrace(int skipFrames = 0);

// The first frame of a stack trace, from the top, that lies in the application's own code.
struct ApplicationFrame {
    QString method;
    QString file; // relative to the source root, e.g. "src/core/errors/system_error_reporter"
    std::optional<int> line;
};
std::optional<ApplicationFrame> firstApplicationFrame(const QString& stackTrace);

} // namespace quorvel
